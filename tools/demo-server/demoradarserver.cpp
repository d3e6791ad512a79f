/*
 * Serves a simulated radar over a WebSocket on the local host, with a DemoTraffic scene supplying
 * its objects. On each frame-timer tick, the traffic advances and every connected client gets one
 * binary message: an optional time header, the acks owed to that client, the uptime, cycle and
 * traffic records, and at most one queued reply. Clients send JSON text commands for server state,
 * protocol and recording, and binary records that set or read parameters or set the radar's
 * position. Parameters live in a map keyed by action and number, and the apply functions push them
 * into the traffic. Saving to flash or restarting reverts to the stored copy and pauses the
 * traffic until the restart timer fires; lane detection finishes on its own timer.
 */
#include "demoradarserver.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Server text messages.
constexpr int kCommandServerState = 1;
constexpr int kCommandRadarProtocol = 2;
constexpr int kCommandRecording = 3;
constexpr int kServerStateWorking = 5;
constexpr int kResultDone = 0;
constexpr int kResultRefused = 1;
const char kRadarPort[] = "COM3";

// Parameter commands.
constexpr uchar kTypeSetInt = 0;
constexpr uchar kTypeSetFixed = 1;
constexpr uchar kTypeGetInt = 2;
constexpr uchar kTypeGetFixed = 3;
constexpr uchar kTypeSetGetInt = 4;
constexpr uchar kTypeSetGetFixed = 5;
constexpr uchar kActionGeneral = 0;
constexpr uchar kNumberInfo = 40;
constexpr qint32 kValueHardwareInfo = 8192;
constexpr qint32 kValueFirmwareInfo = 128;
constexpr uchar kNumberGetPosition = 42;
constexpr qint32 kValueGetPosition = 2;
constexpr uchar kNumberObjectsMode = 80;
constexpr uchar kNumberFakeObjectsMode = 68;
constexpr uchar kActionTransmitter = 146;
constexpr uchar kNumberTransmitter = 1;
constexpr uchar kActionImitator = 151;
constexpr uchar kActionSelfDiagnostics = 150;
constexpr qint32 kHealthyDiagnosis = 0x3F; // functioning normally, every block in order
constexpr uchar kActionFrequency = 65;
constexpr uchar kNumberFrequency = 36;
constexpr uchar kActionSensitivity = 148;
constexpr uchar kNumberSensitivity = 4;
constexpr uchar kActionSaveToFlash = 136;
constexpr uchar kActionRestart = 129;

// ObjectsMode.
constexpr int kObjectsTracked = 0;
constexpr int kObjectsRaw = 1;
constexpr int kObjectsBoth = 2;

// Polygons: usage mask, basic, point and extra parameters.
constexpr uchar kActionPolygonBasic = 70;
constexpr uchar kActionPolygonPoint = 71;
constexpr uchar kActionPolygonExtra = 72;
constexpr uchar kNumberPolygonUsage = 0;
constexpr uchar kNumberReinitPolygons = 1;
constexpr uchar kNumberResetPolygonStats = 10;
constexpr int kPanelPolygons = 8;
constexpr int kPolygonParamStride = 16;
constexpr int kPolygonBasicBase = 2;
constexpr int kPolygonExtraBase = 16;
constexpr int kPolygonPointStride = 8;
constexpr int kPolygonPointHighShift = 120;
constexpr int kPolygonVertices = 4;
constexpr int kPolygonFirstY = 8; // point parameters 8.. are the vertices' Y
constexpr int kBasicVertexCount = 0;
constexpr int kBasicSpeedXMin = 2;
constexpr int kBasicSpeedXMax = 3;
constexpr int kBasicSpeedYMin = 4;
constexpr int kBasicSpeedYMax = 5;
constexpr int kExtraHandling = 0;
constexpr qint32 kHandlingTrackAndSend = 1;
constexpr double kSpeedLimitX = 70.0; // m/s
constexpr double kSpeedLimitY = 10.0; // m/s
// Bits 8 to 15, the polygons beyond the eight a client configures, added to the usage mask in load
// scenes.
constexpr quint16 kFullLoadExtraPolygons = 0xFF00;

// Lanes.
constexpr uchar kActionLanes = 200;
constexpr uchar kActionLanesBoundsLow = 201;
constexpr uchar kActionLanesBoundsHigh = 202;
constexpr uchar kNumberLanesTotalCount = 246;
constexpr uchar kNumberLanesCommand = 247;
constexpr uchar kNumberLanesFoundCount = 254;
constexpr uchar kNumberLanesState = 255;
constexpr int kLanesDetect = 2;
constexpr int kLanesClear = 3;
constexpr int kLanesApply = 4;
constexpr int kLanesParamStride = 20;
constexpr int kLanesConfigBlocks = 11;
constexpr int kLanesMarks = 20;
constexpr int kLanesBoundsHighMark = 10;
constexpr int kLaneMaskParam = 1;
constexpr int kLaneDistanceParam = 0;
constexpr int kMaxLanes = 9;
// One bit per lane, nine bits for kMaxLanes.
constexpr uint kLaneMaskBits = 0x1FF;
constexpr double kMarkLength = 5.0; // m
constexpr double kDistanceTolerance = 0.01; // m
// The lanes the radar finds by itself on the demo road.
constexpr int kDetectedLanes = 2;

// Reply keys (W[15:0] of a reply record).
constexpr ushort kKeyPositionOffsets = 128;
constexpr ushort kKeyPositionAngles = 144;
constexpr ushort kKeyPositionHeight = 160;
constexpr ushort kKeyParamHead = 11035;
constexpr ushort kKeyParamAddress = 11036;
constexpr ushort kKeyParamValue = 11037;
constexpr ushort kKeyHardwareText = 106;
constexpr ushort kKeyFirmwareText = 51;
constexpr int kTextWords = 4;
constexpr int kTextBytesPerWord = 6;

// Set-position records, told apart by W[63:56].
constexpr quint64 kPositionOffsetsRecord = 0x00;
constexpr quint64 kPositionAnglesRecord = 0x10;
constexpr quint64 kPositionRollRecord = 0x20;
constexpr double kCentimetresPerMetre = 100.0;

const char kHardwareText[] = "Vexor-17 demo radar";
const char kFirmwarePrefix[] = "Demo firmware v";

constexpr int kTimeHeaderSize = 12;
// Fixed-point values carry millionths; for example, toFixed(3.5) is 3500000.
constexpr double kFixedOne = 1000000.0;
// Replies owed to one client beyond which further ones are dropped.
constexpr int kMaxPendingReplies = 256;

// Returns bits hi down to lo of word, inclusive, shifted to the bottom. For example, bits(w, 31,
// 24) is the byte held in bits 24 to 31. The span must be narrower than 64 bits, since the mask
// shifts 1 left by the span's width.
quint64 bits(quint64 word, int hi, int lo)
{
    return (word >> lo) & ((quint64(1) << (hi - lo + 1)) - 1);
}

// Sign-and-magnitude length: the magnitude of `centimetres` at `lo`, its
// sign bit at `signBit`.
quint64 encodeSignedLength(int centimetres, int magnitudeBits, int lo, int signBit)
{
    // The magnitude is masked to magnitudeBits. For example, -250 with lo 24 and signBit 42 gives
    // 250 shifted to bit 24, with bit 42 set.
    const quint64 magnitude = quint64(std::abs(centimetres)) & ((quint64(1) << magnitudeBits) - 1);
    return (magnitude << lo) | (quint64(centimetres < 0 ? 1 : 0) << signBit);
}

// Inverse of encodeSignedLength: a set sign bit negates the magnitude read from bits hi to lo.
int decodeSignedLength(quint64 word, int hi, int lo, int signBit)
{
    const int magnitude = int(bits(word, hi, lo));
    return bits(word, signBit, signBit) ? -magnitude : magnitude;
}

// Map key for a parameter, with the action in the high byte and the number in the low byte; for
// example, action 70 and number 1 give 17921. The clear functions recover the action as key >> 8.
ushort paramKey(uchar action, uchar number)
{
    return ushort((action << 8) | number);
}

// Rounds to the nearest millionth. The result must fit a qint32, which limits values to about
// ±2147.48.
qint32 toFixed(double value)
{
    return qint32(std::llround(value * kFixedOne));
}

double fromFixed(qint32 value)
{
    return value / kFixedOne;
}

// Point parameters below kPolygonPointStride are numbered stride × polygon + param; from 8 on, the
// vertices' Y, they move up by kPolygonPointHighShift. For example, polygon 2 with param 1 is 17,
// and with param 9 it is 16 + 9 + 120 = 145.
uchar polygonPointNumber(int polygon, int param)
{
    const int number = kPolygonPointStride * polygon + param;
    return uchar(param < kPolygonPointStride ? number : number + kPolygonPointHighShift);
}

// Basic parameters interleave the polygons, kPolygonParamStride apart per param. For example,
// polygon 3's param 2 is 3 + 32 + 2 = 37. Numbers 0 and 1, the usage mask and the reinit command,
// lie below the base.
uchar polygonBasicNumber(int polygon, int param)
{
    return uchar(polygon + kPolygonParamStride * param + kPolygonBasicBase);
}

// Same layout as the basic parameters from base 16, so polygon 0's handling parameter is number
// 16.
uchar polygonExtraNumber(int polygon, int param)
{
    return uchar(polygon + kPolygonParamStride * param + kPolygonExtraBase);
}

// Parameter p of block b is p + 20b. For example, block 2's mask (param 1) is 41, and lane 3's
// pair in that block is 8 and 9 above its base. The highest lane param, 19, stays inside the
// block.
uchar lanesNumber(int block, int param)
{
    return uchar(param + kLanesParamStride * block);
}

// True for every type that stores a value, that is, all but the two plain gets.
bool isSetType(uchar paramType)
{
    return paramType == kTypeSetInt || paramType == kTypeSetFixed || paramType == kTypeSetGetInt
            || paramType == kTypeSetGetFixed;
}

} // namespace

const char DemoRadarServer::kDefaultFirmwareVersion[] = "2.14.0";

DemoRadarServer::DemoRadarServer(QObject *parent)
    : DemoRadarServer(false, parent)
{ }

// The boolean form picks the Straight scene for full load and Normal otherwise.
DemoRadarServer::DemoRadarServer(bool isFullLoad, QObject *parent)
    : DemoRadarServer(isFullLoad ? RoadScene::Kind::Straight : RoadScene::Kind::Normal, parent)
{ }

// The server, sockets and timers are parented to this object. Parameters are seeded before the
// apply functions read them into the traffic.
DemoRadarServer::DemoRadarServer(RoadScene::Kind scene, QObject *parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("Vexor-17 demo radar server"),
                                    QWebSocketServer::NonSecureMode, this)),
      m_frameTimer(new QTimer(this)),
      m_restartTimer(new QTimer(this)),
      m_detectionTimer(new QTimer(this)),
      m_traffic(scene)
{
    setFirmwareVersion(QString::fromLatin1(kDefaultFirmwareVersion));
    seedParams();
    // The seeded state also becomes the flash image, so a restart before any save returns to it.
    m_flashParams = m_params;
    m_flashPosition = m_position;

    // Pushes mounting, issuing modes, polygon mask and polygon areas into the traffic;
    // applyPolygonAreas replaces only areas that differ.
    applyMounting();
    applyModes();
    applyPolygonUsage();
    applyPolygonAreas();
    m_uptime.start();
    // The frame timer is configured here but starts only in listen.
    m_frameTimer->setInterval(kFrameIntervalMs);
    m_restartTimer->setSingleShot(true);
    m_restartTimer->setInterval(kDefaultRestartMs);
    m_detectionTimer->setSingleShot(true);
    m_detectionTimer->setInterval(kDefaultDetectionMs);
    connect(m_frameTimer, &QTimer::timeout, this, &DemoRadarServer::sendFrame);
    connect(m_restartTimer, &QTimer::timeout, this, &DemoRadarServer::finishRestart);
    connect(m_detectionTimer, &QTimer::timeout, this, &DemoRadarServer::finishDetection);
    connect(m_server, &QWebSocketServer::newConnection, this, &DemoRadarServer::onNewConnection);
}

// m_peers is cleared and each socket disconnected from this object before it is aborted, so a
// disconnected signal raised by the abort cannot reach onClientDisconnected for a socket deleted
// here.
DemoRadarServer::~DemoRadarServer()
{
    const QList<QWebSocket *> sockets = m_peers.keys();
    m_peers.clear();
    for (QWebSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    m_server->close();
}

// Binds only the loopback address. Frames start only after listening succeeds; on failure,
// errorString gives the reason.
bool DemoRadarServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_frameTimer->start();
    return true;
}

quint16 DemoRadarServer::port() const
{
    return m_server->serverPort();
}

QString DemoRadarServer::errorString() const
{
    return m_server->errorString();
}

int DemoRadarServer::clientCount() const
{
    return m_peers.size();
}

// A text reply carries 24 bytes. If the prefix plus the version is longer, only "v" plus the
// version is kept, and textReply cuts anything still too long. For example, the default version
// gives 21 bytes and keeps the prefix, while a version of 10 or more bytes drops it.
void DemoRadarServer::setFirmwareVersion(const QString &version)
{
    constexpr int kTextSize = 24;
    QByteArray text = kFirmwarePrefix + version.toUtf8();
    if (text.size() > kTextSize)
        text = "v" + version.toUtf8();
    m_firmwareText = text;
}

// Takes effect the next time the timer is started.
void DemoRadarServer::setRestartDuration(int ms)
{
    m_restartTimer->setInterval(ms);
}

void DemoRadarServer::setDetectionDuration(int ms)
{
    m_detectionTimer->setInterval(ms);
}

void DemoRadarServer::seedParams()
{
    struct Seed
    {
        uchar action;
        uchar number;
        qint32 value;
    };
    // The radar as it starts: transmitter on, imitator off, objects and raw
    // points issued, demo objects off, functioning normally.
    static const Seed seeds[] = {
        { kActionTransmitter, kNumberTransmitter, 1 },
        { kActionImitator, 0, 0 },
        { kActionGeneral, kNumberObjectsMode, kObjectsBoth },
        { kActionGeneral, kNumberFakeObjectsMode, 0 },
        { kActionSelfDiagnostics, 0, kHealthyDiagnosis },
        { kActionFrequency, kNumberFrequency, 3 },
        { kActionSensitivity, kNumberSensitivity, 20 },
    };
    for (const Seed &seed : seeds)
        setParam(seed.action, seed.number, seed.value);

    // The polygons of the scene, as rectangles with vertices 0 (X min, Y min),
    // 1 (X max, Y min), 2 (X max, Y max) and 3 (X min, Y max).
    const quint16 mask = m_traffic.polygonMask();
    // Only the low eight bits of the scene's mask are client polygons; applyPolygonUsage adds the
    // upper ones back for load scenes.
    setParam(kActionPolygonBasic, kNumberPolygonUsage, mask & 0xFF);
    // Each polygon in use gets a four-vertex rectangle from its scene area, speed windows of ±70
    // m/s along and ±10 m/s across, and track-and-send handling.
    for (int j = 0; j < kPanelPolygons; ++j) {
        if (!((mask >> j) & 1u))
            continue;
        const DemoTraffic::Area area = m_traffic.polygonArea(j);
        const double xs[kPolygonVertices] = { area.minX, area.maxX, area.maxX, area.minX };
        const double ys[kPolygonVertices] = { area.minY, area.minY, area.maxY, area.maxY };
        for (int i = 0; i < kPolygonVertices; ++i) {
            setParam(kActionPolygonPoint, polygonPointNumber(j, i), toFixed(xs[i]));
            setParam(kActionPolygonPoint, polygonPointNumber(j, kPolygonFirstY + i),
                     toFixed(ys[i]));
        }
        setParam(kActionPolygonBasic, polygonBasicNumber(j, kBasicVertexCount), kPolygonVertices);
        setParam(kActionPolygonBasic, polygonBasicNumber(j, kBasicSpeedXMin),
                 toFixed(-kSpeedLimitX));
        setParam(kActionPolygonBasic, polygonBasicNumber(j, kBasicSpeedXMax),
                 toFixed(kSpeedLimitX));
        setParam(kActionPolygonBasic, polygonBasicNumber(j, kBasicSpeedYMin),
                 toFixed(-kSpeedLimitY));
        setParam(kActionPolygonBasic, polygonBasicNumber(j, kBasicSpeedYMax),
                 toFixed(kSpeedLimitY));
        setParam(kActionPolygonExtra, polygonExtraNumber(j, kExtraHandling), kHandlingTrackAndSend);
    }
    // Number 0 of the extra action, below every polygon's numbers, is also set to track and send.
    setParam(kActionPolygonExtra, kExtraHandling, kHandlingTrackAndSend);

    // The lanes of the demo road, found by the radar itself.
    setParam(kActionLanes, kNumberLanesTotalCount, kDetectedLanes);
    setParam(kActionLanes, kNumberLanesFoundCount, kDetectedLanes);
    setParam(kActionLanes, kNumberLanesState, LanesDetected);
    // Writes bound parameters for the two detected lanes at every mark.
    takeDetectedLanes();
}

// Drains every pending connection. Each socket gets an empty Peer, handlers that capture the
// socket so they know the sender, and two JSON messages: the working server state, and the radar
// protocol in force, 0 without an id shift and 1 with one.
void DemoRadarServer::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        m_peers.insert(socket, Peer());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onTextMessage(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray &data) { onBinaryMessage(socket, data); });
        connect(socket, &QWebSocket::disconnected, this,
                [this, socket]() { onClientDisconnected(socket); });

        sendJson(socket,
                 { { "command", kCommandServerState },
                   { "result", kResultDone },
                   { "server_state", kServerStateWorking },
                   { "ktn_server_url", kRadarPort },
                   { "port_name", kRadarPort } });
        sendJson(socket,
                 { { "command", kCommandRadarProtocol },
                   { "result", kResultDone },
                   { "radar_protocol", m_idShift == 0 ? 0 : 1 } });
    }
}

// Text that is not a JSON object with a command key is ignored without a reply. A non-integer
// command reads as -1 and is refused as unsupported.
void DemoRadarServer::onTextMessage(QWebSocket *socket, const QString &text)
{
    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
    if (!request.contains(QStringLiteral("command")))
        return;
    const int command = request.value(QStringLiteral("command")).toInt(-1);
    if (command == kCommandRadarProtocol) {
        const int protocol = request.value(QStringLiteral("radar_protocol")).toInt(-1);
        // Protocol 1 shifts record ids by DemoTraffic::kTypeWShift. Any other value is refused,
        // and the reply restates the protocol in force.
        if (protocol == 0 || protocol == 1) {
            m_idShift = protocol == 0 ? 0 : DemoTraffic::kTypeWShift;
            sendJson(socket,
                     { { "command", command },
                       { "result", kResultDone },
                       { "radar_protocol", protocol } });
        } else {
            sendJson(socket,
                     { { "command", command },
                       { "result", kResultRefused },
                       { "comment", "Unknown radar protocol." },
                       { "radar_protocol", m_idShift == 0 ? 0 : 1 } });
        }
    } else if (command == kCommandRecording) {
        // Recording is acknowledged by echoing the requested flag; nothing else here changes.
        sendJson(socket,
                 { { "command", command },
                   { "result", kResultDone },
                   { "recording", request.value(QStringLiteral("recording")).toBool() } });
    } else {
        sendJson(socket,
                 { { "command", command },
                   { "result", kResultRefused },
                   { "comment", "Unsupported command." } });
    }
}

// Messages from unknown sockets, or any message in Ignored mode, are dropped without an ack. In
// Rejected mode, a single ack with kRejectionCode is queued and the data is not parsed. Otherwise
// the data is a run of records, each a two-byte big-endian id, a length byte and up to eight data
// bytes. Only 8-byte param and position commands act. A length over 8, or one that runs past the
// end, stops parsing, and the done ack is queued all the same.
void DemoRadarServer::onBinaryMessage(QWebSocket *socket, const QByteArray &data)
{
    const auto peer = m_peers.find(socket);
    if (peer == m_peers.end() || m_commandAnswer == CommandAnswer::Ignored)
        return;
    const ushort ackId = id(DemoTraffic::kAckId);
    if (m_commandAnswer == CommandAnswer::Rejected) {
        // Ack layout: the id in big-endian order, a zero byte, then the result code.
        const char ack[DemoTraffic::kAckRecordSize] = { char(ackId >> 8), char(ackId & 0xFF), 0,
                                                        char(kRejectionCode) };
        peer->acks.append(ack, DemoTraffic::kAckRecordSize);
        return;
    }
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    int offset = 0;
    // For example, 11 bytes holding an id, length 8 and a word form one record; a trailing
    // fragment shorter than three bytes is left unread.
    while (offset + 3 <= data.size()) {
        const int length = bytes[offset + 2];
        if (length > 8 || offset + 3 + length > data.size())
            break;
        if (length == 8) {
            const ushort recordId = ushort((bytes[offset] << 8) | bytes[offset + 1]);
            // The eight data bytes form one big-endian word, W[63:0], which the handlers slice
            // with bits.
            const quint64 word = qFromBigEndian<quint64>(bytes + offset + 3);
            if (recordId == id(DemoTraffic::kParamCommandId))
                handleParamCommand(&peer.value(), word);
            else if (recordId == id(DemoTraffic::kPositionCommandId))
                handlePositionCommand(word);
        }
        offset += 3 + length;
    }
    // Every command message is done; the radar would refuse some, this one does not.
    const char ack[DemoTraffic::kAckRecordSize] = { char(ackId >> 8), char(ackId & 0xFF), 0, 0 };
    peer->acks.append(ack, DemoTraffic::kAckRecordSize);
}

// deleteLater rather than delete, because this runs inside the socket's own disconnected signal.
void DemoRadarServer::onClientDisconnected(QWebSocket *socket)
{
    m_peers.remove(socket);
    socket->deleteLater();
}

void DemoRadarServer::sendFrame()
{
    // While restarting the radar reports only its uptime and a standing
    // cycle number: busy, not working.
    if (!m_restarting) {
        // The traffic advances by the nominal interval in seconds, not by measured time, so a late
        // tick still moves one frame.
        m_traffic.advance(kFrameIntervalMs / 1000.0);
        ++m_cycleNumber;
    }

    QByteArray records;
    // Uptime in milliseconds since start or the last restart, cut to 32 bits, goes in W[63:32];
    // the cycle number goes there likewise.
    records += DemoTraffic::canRecord(id(DemoTraffic::kUptimeId),
                                      quint64(quint32(m_uptime.elapsed())) << 32);
    records +=
            DemoTraffic::canRecord(id(DemoTraffic::kCycleNumberId), quint64(m_cycleNumber) << 32);
    if (!m_restarting)
        m_traffic.appendRecords(&records, m_idShift);
    // One header per tick is shared by every client.
    const QByteArray header = m_timeHeaderEnabled ? timeHeader() : QByteArray();

    for (auto peer = m_peers.begin(); peer != m_peers.end(); ++peer) {
        QByteArray frame = header + peer->acks + records;
        // One reply a frame, so that no reply key comes twice in a frame.
        if (!peer->replies.isEmpty())
            frame += peer->replies.takeFirst();
        // Acks are sent once; replies beyond the first stay queued for later frames.
        peer->acks.clear();
        peer.key()->sendBinaryMessage(frame);
    }
}

// Reverts to the flash copy, stops any detection in progress and reapplies that state. It then
// marks the server as restarting and restarts the uptime clock, so frames report uptime from 0
// until finishRestart.
void DemoRadarServer::startRestart()
{
    // What was not saved to flash is lost.
    m_params = m_flashParams;
    m_position = m_flashPosition;
    m_detectionTimer->stop();
    applyMounting();
    applyModes();
    applyPolygonUsage();
    applyPolygonAreas();
    m_restarting = true;
    m_uptime.restart();
    m_restartTimer->start();
}

// If the flash copy held the detecting state, detection starts again after the restart.
void DemoRadarServer::finishRestart()
{
    m_restarting = false;
    if (param(kActionLanes, kNumberLanesState) == LanesDetecting)
        m_detectionTimer->start();
}

// Detection always yields the two demo lanes.
void DemoRadarServer::finishDetection()
{
    setParam(kActionLanes, kNumberLanesFoundCount, kDetectedLanes);
    setParam(kActionLanes, kNumberLanesState, LanesDetected);
    takeDetectedLanes();
}

void DemoRadarServer::sendJson(QWebSocket *socket, const QJsonObject &obj)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

// The word holds the signed value in W[63:32], the action in W[31:24], the type in W[23:16] and
// the number in W[15:8]. Info and get-position requests queue fixed replies. A set-int that names
// an action is run and not stored. Other types store the value, read it, or store and echo it.
// After a store, general, transmitter and imitator parameters reapply the modes, and the usage
// parameter reapplies the mask; point parameters wait for the reinit action.
void DemoRadarServer::handleParamCommand(Peer *peer, quint64 word)
{
    const qint32 value = qint32(quint32(bits(word, 63, 32)));
    const uchar action = uchar(bits(word, 31, 24));
    const uchar paramType = uchar(bits(word, 23, 16));
    const uchar number = uchar(bits(word, 15, 8));

    if (action == kActionGeneral && number == kNumberInfo && paramType == kTypeGetInt
        && (value == kValueHardwareInfo || value == kValueFirmwareInfo)) {
        appendReply(peer,
                    value == kValueHardwareInfo ? textReply(kKeyHardwareText, kHardwareText)
                                                : textReply(kKeyFirmwareText, m_firmwareText));
        return;
    }
    if (action == kActionGeneral && number == kNumberGetPosition && paramType == kTypeSetInt
        && value == kValueGetPosition) {
        appendReply(peer, positionReply());
        return;
    }
    if (paramType == kTypeSetInt && runAction(action, number, value))
        return;

    switch (paramType) {
    case kTypeSetInt:
    case kTypeSetFixed: setParam(action, number, value); break;
    case kTypeGetInt:
    case kTypeGetFixed:
        appendReply(peer, paramReply(paramType, action, number, param(action, number)));
        break;
    case kTypeSetGetInt:
    case kTypeSetGetFixed:
        setParam(action, number, value);
        appendReply(peer, paramReply(paramType, action, number, value));
        break;
    // Unknown types change nothing and get no reply.
    default: return;
    }
    if (!isSetType(paramType))
        return;
    if (action == kActionGeneral || action == kActionTransmitter || action == kActionImitator)
        applyModes();
    else if (action == kActionPolygonBasic && number == kNumberPolygonUsage)
        applyPolygonUsage();
}

// Returns true when the action and number name a command, which is then carried out instead of
// being stored as a parameter.
bool DemoRadarServer::runAction(uchar action, uchar number, qint32 value)
{
    if (action == kActionSaveToFlash) {
        // The radar stores its parameters and restarts with them.
        m_flashParams = m_params;
        m_flashPosition = m_position;
        startRestart();
        return true;
    }
    if (action == kActionRestart) {
        startRestart();
        return true;
    }
    if (action == kActionPolygonBasic && number == kNumberReinitPolygons) {
        applyPolygonAreas();
        return true;
    }
    if (action == kActionPolygonExtra && number == kNumberResetPolygonStats) {
        // Only the low eight bits of the value are passed on as the polygon mask.
        m_traffic.resetPolygonStats(quint16(value & 0xFF));
        return true;
    }
    if (action == kActionLanes && number == kNumberLanesCommand) {
        runLanesCommand(value);
        return true;
    }
    return false;
}

// Detect zeroes the found count, clears the bounds and starts the detection timer. Clear also
// drops the configuration blocks. Apply builds bounds from the configured blocks and stores how
// many lanes they cover. Other values are ignored.
void DemoRadarServer::runLanesCommand(qint32 command)
{
    switch (command) {
    case kLanesDetect:
        setParam(kActionLanes, kNumberLanesFoundCount, 0);
        setParam(kActionLanes, kNumberLanesState, LanesDetecting);
        clearLaneBounds();
        m_detectionTimer->start();
        break;
    case kLanesClear:
        m_detectionTimer->stop();
        setParam(kActionLanes, kNumberLanesFoundCount, 0);
        setParam(kActionLanes, kNumberLanesState, LanesUndefined);
        clearLaneBounds();
        clearLanesConfig();
        break;
    case kLanesApply:
        m_detectionTimer->stop();
        setParam(kActionLanes, kNumberLanesFoundCount, takeConfiguredLanes());
        setParam(kActionLanes, kNumberLanesState, LanesConfigured);
        break;
    default: break;
    }
}

// W[63:56] selects the part of the position a record carries. Lengths are centimetres with their
// own sign bits; angles are unsigned 16-bit fields. An unknown selector returns without reapplying
// the mounting.
void DemoRadarServer::handlePositionCommand(quint64 word)
{
    switch (bits(word, 63, 56)) {
    case kPositionOffsetsRecord:
        m_position.yOffset = decodeSignedLength(word, 48, 32, 55);
        m_position.xOffset = decodeSignedLength(word, 24, 8, 31);
        break;
    case kPositionAnglesRecord:
        m_position.altitude = int(bits(word, 55, 40));
        m_position.azimuth = int(bits(word, 39, 24));
        m_position.height = decodeSignedLength(word, 16, 0, 23);
        break;
    case kPositionRollRecord: m_position.roll = int(bits(word, 15, 0)); break;
    default: return;
    }
    applyMounting();
}

// Position lengths are centimetres while the traffic takes metres; for example, a height of 400
// becomes 4.0.
void DemoRadarServer::applyMounting()
{
    m_traffic.setRadarMounting(m_position.xOffset / kCentimetresPerMetre,
                               m_position.yOffset / kCentimetresPerMetre,
                               m_position.height / kCentimetresPerMetre);
}

// Tracked objects are issued in modes 0 and 2 and raw points in modes 1 and 2, and neither while
// the transmitter parameter is 0. For example, mode 1 with the transmitter on gives raw points
// only.
void DemoRadarServer::applyModes()
{
    const bool transmitting = param(kActionTransmitter, kNumberTransmitter) != 0;
    const int mode = param(kActionGeneral, kNumberObjectsMode) & 0xFF;
    m_traffic.setIssuing(transmitting && (mode == kObjectsTracked || mode == kObjectsBoth),
                         transmitting && (mode == kObjectsRaw || mode == kObjectsBoth));
    m_traffic.setImitatorMode(uchar(param(kActionImitator, 0) & 0xFF));
}

void DemoRadarServer::applyPolygonUsage()
{
    const quint16 usage = quint16(param(kActionPolygonBasic, kNumberPolygonUsage) & 0xFF);
    // A load scene always issues its polygons 8 to 15 as well.
    m_traffic.setPolygonMask(m_traffic.isFullLoad() ? quint16(usage | kFullLoadExtraPolygons)
                                                    : usage);
}

// Rebuilds each of the eight client polygons as the bounding box of its four stored vertices.
// Vertices never written read as 0. Only areas that differ from the traffic's current ones are
// set.
void DemoRadarServer::applyPolygonAreas()
{
    for (int j = 0; j < kPanelPolygons; ++j) {
        DemoTraffic::Area area;
        for (int i = 0; i < kPolygonVertices; ++i) {
            const double x = fromFixed(param(kActionPolygonPoint, polygonPointNumber(j, i)));
            const double y = fromFixed(
                    param(kActionPolygonPoint, polygonPointNumber(j, kPolygonFirstY + i)));
            area.minX = i == 0 ? x : std::min(area.minX, x);
            area.maxX = i == 0 ? x : std::max(area.maxX, x);
            area.minY = i == 0 ? y : std::min(area.minY, y);
            area.maxY = i == 0 ? y : std::max(area.maxY, y);
        }
        const DemoTraffic::Area current = m_traffic.polygonArea(j);
        if (area.minX != current.minX || area.maxX != current.maxX || area.minY != current.minY
            || area.maxY != current.maxY)
            m_traffic.setPolygonArea(j, area);
    }
}

// Marks 0 to 9 go to the low bounds action and marks 10 to 19 to the high one, as block mark % 10;
// for example, mark 13 writes block 3 of the high action. Each lane in the mask writes its lower
// and upper edges to params 2 + 2·lane and 3 + 2·lane.
void DemoRadarServer::setLaneBounds(int mark, uint mask, const double *lower, const double *upper)
{
    const uchar action =
            mark < kLanesBoundsHighMark ? kActionLanesBoundsLow : kActionLanesBoundsHigh;
    const int block = mark % kLanesBoundsHighMark;
    setParam(action, lanesNumber(block, kLaneMaskParam), qint32(mask & kLaneMaskBits));
    for (int lane = 0; lane < kMaxLanes; ++lane) {
        if (!((mask >> lane) & 1u))
            continue;
        setParam(action, lanesNumber(block, 2 + 2 * lane), toFixed(lower[lane]));
        setParam(action, lanesNumber(block, 3 + 2 * lane), toFixed(upper[lane]));
    }
}

// Removes every stored parameter of both bounds actions, found by the action in the key's high
// byte.
void DemoRadarServer::clearLaneBounds()
{
    for (auto it = m_params.begin(); it != m_params.end();) {
        const int action = it.key() >> 8;
        if (action == kActionLanesBoundsLow || action == kActionLanesBoundsHigh)
            it = m_params.erase(it);
        else
            ++it;
    }
}

// For all 20 marks, lane 0 runs from -kLaneWidth to 0 and lane 1 from 0 to kLaneWidth.
void DemoRadarServer::takeDetectedLanes()
{
    clearLaneBounds();
    const double lower[kDetectedLanes] = { -DemoTraffic::kLaneWidth, 0.0 };
    const double upper[kDetectedLanes] = { 0.0, DemoTraffic::kLaneWidth };
    for (int mark = 0; mark < kLanesMarks; ++mark)
        setLaneBounds(mark, (1u << kDetectedLanes) - 1, lower, upper);
}

// Reads each configuration block that has both its distance and its mask stored, and skips the
// rest. Each block's lane param pairs are read as centre and width. The stable sort orders blocks
// by distance and keeps block order for equal distances. The returned count is the number of
// distinct lanes in any mark's mask.
int DemoRadarServer::takeConfiguredLanes()
{
    struct Block
    {
        double distance = 0.0;
        uint mask = 0;
        ConfiguredLane lanes[kMaxLanes];
    };
    // The blocks written, in their order along the road.
    QList<Block> blocks;
    for (int b = 0; b < kLanesConfigBlocks; ++b) {
        if (!m_params.contains(paramKey(kActionLanes, lanesNumber(b, kLaneDistanceParam)))
            || !m_params.contains(paramKey(kActionLanes, lanesNumber(b, kLaneMaskParam))))
            continue;
        Block block;
        block.distance = fromFixed(param(kActionLanes, lanesNumber(b, kLaneDistanceParam)));
        block.mask = uint(param(kActionLanes, lanesNumber(b, kLaneMaskParam))) & kLaneMaskBits;
        for (int lane = 0; lane < kMaxLanes; ++lane) {
            block.lanes[lane].centre = fromFixed(param(kActionLanes, lanesNumber(b, 2 + 2 * lane)));
            block.lanes[lane].width = fromFixed(param(kActionLanes, lanesNumber(b, 3 + 2 * lane)));
        }
        blocks.append(block);
    }
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block &a, const Block &b) { return a.distance < b.distance; });

    // Bounds are cleared first, so marks outside the configured span keep none.
    clearLaneBounds();
    uint lanesSeen = 0;
    for (int mark = 0; mark < kLanesMarks; ++mark) {
        const double x = kMarkLength * mark;
        if (blocks.isEmpty() || x < blocks.first().distance - kDistanceTolerance
            || x > blocks.last().distance + kDistanceTolerance)
            continue;
        // The last block at or before the mark, and the next one: the lanes
        // of the first, their centres and widths running on to the next.
        int a = 0;
        // Moves to the last block that starts at or before the mark; for example, with blocks at 0
        // and 20, mark x 20 picks the second block and has no next one.
        while (a + 1 < blocks.size() && blocks.at(a + 1).distance <= x + kDistanceTolerance)
            ++a;
        const Block &from = blocks.at(a);
        const Block *to = a + 1 < blocks.size() ? &blocks.at(a + 1) : nullptr;
        double lower[kMaxLanes] = {};
        double upper[kMaxLanes] = {};
        for (int lane = 0; lane < kMaxLanes; ++lane) {
            if (!((from.mask >> lane) & 1u))
                continue;
            ConfiguredLane here = from.lanes[lane];
            if (to && ((to->mask >> lane) & 1u) && to->distance > from.distance) {
                // For example, lane 0 with centre 1.75 at 0 m and centre 2.75 at 20 m, width 3.5
                // in both, gives t 0.5 at x 10, centre 2.25 and bounds 0.5 to 4.0.
                const double t =
                        std::clamp((x - from.distance) / (to->distance - from.distance), 0.0, 1.0);
                here.centre += t * (to->lanes[lane].centre - here.centre);
                here.width += t * (to->lanes[lane].width - here.width);
            }
            lower[lane] = here.centre - here.width / 2;
            upper[lane] = here.centre + here.width / 2;
        }
        setLaneBounds(mark, from.mask, lower, upper);
        lanesSeen |= from.mask;
    }
    // Counts the set bits of the lane mask.
    int count = 0;
    for (int lane = 0; lane < kMaxLanes; ++lane)
        count += (lanesSeen >> lane) & 1u;
    return count;
}

// Erases lane parameters numbered below 220, the eleven configuration blocks, and keeps the total
// count, command, found count and state numbered above them.
void DemoRadarServer::clearLanesConfig()
{
    for (auto it = m_params.begin(); it != m_params.end();) {
        if ((it.key() >> 8) == kActionLanes
            && (it.key() & 0xFF) < kLanesParamStride * kLanesConfigBlocks)
            it = m_params.erase(it);
        else
            ++it;
    }
}

// Parameters never set read as 0.
qint32 DemoRadarServer::param(uchar action, uchar number) const
{
    return m_params.value(paramKey(action, number), 0);
}

void DemoRadarServer::setParam(uchar action, uchar number, qint32 value)
{
    m_params.insert(paramKey(action, number), value);
}

// Replies beyond the cap are dropped instead of queued.
void DemoRadarServer::appendReply(Peer *peer, const QByteArray &reply)
{
    if (peer->replies.size() < kMaxPendingReplies)
        peer->replies.append(reply);
}

// Three records, each keyed in W[15:0]. The offsets record has Y at bit 44 and X at bit 24, 18-bit
// magnitudes, and signs at bits 62 and 42. The angles record has roll, altitude and azimuth as
// 16-bit fields. The height record has a 17-bit magnitude at bit 16 and its sign at bit 33.
QByteArray DemoRadarServer::positionReply() const
{
    const ushort replyId = id(DemoTraffic::kReplyId);
    const quint64 offsets = encodeSignedLength(m_position.yOffset, 18, 44, 62)
            | encodeSignedLength(m_position.xOffset, 18, 24, 42) | kKeyPositionOffsets;
    const quint64 angles = (quint64(quint16(m_position.roll)) << 48)
            | (quint64(quint16(m_position.altitude)) << 32)
            | (quint64(quint16(m_position.azimuth)) << 16) | kKeyPositionAngles;
    const quint64 height = encodeSignedLength(m_position.height, 17, 16, 33) | kKeyPositionHeight;
    return DemoTraffic::canRecord(replyId, offsets) + DemoTraffic::canRecord(replyId, angles)
            + DemoTraffic::canRecord(replyId, height);
}

// Three records: a head holding only its key, the address with number, type and action in the top
// bytes, and the value in W[63:32].
QByteArray DemoRadarServer::paramReply(uchar paramType, uchar action, uchar number,
                                       qint32 value) const
{
    const ushort replyId = id(DemoTraffic::kReplyId);
    // W[35:32] non-zero marks the reply as valid.
    const quint64 address = (quint64(number) << 56) | (quint64(paramType) << 48)
            | (quint64(action) << 40) | (quint64(1) << 32) | kKeyParamAddress;
    const quint64 valueWord = (quint64(quint32(value)) << 32) | kKeyParamValue;
    return DemoTraffic::canRecord(replyId, kKeyParamHead) + DemoTraffic::canRecord(replyId, address)
            + DemoTraffic::canRecord(replyId, valueWord);
}

// Pads or cuts the text to 24 bytes and sends it as four records with keys counting up from
// firstKey. Each record carries six bytes in W[63:16], with the first byte lowest at bit 16. For
// example, text byte 7 is the second record's byte 1, at bits 31 to 24.
QByteArray DemoRadarServer::textReply(ushort firstKey, const QByteArray &text) const
{
    const ushort replyId = id(DemoTraffic::kReplyId);
    const QByteArray padded = text.left(kTextWords * kTextBytesPerWord)
                                      .leftJustified(kTextWords * kTextBytesPerWord, '\0');
    QByteArray records;
    for (int i = 0; i < kTextWords; ++i) {
        quint64 word = ushort(firstKey + i);
        for (int j = 0; j < kTextBytesPerWord; ++j)
            word |= quint64(uchar(padded.at(i * kTextBytesPerWord + j))) << (16 + 8 * j);
        records += DemoTraffic::canRecord(replyId, word);
    }
    return records;
}

// Twelve bytes: '#', 'D', 'T', then day, month, the little-endian year, hour, minute, second and
// the little-endian milliseconds, all in UTC.
QByteArray DemoRadarServer::timeHeader() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate date = now.date();
    const QTime time = now.time();
    QByteArray header(kTimeHeaderSize, '\0');
    header[0] = '#';
    header[1] = 'D';
    header[2] = 'T';
    header[3] = char(date.day());
    header[4] = char(date.month());
    qToLittleEndian(quint16(date.year()), header.data() + 5);
    header[7] = char(time.hour());
    header[8] = char(time.minute());
    header[9] = char(time.second());
    qToLittleEndian(quint16(time.msec()), header.data() + 10);
    return header;
}
