/*
 * Runs the device-commands panel: it turns clicks on buttons and menu entries into command signals
 * and keeps the controls in step with the radar. Every send goes through sendCommand or
 * sendSwitch, which first hide the label states of the previous command. The radar's reports
 * record the last confirmed state of each switch, and showCommandState puts a switch back to that
 * state when its command fails. m_cmdHandler follows the command labels, and together with
 * showRadarState it drives doUpdateEnabled. m_ownInfoRequests decides which info-command states
 * are the panel's own.
 */
#include "sendcommandswidget.h"
#include "ui_sendcommandswidget.h"

#include "cmdstatelabel.h"
#include "ivexor17client.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QLayout>
#include <QVariant>

namespace {

// These tab indices go to addLabel with each label. showCommandState later uses a non-negative out
// value from the handler as the index of the tab to bring forward.
constexpr int kBasicTab = 0;
constexpr int kObjectsTab = 1;
// These are the bytes sent with switch commands. The transmitter button sends kSwitchOff when
// checked, while the demo-objects button sends kSwitchOn when checked.
constexpr uchar kSwitchOn = 1;
constexpr uchar kSwitchOff = 0;

} // namespace

// The action group is parented to m_objectsModeMenu, which works only because the menu is declared
// before the group, so the menu is constructed first. The group is destroyed with the menu.
SendCommandsWidget::SendCommandsWidget(QWidget *parent)
    : GroupedWidget(parent),
      m_cmdHandler(nullptr),
      m_deviceInfoMenu(nullptr),
      m_objectsModeMenu(nullptr),
      m_imitatorModeMenu(nullptr),
      m_objectsModeGroup(new QActionGroup(&m_objectsModeMenu)),
      ui(new Ui::SendCommandsWidget)
{
    ui->setupUi(this);
    // A parent means the panel is embedded, so the form's own outer margins are dropped.
    if (parent)
        ui->sendCommandsWidgetLayout->setContentsMargins(0, 0, 0, 0);

    // The action's data holds the command number that onGetDeviceInfoMenuActionClicked sends.
    m_deviceInfoMenu.addAction(tr("Hardware info"), this, SLOT(onGetDeviceInfoMenuActionClicked()))
            ->setData(QVariant(int(IVexor17Client::CmdGetHardwareInfo)));
    m_deviceInfoMenu.addAction(tr("Firmware info"), this, SLOT(onGetDeviceInfoMenuActionClicked()))
            ->setData(QVariant(int(IVexor17Client::CmdGetFirmwareInfo)));
    connect(&m_deviceInfoMenu, SIGNAL(aboutToHide()), this, SLOT(onGetDeviceInfoMenuAboutToHide()));

    // The type names are reused so the high-accuracy entries read, for example, "Imitator, type 1,
    // high accuracy".
    const QString type1 = tr("Imitator, type 1");
    const QString type2 = tr("Imitator, type 2");
    const QString highAccuracy = tr("high accuracy");
    const QString joined = QStringLiteral("%1, %2");
    m_imitatorModeMenu.addAction(type1, this, SLOT(onImitatorModeMenuActionClicked()))
            ->setData(QVariant(int(ImitatorMode::Type1)));
    m_imitatorModeMenu.addAction(type2, this, SLOT(onImitatorModeMenuActionClicked()))
            ->setData(QVariant(int(ImitatorMode::Type2)));
    m_imitatorModeMenu.addSeparator();
    m_imitatorModeMenu
            .addAction(joined.arg(type1, highAccuracy), this,
                       SLOT(onImitatorModeMenuActionClicked()))
            ->setData(QVariant(int(ImitatorMode::Type1HighAccuracy)));
    m_imitatorModeMenu
            .addAction(joined.arg(type2, highAccuracy), this,
                       SLOT(onImitatorModeMenuActionClicked()))
            ->setData(QVariant(int(ImitatorMode::Type2HighAccuracy)));
    connect(&m_imitatorModeMenu, SIGNAL(aboutToHide()), this,
            SLOT(onImitatorModeMenuAboutToHide()));

    // Because the group is exclusive, checking one mode unchecks the other two, so the menu marks
    // at most one mode.
    m_objectsModeGroup->setExclusive(true);
    const struct
    {
        QString text;
        uchar mode;
    } objectsModes[] = {
        { tr("Tracked road objects issuing mode"), ObjectsMode::TrackedObjects },
        { tr("Raw object points issuing mode"), ObjectsMode::RawObjectPoints },
        { tr("Both tracked and raw objects issuing mode"), ObjectsMode::TrackedAndRawObjects },
    };
    // Each action's data holds its mode byte. checkObjectsModeAction finds the action to mark by
    // comparing this data with a reported mode.
    for (const auto &entry : objectsModes) {
        QAction *action = m_objectsModeMenu.addAction(entry.text, this,
                                                      SLOT(onObjectsModeMenuActionClicked()));
        action->setData(QVariant(int(entry.mode)));
        action->setCheckable(true);
        m_objectsModeGroup->addAction(action);
    }
    connect(&m_objectsModeMenu, SIGNAL(aboutToHide()), this, SLOT(onObjectsModeMenuAboutToHide()));

    // The check state of these three buttons mirrors the radar's switch state. Their toggled slots
    // rename them to match.
    ui->switchTransmitterButton->setCheckable(true);
    ui->imitatorModeButton->setCheckable(true);
    ui->fakeObjectsModeButton->setCheckable(true);

    ui->sendCommandsTabWidget->setTabText(kBasicTab, tr("Basic"));
    ui->sendCommandsTabWidget->setTabText(kObjectsTab, tr("Objects"));

    ui->getDeviceInfoButton->setText(tr("Get device info"));
    ui->selfDiagnosticsButton->setText(tr("Run self-diagnosis"));
    // The starting text matches the unchecked state, because toggled fires only on a change.
    ui->switchTransmitterButton->setText(tr("Switch transmitter %1").arg(tr("off")));
    ui->imitatorModeButton->setText(tr("Go to 'verification' mode"));
    ui->objectsModeButton->setText(tr("Switch objects issuing mode"));
    ui->fakeObjectsModeButton->setText(tr("Go to 'demo objects' mode"));

    // Both info commands come from one button, so they share one label.
    CmdStateLabel *infoLabel = m_cmdHandler.createLabel(ui->getDeviceInfoButton);
    m_cmdHandler.addLabel(IVexor17Client::CmdGetHardwareInfo, infoLabel, kBasicTab);
    m_cmdHandler.addLabel(IVexor17Client::CmdGetFirmwareInfo, infoLabel, kBasicTab);
    m_cmdHandler.addLabel(IVexor17Client::CmdSelfDiagnostics,
                          m_cmdHandler.createLabel(ui->selfDiagnosticsButton), kBasicTab);
    m_cmdHandler.addLabel(IVexor17Client::CmdSetTransmitterState,
                          m_cmdHandler.createLabel(ui->switchTransmitterButton), kBasicTab);
    m_cmdHandler.addLabel(IVexor17Client::CmdSetImitatorMode,
                          m_cmdHandler.createLabel(ui->imitatorModeButton), kObjectsTab);
    m_cmdHandler.addLabel(IVexor17Client::CmdSetObjectsMode,
                          m_cmdHandler.createLabel(ui->objectsModeButton), kObjectsTab);
    m_cmdHandler.addLabel(IVexor17Client::CmdSetFakeObjectsMode,
                          m_cmdHandler.createLabel(ui->fakeObjectsModeButton), kObjectsTab);
    // Every change in the handler's pending states re-evaluates whether the panel is enabled.
    connect(&m_cmdHandler, SIGNAL(updated()), this, SLOT(doUpdateEnabled()));
    // Only these two commands are filtered by takeOwnCommandState, and their counts start at zero.
    m_ownInfoRequests.insert(IVexor17Client::CmdGetHardwareInfo, 0);
    m_ownInfoRequests.insert(IVexor17Client::CmdGetFirmwareInfo, 0);

    // The controls and labels start out through the same path as any later radar state.
    showRadarState(IVexor17Client::RadarNoMessages);
}

SendCommandsWidget::~SendCommandsWidget()
{
    delete ui;
}

void SendCommandsWidget::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
}

void SendCommandsWidget::showRadarState(int state)
{
    m_working = IVexor17Client::isWorking(state);
    m_cmdHandler.showRadarState(state);
    // Once the radar stops working, no state will end a request still in flight. Its count would
    // stay above zero and let a later request from the client show on the panel.
    if (!m_working) {
        // Their states are not followed any more.
        for (int &requests : m_ownInfoRequests)
            requests = 0;
    }
    // A ready radar keeps the switches as they are, and only the enabled state is re-evaluated.
    if (IVexor17Client::isReady(state)) {
        doUpdateEnabled();
        return;
    }

    // Hiding an open menu ends its exec loop, so no choice can be made after the radar is gone.
    m_deviceInfoMenu.hide();
    m_lastTransmitterOff = false;
    ui->switchTransmitterButton->setChecked(false);
    m_imitatorModeMenu.hide();
    // Player mode keeps the imitator and objects modes, because these are set locally through the
    // fake signals.
    if (!m_playerMode) {
        m_lastImitatorMode = ImitatorMode::Off;
        ui->imitatorModeButton->setChecked(false);
    }
    m_objectsModeMenu.hide();
    if (!m_playerMode) {
        m_lastObjectsMode = ObjectsMode::TrackedObjects;
        checkObjectsModeAction(ObjectsMode::TrackedObjects);
    }
    m_lastFakeObjectsMode = false;
    ui->fakeObjectsModeButton->setChecked(false);
    m_cmdHandler.hideStates();
}

// States pass only while the radar works and the command is the panel's own. A false return from
// the handler stops here.
void SendCommandsWidget::showCommandState(int command, int state, int error)
{
    if (!m_working || !takeOwnCommandState(command, state))
        return;
    int value = -1;
    if (!m_cmdHandler.showCommandState(command, state, error, &value))
        return;
    if (value >= 0)
        ui->sendCommandsTabWidget->setCurrentIndex(value);
    // Only a failure reverts a switch. For example, if the transmitter is on and the operator
    // clicks, the button becomes checked; when the command then fails, setChecked(false) unchecks
    // it and toggled renames it back.
    if (state != IVexor17Client::CommandFailed)
        return;
    switch (command) {
    case IVexor17Client::CmdSetTransmitterState:
        ui->switchTransmitterButton->setChecked(m_lastTransmitterOff);
        break;
    case IVexor17Client::CmdSetImitatorMode:
        ui->imitatorModeButton->setChecked(m_lastImitatorMode != ImitatorMode::Off);
        break;
    case IVexor17Client::CmdSetObjectsMode: checkObjectsModeAction(m_lastObjectsMode); break;
    case IVexor17Client::CmdSetFakeObjectsMode:
        ui->fakeObjectsModeButton->setChecked(m_lastFakeObjectsMode);
        break;
    default: break;
    }
}

void SendCommandsWidget::showTransmitterState(bool isEnabled)
{
    // For the transmitter button, checked means the transmitter is off.
    m_lastTransmitterOff = !isEnabled;
    ui->switchTransmitterButton->setChecked(m_lastTransmitterOff);
}

void SendCommandsWidget::showImitatorMode(uchar mode)
{
    m_lastImitatorMode = mode;
    ui->imitatorModeButton->setChecked(mode != ImitatorMode::Off);
}

void SendCommandsWidget::showObjectsMode(uchar mode)
{
    m_lastObjectsMode = mode;
    checkObjectsModeAction(mode);
}

void SendCommandsWidget::showFakeObjectsMode(bool isEnabled)
{
    m_lastFakeObjectsMode = isEnabled;
    ui->fakeObjectsModeButton->setChecked(isEnabled);
}

void SendCommandsWidget::on_getDeviceInfoButton_clicked()
{
    ui->getDeviceInfoButton->setText(tr("Choose info type"));
    // exec blocks until the menu closes. onGetDeviceInfoMenuAboutToHide then restores the button
    // text.
    m_deviceInfoMenu.exec(QCursor::pos());
}

void SendCommandsWidget::on_selfDiagnosticsButton_clicked()
{
    sendCommand(IVexor17Client::CmdSelfDiagnostics);
}

void SendCommandsWidget::on_switchTransmitterButton_clicked(bool isChecked)
{
    // The click has toggled the button already: checked asks for "off".
    sendSwitch(IVexor17Client::CmdSetTransmitterState, isChecked ? kSwitchOff : kSwitchOn);
}

void SendCommandsWidget::on_switchTransmitterButton_toggled(bool isChecked)
{
    ui->switchTransmitterButton->setText(
            tr("Switch transmitter %1").arg(isChecked ? tr("on") : tr("off")));
    CmdHandler::fitMinimumWidth(ui->switchTransmitterButton);
}

void SendCommandsWidget::on_imitatorModeButton_clicked(bool isChecked)
{
    // A checked argument means the click found the imitator off. An unchecked argument means it
    // was on and should go to Off.
    if (isChecked) {
        // The imitator was off: the menu chooses its type, the button itself
        // sends nothing and stays unchecked until a type is chosen.
        ui->imitatorModeButton->setChecked(false);
        ui->imitatorModeButton->setText(tr("Choose imitator type"));
        m_imitatorModeMenu.exec(QCursor::pos());
        return;
    }
    if (m_playerMode)
        emit fakeImitatorMode(ImitatorMode::Off);
    else
        sendSwitch(IVexor17Client::CmdSetImitatorMode, ImitatorMode::Off);
}

void SendCommandsWidget::on_imitatorModeButton_toggled(bool isChecked)
{
    ui->imitatorModeButton->setText(isChecked ? tr("Go to 'regular' mode")
                                              : tr("Go to 'verification' mode"));
    CmdHandler::fitMinimumWidth(ui->imitatorModeButton);
}

void SendCommandsWidget::on_objectsModeButton_clicked()
{
    ui->objectsModeButton->setText(tr("Choose objects issuing mode"));
    m_objectsModeMenu.exec(QCursor::pos());
}

void SendCommandsWidget::on_fakeObjectsModeButton_clicked(bool isChecked)
{
    sendSwitch(IVexor17Client::CmdSetFakeObjectsMode, isChecked ? kSwitchOn : kSwitchOff);
}

void SendCommandsWidget::on_fakeObjectsModeButton_toggled(bool isChecked)
{
    ui->fakeObjectsModeButton->setText(isChecked ? tr("Go to 'real objects' mode")
                                                 : tr("Go to 'demo objects' mode"));
    CmdHandler::fitMinimumWidth(ui->fakeObjectsModeButton);
}

void SendCommandsWidget::onGetDeviceInfoMenuActionClicked()
{
    QAction *action = senderAction();
    // The panel may have been disabled while the modal menu was open, so a late choice is dropped.
    if (!action || !isEnabled())
        return;
    sendCommand(action->data().toInt());
}

void SendCommandsWidget::onGetDeviceInfoMenuAboutToHide()
{
    ui->getDeviceInfoButton->setText(tr("Get device info"));
}

void SendCommandsWidget::onImitatorModeMenuActionClicked()
{
    QAction *action = senderAction();
    if (!action || !isEnabled())
        return;
    const uchar mode = uchar(action->data().toUInt());
    // The button is checked before the send. If the command fails, showCommandState resets it from
    // m_lastImitatorMode.
    ui->imitatorModeButton->setChecked(true);
    if (m_playerMode)
        emit fakeImitatorMode(mode);
    else
        sendSwitch(IVexor17Client::CmdSetImitatorMode, mode);
}

void SendCommandsWidget::onImitatorModeMenuAboutToHide()
{
    ui->imitatorModeButton->setText(tr("Go to 'verification' mode"));
}

void SendCommandsWidget::onObjectsModeMenuActionClicked()
{
    QAction *action = senderAction();
    if (!action)
        return;
    if (!isEnabled()) {
        // The exclusive group has checked the choice already; it is not sent,
        // so the mark goes back to where it was.
        markObjectsModeAction(m_shownObjectsModeAction);
        return;
    }
    // The mark the operator now sees becomes the one an ignored choice returns to.
    m_shownObjectsModeAction = action;
    const uchar mode = uchar(action->data().toUInt());
    if (m_playerMode)
        emit fakeObjectsMode(mode);
    else
        sendSwitch(IVexor17Client::CmdSetObjectsMode, mode);
}

void SendCommandsWidget::onObjectsModeMenuAboutToHide()
{
    ui->objectsModeButton->setText(tr("Switch objects issuing mode"));
}

void SendCommandsWidget::doUpdateEnabled()
{
    // Any pending state locks the panel; otherwise it is enabled exactly while the radar works.
    GroupedWidget::setEnabled(m_cmdHandler.hasPendingStates() ? false : m_working);
}

void SendCommandsWidget::checkObjectsModeAction(uchar mode)
{
    const QList<QAction *> actions = m_objectsModeGroup->actions();
    for (QAction *action : actions) {
        if (action->data().toUInt() == mode) {
            markObjectsModeAction(action);
            return;
        }
    }
}

void SendCommandsWidget::markObjectsModeAction(QAction *action)
{
    if (!action)
        return;
    // The exclusive group unchecks whichever action was marked before.
    action->setChecked(true);
    m_shownObjectsModeAction = action;
}

void SendCommandsWidget::sendCommand(int command)
{
    // The hardware and firmware counters are raised only for these two commands. Other commands
    // pass through without counting.
    m_cmdHandler.hideStates();
    // Counted before the emission: the client reports the command queued from inside it.
    const auto own = m_ownInfoRequests.find(command);
    if (own != m_ownInfoRequests.end())
        ++own.value();
    emit commandWithNoArgs(command);
}

bool SendCommandsWidget::takeOwnCommandState(int command, int state)
{
    // For example, one panel request for firmware info gives a count of 1. Its Queued and
    // InProgress states pass, and Done brings the count back to 0. A later firmware request made
    // by the client itself then returns false here.
    const auto own = m_ownInfoRequests.find(command);
    // The panel's other commands come from the panel only.
    if (own == m_ownInfoRequests.end())
        return true;
    if (own.value() == 0)
        return false;
    if (state == IVexor17Client::CommandDone || state == IVexor17Client::CommandFailed
        || state == IVexor17Client::CommandCancelled)
        --own.value();
    return true;
}

void SendCommandsWidget::sendSwitch(int command, uchar mode)
{
    // Switch commands are not counted, so their states always pass takeOwnCommandState.
    m_cmdHandler.hideStates();
    emit switchCommand(command, mode);
}

QAction *SendCommandsWidget::senderAction() const
{
    // The result is null when the slot is called directly or the sender is not an action, and the
    // callers return early in that case.
    return qobject_cast<QAction *>(sender());
}
