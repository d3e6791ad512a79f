/*
 * Describes the expected signal and slot wiring of the main window as data: rows that name a
 * sender role, a signal signature and receiver texts are expanded into WiringTables::WiredSignal
 * entries, each receiver parsed into its role, slot and queued flag. windowTable covers the menu
 * actions, the work-profile store, the form widgets and the drawing helpers; clientTable covers
 * the client's signals and the commands the widgets send to it. bothTables merges the two by key,
 * and roles lists every sender and receiver name once. A role is a name such as "MainWindow", a
 * form object name, "action <menu path>/<text>", "group <menu path>" or "polygon panel N", which
 * wiringemitter's resolve turns into an object.
 */
#include "wiringtables.h"

#include <QHash>

namespace {

// A row as written below: receivers as "role slot", a trailing " (queued)"
// marks a queued connection; "polygon panels" stands for the nine panels in tab
// order, as sender (nine rows) or as receiver (nine receivers at that place).
struct Row
{
    // A role name, or kPanels to make one row for each polygon panel.
    QString sender;
    QString signal;
    // Each text is "role slot" with an optional " (queued)" suffix; the order of the list is kept
    // in the expanded receivers.
    QStringList receivers;
};

const QString kPanels = QStringLiteral("polygon panels");
// The suffix starts with a blank, so chop removes it along with the space before it and leaves a
// plain "role slot".
const QString kQueued = QStringLiteral(" (queued)");

// Turns each row into one or more table entries. For "MainWindow onHardwareInfoResult (queued)"
// the suffix sets queued and is chopped, the last blank falls at index 10, and the role becomes
// "MainWindow" and the slot "onHardwareInfoResult". A receiver named kPanels becomes one receiver
// per panel at its place in the list, and a row sent by kPanels becomes one entry per panel, each
// with the full receiver list.
QVector<WiringTables::WiredSignal> expand(const QVector<Row> &rows)
{
    QVector<WiringTables::WiredSignal> table;
    for (const Row &row : rows) {
        QVector<WiringTables::Receiver> receivers;
        // The text is taken by value, so chop changes this copy and not the row.
        for (QString text : row.receivers) {
            WiringTables::Receiver receiver;
            if (text.endsWith(kQueued)) {
                receiver.queued = true;
                text.chop(kQueued.size());
            }
            // The last blank is used because roles may contain blanks ("polygon panels") while
            // slot names do not; a text with no blank gives -1, and both role and slot then hold
            // the whole text.
            const int blank = text.lastIndexOf(QLatin1Char(' '));
            receiver.role = text.left(blank);
            receiver.slot = text.mid(blank + 1);
            // The receiver keeps its slot and queued flag, and only the role changes for tabs 0 up
            // to kPolygonPanels - 1, so the panel receivers stay together in tab order.
            if (receiver.role == kPanels) {
                for (int tab = 0; tab < WiringTables::kPolygonPanels; ++tab) {
                    receiver.role = WiringTables::polygonPanel(tab);
                    receivers.append(receiver);
                }
            } else {
                receivers.append(receiver);
            }
        }
        // Every panel entry shares the receiver list built above, including any panel receivers it
        // holds.
        if (row.sender == kPanels) {
            for (int tab = 0; tab < WiringTables::kPolygonPanels; ++tab)
                table.append({ WiringTables::polygonPanel(tab), row.signal, receivers });
        } else {
            table.append({ row.sender, row.signal, receivers });
        }
    }
    return table;
}

} // namespace

QString WiringTables::polygonPanel(int tab)
{
    // polygonPanel(2) gives "polygon panel 2"; expand and wiringemitter's resolve both use this
    // text, so the role names they compare match.
    return QStringLiteral("polygon panel %1").arg(tab);
}

QVector<WiringTables::WiredSignal> WiringTables::windowTable()
{
    // The prefixes end in "/" so that adding the action's text gives a full role such as "action
    // &File/&Exit", the same text as kExitRole in wiringemitter.
    const QString file = QStringLiteral("action &File/");
    const QString protocol = QStringLiteral("action &Protocol/");
    const QString scheme = QStringLiteral("action &View/&Traffic scheme/");
    const QString video = QStringLiteral("action &View/Projecting to &video/");
    const QString view = QStringLiteral("action &View/");
    const QString data = QStringLiteral("action &Data/");
    const QString lanes = QStringLiteral("action &Data/&Lane configuration/");
    const QString pickup = QStringLiteral("action &Data/&Pick up parameters/");
    const QString server = QStringLiteral("action &Server/");
    // The work-profile store: it receives every setter from the menus and widgets and sends the
    // change signals back out.
    const QString store = QStringLiteral("WorkProfileHandler");

    // A menu toggle: the action's triggered(bool) to the store's setter, the
    // store's change signal to the action's setChecked first, then to others.
    const auto toggle = [&store](const QString &action, const QString &setter,
                                 const QString &changed, QStringList others) {
        // others is taken by value, so putting the action's setChecked first changes only this
        // copy. For example, toggle(scheme + "&Keep aspect ratio and object sizes",
        // "setKeepAspectRatio", "keepAspectRatioChanged(bool)", { "roadObjectsWidget
        // setKeepAspectRatio" }) gives the action's triggered(bool) to "WorkProfileHandler
        // setKeepAspectRatio", then the store's keepAspectRatioChanged(bool) to the action's
        // setChecked and then to roadObjectsWidget.
        others.prepend(action + QStringLiteral(" setChecked"));
        // Two rows per toggle: the first carries the user's change into the store, the second
        // carries the store's change back to the menu and the widgets.
        return QVector<Row>{
            { action, QStringLiteral("triggered(bool)"), { store + QLatin1Char(' ') + setter } },
            { store, changed, others }
        };
    };

    // clang-format off
    QVector<Row> rows;
    // Rows keep the order in which they are added here, and expand keeps it too, so this order is
    // the order of the table's entries and the order of the receivers within each entry.
    rows += {
        { file + "&Switch work profile", "triggered()", { "MainWindow onSwitchProfileTriggered" } },
        { file + "&Exit", "triggered()", { "MainWindow close" } },
        { "group &Protocol", "triggered(QAction*)", { "MainWindow onProtocolVersionTriggered" } },
    };
    // Unlike the group rows below, forcing is a toggle, so the store's
    // protocolForcingChanged(bool) reaches the action's setChecked before MainWindow
    // doSetProtocolForcing.
    rows += toggle(protocol + "&Force server to change protocol", "setProtocolForcing",
                   "protocolForcingChanged(bool)", { "MainWindow doSetProtocolForcing" });
    // An action group's triggered(QAction*) needs an action as its argument; wiringemitter takes
    // it from kGroupActions, keyed by this same role.
    rows += { { "group &View/Visible &controls", "triggered(QAction*)", { "MainWindow onControlVisibleTriggered" } } };
    // One store signal reaches the action, MainWindow and two object widgets, in this order.
    rows += toggle(scheme + "Draw road &vertical", "setDrawVertical", "drawVerticalChanged(bool)",
                   { "MainWindow doSetDrawVertical", "roadObjectsWidget setDrawVertical",
                     "imitatorObjectWidget setDrawVertical" });
    rows += toggle(scheme + "&Keep aspect ratio and object sizes", "setKeepAspectRatio",
                   "keepAspectRatioChanged(bool)", { "roadObjectsWidget setKeepAspectRatio" });
    rows += toggle(scheme + "Draw camera's sight &line and area", "setShowSightLine",
                   "showSightLineChanged(bool)", { "roadObjectsWidget setShowSightLine" });
    rows += toggle(scheme + "Draw lane &boundaries", "setShowLaneBoundsOnScheme",
                   "showLaneBoundsOnSchemeChanged(bool)", { "roadObjectsWidget setShowLaneBounds" });
    rows += toggle(scheme + "Draw &current tracks", "setShowCurrentTracksOnScheme",
                   "showCurrentTracksOnSchemeChanged(bool)", { "roadObjectsWidget setShowCurrentTracks" });
    rows += toggle(scheme + "Draw &average tracks", "setShowAverageTracksOnScheme",
                   "showAverageTracksOnSchemeChanged(bool)", { "roadObjectsWidget setShowAverageTracks" });
    // The group of the scheme's display modes, distinct from the toggles of the same menu, reports
    // which of its actions fired.
    rows += { { "group &View/&Traffic scheme", "triggered(QAction*)", { "MainWindow onTracksDisplayModeTriggered" } } };
    rows += toggle(scheme + "Show selected &polygon statistics", "setShowPolygonStats",
                   "showPolygonStatsChanged(bool)", { "roadObjectsWidget setShowPolygonStats" });
    // These two actions are not toggles: triggered(bool) and triggered() go straight to MainWindow
    // and not through the store.
    rows += {
        { scheme + "Increase &raw objects size depending on its amplitude", "triggered(bool)",
          { "MainWindow onRawObjectsGrowthTriggeded" } },
        { scheme + "Customize &traffic scheme", "triggered()", { "MainWindow onConfigureRoadTriggered" } },
    };
    // The video toggles mirror the scheme toggles, but their store signals reach ProjectionDrawer
    // instead of roadObjectsWidget.
    rows += toggle(video + "Draw lane &boundaries", "setShowLaneBoundsOnVideo",
                   "showLaneBoundsOnVideoChanged(bool)", { "ProjectionDrawer setShowLaneBounds" });
    rows += toggle(video + "Draw lane &markings", "setShowLaneLinesOnVideo",
                   "showLaneLinesOnVideoChanged(bool)", { "ProjectionDrawer setShowLaneLines" });
    rows += toggle(video + "Draw &distance lines", "setShowDistLinesOnVideo",
                   "showDistLinesOnVideoChanged(bool)", { "ProjectionDrawer setShowDistLines" });
    rows += toggle(video + "Draw &object dimensions", "setShowObjectDimensionsOnVideo",
                   "showObjectDimensionsOnVideoChanged(bool)", { "ProjectionDrawer setShowObjectDimensions" });
    rows += toggle(video + "Draw &current tracks", "setShowCurrentTracksOnVideo",
                   "showCurrentTracksOnVideoChanged(bool)", { "ProjectionDrawer setShowCurrentTracks" });
    rows += toggle(video + "Draw &average tracks", "setShowAverageTracksOnVideo",
                   "showAverageTracksOnVideoChanged(bool)", { "ProjectionDrawer setShowAverageTracks" });
    rows += { { video + "Customize &projecting to video", "triggered()", { "MainWindow onConfigureXoltTriggered" } } };
    // One store signal here reaches four widgets after the action, so the entry has five receivers
    // in all.
    rows += toggle(view + "&Paint objects in different colors", "setPaintObjects", "paintObjectsChanged(bool)",
                   { "roadObjectsWidget setPaintObjects", "objectsTableWidget setPaintObjects",
                     "HistoryTableWidget setPaintObjects", "ProjectionDrawer setPaintObjects" });
    // "polygon panels" as a receiver expands to one receiver per panel after setPositionWidget and
    // radarTuningWidget.
    rows += toggle(data + "&Automatically get data when radar starts working", "setAutoGetData",
                   "autoGetDataChanged(bool)",
                   { "setPositionWidget setAutoGetData", "radarTuningWidget setAutoGetData",
                     "polygon panels setAutoGetData" });
    // The remaining window rows are written out one by one; the three pick-up actions all reach
    // the same slot, so each is its own entry with a single receiver.
    rows += {
        { data + "&Send free command", "triggered()", { "MainWindow onSendFreeCommandTriggered" } },
        { lanes + "Set lane &configuration to the radar", "triggered()", { "MainWindow onSetLanesConfigTriggered" } },
        { lanes + "Get lane &boundaries data from the radar", "triggered()", { "MainWindow onGetLanesBoundsTriggered" } },
        { pickup + "Radar position (&excluding height)", "triggered()", { "MainWindow onPickupParametersTriggered" } },
        { pickup + "Radar position (&including height)", "triggered()", { "MainWindow onPickupParametersTriggered" } },
        { pickup + "Radar position (including height) and camera &view angle", "triggered()",
          { "MainWindow onPickupParametersTriggered" } },
        { data + "&Reset average tracks", "triggered()", { "ObjectsHelper resetAverageTracks" } },
        { server + "&Choose radar server", "triggered()", { "MainWindow onChooseRadarServerTriggered" } },
        { server + "Switch raw data &recording on", "triggered()", { "MainWindow onDataRecordingTriggered" } },
        { "action &Help/&About this program", "triggered()", { "MainWindow onAboutProgramTriggered" } },
        // The collapsible boxes of the control map, ids 4 to 9.
        { "sendCommandsBox", "clicked(bool)", { "MainWindow onControlCollapsedChanged" } },
        { "setPolygonBox", "clicked(bool)", { "MainWindow onControlCollapsedChanged" } },
        { "setPositionBox", "clicked(bool)", { "MainWindow onControlCollapsedChanged" } },
        { "radarTuningBox", "clicked(bool)", { "MainWindow onControlCollapsedChanged" } },
        { "saveAndRestartBox", "clicked(bool)", { "MainWindow onControlCollapsedChanged" } },
        { "generalInfoBox", "clicked(bool)", { "MainWindow onControlCollapsedChanged" } },
        // The standalone windows of the control map, ids 12 to 14.
        { "HistoryTableWidget", "aboutToClose()", { "MainWindow onStandaloneWidgetClosed" } },
        { "PolygonStatsWidget", "aboutToClose()", { "MainWindow onStandaloneWidgetClosed" } },
        { "ProjectionWidget", "aboutToClose()", { "MainWindow onStandaloneWidgetClosed" } },
        { store, "applyingProfileStarted(QString)", { "MainWindow doStartApplyingProfile" } },
        { "MainWindow", "protocolVersionChanged(int)", { store + " setProtocolVersion" } },
        { store, "protocolVersionChanged(int)", { "MainWindow doSetProtocolVersion" } },
        { "MainWindow", "radarServerUrlChanged(QString)", { store + " setRadarServerUrl" } },
        { store, "radarServerUrlChanged(QString)",
          { "ServerConnectionWidget setRadarServerUrl", "MainWindow doSetRadarServerUrl" } },
        { "MainWindow", "controlVisibleChanged(int,bool)", { store + " setControlVisible" } },
        { store, "controlVisibleChanged(int,bool)", { "MainWindow doSetControlVisible" } },
        { "MainWindow", "controlCollapsedChanged(int,bool)", { store + " setControlCollapsed" } },
        { store, "controlCollapsedChanged(int,bool)", { "MainWindow doSetControlCollapsed" } },
        { "MainWindow", "tracksDisplayModeChanged(int)", { store + " setTracksDisplayMode" } },
        { store, "tracksDisplayModeChanged(int)",
          { "roadObjectsWidget setTracksDisplayMode", "MainWindow doSetTracksDisplayMode" } },
        { "MainWindow", "rawObjectsGrowthChanged(int)", { store + " setRawObjectsGrowth" } },
        { store, "rawObjectsGrowthChanged(int)",
          { "roadObjectsWidget setRawObjectsGrowth", "MainWindow doSetRawObjectsGrowth" } },
        { "MainWindow", "showSightAreaChanged(bool)", { "roadObjectsWidget setShowSightArea" } },
        { "RoadConfigWidget", "roadConfigChanged(QJsonObject)", { store + " setRoadConfig" } },
        { store, "roadConfigChanged(QJsonObject)", { "RoadBuilder setRoadConfig", "RoadConfigWidget setRoadConfig" } },
        { "XoltConfigWidget", "xoltConfigChanged(QJsonObject)", { store + " setXoltConfig" } },
        { store, "xoltConfigChanged(QJsonObject)", { "ProjectionDrawer setXoltConfig", "XoltConfigWidget setXoltConfig" } },
        { "LanesBoundsGetter", "lanesBoundsChanged(QJsonObject)", { store + " setLanesBounds" } },
        { store, "lanesBoundsChanged(QJsonObject)", { "LanesBoundsGetter setLanesBounds" } },
        { "setPositionWidget", "presetsChanged(QJsonArray,int)", { store + " setPositionPresets" } },
        { store, "positionPresetsChanged(QJsonArray,int)", { "setPositionWidget setPresets" } },
        { kPanels, "presetsChanged(QJsonArray,int)", { store + " setLimitationsPresets" } },
        { store, "limitationsPresetsChanged(QJsonArray,int)", { "polygon panels setPresets" } },
        { store, "applyingProfileFinished()", { "MainWindow doFinishApplyingProfile" } },
        { kPanels, "activateTab(int)", { "setPolygonTabWidget setCurrentIndex" } },
        { "MainWindow", "activePolygonIdChanged(quint8)", { "roadObjectsWidget setActivePolygonId" } },
        { "sendCommandsWidget", "fakeObjectsMode(quint8)", { "objectsTableWidget showObjectsMode" } },
        { "sendCommandsWidget", "fakeImitatorMode(quint8)", { "MainWindow onImitatorModeChanged" } },
        { "sendCommandsWidget", "commandWithNoArgs(int)", { "MainWindow onWindowedCommandRequested" } },
        { "setPositionWidget", "fakePosition(RadarPosition)",
          { "roadObjectsWidget showPosition", "ProjectionDrawer showPosition", "ObjectsHelper setPosition" } },
        { "RoadBuilder", "applyingRoadStarted(QRectF,QPointF)",
          { "roadObjectsWidget startApplyingRoad", "ProjectionDrawer startApplyingRoad",
            "ObjectsHelper startApplyingRoad", "LanesConfigSetter startApplyingRoad" } },
        { "RoadBuilder", "roadAxisLine(QPolygonF)",
          { "roadObjectsWidget setRoadAxisLine", "ProjectionDrawer setRoadAxisLine" } },
        { "RoadBuilder", "laneBorderLines(QList<QPolygonF>)",
          { "roadObjectsWidget setLaneBorderLines", "ProjectionDrawer setLaneBorderLines",
            "LanesConfigSetter setLaneBorderLines" } },
        { "RoadBuilder", "roadBorderLines(QList<QPolygonF>)",
          { "roadObjectsWidget setRoadBorderLines", "ProjectionDrawer setRoadBorderLines",
            "LanesConfigSetter setRoadBorderLines" } },
        { "RoadBuilder", "laneCenterLines(QMap<int,QPolygonF>)",
          { "ObjectsHelper setLaneCenterLines", "LanesConfigSetter setLaneCenterLines" } },
        { "RoadBuilder", "distanceLines(QMap<int,QPolygonF>)",
          { "roadObjectsWidget setDistanceLines", "ProjectionDrawer setDistanceLines" } },
        { "RoadBuilder", "roadTanAngles(QMap<int,double>)", { "roadObjectsWidget setRoadTanAngles" } },
        { "RoadBuilder", "applyingRoadFinished()",
          { "roadObjectsWidget finishApplyingRoad", "ProjectionDrawer finishApplyingRoad",
            "ObjectsHelper finishApplyingRoad", "LanesConfigSetter finishApplyingRoad" } },
        { "LanesBoundsGetter", "lanesBoundsDecoded(LanesBoundsData)",
          { "roadObjectsWidget setLanesBounds", "ProjectionDrawer setLanesBounds" } },
        { "ProjectionDrawer", "sight(QPointF,QPointF,QPolygonF)", { "roadObjectsWidget setSight" } },
        { "ProjectionDrawer", "pickedRadarPosition(RadarPosition)", { "setPositionWidget fillPosition" } },
        { "ObjectsHelper", "rawRoadObject(RawRoadObject)",
          { "roadObjectsWidget addRawObject", "objectsTableWidget addRawObject",
            "imitatorObjectWidget addRawObject", "ProjectionDrawer addRawObject" } },
        { "ObjectsHelper", "sortingFinished(QVector<quint8>)",
          { "roadObjectsWidget finishFilling", "ProjectionDrawer finishFilling" } },
        { "ObjectsHelper", "averageTracks(QMap<int,QPolygonF>)",
          { "roadObjectsWidget setAverageTracks", "ProjectionDrawer setAverageTracks" } },
    };
    // clang-format on
    return expand(rows);
}

// The table of the client's signals and of the commands sent to it; a row whose key already
// appears in windowTable is merged into that entry by bothTables.
QVector<WiringTables::WiredSignal> WiringTables::clientTable()
{
    // The five widgets that show the connection state; each of the four connection signals reaches
    // all of them in this order.
    const QStringList labels{ "ServerPingWidget", "ServerConnectionWidget", "ServerStateWidget",
                              "ServerProtocolWidget", "DataRecordingWidget" };
    // toLabels("showConnecting") gives "ServerPingWidget showConnecting" through
    // "DataRecordingWidget showConnecting", one text per label, in label order.
    const auto toLabels = [&labels](const QString &slot) {
        // connected() puts MainWindow onClientConnected before these five, so its entry has six
        // receivers.
        QStringList receivers;
        for (const QString &label : labels)
            receivers.append(label + QLatin1Char(' ') + slot);
        return receivers;
    };

    // clang-format off
    QVector<Row> rows{
        { "client", "connecting()", toLabels("showConnecting") },
        { "client", "connected()", QStringList{ "MainWindow onClientConnected" } + toLabels("showConnected") },
        { "client", "notconnected()", toLabels("showNotConnected") },
        { "client", "disconnected()", toLabels("showDisconnected") },
        { "client", "pingLatency(quint64)", { "ServerPingWidget showPingLatency" } },
        { "client", "playerModeChanged(bool)",
          { "objectsTableWidget setPlayerMode", "setPositionWidget setPlayerMode",
            "radarTuningWidget setPlayerMode", "polygon panels setPlayerMode",
            "sendCommandsWidget setPlayerMode", "ServerStateWidget setPlayerMode",
            "ObjectsHelper setPlayerMode" } },
        { "client", "radarStateChanged(int)",
          { "MainWindow onRadarStateChanged", "roadObjectsWidget showRadarState",
            "objectsTableWidget showRadarState", "imitatorObjectWidget showRadarState",
            "generalInfoWidget showRadarState", "saveAndRestartWidget showRadarState",
            "setPositionWidget showRadarState", "radarTuningWidget showRadarState",
            "polygon panels showRadarState", "sendCommandsWidget showRadarState",
            "ServerStateWidget showRadarState", "RadarStateWidget showRadarState",
            "DataRecordingWidget showRadarState", "SendFreeCommandWidget showRadarState",
            "PolygonStatsWidget showRadarState", "ProjectionDrawer showRadarState",
            "LanesBoundsGetter showRadarState", "LanesConfigSetter showRadarState",
            "ObjectsHelper setRadarState" } },
        { "client", "frameStarted()",
          { "roadObjectsWidget startFilling", "objectsTableWidget startFilling",
            "imitatorObjectWidget startFilling", "HistoryTableWidget startFilling",
            "PolygonStatsWidget startFilling", "ProjectionDrawer startFilling",
            "ObjectsHelper startFilling" } },
        { "client", "frameDateTimeUtc(QDateTime)",
          { "roadObjectsWidget setFrameDateTimeUtc", "imitatorObjectWidget setFrameDateTimeUtc",
            "generalInfoWidget setFrameDateTimeUtc", "HistoryTableWidget setFrameDateTimeUtc",
            "ProjectionDrawer setFrameDateTimeUtc", "ObjectsHelper setFrameDateTimeUtc" } },
        { "client", "uptimeInfo(int,int,int,int,int)", { "generalInfoWidget showUptimeInfo" } },
        { "client", "cycleNumber(quint64)", { "generalInfoWidget showCycleNumber", "ObjectsHelper setCycleNumber" } },
        { "client", "roadObject(RoadObject)",
          { "roadObjectsWidget addObject", "objectsTableWidget addObject", "imitatorObjectWidget addObject",
            "HistoryTableWidget addObject", "ProjectionDrawer addObject", "ObjectsHelper addObject" } },
        { "client", "rawRoadObject(RawRoadObject)", { "ObjectsHelper addRawObject" } },
        { "client", "polygonStats(PolygonStats)",
          { "roadObjectsWidget setPolygonStats", "PolygonStatsWidget setPolygonStats" } },
        { "client", "frameFinished()",
          { "objectsTableWidget finishFilling", "imitatorObjectWidget finishFilling",
            "HistoryTableWidget finishFilling", "PolygonStatsWidget finishFilling",
            "ObjectsHelper finishFilling" } },
        { "client", "radarCommandStateChanged(int,int,int)",
          { "saveAndRestartWidget showCommandState", "setPositionWidget showCommandState",
            "radarTuningWidget showCommandState", "polygon panels showCommandState",
            "sendCommandsWidget showCommandState", "SendFreeCommandWidget showCommandState",
            "LanesBoundsGetter showCommandState", "LanesConfigSetter showCommandState" } },
        { "client", "hardwareInfo(QString)",
          { "MainWindow onHardwareInfoResult (queued)", "ServerStateWidget showRadarHardwareInfo" } },
        { "client", "firmwareInfo(QString,int,int,int)",
          { "MainWindow onFirmwareInfoResult (queued)", "radarTuningWidget showFirmwareInfo",
            "polygon panels showFirmwareInfo" } },
        { "client", "selfDiagnosticsResult(quint16)", { "MainWindow onSelfDiagnosticsResult (queued)" } },
        { "client", "transmitterStateChanged(bool)",
          { "sendCommandsWidget showTransmitterState", "RadarStateWidget showTransmitterState" } },
        { "client", "imitatorModeChanged(quint8)",
          { "MainWindow onImitatorModeChanged", "sendCommandsWidget showImitatorMode" } },
        { "client", "objectsModeChanged(quint8)",
          { "objectsTableWidget showObjectsMode", "sendCommandsWidget showObjectsMode" } },
        { "client", "fakeObjectsModeChanged(bool)",
          { "MainWindow onFakeObjectsModeChanged", "sendCommandsWidget showFakeObjectsMode" } },
        { "client", "radarPosition(RadarPosition)",
          { "roadObjectsWidget showPosition", "setPositionWidget showPosition",
            "ProjectionDrawer showPosition", "ObjectsHelper setPosition" } },
        { "client", "frequencyIndex(int)", { "radarTuningWidget showFrequencyIndex" } },
        { "client", "radarSensitivity(int)", { "radarTuningWidget showRadarSensitivity" } },
        { "client", "polygonUsage(quint8)",
          { "roadObjectsWidget showPolygonUsage", "polygon panels showPolygonUsage" } },
        { "client", "polygonPointParam(quint8,quint8,double)",
          { "roadObjectsWidget showPolygonPointParam", "polygon panels showPolygonPointParam" } },
        { "client", "polygonBasicParam(quint8,quint8,QVariant)", { "polygon panels showPolygonBasicParam" } },
        { "client", "polygonExtraParam(quint8,quint8,QVariant)", { "polygon panels showPolygonExtraParam" } },
        { "client", "lanesTotalCount(int)", { "LanesBoundsGetter showLanesTotalCount" } },
        { "client", "lanesFoundCount(int)", { "LanesBoundsGetter showLanesFoundCount" } },
        { "client", "lanesState(int)", { "LanesBoundsGetter showLanesState" } },
        { "client", "lanesBoundsParam(quint8,quint8,QVariant)", { "LanesBoundsGetter showLanesBoundsParam" } },
        { "client", "freeCommandValue(quint8,quint8,quint8,int)", { "SendFreeCommandWidget showFreeCommandValue" } },
        { "client", "serverStateChanged(int,QString,QString)", { "ServerStateWidget showServerState" } },
        { "client", "usedProtocolChanged(int)", { "ServerProtocolWidget showServerProtocol" } },
        { "client", "dataRecordingChanged(bool)",
          { "MainWindow onDataRecordingChanged", "DataRecordingWidget showDataRecording" } },
        { "MainWindow", "forceServerToChangeProtocol(int)", { "client forceServerToChangeProtocol" } },
        { "MainWindow", "switchServerDataRecording(bool)", { "client switchServerDataRecording" } },
        { "MainWindow", "resetClientStatistics()", { "client resetStatistics" } },
        { "saveAndRestartWidget", "commandWithNoArgs(int)", { "client sendAnyCmdWithNoArgs" } },
        { "sendCommandsWidget", "commandWithNoArgs(int)", { "client sendAnyCmdWithNoArgs" } },
        { "sendCommandsWidget", "switchCommand(int,quint8)", { "client sendAnySwitchCmd" } },
        { "setPositionWidget", "setPosition(RadarPosition)", { "client sendCmdSetPosition" } },
        { "setPositionWidget", "getPosition()", { "client sendCmdGetPosition" } },
        { "radarTuningWidget", "setFrequencyIndex(int)", { "client sendCmdSetFrequencyIndex" } },
        { "radarTuningWidget", "getFrequencyIndex()", { "client sendCmdGetFrequencyIndex" } },
        { "radarTuningWidget", "setRadarSensitivity(int)", { "client sendCmdSetRadarSensitivity" } },
        { "radarTuningWidget", "getRadarSensitivity()", { "client sendCmdGetRadarSensitivity" } },
        { kPanels, "setPolygonUsage(quint8)", { "client sendCmdSetPolygonUsage" } },
        { kPanels, "getPolygonUsage()", { "client sendCmdGetPolygonUsage" } },
        { kPanels, "setPolygonBasicParam(quint8,quint8,QVariant)", { "client sendCmdSetPolygonBasicParam" } },
        { kPanels, "getPolygonBasicParam(quint8,quint8)", { "client sendCmdGetPolygonBasicParam" } },
        { kPanels, "setPolygonPointParam(quint8,quint8,double)", { "client sendCmdSetPolygonPointParam" } },
        { kPanels, "getPolygonPointParam(quint8,quint8)", { "client sendCmdGetPolygonPointParam" } },
        { kPanels, "setPolygonExtraParam(quint8,quint8,QVariant)", { "client sendCmdSetPolygonExtraParam" } },
        { kPanels, "getPolygonExtraParam(quint8,quint8)", { "client sendCmdGetPolygonExtraParam" } },
        { kPanels, "reinitPolygons()", { "client sendCmdReinitPolygons" } },
        { kPanels, "resetPolygonStats(quint8)", { "client sendCmdResetPolygonStats" } },
        { "SendFreeCommandWidget", "freeCommand(quint8,quint8,quint8,int)", { "client sendCmdFreeCommand" } },
        { "LanesConfigSetter", "setLanesTotalCount(int)", { "client sendCmdSetLanesTotalCount" } },
        { "LanesBoundsGetter", "getLanesTotalCount()", { "client sendCmdGetLanesTotalCount" } },
        { "LanesConfigSetter", "runLanesCommand(int)", { "client sendCmdRunLanesCommand" } },
        { "LanesBoundsGetter", "getLanesFoundCount()", { "client sendCmdGetLanesFoundCount" } },
        { "LanesBoundsGetter", "getLanesState()", { "client sendCmdGetLanesState" } },
        { "LanesConfigSetter", "setLanesConfigParam(quint8,quint8,QVariant)", { "client sendCmdSetLanesConfigParam" } },
        { "LanesBoundsGetter", "getLanesBoundsParam(quint8,quint8)", { "client sendCmdGetLanesBoundsParam" } },
    };
    // clang-format on
    return expand(rows);
}

// Merges the window table with the client table. For example, sendCommandsWidget's
// commandWithNoArgs(int) is in both; the merged entry keeps MainWindow onWindowedCommandRequested
// first and then adds client sendAnyCmdWithNoArgs. Client signals with a new key are added at the
// end in client table order.
QVector<WiringTables::WiredSignal> WiringTables::bothTables()
{
    QVector<WiredSignal> both = windowTable();
    // The index is built from the window table only and is not updated while client entries are
    // added, so a client entry is merged only with a window entry.
    QHash<QString, int> index;
    for (int i = 0; i < both.size(); ++i)
        index.insert(both.at(i).key(), i);
    const QVector<WiredSignal> client = clientTable();
    for (const WiredSignal &wired : client) {
        // Keys are compared as whole strings, so any difference in how the signature is written
        // gives a separate entry.
        const auto found = index.constFind(wired.key());
        if (found == index.cend())
            both.append(wired);
        else
            both[found.value()].receivers += wired.receivers;
    }
    return both;
}

// Counts connections, one per receiver after expansion; the client's connected() entry adds 6 and
// each panel receiver counts once.
int WiringTables::connectionCount(const QVector<WiredSignal> &table)
{
    int count = 0;
    for (const WiredSignal &wired : table)
        count += wired.receivers.size();
    return count;
}

// Lists each role once, in order of first appearance: for each entry the sender comes first, then
// its receivers in order, so the list begins with "action &File/&Switch work profile" and then
// "MainWindow".
QStringList WiringTables::roles()
{
    QStringList roles;
    const QVector<WiredSignal> both = bothTables();
    for (const WiredSignal &wired : both) {
        // QStringList::contains compares whole strings, so two roles that differ only in letter
        // case count as two roles.
        if (!roles.contains(wired.sender))
            roles.append(wired.sender);
        for (const Receiver &receiver : wired.receivers) {
            if (!roles.contains(receiver.role))
                roles.append(receiver.role);
        }
    }
    return roles;
}
