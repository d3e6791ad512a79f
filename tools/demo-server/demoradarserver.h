#pragma once

#include "demotraffic.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;
class QWebSocket;
class QWebSocketServer;

// A stand-in for the radar server, so that the program can be watched live
// without a radar. It listens on 127.0.0.1 only, greets every client with
// the server-state and radar-protocol messages, answers the protocol and
// recording requests, acknowledges every radar command in the next frame
// (answering gets, position reads and the information texts from a small
// parameter table), and every 50 ms sends each client a radar frame of the
// DemoTraffic scene with uptime and an advancing cycle number.
class DemoRadarServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(DemoRadarServer)

public:
    static constexpr quint16 kDefaultPort = 7578;
    static constexpr int kFrameIntervalMs = 50;

    explicit DemoRadarServer(QObject *parent = nullptr);
    ~DemoRadarServer() override;

    // Listens on 127.0.0.1; port 0 picks a free port. Starts the frames.
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;
    int clientCount() const;

    // Whether frames begin with the "#DT" time header (on by default).
    void setTimeHeaderEnabled(bool isEnabled) { m_timeHeaderEnabled = isEnabled; }

private:
    // What one client is still owed: acknowledgements and replies of the
    // commands it sent since its last frame.
    struct Peer
    {
        QByteArray acks;
        QList<QByteArray> replies;
    };

    // The radar position in the steps the radar uses: centimetres and
    // hundredths of a degree (angles 0 .. 359.99).
    struct Position
    {
        int xOffset = 0;
        int yOffset = -450;
        int height = 600;
        int azimuth = 0;
        int altitude = 0;
        int roll = 0;
    };

    void onNewConnection();
    void onTextMessage(QWebSocket *socket, const QString &text);
    void onBinaryMessage(QWebSocket *socket, const QByteArray &data);
    void onClientDisconnected(QWebSocket *socket);
    void sendFrame();

    void sendJson(QWebSocket *socket, const QJsonObject &obj);
    void handleParamCommand(Peer *peer, quint64 word);
    void handlePositionCommand(quint64 word);
    void applyMounting();
    QByteArray positionReply() const;
    QByteArray paramReply(uchar paramType, uchar action, uchar number, qint32 value) const;
    QByteArray textReply(ushort firstKey, const QByteArray &text) const;
    QByteArray timeHeader() const;
    ushort id(ushort typeTId) const { return ushort(typeTId - m_idShift); }

    QWebSocketServer *m_server = nullptr;
    QTimer *m_frameTimer = nullptr;
    QElapsedTimer m_uptime;
    QHash<QWebSocket *, Peer> m_peers;
    // Parameter values by action (high byte) and parameter number (low byte).
    QHash<ushort, qint32> m_params;
    Position m_position;
    DemoTraffic m_traffic;
    quint32 m_cycleNumber = 0;
    ushort m_idShift = 0;
    bool m_timeHeaderEnabled = true;
};
