// The main window: start-up, menus, column layout decisions, client wiring
// against the stand-in radar server, dialogs and closing. Each test runs in
// its own temporary working directory, where the window keeps its profiles.

#include "connectwarnings.h"
#include "mainwindow.h"

#include "fakeradarserver.h"
#include "filesizelimit.h"
#include "modalanswerer.h"
#include "roadbuilder.h"
#include "roadconfigwidget.h"
#include "ivexor17client.h"
#include "radarstatewidget.h"
#include "sendcommandswidget.h"
#include "serverconnectionwidget.h"
#include "serverstatewidget.h"
#include "wiringtables.h"
#include "wiringtrace.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {

// A relative name, so it resolves against the current directory; init() makes that a fresh
// temporary directory, so a test starts with no profile file unless it writes one.
const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");
// The separator between program name and profile name in window titles, compared in
// startUpTitleAndControls and roadEditorOpensModal.
const QString kEmDash = QStringLiteral("\u2014");

// Looks the panel up by object name and returns null when no child has that name; callers check
// the result with QVERIFY before use.
SendCommandsWidget *devicePanel(MainWindow &window)
{
    return window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
}

// Builds one entry for each id from 0 to 14, fifteen in all. An id absent from the map is written
// hidden, and every entry is written expanded. With kDefaultVisible, ids 2 and 10 to 14 come out
// hidden.
QJsonObject controlsObject(const QMap<int, bool> &visible)
{
    QJsonObject controls;
    for (int id = 0; id <= 14; ++id) {
        controls.insert(QString::number(id),
                        QJsonObject{ { QStringLiteral("visible"), visible.value(id, false) },
                                     { QStringLiteral("collapsed"), false } });
    }
    return controls;
}

// Every profile built here has protocol forcing on, a horizontal road and a raw objects growth of
// -25. That growth is not above zero, so the growth action starts unchecked (rawGrowthDialog
// checks isChecked against stored > 0).
QJsonObject profile(const QString &name, int protocol, const QString &url,
                    const QMap<int, bool> &visible)
{
    return QJsonObject{
        { QStringLiteral("name"), name },
        { QStringLiteral("connection"),
          QJsonObject{ { QStringLiteral("radar_protocol"), protocol },
                       { QStringLiteral("protocol_forcing"), true },
                       { QStringLiteral("radar_server_url"), url } } },
        { QStringLiteral("view"),
          QJsonObject{ { QStringLiteral("controls"), controlsObject(visible) },
                       { QStringLiteral("traffic_scheme"),
                         QJsonObject{ { QStringLiteral("draw_vertical"), false },
                                      { QStringLiteral("raw_objects_growth"), -25 } } } } },
    };
}

// Replaces the whole file with a root that holds this one profile and points current_id at it.
// Returns false when the file cannot be opened for writing, for example when a directory has that
// name, or when write reports nothing written.
bool writeProfileFile(const QJsonObject &onlyProfile)
{
    QFile file(kProfileFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QJsonObject root{ { QStringLiteral("current_id"), 0 },
                            { QStringLiteral("profiles"), QJsonArray{ onlyProfile } } };
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// Gives an empty object when the file cannot be opened. QJsonDocument::fromJson also yields an
// empty object for text that is not a JSON object.
QJsonObject readProfileFile()
{
    QFile file(kProfileFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Walks the path one title per level, starting from the bar's actions. Titles are compared in
// full, '&' mnemonics included, and the first submenu with a matching title wins at each level. An
// empty path never enters the loop and returns null.
QMenu *findMenu(QMenuBar *bar, const QStringList &path)
{
    QList<QAction *> actions = bar->actions();
    QMenu *menu = nullptr;
    for (const QString &title : path) {
        menu = nullptr;
        for (QAction *action : qAsConst(actions)) {
            if (action->menu() && action->text() == title) {
                menu = action->menu();
                break;
            }
        }
        if (!menu)
            return nullptr;
        actions = menu->actions();
    }
    return menu;
}

// Only the menu path is split on '/', so an action text may contain a slash, as "Traffic scheme /
// Speed generated with imitator" does. Actions that open submenus are skipped, so a submenu title
// never matches.
QAction *findAction(QMenuBar *bar, const QString &menuPath, const QString &text)
{
    QMenu *menu = findMenu(bar, menuPath.split(QLatin1Char('/')));
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->menu() && action->text() == text)
            return action;
    }
    return nullptr;
}

// Two lists of receivers side by side, one a line, for a failure message.
QString receiverLists(const QString &what, const QStringList &actual, const QStringList &expected)
{
    // The shorter list is padded with "-" and each differing line gets a '*'. Example: actual {a,
    // b} against expected {a, c, d} gives lines for "a (a)", "* b (c)" and "* - (d)".
    QString text = QStringLiteral("receivers %1 (expected):").arg(what);
    for (int i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        const QString got = actual.value(i, QStringLiteral("-"));
        const QString want = expected.value(i, QStringLiteral("-"));
        text += QStringLiteral("\n  %1 %2 (%3)")
                        .arg(got == want ? QLatin1Char(' ') : QLatin1Char('*'))
                        .arg(got, want);
    }
    return text;
}

// Ids 0, 1 and 3 to 9 are shown. Id 2, the objects table according to menuActions_data, and ids 10
// to 14 are left to controlsObject, which writes them hidden.
const QMap<int, bool> kDefaultVisible{ { 0, true }, { 1, true }, { 3, true },
                                       { 4, true }, { 5, true }, { 6, true },
                                       { 7, true }, { 8, true }, { 9, true } };

} // namespace

// Qt Test runs each private slot as a test function; a slot with a _data twin runs once for each
// row that twin adds, and init() and cleanup() run around every test function.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpTitleAndControls();
    void menuBarTitles();
    void menuActions_data();
    void menuActions();
    void everyConnectionIsMade();
    void receiversRunInTableOrder_data();
    void receiversRunInTableOrder();
    void columnArrangement_data();
    void columnArrangement();
    void connectsToServerAndShowsIt();
    void reconnectsWhenServerReturns();
    void radarStateReachesWindowAndStatusBar();
    void longStatusTextsKeepTheWindowOnItsScreen();
    void protocolSwitchesKeepOneSetOfConnections();
    void protocolWithoutVariantLeavesNoClient();
    void unknownTracksModeShowsNoCheck();
    void serverUrlReachesLabelBeforeReconnect();
    void roadConfigReachesBuilderBeforeEditor();
    void rawGrowthDialog_data();
    void rawGrowthDialog();
    void storedExtremeGrowthIsReadWithinRange();
    void invalidServerAddressShowsNoConnection_data();
    void invalidServerAddressShowsNoConnection();
    void waitFlags_data();
    void waitFlags();
    void hardwareInfoBoxIsQueuedAndPlain();
    void resultWithoutRequestShowsNoBox();
    void imitatorTitle_data();
    void imitatorTitle();
    void dataRecordingActionText();
    void unknownControlChangesNothing();
    void shownColumns_data();
    void shownColumns();
    void allControlsHiddenHidesColumns();
    void roadOrientation_data();
    void roadOrientation();
    void collapseFromProfile();
    void freeCommandRefusedWhileNotReady();
    void aboutBoxText();
    void roadEditorOpensModal();
    void closeSavesWholeFile();
    void closeWarnsWhenSaveFails_data();
    void closeWarnsWhenSaveFails();

private:
    // Gives the one recorded trace, recording it on first use.
    const WiringTrace &wiringTrace();

    // Replaced in init() for each test and removed in cleanup() after the working directory has
    // left it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The directory the run started in, restored in cleanup() before the temporary directory is
    // removed.
    QString m_startDir;
    // Built on the first call of wiringTrace() and kept for every later row and test function, so
    // the emitter runs at most once per test run.
    std::unique_ptr<WiringTrace> m_wiringTrace;
};

void TestMainWindow::initTestCase()
{
    // Installed once for the whole run. Its record is cleared in init() and must be empty in
    // cleanup(), so each entry fails the test during which it was made.
    ConnectWarnings::install();
    // Captured before any test changes the working directory.
    m_startDir = QDir::currentPath();
}

void TestMainWindow::init()
{
    // Clears entries left by the previous test so that each one is charged only to the test that
    // caused it.
    ConnectWarnings::recorded().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // From here on, kProfileFile and anything else written by relative name land in this test's
    // own directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestMainWindow::cleanup()
{
    // Let deferred deletions (old clients, sockets) run inside the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves the temporary directory before it is removed by the reset below.
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    // Checked after the deferred deletions above have run, so warnings raised while old objects
    // are torn down also count.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestMainWindow::startUpTitleAndControls()
{
    // Ids 1 and 3 are written hidden, yet both controls are expected visible below, and
    // closeSavesWholeFile expects the same ids to be saved as visible.
    QMap<int, bool> visible = kDefaultVisible;
    visible[1] = false;
    visible[3] = false;
    QVERIFY(writeProfileFile(profile(QStringLiteral("Lab"), 2, QString(), visible)));

    MainWindow window(nullptr);
    // The title is the program name, the dash and the profile's name.
    QCOMPARE(window.windowTitle(), QStringLiteral("TKV Vexor-17 Road App %1 Lab").arg(kEmDash));
    QVERIFY(window.isControlVisible(MainWindow::ControlRoadObjects));
    QVERIFY(window.isControlVisible(MainWindow::ControlImitator));
    // Imitator mode 0 after start-up: the scheme box is the one shown.
    QVERIFY(!window.controlWidget(MainWindow::ControlRoadObjects)->isHidden());
    QVERIFY(window.controlWidget(MainWindow::ControlImitator)->isHidden());
    // Constructing the window must not show it.
    QVERIFY(!window.isVisible());
}

void TestMainWindow::menuBarTitles()
{
    MainWindow window(nullptr);
    QStringList titles;
    const QList<QAction *> actions = window.menuBar()->actions();
    for (QAction *action : actions)
        titles.append(action->text());
    // The exact order and count of the top-level menus, mnemonics included.
    QCOMPARE(titles, (QStringList{ "&File", "&Protocol", "&View", "&Data", "&Server", "&Help" }));
}

void TestMainWindow::menuActions_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    // Control rows carry the control id, track-mode rows carry 0 to 2, pick-up rows carry 1 to 3
    // and protocol rows carry the protocol number.
    QTest::addColumn<int>("data"); // -1: the action has no data
    QTest::addColumn<bool>("checkable");

    QTest::newRow("switch profile") << "&File"
                                    << "&Switch work profile" << -1 << false;
    QTest::newRow("exit") << "&File"
                          << "&Exit" << -1 << false;
    QTest::newRow("protocol T") << "&Protocol"
                                << "&0. Serial, type T (SerT)" << 0 << true;
    QTest::newRow("protocol W") << "&Protocol"
                                << "&1. Serial, type W (SerW)" << 1 << true;
    QTest::newRow("forcing") << "&Protocol"
                             << "&Force server to change protocol" << -1 << true;
    // A submenu path in findAction's form, with '/' between levels.
    const QString controls = QStringLiteral("&View/Visible &controls");
    QTest::newRow("scheme") << controls << "&Traffic scheme / Speed generated with imitator" << 0
                            << true;
    QTest::newRow("table") << controls << "&Objects table" << 2 << true;
    QTest::newRow("general") << controls << "&General info" << 9 << true;
    QTest::newRow("commands") << controls << "Send &commands" << 4 << true;
    QTest::newRow("limitations") << controls << "Configure &limitations" << 5 << true;
    QTest::newRow("tuning") << controls << "&Fine tuning" << 7 << true;
    QTest::newRow("position") << controls << "Set &radar position" << 6 << true;
    QTest::newRow("restart") << controls << "Save &params and restart" << 8 << true;
    QTest::newRow("history") << controls << "Objects &history" << 12 << true;
    QTest::newRow("statistics") << controls << "Polygon &statistics" << 13 << true;
    QTest::newRow("projection") << controls << "Projecting to &video" << 14 << true;
    const QString scheme = QStringLiteral("&View/&Traffic scheme");
    QTest::newRow("vertical") << scheme << "Draw road &vertical" << -1 << true;
    QTest::newRow("aspect") << scheme << "&Keep aspect ratio and object sizes" << -1 << true;
    QTest::newRow("sight") << scheme << "Draw camera's sight &line and area" << -1 << true;
    QTest::newRow("scheme bounds") << scheme << "Draw lane &boundaries" << -1 << true;
    QTest::newRow("scheme current") << scheme << "Draw &current tracks" << -1 << true;
    QTest::newRow("scheme average") << scheme << "Draw &average tracks" << -1 << true;
    QTest::newRow("normal") << scheme << "&Normal mode" << 0 << true;
    QTest::newRow("statistical") << scheme << "&Statistical (long exposure) mode" << 1 << true;
    QTest::newRow("mixed") << scheme << "&Mixed mode" << 2 << true;
    QTest::newRow("polygon stats") << scheme << "Show selected &polygon statistics" << -1 << true;
    QTest::newRow("growth") << scheme << "Increase &raw objects size depending on its amplitude"
                            << -1 << true;
    QTest::newRow("customize road") << scheme << "Customize &traffic scheme" << -1 << false;
    const QString video = QStringLiteral("&View/Projecting to &video");
    QTest::newRow("video bounds") << video << "Draw lane &boundaries" << -1 << true;
    QTest::newRow("video markings") << video << "Draw lane &markings" << -1 << true;
    QTest::newRow("video distance") << video << "Draw &distance lines" << -1 << true;
    QTest::newRow("video dimensions") << video << "Draw &object dimensions" << -1 << true;
    QTest::newRow("video current") << video << "Draw &current tracks" << -1 << true;
    QTest::newRow("video average") << video << "Draw &average tracks" << -1 << true;
    QTest::newRow("customize video") << video << "Customize &projecting to video" << -1 << false;
    QTest::newRow("paint") << "&View"
                           << "&Paint objects in different colors" << -1 << true;
    QTest::newRow("auto get") << "&Data"
                              << "&Automatically get data when radar starts working" << -1 << true;
    QTest::newRow("free command") << "&Data"
                                  << "&Send free command" << -1 << false;
    QTest::newRow("set lanes") << "&Data/&Lane configuration"
                               << "Set lane &configuration to the radar" << -1 << false;
    QTest::newRow("get bounds") << "&Data/&Lane configuration"
                                << "Get lane &boundaries data from the radar" << -1 << false;
    QTest::newRow("pickup 1") << "&Data/&Pick up parameters"
                              << "Radar position (&excluding height)" << 1 << false;
    QTest::newRow("pickup 2") << "&Data/&Pick up parameters"
                              << "Radar position (&including height)" << 2 << false;
    QTest::newRow("pickup 3") << "&Data/&Pick up parameters"
                              << "Radar position (including height) and camera &view angle" << 3
                              << false;
    QTest::newRow("reset tracks") << "&Data"
                                  << "&Reset average tracks" << -1 << false;
    QTest::newRow("server") << "&Server"
                            << "&Choose radar server" << -1 << false;
    QTest::newRow("recording") << "&Server"
                               << "Switch raw data &recording on" << -1 << false;
    QTest::newRow("about") << "&Help"
                           << "&About this program" << -1 << false;
}

void TestMainWindow::menuActions()
{
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(int, data);
    QFETCH(bool, checkable);

    // Each row builds its own window, so no row sees state changed by another.
    MainWindow window(nullptr);
    QAction *action = findAction(window.menuBar(), menu, text);
    QVERIFY2(action, qPrintable(menu + QLatin1Char('/') + text));
    QCOMPARE(action->isCheckable(), checkable);
    // No action may have a keyboard shortcut.
    QCOMPARE(action->shortcut(), QKeySequence());
    // Entries of windows that are not part of the build are greyed out.
    const bool missingWindow = menu.endsWith(QLatin1String("Visible &controls")) && data >= 12
            && !window.controlWidget(data);
    QCOMPARE(action->isEnabled(), !missingWindow);
    // The data type must be exactly QVariant::Int, so data of any other numeric type fails the row
    // even with the same value.
    if (data < 0) {
        QVERIFY(!action->data().isValid());
    } else {
        QCOMPARE(action->data().type(), QVariant::Int);
        QCOMPARE(action->data().toInt(), data);
    }
}

void TestMainWindow::everyConnectionIsMade()
{
    // Protocol 0 makes a client with its whole table.
    QVERIFY(writeProfileFile(profile(QStringLiteral("T"), 0, QString(), kDefaultVisible)));
    // Protocol 0 must leave the window with a client whose connections all succeeded.
    MainWindow window(nullptr);
    QVERIFY(window.client());
    QCOMPARE(window.failedConnections(), 0);
    // The constructor's table and the client's table, loops over the nine
    // polygon panels and the control map included.
    QCOMPARE(window.windowConnectionCount(), 185);
    QCOMPARE(window.clientConnectionCount(), 295);
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
    // The tables that receiversRunInTableOrder holds the window to are whole.
    QCOMPARE(WiringTables::connectionCount(WiringTables::windowTable()), 185);
    QCOMPARE(WiringTables::connectionCount(WiringTables::clientTable()), 295);
}

// If recording fails, error() is non-empty and every row of receiversRunInTableOrder fails with
// that text.
const WiringTrace &TestMainWindow::wiringTrace()
{
    // One run of the emitter serves every row.
    if (!m_wiringTrace) {
        m_wiringTrace = std::make_unique<WiringTrace>();
        // The emitter's path comes from the VEXOR17_WIRING_EMITTER_PATH macro set when the test is
        // built.
        m_wiringTrace->record(QStringLiteral(VEXOR17_WIRING_EMITTER_PATH));
    }
    return *m_wiringTrace;
}

// One row per wired signal of both tables, named by its key, so a failure names the signal.
void TestMainWindow::receiversRunInTableOrder_data()
{
    QTest::addColumn<QString>("key");
    const QVector<WiringTables::WiredSignal> both = WiringTables::bothTables();
    for (const WiringTables::WiredSignal &wired : both)
        QTest::newRow(qPrintable(wired.key())) << wired.key();
}

void TestMainWindow::receiversRunInTableOrder()
{
    // Every signal of both tables is emitted once in a window with a client
    // and without a server; Qt Test's signal dumper shows the slots that Qt
    // calls for it, in the order of its connections.
    QFETCH(QString, key);
    const WiringTrace &trace = wiringTrace();
    QVERIFY2(trace.error().isEmpty(), qPrintable(trace.error()));
    // The key always comes from the same tables, so the loop finds it. If two entries share a key,
    // the last one is used.
    WiringTables::WiredSignal wired;
    const QVector<WiringTables::WiredSignal> both = WiringTables::bothTables();
    for (const WiringTables::WiredSignal &candidate : both) {
        if (candidate.key() == key)
            wired = candidate;
    }
    // A signal the emitter never raised would leave nothing to compare, so it fails here first.
    QVERIFY2(trace.emitted(key), qPrintable(key));

    // Slots that other classes connect for themselves (menus, action groups,
    // the windows' own parts) run among them and are left out.
    QStringList expected;
    QStringList wiredCalls;
    bool hasQueued = false;
    // Direct receivers form the expected sequence of calls. Queued ones are only noted, because
    // their slots run later and never appear in the emission's trace.
    for (const WiringTables::Receiver &receiver : qAsConst(wired.receivers)) {
        wiredCalls.append(receiver.call());
        if (receiver.queued)
            hasQueued = true;
        else
            expected.append(receiver.call());
    }
    // Keeps only calls that belong to this signal's table receivers, in the order the trace
    // recorded them, so other slots that run during the emission are ignored.
    QStringList calls = trace.calls(key);
    calls.erase(std::remove_if(
                        calls.begin(), calls.end(),
                        [&wiredCalls](const QString &call) { return !wiredCalls.contains(call); }),
                calls.end());
    // A queued slot runs later, from the event loop: never among these.
    QVERIFY2(calls == expected, qPrintable(receiverLists("ran", calls, expected)));

    // With only direct receivers, the call order above already covers every connection.
    if (!hasQueued)
        return;
    // Where a queued receiver stands among the others shows in Qt's own list
    // of the sender's connections, which names objects by class and name.
    QStringList expectedListed;
    // All receivers, queued ones included, named as Qt's connection list names them: the role's
    // listed name, a space, then the slot.
    for (const WiringTables::Receiver &receiver : qAsConst(wired.receivers))
        expectedListed.append(trace.listName(receiver.role) + QLatin1Char(' ') + receiver.slot);
    // Drops the parameter list, so "changed(int)" is looked up as "changed".
    const QString signalName = wired.signal.left(wired.signal.indexOf(QLatin1Char('(')));
    // Filtered the same way as the calls, so a queued receiver's place among the others is checked
    // against table order.
    QStringList listed = trace.listed(wired.sender, signalName);
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&expectedListed](const QString &connection) {
                                    return !expectedListed.contains(connection);
                                }),
                 listed.end());
    QVERIFY2(listed == expectedListed,
             qPrintable(receiverLists("connected", listed, expectedListed)));
}

void TestMainWindow::columnArrangement_data()
{
    using A = MainWindow::ColumnArrangement;
    QTest::addColumn<bool>("drawVertical");
    QTest::addColumn<bool>("tableVisible");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("spacer1Width");
    QTest::addColumn<int>("column2Items");
    QTest::addColumn<QVector<int>>("column2Widths");
    QTest::addColumn<int>("expected");

    // An empty width list sums to zero in the fold arithmetic shown in the rows below.
    const QVector<int> none;
    // Forced rows decide by orientation and table alone: horizontal with no table gives three
    // columns, and any other forced case gives two, whatever the spacer.
    QTest::newRow("forced, horizontal, no table")
            << false << false << true << 0 << 1 << none << int(A::ThreeColumns);
    QTest::newRow("forced, horizontal, table")
            << false << true << true << 0 << 1 << none << int(A::TwoColumns);
    QTest::newRow("forced, vertical, no table")
            << true << false << true << 500 << 4 << none << int(A::TwoColumns);
    // Without forcing, a shown table still gives two columns, and a horizontal road without a
    // table gives three; the widths play no part in either case.
    QTest::newRow("table shown") << true << true << false << 900 << 4 << none << int(A::TwoColumns);
    QTest::newRow("horizontal, no table")
            << false << false << false << 900 << 4 << none << int(A::ThreeColumns);
    // With column two empty, a spacer of 8 keeps the layout. The next row has one item in column
    // two and a spacer of 7, and it expects two columns.
    QTest::newRow("one column, spacer wide enough")
            << true << false << false << 8 << 0 << none << int(A::Unchanged);
    QTest::newRow("one column, spacer too narrow")
            << true << false << false << 7 << 1 << none << int(A::TwoColumns);
    // 300 - 8 - (100 + 16) - (150 + 16) = 10: room to fold into one column.
    QTest::newRow("two columns, room to fold")
            << true << false << false << 300 << 4 << QVector<int>{ 100, 150 } << int(A::OneColumn);
    // 290 - 8 - 116 - 166 = 0: not enough.
    QTest::newRow("two columns, exactly full")
            << true << false << false << 290 << 4 << QVector<int>{ 100, 150 } << int(A::Unchanged);
    QTest::newRow("two columns, one pixel spare")
            << true << false << false << 291 << 4 << QVector<int>{ 100, 150 } << int(A::OneColumn);
    // Four items but no widths: 9 - 8 - 0 = 1, which is enough room, while the next row's 8 - 8 =
    // 0 is not.
    QTest::newRow("two columns, hidden boxes only")
            << true << false << false << 9 << 4 << none << int(A::OneColumn);
    QTest::newRow("two columns, narrow")
            << true << false << false << 8 << 4 << none << int(A::Unchanged);
}

void TestMainWindow::columnArrangement()
{
    // The spacing added to each width in the data rows' arithmetic, for example 100 + 16.
    constexpr int kBoxSpacing = 16;
    QFETCH(bool, drawVertical);
    QFETCH(bool, tableVisible);
    QFETCH(bool, force);
    QFETCH(int, spacer1Width);
    QFETCH(int, column2Items);
    QFETCH(QVector<int>, column2Widths);
    QFETCH(int, expected);

    // The arrangement is chosen by a static function, so each row is checked without building a
    // window.
    QCOMPARE(
            int(MainWindow::chooseColumnArrangement(drawVertical, tableVisible, force, spacer1Width,
                                                    column2Items, column2Widths, kBoxSpacing)),
            expected);
}

void TestMainWindow::connectsToServerAndShowsIt()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    const QString url = server.url().toString();
    // Protocol 1 with forcing on, as profile() always writes.
    QVERIFY(writeProfileFile(profile(QStringLiteral("Stand"), 1, url, kDefaultVisible)));

    MainWindow window(nullptr);
    QVERIFY(window.client());
    // QTRY_COMPARE polls while the event loop runs, up to its default timeout, because connecting
    // is asynchronous.
    QTRY_COMPARE(window.serverConnectionWidget()->text(),
                 QStringLiteral("[Connected to %1]").arg(url));
    // Applying the profile twice at start-up opens and drops a first socket,
    // which the server may still count for a moment.
    QTRY_COMPARE(server.clientCount(), 1);
    // Forcing is on: the server is asked to use the profile's protocol.
    QTRY_VERIFY(!server.receivedJson().isEmpty());
    // The first message the server receives is expected to be the forcing request.
    const QJsonObject forcing = server.receivedJson().constFirst();
    QCOMPARE(forcing.value(QStringLiteral("command")).toInt(),
             int(IVexor17Client::RadarProtocolCommand));
    QCOMPARE(forcing.value(QStringLiteral("radar_protocol")).toInt(), 1);
}

void TestMainWindow::reconnectsWhenServerReturns()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    // Keeping the port lets the server reopen at the same address, so the profile's URL stays
    // valid.
    const quint16 port = server.port();
    const QString url = server.url().toString();
    QVERIFY(writeProfileFile(profile(QStringLiteral("Stand"), 0, url, kDefaultVisible)));

    MainWindow window(nullptr);
    // Waits until the window's client is connected before the server goes away.
    QTRY_COMPARE(server.clientCount(), 1);
    server.close();
    // The label must first leave the connected state, which shows that the loss was noticed.
    QTRY_VERIFY(!window.serverConnectionWidget()->text().startsWith(QLatin1String("[Connected")));
    // Reopens on the same port, so only the window's own retry can bring the client back.
    QVERIFY(server.listen(port));
    // Reconnection runs on the window's 2000 ms delay.
    QTRY_COMPARE_WITH_TIMEOUT(window.serverConnectionWidget()->text(),
                              QStringLiteral("[Connected to %1]").arg(url), 15000);
    // Exactly one client after reconnecting: retries leave no second socket behind.
    QCOMPARE(server.clientCount(), 1);
}

void TestMainWindow::radarStateReachesWindowAndStatusBar()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(
            profile(QStringLiteral("Stand"), 0, server.url().toString(), kDefaultVisible)));
    MainWindow window(nullptr);
    auto *radarLabel = window.findChild<RadarStateWidget *>();
    QVERIFY(radarLabel);
    QTRY_COMPARE(server.clientCount(), 1);
    // The spies are made after the connection is up, so they count only what the frames below
    // cause.
    QSignalSpy states(window.client(), SIGNAL(radarStateChanged(int)));
    QSignalSpy frames(window.client(), SIGNAL(frameStarted()));

    // Frames whose one CAN record is a new measurement-cycle number (type T
    // id 0x601, eight data bytes): the radar works once three agree.
    constexpr int kFrames = 4;
    // Each frame waits for its own frameStarted before the next is sent, so every count matches
    // the cycle number; four frames give one more than the three needed.
    for (int cycle = 1; cycle <= kFrames; ++cycle) {
        QByteArray frame;
        frame.append(char(0x06))
                .append(char(0x01))
                .append(char(8))
                .append(QByteArray(8, char(cycle)));
        server.sendBinary(frame);
        QTRY_COMPARE(frames.count(), cycle);
    }
    // Once working, the radar must also count as ready.
    QTRY_VERIFY(window.isRadarWorking());
    QVERIFY(window.isRadarReady());
    // The last state the client reported is RadarWorking, and the label shows the same.
    QCOMPARE(states.constLast().constFirst().toInt(), int(IVexor17Client::RadarWorking));
    QCOMPARE(radarLabel->text(), QStringLiteral("[Radar is working]"));
}

// A server address and a port name far wider than the screen: the window
// keeps its width within the screen, the labels show their texts elided.
void TestMainWindow::longStatusTextsKeepTheWindowOnItsScreen()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    // The path repeated twenty times makes the address far longer than any screen.
    const QString url = server.url().toString() + QStringLiteral("site-4/radar-1/").repeated(20);
    // The traffic scheme alone, which fits the offscreen screen.
    QVERIFY(writeProfileFile(
            profile(QStringLiteral("Stand"), 0, url, { { 0, true }, { 1, true }, { 3, true } })));
    MainWindow window(nullptr);
    const int screenWidth = window.screen()->availableGeometry().width();
    // Keeps 40 pixels in hand, so a window that grows to fit its labels is noticed.
    window.resize(screenWidth - 40, window.height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.width(), screenWidth - 40);
    // The minimum width must allow the requested size, or the resize above could not have held.
    QVERIFY(window.minimumWidth() < screenWidth - 40);

    auto *connection = window.findChild<ServerConnectionWidget *>();
    QTRY_COMPARE(connection->text(), QStringLiteral("[Connected to %1]").arg(url));
    // A port name repeated thirty times, much wider than the screen.
    const QString port = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_%1-port0")
                                 .arg(QStringLiteral("A50285BI-").repeated(30));
    // A server-state message that carries the long port name to the server state label.
    server.sendJson({ { "command", 1 },
                      { "result", 0 },
                      { "server_state", 5 },
                      { "ktn_server_url", "tcp://radar" },
                      { "port_name", port } });
    auto *serverState = window.findChild<ServerStateWidget *>();
    QTRY_COMPARE(serverState->text(), QStringLiteral("[Working on %1]").arg(port));
    // Gives the layout time to react to the new text before the widths are measured.
    QTest::qWait(50);

    // Neither long text may widen the window, raise its minimum above the screen or push its frame
    // past the screen's edge.
    QCOMPARE(window.width(), screenWidth - 40);
    QVERIFY(window.minimumWidth() <= screenWidth);
    QVERIFY(window.frameGeometry().width() <= screenWidth);
    // Both long labels must show a shortened text containing the ellipsis character, while text()
    // keeps the full value.
    for (const StateLabel *label :
         { static_cast<StateLabel *>(connection), static_cast<StateLabel *>(serverState) }) {
        QVERIFY(label->isVisible());
        QVERIFY(label->shownText() != label->text());
        QVERIFY(label->shownText().contains(QChar(0x2026)));
    }
    auto *radarState = window.findChild<RadarStateWidget *>();
    // A short label is shown in full.
    QCOMPARE(radarState->shownText(), radarState->text());
}

void TestMainWindow::protocolSwitchesKeepOneSetOfConnections()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(
            profile(QStringLiteral("Stand"), 0, server.url().toString(), kDefaultVisible)));

    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    QAction *typeT = findAction(window.menuBar(), QStringLiteral("&Protocol"),
                                QStringLiteral("&0. Serial, type T (SerT)"));
    QAction *typeW = findAction(window.menuBar(), QStringLiteral("&Protocol"),
                                QStringLiteral("&1. Serial, type W (SerW)"));
    QVERIFY(typeT && typeW);

    // The first client asks for its protocol once it is connected; take that
    // request out of the way so that only the last client's remain.
    QTRY_COMPARE(server.receivedJson().size(), 1);
    QCOMPARE(server.receivedJson().constFirst().value(QStringLiteral("radar_protocol")).toInt(), 0);
    server.clearReceived();

    // The QPointer becomes null once the old client is deleted, which the QTRY below waits for.
    QPointer<IVexor17Client> first = window.client();
    // Three switches in a row that end on type W. Each switch replaces the client, and only the
    // last must stay connected.
    typeW->trigger();
    typeT->trigger();
    typeW->trigger();
    QCOMPARE(window.protocolVersion(), 1);
    QVERIFY(typeW->isChecked());
    QVERIFY(window.client() != first);
    QTRY_VERIFY(first.isNull());
    QTRY_COMPARE(window.serverConnectionWidget()->text(),
                 QStringLiteral("[Connected to %1]").arg(server.url().toString()));
    // Still exactly one socket at the server after all the switches.
    QTRY_COMPARE(server.clientCount(), 1);

    // The forcing request of the last client names protocol 1, and it is the
    // only one: the clients in between never connected.
    QTRY_COMPARE(server.receivedJson().size(), 1);
    QCOMPARE(server.receivedJson().constFirst().value(QStringLiteral("radar_protocol")).toInt(), 1);
    server.clearReceived();

    QAction *recording = findAction(window.menuBar(), QStringLiteral("&Server"),
                                    QStringLiteral("Switch raw data &recording on"));
    QVERIFY(recording);
    recording->trigger();
    // A single trigger must send exactly one recording request.
    QTRY_COMPARE(server.receivedJson().size(), 1);
    // Give any duplicate time to arrive before counting again.
    QSignalSpy more(&server, &FakeRadarServer::textReceived);
    // wait() returns false when no text arrives within 200 ms, which shows that no second copy was
    // sent.
    QVERIFY(!more.wait(200));
    QCOMPARE(server.receivedJson().size(), 1);
    const QJsonObject sent = server.receivedJson().constFirst();
    QCOMPARE(sent.value(QStringLiteral("command")).toInt(),
             int(IVexor17Client::DataRecordingCommand));
    QCOMPARE(sent.value(QStringLiteral("recording")).toBool(), true);
    // The replaced clients must leave no failed connections behind.
    QCOMPARE(window.failedConnections(), 0);
}

void TestMainWindow::protocolWithoutVariantLeavesNoClient()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(
            profile(QStringLiteral("Stand"), 0, server.url().toString(), kDefaultVisible)));

    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    // Emitted directly on the window, as the profile store would; protocol 2 has no menu action.
    emit window.protocolVersionChanged(2);
    // Protocol 2 leaves the window without a client, yet the value is kept.
    QVERIFY(!window.client());
    QCOMPARE(window.protocolVersion(), 2);
    // The old client's socket closes at the server.
    QTRY_COMPARE(server.clientCount(), 0);

    // No action stands for protocol 2: none stays checked.
    QAction *typeT = findAction(window.menuBar(), QStringLiteral("&Protocol"),
                                QStringLiteral("&0. Serial, type T (SerT)"));
    QAction *typeW = findAction(window.menuBar(), QStringLiteral("&Protocol"),
                                QStringLiteral("&1. Serial, type W (SerW)"));
    QVERIFY(!typeT->isChecked());
    QVERIFY(!typeW->isChecked());

    // Requests go nowhere and nothing breaks.
    server.clearReceived();
    QAction *recording = findAction(window.menuBar(), QStringLiteral("&Server"),
                                    QStringLiteral("Switch raw data &recording on"));
    recording->trigger();
    // A new address with no client must not open a connection.
    emit window.radarServerUrlChanged(server.url().toString());
    QSignalSpy texts(&server, &FakeRadarServer::textReceived);
    QVERIFY(!texts.wait(200));
    QCOMPARE(server.clientCount(), 0);

    // Choosing a real protocol again brings a client back.
    typeT->trigger();
    QVERIFY(window.client());
    QVERIFY(typeT->isChecked());
    QTRY_COMPARE(server.clientCount(), 1);
}

void TestMainWindow::unknownTracksModeShowsNoCheck()
{
    MainWindow window(nullptr);
    const QString scheme = QStringLiteral("&View/&Traffic scheme");
    QAction *normal = findAction(window.menuBar(), scheme, QStringLiteral("&Normal mode"));
    QAction *statistical = findAction(window.menuBar(), scheme,
                                      QStringLiteral("&Statistical (long exposure) mode"));
    QAction *mixed = findAction(window.menuBar(), scheme, QStringLiteral("&Mixed mode"));
    QVERIFY(normal && statistical && mixed);
    QVERIFY(normal->isChecked());

    // Moves away from the default mode so the next step has a checked action to clear.
    statistical->trigger();
    QVERIFY(statistical->isChecked());
    // Mode 7 has no action, so the group is left with none checked rather than keeping the last
    // one.
    emit window.tracksDisplayModeChanged(7);
    QVERIFY(!normal->isChecked());
    QVERIFY(!statistical->isChecked());
    QVERIFY(!mixed->isChecked());

    // A known mode checks its action again.
    emit window.tracksDisplayModeChanged(2);
    QVERIFY(mixed->isChecked());
}

void TestMainWindow::serverUrlReachesLabelBeforeReconnect()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    // The profile starts on an address other than the server's, so the window's first connection
    // is elsewhere.
    QVERIFY(writeProfileFile(profile(QStringLiteral("Stand"), 0,
                                     QStringLiteral("ws://127.0.0.1:1/"), kDefaultVisible)));

    MainWindow window(nullptr);
    QVERIFY(window.client());
    const QString url = server.url().toString();
    // The label must know the new address when the client reports that it
    // connects there.
    QStringList seen;
    // The lambda records the label text each time the client reports connecting. The window is the
    // context object, so Qt drops the connection when the window is destroyed.
    connect(window.client(), &IVexor17Client::connecting, &window,
            [&]() { seen.append(window.serverConnectionWidget()->text()); });
    emit window.radarServerUrlChanged(url);
    // The window keeps the new address, as emitted.
    QCOMPARE(window.radarServerUrl(), url);
    QTRY_COMPARE(window.serverConnectionWidget()->text(),
                 QStringLiteral("[Connected to %1]").arg(url));
    // A non-empty list also shows that the same client object does the reconnecting.
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.constFirst(), QStringLiteral("[Connecting to %1]").arg(url));
}

void TestMainWindow::roadConfigReachesBuilderBeforeEditor()
{
    MainWindow window(nullptr);
    // Counts every road the builder starts applying, with its rectangle and point.
    QSignalSpy applied(window.roadBuilder(), SIGNAL(applyingRoadStarted(QRectF, QPointF)));
    // An empty document makes the editor write its own form back; the builder
    // must see the empty document first, so the editor's one is drawn last.
    window.profileHandler()->setRoadConfig(QJsonObject());
    const QJsonObject written = window.roadConfigWidget()->roadConfig();
    QVERIFY(!written.isEmpty());
    // Two applications: the empty document first, then the form the editor wrote back.
    QCOMPARE(applied.count(), 2);

    // A separate builder given only the written form gives the rectangle that the window's last
    // application must match.
    RoadBuilder reference;
    QSignalSpy expected(&reference, SIGNAL(applyingRoadStarted(QRectF, QPointF)));
    reference.setRoadConfig(written);
    QCOMPARE(expected.count(), 1);
    QCOMPARE(applied.constLast().constFirst().toRectF(),
             expected.constFirst().constFirst().toRectF());
    // The first and last rectangles differ, so the order of the two applications can be seen.
    QVERIFY(applied.constFirst().constFirst().toRectF()
            != applied.constLast().constFirst().toRectF());

    // The written form must also be the one stored in the current profile's traffic scheme.
    const QJsonObject stored = window.profileHandler()
                                       ->profile(window.profileHandler()->currentId())
                                       .value(QStringLiteral("view"))
                                       .toObject()
                                       .value(QStringLiteral("traffic_scheme"))
                                       .toObject()
                                       .value(QStringLiteral("road_config"))
                                       .toObject();
    QCOMPARE(stored, written);
}

void TestMainWindow::rawGrowthDialog_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("dialogExpected");
    QTest::addColumn<int>("dialogInitial");
    // With no dialog expected, the initial and answer columns go unused.
    QTest::addColumn<int>("answer"); // 0: cancel
    QTest::addColumn<int>("expectedStored");
    QTest::addColumn<bool>("expectedChecked");

    // Triggering a checked action turns growth off with no dialog and stores the negated value: 25
    // becomes -25.
    QTest::newRow("on, unchecked") << 25 << false << 0 << 0 << -25 << false;
    // An unchecked action opens the dialog at the stored magnitude: -25 opens at 25. Cancelling
    // keeps -25 and leaves the action unchecked.
    QTest::newRow("off, checked, cancelled") << -25 << true << 25 << 0 << -25 << false;
    QTest::newRow("off, checked, accepted") << -25 << true << 25 << 40 << 40 << true;
    // Zero has no magnitude, so the dialog opens at its minimum of 1, and accepting 1 stores 1.
    QTest::newRow("zero, cancelled") << 0 << true << 1 << 0 << 0 << false;
    QTest::newRow("zero, accepted at minimum") << 0 << true << 1 << 1 << 1 << true;
    // Extreme values that reach the window: the magnitude is the dialog's
    // largest rate (a sanitizer build reports any overflow on the way).
    QTest::newRow("smallest int, checked, cancelled")
            << std::numeric_limits<int>::min() << true << 100 << 0 << -100 << false;
    // The largest int counts as on, so the action turns it off, storing -100 rather than the
    // negated largest int.
    QTest::newRow("largest int, unchecked")
            << std::numeric_limits<int>::max() << false << 0 << 0 << -100 << false;
}

void TestMainWindow::rawGrowthDialog()
{
    QFETCH(int, stored);
    QFETCH(bool, dialogExpected);
    QFETCH(int, dialogInitial);
    QFETCH(int, answer);
    QFETCH(int, expectedStored);
    QFETCH(bool, expectedChecked);

    MainWindow window(nullptr);
    QAction *growth =
            findAction(window.menuBar(), QStringLiteral("&View/&Traffic scheme"),
                       QStringLiteral("Increase &raw objects size depending on its amplitude"));
    QVERIFY(growth);
    // Sets the window's stored value as the profile store would, before anything is triggered.
    emit window.rawObjectsGrowthChanged(stored);
    QCOMPARE(growth->isChecked(), stored > 0);

    QSignalSpy storeSpy(window.profileHandler(), SIGNAL(rawObjectsGrowthChanged(int)));
    int seenInitial = -1;
    int seenMinimum = -1;
    int seenMaximum = -1;
    // Closes any modal that is not the growth dialog, so a stray box cannot block the trigger
    // below.
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seenInitial = dialog->intValue();
        seenMinimum = dialog->intMinimum();
        seenMaximum = dialog->intMaximum();
        // Accepts the row's answer, or cancels when the answer is 0.
        if (answer > 0) {
            dialog->setIntValue(answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    growth->trigger();

    // The dialog opens only when growth was off before the trigger.
    QCOMPARE(answerer.answered(), dialogExpected ? 1 : 0);
    if (dialogExpected) {
        QCOMPARE(seenInitial, dialogInitial);
        QCOMPARE(seenMinimum, 1);
        QCOMPARE(seenMaximum, 100);
    }
    // Every trigger stores exactly one value, whether the dialog was accepted, cancelled or never
    // shown.
    QCOMPARE(storeSpy.count(), 1);
    QCOMPARE(storeSpy.constFirst().constFirst().toInt(), expectedStored);
    QCOMPARE(growth->isChecked(), expectedChecked);
}

void TestMainWindow::storedExtremeGrowthIsReadWithinRange()
{
    QJsonObject stored = profile(QStringLiteral("Lab"), 0, QString(), kDefaultVisible);
    QJsonObject view = stored.value(QStringLiteral("view")).toObject();
    QJsonObject scheme = view.value(QStringLiteral("traffic_scheme")).toObject();
    // JSON numbers are doubles; this one equals the smallest 32-bit int.
    scheme.insert(QStringLiteral("raw_objects_growth"), -2147483648.0);
    view.insert(QStringLiteral("traffic_scheme"), scheme);
    stored.insert(QStringLiteral("view"), view);
    QVERIFY(writeProfileFile(stored));

    MainWindow window(nullptr);
    QAction *growth =
            findAction(window.menuBar(), QStringLiteral("&View/&Traffic scheme"),
                       QStringLiteral("Increase &raw objects size depending on its amplitude"));
    QVERIFY(growth);
    // A negative stored value leaves the action unchecked at start-up.
    QVERIFY(!growth->isChecked());
    QSignalSpy storeSpy(window.profileHandler(), SIGNAL(rawObjectsGrowthChanged(int)));
    int seenInitial = -1;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QInputDialog *>(modal)) {
            seenInitial = dialog->intValue();
            dialog->reject();
        } else {
            modal->close();
        }
    });
    growth->trigger();
    QCOMPARE(answerer.answered(), 1);
    // The magnitude is capped at the dialog's maximum, so the dialog opens at 100.
    QCOMPARE(seenInitial, 100);
    QCOMPARE(storeSpy.count(), 1);
    // Cancelling stores the capped value, negated.
    QCOMPARE(storeSpy.constFirst().constFirst().toInt(), -100);
}

void TestMainWindow::invalidServerAddressShowsNoConnection_data()
{
    // The reason is a piece of text the status bar message must contain.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");

    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:7578/")
                          << QStringLiteral("only ws:// and wss://");
    QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:7578")
                               << QStringLiteral("only ws:// and wss://");
    // An empty address gets its own reason instead of the scheme check.
    QTest::newRow("empty") << QString() << QStringLiteral("No radar server address");
}

void TestMainWindow::invalidServerAddressShowsNoConnection()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);

    FakeRadarServer server;
    QVERIFY(server.listen());
    const QString url = server.url().toString();
    QVERIFY(writeProfileFile(profile(QStringLiteral("Stand"), 0, url, kDefaultVisible)));
    MainWindow window(nullptr);
    QTRY_COMPARE(window.serverConnectionWidget()->text(),
                 QStringLiteral("[Connected to %1]").arg(url));

    // As the server dialog does: the address goes through the store.
    emit window.radarServerUrlChanged(address);
    QCOMPARE(window.serverConnectionWidget()->text(),
             QStringLiteral("[No connection to %1]").arg(address));
    QVERIFY2(window.statusBar()->currentMessage().contains(reason),
             qPrintable(window.statusBar()->currentMessage()));
    QVERIFY(window.statusBar()->currentMessage().contains(address));
    // The old connection is dropped as well.
    QTRY_COMPARE(server.clientCount(), 0);

    // A usable address connects again and the explanation goes.
    emit window.radarServerUrlChanged(url);
    QTRY_COMPARE(window.serverConnectionWidget()->text(),
                 QStringLiteral("[Connected to %1]").arg(url));
    // Once an address works again, the status bar message is cleared.
    QVERIFY(window.statusBar()->currentMessage().isEmpty());
}

void TestMainWindow::waitFlags_data()
{
    // Commands 1 to 3 each set their own waiting flag, and stateAfter is the radar state reported
    // right after the command.
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<bool>("diagnostics");

    // The hardware and firmware flags survive only a state of 2. The diagnostics flag survives
    // only a state of 1, and states 0 and -1 clear it. Command 4 sets no flag.
    QTest::newRow("hardware, still working") << 1 << 2 << true << false << false;
    QTest::newRow("hardware, busy") << 1 << 1 << false << false << false;
    QTest::newRow("firmware, still working") << 2 << 2 << false << true << false;
    QTest::newRow("firmware, busy") << 2 << 1 << false << false << false;
    QTest::newRow("diagnostics, busy") << 3 << 1 << false << false << true;
    QTest::newRow("diagnostics, no messages") << 3 << 0 << false << false << false;
    QTest::newRow("diagnostics, wrong messages") << 3 << -1 << false << false << false;
    QTest::newRow("other command") << 4 << 2 << false << false << false;
}

void TestMainWindow::waitFlags()
{
    QFETCH(int, command);
    QFETCH(int, stateAfter);
    QFETCH(bool, hardware);
    QFETCH(bool, firmware);
    QFETCH(bool, diagnostics);

    MainWindow window(nullptr);
    IVexor17Client *client = window.client();
    SendCommandsWidget *device = devicePanel(window);
    QVERIFY(client && device);
    // Starts from a working radar, so the command below is taken while the radar is ready.
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    QVERIFY(window.isRadarReady());
    QVERIFY(window.isRadarWorking());
    // Emitted as if the device panel sent a command with no arguments.
    emit device->commandWithNoArgs(command);
    emit client->radarStateChanged(stateAfter);
    QCOMPARE(window.isWaitingHardwareInfo(), hardware);
    QCOMPARE(window.isWaitingFirmwareInfo(), firmware);
    QCOMPARE(window.isWaitingSelfDiagnostics(), diagnostics);
}

void TestMainWindow::hardwareInfoBoxIsQueuedAndPlain()
{
    QVERIFY(writeProfileFile(profile(QStringLiteral("T"), 0, QString(), kDefaultVisible)));
    MainWindow window(nullptr);
    IVexor17Client *client = window.client();
    SendCommandsWidget *device = devicePanel(window);
    QVERIFY(client && device);
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    // Sets the hardware wait flag, so the answer below is expected.
    emit device->commandWithNoArgs(IVexor17Client::CmdGetHardwareInfo);

    // Records the message boxes that open and answers them.
    MessageBoxAnswerer answerer;
    // Contains markup, which the box must show literally as plain text.
    const QString info = QStringLiteral("<b>Vexor</b> rev. <i>2</i>");
    emit window.client()->hardwareInfo(info);
    // Queued: no box yet inside the client's emission.
    QCOMPARE(answerer.answered(), 0);
    QTRY_COMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Hardware info"));
    QCOMPARE(answerer.last().text, info);
    QCOMPARE(answerer.last().textFormat, Qt::PlainText);
    // Showing the box clears the wait flag.
    QVERIFY(!window.isWaitingHardwareInfo());

    // A second answer for the same request shows nothing.
    emit window.client()->hardwareInfo(info);
    // Delivers any queued call now, so a second box would already be counted.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(answerer.answered(), 1);

    // The firmware answer takes the same path, and its version numbers do not appear in the text.
    emit device->commandWithNoArgs(IVexor17Client::CmdGetFirmwareInfo);
    emit window.client()->firmwareInfo(QStringLiteral("fw <u>1.2.3</u>"), 1, 2, 3);
    QTRY_COMPARE(answerer.answered(), 2);
    QCOMPARE(answerer.last().title, QStringLiteral("Firmware info"));
    QCOMPARE(answerer.last().text, QStringLiteral("fw <u>1.2.3</u>"));
    QCOMPARE(answerer.last().textFormat, Qt::PlainText);
    QVERIFY(!window.isWaitingFirmwareInfo());
}

void TestMainWindow::resultWithoutRequestShowsNoBox()
{
    MainWindow window(nullptr);
    IVexor17Client *client = window.client();
    QVERIFY(client);
    // The radar is working, but no command was sent, so no wait flag is set.
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    // Closes any modal that appears, so the count below cannot hang the test.
    ModalAnswerer answerer([](QWidget *modal) { modal->close(); });
    emit client->hardwareInfo(QStringLiteral("hw"));
    emit client->firmwareInfo(QStringLiteral("fw"), 1, 0, 0);
    emit client->selfDiagnosticsResult(ushort(1));
    // The results reach the window queued; a box would have blocked until the
    // answerer closed it.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(answerer.answered(), 0);
}

void TestMainWindow::imitatorTitle_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("imitatorShown");

    // The titles must match exactly, with one leading and two trailing spaces. Modes 1 and 5 give
    // type 1, modes 2 and 6 give type 2, mode 3 gives no type but still shows the box, and mode 0
    // hides it.
    QTest::newRow("off") << 0 << " Speed generated with imitator  " << false;
    QTest::newRow("type 1") << 1 << " Speed generated with imitator, type 1  " << true;
    QTest::newRow("type 2") << 2 << " Speed generated with imitator, type 2  " << true;
    QTest::newRow("mode 3") << 3 << " Speed generated with imitator  " << true;
    QTest::newRow("type 1 accurate") << 5 << " Speed generated with imitator, type 1  " << true;
    QTest::newRow("type 2 accurate") << 6 << " Speed generated with imitator, type 2  " << true;
}

void TestMainWindow::imitatorTitle()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(bool, imitatorShown);

    MainWindow window(nullptr);
    IVexor17Client *client = window.client();
    QVERIFY(client);
    // The radar must be working first, because a radar that is not ready drops the imitator view.
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    emit client->imitatorModeChanged(static_cast<uchar>(mode));
    auto *imitator = qobject_cast<QGroupBox *>(window.controlWidget(MainWindow::ControlImitator));
    QVERIFY(imitator);
    QCOMPARE(imitator->title(), title);
    QCOMPARE(imitator->isHidden(), !imitatorShown);
    // The road objects box is hidden exactly when the imitator box is shown.
    QCOMPARE(window.controlWidget(MainWindow::ControlRoadObjects)->isHidden(), imitatorShown);
    QCOMPARE(int(window.imitatorMode()), mode);

    // A radar that is not ready drops the imitator view.
    emit client->radarStateChanged(IVexor17Client::RadarNoMessages);
    QVERIFY(imitator->isHidden());
    QCOMPARE(int(window.imitatorMode()), 0);
}

void TestMainWindow::dataRecordingActionText()
{
    MainWindow window(nullptr);
    QAction *on = findAction(window.menuBar(), QStringLiteral("&Server"),
                             QStringLiteral("Switch raw data &recording on"));
    QVERIFY(on);
    QVERIFY(window.client());
    // The same action changes its text, so the pointer found by the "on" text stays valid for both
    // checks.
    emit window.client()->dataRecordingChanged(true);
    QCOMPARE(on->text(), QStringLiteral("Switch raw data &recording off"));
    emit window.client()->dataRecordingChanged(false);
    QCOMPARE(on->text(), QStringLiteral("Switch raw data &recording on"));
}

void TestMainWindow::unknownControlChangesNothing()
{
    MainWindow window(nullptr);
    QSignalSpy store(window.profileHandler(), SIGNAL(controlVisibleChanged(int, bool)));
    // Id 10 reaches the profile store even though the window has no widget for it.
    emit window.controlVisibleChanged(10, true);
    QCOMPARE(store.count(), 1);
    // The window neither reports the control visible nor has a widget for it.
    QVERIFY(!window.isControlVisible(10));
    QVERIFY(!window.controlWidget(10));
}

void TestMainWindow::shownColumns_data()
{
    QTest::addColumn<bool>("tableVisible");
    QTest::newRow("table shown: two columns") << true;
    QTest::newRow("table hidden: three columns") << false;
}

void TestMainWindow::shownColumns()
{
    QFETCH(bool, tableVisible);
    QMap<int, bool> visible = kDefaultVisible;
    visible[MainWindow::ControlObjectsTable] = tableVisible;
    // Protocol 2 leaves the window without a client, so no connection attempts run during layout.
    QVERIFY(writeProfileFile(profile(QStringLiteral("Columns"), 2, QString(), visible)));

    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Gives a box's left edge in window coordinates; equal values mean the same column.
    auto x = [&window](int id) {
        QWidget *box = window.controlWidget(id);
        return box->mapTo(&window, QPoint(0, 0)).x();
    };
    // The delayed pass has run once the scheme container is back.
    QTRY_VERIFY(window.controlWidget(MainWindow::ControlScheme)->isVisible());
    // 16777215 is Qt's unbounded QWIDGETSIZE_MAX, so this waits until the scheme's width limit has
    // been lifted again.
    QTRY_COMPARE(window.controlWidget(MainWindow::ControlScheme)->maximumWidth(), 16777215);
    // Two columns: commands and polygon share the first column, and tuning, position, general info
    // and restart share the second.
    if (tableVisible) {
        QCOMPARE(x(MainWindow::ControlSendCommands), x(MainWindow::ControlSetPolygon));
        QCOMPARE(x(MainWindow::ControlRadarTuning), x(MainWindow::ControlSetPosition));
        QCOMPARE(x(MainWindow::ControlRadarTuning), x(MainWindow::ControlGeneralInfo));
        QCOMPARE(x(MainWindow::ControlRadarTuning), x(MainWindow::ControlSaveAndRestart));
        QVERIFY(x(MainWindow::ControlSendCommands) < x(MainWindow::ControlRadarTuning));
    } else {
        QCOMPARE(x(MainWindow::ControlGeneralInfo), x(MainWindow::ControlSendCommands));
        QCOMPARE(x(MainWindow::ControlGeneralInfo), x(MainWindow::ControlRadarTuning));
        QCOMPARE(x(MainWindow::ControlSetPosition), x(MainWindow::ControlSaveAndRestart));
        QVERIFY(x(MainWindow::ControlGeneralInfo) < x(MainWindow::ControlSetPolygon));
        QVERIFY(x(MainWindow::ControlSetPolygon) < x(MainWindow::ControlSetPosition));
    }
}

void TestMainWindow::roadOrientation_data()
{
    QTest::addColumn<bool>("drawVertical");
    QTest::newRow("horizontal: scheme above the table") << false;
    QTest::newRow("vertical: scheme left of the table") << true;
}

void TestMainWindow::roadOrientation()
{
    QFETCH(bool, drawVertical);
    QMap<int, bool> visible = kDefaultVisible;
    visible[MainWindow::ControlObjectsTable] = true;
    QJsonObject onlyProfile = profile(QStringLiteral("Road"), 2, QString(), visible);
    QJsonObject view = onlyProfile.value(QStringLiteral("view")).toObject();
    // Replaces the whole traffic scheme object, so only draw_vertical is set in it.
    view.insert(QStringLiteral("traffic_scheme"),
                QJsonObject{ { QStringLiteral("draw_vertical"), drawVertical } });
    onlyProfile.insert(QStringLiteral("view"), view);
    QVERIFY(writeProfileFile(onlyProfile));

    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *scheme = window.controlWidget(MainWindow::ControlScheme);
    QWidget *table = window.controlWidget(MainWindow::ControlObjectsTable);
    auto rectOf = [&window](QWidget *widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    // The comparisons are strict, so rectangles that touch or overlap fail both tests.
    auto schemeLeftOfTable = [&]() { return rectOf(scheme).right() < rectOf(table).left(); };
    auto schemeAboveTable = [&]() { return rectOf(scheme).bottom() < rectOf(table).top(); };
    QTRY_VERIFY(scheme->isVisible());
    QTRY_COMPARE(scheme->maximumWidth(), 16777215);
    QVERIFY(drawVertical ? schemeLeftOfTable() : schemeAboveTable());

    // Turning the road from the menu moves the scheme to the other place.
    QAction *vertical = findAction(window.menuBar(), QStringLiteral("&View/&Traffic scheme"),
                                   QStringLiteral("Draw road &vertical"));
    QVERIFY(vertical);
    QCOMPARE(vertical->isChecked(), drawVertical);
    // Triggering toggles the check and moves the scheme once the layout pass has run.
    vertical->trigger();
    QCOMPARE(vertical->isChecked(), !drawVertical);
    QTRY_VERIFY(scheme->isVisible());
    QTRY_COMPARE(scheme->maximumWidth(), 16777215);
    QTRY_VERIFY(drawVertical ? schemeAboveTable() : schemeLeftOfTable());
}

void TestMainWindow::allControlsHiddenHidesColumns()
{
    // Only ids 0, 1 and 3 are shown, so none of the boxes in the controls area are.
    QMap<int, bool> visible{ { 0, true }, { 1, true }, { 3, true } };
    QVERIFY(writeProfileFile(profile(QStringLiteral("Bare"), 2, QString(), visible)));
    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Climbs from a box to the container named controlsWidget and ends with null if there is none.
    QWidget *controls = window.controlWidget(MainWindow::ControlSetPosition)->parentWidget();
    while (controls && controls->objectName() != QLatin1String("controlsWidget"))
        controls = controls->parentWidget();
    QVERIFY(controls);
    // The container hides when none of its boxes is shown.
    QTRY_VERIFY(!controls->isVisible());

    // Showing a single box brings the container back.
    emit window.controlVisibleChanged(MainWindow::ControlSetPosition, true);
    QTRY_VERIFY(controls->isVisible());
    QVERIFY(window.controlWidget(MainWindow::ControlSetPosition)->isVisible());
}

void TestMainWindow::collapseFromProfile()
{
    // No profile file is written, so the window starts from its own defaults.
    MainWindow window(nullptr);
    QWidget *box = window.controlWidget(MainWindow::ControlSetPolygon);
    QVERIFY(box);
    QCOMPARE(box->property("collapsed").toBool(), false);
    QSignalSpy stored(window.profileHandler(), SIGNAL(controlCollapsedChanged(int, bool)));
    // The store is told, and the polygon box takes the collapsed property.
    emit window.controlCollapsedChanged(MainWindow::ControlSetPolygon, true);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(box->property("collapsed").toBool(), true);
    // Ids without a collapsible box change nothing in the window.
    emit window.controlCollapsedChanged(MainWindow::ControlScheme, true);
    // A null property means the window never set one on the scheme.
    QVERIFY(window.controlWidget(MainWindow::ControlScheme)->property("collapsed").isNull());
}

void TestMainWindow::freeCommandRefusedWhileNotReady()
{
    // No profile file is written, so the radar is not ready after start-up.
    MainWindow window(nullptr);
    QAction *free = findAction(window.menuBar(), QStringLiteral("&Data"),
                               QStringLiteral("&Send free command"));
    QVERIFY(free);
    MessageBoxAnswerer answerer;
    free->trigger();
    // Exactly one error box, with the not-ready text.
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Error"));
    QCOMPARE(answerer.last().text, QStringLiteral("Radar isn't ready yet."));

    QVERIFY(window.client());
    // After RadarBusy the action opens no error box, so the count stays at 1.
    emit window.client()->radarStateChanged(IVexor17Client::RadarBusy);
    free->trigger();
    QCOMPARE(answerer.answered(), 1);
}

void TestMainWindow::aboutBoxText()
{
    MainWindow window(nullptr);
    QAction *about = findAction(window.menuBar(), QStringLiteral("&Help"),
                                QStringLiteral("&About this program"));
    QVERIFY(about);
    MessageBoxAnswerer answerer;
    about->trigger();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("About this program"));
    const QStringList lines = answerer.last().text.split(QLatin1Char('\n'));
    // Three lines: the program's name, its short name, then a version and a date.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("TKV Vexor-17 Road App"));
    QCOMPARE(lines.at(1), QStringLiteral("vexor17-road-app-gui"));
    // Matches vN.N.N-N-g followed by lower-case hex, a space, then YYYY-MM-DD.
    const QRegularExpression version(
            QStringLiteral("^v\\d+\\.\\d+\\.\\d+-\\d+-g[0-9a-f]+ \\d{4}-\\d{2}-\\d{2}$"));
    QVERIFY2(version.match(lines.at(2)).hasMatch(), qPrintable(lines.at(2)));
}

void TestMainWindow::roadEditorOpensModal()
{
    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction *customize = findAction(window.menuBar(), QStringLiteral("&View/&Traffic scheme"),
                                    QStringLiteral("Customize &traffic scheme"));
    QVERIFY(customize);
    customize->trigger();
    RoadConfigWidget *editor = window.roadConfigWidget();
    QTRY_VERIFY(editor->isVisible());
    QCOMPARE(editor->windowTitle(),
             QStringLiteral("Traffic scheme customization %1 Default profile").arg(kEmDash));
    // Window modal and parented to the main window, so it blocks only that window.
    QCOMPARE(editor->windowModality(), Qt::WindowModal);
    QCOMPARE(editor->parentWidget(), &window);
    editor->close();
    QVERIFY(!editor->isVisible());
}

void TestMainWindow::closeSavesWholeFile()
{
    QMap<int, bool> visible = kDefaultVisible;
    visible[1] = false;
    visible[3] = false;
    QVERIFY(writeProfileFile(profile(QStringLiteral("Lab"), 2, QString(), visible)));
    {
        MainWindow window(nullptr);
        ModalAnswerer answerer([](QWidget *modal) { modal->close(); });
        // close() must succeed, and the answerer's count of 0 shows that closing asked nothing.
        QVERIFY(window.close());
        QCOMPARE(answerer.answered(), 0);
    }
    const QJsonObject root = readProfileFile();
    // Exactly these two keys at the root; QJsonObject::keys() returns them sorted.
    QCOMPARE(root.keys(), (QStringList{ "current_id", "profiles" }));
    const QJsonObject saved = root.value(QStringLiteral("profiles")).toArray().at(0).toObject();
    QCOMPARE(saved.value(QStringLiteral("name")).toString(), QStringLiteral("Lab"));
    const QJsonObject controls = saved.value(QStringLiteral("view"))
                                         .toObject()
                                         .value(QStringLiteral("controls"))
                                         .toObject();
    // Ids 1 and 3 were written hidden, but the saved file has them visible.
    QCOMPARE(controls.value(QStringLiteral("1"))
                     .toObject()
                     .value(QStringLiteral("visible"))
                     .toBool(),
             true);
    QCOMPARE(controls.value(QStringLiteral("3"))
                     .toObject()
                     .value(QStringLiteral("visible"))
                     .toBool(),
             true);
}

void TestMainWindow::closeWarnsWhenSaveFails_data()
{
    QTest::addColumn<bool>("diskFull");

    QTest::newRow("a folder in the file's place") << false;
    QTest::newRow("the file system refuses the last block") << true;
}

void TestMainWindow::closeWarnsWhenSaveFails()
{
    QFETCH(bool, diskFull);
    // The disk-full case runs again in a child process; the parent only checks that the child
    // succeeded.
    if (diskFull && !FileSizeLimit::isChild()) {
        QString log;
        QVERIFY2(FileSizeLimit::runInChild(&log), qPrintable(log));
        return;
    }

    QByteArray before;
    if (diskFull) {
        // The bytes of a known file are kept so that the file can be compared after the failed
        // save.
        QVERIFY(writeProfileFile(profile(QStringLiteral("Lab"), 0, QString(), kDefaultVisible)));
        QFile file(kProfileFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    } else {
        // A directory where the file should be: it cannot be written.
        QVERIFY(QDir().mkdir(kProfileFile));
    }
    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Records the warning that closing must show.
    MessageBoxAnswerer answerer;
    {
        // Files may grow to half the old one only, as on a disk that fills up.
        std::unique_ptr<FileSizeLimit> limit;
        if (diskFull) {
            // Half the old size, for example a 1000-byte file allows 500 bytes. The limit ends
            // with the block, before the file is read back.
            limit = std::make_unique<FileSizeLimit>(before.size() / 2);
            QVERIFY(limit->isActive());
        }
        QVERIFY(window.close());
    }
    // One warning, naming the profile file.
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.last().icon, QMessageBox::Warning);
    QVERIFY(answerer.last().text.contains(MainWindow::workProfileFileName()));
    // Closing still goes ahead: the window is hidden and its client is gone.
    QVERIFY(!window.isVisible());
    QVERIFY(!window.client());
    if (diskFull) {
        QCOMPARE(answerer.last().title, QStringLiteral("Error"));
        // The system's reason for refusing must appear in the message, shown as plain text.
        QCOMPARE(answerer.last().textFormat, Qt::PlainText);
        QVERIFY2(answerer.last().text.contains(FileSizeLimit::reason()),
                 qPrintable(answerer.last().text));
        // The old file is whole, and nothing else is left beside it.
        QFile file(kProfileFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // Hidden is needed because the name starts with a dot. Only that one file may be listed,
        // so no partial copy is left beside it.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{ kProfileFile });
    }
}

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
