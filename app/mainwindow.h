#pragma once

#include "historytablewidget.h"
#include "lanesboundswidget.h"
#include "lanesconfigwidget.h"
#include "objectshelper.h"
#include "polygonstatswidget.h"
#include "projectionwidget.h"
#include "roadbuilder.h"
#include "roadconfigwidget.h"
#include "sendfreecommandwidget.h"
#include "workprofilehandler.h"
#include "workprofilewidget.h"
#include "xoltconfigwidget.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class DataRecordingWidget;
class IVexor17Client;
class QAction;
class QActionGroup;
class QCloseEvent;
class QMenu;
class QResizeEvent;
class QShowEvent;
class RadarStateWidget;
class ServerConnectionWidget;
class ServerPingWidget;
class ServerProtocolWidget;
class ServerStateWidget;
class SetPolygonWidget;
class QTabWidget;

namespace Ui {
class MainWindow;
}

// The console's one main window. It owns the traffic display, the control
// columns, the status-bar labels, the tool windows and the radar client, and
// it is the only place where objects of different classes are connected: the
// work-profile store on one side, the displays, labels and the client on the
// other. Construction and layout live in mainwindow.cpp, the connection
// tables in mainwindowwiring.cpp, the slots and event handlers in
// mainwindowreactions.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY(MainWindow)

public:
    // ControlId values that the window treats specially.
    enum : int {
        ControlScheme = 0,
        ControlRoadObjects = 1,
        ControlObjectsTable = 2,
        ControlImitator = 3,
        ControlSendCommands = 4,
        ControlSetPolygon = 5,
        ControlSetPosition = 6,
        ControlRadarTuning = 7,
        ControlSaveAndRestart = 8,
        ControlGeneralInfo = 9,
        ControlHistory = 12,
        ControlPolygonStats = 13,
        ControlProjection = 14
    };

    // How arrangeControlColumns distributes the six collapsible boxes.
    enum class ColumnArrangement { Unchanged, OneColumn, TwoColumns, ThreeColumns };

    static constexpr int kReconnectDelayMs = 2000;
    static constexpr int kPolygonTabCount = 9;
    static constexpr int kRelayoutDelayMs = 1;
    static constexpr int kRawGrowthMin = 1;
    static constexpr int kRawGrowthMax = 100;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The file of work profiles, in the working directory.
    static QString workProfileFileName();
    // The growth rate of a stored raw-objects growth (its sign says on or
    // off), within the rates the dialog offers; never overflows.
    static int rawObjectsGrowthMagnitude(int growth);

    // The arrangement decision of arrangeControlColumns. spacer1Width is the
    // current width of column 1's spacer, column2Items the number of items in
    // column 2, column2VisibleWidths the widths of its visible boxes and
    // boxSpacing the spacing between the boxes of column 1.
    static ColumnArrangement chooseColumnArrangement(bool drawVertical, bool tableVisible,
                                                     bool force, int spacer1Width, int column2Items,
                                                     const QVector<int> &column2VisibleWidths,
                                                     int boxSpacing);

    // Read access to the window's state, for tests and diagnostics.
    IVexor17Client *client() const { return m_client; }
    WorkProfileHandler *profileHandler() { return m_store; }
    WorkProfileWidget *workProfileWidget() { return m_workProfileWidget.get(); }
    RoadBuilder *roadBuilder() { return &m_roadBuilder; }
    ObjectsHelper *objectsHelper() { return &m_objectsHelper; }
    RoadConfigWidget *roadConfigWidget() { return m_roadConfigWidget.get(); }
    XoltConfigWidget *xoltConfigWidget() { return m_xoltConfigWidget.get(); }
    SendFreeCommandWidget *sendFreeCommandWidget() { return m_sendFreeCommandWidget.get(); }
    LanesConfigWidget *lanesConfigWidget() { return m_lanesConfigWidget.get(); }
    LanesBoundsWidget *lanesBoundsWidget() { return m_lanesBoundsWidget.get(); }
    ProjectionWidget *projectionWidget() { return m_projectionWidget.get(); }
    HistoryTableWidget *historyTableWidget() { return m_historyTableWidget.get(); }
    PolygonStatsWidget *polygonStatsWidget() { return m_polygonStatsWidget.get(); }
    ServerConnectionWidget *serverConnectionWidget() const { return m_serverConnectionWidget; }
    bool isControlVisible(int id) const { return m_controlVisible.value(id, false); }
    QWidget *controlWidget(int id) const { return m_controls.value(id, nullptr); }
    int protocolVersion() const { return m_protocolVersion; }
    QString radarServerUrl() const { return m_serverUrl; }
    bool isRadarReady() const { return m_radarReady; }
    bool isRadarWorking() const { return m_radarWorking; }
    bool isWaitingHardwareInfo() const { return m_waitHardwareInfo; }
    bool isWaitingFirmwareInfo() const { return m_waitFirmwareInfo; }
    bool isWaitingSelfDiagnostics() const { return m_waitSelfDiagnostics; }
    quint8 imitatorMode() const { return m_imitatorMode; }
    // The polygon tab widget and its nine panels, in tab order.
    QTabWidget *polygonTabWidget() const;
    QList<SetPolygonWidget *> polygonPanels() const { return m_polygonPanels; }
    // Connections made by the window that Qt refused; zero when all is wired.
    int failedConnections() const { return m_failedConnections; }
    // Connections made by the constructor's table and by the table of the
    // current client.
    int windowConnectionCount() const { return m_windowConnectionCount; }
    int clientConnectionCount() const { return m_clientConnectionCount; }

signals:
    void activePolygonIdChanged(quint8 polygonId);
    void protocolVersionChanged(int value);
    void radarServerUrlChanged(QString url);
    void controlVisibleChanged(int id, bool value);
    void controlCollapsedChanged(int id, bool value);
    void tracksDisplayModeChanged(int value);
    void rawObjectsGrowthChanged(int value);
    void showSightAreaChanged(bool value);
    void forceServerToChangeProtocol(int protocol);
    void switchServerDataRecording(bool isRecording);
    void resetClientStatistics();

private slots:
    // The reactions: reached through the form, the menus and the connection tables.
    void on_setPolygonTabWidget_currentChanged(int index);
    void onSwitchProfileTriggered();
    void onProtocolVersionTriggered(QAction *action);
    void onControlVisibleTriggered(QAction *action);
    void onControlCollapsedChanged(bool value);
    void onTracksDisplayModeTriggered(QAction *action);
    void onRawObjectsGrowthTriggeded(bool isChecked);
    void onConfigureRoadTriggered();
    void onConfigureXoltTriggered();
    void onSendFreeCommandTriggered();
    void onSetLanesConfigTriggered();
    void onGetLanesBoundsTriggered();
    void onPickupParametersTriggered();
    void onChooseRadarServerTriggered();
    void onDataRecordingTriggered();
    void onAboutProgramTriggered();
    void onStandaloneWidgetClosed();
    void doStartApplyingProfile(QString name);
    void doFinishApplyingProfile();
    void doSetProtocolVersion(int value);
    void doSetProtocolForcing(bool value);
    void doSetRadarServerUrl(QString url);
    void doSetControlVisible(int id, bool value);
    void doSetControlCollapsed(int id, bool value);
    void doSetDrawVertical(bool value);
    void doSetTracksDisplayMode(int value);
    void doSetRawObjectsGrowth(int value);
    void onWindowedCommandRequested(int command);
    void onClientConnected();
    void onRadarStateChanged(int state);
    void onHardwareInfoResult(QString info);
    void onFirmwareInfoResult(QString info, int major, int minor, int patch);
    void onSelfDiagnosticsResult(quint16 data);
    void onImitatorModeChanged(quint8 mode);
    void onFakeObjectsModeChanged(bool isEnabled);
    void onDataRecordingChanged(bool isRecording);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // One string-based connection as the wiring tables list it.
    struct Connection
    {
        QObject *sender;
        const char *signal;
        QObject *receiver;
        const char *slot;
        Qt::ConnectionType type;
    };

    // The menu actions that the wiring tables name.
    struct MenuActions
    {
        QAction *switchProfile = nullptr;
        QAction *exit = nullptr;
        QAction *protocolForcing = nullptr;
        QAction *drawVertical = nullptr;
        QAction *keepAspectRatio = nullptr;
        QAction *showSightLine = nullptr;
        QAction *schemeLaneBounds = nullptr;
        QAction *schemeCurrentTracks = nullptr;
        QAction *schemeAverageTracks = nullptr;
        QAction *showPolygonStats = nullptr;
        QAction *configureRoad = nullptr;
        QAction *videoLaneBounds = nullptr;
        QAction *videoLaneLines = nullptr;
        QAction *videoDistLines = nullptr;
        QAction *videoObjectDimensions = nullptr;
        QAction *videoCurrentTracks = nullptr;
        QAction *videoAverageTracks = nullptr;
        QAction *configureXolt = nullptr;
        QAction *paintObjects = nullptr;
        QAction *autoGetData = nullptr;
        QAction *sendFreeCommand = nullptr;
        QAction *setLanesConfig = nullptr;
        QAction *getLanesBounds = nullptr;
        QAction *pickupPosition = nullptr;
        QAction *pickupPositionHeight = nullptr;
        QAction *pickupPositionHeightAngle = nullptr;
        QAction *resetAverageTracks = nullptr;
        QAction *chooseServer = nullptr;
        QAction *aboutProgram = nullptr;
    };

    // Construction (mainwindow.cpp).
    void createPolygonTabs();
    void createMenus();
    QAction *addMenuAction(QMenu *menu, const QString &text, bool checkable = false);
    QAction *addDataAction(QMenu *menu, const QString &text, int data, bool checkable);
    void setGroupBoxTitles();
    void fillControlMap();
    void runStartUpSequence();

    // Layout (mainwindow.cpp).
    void relayout();
    void prepareRelayout();
    void relayoutFor(int id);
    void prepareRelayoutFor(int id);
    void arrangeControlColumns(bool drawVertical, bool tableVisible, bool force);
    void setControlsSizing(bool drawVertical, bool schemeVisible, bool tableVisible);
    void placeRoadOrientation();
    bool canRelayout() const;
    int controlIdOf(QWidget *widget) const;

    // Wiring and the client (mainwindowwiring.cpp).
    // Makes the rows in their order; returns how many were made.
    int connectAll(const QVector<Connection> &connections);
    // One row per polygon panel, in tab order: from each panel (panelSends) or to each.
    void appendPerPanel(QVector<Connection> *rows, bool panelSends, QObject *other,
                        const char *signal, const char *slot, Qt::ConnectionType type) const;
    void collectPolygonPanels();
    void makeWindowConnections();
    void makeClientConnections();
    void recreateClient(int protocol);
    void deleteClient();
    void reconnectClient(const QString &url);

    // Reactions (mainwindowreactions.cpp).
    bool checkRadarState(bool needWorking, bool needReady);
    void applyImitatorMode(quint8 mode);
    void updateImitatorTitle(quint8 mode);
    void showImitatorBox(bool show);
    void updateDataRecordingAction(bool recording);
    QString windowTitleFor(const QString &name) const;
    QString standaloneTitle(int id) const;
    void showPlainMessage(int icon, const QString &title, const QString &text);
    static void checkFirstActionWithData(QActionGroup *group, int value, bool checked = true);

    QString m_programTitle;
    bool m_applyingProfile = false;
    QString m_profileName;
    int m_protocolVersion = 0;
    bool m_protocolForcing = true;
    QString m_serverUrl;
    bool m_drawVertical = false;
    int m_rawObjectsGrowth = 0;
    bool m_radarReady = false;
    bool m_radarWorking = false;
    quint8 m_imitatorMode = 0;
    bool m_dataRecording = false;
    bool m_waitHardwareInfo = false;
    bool m_waitFirmwareInfo = false;
    bool m_waitSelfDiagnostics = false;
    IVexor17Client *m_client = nullptr;
    RoadBuilder m_roadBuilder;
    ObjectsHelper m_objectsHelper;
    QActionGroup *m_protocolGroup = nullptr;
    QActionGroup *m_controlsGroup = nullptr;
    QActionGroup *m_tracksModeGroup = nullptr;
    QAction *m_rawGrowthAction = nullptr;
    QAction *m_dataRecordingAction = nullptr;
    QMap<int, QWidget *> m_controls;
    QMap<int, bool> m_controlVisible;
    // The tool windows, owned here alone and destroyed in reverse order, before the
    // QMainWindow base (so before Qt would delete any child). Those shown modal on this
    // window are its windows from the start; the others are independent windows.
    // The work-profile window owns the store that every setting goes through.
    const std::unique_ptr<WorkProfileWidget> m_workProfileWidget;
    const std::unique_ptr<RoadConfigWidget> m_roadConfigWidget;
    const std::unique_ptr<XoltConfigWidget> m_xoltConfigWidget;
    const std::unique_ptr<SendFreeCommandWidget> m_sendFreeCommandWidget;
    const std::unique_ptr<LanesConfigWidget> m_lanesConfigWidget;
    const std::unique_ptr<LanesBoundsWidget> m_lanesBoundsWidget;
    const std::unique_ptr<HistoryTableWidget> m_historyTableWidget;
    const std::unique_ptr<PolygonStatsWidget> m_polygonStatsWidget;
    const std::unique_ptr<ProjectionWidget> m_projectionWidget;
    // The status-bar labels, children of the status bar.
    ServerPingWidget *m_serverPingWidget = nullptr;
    ServerConnectionWidget *m_serverConnectionWidget = nullptr;
    ServerStateWidget *m_serverStateWidget = nullptr;
    ServerProtocolWidget *m_serverProtocolWidget = nullptr;
    RadarStateWidget *m_radarStateWidget = nullptr;
    DataRecordingWidget *m_dataRecordingWidget = nullptr;
    const std::unique_ptr<Ui::MainWindow> m_ui;
    // The store of the work-profile window, taken once at construction.
    WorkProfileHandler *m_store = nullptr;
    MenuActions m_actions;
    // The polygon panels in tab order: built with the tabs, collected again from the tab
    // pages for every new client.
    QList<SetPolygonWidget *> m_polygonPanels;
    int m_failedConnections = 0;
    int m_windowConnectionCount = 0;
    int m_clientConnectionCount = 0;
};
