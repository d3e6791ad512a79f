#pragma once

#include "lanebounds.h"
#include "polygonstats.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <limits>

class QTimer;
class QWebSocket;

// The radar client: one WebSocket to the radar server, the intake of radar
// frames with their caches and debounced radar state, and the one queue
// through which every radar command goes (one in flight, acknowledged, timed
// out after 900 ms, five attempts). The protocol variants derive from
// IVexor17SerialConnectionClient, which decodes frames and encodes commands.
// The main window makes every connection to it with string-based connections.
class IVexor17Client : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(IVexor17Client)

public:
    // RadarState
    enum : int { RadarWrongMessages = -1, RadarNoMessages = 0, RadarBusy = 1, RadarWorking = 2 };
    // RadarCommand: the command numbers under which command states are
    // reported (14..25 are the position fields, reported only).
    enum : int {
        CmdGetHardwareInfo = 1,
        CmdGetFirmwareInfo = 2,
        CmdSelfDiagnostics = 3,
        CmdSetTransmitterState = 4,
        CmdGetTransmitterState = 5,
        CmdSetImitatorMode = 6,
        CmdGetImitatorMode = 7,
        CmdSetObjectsMode = 8,
        CmdGetObjectsMode = 9,
        CmdSetFakeObjectsMode = 10,
        CmdGetFakeObjectsMode = 11,
        CmdSaveToFlash = 12,
        CmdRestart = 13,
        CmdSetHeight = 14,
        CmdGetHeight = 15,
        CmdSetXOffset = 16,
        CmdGetXOffset = 17,
        CmdSetYOffset = 18,
        CmdGetYOffset = 19,
        CmdSetAzimuth = 20,
        CmdGetAzimuth = 21,
        CmdSetAltitude = 22,
        CmdGetAltitude = 23,
        CmdSetRoll = 24,
        CmdGetRoll = 25,
        CmdSetRadarSensitivity = 26,
        CmdGetRadarSensitivity = 27,
        CmdSetFrequencyIndex = 28,
        CmdGetFrequencyIndex = 29,
        CmdSetPolygonUsage = 30,
        CmdGetPolygonUsage = 31,
        CmdSetPolygonBasicParam = 32,
        CmdGetPolygonBasicParam = 33,
        CmdSetPolygonPointParam = 34,
        CmdGetPolygonPointParam = 35,
        CmdSetPolygonExtraParam = 36,
        CmdGetPolygonExtraParam = 37,
        CmdReinitPolygons = 38,
        CmdResetPolygonStats = 39,
        CmdSetLanesTotalCount = 40,
        CmdGetLanesTotalCount = 41,
        CmdRunLanesCommand = 42,
        CmdGetLanesFoundCount = 43,
        CmdGetLanesState = 44,
        CmdSetLanesConfigParam = 45,
        CmdGetLanesConfigParam = 46,
        CmdGetLanesBoundsParam = 47,
        CmdSetCalibrationCommand = 48,
        CmdGetCalibrationCommand = 49,
        CmdGetCalibrationState = 50,
        CmdSetCalibrationLastParam = 51,
        CmdGetCalibrationLastParam = 52,
        CmdGetCalibrationCurrParam = 53,
        CmdResetCalibrationParams = 54,
        CmdApplyCalibrationParams = 55,
        CmdSetDebugVariableValue = 56,
        CmdGetDebugVariableValue = 57
    };
    // CommandState
    enum : int {
        CommandCancelled = 0,
        CommandQueued = 1,
        CommandInProgress = 2,
        CommandDone = 3,
        CommandFailed = 4
    };
    // CommandError
    enum : int { ErrorNone = 0, ErrorNotSent = -3, ErrorTimedOut = -7, ErrorBusy = 255 };
    // ServerCommand
    enum : int { ServerStateCommand = 1, RadarProtocolCommand = 2, DataRecordingCommand = 3 };
    // Failure codes of connectToServer and serverCommandResult.
    enum : int { ErrorInvalidUrl = -1, ErrorAlreadyConnected = -2, ErrorMalformedMessage = -11 };

    static constexpr int kDefaultAttempts = 5;
    // The largest radar frame is a few kilobytes: a longer message or frame
    // comes from a broken server or another service, and closes the
    // connection (close code 1009) instead of filling the memory.
    static constexpr qint64 kMaxIncomingMessageSize = 1024 * 1024;
    // The mandatory get commands left unanswered are queued again 2000 ms
    // after the queue ran empty, and each time that goes on failing twice as
    // late, up to a minute.
    static constexpr int kMandatoryRetryFirstMs = 2000;
    static constexpr int kMandatoryRetryLimitMs = 60000;

    explicit IVexor17Client(QObject *parent = nullptr);
    ~IVexor17Client() override;

    // RadarState 1 (busy) or 2 (working).
    static bool isReady(int state);
    // RadarState 2 only.
    static bool isWorking(int state);

    // Command keys: indexed commands folded into one int (computed unsigned,
    // so keys with bit 31 set are well defined).
    static int polygonCommandNumber(int command, uchar polygonId, uchar param);
    static int lanesCommandNumber(int command, uchar block, uchar param);
    static int calibrationCommandNumber(int command, uchar param);
    static int debugVariableCommandNumber(int command, uchar id);
    static int freeCommandNumber(uchar paramType, uchar action, uchar paramNumber);

    // Fixed point: value times 10^6, rounded half away from zero.
    static int toFixed(double value);
    static double fromFixed(int value);

    // Parameter kinds: which lane parameters are integers, which polygon
    // parameters are fixed point.
    static const QList<uchar> &intLanesBoundsParams();
    static const QList<uchar> &intLanesConfigParams();
    static const QList<uchar> &fixedPolygonBasicParams();
    static const QList<uchar> &fixedPolygonExtraParams();

    // Lane parameter numbers 2 + 2 * lane + second argument, lanes 0..8.
    static bool laneBoundsParam(int lane, bool isMax, uchar *param);
    static bool laneConfigParam(int lane, int which, uchar *param);
    static bool laneOfBoundsParam(uchar param, int *lane, bool *isMax);

signals:
    void connecting();
    void connected();
    void notconnected();
    void disconnected();
    // Round trip of the last ping, in ms.
    void pingLatency(qulonglong);
    void playerModeChanged(bool isEnabled);
    // The debounced RadarState.
    void radarStateChanged(int state);
    void frameStarted();
    void frameDateTimeUtc(const QDateTime &);
    void uptimeInfo(int days, int hours, int minutes, int seconds, int milliseconds);
    void cycleNumber(qulonglong);
    // Once per cached object per frame, ascending id.
    void roadObject(const RoadObject &object);
    // Once per raw point of the frame, in arrival order.
    void rawRoadObject(const RawRoadObject &object);
    // Once per cached polygon per frame, ascending polygon id.
    void polygonStats(const PolygonStats &stats);
    void frameStats(qulonglong total, qulonglong valid);
    void frameFinished();
    // command: number or command key; state: CommandState; error: CommandError.
    void radarCommandStateChanged(int command, int state, int error);
    void hardwareInfo(QString info);
    void firmwareInfo(QString info, int major, int minor, int patch);
    void selfDiagnosticsResult(ushort data);
    void transmitterStateChanged(bool isEnabled);
    void imitatorModeChanged(uchar mode);
    void objectsModeChanged(uchar mode);
    void fakeObjectsModeChanged(bool isEnabled);
    void radarPosition(RadarPosition pos);
    void frequencyIndex(int value);
    void radarSensitivity(int value);
    void polygonUsage(uchar mask);
    void polygonBasicParam(uchar id, uchar param, QVariant value);
    void polygonPointParam(uchar id, uchar param, double value);
    void polygonExtraParam(uchar id, uchar param, QVariant value);
    void lanesTotalCount(int value);
    void lanesFoundCount(int value);
    void lanesState(int value);
    void lanesConfigParam(uchar id, uchar param, QVariant value);
    void lanesBoundsParam(uchar id, uchar param, QVariant value);
    void calibrationCommand(int command);
    void calibrationState(int state);
    void calibrationLastParam(uchar param, int value);
    void calibrationCurrParam(uchar param, int value);
    void debugVariableValue(uchar id, int value);
    void freeCommandValue(uchar id0, uchar id1, uchar id2, int value);
    void serverCommandResult(int command, bool result, int error, QString comment);
    void serverStateChanged(int state, QString ktnxUrl, QString portName);
    void usedProtocolChanged(int protocol);
    void dataRecordingChanged(bool isRecording);

public slots:
    // Opens the socket; false with -1 (invalid address, or not ws:// or
    // wss://) or -2 (a socket exists already) in *error. A wss:// server
    // must show a certificate the system trusts; any other fails to
    // connect and is tried again like an unreachable one.
    bool connectToServer(const QUrl &url, int reconnectTimeoutMs = 1000, int *error = nullptr);
    void disconnectFromServer();
    void forceServerToChangeProtocol(int protocol);
    void switchServerDataRecording(bool isRecording);
    void sendDataToRadar(const QByteArray &data);
    void sendJsonToServer(const QJsonObject &obj);

    virtual void resetStatistics();
    virtual void sendAnyCmdWithNoArgs(int command);
    virtual void sendAnySwitchCmd(int command, uchar mode);

    virtual void sendCmdGetHardwareInfo() = 0;
    virtual void sendCmdGetFirmwareInfo() = 0;
    virtual void sendCmdSelfDiagnostics() = 0;
    virtual void sendCmdSetTransmitterState(bool isEnabled) = 0;
    virtual void sendCmdGetTransmitterState() = 0;
    virtual void sendCmdSetImitatorMode(uchar mode) = 0;
    virtual void sendCmdGetImitatorMode() = 0;
    virtual void sendCmdSetObjectsMode(uchar mode) = 0;
    virtual void sendCmdGetObjectsMode() = 0;
    virtual void sendCmdSetFakeObjectsMode(bool isEnabled) = 0;
    virtual void sendCmdGetFakeObjectsMode() = 0;
    virtual void sendCmdSaveToFlash() = 0;
    virtual void sendCmdRestart() = 0;
    virtual void sendCmdSetPosition(RadarPosition pos) = 0;
    virtual void sendCmdGetPosition() = 0;
    virtual void sendCmdSetRadarSensitivity(int value) = 0;
    virtual void sendCmdGetRadarSensitivity() = 0;
    virtual void sendCmdSetFrequencyIndex(int value) = 0;
    virtual void sendCmdGetFrequencyIndex() = 0;
    virtual void sendCmdSetPolygonUsage(uchar mask) = 0;
    virtual void sendCmdGetPolygonUsage() = 0;
    virtual void sendCmdSetPolygonBasicParam(uchar id, uchar param, QVariant value) = 0;
    virtual void sendCmdGetPolygonBasicParam(uchar id, uchar param) = 0;
    virtual void sendCmdSetPolygonPointParam(uchar id, uchar param, double value) = 0;
    virtual void sendCmdGetPolygonPointParam(uchar id, uchar param) = 0;
    virtual void sendCmdSetPolygonExtraParam(uchar id, uchar param, QVariant value) = 0;
    virtual void sendCmdGetPolygonExtraParam(uchar id, uchar param) = 0;
    virtual void sendCmdReinitPolygons() = 0;
    virtual void sendCmdResetPolygonStats(uchar mask) = 0;
    virtual void sendCmdSetLanesTotalCount(int value) = 0;
    virtual void sendCmdGetLanesTotalCount() = 0;
    virtual void sendCmdRunLanesCommand(int command) = 0;
    virtual void sendCmdGetLanesFoundCount() = 0;
    virtual void sendCmdGetLanesState() = 0;
    virtual void sendCmdSetLanesConfigParam(uchar id, uchar param, QVariant value) = 0;
    virtual void sendCmdGetLanesConfigParam(uchar id, uchar param) = 0;
    virtual void sendCmdGetLanesBoundsParam(uchar id, uchar param) = 0;
    virtual void sendCmdSetCalibrationCommand(int command) = 0;
    virtual void sendCmdGetCalibrationCommand() = 0;
    virtual void sendCmdGetCalibrationState() = 0;
    virtual void sendCmdSetCalibrationLastParam(uchar param, int value) = 0;
    virtual void sendCmdGetCalibrationLastParam(uchar param) = 0;
    virtual void sendCmdGetCalibrationCurrParam(uchar param) = 0;
    virtual void sendCmdResetCalibrationParams() = 0;
    virtual void sendCmdApplyCalibrationParams() = 0;
    virtual void sendCmdSetDebugVariableValue(uchar id, int value) = 0;
    virtual void sendCmdGetDebugVariableValue(uchar id) = 0;
    virtual void sendCmdFreeCommand(uchar paramType, uchar action, uchar paramNumber,
                                    int paramValue) = 0;

protected:
    // Decodes one frame's payload (after the time header); returns its RadarState.
    virtual int processRadarData(const QDateTime &frameTime, const QByteArray &payload);
    // Called on every state change of a queued command.
    virtual void onRadarCommandState(int command, int state, int error);

    void sendServerCommand(int command, QJsonObject obj);

    // Command queue.
    void enqueueRadarCommand(int command, const QByteArray &bytes, int attempts = kDefaultAttempts);
    // Ends or retries the head command (state 4 costs an attempt, 3 removes
    // it, any other state keeps it for the next send).
    void finishRadarCommand(int state, int error);
    // Finishes the head with an acknowledgement's state and error, but only
    // while the head is in flight: sent, with its time-out running. The
    // radar's acknowledgements carry no key, so one that arrives at any other
    // time (no head, a head not sent yet, after a time-out or a busy answer
    // and before the next send) is dropped.
    void acknowledgeRadarCommand(int state, int error);
    void sendHeadRadarCommand();
    void clearRadarCommandQueue();
    // Removes every occurrence from the mandatory get commands; an answer
    // that removes one brings their retry interval back to its first value.
    void removeMandatoryGetCommand(int command);

    // Caches filled by the decoder.
    void updateRoadObject(uchar id, double speedX, double speedY, double rangeX, double rangeY,
                          double length, const QDateTime &updated);
    void setRoadObjectLane(uchar id, uchar lane);
    void addRawRoadObject(uchar id, double radialSpeed, double range, double azimuthDeg,
                          int amplitude, const QDateTime &updated);
    void updatePolygonStats(uchar polygonId, uchar outgoingPresent, ushort outgoingPassed,
                            double outgoingAvgSpeed, uchar oncomingPresent, ushort oncomingPassed,
                            double oncomingAvgSpeed, const QDateTime &updated);
    // Remove the entries whose time lies more than 500 ms from the frame
    // time, before or after it (the frame clock may jump back).
    void removeOutdatedRoadObjects(const QDateTime &frameTime);
    void removeOutdatedPolygonStats(const QDateTime &frameTime);
    void clearRawRoadObjects();
    void emitCachedData();
    void countValidFrame();

    bool isStatisticsEnabled() const { return m_statisticsEnabled; }
    bool isPlayerMode() const { return m_playerMode; }
    int debouncedRadarState() const { return m_radarState; }
    qulonglong framesReceivedCount() const { return m_framesReceived; }
    qulonglong framesValidCount() const { return m_framesValid; }

    // The client's timers, for subclasses and tests that drive them. They
    // live as long as the client; disconnectFromServer stops every one.
    QTimer *pingTimer() const { return m_pingTimer; }
    QTimer *offlineTimer() const { return m_offlineTimer; }
    QTimer *sendTimer() const { return m_sendTimer; }
    QTimer *timeoutTimer() const { return m_timeoutTimer; }
    QTimer *mandatoryTimer() const { return m_mandatoryTimer; }
    QTimer *reconnectTimer() const { return m_reconnectTimer; }
    // The current socket, null while disconnected.
    QWebSocket *socket() const { return m_socket; }

protected slots:
    void onSocketStateChanged(QAbstractSocket::SocketState state);
    void onServerPongReceived(qulonglong elapsedTime, const QByteArray &payload);
    void onServerTextReceived(const QString &text);
    void onServerDataReceived(const QByteArray &data);
    void doMarkRadarOffline();
    void doPingServer();
    void doOpenSocket();
    void doCloseSocket();
    void doSendNextRadarCommand();
    void doMarkRadarCommandTimedOut();
    void doQueueMandatoryRadarGetCommands(bool reset = false);

private:
    // True while the head command is in flight or waiting for its next send.
    bool isHeadPending() const;
    // Moves the commands queued for a request ahead of the mandatory get
    // commands, keeping the order within each; the head stays in place while
    // it is in flight.
    void putRequestedCommandsFirst();
    // Sets player mode; on a change the mandatory get commands follow it.
    // Returns whether the mode changed.
    bool changePlayerMode(bool enabled);

    struct QueuedCommand
    {
        int attemptsLeft = kDefaultAttempts;
        int command = 0;
        QByteArray bytes;
        // Queued by doQueueMandatoryRadarGetCommands, not for a request.
        bool mandatory = false;
    };

    // Connection
    QUrl m_serverUrl;
    int m_reconnectTimeoutMs = 1000;
    QWebSocket *m_socket = nullptr;
    bool m_isConnected = false;
    uchar m_pingSequence = 0;
    uchar m_lastPongSequence = 0;
    bool m_playerMode = false;
    QTimer *m_pingTimer = nullptr;
    QTimer *m_offlineTimer = nullptr;
    QTimer *m_sendTimer = nullptr;
    QTimer *m_timeoutTimer = nullptr;
    QTimer *m_mandatoryTimer = nullptr;
    QTimer *m_reconnectTimer = nullptr;

    // Frame intake
    int m_radarState = RadarNoMessages;
    int m_pendingState = RadarNoMessages;
    int m_confirmCountdown = 2;
    qulonglong m_framesReceived = 0;
    qulonglong m_framesValid = 0;
    bool m_emitCachedDataEnabled = true;
    bool m_statisticsEnabled = false;
    // Bounds of the `updated` times of a cache's entries (ms since the
    // epoch, valid times only; an entry may have left since): while every
    // time within them lies within 500 ms of the frame time, no entry is
    // stale and the walk over the cache is skipped.
    struct TimeBounds
    {
        qint64 earliest = std::numeric_limits<qint64>::max();
        qint64 latest = std::numeric_limits<qint64>::min();

        void include(const QDateTime &updated);
        void include(qint64 updatedMs)
        {
            earliest = qMin(earliest, updatedMs);
            latest = qMax(latest, updatedMs);
        }
        bool mayHoldStale(const QDateTime &frameTime) const;
    };

    // Values by one-byte id, visited in ascending id: one slot per id and a
    // bit per id that holds a value. The slots are shared implicitly, so a
    // copy taken before the values are emitted stays as it was whatever the
    // receivers do to the cache.
    template <typename T> class IdCache
    {
    public:
        static constexpr int kIds = 256;

        const T *find(uchar id) const { return has(id) ? &m_slots.at(id) : nullptr; }
        T *find(uchar id) { return has(id) ? &m_slots[id] : nullptr; }
        void insert(uchar id, const T &value)
        {
            if (m_slots.isEmpty())
                m_slots.resize(kIds);
            m_slots[id] = value;
            m_present[id / 64] |= quint64(1) << (id % 64);
        }
        void clear()
        {
            for (quint64 &word : m_present)
                word = 0;
        }
        // Calls f(value) for every value in ascending id.
        template <typename F> void forEach(F f) const
        {
            for (int w = 0; w < kWords; ++w) {
                for (quint64 bits = m_present[w]; bits; bits &= bits - 1)
                    f(m_slots.at(w * 64 + qCountTrailingZeroBits(bits)));
            }
        }
        // Drops every value for which drop(value) is true.
        template <typename F> void eraseIf(F drop)
        {
            for (int w = 0; w < kWords; ++w) {
                for (quint64 bits = m_present[w]; bits; bits &= bits - 1) {
                    const int id = w * 64 + qCountTrailingZeroBits(bits);
                    if (drop(m_slots.at(id)))
                        m_present[w] &= ~(quint64(1) << (id % 64));
                }
            }
        }

    private:
        static constexpr int kWords = kIds / 64;

        bool has(uchar id) const { return (m_present[id / 64] >> (id % 64)) & 1; }

        QVector<T> m_slots;
        quint64 m_present[kWords] = {};
    };

    // Takes `updated` into the bounds; the time of the frame being decoded
    // is converted once a frame.
    void includeUpdateTime(TimeBounds *bounds, const QDateTime &updated) const;

    // While onServerDataReceived hands a frame to processRadarData: that
    // frame's time (which stays as it is meanwhile), whether it is valid and
    // its ms since the epoch.
    const QDateTime *m_decodedFrameTime = nullptr;
    bool m_decodedFrameTimeValid = false;
    qint64 m_decodedFrameTimeMs = 0;

    IdCache<RoadObject> m_roadObjectCache;
    TimeBounds m_roadObjectTimes;
    // The frame's raw points are the first m_rawRoadObjectCount entries;
    // the entries after them are kept from earlier frames to be assigned
    // again instead of made anew.
    QVector<RawRoadObject> m_rawRoadObjectCache;
    int m_rawRoadObjectCount = 0;
    IdCache<PolygonStats> m_polygonStatsCache;
    TimeBounds m_polygonStatsTimes;

    // Command queue
    QList<QueuedCommand> m_commandQueue;
    QList<int> m_mandatoryGets;
    // Set while doQueueMandatoryRadarGetCommands queues its commands.
    bool m_queueingMandatoryGets = false;
};
