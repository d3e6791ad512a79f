/*
 * Builds the save-and-restart panel in code as a vertical layout with two buttons, and follows
 * their commands through a command handler that attaches a state label to each button. Each button
 * hides the old states and emits its command with no arguments. Radar states set the ready and
 * working flags. Command states reach the handler only while the radar is ready. The handler's
 * updated signal makes the panel decide again what is enabled.
 */
#include "saveandrestartwidget.h"

#include "cmdstatelabel.h"
#include "ivexor17client.h"

#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormSpacing = 8;
constexpr int kFormMargin = 8;
constexpr int kNoUserValue = -1;

} // namespace

SaveAndRestartWidget::SaveAndRestartWidget(QWidget *parent)
    : GroupedWidget(parent)
{
    setupForm();
    // Embedded in a parent, the panel drops its own margins. Standing alone, it keeps the form's
    // 8-pixel margins.
    if (parent)
        m_form->saveAndRestartWidgetLayout->setContentsMargins(0, 0, 0, 0);

    m_form->saveToFlashButton->setText(tr("Save params to flash and restart radar"));
    m_form->restartRadarButton->setText(tr("Restart radar without saving params"));

    // The command codes key the labels, so command states that come back under these codes reach
    // the label of the matching button.
    m_cmdHandler.addLabel(IVexor17Client::CmdSaveToFlash,
                          m_cmdHandler.createLabel(m_form->saveToFlashButton), kNoUserValue);
    m_cmdHandler.addLabel(IVexor17Client::CmdRestart,
                          m_cmdHandler.createLabel(m_form->restartRadarButton), kNoUserValue);
    connect(&m_cmdHandler, SIGNAL(updated()), this, SLOT(doUpdateEnabled()));

    showRadarState(IVexor17Client::RadarNoMessages);
}

SaveAndRestartWidget::~SaveAndRestartWidget() = default;

void SaveAndRestartWidget::setupForm()
{
    // The form struct is created first, then the layout and buttons as children of this widget,
    // which owns them.
    m_form = std::make_unique<Form>();
    // An object name set before setup is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SaveAndRestartWidget"));

    Form &form = *m_form;
    form.saveAndRestartWidgetLayout = new QVBoxLayout(this);
    form.saveAndRestartWidgetLayout->setObjectName(QStringLiteral("saveAndRestartWidgetLayout"));
    form.saveAndRestartWidgetLayout->setSpacing(kFormSpacing);
    form.saveAndRestartWidgetLayout->setContentsMargins(kFormMargin, kFormMargin, kFormMargin,
                                                        kFormMargin);

    form.saveToFlashButton = new QPushButton(this);
    form.saveToFlashButton->setObjectName(QStringLiteral("saveToFlashButton"));
    form.saveAndRestartWidgetLayout->addWidget(form.saveToFlashButton);

    form.restartRadarButton = new QPushButton(this);
    form.restartRadarButton->setObjectName(QStringLiteral("restartRadarButton"));
    form.saveAndRestartWidgetLayout->addWidget(form.restartRadarButton);

    setTabOrder(form.saveToFlashButton, form.restartRadarButton);
    // The object names set above let this call connect the on_..._clicked slots to the two
    // buttons.
    QMetaObject::connectSlotsByName(this);
}

void SaveAndRestartWidget::showRadarState(int state)
{
    // Ready and working are kept apart: the save button needs working, and the panel as a whole
    // needs ready.
    m_ready = IVexor17Client::isReady(state);
    m_working = IVexor17Client::isWorking(state);
    if (m_ready) {
        doUpdateEnabled();
        return;
    }
    // The handler clears pending labels whenever the radar is not working;
    // the panel follows its commands while the radar is busy too, so it asks
    // the handler only when the radar is not ready.
    m_cmdHandler.showRadarState(state);
    m_cmdHandler.hideStates();
}

void SaveAndRestartWidget::showCommandState(int command, int state, int error)
{
    if (m_ready)
        m_cmdHandler.showCommandState(command, state, error);
}

void SaveAndRestartWidget::on_saveToFlashButton_clicked()
{
    m_cmdHandler.hideStates();
    emit commandWithNoArgs(IVexor17Client::CmdSaveToFlash);
}

void SaveAndRestartWidget::on_restartRadarButton_clicked()
{
    m_cmdHandler.hideStates();
    emit commandWithNoArgs(IVexor17Client::CmdRestart);
}

void SaveAndRestartWidget::doUpdateEnabled()
{
    // The save button follows working alone. Disabling the whole panel still disables it while
    // states are pending or the radar is not ready.
    m_form->saveToFlashButton->setEnabled(m_working);
    GroupedWidget::setEnabled(m_cmdHandler.hasPendingStates() ? false : m_ready);
}
