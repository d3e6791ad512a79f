/*
 * Wraps a QWebSocketServer bound to localhost and keeps its own list of accepted sockets. Every
 * send goes through that list, and dropClients, close and a client's disconnect shrink it.
 * onNewConnection wires each new socket so that its messages are stored before the matching signal
 * fires, and a binary message may then be answered through the replier. A frame size set with
 * setOutgoingFrameSize applies to the sockets present then, and through m_outgoingFrameSize to
 * sockets accepted later.
 */
#include "fakeradarserver.h"

#include "testcertificate.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

FakeRadarServer::FakeRadarServer(QObject *parent)
    : FakeRadarServer(Security::Plain, parent)
{ }

FakeRadarServer::FakeRadarServer(Security security, QObject *parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("fake radar server"),
                                    security == Security::Tls ? QWebSocketServer::SecureMode
                                                              : QWebSocketServer::NonSecureMode,
                                    this)),
      m_security(security)
{
    // In TLS mode the server presents the test certificate and key on top of the default
    // configuration; plain mode leaves SSL untouched.
    if (security == Security::Tls) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(TestCertificate::certificate());
        configuration.setPrivateKey(TestCertificate::privateKey());
        m_server->setSslConfiguration(configuration);
    }
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeRadarServer::onNewConnection);
}

FakeRadarServer::~FakeRadarServer()
{
    close();
}

bool FakeRadarServer::listen(quint16 port)
{
    // Only the loopback interface is bound; port 0 lets the system choose, and port() then reports
    // the chosen port.
    return m_server->listen(QHostAddress::LocalHost, port);
}

void FakeRadarServer::close()
{
    dropClients();
    m_server->close();
}

bool FakeRadarServer::isListening() const
{
    return m_server->isListening();
}

quint16 FakeRadarServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeRadarServer::url() const
{
    const QString scheme =
            m_security == Security::Tls ? QStringLiteral("wss") : QStringLiteral("ws");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(port()));
}

int FakeRadarServer::clientCount() const
{
    return m_clients.size();
}

void FakeRadarServer::dropClients()
{
    // The list is copied and cleared first, and each socket's connections to this server are cut
    // before aborting, so a drop emits no clientDisconnected.
    const QList<QWebSocket *> clients = m_clients;
    m_clients.clear();
    for (QWebSocket *client : clients) {
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
}

void FakeRadarServer::sendText(const QString &text)
{
    for (QWebSocket *client : qAsConst(m_clients))
        client->sendTextMessage(text);
}

void FakeRadarServer::sendJson(const QJsonObject &obj)
{
    sendText(QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

void FakeRadarServer::sendBinary(const QByteArray &data)
{
    for (QWebSocket *client : qAsConst(m_clients))
        client->sendBinaryMessage(data);
}

void FakeRadarServer::setOutgoingFrameSize(quint64 size)
{
    m_outgoingFrameSize = size;
    for (QWebSocket *client : qAsConst(m_clients))
        client->setOutgoingFrameSize(size);
}

QList<QJsonObject> FakeRadarServer::receivedJson() const
{
    QList<QJsonObject> result;
    for (const QString &text : m_texts)
        result.append(QJsonDocument::fromJson(text.toUtf8()).object());
    return result;
}

void FakeRadarServer::clearReceived()
{
    m_texts.clear();
    m_binaries.clear();
}

void FakeRadarServer::onNewConnection()
{
    // Drains all pending connections, not just one, for each newConnection signal.
    while (QWebSocket *client = m_server->nextPendingConnection()) {
        m_clients.append(client);
        if (m_outgoingFrameSize > 0)
            client->setOutgoingFrameSize(m_outgoingFrameSize);
        connect(client, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            m_texts.append(text);
            emit textReceived(text);
        });
        connect(client, &QWebSocket::binaryMessageReceived, this,
                [this, client](const QByteArray &data) {
                    m_binaries.append(data);
                    emit binaryReceived(data);
                    // A receiver may have dropped the client.
                    if (m_replier && m_clients.contains(client)) {
                        // The answer goes only to the client that sent the message; an empty
                        // answer sends nothing.
                        const QByteArray answer = m_replier(data);
                        if (!answer.isEmpty())
                            client->sendBinaryMessage(answer);
                    }
                });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            // Only a socket still in the list is deleted and reported, so each socket is removed
            // at most once.
            if (m_clients.removeOne(client)) {
                client->deleteLater();
                emit clientDisconnected();
            }
        });
        emit clientConnected();
    }
}
