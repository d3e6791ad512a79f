#include "ivexor17client.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSignalBlocker>
#include <QTime>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketProtocol>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kPingIntervalMs = 2000;
constexpr int kOfflineTimeoutMs = 2000;
constexpr int kSendGapMs = 100;
constexpr int kCommandTimeoutMs = 900;
constexpr int kMandatoryRetryMs = 2000;
constexpr int kDefaultReconnectMs = 1000;

// Debounce: a state takes effect on the third consecutive frame reporting it.
constexpr int kConfirmFrames = 2;

// Time header of a binary message: "#DT", day, month, year (LE), hour,
// minute, second, millisecond (LE), then the payload.
constexpr int kTimeHeaderSize = 12;
constexpr char kTimeHeaderMarker[] = {'#', 'D', 'T'};
constexpr int kHeaderDay = 3;
constexpr int kHeaderMonth = 4;
constexpr int kHeaderYear = 5;
constexpr int kHeaderHour = 7;
constexpr int kHeaderMinute = 8;
constexpr int kHeaderSecond = 9;
constexpr int kHeaderMillisecond = 10;

constexpr double kFixedScale = 1e6;
// Products within this many rounding steps of a half count as a half, so
// that decimal halves such as 0.0005045 round as written.
constexpr double kHalfToleranceUlps = 4.0;

constexpr int kLastLane = 8;
constexpr int kFirstLaneParam = 2;
constexpr int kLastLaneParam = kFirstLaneParam + 2 * kLastLane + 1;

const QString kMalformedMessageText =
    QStringLiteral("Wrong response message received from Vexor-17 server.");
const QString kPlayerModeUrl = QStringLiteral("FILE");

quint8 byteAt(const QByteArray &data, int index)
{
    return static_cast<quint8>(data.at(index));
}

quint16 littleEndian16(const QByteArray &data, int index)
{
    return static_cast<quint16>(byteAt(data, index) | (byteAt(data, index + 1) << 8));
}

QTimer *makeTimer(QObject *parent, int intervalMs, bool singleShot)
{
    auto *timer = new QTimer(parent);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    return timer;
}

// Keys are built in unsigned 32-bit arithmetic: values with bit 31 set wrap
// to negative ints instead of overflowing.
int commandKey(int command, quint32 byte3, quint32 byte2)
{
    return static_cast<int>(static_cast<quint32>(command) + (byte3 << 24) + (byte2 << 16));
}

// A cached entry is stale when its time lies more than 500 ms from the frame
// time in either direction: after the frame clock jumps back, an entry from
// before the jump would otherwise stay until the clock caught up.
bool isStale(const QDateTime &updated, const QDateTime &frameTime)
{
    const qint64 gapMs = updated.msecsTo(frameTime);
    return gapMs > RoadObject::kOutdatedAfterMs || gapMs < -RoadObject::kOutdatedAfterMs;
}

} // namespace

IVexor17Client::IVexor17Client(QObject *parent)
    : QObject(parent),
      m_pingTimer(makeTimer(this, kPingIntervalMs, false)),
      m_offlineTimer(makeTimer(this, kOfflineTimeoutMs, true)),
      m_sendTimer(makeTimer(this, kSendGapMs, true)),
      m_timeoutTimer(makeTimer(this, kCommandTimeoutMs, true)),
      m_mandatoryTimer(makeTimer(this, kMandatoryRetryMs, true)),
      m_reconnectTimer(makeTimer(this, kDefaultReconnectMs, true))
{
    connect(m_pingTimer, SIGNAL(timeout()), this, SLOT(doPingServer()));
    connect(m_offlineTimer, SIGNAL(timeout()), this, SLOT(doMarkRadarOffline()));
    connect(m_sendTimer, SIGNAL(timeout()), this, SLOT(doSendNextRadarCommand()));
    connect(m_timeoutTimer, SIGNAL(timeout()), this, SLOT(doMarkRadarCommandTimedOut()));
    connect(m_mandatoryTimer, SIGNAL(timeout()), this, SLOT(doQueueMandatoryRadarGetCommands()));
    connect(m_reconnectTimer, SIGNAL(timeout()), this, SLOT(doOpenSocket()));
}

IVexor17Client::~IVexor17Client()
{
    // Each concrete client disconnects in its own destructor, where its
    // reports and command slots still work. What is left is torn down
    // silently: nothing is emitted from a half-destroyed client.
    const QSignalBlocker blocker(this);
    disconnectFromServer();
}

bool IVexor17Client::isReady(int state)
{
    return state == RadarBusy || state == RadarWorking;
}

bool IVexor17Client::isWorking(int state)
{
    return state == RadarWorking;
}

int IVexor17Client::polygonCommandNumber(int command, uchar polygonId, uchar param)
{
    return commandKey(command, polygonId, param);
}

int IVexor17Client::lanesCommandNumber(int command, uchar block, uchar param)
{
    return commandKey(command, block, param);
}

int IVexor17Client::calibrationCommandNumber(int command, uchar param)
{
    return commandKey(command, 0, param);
}

int IVexor17Client::debugVariableCommandNumber(int command, uchar id)
{
    return commandKey(command, id, 0);
}

int IVexor17Client::freeCommandNumber(uchar paramType, uchar action, uchar paramNumber)
{
    constexpr quint32 kTypeFactor = 4096;
    constexpr quint32 kFreeCommandMark = 2048;
    const quint32 low = static_cast<quint32>(paramType) * kTypeFactor + kFreeCommandMark;
    return commandKey(static_cast<int>(low), action, paramNumber);
}

int IVexor17Client::toFixed(double value)
{
    if (std::isnan(value))
        return 0;
    const double scaled = value * kFixedScale;
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    if (scaled >= kMax)
        return std::numeric_limits<int>::max();
    if (scaled <= kMin)
        return std::numeric_limits<int>::min();

    const double whole = std::trunc(scaled);
    const double fraction = std::abs(scaled - whole);
    const double tolerance = kHalfToleranceUlps * std::numeric_limits<double>::epsilon()
                             * std::max(1.0, std::abs(scaled));
    double rounded = whole;
    if (fraction >= 0.5 - tolerance)
        rounded += scaled < 0 ? -1.0 : 1.0;
    return static_cast<int>(std::clamp(rounded, kMin, kMax));
}

double IVexor17Client::fromFixed(int value)
{
    return value / kFixedScale;
}

const QList<uchar> &IVexor17Client::intLanesBoundsParams()
{
    static const QList<uchar> params{1};
    return params;
}

const QList<uchar> &IVexor17Client::intLanesConfigParams()
{
    static const QList<uchar> params{1};
    return params;
}

const QList<uchar> &IVexor17Client::fixedPolygonBasicParams()
{
    static const QList<uchar> params{2, 3, 4, 5};
    return params;
}

const QList<uchar> &IVexor17Client::fixedPolygonExtraParams()
{
    static const QList<uchar> params;
    return params;
}

bool IVexor17Client::laneBoundsParam(int lane, bool isMax, uchar *param)
{
    return laneConfigParam(lane, isMax ? 1 : 0, param);
}

bool IVexor17Client::laneConfigParam(int lane, int which, uchar *param)
{
    // which: 0 the lane's first value (centre, or minimum), 1 its second.
    if (lane < 0 || lane > kLastLane || which < 0 || which > 1)
        return false;
    if (param)
        *param = static_cast<uchar>(kFirstLaneParam + 2 * lane + which);
    return true;
}

bool IVexor17Client::laneOfBoundsParam(uchar param, int *lane, bool *isMax)
{
    if (param < kFirstLaneParam || param > kLastLaneParam)
        return false;
    if (lane)
        *lane = (param - kFirstLaneParam) / 2;
    if (isMax)
        *isMax = (param % 2) != 0;
    return true;
}

bool IVexor17Client::connectToServer(const QUrl &url, int reconnectTimeoutMs, int *error)
{
    if (m_socket) {
        if (error)
            *error = ErrorAlreadyConnected;
        return false;
    }
    // QWebSocket fails on any other scheme without a state change, so the
    // client would neither report nor retry.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))) {
        if (error)
            *error = ErrorInvalidUrl;
        return false;
    }

    m_serverUrl = url;
    m_reconnectTimeoutMs = reconnectTimeoutMs;
    m_pingSequence = 0;
    m_lastPongSequence = 0;
    m_isConnected = false;

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    connect(m_socket, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
            SLOT(onSocketStateChanged(QAbstractSocket::SocketState)));
    connect(m_socket, SIGNAL(pong(quint64,QByteArray)), this,
            SLOT(onServerPongReceived(qulonglong,QByteArray)));
    connect(m_socket, SIGNAL(textMessageReceived(QString)), this,
            SLOT(onServerTextReceived(QString)));
    connect(m_socket, SIGNAL(binaryMessageReceived(QByteArray)), this,
            SLOT(onServerDataReceived(QByteArray)));
    m_socket->open(m_serverUrl);
    return true;
}

void IVexor17Client::disconnectFromServer()
{
    doMarkRadarOffline();
    m_roadObjectCache.clear();
    m_rawRoadObjectCache.clear();
    m_polygonStatsCache.clear();
    clearRadarCommandQueue();
    m_reconnectTimeoutMs = 0;

    m_pingTimer->stop();
    m_offlineTimer->stop();
    m_sendTimer->stop();
    m_timeoutTimer->stop();
    m_mandatoryTimer->stop();
    m_reconnectTimer->stop();

    if (m_socket) {
        // Nothing of the old socket may reach the client any more: no late
        // state change, message or pong.
        QWebSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->deleteLater();
    }
    m_isConnected = false;
}

void IVexor17Client::forceServerToChangeProtocol(int protocol)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("radar_protocol"), protocol);
    sendServerCommand(RadarProtocolCommand, obj);
}

void IVexor17Client::switchServerDataRecording(bool isRecording)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("recording"), isRecording);
    sendServerCommand(DataRecordingCommand, obj);
}

void IVexor17Client::sendDataToRadar(const QByteArray &data)
{
    if (m_isConnected && m_socket)
        m_socket->sendBinaryMessage(data);
}

void IVexor17Client::sendJsonToServer(const QJsonObject &obj)
{
    if (m_isConnected && m_socket)
        m_socket->sendTextMessage(
            QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

void IVexor17Client::sendServerCommand(int command, QJsonObject obj)
{
    obj.remove(QStringLiteral("command"));
    obj.insert(QStringLiteral("command"), command);
    sendJsonToServer(obj);
}

void IVexor17Client::onSocketStateChanged(QAbstractSocket::SocketState state)
{
    const bool wasConnected = m_isConnected;
    m_isConnected = state == QAbstractSocket::ConnectedState;

    switch (state) {
    case QAbstractSocket::ConnectingState:
        emit connecting();
        break;
    case QAbstractSocket::ConnectedState:
        // Every connection starts its ping count afresh, so a ping left
        // unanswered on a lost connection does not close this one.
        m_pingSequence = 0;
        m_lastPongSequence = 0;
        emit connected();
        changePlayerMode(false);
        emit playerModeChanged(false);
        break;
    case QAbstractSocket::UnconnectedState:
        if (wasConnected)
            emit disconnected();
        else
            emit notconnected();
        if (m_reconnectTimeoutMs > 0 && m_socket)
            m_reconnectTimer->start(m_reconnectTimeoutMs);
        break;
    default:
        break;
    }

    if (m_isConnected)
        m_pingTimer->start();
    else
        m_pingTimer->stop();
}

void IVexor17Client::onServerPongReceived(qulonglong elapsedTime, const QByteArray &payload)
{
    if (!m_isConnected || !m_socket || payload.size() != 1)
        return;
    m_lastPongSequence = byteAt(payload, 0);
    if (m_lastPongSequence == m_pingSequence)
        emit pingLatency(elapsedTime);
}

void IVexor17Client::onServerTextReceived(const QString &text)
{
    const QJsonObject obj = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString commandKeyName = QStringLiteral("command");
    const QString resultKeyName = QStringLiteral("result");
    if (!obj.contains(commandKeyName) || !obj.contains(resultKeyName)) {
        emit serverCommandResult(-1, false, ErrorMalformedMessage, kMalformedMessageText);
        return;
    }

    const int command = obj.value(commandKeyName).toInt(-1);
    const int code = obj.value(resultKeyName).toInt(0);
    const QString comment = obj.value(QStringLiteral("comment")).toString();
    emit serverCommandResult(command, code == 0, code, comment);

    switch (command) {
    case RadarProtocolCommand:
        emit usedProtocolChanged(obj.value(QStringLiteral("radar_protocol")).toInt(-1));
        break;
    case DataRecordingCommand:
        emit dataRecordingChanged(obj.value(QStringLiteral("recording")).toBool(false));
        break;
    case ServerStateCommand: {
        const QString url = obj.value(QStringLiteral("ktn_server_url")).toString();
        const QString port = obj.value(QStringLiteral("port_name")).toString();
        emit serverStateChanged(obj.value(QStringLiteral("server_state")).toInt(-1), url, port);
        const bool playerMode = url == kPlayerModeUrl;
        if (changePlayerMode(playerMode))
            emit playerModeChanged(playerMode);
        break;
    }
    default:
        break;
    }
}

bool IVexor17Client::changePlayerMode(bool enabled)
{
    if (enabled == m_playerMode)
        return false;
    m_playerMode = enabled;
    if (enabled) {
        // A server playing back a file answers no get: queued again, they
        // would only fail, every time the queue runs empty.
        m_mandatoryGets.clear();
        m_mandatoryTimer->stop();
    } else if (isWorking(m_radarState)) {
        doQueueMandatoryRadarGetCommands(true);
    }
    return true;
}

void IVexor17Client::doPingServer()
{
    if (!m_isConnected || !m_socket)
        return;
    if (m_pingSequence != m_lastPongSequence) {
        // The previous ping went unanswered: the server is lost.
        m_lastPongSequence = m_pingSequence;
        doCloseSocket();
        return;
    }
    ++m_pingSequence;
    m_socket->ping(QByteArray(1, static_cast<char>(m_pingSequence)));
}

void IVexor17Client::doOpenSocket()
{
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->open(m_serverUrl);
}

void IVexor17Client::doCloseSocket()
{
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void IVexor17Client::onServerDataReceived(const QByteArray &data)
{
    QDateTime frameTime = QDateTime::currentDateTimeUtc();
    QByteArray payload = data;
    if (data.size() > kTimeHeaderSize && data.at(0) == kTimeHeaderMarker[0]
        && data.at(1) == kTimeHeaderMarker[1] && data.at(2) == kTimeHeaderMarker[2]) {
        const QDate date(littleEndian16(data, kHeaderYear), byteAt(data, kHeaderMonth),
                         byteAt(data, kHeaderDay));
        const QTime time(byteAt(data, kHeaderHour), byteAt(data, kHeaderMinute),
                         byteAt(data, kHeaderSecond), littleEndian16(data, kHeaderMillisecond));
        // QDateTime takes an invalid time as midnight: check both parts.
        if (date.isValid() && time.isValid())
            frameTime = QDateTime(date, time, Qt::UTC);
        payload = data.mid(kTimeHeaderSize);
    }

    ++m_framesReceived;
    m_offlineTimer->start();

    const int state = processRadarData(frameTime, payload);

    if (state != m_pendingState) {
        m_pendingState = state;
        m_confirmCountdown = kConfirmFrames;
        return;
    }
    if (m_confirmCountdown > 0) {
        --m_confirmCountdown;
        if (m_confirmCountdown > 0)
            return;
    }
    if (state == RadarNoMessages) {
        doMarkRadarOffline();
        return;
    }
    if (state != m_radarState) {
        m_radarState = state;
        if (state == RadarWorking)
            doQueueMandatoryRadarGetCommands(true);
        emit radarStateChanged(state);
    }
}

void IVexor17Client::doMarkRadarOffline()
{
    const bool wasOnline = m_radarState != RadarNoMessages;
    m_radarState = RadarNoMessages;
    m_pendingState = RadarNoMessages;
    m_confirmCountdown = kConfirmFrames;
    m_offlineTimer->stop();
    m_mandatoryTimer->stop();
    if (!wasOnline)
        return;
    m_roadObjectCache.clear();
    m_rawRoadObjectCache.clear();
    m_polygonStatsCache.clear();
    clearRadarCommandQueue();
    emit radarStateChanged(RadarNoMessages);
}

void IVexor17Client::resetStatistics()
{
    m_framesReceived = 0;
    m_framesValid = 0;
}

int IVexor17Client::processRadarData(const QDateTime &frameTime, const QByteArray &payload)
{
    Q_UNUSED(frameTime)
    Q_UNUSED(payload)
    return RadarNoMessages;
}

void IVexor17Client::updateRoadObject(uchar id, double speedX, double speedY, double rangeX,
                                      double rangeY, double length, const QDateTime &updated)
{
    auto it = m_roadObjectCache.find(id);
    if (it == m_roadObjectCache.end())
        m_roadObjectCache.insert(id, RoadObject(id, speedX, speedY, rangeX, rangeY, length, updated));
    else
        it->update(speedX, speedY, rangeX, rangeY, length, updated);
}

void IVexor17Client::setRoadObjectLane(uchar id, uchar lane)
{
    auto it = m_roadObjectCache.find(id);
    if (it != m_roadObjectCache.end())
        it->setLane(lane);
}

void IVexor17Client::addRawRoadObject(uchar id, double radialSpeed, double range,
                                      double azimuthDeg, int amplitude, const QDateTime &updated)
{
    m_rawRoadObjectCache.append(
        RawRoadObject(id, radialSpeed, range, azimuthDeg, amplitude, updated));
}

void IVexor17Client::updatePolygonStats(uchar polygonId, uchar outgoingPresent,
                                        ushort outgoingPassed, double outgoingAvgSpeed,
                                        uchar oncomingPresent, ushort oncomingPassed,
                                        double oncomingAvgSpeed, const QDateTime &updated)
{
    PolygonDirectionStats outgoing;
    outgoing.present = outgoingPresent;
    outgoing.passed = outgoingPassed;
    outgoing.avgSpeed = outgoingAvgSpeed;
    PolygonDirectionStats oncoming;
    oncoming.present = oncomingPresent;
    oncoming.passed = oncomingPassed;
    oncoming.avgSpeed = oncomingAvgSpeed;

    auto it = m_polygonStatsCache.find(polygonId);
    if (it == m_polygonStatsCache.end())
        m_polygonStatsCache.insert(polygonId, PolygonStats(polygonId, outgoing, oncoming, updated));
    else
        it->update(outgoing, oncoming, updated);
}

void IVexor17Client::removeOutdatedRoadObjects(const QDateTime &frameTime)
{
    for (auto it = m_roadObjectCache.begin(); it != m_roadObjectCache.end();) {
        if (isStale(it->updated, frameTime))
            it = m_roadObjectCache.erase(it);
        else
            ++it;
    }
}

void IVexor17Client::removeOutdatedPolygonStats(const QDateTime &frameTime)
{
    for (auto it = m_polygonStatsCache.begin(); it != m_polygonStatsCache.end();) {
        if (isStale(it->updated, frameTime))
            it = m_polygonStatsCache.erase(it);
        else
            ++it;
    }
}

void IVexor17Client::clearRawRoadObjects()
{
    m_rawRoadObjectCache.clear();
}

void IVexor17Client::emitCachedData()
{
    if (!m_emitCachedDataEnabled || !isReady(m_radarState))
        return;
    // Receivers run synchronously; copies keep the iteration safe whatever
    // they do to the client.
    const QMap<uchar, RoadObject> objects = m_roadObjectCache;
    for (const RoadObject &object : objects)
        emit roadObject(object);
    const QList<RawRoadObject> rawObjects = m_rawRoadObjectCache;
    for (const RawRoadObject &object : rawObjects)
        emit rawRoadObject(object);
    const QMap<uchar, PolygonStats> stats = m_polygonStatsCache;
    for (const PolygonStats &polygon : stats)
        emit polygonStats(polygon);
}

void IVexor17Client::countValidFrame()
{
    ++m_framesValid;
}

void IVexor17Client::onRadarCommandState(int command, int state, int error)
{
    Q_UNUSED(command)
    Q_UNUSED(state)
    Q_UNUSED(error)
}

bool IVexor17Client::isHeadPending() const
{
    return m_timeoutTimer->isActive() || m_sendTimer->isActive();
}

void IVexor17Client::enqueueRadarCommand(int command, const QByteArray &bytes, int attempts)
{
    const bool wasEmpty = m_commandQueue.isEmpty();
    QueuedCommand entry;
    entry.attemptsLeft = attempts;
    entry.command = command;
    entry.bytes = bytes;
    m_commandQueue.append(entry);
    onRadarCommandState(command, CommandQueued, ErrorNone);
    // The report may have sent, queued or cancelled commands: send only a
    // head that nothing has scheduled yet.
    if (wasEmpty && !m_commandQueue.isEmpty() && !isHeadPending())
        sendHeadRadarCommand();
}

void IVexor17Client::sendHeadRadarCommand()
{
    if (m_commandQueue.isEmpty())
        return;
    if (m_isConnected && m_socket && !m_playerMode) {
        const QueuedCommand &head = m_commandQueue.first();
        const int command = head.command;
        const QByteArray bytes = head.bytes;
        m_sendTimer->stop();
        m_timeoutTimer->start();
        m_socket->sendBinaryMessage(bytes);
        onRadarCommandState(command, CommandInProgress, ErrorNone);
    } else {
        finishRadarCommand(CommandFailed, ErrorNotSent);
    }
}

void IVexor17Client::finishRadarCommand(int state, int error)
{
    if (m_commandQueue.isEmpty()) {
        m_timeoutTimer->stop();
        return;
    }
    m_timeoutTimer->stop();

    QueuedCommand &head = m_commandQueue.first();
    const int command = head.command;
    // The entry leaves the queue before it is reported, since receivers may
    // queue or cancel commands from the report.
    if (state == CommandFailed) {
        --head.attemptsLeft;
        if (head.attemptsLeft > 0) {
            onRadarCommandState(command, CommandInProgress, error);
        } else {
            m_commandQueue.removeFirst();
            onRadarCommandState(command, CommandFailed, error);
        }
    } else if (state == CommandDone) {
        m_commandQueue.removeFirst();
        onRadarCommandState(command, CommandDone, error);
    } else {
        onRadarCommandState(command, state, error);
    }

    if (m_commandQueue.isEmpty()) {
        m_sendTimer->stop();
        m_mandatoryTimer->start();
    } else if (!m_timeoutTimer->isActive()) {
        m_sendTimer->start();
    }
}

void IVexor17Client::acknowledgeRadarCommand(int state, int error)
{
    if (m_commandQueue.isEmpty() || !m_timeoutTimer->isActive())
        return;
    finishRadarCommand(state, error);
}

void IVexor17Client::doSendNextRadarCommand()
{
    if (!m_commandQueue.isEmpty() && !m_timeoutTimer->isActive())
        sendHeadRadarCommand();
}

void IVexor17Client::doMarkRadarCommandTimedOut()
{
    finishRadarCommand(CommandFailed, ErrorTimedOut);
}

void IVexor17Client::clearRadarCommandQueue()
{
    // Stop the timers first: a stale send or time-out must never act on a
    // command queued later, and receivers may queue new commands from the
    // reports below.
    m_sendTimer->stop();
    m_timeoutTimer->stop();
    const QList<QueuedCommand> cancelled = m_commandQueue;
    m_commandQueue.clear();
    m_mandatoryGets.clear();
    for (const QueuedCommand &entry : cancelled)
        onRadarCommandState(entry.command, CommandCancelled, ErrorBusy);
}

void IVexor17Client::doQueueMandatoryRadarGetCommands(bool reset)
{
    if (reset) {
        m_mandatoryGets.clear();
        if (m_playerMode)
            return;
        m_mandatoryGets = {CmdGetHardwareInfo, CmdGetFirmwareInfo, CmdGetTransmitterState,
                           CmdGetImitatorMode, CmdGetObjectsMode, CmdGetFakeObjectsMode,
                           CmdGetHeight, CmdGetXOffset, CmdGetYOffset,
                           CmdGetAzimuth, CmdGetAltitude, CmdGetRoll};
    }
    bool positionQueued = false;
    const QList<int> gets = m_mandatoryGets;
    for (int command : gets) {
        if (command >= CmdGetHeight && command <= CmdGetRoll) {
            if (!positionQueued) {
                positionQueued = true;
                sendCmdGetPosition();
            }
        } else {
            sendAnyCmdWithNoArgs(command);
        }
    }
}

void IVexor17Client::removeMandatoryGetCommand(int command)
{
    m_mandatoryGets.removeAll(command);
}

void IVexor17Client::sendAnyCmdWithNoArgs(int command)
{
    switch (command) {
    case CmdGetHardwareInfo: sendCmdGetHardwareInfo(); break;
    case CmdGetFirmwareInfo: sendCmdGetFirmwareInfo(); break;
    case CmdSelfDiagnostics: sendCmdSelfDiagnostics(); break;
    case CmdGetTransmitterState: sendCmdGetTransmitterState(); break;
    case CmdGetImitatorMode: sendCmdGetImitatorMode(); break;
    case CmdGetObjectsMode: sendCmdGetObjectsMode(); break;
    case CmdGetFakeObjectsMode: sendCmdGetFakeObjectsMode(); break;
    case CmdSaveToFlash: sendCmdSaveToFlash(); break;
    case CmdRestart: sendCmdRestart(); break;
    case CmdGetRadarSensitivity: sendCmdGetRadarSensitivity(); break;
    case CmdGetFrequencyIndex: sendCmdGetFrequencyIndex(); break;
    case CmdGetPolygonUsage: sendCmdGetPolygonUsage(); break;
    case CmdReinitPolygons: sendCmdReinitPolygons(); break;
    case CmdGetLanesTotalCount: sendCmdGetLanesTotalCount(); break;
    case CmdGetLanesFoundCount: sendCmdGetLanesFoundCount(); break;
    case CmdGetLanesState: sendCmdGetLanesState(); break;
    case CmdGetCalibrationCommand: sendCmdGetCalibrationCommand(); break;
    case CmdGetCalibrationState: sendCmdGetCalibrationState(); break;
    case CmdResetCalibrationParams: sendCmdResetCalibrationParams(); break;
    case CmdApplyCalibrationParams: sendCmdApplyCalibrationParams(); break;
    default: break;
    }
}

void IVexor17Client::sendAnySwitchCmd(int command, uchar mode)
{
    switch (command) {
    case CmdSetTransmitterState: sendCmdSetTransmitterState(mode != 0); break;
    case CmdSetImitatorMode: sendCmdSetImitatorMode(mode); break;
    case CmdSetObjectsMode: sendCmdSetObjectsMode(mode); break;
    case CmdSetFakeObjectsMode: sendCmdSetFakeObjectsMode(mode != 0); break;
    case CmdSetPolygonUsage: sendCmdSetPolygonUsage(mode); break;
    case CmdResetPolygonStats: sendCmdResetPolygonStats(mode); break;
    default: break;
    }
}
