/*
 * Runs the lane-configuration window around its own LanesConfigSetter. A show by the program fills
 * the count spin and the user-count label from the setter's configured lane count, resets the
 * setter and enables the controls. Each of the two buttons resets the setter, binds the result
 * labels of its own commands, starts the setter in its mode and disables the controls. The
 * setter's finished signal first swaps the two footnotes for a closing note and later closes the
 * window. Closing at any time aborts the setter.
 */
#include "lanesconfigwidget.h"
#include "ui_lanesconfigwidget.h"

#include "lanesconfigsetter.h"

#include <QCloseEvent>
#include <QFont>
#include <QShowEvent>

namespace {

constexpr int kBoldWeight = 75;
// The operator may ask the radar to detect from 1 to 9 lanes.
constexpr int kMinLanesToDetect = 1;
constexpr int kMaxLanesToDetect = 9;

} // namespace

LanesConfigWidget::LanesConfigWidget(QWidget *parent)
    : StandaloneWidget(parent),
      m_setter(new LanesConfigSetter(nullptr)),
      m_ui(new Ui::LanesConfigWidget)
{
    m_ui->setupUi(this);
    keepWindowMargins(m_ui->lanesConfigWidgetLayout);
    QFont boldFont = font();
    boldFont.setWeight(kBoldWeight);
    m_ui->settingFinishedLabel->setFont(boldFont);

    m_ui->autoDetectedLanesBox->setTitle(tr(" Detect lanes automatically *   "));
    m_ui->userDefinedLanesBox->setTitle(tr(" Configure lanes manually **   "));
    m_ui->lanesAutoTotalCountTextLabel->setText(tr("Number of lanes to detect"));
    m_ui->lanesBeginAutoDetectTextLabel->setText(tr("Begin lanes auto-detection"));
    m_ui->lanesUserTotalCountTextLabel->setText(tr("Configured number of lanes"));
    m_ui->lanesClearUserDefinedTextLabel->setText(tr("Clear user configuration"));
    m_ui->lanesApplyUserDefinedTextLabel->setText(tr("Apply user configuration"));
    m_ui->setAndBeginAutoDetectButton->setText(tr("Set and begin auto-detection"));
    m_ui->setAndApplyUserConfigButton->setText(tr("Set and apply user lanes configuration"));
    m_ui->autoDetectInfoLabel->setText(
            tr("* Auto-detection process lasts 24 hours, with the first rough results available 1 "
               "hour after beginning."));
    m_ui->userConfigInfoLabel->setText(
            tr("** User lanes configuration is determined by the traffic scheme specified in the "
               "'View' menu."));

    m_ui->lanesAutoTotalCountSpin->setRange(kMinLanesToDetect, kMaxLanesToDetect);
    m_ui->lanesAutoTotalCountSpin->setSingleStep(1);
    m_setter->setProgressBars(m_ui->marksProgress, m_ui->paramsProgress);
    connect(m_setter.get(), SIGNAL(finished(bool, bool)), this,
            SLOT(onSettingFinished(bool, bool)));
}

LanesConfigWidget::~LanesConfigWidget() = default;

LanesConfigSetter *LanesConfigWidget::setter() const
{
    return m_setter.get();
}

void LanesConfigWidget::setControlsEnabled(bool value)
{
    m_ui->lanesAutoTotalCountSpin->setEnabled(value);
    m_ui->setAndBeginAutoDetectButton->setEnabled(value);
    m_ui->setAndApplyUserConfigButton->setEnabled(value);
}

void LanesConfigWidget::showEvent(QShowEvent *event)
{
    // Restored by the window system: the procedure and the labels stay.
    if (event->spontaneous())
        return;
    StandaloneWidget::showEvent(event);
    m_ui->settingFinishedLabel->hide();
    m_ui->autoDetectInfoLabel->show();
    m_ui->userConfigInfoLabel->show();
    // The spin and the label both show the setter's count as it is before the reset below.
    m_ui->lanesAutoTotalCountSpin->setValue(m_setter->lanesTotalCount());
    m_ui->lanesUserTotalCountValueLabel->setText(QString::number(m_setter->lanesTotalCount()));
    m_setter->reset();
    setControlsEnabled(true);
}

void LanesConfigWidget::closeEvent(QCloseEvent *event)
{
    m_setter->abort();
    StandaloneWidget::closeEvent(event);
}

void LanesConfigWidget::on_setAndBeginAutoDetectButton_clicked()
{
    // The reset comes before the labels are bound, so each run starts from a reset setter,
    // whichever button ran before.
    m_setter->reset();
    // The auto procedure binds result labels only, with no value label, since its count is taken
    // from the spin.
    m_setter->setItemLabels(LanesConfigSetter::KindTotalCount, m_ui->lanesAutoTotalCountResultLabel,
                            nullptr);
    m_setter->setItemLabels(LanesConfigSetter::KindBeginAutoDetection,
                            m_ui->lanesBeginAutoDetectResultLabel, nullptr);
    // false selects automatic detection with the spin's count. The other button passes true and 0
    // to select the user configuration.
    m_setter->start(false, m_ui->lanesAutoTotalCountSpin->value());
    // The controls stay disabled after the procedure ends, because only a new show enables them
    // again.
    setControlsEnabled(false);
}

void LanesConfigWidget::on_setAndApplyUserConfigButton_clicked()
{
    m_setter->reset();
    // Unlike the auto procedure, the count row here also binds the value label that showEvent
    // filled from the setter's count.
    m_setter->setItemLabels(LanesConfigSetter::KindTotalCount, m_ui->lanesUserTotalCountResultLabel,
                            m_ui->lanesUserTotalCountValueLabel);
    m_setter->setItemLabels(LanesConfigSetter::KindClearUserConfig,
                            m_ui->lanesClearUserDefinedResultLabel, nullptr);
    m_setter->setItemLabels(LanesConfigSetter::KindApplyUserConfig,
                            m_ui->lanesApplyUserDefinedResultLabel, nullptr);
    m_setter->start(true, 0);
    setControlsEnabled(false);
}

void LanesConfigWidget::onSettingFinished(bool isReadyToClose, bool isSucceeded)
{
    // A finished signal with isReadyToClose closes the window. One without it only writes the
    // closing note.
    if (isReadyToClose) {
        close();
        return;
    }
    m_ui->settingFinishedLabel->setText(
            QStringLiteral("%1. %2.").arg(isSucceeded ? tr("All done") : tr("Failed"),
                                          tr("This window will close automatically soon")));
    // showEvent reverses these three steps, hiding the note and showing both footnotes again.
    m_ui->autoDetectInfoLabel->hide();
    m_ui->userConfigInfoLabel->hide();
    m_ui->settingFinishedLabel->show();
}
