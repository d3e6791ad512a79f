// The main window with its history, polygon-statistics and work-profile
// windows and its general-information and imitator views.

#include "canmessage.h"
#include "collapsiblegroupbox.h"
#include "connectwarnings.h"
#include "fakeradarserver.h"
#include "generalinfowidget.h"
#include "historytablewidget.h"
#include "imitatorobjectwidget.h"
#include "ivexor17client.h"
#include "mainwindow.h"
#include "objectpalettes.h"
#include "polygonstatswidget.h"
#include "standalonewidget.h"
#include "statelabel.h"
#include "workprofilehandler.h"
#include "workprofilewidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Tests MainWindow's tool windows, its embedded views, and how the profile store and the radar
// client feed them. writeProfileFile builds one profile from WorkProfileHandler's defaults and
// path setter and writes it into the current directory, which init points at a new temporary
// directory. One FakeRadarServer listens for the whole run; init drops its clients and received
// data, so each test starts without a connection. Tests that need a radar write the server's URL
// and call makeRadarWork. ConnectWarnings collects connection warnings, which must be empty at
// each cleanup.
const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");
// Appears after the separator in tool window titles and in the profile list.
const QString kProfileName = QStringLiteral("Site 4");
// Type T record of the measurement-cycle number.
constexpr ushort kCycleId = 0x601;

// Starts from defaultProfile so every key the window reads exists, then sets only the name, the
// URL and the visible flags of controls 12 and 13; a test that writes both flags true expects the
// history and statistics windows to be open after construction.
bool writeProfileFile(const QString &url, bool historyOpen = false, bool statsOpen = false)
{
    // A local store used only for its defaults and path setter, separate from the one the window
    // builds.
    WorkProfileHandler store;
    QJsonObject profile = store.defaultProfile();
    // setValueAtPath returns the changed copy, so each result is assigned back.
    profile = store.setValueAtPath(profile, { "name" }, kProfileName);
    profile = store.setValueAtPath(profile, { "connection", "radar_protocol" }, 0);
    profile = store.setValueAtPath(profile, { "connection", "radar_server_url" }, url);
    profile = store.setValueAtPath(profile, { "view", "controls", "12", "visible" }, historyOpen);
    profile = store.setValueAtPath(profile, { "view", "controls", "13", "visible" }, statsOpen);
    QFile file(kProfileFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QJsonObject root{ { "current_id", 0 }, { "profiles", QJsonArray{ profile } } };
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// Reads a control's visible flag from the file on disk, not from memory; a missing level or a file
// that cannot be opened yields false.
bool fileControlVisible(int id)
{
    QFile file(kProfileFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("profiles"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("view"))
            .toObject()
            .value(QStringLiteral("controls"))
            .toObject()
            .value(QString::number(id))
            .toObject()
            .value(QStringLiteral("visible"))
            .toBool();
}

// Same lookup in the window's live store for its current profile, which can differ from the file
// until the store writes it.
bool storeControlVisible(MainWindow &window, int id)
{
    WorkProfileHandler *store = window.profileHandler();
    return store->profile(store->currentId())
            .value(QStringLiteral("view"))
            .toObject()
            .value(QStringLiteral("controls"))
            .toObject()
            .value(QString::number(id))
            .toObject()
            .value(QStringLiteral("visible"))
            .toBool();
}

// Returns the entry in "Visible &controls" whose data holds the control id; separators are skipped
// because their empty data reads as 0 and would match id 0.
QAction *controlAction(MainWindow &window, int id)
{
    // findChildren searches at any depth, so submenus are found as well as top-level menus.
    const QList<QMenu *> menus = window.menuBar()->findChildren<QMenu *>();
    for (QMenu *menu : menus) {
        if (menu->title() != QStringLiteral("Visible &controls"))
            continue;
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (!action->isSeparator() && action->data().toInt() == id)
                return action;
        }
    }
    return nullptr;
}

// First action whose text matches exactly, & included, in any menu with this title; null when none
// matches.
QAction *menuAction(MainWindow &window, const QString &menuTitle, const QString &text)
{
    const QList<QMenu *> menus = window.menuBar()->findChildren<QMenu *>();
    for (QMenu *menu : menus) {
        if (menu->title() != menuTitle)
            continue;
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// Opens the work-profile window as its menu entry does.
bool switchProfileFromMenu(MainWindow &window)
{
    QAction *action =
            menuAction(window, QStringLiteral("&File"), QStringLiteral("&Switch work profile"));
    if (!action)
        return false;
    // Returns true once the entry has been triggered; whether the window opened is left to the
    // caller.
    action->trigger();
    return true;
}

// Finds a child by object name at any depth; null when absent, so callers that dereference the
// result depend on the name.
template <typename T> T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// m_server and m_cycle persist across tests, so the cycle counter keeps rising and each test sends
// cycle numbers not used before.
class TestMainWindowPeriphery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewsInTheirBoxes();
    void toolWindowsInTheControlMap_data();
    void toolWindowsInTheControlMap();
    void toolWindowsStayWindowsOfTheirOwn_data();
    void toolWindowsStayWindowsOfTheirOwn();
    void switchProfileOpensTheWorkProfileWindow();
    void storeLivesInTheWorkProfileWindow();
    void closeClosesHistoryThenStatistics();
    void framesReachTheViews();
    void settingsReachTheViews();
    void relayoutClearsTheImitatorView();

private:
    bool makeRadarWork(MainWindow &window);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
    FakeRadarServer m_server;
    quint32 m_cycle = 0;
};

void TestMainWindowPeriphery::initTestCase()
{
    ConnectWarnings::install();
    m_startDir = QDir::currentPath();
    // One listening server for the whole run; its URL goes into the profiles that need a radar.
    QVERIFY(m_server.listen());
}

void TestMainWindowPeriphery::init()
{
    ConnectWarnings::recorded().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // A client left over from an earlier test would break makeRadarWork's wait for exactly one
    // client.
    m_server.dropClients();
    m_server.clearReceived();
}

void TestMainWindowPeriphery::cleanup()
{
    // Runs pending deleteLater deletions before the directory goes and before the warning check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    // The recorded messages, one per line, become the failure text.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

bool TestMainWindowPeriphery::makeRadarWork(MainWindow &window)
{
    // Waits until the window's client has connected; any other count, including a second client,
    // times out and fails.
    if (!QTest::qWaitFor([this] { return m_server.clientCount() == 1; }))
        return false;
    // Counting frameStarted confirms each message was handled before the next one is sent.
    QSignalSpy frames(window.client(), SIGNAL(frameStarted()));
    // The radar state must repeat in three messages before it counts.
    for (int cycle = 1; cycle <= 3; ++cycle) {
        // The cycle number goes in the upper 32 bits of the 64-bit payload; with m_cycle at 0 the
        // first message carries 1 << 32, i.e. 0x100000000.
        m_server.sendBinary(CanMessage(kCycleId, quint64(++m_cycle) << 32).toByteArray());
        // Waits for a total of cycle frames, so a lost message fails here rather than in the final
        // radar check.
        if (!QTest::qWaitFor([&frames, cycle] { return frames.count() == cycle; }))
            return false;
    }
    // The window then has to report the radar as working on its own.
    return QTest::qWaitFor([&window] { return window.isRadarWorking(); });
}

void TestMainWindowPeriphery::viewsInTheirBoxes()
{
    QVERIFY(writeProfileFile(QString()));
    MainWindow window(nullptr);
    auto *info = child<GeneralInfoWidget>(&window, "generalInfoWidget");
    auto *imitator = child<ImitatorObjectWidget>(&window, "imitatorObjectWidget");
    QVERIFY(info);
    QVERIFY(imitator);
    // Each view must sit in the group box the window keeps for its control id.
    QCOMPARE(info->groupBox(), window.controlWidget(MainWindow::ControlGeneralInfo));
    QCOMPARE(imitator->groupBox(), window.controlWidget(MainWindow::ControlImitator));
    // Radar not ready: both views and their boxes are locked.
    QVERIFY(!info->isEnabled());
    QVERIFY(!window.controlWidget(MainWindow::ControlGeneralInfo)->isEnabled());
    QVERIFY(!imitator->isEnabled());
    // The window reports no connection it failed to make.
    QCOMPARE(window.failedConnections(), 0);
}

void TestMainWindowPeriphery::toolWindowsInTheControlMap_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    // The title is the text that precedes the separator and the profile name.
    QTest::newRow("history") << int(MainWindow::ControlHistory) << "Objects history";
    QTest::newRow("statistics") << int(MainWindow::ControlPolygonStats) << "Polygon statistics";
}

void TestMainWindowPeriphery::toolWindowsInTheControlMap()
{
    QFETCH(int, id);
    QFETCH(QString, title);

    QVERIFY(writeProfileFile(QString()));
    MainWindow window(nullptr);
    QWidget *tool = window.controlWidget(id);
    // The data has only two rows, so any id other than history means statistics.
    QWidget *expected = id == MainWindow::ControlHistory
            ? static_cast<QWidget *>(window.historyTableWidget())
            : static_cast<QWidget *>(window.polygonStatsWidget());
    QCOMPARE(tool, expected);
    QAction *action = controlAction(window, id);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    // Both flags were written false, so neither tool is open at start.
    QVERIFY(!tool->isVisible());

    // Triggering the entry must open the tool as a parentless top-level window, titled with the
    // profile name, and mark it visible in the store and checked in the menu.
    action->trigger();
    QVERIFY(tool->isVisible());
    QVERIFY(tool->isWindow());
    QVERIFY(!tool->parentWidget());
    QCOMPARE(tool->windowTitle(), QStringLiteral("%1 \u2014 %2").arg(title, kProfileName));
    QVERIFY(storeControlVisible(window, id));
    QVERIFY(action->isChecked());

    // Its own close button unchecks the entry and stores it closed.
    tool->close();
    QVERIFY(!tool->isVisible());
    QVERIFY(!storeControlVisible(window, id));
    QVERIFY(!action->isChecked());
}

void TestMainWindowPeriphery::toolWindowsStayWindowsOfTheirOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modal");
    // modal marks the windows the menu opens modal on the main window; those have it as parent,
    // the others have none.
    QTest::newRow("work profiles") << "workProfile" << true;
    QTest::newRow("road editor") << "roadConfig" << true;
    QTest::newRow("camera editor") << "xoltConfig" << true;
    QTest::newRow("free command") << "sendFreeCommand" << false;
    QTest::newRow("lane configuration") << "lanesConfig" << true;
    QTest::newRow("lane boundaries") << "lanesBounds" << true;
    QTest::newRow("history") << "historyTable" << false;
    QTest::newRow("polygon statistics") << "polygonStats" << false;
    QTest::newRow("projection") << "projection" << false;
}

// The windows opened modal on the main window have it as parent from the start, the others
// none; all are windows of their own, which showing the main window does not show, with the
// margins of a window around their content, also once opened, and all go with the main
// window.
void TestMainWindowPeriphery::toolWindowsStayWindowsOfTheirOwn()
{
    QFETCH(QString, name);
    QFETCH(bool, modal);

    QVERIFY(writeProfileFile(QString()));
    // QPointer resets itself when the tool is deleted, so after the scope it shows whether the
    // tool went with the window.
    QPointer<QWidget> tool;
    {
        MainWindow window(nullptr);
        const QMap<QString, QWidget *> tools{
            { "workProfile", window.workProfileWidget() },
            { "roadConfig", window.roadConfigWidget() },
            { "xoltConfig", window.xoltConfigWidget() },
            { "sendFreeCommand", window.sendFreeCommandWidget() },
            { "lanesConfig", window.lanesConfigWidget() },
            { "lanesBounds", window.lanesBoundsWidget() },
            { "historyTable", window.historyTableWidget() },
            { "polygonStats", window.polygonStatsWidget() },
            { "projection", window.projectionWidget() },
        };
        tool = tools.value(name);
        QVERIFY(tool);
        QVERIFY(tool->isWindow());
        QCOMPARE(tool->parentWidget(), modal ? &window : nullptr);
        QVERIFY(tool->layout());
        // Checked before and after showing, so opening as a tool must not change the margins.
        QCOMPARE(tool->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!tool->isVisible());
        // Being a window of its own, the tool is not a descendant in the widget sense even when
        // the main window is its parent.
        QVERIFY(!window.isAncestorOf(tool));
        if (modal) {
            // As the menu opens it: a tool window of the main window.
            static_cast<StandaloneWidget *>(tool.data())->showStandalone(true, &window, name);
            QVERIFY(tool->isVisible());
            // WindowType_Mask keeps only the window type bits, so hint flags set on the tool do
            // not affect the comparison.
            QCOMPARE(tool->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
            QCOMPARE(tool->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
            tool->close();
        }
    }
    // The tool must have been deleted along with the window, whether or not the window was its
    // parent.
    QVERIFY(tool.isNull());
}

void TestMainWindowPeriphery::switchProfileOpensTheWorkProfileWindow()
{
    QVERIFY(writeProfileFile(QString()));
    MainWindow window(nullptr);
    window.show();
    WorkProfileWidget *profiles = window.workProfileWidget();
    QVERIFY(!profiles->isVisible());
    QVERIFY(switchProfileFromMenu(window));
    QVERIFY(profiles->isVisible());
    // This title carries no profile-name suffix.
    QCOMPARE(profiles->windowTitle(), QStringLiteral("Switch work profile"));
    QCOMPARE(profiles->parentWidget(), &window);
    QCOMPARE(profiles->windowModality(), Qt::WindowModal);
    QVERIFY(profiles->windowFlags().testFlag(Qt::Tool));
    auto *list = child<QListWidget>(profiles, "allProfilesList");
    // One profile was written, so the list holds a single entry, marked as current.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), kProfileName + QStringLiteral(" [current]"));
    profiles->close();
}

void TestMainWindowPeriphery::storeLivesInTheWorkProfileWindow()
{
    QVERIFY(writeProfileFile(QString()));
    MainWindow window(nullptr);
    // Both must share one store, so changes made through either are seen by the other.
    QCOMPARE(window.profileHandler(), window.workProfileWidget()->profileHandler());

    // A profile applied from the window reaches the main window.
    WorkProfileHandler *store = window.profileHandler();
    // The returned id is also used as the list row below, so the test relies on rows following
    // ids.
    const int copy = store->appendProfile(0);
    store->renameProfile(copy, QStringLiteral("Bench"));
    QVERIFY(switchProfileFromMenu(window));
    WorkProfileWidget *profiles = window.workProfileWidget();
    child<QListWidget>(profiles, "allProfilesList")->setCurrentRow(copy);
    child<QDialogButtonBox>(profiles, "applyProfileButtonBox")
            ->button(QDialogButtonBox::Apply)
            ->click();
    // Apply must make the selected profile current and retitle the main window with its new name.
    QCOMPARE(store->currentId(), copy);
    QVERIFY(window.windowTitle().endsWith(QStringLiteral(" \u2014 Bench")));
    profiles->close();
}

void TestMainWindowPeriphery::closeClosesHistoryThenStatistics()
{
    // Both tools are written visible, so the window opens them during construction, before show.
    QVERIFY(writeProfileFile(QString(), true, true));
    QStringList closed;
    {
        MainWindow window(nullptr);
        QVERIFY(window.historyTableWidget()->isVisible());
        QVERIFY(window.polygonStatsWidget()->isVisible());
        // aboutToClose records the order in which closing the main window closes its tools.
        connect(window.historyTableWidget(), &StandaloneWidget::aboutToClose, this,
                [&closed] { closed.append(QStringLiteral("history")); });
        connect(window.polygonStatsWidget(), &StandaloneWidget::aboutToClose, this,
                [&closed] { closed.append(QStringLiteral("statistics")); });
        window.show();
        window.close();
        // History must close before statistics, and both must end hidden.
        QCOMPARE(closed, (QStringList{ "history", "statistics" }));
        QVERIFY(!window.historyTableWidget()->isVisible());
        QVERIFY(!window.polygonStatsWidget()->isVisible());
        // Marked closed in memory, after the file was written.
        QVERIFY(!storeControlVisible(window, MainWindow::ControlHistory));
    }
    // The file keeps them open for the next start.
    QVERIFY(fileControlVisible(MainWindow::ControlHistory));
    QVERIFY(fileControlVisible(MainWindow::ControlPolygonStats));
    // A new window reading the same file must open both tools again.
    MainWindow again(nullptr);
    QVERIFY(again.historyTableWidget()->isVisible());
    QVERIFY(again.polygonStatsWidget()->isVisible());
}

void TestMainWindowPeriphery::framesReachTheViews()
{
    QVERIFY(writeProfileFile(m_server.url().toString(), true, true));
    MainWindow window(nullptr);
    window.show();
    // Uses the server URL written above, so the window's client connects to m_server.
    QVERIFY(makeRadarWork(window));
    auto *info = child<GeneralInfoWidget>(&window, "generalInfoWidget");
    QVERIFY(info->isEnabled());
    // Shows the last cycle number sent, which equals m_cycle once makeRadarWork has returned.
    QTRY_COMPARE(child<QLabel>(info, "cycleNoValueLabel")->text(), QString::number(m_cycle));
    QVERIFY(window.polygonStatsWidget()->isEnabled());
    QVERIFY(child<ImitatorObjectWidget>(&window, "imitatorObjectWidget")->isEnabled());

    // A frame with one object and one polygon, as the client hands it on.
    IVexor17Client *client = window.client();
    // The client's signals are emitted by hand as one frame: start, time, object, statistics,
    // finish; the tables are checked after frameFinished.
    const QDateTime time = QDateTime::currentDateTimeUtc();
    PolygonDirectionStats outgoing;
    outgoing.present = 1;
    emit client->frameStarted();
    emit client->frameDateTimeUtc(time);
    // Object id 9 is expected in the first cell of the history table.
    emit client->roadObject(RoadObject(9, 10.0, 0.0, 40.0, 1.0, 4.0, time));
    // The first argument, 2, is what the statistics table shows in its first cell.
    emit client->polygonStats(PolygonStats(2, outgoing, PolygonDirectionStats(), time));
    emit client->frameFinished();
    auto *history = child<QTableWidget>(window.historyTableWidget(), "tableWidget");
    QCOMPARE(history->rowCount(), 1);
    QCOMPARE(history->item(0, 0)->text(), QStringLiteral("9"));
    auto *stats = child<QTableWidget>(window.polygonStatsWidget(), "statsTableWidget");
    QCOMPARE(stats->rowCount(), 1);
    QCOMPARE(stats->item(0, 0)->text(), QStringLiteral("2"));

    // The radar stops: the statistics empty, the views lock.
    m_server.dropClients();
    QTRY_VERIFY(!window.isRadarWorking());
    QTRY_COMPARE(stats->rowCount(), 0);
    QVERIFY(!window.polygonStatsWidget()->isEnabled());
    QVERIFY(!info->isEnabled());
    QCOMPARE(window.failedConnections(), 0);
}

void TestMainWindowPeriphery::settingsReachTheViews()
{
    QVERIFY(writeProfileFile(QString()));
    MainWindow window(nullptr);
    WorkProfileHandler *store = window.profileHandler();
    auto *imitator = child<ImitatorObjectWidget>(&window, "imitatorObjectWidget");
    // Toggled both ways to show the imitator follows the setting live: with vertical drawing the
    // speed text contains a <br>, without it none.
    store->setDrawVertical(true);
    QVERIFY(imitator->speedText(1.0).contains(QStringLiteral("<br>")));
    store->setDrawVertical(false);
    QVERIFY(!imitator->speedText(1.0).contains(QStringLiteral("<br>")));

    // Colours of the history follow the paint setting.
    HistoryTableWidget *history = window.historyTableWidget();
    history->show();
    // With painting turned off, the row for object 7 is expected to have the background
    // objectColor(0).
    store->setPaintObjects(false);
    const QDateTime time = QDateTime::currentDateTimeUtc();
    // Fills in the same order a frame from the client uses: start, frame time, objects, finish.
    history->startFilling();
    history->setFrameDateTimeUtc(time);
    history->addObject(RoadObject(7, 1.0, 0.0, 1.0, 0.0, 1.0, time));
    history->finishFilling();
    auto *table = child<QTableWidget>(history, "tableWidget");
    QCOMPARE(table->item(0, 0)->background().color(), objectColor(0));
    history->close();
}

void TestMainWindowPeriphery::relayoutClearsTheImitatorView()
{
    QVERIFY(writeProfileFile(QString()));
    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The label is found by name inside the imitator view, which is looked up as a plain QObject.
    auto *speed = child<StateLabel>(child<QObject>(&window, "imitatorObjectWidget"), "speedLabel");
    // Collapsing a box lays the columns out anew: the preparation and the
    // delayed step both clear the view.
    speed->setText(QStringLiteral("1.00"));
    window.profileHandler()->setControlCollapsed(MainWindow::ControlGeneralInfo, true);
    QVERIFY(speed->text().isEmpty());
    // An emptied view is also expected to use the no-data font size.
    QCOMPARE(speed->font().pointSize(), ImitatorObjectWidget::kNoDataFontPt);
    // Set again after the immediate clear, so the timed wait shows the delayed step clearing it
    // once more.
    speed->setText(QStringLiteral("2.00"));
    QTRY_VERIFY(speed->text().isEmpty());
}

// Creates the application object the windows need, then runs each slot in turn.
QTEST_MAIN(TestMainWindowPeriphery)
#include "tst_mainwindowperiphery.moc"
