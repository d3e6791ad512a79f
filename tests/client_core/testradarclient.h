/*
 * Declares a concrete IVexor17Client for tests of the base class. It implements every command slot
 * and both protected hooks, and its using-declarations lift protected base members to public so
 * tests can drive the timers, the socket, the frame counters and the command queue directly.
 * Command slots feed the call log and the base queue, frames feed the recorded lists and either
 * the test hook or the built-in acknowledger, and state reports feed m_reports and a signal. The
 * accessors return copies, and the clear functions let a test reset the logs between steps.
 */
#pragma once

#include "ivexor17client.h"

#include <QList>
#include <QStringList>

#include <functional>

// A concrete radar client for tests of the base class. Every command slot
// records its call ("Name(args)") and queues a recognisable message under
// its command number, so the queue can be driven with any command. Frames
// go to a hook the test sets; without one, each leading pair 'K', code of
// the payload acknowledges the head command like the radar would.
class TestRadarClient : public IVexor17Client
{
    Q_OBJECT
    Q_DISABLE_COPY(TestRadarClient)

public:
    // One command state report as passed to onRadarCommandState; operator== lets a whole reports()
    // list be compared with an expected one.
    struct Report
    {
        int command;
        int state;
        int error;
        bool operator==(const Report &other) const
        {
            return command == other.command && state == other.state && error == other.error;
        }
    };

    // Keys under which the position commands are queued.
    static constexpr int kSetPositionCommand = 100;
    static constexpr int kGetPositionCommand = 103;
    // Id given to lanesCommandNumber by sendCmdRunLanesCommand, with the run command as the param.
    static constexpr uchar kLanesCommandBlock = 9;
    // First byte of each acknowledgement pair, used both by ackPayload and by the built-in frame
    // parsing; a payload not starting with it acknowledges nothing.
    static constexpr char kAckMarker = 'K';

    explicit TestRadarClient(QObject *parent = nullptr);
    // Disconnects from the server while this derived object is still whole.
    ~TestRadarClient() override;

    // The bytes queued for a command number.
    static QByteArray commandBytes(int command);
    // A payload acknowledging the head once per code.
    static QByteArray ackPayload(const QList<int> &codes);

    using FrameHook = std::function<int(const QDateTime &frameTime, const QByteArray &payload)>;
    // An empty hook, the default, selects the built-in 'K'-pair parsing; a set hook's return value
    // is used as the frame state.
    void setFrameHook(const FrameHook &hook) { m_frameHook = hook; }
    // State returned for frames when no hook is set.
    void setFrameState(int state) { m_frameState = state; }

    // Entries as "Name(args)" in call order, e.g. "SetTransmitterState(true)"; kept until
    // clearCalls.
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Reports in the order the base class delivered them.
    QList<Report> reports() const { return m_reports; }
    void clearReports() { m_reports.clear(); }
    // Appended for every frame, with or without a hook, and never cleared by this class.
    QList<QDateTime> frameTimes() const { return m_frameTimes; }
    QList<QByteArray> payloads() const { return m_payloads; }

    using IVexor17Client::acknowledgeRadarCommand;
    using IVexor17Client::addRawRoadObject;
    using IVexor17Client::clearRadarCommandQueue;
    using IVexor17Client::clearRawRoadObjects;
    using IVexor17Client::countValidFrame;
    using IVexor17Client::debouncedRadarState;
    using IVexor17Client::doCloseSocket;
    using IVexor17Client::doMarkRadarCommandTimedOut;
    using IVexor17Client::doMarkRadarOffline;
    using IVexor17Client::doOpenSocket;
    using IVexor17Client::doPingServer;
    using IVexor17Client::doQueueMandatoryRadarGetCommands;
    using IVexor17Client::doSendNextRadarCommand;
    using IVexor17Client::emitCachedData;
    using IVexor17Client::enqueueRadarCommand;
    using IVexor17Client::finishRadarCommand;
    using IVexor17Client::framesReceivedCount;
    using IVexor17Client::framesValidCount;
    using IVexor17Client::isPlayerMode;
    using IVexor17Client::mandatoryTimer;
    using IVexor17Client::offlineTimer;
    using IVexor17Client::onServerDataReceived;
    using IVexor17Client::onServerTextReceived;
    using IVexor17Client::pingTimer;
    using IVexor17Client::reconnectTimer;
    using IVexor17Client::removeMandatoryGetCommand;
    using IVexor17Client::removeOutdatedPolygonStats;
    using IVexor17Client::removeOutdatedRoadObjects;
    using IVexor17Client::sendHeadRadarCommand;
    using IVexor17Client::sendServerCommand;
    using IVexor17Client::sendTimer;
    using IVexor17Client::setRoadObjectLane;
    using IVexor17Client::socket;
    using IVexor17Client::timeoutTimer;
    using IVexor17Client::updatePolygonStats;
    using IVexor17Client::updateRoadObject;

    // Each override logs its call and hands commandBytes of its command number to
    // enqueueRadarCommand; any sending is left to the base class.
    void sendCmdGetHardwareInfo() override;
    void sendCmdGetFirmwareInfo() override;
    void sendCmdSelfDiagnostics() override;
    void sendCmdSetTransmitterState(bool isEnabled) override;
    void sendCmdGetTransmitterState() override;
    void sendCmdSetImitatorMode(uchar mode) override;
    void sendCmdGetImitatorMode() override;
    void sendCmdSetObjectsMode(uchar mode) override;
    void sendCmdGetObjectsMode() override;
    void sendCmdSetFakeObjectsMode(bool isEnabled) override;
    void sendCmdGetFakeObjectsMode() override;
    void sendCmdSaveToFlash() override;
    void sendCmdRestart() override;
    void sendCmdSetPosition(RadarPosition pos) override;
    void sendCmdGetPosition() override;
    void sendCmdSetRadarSensitivity(int value) override;
    void sendCmdGetRadarSensitivity() override;
    void sendCmdSetFrequencyIndex(int value) override;
    void sendCmdGetFrequencyIndex() override;
    void sendCmdSetPolygonUsage(uchar mask) override;
    void sendCmdGetPolygonUsage() override;
    void sendCmdSetPolygonBasicParam(uchar id, uchar param, QVariant value) override;
    void sendCmdGetPolygonBasicParam(uchar id, uchar param) override;
    void sendCmdSetPolygonPointParam(uchar id, uchar param, double value) override;
    void sendCmdGetPolygonPointParam(uchar id, uchar param) override;
    void sendCmdSetPolygonExtraParam(uchar id, uchar param, QVariant value) override;
    void sendCmdGetPolygonExtraParam(uchar id, uchar param) override;
    void sendCmdReinitPolygons() override;
    void sendCmdResetPolygonStats(uchar mask) override;
    void sendCmdSetLanesTotalCount(int value) override;
    void sendCmdGetLanesTotalCount() override;
    void sendCmdRunLanesCommand(int command) override;
    void sendCmdGetLanesFoundCount() override;
    void sendCmdGetLanesState() override;
    void sendCmdSetLanesConfigParam(uchar id, uchar param, QVariant value) override;
    void sendCmdGetLanesConfigParam(uchar id, uchar param) override;
    void sendCmdGetLanesBoundsParam(uchar id, uchar param) override;
    void sendCmdSetCalibrationCommand(int command) override;
    void sendCmdGetCalibrationCommand() override;
    void sendCmdGetCalibrationState() override;
    void sendCmdSetCalibrationLastParam(uchar param, int value) override;
    void sendCmdGetCalibrationLastParam(uchar param) override;
    void sendCmdGetCalibrationCurrParam(uchar param) override;
    void sendCmdResetCalibrationParams() override;
    void sendCmdApplyCalibrationParams() override;
    void sendCmdSetDebugVariableValue(uchar id, int value) override;
    void sendCmdGetDebugVariableValue(uchar id) override;
    void sendCmdFreeCommand(uchar paramType, uchar action, uchar paramNumber,
                            int paramValue) override;

protected:
    // Records the frame, then either calls the hook or acknowledges the head command once per
    // leading 'K' pair.
    int processRadarData(const QDateTime &frameTime, const QByteArray &payload) override;
    // Stores the report, then re-emits it as radarCommandStateChanged.
    void onRadarCommandState(int command, int state, int error) override;

private:
    // The single path shared by all command slots: one log entry and one enqueue per call.
    void queueTestCommand(const QString &name, const QString &args, int command);

    FrameHook m_frameHook;
    // Returned for frames when no hook is set.
    int m_frameState = RadarNoMessages;
    QStringList m_calls;
    QList<Report> m_reports;
    QList<QDateTime> m_frameTimes;
    QList<QByteArray> m_payloads;
};

// Registers Report with Qt's meta-type system so it can be held in a QVariant, e.g. as a column of
// test data.
Q_DECLARE_METATYPE(TestRadarClient::Report)
