/*
 * Drives the panel of one polygon or of the global limitations. It builds the controls and their
 * ranges, binds every state label to the folded command numbers of its polygon id, turns button
 * clicks into request signals and keeps the handling byte in step with its three controls. The
 * copy tag must be set before anything is sent: onCopyTagChanged stores the id, rebuilds the
 * visible controls and tabs, and only then registers the parameters whose command numbers carry
 * that id. Get and Set emit the rectangle's vertices in the same order, 0, 2, 1, 3, each X before
 * Y, and both skip what the firmware flags mark as unsupported. Edits in spin boxes and combo
 * boxes reach markChanged, which flags the parameter's label as changed.
 */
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

SetPolygonWidget::SetPolygonWidget(QWidget *parent)
    : PresetedWidget(parent),
      ui(new Ui::SetPolygonWidget)
{
    ui->setupUi(this);
    setTexts();
    setRangesAndItems();

    // The vertex count is fixed at kPointCount, and the apply check only reflects what Get and Set
    // last did, so the user can edit neither.
    ui->pointCountTextLabel->setEnabled(false);
    ui->pointCountSpin->setEnabled(false);
    ui->reinitPolygonsTextLabel->setEnabled(false);
    ui->reinitPolygonsCheck->setEnabled(false);

    ui->enablePolygonButton->setCheckable(true);
    // toggled fires only on a change, so the slot is called once by hand to give the button its
    // first text and minimum width.
    on_enablePolygonButton_toggled(ui->enablePolygonButton->isChecked());
    // Usable only once the usage mask is known (see showPolygonUsage).
    ui->enablePolygonButton->setEnabled(false);

    // Each command gets a state label: the enable and reset buttons get labels made by
    // createLabel, and the reinit command uses the panel's own result label.
    m_cmdHandler.addLabel(IVexor17Client::CmdSetPolygonUsage,
                          m_cmdHandler.createLabel(ui->enablePolygonButton), kNoUserValue);
    m_cmdHandler.addLabel(IVexor17Client::CmdReinitPolygons, ui->reinitPolygonsResultLabel,
                          kNoUserValue);
    m_cmdHandler.addLabel(IVexor17Client::CmdResetPolygonStats,
                          m_cmdHandler.createLabel(ui->resetStatsButton), kNoUserValue);

    setPresetButtonsLayout(ui->presetButtonsLayout);
    // Any change of a parameter or command state rechecks which controls are enabled.
    connect(&m_parHandler, SIGNAL(updated()), this, SLOT(doUpdateEnabled()));
    connect(&m_cmdHandler, SIGNAL(updated()), this, SLOT(doUpdateEnabled()));
}

SetPolygonWidget::~SetPolygonWidget()
{
    delete ui;
}

void SetPolygonWidget::setTexts()
{
    ui->addPresetButton->setText(tr("+"));
    QTabWidget *tabs = ui->setPolygonTabWidget;
    tabs->setTabText(tabs->indexOf(ui->areaTab), tr("Area"));
    tabs->setTabText(tabs->indexOf(ui->limitsTab), tr("Limits"));
    tabs->setTabText(tabs->indexOf(ui->extraTab), tr("Extra"));
    ui->pointCountTextLabel->setText(tr("Vertex count"));
    ui->posXminTextLabel->setText(tr("Xmin position, m"));
    ui->posXmaxTextLabel->setText(tr("Xmax position, m"));
    ui->posYminTextLabel->setText(tr("Ymin position, m"));
    ui->posYmaxTextLabel->setText(tr("Ymax position, m"));
    ui->spdXminTextLabel->setText(tr("Xmin speed, m/s"));
    ui->spdXmaxTextLabel->setText(tr("Xmax speed, m/s"));
    ui->spdYminTextLabel->setText(tr("Ymin speed, m/s"));
    ui->spdYmaxTextLabel->setText(tr("Ymax speed, m/s"));
    ui->directionXTextLabel->setText(tr("Direction X"));
    ui->directionYTextLabel->setText(tr("Direction Y"));
    ui->directionXLockLabel->setText(tr("N/S"));
    ui->directionYLockLabel->setText(tr("N/S"));
    ui->priorityTextLabel->setText(tr("Polygon priority"));
    ui->handlingTextLabel->setText(tr("Objects handling"));
    ui->trackingModeTextLabel->setText(tr("    — objects tracking mode"));
    ui->alignToLaneCenterTextLabel->setText(tr("    — align tracks to lane center"));
    ui->countObjectsTextLabel->setText(tr("    — count objects"));
    ui->statsAvgMethodTextLabel->setText(tr("Stat. speed averaging method"));
    ui->statsSampleSizeTextLabel->setText(tr("Stat. speed sample size"));
    ui->extraTabLockLabel->setText(tr("NOT SUPPORTED"));
    ui->reinitPolygonsTextLabel->setText(tr("Apply changes"));
    ui->getPolygonButton->setText(tr("Get from radar"));
    ui->setPolygonButton->setText(tr("Set to radar"));
    ui->resetStatsButton->setText(tr("Reset statistics"));
    ui->setPolygonLockLabel->setText(tr("NOT SUPPORTED"));
    // Texts from the radar never reach these labels; they hold only the panel's own texts.
    ui->setPolygonLockLabel->setTextFormat(Qt::PlainText);
    ui->extraTabLockLabel->setTextFormat(Qt::PlainText);
}

void SetPolygonWidget::setRangesAndItems()
{
    setupSpin(ui->pointCountSpin, kPointCountMin, kPointCountMax, kPointCount);
    setupSpin(ui->posXminSpin, kPositionXMin, kPositionXMax, kPositionStep, kDefaultXMin);
    setupSpin(ui->posXmaxSpin, kPositionXMin, kPositionXMax, kPositionStep, kDefaultXMax);
    setupSpin(ui->posYminSpin, -kPositionYLimit, kPositionYLimit, kPositionStep, kDefaultYMin);
    setupSpin(ui->posYmaxSpin, -kPositionYLimit, kPositionYLimit, kPositionStep, kDefaultYMax);
    setupSpin(ui->spdXminSpin, kSpeedLowMin, kSpeedLowMax, kSpeedStep, kDefaultSpeedXMin);
    setupSpin(ui->spdXmaxSpin, kSpeedHighMin, kSpeedHighMax, kSpeedStep, kDefaultSpeedXMax);
    setupSpin(ui->spdYminSpin, kSpeedLowMin, kSpeedLowMax, kSpeedStep, kDefaultSpeedYMin);
    setupSpin(ui->spdYmaxSpin, kSpeedHighMin, kSpeedHighMax, kSpeedStep, kDefaultSpeedYMax);
    setupSpin(ui->prioritySpin, 0, kPriorityMax, 0);
    // The handling spin keeps the value the form gave it; only its range and step are set here,
    // and onCopyTagChanged may lower the maximum later.
    setupSpin(ui->handlingSpin, 0, kHandlingMax, ui->handlingSpin->value());
    setupSpin(ui->statsSampleSizeSpin, kSampleSizeMin, kSampleSizeMax, kDefaultSampleSize);

    // Both direction combos carry the data 0, 1 and 2; comboData sends the same numbers to the
    // radar and writes them into presets.
    for (AdvancedComboBox *combo : { ui->directionXCombo, ui->directionYCombo }) {
        combo->addItem(tr("both"), 0);
        combo->addItem(tr("outgoing"), 1);
        combo->addItem(tr("oncoming"), 2);
        combo->setCurrentIndexByData(kDefaultDirection);
    }
    // The tracking combo's item data is the value of handling bits 1..0, so every mode maps to
    // exactly one bit pattern and back.
    ui->trackingModeCombo->addItem(tr("Auto"), 0);
    ui->trackingModeCombo->addItem(tr("Track and send"), 1);
    ui->trackingModeCombo->addItem(tr("Track but don't send"), 2);
    ui->trackingModeCombo->addItem(tr("Don't track"), 3);
    ui->trackingModeCombo->setCurrentIndexByData(kDefaultTrackingMode);
    ui->statsAvgMethodCombo->addItem(tr("Cumulative (CA)"), 0);
    ui->statsAvgMethodCombo->addItem(tr("Simple moving (SMA)"), 1);
    ui->statsAvgMethodCombo->addItem(tr("Exponential (EMA)"), 2);
    ui->statsAvgMethodCombo->setCurrentIndexByData(kDefaultAvgMethod);
}

void SetPolygonWidget::onCopyTagChanged()
{
    // Copy tags outside 0..255 are clamped first, so any tag of 8 or above, e.g. 300 -> 255, makes
    // a global panel.
    m_polygonId = uchar(qBound(0, copyTag(), int(kByteMask)));
    showRadarState(IVexor17Client::RadarNoMessages);

    const bool global = isGlobal();
    // On Global the spin holds only the tracking mode bits 1..0 (maximum 3); the other bits travel
    // in m_hiddenHandlingBits.
    ui->handlingSpin->setMaximum(global ? kGlobalHandlingMax : kHandlingMax);

    // Priority, alignment, counting and the enable button belong only to single polygons, and the
    // statistics controls only to Global.
    for (QWidget *widget : { static_cast<QWidget *>(ui->priorityTextLabel),
                             static_cast<QWidget *>(ui->priorityResultLabel),
                             static_cast<QWidget *>(ui->prioritySpin),
                             static_cast<QWidget *>(ui->alignToLaneCenterTextLabel),
                             static_cast<QWidget *>(ui->alignToLaneCenterCheck),
                             static_cast<QWidget *>(ui->countObjectsTextLabel),
                             static_cast<QWidget *>(ui->countObjectsCheck),
                             static_cast<QWidget *>(ui->enablePolygonButton) })
        widget->setVisible(!global);
    for (QWidget *widget : { static_cast<QWidget *>(ui->statsAvgMethodTextLabel),
                             static_cast<QWidget *>(ui->statsAvgMethodResultLabel),
                             static_cast<QWidget *>(ui->statsAvgMethodCombo),
                             static_cast<QWidget *>(ui->statsSampleSizeTextLabel),
                             static_cast<QWidget *>(ui->statsSampleSizeResultLabel),
                             static_cast<QWidget *>(ui->statsSampleSizeSpin),
                             static_cast<QWidget *>(ui->resetStatsButton) })
        widget->setVisible(global);

    // On Global the button names all polygons, and its minimum width is refit to the longer text.
    ui->resetStatsButton->setText(global ? tr("Reset statistics") + tr(" of all polygons")
                                         : tr("Reset statistics"));
    CmdHandler::fitMinimumWidth(ui->resetStatsButton);

    // Global has no area or limits. The tabs are removed before registerParameters reads the tab
    // indexes, so the extra tab is registered at the index it now has.
    QTabWidget *tabs = ui->setPolygonTabWidget;
    if (global) {
        tabs->removeTab(tabs->indexOf(ui->limitsTab));
        tabs->removeTab(tabs->indexOf(ui->areaTab));
    }
    // This must come after m_polygonId is stored, because every command number is folded with it.
    registerParameters();
}

// Binds each parameter id to its result label and tab, and to this polygon's set and get command
// numbers.
void SetPolygonWidget::registerParameters()
{
    QTabWidget *tabs = ui->setPolygonTabWidget;
    if (!isGlobal()) {
        const int area = tabs->indexOf(ui->areaTab);
        const int limits = tabs->indexOf(ui->limitsTab);
        m_parHandler.addLabel(ParamPointCount, ui->pointCountResultLabel, area);
        // Every bound of the rectangle is written in two vertices: both commands show on the
        // bound's label, so that the failure of either one shows there and keeps the panel
        // locked while either is pending.
        m_parHandler.addLabel(ParamPointX0, ui->posXminResultLabel, area);
        m_parHandler.addLabel(ParamPointX1, ui->posXmaxResultLabel, area);
        m_parHandler.addLabel(ParamPointX2, ui->posXmaxResultLabel, area);
        m_parHandler.addLabel(ParamPointX3, ui->posXminResultLabel, area);
        m_parHandler.addLabel(ParamPointY0, ui->posYminResultLabel, area);
        m_parHandler.addLabel(ParamPointY1, ui->posYminResultLabel, area);
        m_parHandler.addLabel(ParamPointY2, ui->posYmaxResultLabel, area);
        m_parHandler.addLabel(ParamPointY3, ui->posYmaxResultLabel, area);
        m_parHandler.addLabel(ParamSpeedXMin, ui->spdXminResultLabel, limits);
        m_parHandler.addLabel(ParamSpeedXMax, ui->spdXmaxResultLabel, limits);
        m_parHandler.addLabel(ParamSpeedYMin, ui->spdYminResultLabel, limits);
        m_parHandler.addLabel(ParamSpeedYMax, ui->spdYmaxResultLabel, limits);
        m_parHandler.addLabel(ParamDirectionX, ui->directionXResultLabel, limits);
        m_parHandler.addLabel(ParamDirectionY, ui->directionYResultLabel, limits);
    }
    const int extra = tabs->indexOf(ui->extraTab);
    m_parHandler.addLabel(ParamPriority, ui->priorityResultLabel, extra);
    m_parHandler.addLabel(ParamHandling, ui->handlingResultLabel, extra);
    m_parHandler.addLabel(ParamAvgMethod, ui->statsAvgMethodResultLabel, extra);
    m_parHandler.addLabel(ParamSampleSize, ui->statsSampleSizeResultLabel, extra);

    using C = IVexor17Client;
    // Registers one parameter under both its set and its get command number, each folded with the
    // param byte.
    const auto add = [this](int setCommand, int getCommand, uchar param, int paramId) {
        m_parHandler.addSetCommand(folded(setCommand, param), paramId);
        m_parHandler.addGetCommand(folded(getCommand, param), paramId);
    };
    // Handling is registered on both panel kinds; Global then adds averaging and sample size and
    // stops.
    add(C::CmdSetPolygonExtraParam, C::CmdGetPolygonExtraParam, ExtraHandling, ParamHandling);
    if (isGlobal()) {
        add(C::CmdSetPolygonExtraParam, C::CmdGetPolygonExtraParam, ExtraAvgMethod, ParamAvgMethod);
        add(C::CmdSetPolygonExtraParam, C::CmdGetPolygonExtraParam, ExtraSampleSize,
            ParamSampleSize);
        return;
    }
    add(C::CmdSetPolygonBasicParam, C::CmdGetPolygonBasicParam, BasicPointCount, ParamPointCount);
    // Vertex i has its X at param i and its Y at PointYOffset + i. For example, vertex 2 uses
    // params 2 and 10, with ids ParamPointX2 and ParamPointY2.
    for (int i = 0; i < kPointCount; ++i) {
        add(C::CmdSetPolygonPointParam, C::CmdGetPolygonPointParam, uchar(i), ParamPointX0 + i);
        add(C::CmdSetPolygonPointParam, C::CmdGetPolygonPointParam, uchar(PointYOffset + i),
            ParamPointY0 + i);
    }
    // Runs for i = 0..5, so basic params 2..7 map onto ids 10..15 in the same order. Both enums
    // must stay consecutive and aligned for this to hold.
    for (int i = 0; i <= BasicDirectionY - BasicSpeedXMin; ++i) {
        add(C::CmdSetPolygonBasicParam, C::CmdGetPolygonBasicParam, uchar(BasicSpeedXMin + i),
            ParamSpeedXMin + i);
    }
    add(C::CmdSetPolygonBasicParam, C::CmdGetPolygonBasicParam, BasicPriority, ParamPriority);
}

// Lets the client combine the command, m_polygonId and param into the number under which
// registerParameters registers the parameter.
int SetPolygonWidget::folded(int command, uchar param) const
{
    return IVexor17Client::polygonCommandNumber(command, m_polygonId, param);
}

// Requires all fifteen value keys (the name key is not checked). Extra keys are allowed and value
// types are not checked here, because applyPreset falls back to 0 and clamps.
bool SetPolygonWidget::isPresetValid(const QJsonObject &preset) const
{
    for (const QString &key :
         { kPointCountKey, kPosXMinKey, kPosXMaxKey, kPosYMinKey, kPosYMaxKey, kSpeedXMinKey,
           kSpeedXMaxKey, kSpeedYMinKey, kSpeedYMaxKey, kDirectionXKey, kDirectionYKey,
           kPriorityKey, kHandlingKey, kAvgMethodKey, kSampleSizeKey }) {
        if (!preset.contains(key))
            return false;
    }
    return true;
}

void SetPolygonWidget::applyPreset(const QJsonObject &preset)
{
    // The vertex count is always reset to kPointCount; the preset's own point_count is never read.
    ui->pointCountSpin->setValue(kPointCount);
    setClamped(ui->posXminSpin, preset.value(kPosXMinKey).toDouble(0.0));
    setClamped(ui->posXmaxSpin, preset.value(kPosXMaxKey).toDouble(0.0));
    setClamped(ui->posYminSpin, preset.value(kPosYMinKey).toDouble(0.0));
    setClamped(ui->posYmaxSpin, preset.value(kPosYMaxKey).toDouble(0.0));
    // A value that is not a number becomes 0.0 and is then clamped; for example, a speed_x_max of
    // 0 shows as 10.
    setClamped(ui->spdXminSpin, preset.value(kSpeedXMinKey).toDouble(0.0));
    setClamped(ui->spdXmaxSpin, preset.value(kSpeedXMaxKey).toDouble(0.0));
    setClamped(ui->spdYminSpin, preset.value(kSpeedYMinKey).toDouble(0.0));
    setClamped(ui->spdYmaxSpin, preset.value(kSpeedYMaxKey).toDouble(0.0));
    ui->directionXCombo->setCurrentIndexByData(
            int(toInteger(preset.value(kDirectionXKey).toVariant())));
    ui->directionYCombo->setCurrentIndexByData(
            int(toInteger(preset.value(kDirectionYKey).toVariant())));
    setClamped(ui->prioritySpin, toInteger(preset.value(kPriorityKey).toVariant()));
    // On Global the handling spin's maximum is 3, so a preset handling of 133 lands as 3.
    setClamped(ui->handlingSpin, toInteger(preset.value(kHandlingKey).toVariant()));
    ui->statsAvgMethodCombo->setCurrentIndexByData(
            int(toInteger(preset.value(kAvgMethodKey).toVariant())));
    setClamped(ui->statsSampleSizeSpin, toInteger(preset.value(kSampleSizeKey).toVariant()));
}

QJsonObject SetPolygonWidget::currentPreset() const
{
    // Every key is written on either panel kind, hidden controls included, so a preset saved from
    // one panel passes isPresetValid on any other. point_count is always kPointCount.
    return QJsonObject{ { kPointCountKey, kPointCount },
                        { kPosXMinKey, ui->posXminSpin->value() },
                        { kPosXMaxKey, ui->posXmaxSpin->value() },
                        { kPosYMinKey, ui->posYminSpin->value() },
                        { kPosYMaxKey, ui->posYmaxSpin->value() },
                        { kSpeedXMinKey, ui->spdXminSpin->value() },
                        { kSpeedXMaxKey, ui->spdXmaxSpin->value() },
                        { kSpeedYMinKey, ui->spdYminSpin->value() },
                        { kSpeedYMaxKey, ui->spdYmaxSpin->value() },
                        { kDirectionXKey, comboData(ui->directionXCombo) },
                        { kDirectionYKey, comboData(ui->directionYCombo) },
                        { kPriorityKey, ui->prioritySpin->value() },
                        { kHandlingKey, ui->handlingSpin->value() },
                        { kAvgMethodKey, comboData(ui->statsAvgMethodCombo) },
                        { kSampleSizeKey, ui->statsSampleSizeSpin->value() } };
}

uchar SetPolygonWidget::polygonId() const
{
    return m_polygonId;
}

bool SetPolygonWidget::isGlobal() const
{
    // Any id from kGlobalId up counts as global, not only 8.
    return m_polygonId >= kGlobalId;
}

bool SetPolygonWidget::isPolygonUsable() const
{
    return m_polygonUsable;
}

bool SetPolygonWidget::areDirectionsSupported() const
{
    return m_directionsSupported;
}

bool SetPolygonWidget::areExtrasSupported() const
{
    return m_extrasSupported;
}

uchar SetPolygonWidget::usageMask() const
{
    return m_usageMask;
}

bool SetPolygonWidget::isUsageKnown() const
{
    return m_usageKnown;
}

QTabWidget *SetPolygonWidget::tabWidget() const
{
    return ui->setPolygonTabWidget;
}

ParHandler *SetPolygonWidget::parHandler()
{
    return &m_parHandler;
}

CmdHandler *SetPolygonWidget::cmdHandler()
{
    return &m_cmdHandler;
}

// Example: 2, 14, 0 gives 2014000, which equals kAllPolygonsVersion; 3000, 0, 0 gives 3000000000,
// which wraps to -1294967296.
int SetPolygonWidget::firmwareVersion(int major, int minor, int patch)
{
    // Computed wide and wrapped to 32 bits, so that absurd numbers from the radar give a
    // number instead of an overflow.
    const qint64 wide = qint64(major) * kVersionMajorFactor + qint64(minor) * kVersionMinorFactor
            + qint64(patch);
    return int(quint32(quint64(wide)));
}

// Flags the parameter's label as changed. The posXmax edit, for one, flags only ParamPointX2,
// which shares its label with ParamPointX1.
void SetPolygonWidget::markChanged(int paramId)
{
    m_parHandler.setState(paramId, ParLabelState::ValueChanged, true, nullptr);
}

void SetPolygonWidget::on_addPresetButton_clicked()
{
    addPreset(currentPreset());
}

void SetPolygonWidget::on_pointCountSpin_valueChanged(int value)
{
    Q_UNUSED(value)
    markChanged(ParamPointCount);
}

void SetPolygonWidget::on_posXminSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamPointX0);
}

void SetPolygonWidget::on_posXmaxSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamPointX2);
}

void SetPolygonWidget::on_posYminSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamPointY1);
}

void SetPolygonWidget::on_posYmaxSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamPointY3);
}

void SetPolygonWidget::on_spdXminSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamSpeedXMin);
}

void SetPolygonWidget::on_spdXmaxSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamSpeedXMax);
}

void SetPolygonWidget::on_spdYminSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamSpeedYMin);
}

void SetPolygonWidget::on_spdYmaxSpin_valueChanged(double value)
{
    Q_UNUSED(value)
    markChanged(ParamSpeedYMax);
}

void SetPolygonWidget::on_directionXCombo_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    markChanged(ParamDirectionX);
}

void SetPolygonWidget::on_directionYCombo_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    markChanged(ParamDirectionY);
}

void SetPolygonWidget::on_prioritySpin_valueChanged(int value)
{
    Q_UNUSED(value)
    markChanged(ParamPriority);
}

void SetPolygonWidget::on_handlingSpin_valueChanged(int value)
{
    // Set while the byte is spread over its controls, so the setHandling calls that those controls
    // trigger do not come back here.
    if (m_handlingGuard)
        return;
    m_handlingGuard = true;
    // Example: 133 (0x85) gives tracking mode 1, with align checked (bit 2) and count checked (bit
    // 7).
    ui->trackingModeCombo->setCurrentIndexByData(value & kTrackingModeMask);
    ui->alignToLaneCenterCheck->setChecked((value & kAlignBit) != 0);
    ui->countObjectsCheck->setChecked((value & kCountBit) != 0);
    markChanged(ParamHandling);
    m_handlingGuard = false;
}

// Replaces bits 1..0 and keeps the rest; for example, 0x85 with mode 3 becomes 0x87.
void SetPolygonWidget::on_trackingModeCombo_currentIndexChanged(int index)
{
    const int mode = ui->trackingModeCombo->itemData(index, Qt::UserRole).toInt();
    setHandling((ui->handlingSpin->value() & (kByteMask & ~kTrackingModeMask))
                | (mode & kTrackingModeMask));
}

// Connected to clicked, not toggled, so only a user click writes the byte; the setChecked calls in
// on_handlingSpin_valueChanged do not.
void SetPolygonWidget::on_alignToLaneCenterCheck_clicked(bool isChecked)
{
    setHandling((isChecked ? kAlignBit : 0)
                | (ui->handlingSpin->value() & (kByteMask & ~kAlignBit)));
}

// Sets or clears bit 7 alone; for example, 0x05 becomes 0x85 when checked.
void SetPolygonWidget::on_countObjectsCheck_clicked(bool isChecked)
{
    setHandling((isChecked ? kCountBit : 0)
                | (ui->handlingSpin->value() & (kByteMask & ~kCountBit)));
}

// Every handling control writes the byte through the spin, whose valueChanged then marks
// ParamHandling; on Global the spin clamps the value to 0..3.
void SetPolygonWidget::setHandling(int value)
{
    ui->handlingSpin->setValue(value);
}

void SetPolygonWidget::on_statsAvgMethodCombo_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    markChanged(ParamAvgMethod);
}

void SetPolygonWidget::on_statsSampleSizeSpin_valueChanged(int value)
{
    Q_UNUSED(value)
    markChanged(ParamSampleSize);
}

void SetPolygonWidget::on_getPolygonButton_clicked()
{
    // A manual get drops any read-back that is still waiting on a set.
    m_readBackPending = false;
    startGet();
    // While the usage mask is unknown the enable button waits for it; a read lost earlier
    // is asked again here, so the button cannot stay dead.
    if (!isGlobal() && !m_usageKnown && !m_playerMode)
        emit getPolygonUsage();
}

// Unchecks the apply indicator, since a get applies nothing, and hides old states before the
// requests go out.
void SetPolygonWidget::startGet()
{
    ui->reinitPolygonsCheck->setChecked(false);
    m_parHandler.hideStates(false);
    m_cmdHandler.hideStates();
    requestValues();
}

void SetPolygonWidget::requestValues()
{
    const uchar id = m_polygonId;
    // Global without extras requests nothing at all.
    if (isGlobal()) {
        if (m_extrasSupported) {
            emit getPolygonExtraParam(id, ExtraHandling);
            emit getPolygonExtraParam(id, ExtraAvgMethod);
            emit getPolygonExtraParam(id, ExtraSampleSize);
        }
        return;
    }
    emit getPolygonBasicParam(id, BasicPointCount);
    // Uses the same vertex order as on_setPolygonButton_clicked.
    for (int i : { 0, 2, 1, 3 }) {
        emit getPolygonPointParam(id, uchar(i));
        emit getPolygonPointParam(id, uchar(PointYOffset + i));
    }
    // Params 2..5 are the four speed limits.
    for (uchar param = BasicSpeedXMin; param <= BasicSpeedYMax; ++param)
        emit getPolygonBasicParam(id, param);
    // Directions, and priority with handling, are requested only when the last firmware info
    // allows them; otherwise their controls keep their current values.
    if (m_directionsSupported) {
        emit getPolygonBasicParam(id, BasicDirectionX);
        emit getPolygonBasicParam(id, BasicDirectionY);
    }
    if (m_extrasSupported) {
        emit getPolygonBasicParam(id, BasicPriority);
        emit getPolygonExtraParam(id, ExtraHandling);
    }
}

void SetPolygonWidget::on_setPolygonButton_clicked()
{
    // The checked apply box shows that this set ends with reinitPolygons.
    ui->reinitPolygonsCheck->setChecked(true);
    m_parHandler.hideStates(false);
    m_cmdHandler.hideStates();
    // Once every command of the set is done, the values are read back (readBackWhenSetDone).
    m_readBackPending = !m_playerMode;

    const uchar id = m_polygonId;
    if (isGlobal()) {
        if (m_extrasSupported) {
            emit setPolygonExtraParam(id, ExtraHandling, QVariant(handlingToSend()));
            emit setPolygonExtraParam(id, ExtraAvgMethod,
                                      QVariant(comboData(ui->statsAvgMethodCombo)));
            emit setPolygonExtraParam(id, ExtraSampleSize,
                                      QVariant(ui->statsSampleSizeSpin->value()));
        }
        // On Global without extras, only the reinit is sent.
        emit reinitPolygons();
        return;
    }

    // The four bounds give the rectangle's vertices: 0 is (xMin, yMin), 1 is (xMax, yMin), 2 is
    // (xMax, yMax) and 3 is (xMin, yMax). With the defaults, vertex 2 is (100, 10).
    const double xMin = ui->posXminSpin->value();
    const double xMax = ui->posXmaxSpin->value();
    const double yMin = ui->posYminSpin->value();
    const double yMax = ui->posYmaxSpin->value();
    // The vertex count is sent as the int of its byte value; the spin's range of 3..8 fits
    // unchanged.
    emit setPolygonBasicParam(id, BasicPointCount,
                              QVariant(int(uchar(ui->pointCountSpin->value()))));
    // Vertices 0, 2, 1, 3 of the rectangle, each X before Y.
    emit setPolygonPointParam(id, 0, xMin);
    emit setPolygonPointParam(id, PointYOffset + 0, yMin);
    emit setPolygonPointParam(id, 2, xMax);
    emit setPolygonPointParam(id, PointYOffset + 2, yMax);
    emit setPolygonPointParam(id, 1, xMax);
    emit setPolygonPointParam(id, PointYOffset + 1, yMin);
    emit setPolygonPointParam(id, 3, xMin);
    emit setPolygonPointParam(id, PointYOffset + 3, yMax);
    emit setPolygonBasicParam(id, BasicSpeedXMin, QVariant(ui->spdXminSpin->value()));
    emit setPolygonBasicParam(id, BasicSpeedXMax, QVariant(ui->spdXmaxSpin->value()));
    emit setPolygonBasicParam(id, BasicSpeedYMin, QVariant(ui->spdYminSpin->value()));
    emit setPolygonBasicParam(id, BasicSpeedYMax, QVariant(ui->spdYmaxSpin->value()));
    if (m_directionsSupported) {
        emit setPolygonBasicParam(id, BasicDirectionX, QVariant(comboData(ui->directionXCombo)));
        emit setPolygonBasicParam(id, BasicDirectionY, QVariant(comboData(ui->directionYCombo)));
    }
    if (m_extrasSupported) {
        emit setPolygonBasicParam(id, BasicPriority, QVariant(ui->prioritySpin->value()));
        emit setPolygonExtraParam(id, ExtraHandling, QVariant(handlingToSend()));
    }
    emit reinitPolygons();
}

// Example on Global: a spin value of 2 with hidden bits 0x84 sends 0x86.
int SetPolygonWidget::handlingToSend() const
{
    return ui->handlingSpin->value() | m_hiddenHandlingBits;
}

void SetPolygonWidget::on_enablePolygonButton_clicked(bool isChecked)
{
    // Passes true to hideStates, whereas get, set and reset pass false.
    m_parHandler.hideStates(true);
    m_cmdHandler.hideStates();
    // Polygon 3 sets or clears bit 0x08. On Global, where the button is hidden, the bit is 0, so
    // the mask stays as received.
    const uchar bit = isGlobal() ? 0 : uchar(1U << m_polygonId);
    // Built on the last received mask; for example, 0x05 checked for polygon 3 gives 0x0D, and
    // unchecking from 0x0D gives 0x05 again.
    const uchar mask = isChecked ? uchar(m_usageMask | bit) : uchar(m_usageMask & ~bit);
    emit setPolygonUsage(mask);
}

void SetPolygonWidget::on_enablePolygonButton_toggled(bool isChecked)
{
    ui->enablePolygonButton->setText(isChecked ? tr("Disable limitations")
                                               : tr("Enable limitations"));
    CmdHandler::fitMinimumWidth(ui->enablePolygonButton);
}

void SetPolygonWidget::on_resetStatsButton_clicked()
{
    m_parHandler.hideStates(false);
    m_cmdHandler.hideStates();
    // Global resets every polygon with mask 255; polygon 5 sends 0x20.
    emit resetPolygonStats(isGlobal() ? kAllPolygonsMask : uchar(1U << m_polygonId));
}

void SetPolygonWidget::resizeEvent(QResizeEvent *event)
{
    PresetedWidget::resizeEvent(event);
    // After each resize, keeps the add-preset button as tall as the get button's size hint.
    fitAddPresetButton(ui->addPresetButton, ui->getPolygonButton->minimumSizeHint().height());
}
