#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A minimal WebSocket server on 127.0.0.1 for tests that need what
// QWebSocketServer does on its own: it answers pings only when told to, so a
// test can lose a pong, and it records the ping payloads and close codes
// that the client sends. One client at a time; unfragmented frames only.
class TinyWebSocketServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TinyWebSocketServer)

public:
    explicit TinyWebSocketServer(QObject *parent = nullptr);
    ~TinyWebSocketServer() override;

    bool listen();
    QUrl url() const;

    void setAnswerPings(bool answer) { m_answerPings = answer; }
    // Sends a pong frame with any payload to the client.
    void sendPong(const QByteArray &payload);
    // Sends a short (at most 125 bytes) text message to the client.
    void sendText(const QByteArray &utf8);
    // Sends the head of a binary frame that announces `length` bytes, and
    // the given first bytes of it, never the rest: a server that would go
    // on streaming one huge message.
    void sendFrameStart(quint64 length, const QByteArray &firstBytes);
    // Drops the client's TCP connection without a closing handshake.
    void dropClient();
    bool hasClient() const { return m_client != nullptr; }

    QList<QByteArray> pings() const { return m_pings; }
    QList<int> closeCodes() const { return m_closeCodes; }
    int connectionCount() const { return m_connectionCount; }

signals:
    void clientConnected();
    void pingReceived(QByteArray payload);
    void closeReceived(int code);

private:
    void onNewConnection();
    void onReadyRead();
    bool handleHandshake();
    bool handleFrame();
    void sendFrame(quint8 opcode, const QByteArray &payload);

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_client = nullptr;
    QByteArray m_buffer;
    bool m_handshakeDone = false;
    bool m_answerPings = false;
    QList<QByteArray> m_pings;
    QList<int> m_closeCodes;
    int m_connectionCount = 0;
};
