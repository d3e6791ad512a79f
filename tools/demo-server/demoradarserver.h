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

// A stand-in for the radar server, so that the program can be watched and
// every radar control tried live without a radar. It listens on 127.0.0.1
// only, greets every client with the server-state and radar-protocol
// messages, answers the protocol and recording requests, and every 50 ms
// sends each client a radar frame of the DemoTraffic scene with uptime and
// an advancing cycle number.
//
// Every radar command is acknowledged as done in the next frame, unless the
// server is told to reject every command or to answer none. Parameter
// sets go into a parameter table by action and parameter number, gets are
// answered from it (0 for a parameter never set), and the commands of the
// radar act as the radar's would: the radar position, the information texts,
// the modes that decide what the frames carry, the polygons in use and their
// areas, save to flash and restart, and the lane commands (apply the lane
// configuration written, auto-detection, clear), whose lane bounds are
// answered to the lane-boundaries read-out.
class DemoRadarServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(DemoRadarServer)

public:
    static constexpr quint16 kDefaultPort = 7578;
    static constexpr int kFrameIntervalMs = 50;
    static constexpr int kDefaultRestartMs = 3000;
    static constexpr int kDefaultDetectionMs = 5000;
    static const char kDefaultFirmwareVersion[];

    // The acknowledgement code of a rejected command.
    static constexpr uchar kRejectionCode = 1;

    // LanesState values the server reports.
    enum : int { LanesUndefined = 0, LanesDetecting = 1, LanesDetected = 3, LanesConfigured = 4 };
    // How the radar answers the commands it receives: done (and acted on), rejected with
    // kRejectionCode, or not at all; neither of the last two acts on the command.
    enum class CommandAnswer { Done, Rejected, Ignored };

    explicit DemoRadarServer(QObject *parent = nullptr);
    // `isFullLoad`: the straight scene (64 objects, 128 raw points, 16
    // polygons), else the normal one.
    explicit DemoRadarServer(bool isFullLoad, QObject *parent = nullptr);
    explicit DemoRadarServer(RoadScene::Kind scene, QObject *parent = nullptr);
    ~DemoRadarServer() override;

    // Listens on 127.0.0.1; port 0 picks a free port. Starts the frames.
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;
    int clientCount() const;

    // Whether frames begin with the "#DT" time header (on by default).
    void setTimeHeaderEnabled(bool isEnabled) { m_timeHeaderEnabled = isEnabled; }
    // The version in the firmware text, "major.minor.patch" (2.14.0 by default).
    void setFirmwareVersion(const QString &version);
    // How long a restart keeps the radar busy, and how long auto-detection
    // of the lanes runs.
    void setRestartDuration(int ms);
    void setDetectionDuration(int ms);
    // Done by default.
    void setCommandAnswer(CommandAnswer answer) { m_commandAnswer = answer; }
    // A load scene: 128 raw points and 16 polygons in every frame.
    bool isFullLoad() const { return m_traffic.isFullLoad(); }
    RoadScene::Kind scene() const { return m_traffic.scene(); }

private:
    // What one client is still owed: acknowledgements and replies of the
    // commands it sent since its last frame.
    struct Peer
    {
        QByteArray acks;
        QList<QByteArray> replies;
    };

    // The radar position in the steps the radar uses: centimetres and
    // hundredths of a degree (angles 0 .. 359.99). The radar starts tilted
    // down by 5 degrees, so that a camera on it sees the road and the
    // projection onto the video has something to show.
    struct Position
    {
        int xOffset = 0;
        int yOffset = -450;
        int height = 600;
        int azimuth = 0;
        int altitude = 500;
        int roll = 0;
    };

    // One lane of one lane-configuration block: centre and width, m.
    struct ConfiguredLane
    {
        double centre = 0.0;
        double width = 0.0;
    };

    void onNewConnection();
    void onTextMessage(QWebSocket *socket, const QString &text);
    void onBinaryMessage(QWebSocket *socket, const QByteArray &data);
    void onClientDisconnected(QWebSocket *socket);
    void sendFrame();
    void finishRestart();
    void finishDetection();

    void sendJson(QWebSocket *socket, const QJsonObject &obj);
    void seedParams();
    void handleParamCommand(Peer *peer, quint64 word);
    // Runs a set-integer command that is one of the radar's actions (save,
    // restart, apply polygons, reset statistics, lane commands); false for
    // a parameter to keep.
    bool runAction(uchar action, uchar number, qint32 value);
    void runLanesCommand(qint32 command);
    void handlePositionCommand(quint64 word);
    void applyMounting();
    void applyModes();
    void applyPolygonUsage();
    void applyPolygonAreas();
    void startRestart();

    // Lanes: the bounds of the 20 marks kept as the read-out asks them.
    void setLaneBounds(int mark, uint mask, const double *lower, const double *upper);
    void clearLaneBounds();
    void takeDetectedLanes();
    int takeConfiguredLanes();
    void clearLanesConfig();

    qint32 param(uchar action, uchar number) const;
    void setParam(uchar action, uchar number, qint32 value);
    void appendReply(Peer *peer, const QByteArray &reply);
    QByteArray positionReply() const;
    QByteArray paramReply(uchar paramType, uchar action, uchar number, qint32 value) const;
    QByteArray textReply(ushort firstKey, const QByteArray &text) const;
    QByteArray timeHeader() const;
    ushort id(ushort typeTId) const { return ushort(typeTId - m_idShift); }

    QWebSocketServer *m_server = nullptr;
    QTimer *m_frameTimer = nullptr;
    QTimer *m_restartTimer = nullptr;
    QTimer *m_detectionTimer = nullptr;
    QElapsedTimer m_uptime;
    QHash<QWebSocket *, Peer> m_peers;
    // Parameter values by action (high byte) and parameter number (low byte).
    QHash<ushort, qint32> m_params;
    Position m_position;
    // What save to flash keeps and a restart brings back.
    QHash<ushort, qint32> m_flashParams;
    Position m_flashPosition;
    DemoTraffic m_traffic;
    QByteArray m_firmwareText;
    quint32 m_cycleNumber = 0;
    ushort m_idShift = 0;
    bool m_timeHeaderEnabled = true;
    CommandAnswer m_commandAnswer = CommandAnswer::Done;
    bool m_restarting = false;
};
