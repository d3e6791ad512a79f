/*
 * Edits, reads and sets the radar's mounting position, tracking each field's command through a
 * ParHandler. The constructor registers a set command, a get command and a state label for each
 * field. Spin-box edits mark labels changed, "Set to radar" emits setPosition and arms a
 * read-back, and showCommandState passes to the handler only the states that takeOwnCommandState
 * claims, using per-get counters that requestPosition raises. Once no label is pending and none
 * has failed, the position is requested again; showPosition loads it clamped and marks every label
 * received. Radar state changes cancel the read-back, zero the counters and may fetch the
 * position.
 */
#include "setpositionwidget.h"
#include "ui_setpositionwidget.h"

#include "ivexor17client.h"

#include <QDoubleSpinBox>
#include <QLayout>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr int kSpinDecimals = 2;
constexpr double kSpinStep = 0.1;
// Box ranges: offsets ±25 m, height 0 to 20 m starting at 5 m, and the three angles ±30°.
constexpr double kOffsetLimit = 25.0;
constexpr double kHeightMinimum = 0.0;
constexpr double kHeightMaximum = 20.0;
constexpr double kDefaultHeight = 5.0;
constexpr double kAngleLimit = 30.0;
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerHalfTurn = 180.0;
constexpr int kNoUserValue = -1;

// JSON keys of a preset; isPresetValid requires all six.
const QString kXOffsetKey = QStringLiteral("x_offset");
const QString kYOffsetKey = QStringLiteral("y_offset");
const QString kHeightKey = QStringLiteral("height");
const QString kAzimuthKey = QStringLiteral("azimuth");
const QString kAltitudeKey = QStringLiteral("altitude");
const QString kRollKey = QStringLiteral("roll");

void setupSpin(QDoubleSpinBox *spin, double minimum, double maximum, double value)
{
    // The range is set before the value, so the start value is clamped into the new range rather
    // than the default one.
    spin->setRange(minimum, maximum);
    spin->setDecimals(kSpinDecimals);
    spin->setSingleStep(kSpinStep);
    spin->setValue(value);
}

// Puts a value into a spin box clamped into its range; a value that is no number leaves the
// box as it is, so that what it shows can always be sent back.
void setClamped(QDoubleSpinBox *spin, double value)
{
    if (std::isnan(value))
        return;
    // An azimuth of 45° becomes 30°, the box's maximum.
    spin->setValue(qBound(spin->minimum(), value, spin->maximum()));
}

double toDegrees(double radians)
{
    // 0.5236 rad gives 0.5236 / 3.14159 × 180 ≈ 30.0°.
    return radians / kPi * kDegreesPerHalfTurn;
}

} // namespace

SetPositionWidget::SetPositionWidget(QWidget *parent)
    : PresetedWidget(parent),
      ui(new Ui::SetPositionWidget)
{
    ui->setupUi(this);
    // When embedded in a parent, the panel drops its own margins.
    if (parent)
        ui->setPositionWidgetLayout->setContentsMargins(0, 0, 0, 0);

    ui->addPresetButton->setText(tr("+"));
    ui->xOffsetTextLabel->setText(tr("X offset, m"));
    ui->yOffsetTextLabel->setText(tr("Y offset, m"));
    ui->heightTextLabel->setText(tr("Height, m"));
    ui->azimuthTextLabel->setText(tr("Azimuth, °"));
    ui->altitudeTextLabel->setText(tr("Elevation, °"));
    ui->rollTextLabel->setText(tr("Roll, °"));
    ui->getPositionButton->setText(tr("Get from radar"));
    ui->setPositionButton->setText(tr("Set to radar"));

    setupSpin(ui->heightSpin, kHeightMinimum, kHeightMaximum, kDefaultHeight);
    setupSpin(ui->xOffsetSpin, -kOffsetLimit, kOffsetLimit, 0.0);
    setupSpin(ui->yOffsetSpin, -kOffsetLimit, kOffsetLimit, 0.0);
    setupSpin(ui->azimuthSpin, -kAngleLimit, kAngleLimit, 0.0);
    setupSpin(ui->altitudeSpin, -kAngleLimit, kAngleLimit, 0.0);
    setupSpin(ui->rollSpin, -kAngleLimit, kAngleLimit, 0.0);

    // Each field's set and get commands map to its parameter id, so their states land on that
    // field's label.
    m_parHandler.addSetCommand(IVexor17Client::CmdSetXOffset, ParamXOffset);
    m_parHandler.addSetCommand(IVexor17Client::CmdSetYOffset, ParamYOffset);
    m_parHandler.addSetCommand(IVexor17Client::CmdSetHeight, ParamHeight);
    m_parHandler.addSetCommand(IVexor17Client::CmdSetAzimuth, ParamAzimuth);
    m_parHandler.addSetCommand(IVexor17Client::CmdSetAltitude, ParamAltitude);
    m_parHandler.addSetCommand(IVexor17Client::CmdSetRoll, ParamRoll);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetXOffset, ParamXOffset);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetYOffset, ParamYOffset);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetHeight, ParamHeight);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetAzimuth, ParamAzimuth);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetAltitude, ParamAltitude);
    m_parHandler.addGetCommand(IVexor17Client::CmdGetRoll, ParamRoll);
    // Every second command id from CmdGetHeight up to CmdGetRoll gets a counter starting at zero;
    // with the ids 15 to 25, that makes six counters.
    for (int command = IVexor17Client::CmdGetHeight; command <= IVexor17Client::CmdGetRoll;
         command += 2)
        m_ownGets.insert(command, 0);
    m_parHandler.addLabel(ParamXOffset, ui->xOffsetResultLabel, kNoUserValue);
    m_parHandler.addLabel(ParamYOffset, ui->yOffsetResultLabel, kNoUserValue);
    m_parHandler.addLabel(ParamHeight, ui->heightResultLabel, kNoUserValue);
    m_parHandler.addLabel(ParamAzimuth, ui->azimuthResultLabel, kNoUserValue);
    m_parHandler.addLabel(ParamAltitude, ui->altitudeResultLabel, kNoUserValue);
    m_parHandler.addLabel(ParamRoll, ui->rollResultLabel, kNoUserValue);

    setPresetButtonsLayout(ui->presetButtonsLayout);
    // Any label change in the handler re-evaluates the panel lock.
    connect(&m_parHandler, SIGNAL(updated()), this, SLOT(doUpdateEnabled()));
    // Starts from the no-messages state, through the same path as a live state report.
    showRadarState(IVexor17Client::RadarNoMessages);
}

SetPositionWidget::~SetPositionWidget()
{
    delete ui;
}

bool SetPositionWidget::isPresetValid(const QJsonObject &preset) const
{
    // Only the keys are checked; applyPreset turns a non-numeric value into 0.
    return preset.contains(kXOffsetKey) && preset.contains(kYOffsetKey)
            && preset.contains(kHeightKey) && preset.contains(kAzimuthKey)
            && preset.contains(kAltitudeKey) && preset.contains(kRollKey);
}

void SetPositionWidget::applyPreset(const QJsonObject &preset)
{
    // setValue clamps to each box's range, and a changed value fires the matching valueChanged
    // slot, which marks that row changed.
    ui->heightSpin->setValue(preset.value(kHeightKey).toDouble(0.0));
    ui->xOffsetSpin->setValue(preset.value(kXOffsetKey).toDouble(0.0));
    ui->yOffsetSpin->setValue(preset.value(kYOffsetKey).toDouble(0.0));
    ui->azimuthSpin->setValue(preset.value(kAzimuthKey).toDouble(0.0));
    ui->altitudeSpin->setValue(preset.value(kAltitudeKey).toDouble(0.0));
    ui->rollSpin->setValue(preset.value(kRollKey).toDouble(0.0));
}

QJsonObject SetPositionWidget::currentPreset() const
{
    // Angles are stored in degrees as shown, the unit that applyPreset reads back.
    return QJsonObject{
        { kXOffsetKey, ui->xOffsetSpin->value() },   { kYOffsetKey, ui->yOffsetSpin->value() },
        { kHeightKey, ui->heightSpin->value() },     { kAzimuthKey, ui->azimuthSpin->value() },
        { kAltitudeKey, ui->altitudeSpin->value() }, { kRollKey, ui->rollSpin->value() }
    };
}

ParHandler *SetPositionWidget::parHandler()
{
    return &m_parHandler;
}

void SetPositionWidget::setAutoGetData(bool value)
{
    m_autoGetData = value;
}

void SetPositionWidget::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
}

void SetPositionWidget::showRadarState(int state)
{
    const bool ready = IVexor17Client::isReady(state);
    m_working = IVexor17Client::isWorking(state);
    // A set still in flight when the radar stops is never read back.
    if (!m_working)
        m_readBackPending = false;
    // Command states reach the handler only while the radar works: it empties the labels
    // left pending when the radar stops working.
    m_parHandler.showRadarState(state);
    if (!m_working) {
        // Their states are not followed any more.
        for (int &gets : m_ownGets)
            gets = 0;
    }
    if (ready)
        doUpdateEnabled();
    else
        m_parHandler.hideStates(false);
    // Every state report that finds the radar working, outside player mode and with auto-get on,
    // clears the labels and reads the position again.
    if (!m_playerMode && m_working && m_autoGetData) {
        m_parHandler.hideStates(false);
        requestPosition();
    }
}

void SetPositionWidget::showCommandState(int command, int state, int error)
{
    // Dropped while the radar is not working, and for get states the panel did not request.
    if (!m_working || !takeOwnCommandState(command, state))
        return;
    // nullptr: no tab index is wanted back.
    m_parHandler.showCommandState(command, state, error, nullptr);
    readBackWhenSetDone();
}

void SetPositionWidget::readBackWhenSetDone()
{
    // Waits for the last pending label, so that the read-back follows the final reply of the set.
    if (!m_readBackPending || m_parHandler.hasPendingStates())
        return;
    // Cleared before the error check, so a failed field cancels the read-back rather than
    // deferring it.
    m_readBackPending = false;
    // A failed field keeps its "error occurred": what the radar holds then is for the operator
    // to read.
    if (m_parHandler.hasState(ParLabelState::ErrorOccurred))
        return;
    m_parHandler.hideStates(false);
    requestPosition();
}

void SetPositionWidget::doUpdateEnabled()
{
    // Locked while any label is pending, and whenever the radar is not working.
    GroupedWidget::setEnabled(!m_parHandler.hasPendingStates() && m_working);
}

void SetPositionWidget::showPosition(RadarPosition position)
{
    fillPosition(position);
    m_parHandler.checkAllReceived();
    m_parHandler.restartHideTimer();
    // Runs last: the fill above marks edited rows changed through the valueChanged slots. This
    // call then overwrites every label with "received from radar"; the empty list excludes none.
    m_parHandler.setStatesExcept(ParLabelState::ReceivedFromRadar, {});
}

void SetPositionWidget::fillPosition(RadarPosition position)
{
    // Angles arrive in radians and are shown in degrees; a NaN field leaves its box unchanged.
    setClamped(ui->xOffsetSpin, position.xOffset);
    setClamped(ui->yOffsetSpin, position.yOffset);
    setClamped(ui->heightSpin, position.height);
    setClamped(ui->azimuthSpin, toDegrees(position.azimuth));
    setClamped(ui->altitudeSpin, toDegrees(position.altitude));
    setClamped(ui->rollSpin, toDegrees(position.roll));
}

void SetPositionWidget::on_addPresetButton_clicked()
{
    addPreset(currentPreset());
}

void SetPositionWidget::on_getPositionButton_clicked()
{
    // A manual get cancels a read-back still waiting for a set.
    m_readBackPending = false;
    m_parHandler.hideStates(false);
    requestPosition();
}

void SetPositionWidget::on_setPositionButton_clicked()
{
    m_parHandler.hideStates(false);
    const RadarPosition position(ui->xOffsetSpin->value(), ui->yOffsetSpin->value(),
                                 ui->heightSpin->value(), ui->azimuthSpin->value(),
                                 ui->altitudeSpin->value(), ui->rollSpin->value(), true);
    // In player mode the position goes out through fakePosition and no read-back is armed.
    if (m_playerMode) {
        emit fakePosition(position);
    } else {
        m_readBackPending = true;
        emit setPosition(position);
    }
}

void SetPositionWidget::on_xOffsetSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamXOffset);
}

void SetPositionWidget::on_yOffsetSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamYOffset);
}

void SetPositionWidget::on_heightSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamHeight);
}

void SetPositionWidget::on_azimuthSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamAzimuth);
}

void SetPositionWidget::on_altitudeSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamAltitude);
}

void SetPositionWidget::on_rollSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamRoll);
}

void SetPositionWidget::resizeEvent(QResizeEvent *event)
{
    PresetedWidget::resizeEvent(event);
    // The add-preset button is fitted to the height that the get button asks for.
    fitAddPresetButton(ui->addPresetButton, ui->getPositionButton->minimumSizeHint().height());
}

void SetPositionWidget::markChanged(int paramId)
{
    m_parHandler.setState(paramId, ParLabelState::ValueChanged, true, nullptr);
}

void SetPositionWidget::requestPosition()
{
    // Counted before the emission: the client reports the get queued from inside it.
    for (int &gets : m_ownGets)
        ++gets;
    emit getPosition();
}

bool SetPositionWidget::takeOwnCommandState(int command, int state)
{
    // For example, after one requestPosition the CmdGetHeight counter is 1. Its intermediate
    // states pass, and its done state brings the counter to 0. A later get that the panel did not
    // request then finds 0 and is dropped.
    const auto own = m_ownGets.find(command);
    // Only the panel sets the position.
    if (own == m_ownGets.end())
        return true;
    if (own.value() == 0)
        return false;
    // Only done, failed and cancelled states end a get; intermediate states pass without counting
    // down.
    if (state == IVexor17Client::CommandDone || state == IVexor17Client::CommandFailed
        || state == IVexor17Client::CommandCancelled)
        --own.value();
    return true;
}
