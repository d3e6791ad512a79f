#include "fakeradarserver.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

FakeRadarServer::FakeRadarServer(QObject *parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("fake radar server"),
                                    QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeRadarServer::onNewConnection);
}

FakeRadarServer::~FakeRadarServer()
{
    close();
}

bool FakeRadarServer::listen(quint16 port)
{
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
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port()));
}

int FakeRadarServer::clientCount() const
{
    return m_clients.size();
}

void FakeRadarServer::dropClients()
{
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
    while (QWebSocket *client = m_server->nextPendingConnection()) {
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            m_texts.append(text);
            emit textReceived(text);
        });
        connect(client, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &data) {
            m_binaries.append(data);
            emit binaryReceived(data);
        });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            if (m_clients.removeOne(client)) {
                client->deleteLater();
                emit clientDisconnected();
            }
        });
        emit clientConnected();
    }
}
