#include "ivexor17client.h"

#include <QScopedValueRollback>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

// The radar command queue: one command in flight, acknowledged or timed out,
// retried up to its attempts, and the mandatory get commands queued while
// the radar works. The client queues those on its own, so they never stand
// before a command that was asked for: such a command goes ahead of every
// mandatory get that is not in flight, and waits at most for one attempt.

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

void IVexor17Client::putRequestedCommandsFirst()
{
    auto first = m_commandQueue.begin();
    if (first != m_commandQueue.end() && m_timeoutTimer->isActive())
        ++first;
    std::stable_partition(first, m_commandQueue.end(),
                          [](const QueuedCommand &entry) { return !entry.mandatory; });
}

void IVexor17Client::enqueueRadarCommand(int command, const QByteArray &bytes, int attempts)
{
    const bool wasEmpty = m_commandQueue.isEmpty();
    QueuedCommand entry;
    entry.attemptsLeft = attempts;
    entry.command = command;
    entry.bytes = bytes;
    entry.mandatory = m_queueingMandatoryGets;
    m_commandQueue.append(entry);
    if (!entry.mandatory)
        putRequestedCommandsFirst();
    // What receivers of the reports queue is asked for, whoever queues this.
    const QScopedValueRollback<bool> requested(m_queueingMandatoryGets, false);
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
        // A mandatory get kept for its next attempt lets the commands asked
        // for meanwhile go first.
        putRequestedCommandsFirst();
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
        // All are queued anew: a retry still to come would queue them twice.
        m_mandatoryTimer->stop();
        m_mandatoryTimer->setInterval(kMandatoryRetryFirstMs);
        m_mandatoryGets.clear();
        if (m_playerMode)
            return;
        m_mandatoryGets = { CmdGetHardwareInfo, CmdGetFirmwareInfo, CmdGetTransmitterState,
                            CmdGetImitatorMode, CmdGetObjectsMode,  CmdGetFakeObjectsMode,
                            CmdGetHeight,       CmdGetXOffset,      CmdGetYOffset,
                            CmdGetAzimuth,      CmdGetAltitude,     CmdGetRoll };
    } else if (!m_mandatoryGets.isEmpty()) {
        // They went unanswered again: the next round comes later.
        m_mandatoryTimer->setInterval(
                qMin(m_mandatoryTimer->interval() * 2, int(kMandatoryRetryLimitMs)));
    }
    const QScopedValueRollback<bool> mandatory(m_queueingMandatoryGets, true);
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
    // The radar answers again: the rest need not wait long.
    if (m_mandatoryGets.removeAll(command) > 0
        && m_mandatoryTimer->interval() != kMandatoryRetryFirstMs)
        m_mandatoryTimer->setInterval(kMandatoryRetryFirstMs);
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
