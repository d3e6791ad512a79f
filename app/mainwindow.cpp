// Construction, menus, control map, start-up sequence and the layout of the
// control columns.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "collapsiblegroupbox.h"
#include "datarecordingwidget.h"
#include "ivexor17client.h"
#include "multienabledproxybox.h"
#include "radarstatewidget.h"
#include "serverconnectionwidget.h"
#include "serverpingwidget.h"
#include "serverprotocolwidget.h"
#include "serverstatewidget.h"
#include "setpolygonwidget.h"
#include "setpositionwidget.h"
#include "standalonewidget.h"
#include "statuslabelsfitter.h"
#include "windowlook.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int kTabPageMargin = 8;
constexpr int kSpacerFreeWidthOffset = 8;
constexpr int kNoSizeLimit = 16777215;
constexpr int kCollapsedMetaSize = 32;

// A tool window that opens modal on the main window: a window of its own (the flag) whose
// parent is the main window from the start, so opening it never changes its parent.
template <typename Window> std::unique_ptr<Window> makeModalToolWindow(QWidget *mainWindow)
{
    // The main window is the parent from birth, so the tool window is destroyed only through its
    // unique_ptr member, which the class declares to run before the QMainWindow base would delete
    // children.
    auto window = std::make_unique<Window>(mainWindow);
    // Without Qt::Window a widget with a parent would be drawn inside the main window; with it,
    // the tool window is a separate top-level window that still belongs to the main window.
    window->setWindowFlags(window->windowFlags() | Qt::Window);
    return window;
}

// A tool window that opens as an independent window, without parent.
template <typename Window> std::unique_ptr<Window> makeIndependentToolWindow()
{
    // With no parent, nothing but the owning unique_ptr member ever deletes this window.
    return std::make_unique<Window>(nullptr);
}

} // namespace

// Members are initialised in their declaration order in the class, which this list follows; m_ui
// is only allocated here, and its widgets exist only after setupUi in the body.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent),
      m_programTitle(tr("TKV Vexor-17 Road App")),
      m_workProfileWidget(makeModalToolWindow<WorkProfileWidget>(this)),
      m_roadConfigWidget(makeModalToolWindow<RoadConfigWidget>(this)),
      m_xoltConfigWidget(makeModalToolWindow<XoltConfigWidget>(this)),
      m_sendFreeCommandWidget(makeIndependentToolWindow<SendFreeCommandWidget>()),
      m_lanesConfigWidget(makeModalToolWindow<LanesConfigWidget>(this)),
      m_lanesBoundsWidget(makeModalToolWindow<LanesBoundsWidget>(this)),
      m_historyTableWidget(makeIndependentToolWindow<HistoryTableWidget>()),
      m_polygonStatsWidget(makeIndependentToolWindow<PolygonStatsWidget>()),
      m_projectionWidget(makeIndependentToolWindow<ProjectionWidget>()),
      m_ui(std::make_unique<Ui::MainWindow>())
{
    // Every m_ui-> widget used below, including the status bar the labels are parented to, exists
    // only after this call.
    m_ui->setupUi(this);
    // The six status labels are created here as children of the status bar; they are placed on it
    // after the menus and the control map are ready.
    m_serverPingWidget = new ServerPingWidget(m_ui->statusBar);
    m_serverConnectionWidget = new ServerConnectionWidget(m_ui->statusBar);
    m_serverStateWidget = new ServerStateWidget(m_ui->statusBar);
    m_serverProtocolWidget = new ServerProtocolWidget(m_ui->statusBar);
    m_radarStateWidget = new RadarStateWidget(m_ui->statusBar);
    m_dataRecordingWidget = new DataRecordingWidget(m_ui->statusBar);
    m_ui->setPositionWidget->setCopyTag(0);

    // Needs the tab widget and the polygon proxy box that setupUi created.
    createPolygonTabs();

    applyWindowLook(this);

    // The store is taken once; runStartUpSequence loads and applies profiles through it.
    m_store = m_workProfileWidget->profileHandler();
    // fillControlMap reads the actions of m_controlsGroup, so the menus must exist before it.
    createMenus();
    updateDataRecordingAction(m_dataRecording);
    setGroupBoxTitles();
    fillControlMap();

    // Every mapped control starts hidden; the profile applied in runStartUpSequence decides what
    // becomes visible.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        m_controlVisible[it.key()] = false;

    // Permanent widgets are laid out in the order they are added, so these lines fix the
    // left-to-right order of the labels.
    m_ui->statusBar->addPermanentWidget(m_serverPingWidget);
    m_ui->statusBar->addPermanentWidget(m_serverConnectionWidget);
    m_ui->statusBar->addPermanentWidget(m_serverStateWidget);
    m_ui->statusBar->addPermanentWidget(m_serverProtocolWidget);
    m_ui->statusBar->addPermanentWidget(m_radarStateWidget);
    m_ui->statusBar->addPermanentWidget(m_dataRecordingWidget);
    // The labels with long texts (the server's address, the port name and the radar's
    // hardware information) never widen the window, so never past its screen.
    new StatusLabelsFitter(m_ui->statusBar,
                           { m_serverConnectionWidget, m_serverStateWidget, m_radarStateWidget });

    // The connections are made before the start-up sequence, so the signals emitted while the
    // profile loads and applies reach their slots.
    makeWindowConnections();
    runStartUpSequence();
}

MainWindow::~MainWindow()
{
    // A client still alive (the current one, or an old one whose deferred
    // deletion never ran) reports its last state while it is destroyed; it
    // goes first and silently, while everything it was wired to still exists.
    const QList<IVexor17Client *> clients =
            findChildren<IVexor17Client *>(QString(), Qt::FindDirectChildrenOnly);
    // Each direct-child client has every signal disconnected before its deletion, so the state it
    // reports while being destroyed reaches no slot; this runs in the destructor body, before the
    // members and the QMainWindow base are torn down.
    for (IVexor17Client *client : clients) {
        client->disconnect();
        delete client;
    }
    // m_client pointed at one of the clients just deleted, so it is cleared.
    m_client = nullptr;
}

QString MainWindow::workProfileFileName()
{
    return WorkProfileHandler::defaultFileName();
}

void MainWindow::createPolygonTabs()
{
    // With kPolygonTabCount = 9 the tabs are "Polygon 0" to "Polygon 7" for i = 0 to 7, and
    // "Global" for i = 8.
    for (int i = 0; i < kPolygonTabCount; ++i) {
        // The page is created without a parent; addTab below reparents it into the tab widget.
        auto *page = new QWidget(nullptr);
        auto *layout = new QHBoxLayout(page);
        layout->setSpacing(0);
        layout->setContentsMargins(kTabPageMargin, kTabPageMargin, kTabPageMargin, kTabPageMargin);
        auto *panel = new SetPolygonWidget(page);
        // All nine panels share the one proxy box from the form, and each gets its tab index as
        // copy tag.
        panel->setProxyBox(m_ui->setPolygonProxy);
        panel->setCopyTag(i);
        layout->addWidget(panel);
        m_polygonPanels.append(panel);
        const QString title = i == kPolygonTabCount - 1 ? tr("Global") : tr("Polygon %1").arg(i);
        m_ui->setPolygonTabWidget->addTab(page, title);
    }
}

QTabWidget *MainWindow::polygonTabWidget() const
{
    return m_ui->setPolygonTabWidget;
}

QAction *MainWindow::addMenuAction(QMenu *menu, const QString &text, bool checkable)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(checkable);
    return action;
}

// The int stored here is read back with data().toInt(), as fillControlMap does for the control
// ids.
QAction *MainWindow::addDataAction(QMenu *menu, const QString &text, int data, bool checkable)
{
    QAction *action = addMenuAction(menu, text, checkable);
    action->setData(QVariant(data));
    return action;
}

void MainWindow::createMenus()
{
    MenuActions &a = m_actions;

    QMenu *fileMenu = m_ui->menuBar->addMenu(tr("&File"));
    a.switchProfile = addMenuAction(fileMenu, tr("&Switch work profile"));
    fileMenu->addSeparator();
    a.exit = addMenuAction(fileMenu, tr("&Exit"));

    QMenu *protocolMenu = m_ui->menuBar->addMenu(tr("&Protocol"));
    // Exclusive group: exactly one protocol entry is checked; its data (0 or 1) is the protocol
    // number.
    m_protocolGroup = new QActionGroup(protocolMenu);
    m_protocolGroup->setExclusive(true);
    m_protocolGroup->addAction(
            addDataAction(protocolMenu, tr("&0. Serial, type T (SerT)"), 0, true));
    m_protocolGroup->addAction(
            addDataAction(protocolMenu, tr("&1. Serial, type W (SerW)"), 1, true));
    protocolMenu->addSeparator();
    // Kept out of the exclusive group, so it is checked and unchecked independently of the
    // protocol choice.
    a.protocolForcing = addMenuAction(protocolMenu, tr("&Force server to change protocol"), true);

    QMenu *viewMenu = m_ui->menuBar->addMenu(tr("&View"));
    // The data of each entry is a control id. ControlRoadObjects and ControlImitator have no entry
    // here, so only code (runStartUpSequence) makes them visible.
    QMenu *controlsMenu = viewMenu->addMenu(tr("Visible &controls"));
    addDataAction(controlsMenu, tr("&Traffic scheme / Speed generated with imitator"),
                  ControlScheme, true);
    addDataAction(controlsMenu, tr("&Objects table"), ControlObjectsTable, true);
    controlsMenu->addSeparator();
    addDataAction(controlsMenu, tr("&General info"), ControlGeneralInfo, true);
    addDataAction(controlsMenu, tr("Send &commands"), ControlSendCommands, true);
    addDataAction(controlsMenu, tr("Configure &limitations"), ControlSetPolygon, true);
    addDataAction(controlsMenu, tr("&Fine tuning"), ControlRadarTuning, true);
    addDataAction(controlsMenu, tr("Set &radar position"), ControlSetPosition, true);
    addDataAction(controlsMenu, tr("Save &params and restart"), ControlSaveAndRestart, true);
    controlsMenu->addSeparator();
    addDataAction(controlsMenu, tr("Objects &history"), ControlHistory, true);
    addDataAction(controlsMenu, tr("Polygon &statistics"), ControlPolygonStats, true);
    addDataAction(controlsMenu, tr("Projecting to &video"), ControlProjection, true);
    // The group is built from controlsMenu->actions() after all entries are added, so it also
    // holds the two separators. It is non-exclusive, so each control toggles on its own.
    m_controlsGroup = new QActionGroup(controlsMenu);
    m_controlsGroup->setExclusive(false);
    const QList<QAction *> controlActions = controlsMenu->actions();
    for (QAction *action : controlActions)
        m_controlsGroup->addAction(action);

    QMenu *schemeMenu = viewMenu->addMenu(tr("&Traffic scheme"));
    a.drawVertical = addMenuAction(schemeMenu, tr("Draw road &vertical"), true);
    a.keepAspectRatio = addMenuAction(schemeMenu, tr("&Keep aspect ratio and object sizes"), true);
    schemeMenu->addSeparator();
    a.showSightLine = addMenuAction(schemeMenu, tr("Draw camera's sight &line and area"), true);
    schemeMenu->addSeparator();
    a.schemeLaneBounds = addMenuAction(schemeMenu, tr("Draw lane &boundaries"), true);
    schemeMenu->addSeparator();
    a.schemeCurrentTracks = addMenuAction(schemeMenu, tr("Draw &current tracks"), true);
    a.schemeAverageTracks = addMenuAction(schemeMenu, tr("Draw &average tracks"), true);
    schemeMenu->addSeparator();
    // Exclusive group of the three track display modes, with data 0, 1 and 2.
    m_tracksModeGroup = new QActionGroup(schemeMenu);
    m_tracksModeGroup->setExclusive(true);
    m_tracksModeGroup->addAction(addDataAction(schemeMenu, tr("&Normal mode"), 0, true));
    m_tracksModeGroup->addAction(
            addDataAction(schemeMenu, tr("&Statistical (long exposure) mode"), 1, true));
    m_tracksModeGroup->addAction(addDataAction(schemeMenu, tr("&Mixed mode"), 2, true));
    schemeMenu->addSeparator();
    a.showPolygonStats = addMenuAction(schemeMenu, tr("Show selected &polygon statistics"), true);
    schemeMenu->addSeparator();
    // Held in its own member rather than in m_actions.
    m_rawGrowthAction = addMenuAction(
            schemeMenu, tr("Increase &raw objects size depending on its amplitude"), true);
    schemeMenu->addSeparator();
    a.configureRoad = addMenuAction(schemeMenu, tr("Customize &traffic scheme"));

    QMenu *videoMenu = viewMenu->addMenu(tr("Projecting to &video"));
    a.videoLaneBounds = addMenuAction(videoMenu, tr("Draw lane &boundaries"), true);
    a.videoLaneLines = addMenuAction(videoMenu, tr("Draw lane &markings"), true);
    a.videoDistLines = addMenuAction(videoMenu, tr("Draw &distance lines"), true);
    videoMenu->addSeparator();
    a.videoObjectDimensions = addMenuAction(videoMenu, tr("Draw &object dimensions"), true);
    a.videoCurrentTracks = addMenuAction(videoMenu, tr("Draw &current tracks"), true);
    a.videoAverageTracks = addMenuAction(videoMenu, tr("Draw &average tracks"), true);
    videoMenu->addSeparator();
    a.configureXolt = addMenuAction(videoMenu, tr("Customize &projecting to video"));
    viewMenu->addSeparator();
    a.paintObjects = addMenuAction(viewMenu, tr("&Paint objects in different colors"), true);

    QMenu *dataMenu = m_ui->menuBar->addMenu(tr("&Data"));
    a.autoGetData =
            addMenuAction(dataMenu, tr("&Automatically get data when radar starts working"), true);
    dataMenu->addSeparator();
    a.sendFreeCommand = addMenuAction(dataMenu, tr("&Send free command"));
    dataMenu->addSeparator();
    QMenu *lanesMenu = dataMenu->addMenu(tr("&Lane configuration"));
    a.setLanesConfig = addMenuAction(lanesMenu, tr("Set lane &configuration to the radar"));
    a.getLanesBounds = addMenuAction(lanesMenu, tr("Get lane &boundaries data from the radar"));
    dataMenu->addSeparator();
    QMenu *pickupMenu = dataMenu->addMenu(tr("&Pick up parameters"));
    // The three pickup entries are not checkable and differ only in their data, 1, 2 or 3.
    a.pickupPosition =
            addDataAction(pickupMenu, tr("Radar position (&excluding height)"), 1, false);
    a.pickupPositionHeight =
            addDataAction(pickupMenu, tr("Radar position (&including height)"), 2, false);
    a.pickupPositionHeightAngle = addDataAction(
            pickupMenu, tr("Radar position (including height) and camera &view angle"), 3, false);
    dataMenu->addSeparator();
    a.resetAverageTracks = addMenuAction(dataMenu, tr("&Reset average tracks"));

    QMenu *serverMenu = m_ui->menuBar->addMenu(tr("&Server"));
    a.chooseServer = addMenuAction(serverMenu, tr("&Choose radar server"));
    // Created with an empty text; the constructor calls updateDataRecordingAction right after
    // createMenus.
    m_dataRecordingAction = addMenuAction(serverMenu, QString());

    QMenu *helpMenu = m_ui->menuBar->addMenu(tr("&Help"));
    a.aboutProgram = addMenuAction(helpMenu, tr("&About this program"));
}

void MainWindow::setGroupBoxTitles()
{
    m_ui->roadObjectsBox->setTitle(tr(" Traffic scheme   "));
    m_ui->objectsTableBox->setTitle(tr(" Objects table   "));
    m_ui->generalInfoBox->setTitle(tr("General info   "));
    m_ui->sendCommandsBox->setTitle(tr("Send commands   "));
    m_ui->setPolygonBox->setTitle(tr("Configure limitations   "));
    // Overwrites the first two tab titles with the same texts createPolygonTabs gave them.
    m_ui->setPolygonTabWidget->setTabText(0, tr("Polygon 0"));
    m_ui->setPolygonTabWidget->setTabText(1, tr("Polygon 1"));
    m_ui->radarTuningBox->setTitle(tr("Fine tuning   "));
    m_ui->setPositionBox->setTitle(tr("Set radar position   "));
    m_ui->saveAndRestartBox->setTitle(tr("Save params and restart   "));
    m_ui->generalInfoBox->setBacklighted(false);
}

void MainWindow::fillControlMap()
{
    // ControlScheme maps to the traffic-scheme meta widget, not to roadObjectsBox, which has its
    // own id. Ids 10 and 11 have no entry.
    m_controls.insert(ControlScheme, m_ui->objectsMetaWidget);
    m_controls.insert(ControlRoadObjects, m_ui->roadObjectsBox);
    m_controls.insert(ControlImitator, m_ui->imitatorObjectBox);
    m_controls.insert(ControlObjectsTable, m_ui->objectsTableBox);
    m_controls.insert(ControlGeneralInfo, m_ui->generalInfoBox);
    m_controls.insert(ControlSendCommands, m_ui->sendCommandsBox);
    m_controls.insert(ControlSetPolygon, m_ui->setPolygonBox);
    m_controls.insert(ControlRadarTuning, m_ui->radarTuningBox);
    m_controls.insert(ControlSetPosition, m_ui->setPositionBox);
    m_controls.insert(ControlSaveAndRestart, m_ui->saveAndRestartBox);
    // The tool windows are in the map too, but relayoutFor and prepareRelayoutFor skip their ids
    // because they are not in the control columns.
    m_controls.insert(ControlHistory, m_historyTableWidget.get());
    m_controls.insert(ControlPolygonStats, m_polygonStatsWidget.get());
    m_controls.insert(ControlProjection, m_projectionWidget.get());
    // A tool window that is not part of the build has no entry in the map;
    // its menu entry would only toggle a check mark.
    const QList<QAction *> actions = m_controlsGroup->actions();
    // Separators carry no data (toInt gives 0) and are skipped explicitly. Any other entry whose
    // id has no widget in the map is disabled.
    for (QAction *action : actions) {
        if (!action->isSeparator() && !m_controls.contains(action->data().toInt()))
            action->setEnabled(false);
    }
}

void MainWindow::runStartUpSequence()
{
    // The radar state label starts at "no messages" before any client exists.
    onRadarStateChanged(IVexor17Client::RadarNoMessages);
    m_store->load(workProfileFileName());
    m_store->applyProfile(m_store->currentId());
    // These two controls have no menu entries, so they are made visible only here, after the first
    // application of the profile.
    emit controlVisibleChanged(ControlRoadObjects, true);
    emit controlVisibleChanged(ControlImitator, true);
    // The profile is applied again, now with the road-objects and imitator boxes marked visible.
    m_store->applyProfile(m_store->currentId());
}

bool MainWindow::canRelayout() const
{
    // The layout is rebuilt only while the window is shown and no profile is being applied.
    return isVisible() && !m_applyingProfile;
}

int MainWindow::controlIdOf(QWidget *widget) const
{
    // QMap::key scans the values one by one; a widget that is not in the map yields 0, the same
    // value as ControlScheme.
    return m_controls.key(widget, 0);
}

void MainWindow::relayoutFor(int id)
{
    // History, polygon statistics and projection are separate windows, so showing or hiding them
    // does not touch the columns.
    if (canRelayout() && id != ControlHistory && id != ControlPolygonStats
        && id != ControlProjection)
        relayout();
}

void MainWindow::prepareRelayoutFor(int id)
{
    if (canRelayout() && id != ControlHistory && id != ControlPolygonStats
        && id != ControlProjection)
        prepareRelayout();
}

void MainWindow::prepareRelayout()
{
    // While columns are rearranged, the scheme widget is hidden and capped at 32x32 so it takes
    // almost no room. force=true then picks two or three columns from the table and orientation
    // alone, without measuring widths.
    m_ui->imitatorObjectWidget->clear();
    m_ui->objectsMetaWidget->hide();
    m_ui->objectsMetaWidget->setMaximumSize(kCollapsedMetaSize, kCollapsedMetaSize);
    arrangeControlColumns(m_drawVertical, m_controlVisible[ControlObjectsTable], true);
}

void MainWindow::relayout()
{
    // The visibility is captured now, but m_drawVertical is read again when the timer fires.
    const bool schemeVisible = m_controlVisible[ControlScheme];
    const bool tableVisible = m_controlVisible[ControlObjectsTable];
    // The size policy is set at once; the columns are rearranged one event-loop turn later, so the
    // widths that arrangeControlColumns measures already reflect it.
    setControlsSizing(m_drawVertical, schemeVisible, tableVisible);
    QTimer::singleShot(kRelayoutDelayMs, this, [this, schemeVisible, tableVisible]() {
        arrangeControlColumns(m_drawVertical, tableVisible, false);
        m_ui->imitatorObjectWidget->clear();
        m_ui->objectsMetaWidget->setVisible(schemeVisible);
        // The 32x32 cap from prepareRelayout is lifted only after the scheme widget has been shown
        // again, in a further delayed step.
        QTimer::singleShot(kRelayoutDelayMs, this, [this]() {
            m_ui->objectsMetaWidget->setMaximumSize(kNoSizeLimit, kNoSizeLimit);
        });
    });
}

MainWindow::ColumnArrangement
MainWindow::chooseColumnArrangement(bool drawVertical, bool tableVisible, bool force,
                                    int spacer1Width, int column2Items,
                                    const QVector<int> &column2VisibleWidths, int boxSpacing)
{
    // Forced: two columns if the table is shown or the road is vertical, otherwise three.
    if (force)
        return (tableVisible || drawVertical) ? ColumnArrangement::TwoColumns
                                              : ColumnArrangement::ThreeColumns;
    if (tableVisible)
        return ColumnArrangement::TwoColumns;
    if (!drawVertical)
        return ColumnArrangement::ThreeColumns;

    // Only a vertical road with the table hidden gets here. In the two-column arrangement column 2
    // holds four boxes; in the one- and three-column arrangements it holds at most one.
    int free = spacer1Width - kSpacerFreeWidthOffset;
    // Fewer than two items in column 2: keep the arrangement while the spacer has at least 8 px;
    // otherwise go to two columns. Example: spacer 5 px gives free = -3, so TwoColumns.
    if (column2Items < 2)
        return free >= 0 ? ColumnArrangement::Unchanged : ColumnArrangement::TwoColumns;
    // Column 2's visible boxes, each with its spacing, must fit into column 1's free width.
    // Example: spacer 700, widths 300 and 250, spacing 6: 692 - 306 - 256 = 130, so OneColumn;
    // with spacer 500 the result is -70, so Unchanged.
    for (int width : column2VisibleWidths)
        free -= width + boxSpacing;
    return free < 1 ? ColumnArrangement::Unchanged : ColumnArrangement::OneColumn;
}

void MainWindow::arrangeControlColumns(bool drawVertical, bool tableVisible, bool force)
{
    QVector<int> column2Widths;
    // Widths are measured before the columns are emptied. The item count passed on includes hidden
    // boxes and non-widget items, while the widths list has only visible boxes.
    for (int i = 0; i < m_ui->controls2Layout->count(); ++i) {
        QWidget *widget = m_ui->controls2Layout->itemAt(i)->widget();
        if (widget && widget->isVisible())
            column2Widths.append(widget->width());
    }
    const ColumnArrangement arrangement = chooseColumnArrangement(
            drawVertical, tableVisible, force, m_ui->spacer1Widget->geometry().width(),
            m_ui->controls2Layout->count(), column2Widths, m_ui->controls1Layout->spacing());
    if (arrangement == ColumnArrangement::Unchanged)
        return;

    // Painting is suspended so the emptied columns and the half-filled intermediate states are
    // never drawn.
    setUpdatesEnabled(false);
    QVBoxLayout *const columns[] = { m_ui->controls1Layout, m_ui->controls2Layout,
                                     m_ui->controls3Layout };
    for (QVBoxLayout *column : columns) {
        // Deleting a layout item taken from a layout frees only the item, not the widget it held;
        // the boxes stay alive and are re-added below. Any non-widget item, such as a spacer, is
        // deleted and not re-added.
        while (column->count() > 0)
            delete column->takeAt(0);
    }

    // Each arrangement places all six boxes exactly once across the columns.
    switch (arrangement) {
    case ColumnArrangement::ThreeColumns:
        m_ui->controls1Layout->addWidget(m_ui->generalInfoBox);
        m_ui->controls1Layout->addWidget(m_ui->sendCommandsBox);
        m_ui->controls1Layout->addWidget(m_ui->radarTuningBox);
        m_ui->controls2Layout->addWidget(m_ui->setPolygonBox);
        m_ui->controls3Layout->addWidget(m_ui->setPositionBox);
        m_ui->controls3Layout->addWidget(m_ui->saveAndRestartBox);
        break;
    case ColumnArrangement::TwoColumns:
        m_ui->controls1Layout->addWidget(m_ui->sendCommandsBox);
        m_ui->controls1Layout->addWidget(m_ui->setPolygonBox);
        m_ui->controls2Layout->addWidget(m_ui->radarTuningBox);
        m_ui->controls2Layout->addWidget(m_ui->setPositionBox);
        m_ui->controls2Layout->addWidget(m_ui->saveAndRestartBox);
        m_ui->controls2Layout->addWidget(m_ui->generalInfoBox);
        break;
    case ColumnArrangement::OneColumn:
        m_ui->controls1Layout->addWidget(m_ui->sendCommandsBox);
        m_ui->controls1Layout->addWidget(m_ui->setPolygonBox);
        m_ui->controls1Layout->addWidget(m_ui->radarTuningBox);
        m_ui->controls1Layout->addWidget(m_ui->setPositionBox);
        m_ui->controls1Layout->addWidget(m_ui->saveAndRestartBox);
        m_ui->controls1Layout->addWidget(m_ui->generalInfoBox);
        break;
    case ColumnArrangement::Unchanged: break;
    }

    // A column counts as used only if it holds a box whose control is marked visible;
    // m_controlVisible[] inserts false for an id it does not know.
    auto columnUsed = [this](QVBoxLayout *column) {
        for (int i = 0; i < column->count(); ++i) {
            QWidget *widget = column->itemAt(i)->widget();
            if (widget && m_controlVisible[controlIdOf(widget)])
                return true;
        }
        return false;
    };
    const bool used1 = columnUsed(m_ui->controls1Layout);
    const bool used2 = columnUsed(m_ui->controls2Layout);
    const bool used3 = columnUsed(m_ui->controls3Layout);
    m_ui->column1Widget->setVisible(used1);
    m_ui->column2Widget->setVisible(used2);
    m_ui->column3Widget->setVisible(used3);
    // With nothing to show, the whole controls area and spacer 0 are hidden. Otherwise spacer 0
    // keeps the visibility that setControlsSizing gave it.
    if (used1 || used2 || used3) {
        m_ui->controlsWidget->setVisible(true);
    } else {
        m_ui->controlsWidget->hide();
        m_ui->spacer0Widget->hide();
    }
    setUpdatesEnabled(true);
}

void MainWindow::setControlsSizing(bool drawVertical, bool schemeVisible, bool tableVisible)
{
    // Example: a horizontal road with the scheme shown and the table hidden gives vertical Maximum
    // and shows spacer 0. A vertical road with the table hidden and the scheme shown gives
    // vertical Expanding and hides spacer 0.
    const bool verticalMaximum =
            (drawVertical && tableVisible) || (!drawVertical && schemeVisible && !tableVisible);
    QSizePolicy policy(QSizePolicy::Maximum,
                       verticalMaximum ? QSizePolicy::Maximum : QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    m_ui->controlsWidget->setSizePolicy(policy);
    m_ui->spacer0Widget->setVisible((drawVertical && (tableVisible || !schemeVisible))
                                    || (!drawVertical && !tableVisible));
}

void MainWindow::placeRoadOrientation()
{
    setUpdatesEnabled(false);
    // The widgets are removed from both orientation layouts, whichever holds them (removing from a
    // layout that lacks them does nothing), and then put first in the layouts of the current
    // orientation.
    m_ui->horzRoadLayout->removeWidget(m_ui->objectsMetaWidget);
    m_ui->vertRoadLayout->removeWidget(m_ui->objectsMetaWidget);
    m_ui->horzCtrlsLayout->removeWidget(m_ui->objectsTableBox);
    m_ui->vertCtrlsLayout->removeWidget(m_ui->objectsTableBox);
    if (m_drawVertical) {
        m_ui->vertRoadLayout->insertWidget(0, m_ui->objectsMetaWidget);
        m_ui->vertCtrlsLayout->insertWidget(0, m_ui->objectsTableBox);
    } else {
        m_ui->horzRoadLayout->insertWidget(0, m_ui->objectsMetaWidget);
        m_ui->horzCtrlsLayout->insertWidget(0, m_ui->objectsTableBox);
    }
    setUpdatesEnabled(true);
    // Moving the scheme and the table changes the room left for the control columns, so they are
    // rearranged when allowed.
    if (canRelayout())
        relayout();
}
