/*
 * Implements the test client's behaviour around the base class. Every sendCmd* override goes
 * through queueTestCommand, which adds "Name(args)" to the call log and passes "cmd:<number>" to
 * enqueueRadarCommand, so a test can check both what was called and what reached the queue. Each
 * incoming frame goes to processRadarData, which records its time and payload and then either
 * calls the test's hook or reads leading 'K', code pairs and acknowledges the head command once
 * per pair. Command state reports are stored in m_reports before being re-emitted, so tests can
 * read them from the list or from a signal spy.
 */
#include "testradarclient.h"

TestRadarClient::TestRadarClient(QObject *parent)
    : IVexor17Client(parent)
{ }

// Disconnecting here, in the derived destructor body, means any virtual call made while
// disconnecting still reaches this class's overrides; once the base destructor runs, that would no
// longer be so.
TestRadarClient::~TestRadarClient()
{
    disconnectFromServer();
}

// Makes the bytes a test can recognise for a command number; e.g. 42 gives "cmd:42". The number is
// all it carries, so the call arguments show only in calls().
QByteArray TestRadarClient::commandBytes(int command)
{
    return QByteArrayLiteral("cmd:") + QByteArray::number(command);
}

// Two bytes per code, the marker and then the code narrowed to one char; e.g. {0, 255} gives 'K',
// 0x00, 'K', 0xFF. An empty list gives an empty payload, which acknowledges nothing.
QByteArray TestRadarClient::ackPayload(const QList<int> &codes)
{
    QByteArray payload;
    for (int code : codes) {
        payload.append(kAckMarker);
        payload.append(static_cast<char>(code));
    }
    return payload;
}

int TestRadarClient::processRadarData(const QDateTime &frameTime, const QByteArray &payload)
{
    // Recorded before the hook is consulted, so frameTimes() and payloads() also list frames that
    // a hook handled, at the same index in both lists.
    m_frameTimes.append(frameTime);
    m_payloads.append(payload);
    // A set hook replaces the built-in parsing entirely: its return value becomes the frame's
    // state and nothing is acknowledged here.
    if (m_frameHook)
        return m_frameHook(frameTime, payload);

    constexpr int kDoneCode = 0;
    constexpr int kBusyCode = 255;
    // Walks pairs from the start and stops at the first pair not opening with 'K', or when fewer
    // than two bytes remain; e.g. "K\x00K\x05x" acknowledges twice and ignores the trailing 'x'.
    for (int i = 0; i + 1 < payload.size() && payload.at(i) == kAckMarker; i += 2) {
        // Read as unsigned so that a 0xFF byte gives 255 rather than -1, which is what allows
        // kBusyCode to match.
        const int code = static_cast<uchar>(payload.at(i + 1));
        // 0 finishes the head command with no error, 255 keeps it in progress as busy, and any
        // other code fails it with the code itself as the error; e.g. 5 gives (CommandFailed, 5).
        if (code == kDoneCode)
            acknowledgeRadarCommand(CommandDone, ErrorNone);
        else if (code == kBusyCode)
            acknowledgeRadarCommand(CommandInProgress, ErrorBusy);
        else
            acknowledgeRadarCommand(CommandFailed, code);
    }
    // Without a hook the frame state is whatever setFrameState last set, RadarNoMessages until
    // then.
    return m_frameState;
}

void TestRadarClient::onRadarCommandState(int command, int state, int error)
{
    // Stored before the emission, so a slot connected to radarCommandStateChanged already finds
    // this report in reports().
    m_reports.append({ command, state, error });
    emit radarCommandStateChanged(command, state, error);
}

void TestRadarClient::queueTestCommand(const QString &name, const QString &args, int command)
{
    // The log text is taken verbatim; e.g. ("SetFrequencyIndex", "3") logs "SetFrequencyIndex(3)",
    // and empty args log "Name()".
    m_calls.append(name + QLatin1Char('(') + args + QLatin1Char(')'));
    enqueueRadarCommand(command, commandBytes(command));
}

void TestRadarClient::sendCmdGetHardwareInfo()
{
    queueTestCommand(QStringLiteral("GetHardwareInfo"), QString(), CmdGetHardwareInfo);
}

void TestRadarClient::sendCmdGetFirmwareInfo()
{
    queueTestCommand(QStringLiteral("GetFirmwareInfo"), QString(), CmdGetFirmwareInfo);
}

void TestRadarClient::sendCmdSelfDiagnostics()
{
    queueTestCommand(QStringLiteral("SelfDiagnostics"), QString(), CmdSelfDiagnostics);
}

void TestRadarClient::sendCmdSetTransmitterState(bool isEnabled)
{
    // Booleans are logged as the words "true" and "false", not as 1 and 0.
    queueTestCommand(QStringLiteral("SetTransmitterState"),
                     QString::fromLatin1(isEnabled ? "true" : "false"), CmdSetTransmitterState);
}

void TestRadarClient::sendCmdGetTransmitterState()
{
    queueTestCommand(QStringLiteral("GetTransmitterState"), QString(), CmdGetTransmitterState);
}

void TestRadarClient::sendCmdSetImitatorMode(uchar mode)
{
    // The uchar mode is logged as its decimal value, e.g. 3 logs "3", not as a character.
    queueTestCommand(QStringLiteral("SetImitatorMode"), QString::number(mode), CmdSetImitatorMode);
}

void TestRadarClient::sendCmdGetImitatorMode()
{
    queueTestCommand(QStringLiteral("GetImitatorMode"), QString(), CmdGetImitatorMode);
}

void TestRadarClient::sendCmdSetObjectsMode(uchar mode)
{
    queueTestCommand(QStringLiteral("SetObjectsMode"), QString::number(mode), CmdSetObjectsMode);
}

void TestRadarClient::sendCmdGetObjectsMode()
{
    queueTestCommand(QStringLiteral("GetObjectsMode"), QString(), CmdGetObjectsMode);
}

void TestRadarClient::sendCmdSetFakeObjectsMode(bool isEnabled)
{
    queueTestCommand(QStringLiteral("SetFakeObjectsMode"),
                     QString::fromLatin1(isEnabled ? "true" : "false"), CmdSetFakeObjectsMode);
}

void TestRadarClient::sendCmdGetFakeObjectsMode()
{
    queueTestCommand(QStringLiteral("GetFakeObjectsMode"), QString(), CmdGetFakeObjectsMode);
}

void TestRadarClient::sendCmdSaveToFlash()
{
    queueTestCommand(QStringLiteral("SaveToFlash"), QString(), CmdSaveToFlash);
}

void TestRadarClient::sendCmdRestart()
{
    queueTestCommand(QStringLiteral("Restart"), QString(), CmdRestart);
}

void TestRadarClient::sendCmdSetPosition(RadarPosition pos)
{
    // Only the height of the position appears in the log, and the command is queued under the
    // class's own kSetPositionCommand key rather than a base Cmd constant.
    queueTestCommand(QStringLiteral("SetPosition"), QString::number(pos.height),
                     kSetPositionCommand);
}

void TestRadarClient::sendCmdGetPosition()
{
    // Queued under kGetPositionCommand, the class's own key, like SetPosition.
    queueTestCommand(QStringLiteral("GetPosition"), QString(), kGetPositionCommand);
}

void TestRadarClient::sendCmdSetRadarSensitivity(int value)
{
    queueTestCommand(QStringLiteral("SetRadarSensitivity"), QString::number(value),
                     CmdSetRadarSensitivity);
}

void TestRadarClient::sendCmdGetRadarSensitivity()
{
    queueTestCommand(QStringLiteral("GetRadarSensitivity"), QString(), CmdGetRadarSensitivity);
}

void TestRadarClient::sendCmdSetFrequencyIndex(int value)
{
    queueTestCommand(QStringLiteral("SetFrequencyIndex"), QString::number(value),
                     CmdSetFrequencyIndex);
}

void TestRadarClient::sendCmdGetFrequencyIndex()
{
    queueTestCommand(QStringLiteral("GetFrequencyIndex"), QString(), CmdGetFrequencyIndex);
}

void TestRadarClient::sendCmdSetPolygonUsage(uchar mask)
{
    queueTestCommand(QStringLiteral("SetPolygonUsage"), QString::number(mask), CmdSetPolygonUsage);
}

void TestRadarClient::sendCmdGetPolygonUsage()
{
    queueTestCommand(QStringLiteral("GetPolygonUsage"), QString(), CmdGetPolygonUsage);
}

void TestRadarClient::sendCmdSetPolygonBasicParam(uchar id, uchar param, QVariant value)
{
    // Logged as "id,param,value" with the value through QVariant::toString; the queue key comes
    // from polygonCommandNumber of the command, id and param rather than from the bare command
    // constant.
    queueTestCommand(QStringLiteral("SetPolygonBasicParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param)
                             + QLatin1Char(',') + value.toString(),
                     polygonCommandNumber(CmdSetPolygonBasicParam, id, param));
}

void TestRadarClient::sendCmdGetPolygonBasicParam(uchar id, uchar param)
{
    queueTestCommand(QStringLiteral("GetPolygonBasicParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param),
                     polygonCommandNumber(CmdGetPolygonBasicParam, id, param));
}

void TestRadarClient::sendCmdSetPolygonPointParam(uchar id, uchar param, double value)
{
    queueTestCommand(QStringLiteral("SetPolygonPointParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param)
                             + QLatin1Char(',') + QString::number(value),
                     polygonCommandNumber(CmdSetPolygonPointParam, id, param));
}

void TestRadarClient::sendCmdGetPolygonPointParam(uchar id, uchar param)
{
    queueTestCommand(QStringLiteral("GetPolygonPointParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param),
                     polygonCommandNumber(CmdGetPolygonPointParam, id, param));
}

void TestRadarClient::sendCmdSetPolygonExtraParam(uchar id, uchar param, QVariant value)
{
    queueTestCommand(QStringLiteral("SetPolygonExtraParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param)
                             + QLatin1Char(',') + value.toString(),
                     polygonCommandNumber(CmdSetPolygonExtraParam, id, param));
}

void TestRadarClient::sendCmdGetPolygonExtraParam(uchar id, uchar param)
{
    queueTestCommand(QStringLiteral("GetPolygonExtraParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param),
                     polygonCommandNumber(CmdGetPolygonExtraParam, id, param));
}

void TestRadarClient::sendCmdReinitPolygons()
{
    queueTestCommand(QStringLiteral("ReinitPolygons"), QString(), CmdReinitPolygons);
}

void TestRadarClient::sendCmdResetPolygonStats(uchar mask)
{
    queueTestCommand(QStringLiteral("ResetPolygonStats"), QString::number(mask),
                     CmdResetPolygonStats);
}

void TestRadarClient::sendCmdSetLanesTotalCount(int value)
{
    queueTestCommand(QStringLiteral("SetLanesTotalCount"), QString::number(value),
                     CmdSetLanesTotalCount);
}

void TestRadarClient::sendCmdGetLanesTotalCount()
{
    queueTestCommand(QStringLiteral("GetLanesTotalCount"), QString(), CmdGetLanesTotalCount);
}

void TestRadarClient::sendCmdRunLanesCommand(int command)
{
    // Uses kLanesCommandBlock as the id and the command narrowed to uchar as the param; values
    // above 255 wrap, e.g. 258 is keyed as 2 while the log still reads "RunLanesCommand(258)".
    queueTestCommand(QStringLiteral("RunLanesCommand"), QString::number(command),
                     lanesCommandNumber(CmdRunLanesCommand, kLanesCommandBlock,
                                        static_cast<uchar>(command)));
}

void TestRadarClient::sendCmdGetLanesFoundCount()
{
    queueTestCommand(QStringLiteral("GetLanesFoundCount"), QString(), CmdGetLanesFoundCount);
}

void TestRadarClient::sendCmdGetLanesState()
{
    queueTestCommand(QStringLiteral("GetLanesState"), QString(), CmdGetLanesState);
}

void TestRadarClient::sendCmdSetLanesConfigParam(uchar id, uchar param, QVariant value)
{
    // Same layout as the polygon setters: "id,param,value" in the log, key from lanesCommandNumber
    // of command, id and param.
    queueTestCommand(QStringLiteral("SetLanesConfigParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param)
                             + QLatin1Char(',') + value.toString(),
                     lanesCommandNumber(CmdSetLanesConfigParam, id, param));
}

void TestRadarClient::sendCmdGetLanesConfigParam(uchar id, uchar param)
{
    queueTestCommand(QStringLiteral("GetLanesConfigParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param),
                     lanesCommandNumber(CmdGetLanesConfigParam, id, param));
}

void TestRadarClient::sendCmdGetLanesBoundsParam(uchar id, uchar param)
{
    queueTestCommand(QStringLiteral("GetLanesBoundsParam"),
                     QString::number(id) + QLatin1Char(',') + QString::number(param),
                     lanesCommandNumber(CmdGetLanesBoundsParam, id, param));
}

void TestRadarClient::sendCmdSetCalibrationCommand(int command)
{
    queueTestCommand(QStringLiteral("SetCalibrationCommand"), QString::number(command),
                     CmdSetCalibrationCommand);
}

void TestRadarClient::sendCmdGetCalibrationCommand()
{
    queueTestCommand(QStringLiteral("GetCalibrationCommand"), QString(), CmdGetCalibrationCommand);
}

void TestRadarClient::sendCmdGetCalibrationState()
{
    queueTestCommand(QStringLiteral("GetCalibrationState"), QString(), CmdGetCalibrationState);
}

void TestRadarClient::sendCmdSetCalibrationLastParam(uchar param, int value)
{
    // The key depends only on the command and param; value shows up only in the log.
    queueTestCommand(QStringLiteral("SetCalibrationLastParam"),
                     QString::number(param) + QLatin1Char(',') + QString::number(value),
                     calibrationCommandNumber(CmdSetCalibrationLastParam, param));
}

void TestRadarClient::sendCmdGetCalibrationLastParam(uchar param)
{
    queueTestCommand(QStringLiteral("GetCalibrationLastParam"), QString::number(param),
                     calibrationCommandNumber(CmdGetCalibrationLastParam, param));
}

void TestRadarClient::sendCmdGetCalibrationCurrParam(uchar param)
{
    queueTestCommand(QStringLiteral("GetCalibrationCurrParam"), QString::number(param),
                     calibrationCommandNumber(CmdGetCalibrationCurrParam, param));
}

void TestRadarClient::sendCmdResetCalibrationParams()
{
    queueTestCommand(QStringLiteral("ResetCalibrationParams"), QString(),
                     CmdResetCalibrationParams);
}

void TestRadarClient::sendCmdApplyCalibrationParams()
{
    queueTestCommand(QStringLiteral("ApplyCalibrationParams"), QString(),
                     CmdApplyCalibrationParams);
}

void TestRadarClient::sendCmdSetDebugVariableValue(uchar id, int value)
{
    // The key depends on the command and id; value shows up only in the log.
    queueTestCommand(QStringLiteral("SetDebugVariableValue"),
                     QString::number(id) + QLatin1Char(',') + QString::number(value),
                     debugVariableCommandNumber(CmdSetDebugVariableValue, id));
}

void TestRadarClient::sendCmdGetDebugVariableValue(uchar id)
{
    queueTestCommand(QStringLiteral("GetDebugVariableValue"), QString::number(id),
                     debugVariableCommandNumber(CmdGetDebugVariableValue, id));
}

void TestRadarClient::sendCmdFreeCommand(uchar paramType, uchar action, uchar paramNumber,
                                         int paramValue)
{
    // All four values are logged, but the key comes from the first three only, so two calls that
    // differ only in paramValue are queued under the same command number.
    queueTestCommand(QStringLiteral("FreeCommand"),
                     QString::number(paramType) + QLatin1Char(',') + QString::number(action)
                             + QLatin1Char(',') + QString::number(paramNumber) + QLatin1Char(',')
                             + QString::number(paramValue),
                     freeCommandNumber(paramType, action, paramNumber));
}
