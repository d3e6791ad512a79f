#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWebSocket;
class QWebSocketServer;

// A stand-in for the radar server in tests: a WebSocket server on 127.0.0.1
// with a free port, plain (ws://) or with TLS (wss://, with the certificate
// of testcertificate.h). It records every text and binary message that
// clients send, lets the test send JSON texts and binary frames to them, and
// can answer every binary message, as a radar answers its commands.
class FakeRadarServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(FakeRadarServer)

public:
    enum class Security { Plain, Tls };
    // The answer to one binary message from a client; nothing when empty.
    using Replier = std::function<QByteArray(const QByteArray &received)>;

    explicit FakeRadarServer(QObject *parent = nullptr);
    explicit FakeRadarServer(Security security, QObject *parent = nullptr);
    ~FakeRadarServer() override;

    // Starts listening (port 0 picks a free port; a given port is reused,
    // for tests that stop and restart the server).
    bool listen(quint16 port = 0);
    void close();
    bool isListening() const;
    quint16 port() const;
    // "ws://127.0.0.1:<port>/", or wss:// with TLS
    QUrl url() const;

    int clientCount() const;
    // Closes every client connection (the server keeps listening).
    void dropClients();

    // To every connected client.
    void sendText(const QString &text);
    void sendJson(const QJsonObject &obj);
    void sendBinary(const QByteArray &data);
    // Sends what the replier returns to the client of each binary message
    // received from then on (after binaryReceived); an empty one stops it.
    void setReplier(const Replier &replier) { m_replier = replier; }
    // Largest frame the server sends, for clients connected now and later;
    // longer messages go in several frames (Qt's default is 512 KiB).
    void setOutgoingFrameSize(quint64 size);

    QList<QString> receivedTexts() const { return m_texts; }
    QList<QByteArray> receivedBinaries() const { return m_binaries; }
    // The received texts parsed as JSON objects (non-objects give {}).
    QList<QJsonObject> receivedJson() const;
    void clearReceived();

signals:
    void clientConnected();
    void clientDisconnected();
    void textReceived(QString text);
    void binaryReceived(QByteArray data);

private:
    void onNewConnection();

    QWebSocketServer *m_server = nullptr;
    Security m_security = Security::Plain;
    Replier m_replier;
    quint64 m_outgoingFrameSize = 0;
    QList<QWebSocket *> m_clients;
    QList<QString> m_texts;
    QList<QByteArray> m_binaries;
};
