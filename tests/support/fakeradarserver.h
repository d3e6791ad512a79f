#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QWebSocket;
class QWebSocketServer;

// A stand-in for the radar server in tests: a WebSocket server on 127.0.0.1
// with a free port. It records every text and binary message that clients
// send and lets the test send JSON texts and binary frames to them.
class FakeRadarServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(FakeRadarServer)

public:
    explicit FakeRadarServer(QObject *parent = nullptr);
    ~FakeRadarServer() override;

    // Starts listening (port 0 picks a free port; a given port is reused,
    // for tests that stop and restart the server).
    bool listen(quint16 port = 0);
    void close();
    bool isListening() const;
    quint16 port() const;
    // "ws://127.0.0.1:<port>/"
    QUrl url() const;

    int clientCount() const;
    // Closes every client connection (the server keeps listening).
    void dropClients();

    // To every connected client.
    void sendText(const QString &text);
    void sendJson(const QJsonObject &obj);
    void sendBinary(const QByteArray &data);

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
    QList<QWebSocket *> m_clients;
    QList<QString> m_texts;
    QList<QByteArray> m_binaries;
};
