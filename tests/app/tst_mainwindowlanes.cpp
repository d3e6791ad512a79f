// The main window and the lane windows: the menu opens them modal with their
// titles (the boundaries only after the question is answered Yes), the
// lane-boundaries read-out is kept in the work profile and read back from
// it, and the lane configuration follows the road of the profile. Each test
// runs in its own temporary working directory.

#include "mainwindow.h"

#include "ivexor17client.h"
#include "lanesboundsgetter.h"
#include "lanesboundswidget.h"
#include "lanesconfigsetter.h"
#include "lanesconfigwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Drives a real MainWindow through its menu bar and the objects it exposes, then checks what the
// lane windows show and what the work profile stores. Before each test, init writes a fresh
// profile with empty lane bounds into a new temporary directory made current, so the window finds
// it under the relative name kProfileFile. A message handler installed once collects Qt warnings
// about QObject::connect and connectSlotsByName, and cleanup fails the test if any were logged. A
// question box is answered by a zero-delay timer that is armed before the action that opens it.
const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");
// Separator in the titles of the form "<window> — <profile name>", so the expected titles spell it
// exactly as the window does.
const QString kEmDash = QStringLiteral("\u2014");

// Warnings gathered since the last init; init clears them and cleanup requires the list to be
// empty.
QStringList g_connectWarnings;
// Handler in force before initTestCase replaced it, kept so every message still reaches it.
QtMessageHandler g_previousHandler = nullptr;

// Keeps a copy of each warning or critical message that mentions a signal connection, then passes
// every message on, so normal test output is unchanged.
void recordConnectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg)
        && (msg.contains(QLatin1String("QObject::connect"))
            || msg.contains(QLatin1String("connectSlotsByName"))))
        g_connectWarnings.append(msg);
    // Forwarding is skipped when no earlier handler was returned at installation.
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

const QJsonObject kBounds =
        QJsonDocument::fromJson(
                R"({ "2": { "0": { "y_min": -3.5, "y_max": 0 }, "1": { "y_min": 0, "y_max": 3.5 } } })")
                .object();

// One profile "Lanes" without server, with the given lane bounds.
bool writeProfileFile(const QJsonObject &bounds)
{
    // Relative name, so the file lands in the current directory, which init has made the test's
    // temporary one.
    QFile file(kProfileFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The bounds go under data/lane_bounds_data, the key the read-back test later finds again in
    // the written file.
    const QJsonObject profile{
        { "name", "Lanes" },
        { "connection", QJsonObject{ { "radar_protocol", 0 }, { "radar_server_url", "" } } },
        { "data", QJsonObject{ { "lane_bounds_data", bounds } } },
    };
    // current_id 0 selects the single profile, so its name "Lanes" is the one the expected window
    // titles carry.
    const QJsonObject root{ { "current_id", 0 }, { "profiles", QJsonArray{ profile } } };
    // Counts as success only when some bytes were written; a failed open already returned false.
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// Walks the menu bar one submenu title at a time, then returns the plain action with the given
// text in the last menu reached; null if any title or the text is missing. Titles must include
// their & as stored. If two submenus share a title, the later one wins because the loop keeps
// overwriting menu.
QAction *findAction(QMenuBar *bar, const QStringList &path, const QString &text)
{
    QList<QAction *> actions = bar->actions();
    for (const QString &title : path) {
        QMenu *menu = nullptr;
        for (QAction *action : qAsConst(actions)) {
            if (action->menu() && action->text() == title)
                menu = action->menu();
        }
        if (!menu)
            return nullptr;
        actions = menu->actions();
    }
    for (QAction *action : qAsConst(actions)) {
        if (!action->menu() && action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the question box with the given button once it is shown.
void answerQuestion(QMessageBox::StandardButton button, QString *text)
{
    // The timer fires only once an event loop runs, which happens inside the question's own modal
    // loop during trigger; so this must be armed before the action is triggered, and text must
    // outlive that call.
    QTimer::singleShot(0, [button, text]() {
        // With no modal box active when the timer fires, nothing is answered and text stays empty,
        // so the caller's comparison of the question fails.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *text = box->text();
        // Clicking the chosen button closes the box and lets the triggered action carry on with
        // that answer.
        box->button(button)->click();
    });
}

} // namespace

// Each slot runs between init and cleanup; m_dir owns the running test's temporary directory and
// m_startDir is the directory to return to before it is removed.
class TestMainWindowLanes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boundsWindowOnlyAfterYes_data();
    void boundsWindowOnlyAfterYes();
    void configWindowOpensModal();
    void boundsKeptInProfileAndReadBack();
    void configFollowsProfileRoad();
    void everyLaneConnectionIsMade();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestMainWindowLanes::initTestCase()
{
    // Installed once for the whole run; the previous handler is kept so recordConnectWarnings can
    // forward to it.
    g_previousHandler = qInstallMessageHandler(recordConnectWarnings);
    // Remembered so cleanup can leave the temporary directory before deleting it.
    m_startDir = QDir::currentPath();
}

void TestMainWindowLanes::init()
{
    g_connectWarnings.clear();
    // A new directory per test keeps a profile file written by one test from being read by the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Every test starts from empty lane bounds; a test that needs others rewrites the file before
    // it builds its window.
    QVERIFY(writeProfileFile(QJsonObject()));
}

void TestMainWindowLanes::cleanup()
{
    // Runs pending deleteLater deletions now, so warnings raised while those objects are destroyed
    // are caught by the check below and the objects do not outlive the directory.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves the directory before m_dir's destructor removes it.
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    // The recorded messages, one per line, become the failure text.
    QVERIFY2(g_connectWarnings.isEmpty(), qPrintable(g_connectWarnings.join(QLatin1Char('\n'))));
}

void TestMainWindowLanes::boundsWindowOnlyAfterYes_data()
{
    // The answer is stored as an int and cast back to a StandardButton in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestMainWindowLanes::boundsWindowOnlyAfterYes()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    MainWindow window(nullptr);
    window.show();
    QAction *action = findAction(window.menuBar(), { "&Data", "&Lane configuration" },
                                 "Get lane &boundaries data from the radar");
    QVERIFY(action);
    QString question;
    // Armed before trigger, because the question blocks inside trigger until it is answered.
    answerQuestion(QMessageBox::StandardButton(answer), &question);
    action->trigger();
    QCOMPARE(question,
             QStringLiteral("Getting lane boundaries data from the radar takes a while. "
                            "Continue?"));
    LanesBoundsWidget *bounds = window.lanesBoundsWidget();
    QCOMPARE(bounds->isVisible(), opened);
    // The getter runs only after Yes; after No the window stays hidden and no read-out starts.
    QCOMPARE(bounds->getter()->isRunning(), opened);
    if (opened) {
        QCOMPARE(bounds->windowTitle(),
                 QStringLiteral("Getting lane boundaries data %1 Lanes").arg(kEmDash));
        QCOMPARE(bounds->windowModality(), Qt::WindowModal);
        QCOMPARE(bounds->parentWidget(), &window);
        // Closing the window must also stop the running read-out.
        bounds->close();
        QVERIFY(!bounds->getter()->isRunning());
    }
}

void TestMainWindowLanes::configWindowOpensModal()
{
    MainWindow window(nullptr);
    window.show();
    QAction *action = findAction(window.menuBar(), { "&Data", "&Lane configuration" },
                                 "Set lane &configuration to the radar");
    QVERIFY(action);
    action->trigger();
    LanesConfigWidget *config = window.lanesConfigWidget();
    QVERIFY(config->isVisible());
    QCOMPARE(config->windowTitle(),
             QStringLiteral("Setting lane configuration data %1 Lanes").arg(kEmDash));
    QCOMPARE(config->windowModality(), Qt::WindowModal);
    // The profile's road is the editor's default road: two lanes.
    QCOMPARE(config->findChild<QLabel *>("lanesUserTotalCountValueLabel")->text(),
             QStringLiteral("2"));
    config->close();
}

void TestMainWindowLanes::boundsKeptInProfileAndReadBack()
{
    // Rewritten before the window is built, so the window applies these bounds from the profile.
    QVERIFY(writeProfileFile(kBounds));
    MainWindow window(nullptr);
    LanesBoundsGetter *getter = window.lanesBoundsWidget()->getter();
    // Read back from the profile when it was applied.
    QCOMPARE(getter->lanesBounds().at(2).size(), 2);
    QCOMPARE(getter->lanesBounds().at(2).value(0).yMin, -3.5);

    // A read-out that finds no lanes replaces them in the profile.
    QSignalSpy stored(window.profileHandler(), SIGNAL(lanesBoundsChanged(QJsonObject)));
    // The sequence reports a working radar, starts the read-out, then reports zero lanes in total
    // and found and a final state of 0, after which exactly one store of an empty object is
    // expected.
    getter->showRadarState(IVexor17Client::RadarWorking);
    getter->start();
    getter->showLanesTotalCount(0);
    getter->showLanesFoundCount(0);
    getter->showLanesState(0);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).at(0).toJsonObject(), QJsonObject());
    // The store's echo does not clear what the read-out holds.
    QVERIFY(!getter->isRunning());
    // The file is read only after close, and the emptied bounds are expected to be there by then.
    window.close();
    QFile file(kProfileFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject data =
            root.value("profiles").toArray().at(0).toObject().value("data").toObject();
    // The key must stay present with an empty object, not be removed.
    QVERIFY(data.contains("lane_bounds_data"));
    QCOMPARE(data.value("lane_bounds_data").toObject(), QJsonObject());
}

void TestMainWindowLanes::configFollowsProfileRoad()
{
    MainWindow window(nullptr);
    LanesConfigSetter *setter = window.lanesConfigWidget()->setter();
    // Before any road is set, the setter holds two lanes, as the config window test also sees.
    QCOMPARE(setter->lanesTotalCount(), 2);
    // Parts keyed by signed index: 0 has no width, -1 to -3 are lanes 3.5 wide, and 1 and -4 are 2
    // wide without the lane mark, so the three is_lane parts give the expected count of 3; one
    // section 60 long.
    const QJsonObject road{
        { "parts",
          QJsonObject{ { "0", QJsonObject{ { "width", 0 } } },
                       { "-1", QJsonObject{ { "width", 3.5 }, { "is_lane", true } } },
                       { "-2", QJsonObject{ { "width", 3.5 }, { "is_lane", true } } },
                       { "-3", QJsonObject{ { "width", 3.5 }, { "is_lane", true } } },
                       { "1", QJsonObject{ { "width", 2 } } },
                       { "-4", QJsonObject{ { "width", 2 } } } } },
        { "sections", QJsonArray{ QJsonObject{ { "length", 60 } } } },
    };
    // Setting the road on the profile store must reach the setter without any window being opened.
    window.profileHandler()->setRoadConfig(road);
    QCOMPARE(setter->lanesTotalCount(), 3);
    // Blocks 0 to 6 are filled; the equal ones between are dropped.
    const auto blocks = setter->blocks();
    QCOMPARE(blocks.at(0).size(), 3);
    QCOMPARE(blocks.at(6).size(), 3);
    QVERIFY(blocks.at(3).isEmpty());
    // Index 7 lies past the filled range and stays empty.
    QVERIFY(blocks.at(7).isEmpty());
}

void TestMainWindowLanes::everyLaneConnectionIsMade()
{
    MainWindow window(nullptr);
    QVERIFY(window.client());
    // Zero failures reported by the window is required in addition to the message check in
    // cleanup.
    QCOMPARE(window.failedConnections(), 0);
}

// Creates the application object that the windows and message boxes need, then runs each slot in
// turn.
QTEST_MAIN(TestMainWindowLanes)
#include "tst_mainwindowlanes.moc"
