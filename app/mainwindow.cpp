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

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_programTitle(tr("TKV Vexor-17 Road App"))
{
    m_serverPingWidget = new ServerPingWidget(nullptr);
    m_serverConnectionWidget = new ServerConnectionWidget(nullptr);
    m_serverStateWidget = new ServerStateWidget(nullptr);
    m_serverProtocolWidget = new ServerProtocolWidget(nullptr);
    m_radarStateWidget = new RadarStateWidget(nullptr);
    m_dataRecordingWidget = new DataRecordingWidget(nullptr);

    ui = new Ui::MainWindow;
    ui->setupUi(this);
    ui->setPositionWidget->setCopyTag(0);

    createPolygonTabs();

    applyWindowLook(this);

    m_store = m_workProfileWidget.profileHandler();
    createMenus();
    updateDataRecordingAction(m_dataRecording);
    setGroupBoxTitles();
    fillControlMap();

    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        m_controlVisible[it.key()] = false;

    ui->statusBar->addPermanentWidget(m_serverPingWidget);
    ui->statusBar->addPermanentWidget(m_serverConnectionWidget);
    ui->statusBar->addPermanentWidget(m_serverStateWidget);
    ui->statusBar->addPermanentWidget(m_serverProtocolWidget);
    ui->statusBar->addPermanentWidget(m_radarStateWidget);
    ui->statusBar->addPermanentWidget(m_dataRecordingWidget);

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
    for (IVexor17Client *client : clients) {
        client->disconnect();
        delete client;
    }
    m_client = nullptr;
    delete ui;
}

QString MainWindow::workProfileFileName()
{
    return WorkProfileHandler::defaultFileName();
}

void MainWindow::createPolygonTabs()
{
    for (int i = 0; i < kPolygonTabCount; ++i) {
        auto *page = new QWidget(nullptr);
        auto *layout = new QHBoxLayout(page);
        layout->setSpacing(0);
        layout->setContentsMargins(kTabPageMargin, kTabPageMargin, kTabPageMargin,
                                   kTabPageMargin);
        auto *panel = new SetPolygonWidget(page);
        panel->setProxyBox(ui->setPolygonProxy);
        panel->setCopyTag(i);
        layout->addWidget(panel);
        m_polygonPanels.append(panel);
        const QString title = i == kPolygonTabCount - 1 ? tr("Global") : tr("Polygon %1").arg(i);
        ui->setPolygonTabWidget->addTab(page, title);
    }
}

QTabWidget *MainWindow::polygonTabWidget() const
{
    return ui->setPolygonTabWidget;
}

QAction *MainWindow::addMenuAction(QMenu *menu, const QString &text, bool checkable)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(checkable);
    return action;
}

QAction *MainWindow::addDataAction(QMenu *menu, const QString &text, int data, bool checkable)
{
    QAction *action = addMenuAction(menu, text, checkable);
    action->setData(QVariant(data));
    return action;
}

void MainWindow::createMenus()
{
    MenuActions &a = m_actions;

    QMenu *fileMenu = ui->menuBar->addMenu(tr("&File"));
    a.switchProfile = addMenuAction(fileMenu, tr("&Switch work profile"));
    fileMenu->addSeparator();
    a.exit = addMenuAction(fileMenu, tr("&Exit"));

    QMenu *protocolMenu = ui->menuBar->addMenu(tr("&Protocol"));
    m_protocolGroup = new QActionGroup(protocolMenu);
    m_protocolGroup->setExclusive(true);
    m_protocolGroup->addAction(addDataAction(protocolMenu, tr("&0. Serial, type T (SerT)"), 0, true));
    m_protocolGroup->addAction(addDataAction(protocolMenu, tr("&1. Serial, type W (SerW)"), 1, true));
    protocolMenu->addSeparator();
    a.protocolForcing = addMenuAction(protocolMenu, tr("&Force server to change protocol"), true);

    QMenu *viewMenu = ui->menuBar->addMenu(tr("&View"));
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
    m_tracksModeGroup = new QActionGroup(schemeMenu);
    m_tracksModeGroup->setExclusive(true);
    m_tracksModeGroup->addAction(addDataAction(schemeMenu, tr("&Normal mode"), 0, true));
    m_tracksModeGroup->addAction(
        addDataAction(schemeMenu, tr("&Statistical (long exposure) mode"), 1, true));
    m_tracksModeGroup->addAction(addDataAction(schemeMenu, tr("&Mixed mode"), 2, true));
    schemeMenu->addSeparator();
    a.showPolygonStats = addMenuAction(schemeMenu, tr("Show selected &polygon statistics"), true);
    schemeMenu->addSeparator();
    m_rawGrowthAction =
        addMenuAction(schemeMenu, tr("Increase &raw objects size depending on its amplitude"), true);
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

    QMenu *dataMenu = ui->menuBar->addMenu(tr("&Data"));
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
    a.pickupPosition = addDataAction(pickupMenu, tr("Radar position (&excluding height)"), 1, false);
    a.pickupPositionHeight =
        addDataAction(pickupMenu, tr("Radar position (&including height)"), 2, false);
    a.pickupPositionHeightAngle = addDataAction(
        pickupMenu, tr("Radar position (including height) and camera &view angle"), 3, false);
    dataMenu->addSeparator();
    a.resetAverageTracks = addMenuAction(dataMenu, tr("&Reset average tracks"));

    QMenu *serverMenu = ui->menuBar->addMenu(tr("&Server"));
    a.chooseServer = addMenuAction(serverMenu, tr("&Choose radar server"));
    m_dataRecordingAction = addMenuAction(serverMenu, QString());

    QMenu *helpMenu = ui->menuBar->addMenu(tr("&Help"));
    a.aboutProgram = addMenuAction(helpMenu, tr("&About this program"));
}

void MainWindow::setGroupBoxTitles()
{
    ui->roadObjectsBox->setTitle(tr(" Traffic scheme   "));
    ui->objectsTableBox->setTitle(tr(" Objects table   "));
    ui->generalInfoBox->setTitle(tr("General info   "));
    ui->sendCommandsBox->setTitle(tr("Send commands   "));
    ui->setPolygonBox->setTitle(tr("Configure limitations   "));
    ui->setPolygonTabWidget->setTabText(0, tr("Polygon 0"));
    ui->setPolygonTabWidget->setTabText(1, tr("Polygon 1"));
    ui->radarTuningBox->setTitle(tr("Fine tuning   "));
    ui->setPositionBox->setTitle(tr("Set radar position   "));
    ui->saveAndRestartBox->setTitle(tr("Save params and restart   "));
    ui->generalInfoBox->setBacklighted(false);
}

void MainWindow::fillControlMap()
{
    m_controls.insert(ControlScheme, ui->objectsMetaWidget);
    m_controls.insert(ControlRoadObjects, ui->roadObjectsBox);
    m_controls.insert(ControlImitator, ui->imitatorObjectBox);
    m_controls.insert(ControlObjectsTable, ui->objectsTableBox);
    m_controls.insert(ControlGeneralInfo, ui->generalInfoBox);
    m_controls.insert(ControlSendCommands, ui->sendCommandsBox);
    m_controls.insert(ControlSetPolygon, ui->setPolygonBox);
    m_controls.insert(ControlRadarTuning, ui->radarTuningBox);
    m_controls.insert(ControlSetPosition, ui->setPositionBox);
    m_controls.insert(ControlSaveAndRestart, ui->saveAndRestartBox);
    m_controls.insert(ControlHistory, &m_historyTableWidget);
    m_controls.insert(ControlPolygonStats, &m_polygonStatsWidget);
    m_controls.insert(ControlProjection, &m_projectionWidget);
    // A tool window that is not part of the build has no entry in the map;
    // its menu entry would only toggle a check mark.
    const QList<QAction *> actions = m_controlsGroup->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator() && !m_controls.contains(action->data().toInt()))
            action->setEnabled(false);
    }
}

void MainWindow::runStartUpSequence()
{
    onRadarStateChanged(IVexor17Client::RadarNoMessages);
    m_store->load(workProfileFileName());
    m_store->applyProfile(m_store->currentId());
    emit controlVisibleChanged(ControlRoadObjects, true);
    emit controlVisibleChanged(ControlImitator, true);
    m_store->applyProfile(m_store->currentId());
}

bool MainWindow::canRelayout() const
{
    return isVisible() && !m_applyingProfile;
}

int MainWindow::controlIdOf(QWidget *widget) const
{
    return m_controls.key(widget, 0);
}

void MainWindow::relayoutFor(int id)
{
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
    ui->imitatorObjectWidget->clear();
    ui->objectsMetaWidget->hide();
    ui->objectsMetaWidget->setMaximumSize(kCollapsedMetaSize, kCollapsedMetaSize);
    arrangeControlColumns(m_drawVertical, m_controlVisible[ControlObjectsTable], true);
}

void MainWindow::relayout()
{
    const bool schemeVisible = m_controlVisible[ControlScheme];
    const bool tableVisible = m_controlVisible[ControlObjectsTable];
    setControlsSizing(m_drawVertical, schemeVisible, tableVisible);
    QTimer::singleShot(kRelayoutDelayMs, this, [this, schemeVisible, tableVisible]() {
        arrangeControlColumns(m_drawVertical, tableVisible, false);
        ui->imitatorObjectWidget->clear();
        ui->objectsMetaWidget->setVisible(schemeVisible);
        QTimer::singleShot(kRelayoutDelayMs, this, [this]() {
            ui->objectsMetaWidget->setMaximumSize(kNoSizeLimit, kNoSizeLimit);
        });
    });
}

MainWindow::ColumnArrangement
MainWindow::chooseColumnArrangement(bool drawVertical, bool tableVisible, bool force,
                                    int spacer1Width, int column2Items,
                                    const QVector<int> &column2VisibleWidths, int boxSpacing)
{
    if (force)
        return (tableVisible || drawVertical) ? ColumnArrangement::TwoColumns
                                              : ColumnArrangement::ThreeColumns;
    if (tableVisible)
        return ColumnArrangement::TwoColumns;
    if (!drawVertical)
        return ColumnArrangement::ThreeColumns;

    int free = spacer1Width - kSpacerFreeWidthOffset;
    if (column2Items < 2)
        return free >= 0 ? ColumnArrangement::Unchanged : ColumnArrangement::TwoColumns;
    for (int width : column2VisibleWidths)
        free -= width + boxSpacing;
    return free < 1 ? ColumnArrangement::Unchanged : ColumnArrangement::OneColumn;
}

void MainWindow::arrangeControlColumns(bool drawVertical, bool tableVisible, bool force)
{
    QVector<int> column2Widths;
    for (int i = 0; i < ui->controls2Layout->count(); ++i) {
        QWidget *widget = ui->controls2Layout->itemAt(i)->widget();
        if (widget && widget->isVisible())
            column2Widths.append(widget->width());
    }
    const ColumnArrangement arrangement = chooseColumnArrangement(
        drawVertical, tableVisible, force, ui->spacer1Widget->geometry().width(),
        ui->controls2Layout->count(), column2Widths, ui->controls1Layout->spacing());
    if (arrangement == ColumnArrangement::Unchanged)
        return;

    setUpdatesEnabled(false);
    QVBoxLayout *const columns[] = { ui->controls1Layout, ui->controls2Layout,
                                     ui->controls3Layout };
    for (QVBoxLayout *column : columns) {
        while (column->count() > 0)
            delete column->takeAt(0);
    }

    switch (arrangement) {
    case ColumnArrangement::ThreeColumns:
        ui->controls1Layout->addWidget(ui->generalInfoBox);
        ui->controls1Layout->addWidget(ui->sendCommandsBox);
        ui->controls1Layout->addWidget(ui->radarTuningBox);
        ui->controls2Layout->addWidget(ui->setPolygonBox);
        ui->controls3Layout->addWidget(ui->setPositionBox);
        ui->controls3Layout->addWidget(ui->saveAndRestartBox);
        break;
    case ColumnArrangement::TwoColumns:
        ui->controls1Layout->addWidget(ui->sendCommandsBox);
        ui->controls1Layout->addWidget(ui->setPolygonBox);
        ui->controls2Layout->addWidget(ui->radarTuningBox);
        ui->controls2Layout->addWidget(ui->setPositionBox);
        ui->controls2Layout->addWidget(ui->saveAndRestartBox);
        ui->controls2Layout->addWidget(ui->generalInfoBox);
        break;
    case ColumnArrangement::OneColumn:
        ui->controls1Layout->addWidget(ui->sendCommandsBox);
        ui->controls1Layout->addWidget(ui->setPolygonBox);
        ui->controls1Layout->addWidget(ui->radarTuningBox);
        ui->controls1Layout->addWidget(ui->setPositionBox);
        ui->controls1Layout->addWidget(ui->saveAndRestartBox);
        ui->controls1Layout->addWidget(ui->generalInfoBox);
        break;
    case ColumnArrangement::Unchanged:
        break;
    }

    auto columnUsed = [this](QVBoxLayout *column) {
        for (int i = 0; i < column->count(); ++i) {
            QWidget *widget = column->itemAt(i)->widget();
            if (widget && m_controlVisible[controlIdOf(widget)])
                return true;
        }
        return false;
    };
    const bool used1 = columnUsed(ui->controls1Layout);
    const bool used2 = columnUsed(ui->controls2Layout);
    const bool used3 = columnUsed(ui->controls3Layout);
    ui->column1Widget->setVisible(used1);
    ui->column2Widget->setVisible(used2);
    ui->column3Widget->setVisible(used3);
    if (used1 || used2 || used3) {
        ui->controlsWidget->setVisible(true);
    } else {
        ui->controlsWidget->hide();
        ui->spacer0Widget->hide();
    }
    setUpdatesEnabled(true);
}

void MainWindow::setControlsSizing(bool drawVertical, bool schemeVisible, bool tableVisible)
{
    const bool verticalMaximum =
        (drawVertical && tableVisible) || (!drawVertical && schemeVisible && !tableVisible);
    QSizePolicy policy(QSizePolicy::Maximum,
                       verticalMaximum ? QSizePolicy::Maximum : QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    ui->controlsWidget->setSizePolicy(policy);
    ui->spacer0Widget->setVisible((drawVertical && (tableVisible || !schemeVisible))
                                  || (!drawVertical && !tableVisible));
}

void MainWindow::placeRoadOrientation()
{
    setUpdatesEnabled(false);
    ui->horzRoadLayout->removeWidget(ui->objectsMetaWidget);
    ui->vertRoadLayout->removeWidget(ui->objectsMetaWidget);
    ui->horzCtrlsLayout->removeWidget(ui->objectsTableBox);
    ui->vertCtrlsLayout->removeWidget(ui->objectsTableBox);
    if (m_drawVertical) {
        ui->vertRoadLayout->insertWidget(0, ui->objectsMetaWidget);
        ui->vertCtrlsLayout->insertWidget(0, ui->objectsTableBox);
    } else {
        ui->horzRoadLayout->insertWidget(0, ui->objectsMetaWidget);
        ui->horzCtrlsLayout->insertWidget(0, ui->objectsTableBox);
    }
    setUpdatesEnabled(true);
    if (canRelayout())
        relayout();
}
