// The window's connection tables and the life cycle of the radar client.
//
// Qt calls the slots of one signal in the order in which they were connected,
// so the rows of each table are in the order in which the receivers must act.
// A row is sender, signal, receiver, slot, connection type.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "collapsiblegroupbox.h"
#include "datarecordingwidget.h"
#include "generalinfowidget.h"
#include "historytablewidget.h"
#include "imitatorobjectwidget.h"
#include "lanesboundsgetter.h"
#include "lanesconfigsetter.h"
#include "objectstablewidget.h"
#include "polygonstatswidget.h"
#include "radarstatewidget.h"
#include "sendcommandswidget.h"
#include "serverconnectionwidget.h"
#include "serverpingwidget.h"
#include "serverprotocolwidget.h"
#include "serverstatewidget.h"
#include "setpolygonwidget.h"
#include "setpositionwidget.h"
#include "standalonewidget.h"
#include "vexor17serialtkvprotocolclient.h"
#include "vexor17serialwuxprotocolclient.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QLayoutItem>
#include <QTabWidget>
#include <QUrl>

#include <type_traits>

namespace {

// Builds the window's signal-slot wiring as tables of Connection rows and passes each table to
// connectAll, which makes the connections, counts them and logs any row Qt refuses.
// makeWindowConnections wires together the menu actions, the work-profile store, the road builder,
// the objects helper and the widgets. makeClientConnections ties the current radar client to every
// widget that shows its data or sends it commands. recreateClient replaces the client, collects
// the polygon panels again and wires the new client; reconnectClient then points that client at a
// server URL and reports any failure in the status bar. appendPerPanel expands one row into one
// row per polygon panel.
constexpr Qt::ConnectionType kAuto = Qt::AutoConnection;
// A direct row runs its slot inside the emit, so when a store signal fires, all its receivers have
// been updated before the emit returns.
constexpr Qt::ConnectionType kDirect = Qt::DirectConnection;
// A queued row runs its slot later from the event loop. The three result handlers use it, so a
// message box opens only after the client's emit has returned.
constexpr Qt::ConnectionType kQueued = Qt::QueuedConnection;

} // namespace

int MainWindow::connectAll(const QVector<Connection> &connections)
{
    // Counts only the rows that were made. Failures go to m_failedConnections, which this only
    // ever increments, so it sums failures over every call.
    int made = 0;
    for (const Connection &c : connections) {
        // A refused string-based connection only prints Qt's own warning;
        // name the row and count it so that a miswired row cannot pass
        // unnoticed. SIGNAL() and SLOT() texts start with a code digit.
        if (!QObject::connect(c.sender, c.signal, c.receiver, c.slot, c.type)) {
            ++m_failedConnections;
            // A null sender, signal, receiver or slot is printed as "(null)"; class names come
            // from each object's meta object.
            qWarning("MainWindow: connection row failed: %s %s -> %s %s",
                     c.sender ? c.sender->metaObject()->className() : "(null)",
                     c.signal ? c.signal + 1 : "(null)",
                     c.receiver ? c.receiver->metaObject()->className() : "(null)",
                     c.slot ? c.slot + 1 : "(null)");
        } else {
            ++made;
        }
    }
    // The callers store this as m_windowConnectionCount or m_clientConnectionCount.
    return made;
}

// Adds one row per polygon panel, in m_polygonPanels order. With panelSends true each panel is the
// sender and other is the receiver; with false the roles swap. If no panels were collected,
// nothing is added and nothing warns.
void MainWindow::appendPerPanel(QVector<Connection> *rows, bool panelSends, QObject *other,
                                const char *signal, const char *slot, Qt::ConnectionType type) const
{
    for (SetPolygonWidget *panel : m_polygonPanels) {
        if (panelSends)
            rows->append({ panel, signal, other, slot, type });
        else
            rows->append({ other, signal, panel, slot, type });
    }
}

void MainWindow::collectPolygonPanels()
{
    // Cleared first so that a repeated call, which each recreateClient makes, does not list any
    // panel twice.
    m_polygonPanels.clear();
    QTabWidget *tabs = m_ui->setPolygonTabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        // Pages with no layout or an empty one are skipped, so a panel's place in the list can
        // differ from its tab index.
        if (!page || !page->layout() || page->layout()->isEmpty())
            continue;
        // Only the first item of each page's layout is looked at, and it counts only if it is a
        // SetPolygonWidget.
        QLayoutItem *item = page->layout()->itemAt(0);
        if (auto *panel = qobject_cast<SetPolygonWidget *>(item ? item->widget() : nullptr))
            m_polygonPanels.append(panel);
    }
}

// Makes the connections that do not involve the radar client. Most settings follow one pattern: an
// action's triggered(bool) goes to a store setter, and the store's matching changed signal goes
// back to the action's setChecked and to every consumer. setChecked does not emit triggered, so
// the echo does not loop back to the store.
void MainWindow::makeWindowConnections()
{
    const MenuActions &a = m_actions;
    // The rows copy these pointers, so the connections stay on these objects even if the members
    // later point elsewhere.
    WorkProfileHandler *store = m_store;
    RoadObjectsWidget *scheme = m_ui->roadObjectsWidget;
    RoadBuilder *road = &m_roadBuilder;
    ObjectsTableWidget *table = m_ui->objectsTableWidget;
    SendCommandsWidget *device = m_ui->sendCommandsWidget;
    ObjectsHelper *helper = &m_objectsHelper;
    SetPositionWidget *position = m_ui->setPositionWidget;
    RadarTuningWidget *tuning = m_ui->radarTuningWidget;
    // The getter, setter and drawer are objects inside the tool windows; rows connect to those
    // inner objects, not to the windows.
    LanesBoundsGetter *getter = m_lanesBoundsWidget->getter();
    LanesConfigSetter *setter = m_lanesConfigWidget->setter();
    ProjectionDrawer *drawer = m_projectionWidget->drawer();
    ImitatorObjectWidget *imitator = m_ui->imitatorObjectWidget;
    // The history table is a tool window held by m_historyTableWidget; .get() gives the object the
    // rows connect to.
    HistoryTableWidget *history = m_historyTableWidget.get();

    // clang-format off
    QVector<Connection> rows = {
        { a.switchProfile, SIGNAL(triggered()), this, SLOT(onSwitchProfileTriggered()), kAuto },
        { a.exit, SIGNAL(triggered()), this, SLOT(close()), kAuto },
        { m_protocolGroup, SIGNAL(triggered(QAction*)), this, SLOT(onProtocolVersionTriggered(QAction*)), kAuto },
        { a.protocolForcing, SIGNAL(triggered(bool)), store, SLOT(setProtocolForcing(bool)), kDirect },
        { store, SIGNAL(protocolForcingChanged(bool)), a.protocolForcing, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(protocolForcingChanged(bool)), this, SLOT(doSetProtocolForcing(bool)), kDirect },
        { m_controlsGroup, SIGNAL(triggered(QAction*)), this, SLOT(onControlVisibleTriggered(QAction*)), kAuto },
        { a.drawVertical, SIGNAL(triggered(bool)), store, SLOT(setDrawVertical(bool)), kDirect },
        { store, SIGNAL(drawVerticalChanged(bool)), a.drawVertical, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(drawVerticalChanged(bool)), this, SLOT(doSetDrawVertical(bool)), kDirect },
        { store, SIGNAL(drawVerticalChanged(bool)), scheme, SLOT(setDrawVertical(bool)), kDirect },
        { store, SIGNAL(drawVerticalChanged(bool)), imitator, SLOT(setDrawVertical(bool)), kDirect },
        { a.keepAspectRatio, SIGNAL(triggered(bool)), store, SLOT(setKeepAspectRatio(bool)), kDirect },
        { store, SIGNAL(keepAspectRatioChanged(bool)), a.keepAspectRatio, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(keepAspectRatioChanged(bool)), scheme, SLOT(setKeepAspectRatio(bool)), kDirect },
        { a.showSightLine, SIGNAL(triggered(bool)), store, SLOT(setShowSightLine(bool)), kDirect },
        { store, SIGNAL(showSightLineChanged(bool)), a.showSightLine, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showSightLineChanged(bool)), scheme, SLOT(setShowSightLine(bool)), kDirect },
        { a.schemeLaneBounds, SIGNAL(triggered(bool)), store, SLOT(setShowLaneBoundsOnScheme(bool)), kDirect },
        { store, SIGNAL(showLaneBoundsOnSchemeChanged(bool)), a.schemeLaneBounds, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showLaneBoundsOnSchemeChanged(bool)), scheme, SLOT(setShowLaneBounds(bool)), kDirect },
        { a.schemeCurrentTracks, SIGNAL(triggered(bool)), store, SLOT(setShowCurrentTracksOnScheme(bool)), kDirect },
        { store, SIGNAL(showCurrentTracksOnSchemeChanged(bool)), a.schemeCurrentTracks, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showCurrentTracksOnSchemeChanged(bool)), scheme, SLOT(setShowCurrentTracks(bool)), kDirect },
        { a.schemeAverageTracks, SIGNAL(triggered(bool)), store, SLOT(setShowAverageTracksOnScheme(bool)), kDirect },
        { store, SIGNAL(showAverageTracksOnSchemeChanged(bool)), a.schemeAverageTracks, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showAverageTracksOnSchemeChanged(bool)), scheme, SLOT(setShowAverageTracks(bool)), kDirect },
        { m_tracksModeGroup, SIGNAL(triggered(QAction*)), this, SLOT(onTracksDisplayModeTriggered(QAction*)), kAuto },
        { a.showPolygonStats, SIGNAL(triggered(bool)), store, SLOT(setShowPolygonStats(bool)), kDirect },
        { store, SIGNAL(showPolygonStatsChanged(bool)), a.showPolygonStats, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showPolygonStatsChanged(bool)), scheme, SLOT(setShowPolygonStats(bool)), kDirect },
        { m_rawGrowthAction, SIGNAL(triggered(bool)), this, SLOT(onRawObjectsGrowthTriggeded(bool)), kDirect },
        { a.configureRoad, SIGNAL(triggered()), this, SLOT(onConfigureRoadTriggered()), kAuto },
        { a.videoLaneBounds, SIGNAL(triggered(bool)), store, SLOT(setShowLaneBoundsOnVideo(bool)), kDirect },
        { store, SIGNAL(showLaneBoundsOnVideoChanged(bool)), a.videoLaneBounds, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showLaneBoundsOnVideoChanged(bool)), drawer, SLOT(setShowLaneBounds(bool)), kDirect },
        { a.videoLaneLines, SIGNAL(triggered(bool)), store, SLOT(setShowLaneLinesOnVideo(bool)), kDirect },
        { store, SIGNAL(showLaneLinesOnVideoChanged(bool)), a.videoLaneLines, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showLaneLinesOnVideoChanged(bool)), drawer, SLOT(setShowLaneLines(bool)), kDirect },
        { a.videoDistLines, SIGNAL(triggered(bool)), store, SLOT(setShowDistLinesOnVideo(bool)), kDirect },
        { store, SIGNAL(showDistLinesOnVideoChanged(bool)), a.videoDistLines, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showDistLinesOnVideoChanged(bool)), drawer, SLOT(setShowDistLines(bool)), kDirect },
        { a.videoObjectDimensions, SIGNAL(triggered(bool)), store, SLOT(setShowObjectDimensionsOnVideo(bool)), kDirect },
        { store, SIGNAL(showObjectDimensionsOnVideoChanged(bool)), a.videoObjectDimensions, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showObjectDimensionsOnVideoChanged(bool)), drawer, SLOT(setShowObjectDimensions(bool)), kDirect },
        { a.videoCurrentTracks, SIGNAL(triggered(bool)), store, SLOT(setShowCurrentTracksOnVideo(bool)), kDirect },
        { store, SIGNAL(showCurrentTracksOnVideoChanged(bool)), a.videoCurrentTracks, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showCurrentTracksOnVideoChanged(bool)), drawer, SLOT(setShowCurrentTracks(bool)), kDirect },
        { a.videoAverageTracks, SIGNAL(triggered(bool)), store, SLOT(setShowAverageTracksOnVideo(bool)), kDirect },
        { store, SIGNAL(showAverageTracksOnVideoChanged(bool)), a.videoAverageTracks, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(showAverageTracksOnVideoChanged(bool)), drawer, SLOT(setShowAverageTracks(bool)), kDirect },
        { a.configureXolt, SIGNAL(triggered()), this, SLOT(onConfigureXoltTriggered()), kAuto },
        { a.paintObjects, SIGNAL(triggered(bool)), store, SLOT(setPaintObjects(bool)), kDirect },
        { store, SIGNAL(paintObjectsChanged(bool)), a.paintObjects, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(paintObjectsChanged(bool)), scheme, SLOT(setPaintObjects(bool)), kDirect },
        { store, SIGNAL(paintObjectsChanged(bool)), table, SLOT(setPaintObjects(bool)), kDirect },
        { store, SIGNAL(paintObjectsChanged(bool)), history, SLOT(setPaintObjects(bool)), kDirect },
        { store, SIGNAL(paintObjectsChanged(bool)), drawer, SLOT(setPaintObjects(bool)), kDirect },
        { a.autoGetData, SIGNAL(triggered(bool)), store, SLOT(setAutoGetData(bool)), kDirect },
        { store, SIGNAL(autoGetDataChanged(bool)), a.autoGetData, SLOT(setChecked(bool)), kDirect },
        { store, SIGNAL(autoGetDataChanged(bool)), position, SLOT(setAutoGetData(bool)), kDirect },
        { store, SIGNAL(autoGetDataChanged(bool)), tuning, SLOT(setAutoGetData(bool)), kDirect },
    };
    // The panels are the last receivers of autoGetDataChanged, after position and tuning, because
    // rows for the same signal run in table order.
    appendPerPanel(&rows, false, store, SIGNAL(autoGetDataChanged(bool)), SLOT(setAutoGetData(bool)), kDirect);

    // Menu command rows: each goes to a slot of this window that opens a dialog or window, except
    // resetAverageTracks, which goes straight to the helper.
    rows += {
        { a.sendFreeCommand, SIGNAL(triggered()), this, SLOT(onSendFreeCommandTriggered()), kAuto },
        { a.setLanesConfig, SIGNAL(triggered()), this, SLOT(onSetLanesConfigTriggered()), kAuto },
        { a.getLanesBounds, SIGNAL(triggered()), this, SLOT(onGetLanesBoundsTriggered()), kAuto },
        { a.pickupPosition, SIGNAL(triggered()), this, SLOT(onPickupParametersTriggered()), kAuto },
        { a.pickupPositionHeight, SIGNAL(triggered()), this, SLOT(onPickupParametersTriggered()), kAuto },
        { a.pickupPositionHeightAngle, SIGNAL(triggered()), this, SLOT(onPickupParametersTriggered()), kAuto },
        { a.resetAverageTracks, SIGNAL(triggered()), helper, SLOT(resetAverageTracks()), kAuto },
        { a.chooseServer, SIGNAL(triggered()), this, SLOT(onChooseRadarServerTriggered()), kAuto },
        { m_dataRecordingAction, SIGNAL(triggered()), this, SLOT(onDataRecordingTriggered()), kAuto },
        { a.aboutProgram, SIGNAL(triggered()), this, SLOT(onAboutProgramTriggered()), kAuto },
    };

    // A row for each control of one kind, in the order of the ids.
    const auto appendControlRows = [this, &rows](auto *kind, const char *signal, const char *slot) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        // Each control of the given kind becomes a sender; qobject_cast skips controls of other
        // kinds, and the null pointer passed in only carries the kind's type.
        for (QWidget *control : qAsConst(m_controls)) {
            if (auto *sender = qobject_cast<Kind *>(control))
                rows.append({ sender, signal, this, slot, kAuto });
        }
    };
    // A box's clicked(bool) goes to onControlCollapsedChanged, which finds the box's id through
    // sender() and passes the value on as the collapsed state.
    appendControlRows(static_cast<CollapsibleGroupBox *>(nullptr), SIGNAL(clicked(bool)), SLOT(onControlCollapsedChanged(bool)));
    // Tool windows announce that they are closing, so onStandaloneWidgetClosed can record them as
    // hidden.
    appendControlRows(static_cast<StandaloneWidget *>(nullptr), SIGNAL(aboutToClose()), SLOT(onStandaloneWidgetClosed()));

    // Round-trip rows: the window's own signal goes to a store setter, and the store's signal
    // comes back to a do… slot. All of them are direct, so a choice is stored and applied within
    // one emit. Where one store signal has several rows, the order matters: the connection widget
    // receives a new URL before doSetRadarServerUrl reconnects, and the scheme receives a track
    // mode before the menu check mark follows.
    rows += {
        { store, SIGNAL(applyingProfileStarted(QString)), this, SLOT(doStartApplyingProfile(QString)), kDirect },
        { this, SIGNAL(protocolVersionChanged(int)), store, SLOT(setProtocolVersion(int)), kDirect },
        { store, SIGNAL(protocolVersionChanged(int)), this, SLOT(doSetProtocolVersion(int)), kDirect },
        { this, SIGNAL(radarServerUrlChanged(QString)), store, SLOT(setRadarServerUrl(QString)), kDirect },
        { store, SIGNAL(radarServerUrlChanged(QString)), m_serverConnectionWidget, SLOT(setRadarServerUrl(QString)), kDirect },
        { store, SIGNAL(radarServerUrlChanged(QString)), this, SLOT(doSetRadarServerUrl(QString)), kDirect },
        { this, SIGNAL(controlVisibleChanged(int,bool)), store, SLOT(setControlVisible(int,bool)), kDirect },
        { store, SIGNAL(controlVisibleChanged(int,bool)), this, SLOT(doSetControlVisible(int,bool)), kDirect },
        { this, SIGNAL(controlCollapsedChanged(int,bool)), store, SLOT(setControlCollapsed(int,bool)), kDirect },
        { store, SIGNAL(controlCollapsedChanged(int,bool)), this, SLOT(doSetControlCollapsed(int,bool)), kDirect },
        { this, SIGNAL(tracksDisplayModeChanged(int)), store, SLOT(setTracksDisplayMode(int)), kDirect },
        { store, SIGNAL(tracksDisplayModeChanged(int)), scheme, SLOT(setTracksDisplayMode(int)), kDirect },
        { store, SIGNAL(tracksDisplayModeChanged(int)), this, SLOT(doSetTracksDisplayMode(int)), kDirect },
        { this, SIGNAL(rawObjectsGrowthChanged(int)), store, SLOT(setRawObjectsGrowth(int)), kDirect },
        { store, SIGNAL(rawObjectsGrowthChanged(int)), scheme, SLOT(setRawObjectsGrowth(int)), kDirect },
        { store, SIGNAL(rawObjectsGrowthChanged(int)), this, SLOT(doSetRawObjectsGrowth(int)), kDirect },
        { this, SIGNAL(showSightAreaChanged(bool)), scheme, SLOT(setShowSightArea(bool)), kDirect },
        { m_roadConfigWidget.get(), SIGNAL(roadConfigChanged(QJsonObject)), store, SLOT(setRoadConfig(QJsonObject)), kDirect },
        { store, SIGNAL(roadConfigChanged(QJsonObject)), road, SLOT(setRoadConfig(QJsonObject)), kDirect },
        { store, SIGNAL(roadConfigChanged(QJsonObject)), m_roadConfigWidget.get(), SLOT(setRoadConfig(QJsonObject)), kDirect },
        { m_xoltConfigWidget.get(), SIGNAL(xoltConfigChanged(QJsonObject)), store, SLOT(setXoltConfig(QJsonObject)), kDirect },
        { store, SIGNAL(xoltConfigChanged(QJsonObject)), drawer, SLOT(setXoltConfig(QJsonObject)), kDirect },
        { store, SIGNAL(xoltConfigChanged(QJsonObject)), m_xoltConfigWidget.get(), SLOT(setXoltConfig(QJsonObject)), kDirect },
        { getter, SIGNAL(lanesBoundsChanged(QJsonObject)), store, SLOT(setLanesBounds(QJsonObject)), kDirect },
        { store, SIGNAL(lanesBoundsChanged(QJsonObject)), getter, SLOT(setLanesBounds(QJsonObject)), kDirect },
        { position, SIGNAL(presetsChanged(QJsonArray,int)), store, SLOT(setPositionPresets(QJsonArray,int)), kDirect },
        { store, SIGNAL(positionPresetsChanged(QJsonArray,int)), position, SLOT(setPresets(QJsonArray,int)), kDirect },
    };
    // Every panel's presets go to the same store setter.
    appendPerPanel(&rows, true, store, SIGNAL(presetsChanged(QJsonArray,int)), SLOT(setLimitationsPresets(QJsonArray,int)), kDirect);
    // Every panel receives the store's limitation presets, not only the panel that sent them.
    appendPerPanel(&rows, false, store, SIGNAL(limitationsPresetsChanged(QJsonArray,int)), SLOT(setPresets(QJsonArray,int)), kDirect);

    // Between applyingProfileStarted and this signal, m_applyingProfile is true and reconnecting
    // is held back.
    rows += {
        { store, SIGNAL(applyingProfileFinished()), this, SLOT(doFinishApplyingProfile()), kDirect },
    };
    // Here the panels are the senders: a panel's activateTab switches the tab widget to the given
    // index.
    appendPerPanel(&rows, true, m_ui->setPolygonTabWidget, SIGNAL(activateTab(int)), SLOT(setCurrentIndex(int)), kAuto);

    // Data-flow rows. The road builder sends its geometry between applyingRoadStarted and
    // applyingRoadFinished to the scheme, the drawer, the helper and the setter. The helper
    // re-sends raw objects, sorting results and average tracks to the views. Fake modes and
    // positions from the device and position widgets reach the views without going through the
    // client.
    rows += {
        { this, SIGNAL(activePolygonIdChanged(quint8)), scheme, SLOT(setActivePolygonId(uchar)), kAuto },
        { device, SIGNAL(fakeObjectsMode(uchar)), table, SLOT(showObjectsMode(uchar)), kAuto },
        { device, SIGNAL(fakeImitatorMode(uchar)), this, SLOT(onImitatorModeChanged(quint8)), kAuto },
        { device, SIGNAL(commandWithNoArgs(int)), this, SLOT(onWindowedCommandRequested(int)), kAuto },
        { position, SIGNAL(fakePosition(RadarPosition)), scheme, SLOT(showPosition(RadarPosition)), kAuto },
        { position, SIGNAL(fakePosition(RadarPosition)), drawer, SLOT(showPosition(RadarPosition)), kAuto },
        { position, SIGNAL(fakePosition(RadarPosition)), helper, SLOT(setPosition(RadarPosition)), kAuto },
        { road, SIGNAL(applyingRoadStarted(QRectF,QPointF)), scheme, SLOT(startApplyingRoad(QRectF)), kAuto },
        { road, SIGNAL(applyingRoadStarted(QRectF,QPointF)), drawer, SLOT(startApplyingRoad(QRectF)), kAuto },
        { road, SIGNAL(applyingRoadStarted(QRectF,QPointF)), helper, SLOT(startApplyingRoad(QRectF)), kAuto },
        { road, SIGNAL(applyingRoadStarted(QRectF,QPointF)), setter, SLOT(startApplyingRoad(QRectF)), kAuto },
        { road, SIGNAL(roadAxisLine(QPolygonF)), scheme, SLOT(setRoadAxisLine(QPolygonF)), kAuto },
        { road, SIGNAL(roadAxisLine(QPolygonF)), drawer, SLOT(setRoadAxisLine(QPolygonF)), kAuto },
        { road, SIGNAL(laneBorderLines(QList<QPolygonF>)), scheme, SLOT(setLaneBorderLines(QList<QPolygonF>)), kAuto },
        { road, SIGNAL(laneBorderLines(QList<QPolygonF>)), drawer, SLOT(setLaneBorderLines(QList<QPolygonF>)), kAuto },
        { road, SIGNAL(laneBorderLines(QList<QPolygonF>)), setter, SLOT(setLaneBorderLines(QList<QPolygonF>)), kAuto },
        { road, SIGNAL(roadBorderLines(QList<QPolygonF>)), scheme, SLOT(setRoadBorderLines(QList<QPolygonF>)), kAuto },
        { road, SIGNAL(roadBorderLines(QList<QPolygonF>)), drawer, SLOT(setRoadBorderLines(QList<QPolygonF>)), kAuto },
        { road, SIGNAL(roadBorderLines(QList<QPolygonF>)), setter, SLOT(setRoadBorderLines(QList<QPolygonF>)), kAuto },
        { road, SIGNAL(laneCenterLines(QMap<int,QPolygonF>)), helper, SLOT(setLaneCenterLines(QMap<int,QPolygonF>)), kAuto },
        { road, SIGNAL(laneCenterLines(QMap<int,QPolygonF>)), setter, SLOT(setLaneCenterLines(QMap<int,QPolygonF>)), kAuto },
        { road, SIGNAL(distanceLines(QMap<int,QPolygonF>)), scheme, SLOT(setDistanceLines(QMap<int,QPolygonF>)), kAuto },
        { road, SIGNAL(distanceLines(QMap<int,QPolygonF>)), drawer, SLOT(setDistanceLines(QMap<int,QPolygonF>)), kAuto },
        { road, SIGNAL(roadTanAngles(QMap<int,double>)), scheme, SLOT(setRoadTanAngles(QMap<int,double>)), kAuto },
        { road, SIGNAL(applyingRoadFinished()), scheme, SLOT(finishApplyingRoad()), kAuto },
        { road, SIGNAL(applyingRoadFinished()), drawer, SLOT(finishApplyingRoad()), kAuto },
        { road, SIGNAL(applyingRoadFinished()), helper, SLOT(finishApplyingRoad()), kAuto },
        { road, SIGNAL(applyingRoadFinished()), setter, SLOT(finishApplyingRoad()), kAuto },
        { getter, SIGNAL(lanesBoundsDecoded(LanesBoundsData)), scheme, SLOT(setLanesBounds(LanesBoundsData)), kAuto },
        { getter, SIGNAL(lanesBoundsDecoded(LanesBoundsData)), drawer, SLOT(setLanesBounds(LanesBoundsData)), kAuto },
        { drawer, SIGNAL(sight(QPointF,QPointF,QPolygonF)), scheme, SLOT(setSight(QPointF,QPointF,QPolygonF)), kAuto },
        { drawer, SIGNAL(pickedRadarPosition(RadarPosition)), position, SLOT(fillPosition(RadarPosition)), kAuto },
        { helper, SIGNAL(rawRoadObject(RawRoadObject)), scheme, SLOT(addRawObject(RawRoadObject)), kAuto },
        { helper, SIGNAL(rawRoadObject(RawRoadObject)), table, SLOT(addRawObject(RawRoadObject)), kAuto },
        { helper, SIGNAL(rawRoadObject(RawRoadObject)), imitator, SLOT(addRawObject(RawRoadObject)), kAuto },
        { helper, SIGNAL(rawRoadObject(RawRoadObject)), drawer, SLOT(addRawObject(RawRoadObject)), kAuto },
        { helper, SIGNAL(sortingFinished(QVector<quint8>)), scheme, SLOT(finishFilling(QVector<quint8>)), kAuto },
        { helper, SIGNAL(sortingFinished(QVector<quint8>)), drawer, SLOT(finishFilling(QVector<quint8>)), kAuto },
        { helper, SIGNAL(averageTracks(QMap<int,QPolygonF>)), scheme, SLOT(setAverageTracks(QMap<int,QPolygonF>)), kAuto },
        { helper, SIGNAL(averageTracks(QMap<int,QPolygonF>)), drawer, SLOT(setAverageTracks(QMap<int,QPolygonF>)), kAuto },
    };

    // Only the number of rows made is kept; failed rows show up in m_failedConnections and the
    // log.
    m_windowConnectionCount = connectAll(rows);
    // clang-format on
}

// Makes every connection to or from m_client. The previous client's connections end when that
// object is deleted, so nothing is disconnected here.
void MainWindow::makeClientConnections()
{
    // Used without a null test; recreateClient calls this only after it has created a client.
    IVexor17Client *client = m_client;
    RoadObjectsWidget *scheme = m_ui->roadObjectsWidget;
    ObjectsHelper *helper = &m_objectsHelper;
    ObjectsTableWidget *table = m_ui->objectsTableWidget;
    SendCommandsWidget *device = m_ui->sendCommandsWidget;
    ProjectionDrawer *drawer = m_projectionWidget->drawer();
    // The ping, connection, server state, protocol and recording widgets follow the connection
    // state; reconnectClient sets the same five to not connected when an attempt fails.
    ServerPingWidget *ping = m_serverPingWidget;
    ServerConnectionWidget *connection = m_serverConnectionWidget;
    ServerStateWidget *serverState = m_serverStateWidget;
    ServerProtocolWidget *protocol = m_serverProtocolWidget;
    RadarStateWidget *radarState = m_radarStateWidget;
    DataRecordingWidget *recording = m_dataRecordingWidget;
    SetPositionWidget *position = m_ui->setPositionWidget;
    SaveAndRestartWidget *saveAndRestart = m_ui->saveAndRestartWidget;
    RadarTuningWidget *tuning = m_ui->radarTuningWidget;
    // The free-command window is held by m_sendFreeCommandWidget; .get() gives the object that
    // receives command states and values.
    SendFreeCommandWidget *freeCommand = m_sendFreeCommandWidget.get();
    LanesBoundsGetter *getter = m_lanesBoundsWidget->getter();
    LanesConfigSetter *setter = m_lanesConfigWidget->setter();
    ImitatorObjectWidget *imitator = m_ui->imitatorObjectWidget;
    GeneralInfoWidget *generalInfo = m_ui->generalInfoWidget;
    HistoryTableWidget *history = m_historyTableWidget.get();
    PolygonStatsWidget *polygonStats = m_polygonStatsWidget.get();

    // clang-format off
    QVector<Connection> rows = {
        { client, SIGNAL(connecting()), ping, SLOT(showConnecting()), kAuto },
        { client, SIGNAL(connecting()), connection, SLOT(showConnecting()), kAuto },
        { client, SIGNAL(connecting()), serverState, SLOT(showConnecting()), kAuto },
        { client, SIGNAL(connecting()), protocol, SLOT(showConnecting()), kAuto },
        { client, SIGNAL(connecting()), recording, SLOT(showConnecting()), kAuto },
        { client, SIGNAL(connected()), this, SLOT(onClientConnected()), kAuto },
        { client, SIGNAL(connected()), ping, SLOT(showConnected()), kAuto },
        { client, SIGNAL(connected()), connection, SLOT(showConnected()), kAuto },
        { client, SIGNAL(connected()), serverState, SLOT(showConnected()), kAuto },
        { client, SIGNAL(connected()), protocol, SLOT(showConnected()), kAuto },
        { client, SIGNAL(connected()), recording, SLOT(showConnected()), kAuto },
        { client, SIGNAL(notconnected()), ping, SLOT(showNotConnected()), kAuto },
        { client, SIGNAL(notconnected()), connection, SLOT(showNotConnected()), kAuto },
        { client, SIGNAL(notconnected()), serverState, SLOT(showNotConnected()), kAuto },
        { client, SIGNAL(notconnected()), protocol, SLOT(showNotConnected()), kAuto },
        { client, SIGNAL(notconnected()), recording, SLOT(showNotConnected()), kAuto },
        { client, SIGNAL(disconnected()), ping, SLOT(showDisconnected()), kAuto },
        { client, SIGNAL(disconnected()), connection, SLOT(showDisconnected()), kAuto },
        { client, SIGNAL(disconnected()), serverState, SLOT(showDisconnected()), kAuto },
        { client, SIGNAL(disconnected()), protocol, SLOT(showDisconnected()), kAuto },
        { client, SIGNAL(disconnected()), recording, SLOT(showDisconnected()), kAuto },
        { client, SIGNAL(pingLatency(qulonglong)), ping, SLOT(showPingLatency(qulonglong)), kAuto },
        { client, SIGNAL(playerModeChanged(bool)), table, SLOT(setPlayerMode(bool)), kAuto },
        { client, SIGNAL(playerModeChanged(bool)), position, SLOT(setPlayerMode(bool)), kAuto },
        { client, SIGNAL(playerModeChanged(bool)), tuning, SLOT(setPlayerMode(bool)), kAuto },
    };
    // The panels get player mode after the table, position and tuning, and before the device,
    // server state and helper.
    appendPerPanel(&rows, false, client, SIGNAL(playerModeChanged(bool)), SLOT(setPlayerMode(bool)), kAuto);
    // The window's onRadarStateChanged is the first receiver of the radar state, so its ready and
    // working flags and result waits change before any widget reacts.
    rows += {
        { client, SIGNAL(playerModeChanged(bool)), device, SLOT(setPlayerMode(bool)), kAuto },
        { client, SIGNAL(playerModeChanged(bool)), serverState, SLOT(setPlayerMode(bool)), kAuto },
        { client, SIGNAL(playerModeChanged(bool)), helper, SLOT(setPlayerMode(bool)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), this, SLOT(onRadarStateChanged(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), scheme, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), table, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), imitator, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), generalInfo, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), saveAndRestart, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), position, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), tuning, SLOT(showRadarState(int)), kAuto },
    };
    // The panels see the radar state after tuning and before the device widget.
    appendPerPanel(&rows, false, client, SIGNAL(radarStateChanged(int)), SLOT(showRadarState(int)), kAuto);
    // Frame rows: frameStarted opens a frame in every view and in the helper, then objects, raw
    // objects, times and statistics arrive, and frameFinished closes the frame. The scheme and the
    // drawer have no frameFinished row; they finish from the helper's sortingFinished instead. Raw
    // objects from the client go only to the helper, which passes them on.
    rows += {
        { client, SIGNAL(radarStateChanged(int)), device, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), serverState, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), radarState, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), recording, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), freeCommand, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), polygonStats, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), drawer, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), getter, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), setter, SLOT(showRadarState(int)), kAuto },
        { client, SIGNAL(radarStateChanged(int)), helper, SLOT(setRadarState(int)), kAuto },
        { client, SIGNAL(frameStarted()), scheme, SLOT(startFilling()), kAuto },
        { client, SIGNAL(frameStarted()), table, SLOT(startFilling()), kAuto },
        { client, SIGNAL(frameStarted()), imitator, SLOT(startFilling()), kAuto },
        { client, SIGNAL(frameStarted()), history, SLOT(startFilling()), kAuto },
        { client, SIGNAL(frameStarted()), polygonStats, SLOT(startFilling()), kAuto },
        { client, SIGNAL(frameStarted()), drawer, SLOT(startFilling()), kAuto },
        { client, SIGNAL(frameStarted()), helper, SLOT(startFilling()), kAuto },
        { client, SIGNAL(frameDateTimeUtc(QDateTime)), scheme, SLOT(setFrameDateTimeUtc(QDateTime)), kAuto },
        { client, SIGNAL(frameDateTimeUtc(QDateTime)), imitator, SLOT(setFrameDateTimeUtc(QDateTime)), kAuto },
        { client, SIGNAL(frameDateTimeUtc(QDateTime)), generalInfo, SLOT(setFrameDateTimeUtc(QDateTime)), kAuto },
        { client, SIGNAL(frameDateTimeUtc(QDateTime)), history, SLOT(setFrameDateTimeUtc(QDateTime)), kAuto },
        { client, SIGNAL(frameDateTimeUtc(QDateTime)), drawer, SLOT(setFrameDateTimeUtc(QDateTime)), kAuto },
        { client, SIGNAL(frameDateTimeUtc(QDateTime)), helper, SLOT(setFrameDateTimeUtc(QDateTime)), kAuto },
        { client, SIGNAL(uptimeInfo(int,int,int,int,int)), generalInfo, SLOT(showUptimeInfo(int,int,int,int,int)), kAuto },
        { client, SIGNAL(cycleNumber(qulonglong)), generalInfo, SLOT(showCycleNumber(qulonglong)), kAuto },
        { client, SIGNAL(cycleNumber(qulonglong)), helper, SLOT(setCycleNumber(qulonglong)), kAuto },
        { client, SIGNAL(roadObject(RoadObject)), scheme, SLOT(addObject(RoadObject)), kAuto },
        { client, SIGNAL(roadObject(RoadObject)), table, SLOT(addObject(RoadObject)), kAuto },
        { client, SIGNAL(roadObject(RoadObject)), imitator, SLOT(addObject(RoadObject)), kAuto },
        { client, SIGNAL(roadObject(RoadObject)), history, SLOT(addObject(RoadObject)), kAuto },
        { client, SIGNAL(roadObject(RoadObject)), drawer, SLOT(addObject(RoadObject)), kAuto },
        { client, SIGNAL(roadObject(RoadObject)), helper, SLOT(addObject(RoadObject)), kAuto },
        { client, SIGNAL(rawRoadObject(RawRoadObject)), helper, SLOT(addRawObject(RawRoadObject)), kAuto },
        { client, SIGNAL(polygonStats(PolygonStats)), scheme, SLOT(setPolygonStats(PolygonStats)), kAuto },
        { client, SIGNAL(polygonStats(PolygonStats)), polygonStats, SLOT(setPolygonStats(PolygonStats)), kAuto },
        { client, SIGNAL(frameFinished()), table, SLOT(finishFilling()), kAuto },
        { client, SIGNAL(frameFinished()), imitator, SLOT(finishFilling()), kAuto },
        { client, SIGNAL(frameFinished()), history, SLOT(finishFilling()), kAuto },
        { client, SIGNAL(frameFinished()), polygonStats, SLOT(finishFilling()), kAuto },
        { client, SIGNAL(frameFinished()), helper, SLOT(finishFilling()), kAuto },
        { client, SIGNAL(radarCommandStateChanged(int,int,int)), saveAndRestart, SLOT(showCommandState(int,int,int)), kAuto },
        { client, SIGNAL(radarCommandStateChanged(int,int,int)), position, SLOT(showCommandState(int,int,int)), kAuto },
        { client, SIGNAL(radarCommandStateChanged(int,int,int)), tuning, SLOT(showCommandState(int,int,int)), kAuto },
    };
    // Command states reach the panels after tuning and before the device, free-command, getter and
    // setter rows.
    appendPerPanel(&rows, false, client, SIGNAL(radarCommandStateChanged(int,int,int)), SLOT(showCommandState(int,int,int)), kAuto);
    // hardwareInfo and firmwareInfo are queued to the window but automatic to the widgets. When
    // the client runs in the window's thread, the widgets therefore show the text before any
    // message box opens.
    rows += {
        { client, SIGNAL(radarCommandStateChanged(int,int,int)), device, SLOT(showCommandState(int,int,int)), kAuto },
        { client, SIGNAL(radarCommandStateChanged(int,int,int)), freeCommand, SLOT(showCommandState(int,int,int)), kAuto },
        { client, SIGNAL(radarCommandStateChanged(int,int,int)), getter, SLOT(showCommandState(int,int,int)), kAuto },
        { client, SIGNAL(radarCommandStateChanged(int,int,int)), setter, SLOT(showCommandState(int,int,int)), kAuto },
        { client, SIGNAL(hardwareInfo(QString)), this, SLOT(onHardwareInfoResult(QString)), kQueued },
        { client, SIGNAL(hardwareInfo(QString)), serverState, SLOT(showRadarHardwareInfo(QString)), kAuto },
        { client, SIGNAL(firmwareInfo(QString,int,int,int)), this, SLOT(onFirmwareInfoResult(QString,int,int,int)), kQueued },
        { client, SIGNAL(firmwareInfo(QString,int,int,int)), tuning, SLOT(showFirmwareInfo(QString,int,int,int)), kAuto },
    };
    appendPerPanel(&rows, false, client, SIGNAL(firmwareInfo(QString,int,int,int)), SLOT(showFirmwareInfo(QString,int,int,int)), kAuto);
    // The imitator mode reaches the window before the device widget, so the imitator box switches
    // first.
    rows += {
        { client, SIGNAL(selfDiagnosticsResult(ushort)), this, SLOT(onSelfDiagnosticsResult(quint16)), kQueued },
        { client, SIGNAL(transmitterStateChanged(bool)), device, SLOT(showTransmitterState(bool)), kAuto },
        { client, SIGNAL(transmitterStateChanged(bool)), radarState, SLOT(showTransmitterState(bool)), kAuto },
        { client, SIGNAL(imitatorModeChanged(uchar)), this, SLOT(onImitatorModeChanged(quint8)), kAuto },
        { client, SIGNAL(imitatorModeChanged(uchar)), device, SLOT(showImitatorMode(uchar)), kAuto },
        { client, SIGNAL(objectsModeChanged(uchar)), table, SLOT(showObjectsMode(uchar)), kAuto },
        { client, SIGNAL(objectsModeChanged(uchar)), device, SLOT(showObjectsMode(uchar)), kAuto },
        { client, SIGNAL(fakeObjectsModeChanged(bool)), this, SLOT(onFakeObjectsModeChanged(bool)), kAuto },
        { client, SIGNAL(fakeObjectsModeChanged(bool)), device, SLOT(showFakeObjectsMode(bool)), kAuto },
        { client, SIGNAL(radarPosition(RadarPosition)), scheme, SLOT(showPosition(RadarPosition)), kAuto },
        { client, SIGNAL(radarPosition(RadarPosition)), position, SLOT(showPosition(RadarPosition)), kAuto },
        { client, SIGNAL(radarPosition(RadarPosition)), drawer, SLOT(showPosition(RadarPosition)), kAuto },
        { client, SIGNAL(radarPosition(RadarPosition)), helper, SLOT(setPosition(RadarPosition)), kAuto },
        { client, SIGNAL(frequencyIndex(int)), tuning, SLOT(showFrequencyIndex(int)), kAuto },
        { client, SIGNAL(radarSensitivity(int)), tuning, SLOT(showRadarSensitivity(int)), kAuto },
        { client, SIGNAL(polygonUsage(uchar)), scheme, SLOT(showPolygonUsage(uchar)), kAuto },
    };
    // Polygon values go to every panel; the scheme gets usage and point values but no basic or
    // extra ones.
    appendPerPanel(&rows, false, client, SIGNAL(polygonUsage(uchar)), SLOT(showPolygonUsage(uchar)), kAuto);
    rows += {
        { client, SIGNAL(polygonPointParam(uchar,uchar,double)), scheme, SLOT(showPolygonPointParam(uchar,uchar,double)), kAuto },
    };
    appendPerPanel(&rows, false, client, SIGNAL(polygonPointParam(uchar,uchar,double)), SLOT(showPolygonPointParam(uchar,uchar,double)), kAuto);
    appendPerPanel(&rows, false, client, SIGNAL(polygonBasicParam(uchar,uchar,QVariant)), SLOT(showPolygonBasicParam(uchar,uchar,QVariant)), kAuto);
    appendPerPanel(&rows, false, client, SIGNAL(polygonExtraParam(uchar,uchar,QVariant)), SLOT(showPolygonExtraParam(uchar,uchar,QVariant)), kAuto);
    // Lane-search results go to the getter, server state and protocol go to their labels, and
    // recording state goes to both the window and its widget. The rows after these carry requests
    // from the window and the widgets to client slots that send commands.
    rows += {
        { client, SIGNAL(lanesTotalCount(int)), getter, SLOT(showLanesTotalCount(int)), kAuto },
        { client, SIGNAL(lanesFoundCount(int)), getter, SLOT(showLanesFoundCount(int)), kAuto },
        { client, SIGNAL(lanesState(int)), getter, SLOT(showLanesState(int)), kAuto },
        { client, SIGNAL(lanesBoundsParam(uchar,uchar,QVariant)), getter, SLOT(showLanesBoundsParam(uchar,uchar,QVariant)), kAuto },
        { client, SIGNAL(freeCommandValue(uchar,uchar,uchar,int)), freeCommand, SLOT(showFreeCommandValue(uchar,uchar,uchar,int)), kAuto },
        { client, SIGNAL(serverStateChanged(int,QString,QString)), serverState, SLOT(showServerState(int,QString,QString)), kAuto },
        { client, SIGNAL(usedProtocolChanged(int)), protocol, SLOT(showServerProtocol(int)), kAuto },
        { client, SIGNAL(dataRecordingChanged(bool)), this, SLOT(onDataRecordingChanged(bool)), kAuto },
        { client, SIGNAL(dataRecordingChanged(bool)), recording, SLOT(showDataRecording(bool)), kAuto },
        { this, SIGNAL(forceServerToChangeProtocol(int)), client, SLOT(forceServerToChangeProtocol(int)), kAuto },
        { this, SIGNAL(switchServerDataRecording(bool)), client, SLOT(switchServerDataRecording(bool)), kAuto },
        { this, SIGNAL(resetClientStatistics()), client, SLOT(resetStatistics()), kAuto },
        { saveAndRestart, SIGNAL(commandWithNoArgs(int)), client, SLOT(sendAnyCmdWithNoArgs(int)), kAuto },
        { device, SIGNAL(commandWithNoArgs(int)), client, SLOT(sendAnyCmdWithNoArgs(int)), kAuto },
        { device, SIGNAL(switchCommand(int,uchar)), client, SLOT(sendAnySwitchCmd(int,uchar)), kAuto },
        { position, SIGNAL(setPosition(RadarPosition)), client, SLOT(sendCmdSetPosition(RadarPosition)), kAuto },
        { position, SIGNAL(getPosition()), client, SLOT(sendCmdGetPosition()), kAuto },
        { tuning, SIGNAL(setFrequencyIndex(int)), client, SLOT(sendCmdSetFrequencyIndex(int)), kAuto },
        { tuning, SIGNAL(getFrequencyIndex()), client, SLOT(sendCmdGetFrequencyIndex()), kAuto },
        { tuning, SIGNAL(setRadarSensitivity(int)), client, SLOT(sendCmdSetRadarSensitivity(int)), kAuto },
        { tuning, SIGNAL(getRadarSensitivity()), client, SLOT(sendCmdGetRadarSensitivity()), kAuto },
    };
    // Every polygon panel sends its polygon commands to the same client slots.
    appendPerPanel(&rows, true, client, SIGNAL(setPolygonUsage(uchar)), SLOT(sendCmdSetPolygonUsage(uchar)), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(getPolygonUsage()), SLOT(sendCmdGetPolygonUsage()), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(setPolygonBasicParam(uchar,uchar,QVariant)), SLOT(sendCmdSetPolygonBasicParam(uchar,uchar,QVariant)), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(getPolygonBasicParam(uchar,uchar)), SLOT(sendCmdGetPolygonBasicParam(uchar,uchar)), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(setPolygonPointParam(uchar,uchar,double)), SLOT(sendCmdSetPolygonPointParam(uchar,uchar,double)), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(getPolygonPointParam(uchar,uchar)), SLOT(sendCmdGetPolygonPointParam(uchar,uchar)), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(setPolygonExtraParam(uchar,uchar,QVariant)), SLOT(sendCmdSetPolygonExtraParam(uchar,uchar,QVariant)), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(getPolygonExtraParam(uchar,uchar)), SLOT(sendCmdGetPolygonExtraParam(uchar,uchar)), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(reinitPolygons()), SLOT(sendCmdReinitPolygons()), kAuto);
    appendPerPanel(&rows, true, client, SIGNAL(resetPolygonStats(uchar)), SLOT(sendCmdResetPolygonStats(uchar)), kAuto);
    // Lane commands are split between two objects: the setter sends the configuration and runs
    // lane commands, while the getter asks for counts, state and bounds.
    rows += {
        { freeCommand, SIGNAL(freeCommand(uchar,uchar,uchar,int)), client, SLOT(sendCmdFreeCommand(uchar,uchar,uchar,int)), kAuto },
        { setter, SIGNAL(setLanesTotalCount(int)), client, SLOT(sendCmdSetLanesTotalCount(int)), kAuto },
        { getter, SIGNAL(getLanesTotalCount()), client, SLOT(sendCmdGetLanesTotalCount()), kAuto },
        { setter, SIGNAL(runLanesCommand(int)), client, SLOT(sendCmdRunLanesCommand(int)), kAuto },
        { getter, SIGNAL(getLanesFoundCount()), client, SLOT(sendCmdGetLanesFoundCount()), kAuto },
        { getter, SIGNAL(getLanesState()), client, SLOT(sendCmdGetLanesState()), kAuto },
        { setter, SIGNAL(setLanesConfigParam(uchar,uchar,QVariant)), client, SLOT(sendCmdSetLanesConfigParam(uchar,uchar,QVariant)), kAuto },
        { getter, SIGNAL(getLanesBoundsParam(uchar,uchar)), client, SLOT(sendCmdGetLanesBoundsParam(uchar,uchar)), kAuto },
    };

    // Kept apart from the window count because this table is rebuilt for each new client.
    m_clientConnectionCount = connectAll(rows);
    // clang-format on
}

// Replaces the radar client for a protocol version. Version 0 and version 1 each pick one client
// class; any other version leaves m_client null with nothing wired, and reconnectClient then
// reports the missing client.
void MainWindow::recreateClient(int protocol)
{
    // The old client is disconnected and scheduled for deletion before a new one is made.
    deleteClient();
    switch (protocol) {
    // The window is the parent, so a client still alive at shutdown is deleted along with it.
    case 0: m_client = new Vexor17SerialTkvProtocolClient(this); break;
    case 1: m_client = new Vexor17SerialWuxProtocolClient(this); break;
    default:
        // No variant for this protocol: the window stays without a client.
        return;
    }
    // The panels are collected again so that the per-panel rows match the tabs as they are now.
    collectPolygonPanels();
    makeClientConnections();
}

void MainWindow::deleteClient()
{
    // Calling this with no client does nothing, so closeEvent and recreateClient can call it at
    // any time.
    if (!m_client)
        return;
    // Disconnected at once; deleteLater lets any call still running on the client finish before
    // the object is freed.
    m_client->disconnectFromServer();
    m_client->deleteLater();
    // Nulled at once, so later code sees no client while the old object waits for deletion.
    m_client = nullptr;
}

void MainWindow::reconnectClient(const QString &url)
{
    QString reason;
    if (m_client) {
        // Any current connection is dropped before the new attempt, even when the URL is
        // unchanged.
        m_client->disconnectFromServer();
        int error = 0;
        // TolerantMode lets QUrl correct common mistakes in typed text; kReconnectDelayMs is
        // passed through to the client.
        if (m_client->connectToServer(QUrl(url, QUrl::TolerantMode), kReconnectDelayMs, &error)) {
            // A successful attempt clears any earlier failure message from the status bar.
            m_ui->statusBar->clearMessage();
            return;
        }
        // An invalid URL is reported according to whether the text is blank: "  " trims to empty
        // and gives the no-address message. Any other error code is shown as a number.
        if (error == IVexor17Client::ErrorInvalidUrl && url.trimmed().isEmpty())
            reason = tr("No radar server address is set.");
        else if (error == IVexor17Client::ErrorInvalidUrl)
            reason = tr("The radar server address \"%1\" cannot be used: only ws:// and wss:// "
                        "addresses are supported.")
                             .arg(url);
        else
            reason =
                    tr("Cannot connect to the radar server \"%1\" (error %2).").arg(url).arg(error);
    } else {
        // Reached when recreateClient had no client class for m_protocolVersion.
        reason = tr("There is no radar client for the radar protocol %1.").arg(m_protocolVersion);
    }
    // The old connection is gone: the labels must not go on showing it.
    m_serverPingWidget->showNotConnected();
    // These are the same five widgets that the client's notconnected rows update.
    m_serverConnectionWidget->showNotConnected();
    m_serverStateWidget->showNotConnected();
    m_serverProtocolWidget->showNotConnected();
    m_dataRecordingWidget->showNotConnected();
    // The status bar shows its message as plain text.
    m_ui->statusBar->showMessage(reason);
}
