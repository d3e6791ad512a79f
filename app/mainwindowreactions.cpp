// What the window does when something happens: menu actions, settings
// applied from the work profile, client notifications and window events.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "collapsiblegroupbox.h"
#include "ivexor17client.h"
#include "selfdiagnosticsmessagebox.h"
#include "standalonewidget.h"
#include "vexor17version.h"
#include "windowcentering.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabWidget>

namespace {

// Turns menu actions, window events and radar-client notifications into requests to the
// work-profile store, and applies what the store sends back. Slots named on…Triggered emit a
// change signal. The wiring rows carry that signal to the store and carry the store's matching
// signal back to a do… slot, which updates fields such as m_controlVisible, m_protocolVersion or
// m_rawObjectsGrowth and the menu check marks. The radar state and the m_wait… flags decide which
// client results open a message box. While m_applyingProfile is set, reconnecting waits and the
// layout is redone in doFinishApplyingProfile.
constexpr int kHardwareInfoCommand = 1;
constexpr int kFirmwareInfoCommand = 2;
constexpr int kSelfDiagnosticsCommand = 3;
// updateImitatorTitle reads these modes: 1 and 5 get the "type 1" suffix, 2 and 6 get the "type 2"
// suffix, and any other mode gets no suffix.
constexpr quint8 kImitatorType1 = 1;
constexpr quint8 kImitatorType2 = 2;
constexpr quint8 kImitatorType1Accurate = 5;
constexpr quint8 kImitatorType2Accurate = 6;

// Joins two texts with an em dash. windowTitleFor puts the profile name second, while
// doStartApplyingProfile puts the program title first.
const QString kTitleFormat = QStringLiteral("%1 \u2014 %2");

} // namespace

QString MainWindow::windowTitleFor(const QString &name) const
{
    // Uses m_profileName as doStartApplyingProfile last set it: for name "Radar server" and
    // profile "Main" this gives "Radar server — Main".
    return kTitleFormat.arg(name, m_profileName);
}

QString MainWindow::standaloneTitle(int id) const
{
    switch (id) {
    case ControlHistory: return tr("Objects history");
    case ControlPolygonStats: return tr("Polygon statistics");
    case ControlProjection: return tr("Projecting to video");
    // Ids that have no tool window get an empty title; doSetControlVisible asks only for the three
    // ids above.
    default: return QString();
    }
}

void MainWindow::showPlainMessage(int icon, const QString &title, const QString &text)
{
    // Texts shown here may come from the radar or the server: plain text only.
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text, QMessageBox::Ok, this);
    // Without PlainText, Qt's automatic detection could render markup found in a text from outside
    // the program.
    box.setTextFormat(Qt::PlainText);
    // exec() runs a nested event loop until the box closes, so queued slots such as the result
    // handlers below can run while it is open.
    box.exec();
}

void MainWindow::checkFirstActionWithData(QActionGroup *group, int value, bool checked)
{
    if (!group)
        return;
    // Changes only the first action whose data equals value. Separators and actions without data
    // are skipped, and later actions with the same data keep their state.
    const QList<QAction *> actions = group->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == value) {
            // doSetControlVisible passes the control's visibility here, so hiding a control also
            // unticks its action.
            action->setChecked(checked);
            return;
        }
    }
    // No action stands for this value: an exclusive group must not keep
    // showing the previous choice.
    if (group->isExclusive()) {
        if (QAction *current = group->checkedAction()) {
            // Exclusivity is lifted only for the untick and then restored, so the group is left
            // with no checked action.
            group->setExclusive(false);
            current->setChecked(false);
            group->setExclusive(true);
        }
    }
}

void MainWindow::on_setPolygonTabWidget_currentChanged(int index)
{
    // The tab index becomes the polygon id; -1, which means there is no current tab, wraps to 255
    // in the cast.
    emit activePolygonIdChanged(static_cast<quint8>(index));
}

void MainWindow::onSwitchProfileTriggered()
{
    m_workProfileWidget->showStandalone(true, this, tr("Switch work profile"));
}

void MainWindow::onProtocolVersionTriggered(QAction *action)
{
    // Each protocol action carries its version number as data; a null action is ignored.
    if (action)
        emit protocolVersionChanged(action->data().toInt());
}

void MainWindow::onControlVisibleTriggered(QAction *action)
{
    // The action's data is the control id, and its new check state is the wanted visibility.
    if (action)
        emit controlVisibleChanged(action->data().toInt(), action->isChecked());
}

void MainWindow::onControlCollapsedChanged(bool value)
{
    // sender() is the collapsible box whose clicked signal is wired here. If this is called
    // directly rather than through a signal, there is no sender.
    emit controlCollapsedChanged(controlIdOf(qobject_cast<QWidget *>(sender())), value);
}

void MainWindow::onTracksDisplayModeTriggered(QAction *action)
{
    if (action)
        emit tracksDisplayModeChanged(action->data().toInt());
}

static_assert(MainWindow::kRawGrowthMax == WorkProfileHandler::kMaxRawObjectsGrowth,
              "the store reads the growth within the rates the dialog offers");

// The sign of the stored growth says whether growth is on, and the magnitude is the rate. This
// returns the rate capped at kRawGrowthMax: for example, -3 gives 3, and the smallest int gives
// kRawGrowthMax.
int MainWindow::rawObjectsGrowthMagnitude(int growth)
{
    // Widened first: the magnitude of the smallest int does not fit an int.
    const qint64 magnitude = qAbs(qint64(growth));
    return int(qMin<qint64>(magnitude, kRawGrowthMax));
}

void MainWindow::onRawObjectsGrowthTriggeded(bool isChecked)
{
    const int magnitude = rawObjectsGrowthMagnitude(m_rawObjectsGrowth);
    // Switching off keeps the rate by sending it negated: a rate of 3 is sent as -3 and offered
    // again the next time the action is checked.
    if (!isChecked) {
        emit rawObjectsGrowthChanged(-magnitude);
        return;
    }
    bool accepted = false;
    const int value =
            QInputDialog::getInt(this, tr("Increase raw objects size depending on its amplitude"),
                                 tr("Growth rate [%1; %2]").arg(kRawGrowthMin).arg(kRawGrowthMax),
                                 magnitude, kRawGrowthMin, kRawGrowthMax, 1, &accepted);
    // Cancelling sends the old rate negated, which reaches doSetRawObjectsGrowth through the store
    // rows and unticks the action again.
    emit rawObjectsGrowthChanged(accepted ? value : -magnitude);
}

void MainWindow::onConfigureRoadTriggered()
{
    m_roadConfigWidget->showStandalone(true, this,
                                       windowTitleFor(tr("Traffic scheme customization")));
}

void MainWindow::onConfigureXoltTriggered()
{
    m_xoltConfigWidget->showStandalone(true, this,
                                       windowTitleFor(tr("Projecting to video customization")));
}

void MainWindow::onSendFreeCommandTriggered()
{
    // Only readiness is required, not the working state; if the check fails, the user gets a
    // warning and no window opens.
    if (!checkRadarState(false, true))
        return;
    // Shown with false and no parent, unlike the configuration windows, which pass true and this
    // window.
    m_sendFreeCommandWidget->showStandalone(false, nullptr, tr("Sending free command"));
}

void MainWindow::onSetLanesConfigTriggered()
{
    m_lanesConfigWidget->showStandalone(true, this,
                                        windowTitleFor(tr("Setting lane configuration data")));
}

void MainWindow::onGetLanesBoundsTriggered()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("Note"),
            tr("Getting lane boundaries data from the radar takes a while. Continue?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Any answer other than Yes, including closing the question, leaves the getter window closed.
    if (answer != QMessageBox::Yes)
        return;
    m_lanesBoundsWidget->showStandalone(true, this,
                                        windowTitleFor(tr("Getting lane boundaries data")));
}

void MainWindow::onPickupParametersTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // Opens the projection window first, through the store's direct rows, so it is showing before
    // the pickup starts.
    if (!m_controlVisible[ControlProjection])
        emit controlVisibleChanged(ControlProjection, true);
    // The three pickup actions share this slot; the data of each action tells the projection
    // widget what to pick up.
    m_projectionWidget->pickupParameters(action->data().toInt());
}

void MainWindow::onChooseRadarServerTriggered()
{
    bool accepted = false;
    const QString url = QInputDialog::getText(this, windowTitleFor(tr("Radar server")),
                                              tr("Enter new server URL"), QLineEdit::Normal,
                                              m_serverUrl, &accepted);
    // An accepted empty text is still sent; reconnectClient then reports that no address is set.
    if (accepted)
        emit radarServerUrlChanged(url);
}

void MainWindow::onDataRecordingTriggered()
{
    // Asks for the opposite of the last state the client reported. m_dataRecording changes only
    // when onDataRecordingChanged hears back.
    emit switchServerDataRecording(!m_dataRecording);
}

void MainWindow::onAboutProgramTriggered()
{
    const QString text = QStringList{ m_programTitle, QStringLiteral("vexor17-road-app-gui"),
                                      QStringLiteral(VEXOR17_VERSION_TEXT " " VEXOR17_BUILD_DATE) }
                                 .join(QLatin1Char('\n'));
    showPlainMessage(QMessageBox::Information, tr("About this program"), text);
}

void MainWindow::onStandaloneWidgetClosed()
{
    // Runs on a tool window's aboutToClose, so the store and the menu tick record the window as
    // hidden.
    emit controlVisibleChanged(controlIdOf(qobject_cast<QWidget *>(sender())), false);
}

void MainWindow::doStartApplyingProfile(QString name)
{
    m_profileName = name;
    // While this is set, doSetProtocolVersion recreates the client without reconnecting it.
    m_applyingProfile = true;
    setWindowTitle(kTitleFormat.arg(m_programTitle, name));
}

void MainWindow::doFinishApplyingProfile()
{
    m_applyingProfile = false;
    applyImitatorMode(m_imitatorMode);
    // Layout work is skipped while the window is hidden; showEvent lays the window out when it
    // appears.
    if (isVisible()) {
        prepareRelayout();
        if (canRelayout())
            relayout();
    }
}

void MainWindow::doSetProtocolVersion(int value)
{
    m_protocolVersion = value;
    checkFirstActionWithData(m_protocolGroup, value);
    // Treats the radar as silent before the old client is replaced. This clears the ready and
    // working flags, hides the imitator box, drops pending result waits and emits
    // resetClientStatistics to the old client.
    onRadarStateChanged(IVexor17Client::RadarNoMessages);
    recreateClient(value);
    // While a profile is being applied, no reconnect is made here.
    if (!m_applyingProfile)
        reconnectClient(m_serverUrl);
}

void MainWindow::doSetProtocolForcing(bool value)
{
    m_protocolForcing = value;
}

void MainWindow::doSetRadarServerUrl(QString url)
{
    m_serverUrl = url;
    // Reconnects at once, even while a profile is being applied.
    reconnectClient(m_serverUrl);
}

void MainWindow::doSetControlVisible(int id, bool value)
{
    // Ids that have no control widget are ignored.
    if (!m_controls.contains(id))
        return;
    checkFirstActionWithData(m_controlsGroup, id, value);
    prepareRelayoutFor(id);
    m_controlVisible[id] = value;

    QWidget *widget = m_controls.value(id);
    switch (id) {
    case ControlHistory:
    case ControlPolygonStats:
    case ControlProjection:
        // Tool windows are either shown through showStandalone without a parent or hidden, and
        // they return before relayoutFor.
        if (auto *window = qobject_cast<StandaloneWidget *>(widget)) {
            if (value)
                window->showStandalone(false, nullptr, windowTitleFor(standaloneTitle(id)));
            else
                window->hide();
        }
        // Showing or hiding the projection also switches the sight area on the scheme.
        if (id == ControlProjection)
            emit showSightAreaChanged(value);
        return;
    // The scheme's own visibility stays as it is; only the layout is redone.
    case ControlScheme: break;
    default: widget->setVisible(value); break;
    }
    relayoutFor(id);
}

void MainWindow::doSetControlCollapsed(int id, bool value)
{
    // Only collapsible boxes can collapse; any other id, known or unknown, is ignored.
    auto *box = qobject_cast<CollapsibleGroupBox *>(m_controls.value(id, nullptr));
    if (!box)
        return;
    prepareRelayoutFor(id);
    box->setCollapsed(value);
    relayoutFor(id);
}

void MainWindow::doSetDrawVertical(bool value)
{
    m_drawVertical = value;
    if (canRelayout())
        prepareRelayout();
    placeRoadOrientation();
}

void MainWindow::doSetTracksDisplayMode(int value)
{
    checkFirstActionWithData(m_tracksModeGroup, value);
}

void MainWindow::doSetRawObjectsGrowth(int value)
{
    m_rawObjectsGrowth = value;
    // A positive value means growth is on; zero or a negative value unticks the action.
    if (m_rawGrowthAction)
        m_rawGrowthAction->setChecked(value > 0);
}

void MainWindow::onWindowedCommandRequested(int command)
{
    // Arms the flag for a command whose answer should open a message box. The client receives
    // every command code through its own row.
    switch (command) {
    case kHardwareInfoCommand: m_waitHardwareInfo = true; break;
    case kFirmwareInfoCommand: m_waitFirmwareInfo = true; break;
    case kSelfDiagnosticsCommand: m_waitSelfDiagnostics = true; break;
    default: break;
    }
}

void MainWindow::onClientConnected()
{
    // With forcing on, every new connection asks the server to use the chosen protocol.
    if (m_protocolForcing)
        emit forceServerToChangeProtocol(m_protocolVersion);
}

void MainWindow::onRadarStateChanged(int state)
{
    m_radarReady = IVexor17Client::isReady(state);
    m_radarWorking = IVexor17Client::isWorking(state);
    // When the radar is not ready, the road objects box replaces the imitator box, client
    // statistics are reset and a pending self-diagnosis is dropped.
    if (!m_radarReady) {
        applyImitatorMode(0);
        emit resetClientStatistics();
        m_waitSelfDiagnostics = false;
    }
    // A radar that is not working cannot answer info requests, so those waits end and a late
    // answer is not shown.
    if (!m_radarWorking) {
        m_waitHardwareInfo = false;
        m_waitFirmwareInfo = false;
    }
}

void MainWindow::onHardwareInfoResult(QString info)
{
    // Only an answer the user asked for opens a box; the server state widget gets every answer
    // through its own row.
    if (!m_waitHardwareInfo)
        return;
    // Cleared before the modal box opens, because its event loop could deliver another queued
    // result.
    m_waitHardwareInfo = false;
    showPlainMessage(QMessageBox::Information, tr("Hardware info"), info);
}

void MainWindow::onFirmwareInfoResult(QString info, int major, int minor, int patch)
{
    // The version numbers reach other receivers through their own rows; this box shows only the
    // text.
    Q_UNUSED(major)
    Q_UNUSED(minor)
    Q_UNUSED(patch)
    if (!m_waitFirmwareInfo)
        return;
    m_waitFirmwareInfo = false;
    showPlainMessage(QMessageBox::Information, tr("Firmware info"), info);
}

void MainWindow::onSelfDiagnosticsResult(quint16 data)
{
    if (!m_waitSelfDiagnostics)
        return;
    // Cleared first: a second result while the report is open shows nothing
    // unless a new diagnosis was asked for meanwhile.
    m_waitSelfDiagnostics = false;
    SelfDiagnosticsMessageBox::showResult(this, data);
}

void MainWindow::onImitatorModeChanged(quint8 mode)
{
    applyImitatorMode(mode);
}

void MainWindow::onFakeObjectsModeChanged(bool isEnabled)
{
    Q_UNUSED(isEnabled)
}

void MainWindow::onDataRecordingChanged(bool isRecording)
{
    m_dataRecording = isRecording;
    updateDataRecordingAction(isRecording);
}

bool MainWindow::checkRadarState(bool needWorking, bool needReady)
{
    // Each requirement is checked only when asked for: (false, true), for example, passes for a
    // radar that is ready but not working.
    if ((!needWorking || m_radarWorking) && (!needReady || m_radarReady))
        return true;
    QMessageBox::warning(this, tr("Error"), tr("Radar isn't ready yet."), QMessageBox::Ok);
    return false;
}

void MainWindow::applyImitatorMode(quint8 mode)
{
    m_imitatorMode = mode;
    updateImitatorTitle(mode);
    // Mode 0 means no imitator and brings back the road objects box.
    showImitatorBox(mode != 0);
}

void MainWindow::updateImitatorTitle(quint8 mode)
{
    QString suffix;
    if (mode == kImitatorType1 || mode == kImitatorType1Accurate)
        suffix = tr(", type 1");
    else if (mode == kImitatorType2 || mode == kImitatorType2Accurate)
        suffix = tr(", type 2");
    // Mode 5, for example, gives " Speed generated with imitator, type 1  ".
    m_ui->imitatorObjectBox->setTitle(tr(" Speed generated with imitator") + suffix
                                      + QStringLiteral("  "));
}

void MainWindow::showImitatorBox(bool show)
{
    m_ui->imitatorObjectBox->setVisible(show);
    // Exactly one of the two boxes is visible at any time.
    m_ui->roadObjectsBox->setVisible(!show);
}

void MainWindow::updateDataRecordingAction(bool recording)
{
    // The text names what a click will do: while recording, the action offers to switch recording
    // off.
    if (m_dataRecordingAction)
        m_dataRecordingAction->setText(
                tr("Switch raw data &recording %1").arg(recording ? tr("off") : tr("on")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const QString fileName = workProfileFileName();
    QString reason;
    // A failed save warns the user, adding the store's reason when it gave one.
    if (!m_store->save(fileName, &reason)) {
        QString text = tr("The work profiles could not be saved to the file \"%1\".").arg(fileName);
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        showPlainMessage(QMessageBox::Warning, tr("Error"), text);
    }
    deleteClient();
    // Each tool window reports its close, after the file was saved, so the
    // file keeps them marked open for the next start.
    m_historyTableWidget->close();
    m_polygonStatsWidget->close();
    m_projectionWidget->close();
    m_sendFreeCommandWidget->close();
    // The base handler accepts the event, so the window closes even after a failed save.
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only vertical drawing rearranges the columns on resize; the arrangement depends on whether
    // the objects table is visible.
    if (isVisible() && m_drawVertical)
        arrangeControlColumns(m_drawVertical, m_controlVisible[ControlObjectsTable], false);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as restoring a minimized window; they
    // skip the relayout and the centering.
    if (event->spontaneous())
        return;
    QMainWindow::showEvent(event);
    if (canRelayout()) {
        prepareRelayout();
        // canRelayout is asked again after prepareRelayout, so relayout runs only if it is still
        // allowed.
        if (canRelayout())
            relayout();
    }
    // Centers the window on the screen under the mouse cursor each time the program shows it.
    centerWindowOnScreenAt(this, QCursor::pos());
}
