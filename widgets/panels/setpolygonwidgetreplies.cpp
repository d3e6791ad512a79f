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
    m_autoGetData = value;
}

void SetPolygonWidget::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
    updateEnableButton();
}

void SetPolygonWidget::showRadarState(int state)
{
    m_working = IVexor17Client::isWorking(state);
    // Command states reach the handlers only while the radar works: they empty the labels
    // that were left pending when it stopped.
    m_parHandler.showRadarState(state);
    m_cmdHandler.showRadarState(state);
    if (!m_working) {
        m_firstGetPending = true;
        m_usageMask = 0;
        m_usageKnown = false;
        ui->enablePolygonButton->setChecked(false);
        updateEnableButton();
    }
    if (IVexor17Client::isReady(state)) {
        doUpdateEnabled();
        return;
    }
    showFirmwareInfo(QString(), 0, 0, 0);
    m_parHandler.hideStates(false);
    m_cmdHandler.hideStates();
}

void SetPolygonWidget::showCommandState(int command, int state, int error)
{
    if (!m_working)
        return;
    int userValue = kNoUserValue;
    const bool byCommand = m_cmdHandler.showCommandState(command, state, error, &userValue);
    if (byCommand && userValue >= 0) {
        ui->setPolygonTabWidget->setCurrentIndex(userValue);
        emit activateTab(m_polygonId);
    }
    userValue = kNoUserValue;
    const bool byParameter = m_parHandler.showCommandState(command, state, error, &userValue);
    if (!byCommand && !byParameter)
        return;
    if (byParameter && userValue >= 0) {
        ui->setPolygonTabWidget->setCurrentIndex(userValue);
        emit activateTab(m_polygonId);
    }
    if (command == IVexor17Client::CmdSetPolygonUsage && state == IVexor17Client::CommandFailed)
        ui->enablePolygonButton->setChecked(!isGlobal() && (m_usageMask >> m_polygonId) & 1U);
}

void SetPolygonWidget::showFirmwareInfo(QString info, int major, int minor, int patch)
{
    Q_UNUSED(info)
    const int version = firmwareVersion(major, minor, patch);
    if (m_polygonId == 0)
        m_polygonUsable = version >= 0;
    else if (m_polygonId == 1)
        m_polygonUsable = version >= kSecondPolygonVersion;
    else
        m_polygonUsable = version >= kAllPolygonsVersion;
    ui->setPolygonDataWidget->setVisible(m_polygonUsable);
    ui->setPolygonLockLabel->setVisible(!m_polygonUsable);

    m_directionsSupported = version > kDirectionsAfterVersion;
    ui->directionXCombo->setVisible(m_directionsSupported);
    ui->directionYCombo->setVisible(m_directionsSupported);
    ui->directionXLockLabel->setVisible(!m_directionsSupported);
    ui->directionYLockLabel->setVisible(!m_directionsSupported);

    m_extrasSupported = version > kExtrasAfterVersion;
    ui->extraTabDataWidget->setVisible(m_extrasSupported);
    ui->resetStatsButton->setVisible(m_extrasSupported);
    ui->extraTabLockLabel->setVisible(!m_extrasSupported);

    if (!m_playerMode && m_working && m_polygonUsable && m_firstGetPending) {
        if (m_autoGetData)
            startGet();
        emit getPolygonUsage();
        m_firstGetPending = false;
    }
}

void SetPolygonWidget::showPolygonUsage(uchar mask)
{
    m_usageMask = mask;
    m_usageKnown = true;
    ui->enablePolygonButton->setChecked(!isGlobal() && (mask >> m_polygonId) & 1U);
    updateEnableButton();
    m_cmdHandler.restartHideTimer();
}

void SetPolygonWidget::showPolygonBasicParam(uchar id, uchar param, QVariant value)
{
    if (id != m_polygonId)
        return;
    emit activateTab(m_polygonId);
    int paramId = 0;
    const bool shown = showBasicValue(param, value, &paramId);
    finishReply(shown, paramId);
}

void SetPolygonWidget::showPolygonPointParam(uchar id, uchar param, double value)
{
    if (id != m_polygonId)
        return;
    emit activateTab(m_polygonId);
    int paramId = 0;
    const bool shown = showPointValue(param, value, &paramId);
    finishReply(shown, paramId);
}

void SetPolygonWidget::showPolygonExtraParam(uchar id, uchar param, QVariant value)
{
    if (id != m_polygonId)
        return;
    emit activateTab(m_polygonId);
    int paramId = 0;
    const bool shown = showExtraValue(param, value, &paramId);
    finishReply(shown, paramId);
}

bool SetPolygonWidget::showBasicValue(uchar param, const QVariant &value, int *paramId)
{
    switch (param) {
    case BasicPointCount:
        // The panel edits rectangles only: whatever the radar holds, four vertices are shown.
        ui->pointCountSpin->setValue(kPointCount);
        *paramId = ParamPointCount;
        return true;
    case BasicPriority:
        setClamped(ui->prioritySpin, toInteger(value));
        *paramId = ParamPriority;
        return true;
    case BasicSpeedXMin:
        setClamped(ui->spdXminSpin, value.toDouble());
        *paramId = ParamSpeedXMin;
        return true;
    case BasicSpeedXMax:
        setClamped(ui->spdXmaxSpin, value.toDouble());
        *paramId = ParamSpeedXMax;
        return true;
    case BasicSpeedYMin:
        setClamped(ui->spdYminSpin, value.toDouble());
        *paramId = ParamSpeedYMin;
        return true;
    case BasicSpeedYMax:
        setClamped(ui->spdYmaxSpin, value.toDouble());
        *paramId = ParamSpeedYMax;
        return true;
    case BasicDirectionX:
        ui->directionXCombo->setCurrentIndexByData(int(toInteger(value)));
        *paramId = ParamDirectionX;
        return true;
    case BasicDirectionY:
        ui->directionYCombo->setCurrentIndexByData(int(toInteger(value)));
        *paramId = ParamDirectionY;
        return true;
    default: return false;
    }
}

bool SetPolygonWidget::showPointValue(uchar param, double value, int *paramId)
{
    switch (param) {
    case 0:
        setClamped(ui->posXminSpin, value);
        *paramId = ParamPointX0;
        return true;
    case 2:
        setClamped(ui->posXmaxSpin, value);
        *paramId = ParamPointX2;
        return true;
    case PointYOffset + 1:
        setClamped(ui->posYminSpin, value);
        *paramId = ParamPointY1;
        return true;
    case PointYOffset + 3:
        setClamped(ui->posYmaxSpin, value);
        *paramId = ParamPointY3;
        return true;
    default: return false;
    }
}

bool SetPolygonWidget::showExtraValue(uchar param, const QVariant &value, int *paramId)
{
    switch (param) {
    case ExtraHandling:
        setClamped(ui->handlingSpin, toInteger(value));
        *paramId = ParamHandling;
        return true;
    case ExtraAvgMethod:
        ui->statsAvgMethodCombo->setCurrentIndexByData(int(toInteger(value)));
        *paramId = ParamAvgMethod;
        return true;
    case ExtraSampleSize:
        setClamped(ui->statsSampleSizeSpin, toInteger(value));
        *paramId = ParamSampleSize;
        return true;
    default: return false;
    }
}

void SetPolygonWidget::finishReply(bool shown, int paramId)
{
    if (shown) {
        int userValue = kNoUserValue;
        m_parHandler.setState(paramId, ParLabelState::ReceivedFromRadar, true, &userValue);
        if (userValue >= 0)
            ui->setPolygonTabWidget->setCurrentIndex(userValue);
    }
    m_parHandler.checkAllReceived();
    m_parHandler.restartHideTimer();
}

void SetPolygonWidget::doUpdateEnabled()
{
    if (m_parHandler.hasPendingStates() || m_cmdHandler.hasPendingStates())
        GroupedWidget::setEnabled(false);
    else
        GroupedWidget::setEnabled(m_working);
}

void SetPolygonWidget::updateEnableButton()
{
    ui->enablePolygonButton->setEnabled(m_usageKnown && !m_playerMode);
}
