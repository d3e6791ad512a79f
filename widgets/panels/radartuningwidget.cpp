/*
 * Drives the tuning panel through a ParHandler that maps the two get and two set commands to the
 * panel's two parameter numbers and their result labels. Radar states decide whether the radar
 * works and arm a first automatic read for each working period. Firmware info decides from the
 * version whether the frequency index is supported and may start that read. Editing a spin marks
 * its value changed and a value from the radar marks it received. The handler's updated signal
 * makes the panel decide again whether it is enabled.
 */
#include "radartuningwidget.h"
#include "ui_radartuningwidget.h"

#include "ivexor17client.h"
#include "parstatelabel.h"

namespace {

constexpr int kNoUserValue = -1;
// These factors pack a version into one number, which is compared with
// kLastVersionWithoutFrequency.
constexpr qint64 kMajorFactor = 1000000;
constexpr qint64 kMinorFactor = 1000;

} // namespace

RadarTuningWidget::RadarTuningWidget(QWidget *parent)
    : GroupedWidget(parent),
      m_ui(new Ui::RadarTuningWidget)
{
    m_ui->setupUi(this);

    m_ui->frequencyIdTextLabel->setText(tr("Frequency index"));
    m_ui->frequencyIdLockLabel->setText(tr("N/S"));
    m_ui->sensitivityTextLabel->setText(tr("Sensitivity threshold"));
    m_ui->getTuningParamsButton->setText(tr("Get from radar"));
    m_ui->setTuningParamsButton->setText(tr("Set to radar"));

    m_parHandler.addSetCommand(IVexor17Client::CmdSetFrequencyIndex, FrequencyIndexParam);
    m_parHandler.addSetCommand(IVexor17Client::CmdSetRadarSensitivity, SensitivityParam);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetFrequencyIndex, FrequencyIndexParam);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetRadarSensitivity, SensitivityParam);
    m_parHandler.addLabel(FrequencyIndexParam, m_ui->frequencyIdResultLabel, kNoUserValue);
    m_parHandler.addLabel(SensitivityParam, m_ui->sensitivityResultLabel, kNoUserValue);
    connect(&m_parHandler, SIGNAL(updated()), this, SLOT(doUpdateEnabled()));

    showRadarState(IVexor17Client::RadarNoMessages);
}

RadarTuningWidget::~RadarTuningWidget()
{
    delete m_ui;
}

qint64 RadarTuningWidget::firmwareVersion(int major, int minor, int patch)
{
    // Wide arithmetic: no version number can overflow the sum.
    return major * kMajorFactor + minor * kMinorFactor + patch;
}

void RadarTuningWidget::setAutoGetData(bool value)
{
    m_autoGetData = value;
}

void RadarTuningWidget::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
}

void RadarTuningWidget::showRadarState(int state)
{
    m_radarWorking = IVexor17Client::isWorking(state);
    // Any state in which the radar is not working arms the automatic read for the next working
    // period.
    if (!m_radarWorking)
        m_firstGetPending = true;
    // Command states reach the handler only while the radar works: labels
    // left pending now would never change again.
    m_parHandler.showRadarState(state);
    if (IVexor17Client::isReady(state)) {
        doUpdateEnabled();
        return;
    }
    // Version 0.0.0 is not above the limit, so the spin hides and "N/S" shows until firmware info
    // arrives again.
    setFrequencySupport(0, 0, 0);
    m_parHandler.hideStates(false);
}

void RadarTuningWidget::showCommandState(int command, int state, int error)
{
    // States that arrive while the radar is not working are dropped, because the handler has
    // already cleared its pending labels.
    if (m_radarWorking)
        m_parHandler.showCommandState(command, state, error);
}

void RadarTuningWidget::showFirmwareInfo(QString info, int major, int minor, int patch)
{
    Q_UNUSED(info)
    setFrequencySupport(major, minor, patch);
    // The first info of a working period clears the flag even when automatic get is off, so a
    // later info in the same period reads nothing. In player mode the flag stays set.
    if (!m_playerMode && m_radarWorking && m_firstGetPending) {
        if (m_autoGetData)
            on_getTuningParamsButton_clicked();
        m_firstGetPending = false;
    }
}

void RadarTuningWidget::showFrequencyIndex(int value)
{
    // setValue emits valueChanged when the value differs, which marks it changed. showReceived
    // then sets the state to received.
    m_ui->frequencyIdSpin->setValue(value);
    showReceived(FrequencyIndexParam);
}

void RadarTuningWidget::showRadarSensitivity(int value)
{
    m_ui->sensitivitySpin->setValue(value);
    showReceived(SensitivityParam);
}

void RadarTuningWidget::on_frequencyIdSpin_valueChanged(int value)
{
    Q_UNUSED(value)
    m_parHandler.setState(FrequencyIndexParam, ParLabelState::ValueChanged, true, nullptr);
}

void RadarTuningWidget::on_sensitivitySpin_valueChanged(int value)
{
    Q_UNUSED(value)
    m_parHandler.setState(SensitivityParam, ParLabelState::ValueChanged, true, nullptr);
}

void RadarTuningWidget::on_getTuningParamsButton_clicked()
{
    // Without frequency support only the sensitivity is requested.
    m_parHandler.hideStates(false);
    if (m_frequencySupported)
        emit getFrequencyIndex();
    emit getRadarSensitivity();
}

void RadarTuningWidget::on_setTuningParamsButton_clicked()
{
    m_parHandler.hideStates(false);
    if (m_frequencySupported)
        emit setFrequencyIndex(m_ui->frequencyIdSpin->value());
    emit setRadarSensitivity(m_ui->sensitivitySpin->value());
}

void RadarTuningWidget::doUpdateEnabled()
{
    // Any pending state disables the whole panel. Otherwise the panel is enabled just while the
    // radar works.
    GroupedWidget::setEnabled(m_parHandler.hasPendingStates() ? false : m_radarWorking);
}

void RadarTuningWidget::setFrequencySupport(int major, int minor, int patch)
{
    // For example, 1.16.5 gives 1016005, which is not above 1016999, so the index is unsupported.
    // 1.17.0 gives 1017000, so it is supported.
    m_frequencySupported = firmwareVersion(major, minor, patch) > kLastVersionWithoutFrequency;
    m_ui->frequencyIdSpin->setVisible(m_frequencySupported);
    m_ui->frequencyIdLockLabel->setVisible(!m_frequencySupported);
}

void RadarTuningWidget::showReceived(int paramId)
{
    // Marks the value received, lets the handler check whether every awaited value has come, and
    // restarts the timer that hides the states.
    m_parHandler.setState(paramId, ParLabelState::ReceivedFromRadar, true, nullptr);
    m_parHandler.checkAllReceived();
    m_parHandler.restartHideTimer();
}
