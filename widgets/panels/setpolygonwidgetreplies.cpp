// The polygon panel's radar side: working state, command states, firmware
// gating and the replies that answer its requests.

#include "setpolygonwidget.h"
#include "ui_setpolygonwidget.h"

#include "cmdstatelabel.h"
#include "ivexor17client.h"
#include "parstatelabel.h"
#include "setpolygonparams.h"

#include <QDoubleSpinBox>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>
#include <limits>

using namespace SetPolygonParams;

void SetPolygonWidget::setAutoGetData(bool value)
{
    // Read only by showFirmwareInfo, at the first firmware report after the radar starts working;
    // changing it later fetches nothing by itself.
    m_autoGetData = value;
}

void SetPolygonWidget::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
    // The enable button depends on this flag, so it is re-evaluated at once rather than at the
    // next usage report.
    updateEnableButton();
}

void SetPolygonWidget::showRadarState(int state)
{
    // showCommandState drops every command state while this is false.
    m_working = IVexor17Client::isWorking(state);
    // Command states reach the handlers only while the radar works: they empty the labels
    // that were left pending when it stopped.
    m_parHandler.showRadarState(state);
    m_cmdHandler.showRadarState(state);
    if (!m_working) {
        // Forgetting the usage and re-arming the first get means the next firmware report in a
        // working state, once the polygon is usable, requests data and usage again. The enable
        // button stays disabled until a usage report arrives.
        m_firstGetPending = true;
        m_readBackPending = false;
        m_usageMask = 0;
        m_usageKnown = false;
        ui->enablePolygonButton->setChecked(false);
        updateEnableButton();
    }
    // A ready radar only re-evaluates the lock; firmware gating and labels are left as they are.
    if (IVexor17Client::isReady(state)) {
        doUpdateEnabled();
        return;
    }
    // Not ready: gating is recomputed from an empty firmware report and the labels of both
    // handlers are hidden.
    showFirmwareInfo(QString(), 0, 0, 0);
    m_parHandler.hideStates(false);
    m_cmdHandler.hideStates();
}

void SetPolygonWidget::showCommandState(int command, int state, int error)
{
    if (!m_working)
        return;
    // Each handler reports whether the command is one of its own. Through userValue it gives the
    // tab of the label it marked; a negative value means no tab to switch to.
    int userValue = kNoUserValue;
    const bool byCommand = m_cmdHandler.showCommandState(command, state, error, &userValue);
    if (byCommand && userValue >= 0) {
        ui->setPolygonTabWidget->setCurrentIndex(userValue);
        emit activateTab(m_polygonId);
    }
    // Reset so that a value left by the command handler cannot switch tabs for the parameter
    // handler.
    userValue = kNoUserValue;
    const bool byParameter = m_parHandler.showCommandState(command, state, error, &userValue);
    // A command that neither handler knows leaves the panel untouched, read-back included.
    if (!byCommand && !byParameter)
        return;
    if (byParameter && userValue >= 0) {
        ui->setPolygonTabWidget->setCurrentIndex(userValue);
        emit activateTab(m_polygonId);
    }
    // A failed usage set puts the button back to the last known mask bit. With mask 0b0101 and
    // polygon id 2, (5 >> 2) & 1 is 1, so the button stays checked; a global panel is always
    // unchecked.
    if (command == IVexor17Client::CmdSetPolygonUsage && state == IVexor17Client::CommandFailed)
        ui->enablePolygonButton->setChecked(!isGlobal() && (m_usageMask >> m_polygonId) & 1U);
    // Every state that either handler claims may be the last one the pending read-back waits for.
    readBackWhenSetDone();
}

void SetPolygonWidget::showFirmwareInfo(QString info, int major, int minor, int patch)
{
    Q_UNUSED(info)
    const int version = firmwareVersion(major, minor, patch);
    // Polygon 0 needs only a non-negative version, polygon 1 needs kSecondPolygonVersion, and
    // every other id needs kAllPolygonsVersion. An unusable polygon shows its lock label instead
    // of the data.
    if (m_polygonId == 0)
        m_polygonUsable = version >= 0;
    else if (m_polygonId == 1)
        m_polygonUsable = version >= kSecondPolygonVersion;
    else
        m_polygonUsable = version >= kAllPolygonsVersion;
    ui->setPolygonDataWidget->setVisible(m_polygonUsable);
    ui->setPolygonLockLabel->setVisible(!m_polygonUsable);

    // Directions and extras need a version strictly above their thresholds, unlike the polygon
    // gates, which accept the threshold version itself.
    m_directionsSupported = version > kDirectionsAfterVersion;
    ui->directionXCombo->setVisible(m_directionsSupported);
    ui->directionYCombo->setVisible(m_directionsSupported);
    ui->directionXLockLabel->setVisible(!m_directionsSupported);
    ui->directionYLockLabel->setVisible(!m_directionsSupported);

    m_extrasSupported = version > kExtrasAfterVersion;
    ui->extraTabDataWidget->setVisible(m_extrasSupported);
    ui->resetStatsButton->setVisible(m_extrasSupported);
    ui->extraTabLockLabel->setVisible(!m_extrasSupported);

    // The first get runs once per working period and never in player mode. While the polygon is
    // unusable, m_firstGetPending stays set, so a later report with a high enough version still
    // triggers the get.
    if (!m_playerMode && m_working && m_polygonUsable && m_firstGetPending) {
        if (m_autoGetData)
            startGet();
        // Usage is requested even with auto-get off, because the enable button stays disabled
        // until the mask is known.
        emit getPolygonUsage();
        m_firstGetPending = false;
    }
}

void SetPolygonWidget::showPolygonUsage(uchar mask)
{
    m_usageMask = mask;
    m_usageKnown = true;
    // Bit n of the mask belongs to polygon n; a global panel never shows its button checked.
    ui->enablePolygonButton->setChecked(!isGlobal() && (mask >> m_polygonId) & 1U);
    updateEnableButton();
    m_cmdHandler.restartHideTimer();
}

void SetPolygonWidget::showPolygonBasicParam(uchar id, uchar param, QVariant value)
{
    // Replies for another polygon id are dropped before anything on the panel changes.
    if (id != m_polygonId)
        return;
    emit activateTab(m_polygonId);
    int paramId = 0;
    const ReplyFit fit = showBasicValue(param, value, &paramId);
    finishReply(fit, paramId);
}

void SetPolygonWidget::showPolygonPointParam(uchar id, uchar param, double value)
{
    if (id != m_polygonId)
        return;
    emit activateTab(m_polygonId);
    int paramId = 0;
    const ReplyFit fit = showPointValue(param, value, &paramId);
    finishReply(fit, paramId);
}

void SetPolygonWidget::showPolygonExtraParam(uchar id, uchar param, QVariant value)
{
    if (id != m_polygonId)
        return;
    emit activateTab(m_polygonId);
    int paramId = 0;
    const ReplyFit fit = showExtraValue(param, value, &paramId);
    finishReply(fit, paramId);
}

// Held turns the label into "received from radar" in finishReply; NotHeld turns it into "error
// occurred".
SetPolygonWidget::ReplyFit SetPolygonWidget::fitOf(bool held)
{
    return held ? ReplyFit::Held : ReplyFit::NotHeld;
}

SetPolygonWidget::ReplyFit SetPolygonWidget::showBasicValue(uchar param, const QVariant &value,
                                                            int *paramId)
{
    switch (param) {
    case BasicPointCount:
        // The panel edits rectangles only: whatever the radar holds, four vertices are shown.
        ui->pointCountSpin->setValue(kPointCount);
        *paramId = ParamPointCount;
        return ReplyFit::Held;
    case BasicPriority:
        *paramId = ParamPriority;
        return fitOf(setHeld(ui->prioritySpin, toInteger(value)));
    case BasicSpeedXMin:
        *paramId = ParamSpeedXMin;
        return fitOf(setHeld(ui->spdXminSpin, value.toDouble()));
    case BasicSpeedXMax:
        *paramId = ParamSpeedXMax;
        return fitOf(setHeld(ui->spdXmaxSpin, value.toDouble()));
    case BasicSpeedYMin:
        *paramId = ParamSpeedYMin;
        return fitOf(setHeld(ui->spdYminSpin, value.toDouble()));
    case BasicSpeedYMax:
        *paramId = ParamSpeedYMax;
        return fitOf(setHeld(ui->spdYmaxSpin, value.toDouble()));
    case BasicDirectionX:
        *paramId = ParamDirectionX;
        // A direction code with no matching combo item gives NotHeld.
        return fitOf(ui->directionXCombo->setCurrentIndexByData(int(toInteger(value))));
    case BasicDirectionY:
        *paramId = ParamDirectionY;
        return fitOf(ui->directionYCombo->setCurrentIndexByData(int(toInteger(value))));
    // Unknown parameters mark no label, but they still reach the all-received check in
    // finishReply.
    default: return ReplyFit::Ignored;
    }
}

SetPolygonWidget::ReplyFit SetPolygonWidget::showPointValue(uchar param, double value,
                                                            int *paramId)
{
    switch (param) {
    // X vertices arrive as params 0 to 3 and Y vertices as PointYOffset plus 0 to 3. X vertex 0
    // sets the X minimum and X vertex 2 the X maximum; Y vertex 1 sets the Y minimum and Y vertex
    // 3 the Y maximum.
    case 0:
        *paramId = ParamPointX0;
        return fitOf(setHeld(ui->posXminSpin, value));
    case 2:
        *paramId = ParamPointX2;
        return fitOf(setHeld(ui->posXmaxSpin, value));
    case PointYOffset + 1:
        *paramId = ParamPointY1;
        return fitOf(setHeld(ui->posYminSpin, value));
    case PointYOffset + 3:
        *paramId = ParamPointY3;
        return fitOf(setHeld(ui->posYmaxSpin, value));
    // The second vertex of each bound: the bound's control shows the other vertex, yet its
    // label waits for this one too.
    case 1:
        *paramId = ParamPointX1;
        return ReplyFit::Held;
    case 3:
        *paramId = ParamPointX3;
        return ReplyFit::Held;
    case PointYOffset + 0:
        *paramId = ParamPointY0;
        return ReplyFit::Held;
    case PointYOffset + 2:
        *paramId = ParamPointY2;
        return ReplyFit::Held;
    default: return ReplyFit::Ignored;
    }
}

SetPolygonWidget::ReplyFit SetPolygonWidget::showExtraValue(uchar param, const QVariant &value,
                                                            int *paramId)
{
    switch (param) {
    case ExtraHandling:
        *paramId = ParamHandling;
        return showHandling(toInteger(value));
    case ExtraAvgMethod:
        *paramId = ParamAvgMethod;
        return fitOf(ui->statsAvgMethodCombo->setCurrentIndexByData(int(toInteger(value))));
    case ExtraSampleSize:
        *paramId = ParamSampleSize;
        return fitOf(setHeld(ui->statsSampleSizeSpin, toInteger(value)));
    default: return ReplyFit::Ignored;
    }
}

SetPolygonWidget::ReplyFit SetPolygonWidget::showHandling(qint64 value)
{
    // A value outside 0 to kByteMask keeps no hidden bits and goes to the spin box whole, where
    // setHeld decides the fit.
    if (value < 0 || value > kByteMask) {
        m_hiddenHandlingBits = 0;
        return fitOf(setHeld(ui->handlingSpin, value));
    }
    // Global shows the tracking mode only; the other bits are kept as the radar reported them.
    const int shownBits = isGlobal() ? kTrackingModeMask : kByteMask;
    // Because (v & s) | (v & ~s) equals v, the shown part and the hidden part together hold every
    // bit the radar reported.
    m_hiddenHandlingBits = int(value) & ~shownBits;
    ui->handlingSpin->setValue(int(value) & shownBits);
    return ReplyFit::Held;
}

void SetPolygonWidget::finishReply(ReplyFit fit, int paramId)
{
    // An ignored reply skips the label, yet it still runs the all-received check and restarts the
    // hide timer.
    if (fit != ReplyFit::Ignored) {
        const int state = fit == ReplyFit::Held ? ParLabelState::ReceivedFromRadar
                                                : ParLabelState::ErrorOccurred;
        int userValue = kNoUserValue;
        m_parHandler.setState(paramId, state, true, &userValue);
        if (userValue >= 0)
            ui->setPolygonTabWidget->setCurrentIndex(userValue);
    }
    m_parHandler.checkAllReceived();
    m_parHandler.restartHideTimer();
}

void SetPolygonWidget::readBackWhenSetDone()
{
    // Waits until neither handler has a pending label, so that the read-back follows the last
    // reply of the set.
    if (!m_readBackPending || m_parHandler.hasPendingStates() || m_cmdHandler.hasPendingStates())
        return;
    // Cleared before the error check, so a failure cancels the read-back instead of deferring it
    // to a later state.
    m_readBackPending = false;
    // A failed command keeps its "error occurred": what the radar holds then is for the
    // operator to read.
    if (m_parHandler.hasState(ParLabelState::ErrorOccurred)
        || ui->reinitPolygonsResultLabel->state() == CmdLabelState::ErrorOccurred)
        return;
    m_parHandler.hideStates(false);
    requestValues();
}

void SetPolygonWidget::doUpdateEnabled()
{
    // The panel is locked while any label of either handler is pending; otherwise it is enabled
    // only while the radar works.
    if (m_parHandler.hasPendingStates() || m_cmdHandler.hasPendingStates())
        GroupedWidget::setEnabled(false);
    else
        GroupedWidget::setEnabled(m_working);
}

void SetPolygonWidget::updateEnableButton()
{
    // Enabled only once a usage report has supplied the mask, and never in player mode.
    ui->enablePolygonButton->setEnabled(m_usageKnown && !m_playerMode);
}
