// The lane boundaries and lane configuration windows: their forms, what a
// show starts and clears, a show from the window system that changes
// nothing, closing early, the closing note, closing on request and a closed
// window that a finished run does not reach.

#include "ivexor17client.h"
#include "lanesboundsgetter.h"
#include "lanesboundswidget.h"
#include "lanesconfigsetter.h"
#include "lanesconfigwidget.h"
#include "parstatelabel.h"
#include "roadbuilder.h"

#include <QApplication>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

// Radar state reported to the getter or setter before a show, in every test that starts a read-out
// or a run.
constexpr int kWorking = IVexor17Client::RadarWorking;

// Connection warnings caught during the current test. init empties the list and cleanup fails the
// test if any arrived, so a misspelled SIGNAL or SLOT string shows up as a failure instead of a
// line in the log.
QStringList g_connectWarnings;
// Handler that was installed before ours; each message is passed on to it so normal test output is
// kept.
QtMessageHandler g_previousHandler = nullptr;

// Keeps only warnings and critical messages that mention QObject::connect or connectSlotsByName;
// every message, kept or not, is then forwarded.
void recordConnectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg)
        && (msg.contains(QLatin1String("QObject::connect"))
            || msg.contains(QLatin1String("connectSlotsByName"))))
        g_connectWarnings.append(msg);
    // The check guards against calling an empty handler pointer.
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

// Finds a descendant of the window at any depth by object name and type, or returns null when none
// matches; the tests dereference the result directly.
template <class T> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

// Road description with one section of the given length and five parts keyed by signed index: a
// zero-width centre, two 3.5-wide parts marked as lanes (-1 and 1) and two 2-wide parts that are
// not lanes, so the road counts 2 lanes.
QJsonObject twoLaneRoad(double length)
{
    const auto part = [](double width, bool isLane) {
        return QJsonObject{ { "width", width }, { "is_lane", isLane } };
    };
    return QJsonObject{ { "parts",
                          QJsonObject{ { "0", part(0, false) },
                                       { "-1", part(3.5, true) },
                                       { "1", part(3.5, true) },
                                       { "-2", part(2, false) },
                                       { "2", part(2, false) } } },
                        { "sections", QJsonArray{ QJsonObject{ { "length", length } } } } };
}

// A show event as the window system sends it when it restores a window.
void sendSpontaneousShow(QWidget *window)
{
    // The tests below expect a show marked this way to leave a running read-out or run as it is,
    // unlike a call to show().
    QShowEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Delivered straight to the window: sending it would clear the mark.
    static_cast<QObject *>(window)->event(&event);
}

} // namespace

// QtTest runs each private slot as a test function in declaration order, with initTestCase once at
// the start and init and cleanup around every function and data row.
class TestLanesWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boundsForm();
    void boundsShowStartsReadOut();
    void boundsSpontaneousShowKeepsReadOut();
    void boundsCloseAborts();
    void boundsClosingNote();
    void boundsNotesUnreadAnswers();
    void boundsClosedAfterReadOutStaysClosed();
    void configForm();
    void configShowTakesRoadCount();
    // Supplies the rows for the test slot that follows; that test body runs once per row.
    void configButtonsStartProcedures_data();
    void configButtonsStartProcedures();
    void configSpontaneousShowKeepsControls();
    void configCloseAborts();
    void configClosingNote();
    void configReopenedAfterRunStartsFresh_data();
    void configReopenedAfterRunStartsFresh();
};

// Installed once for the whole run; the handler it returns is kept for forwarding.
void TestLanesWindows::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(recordConnectWarnings);
}

// Emptied before each test so one test's warnings are never blamed on the next.
void TestLanesWindows::init()
{
    g_connectWarnings.clear();
}

// Fails the finished test or row and lists every caught connection warning, one per line.
void TestLanesWindows::cleanup()
{
    QVERIFY2(g_connectWarnings.isEmpty(), qPrintable(g_connectWarnings.join(QLatin1Char('\n'))));
}

// Checks the read-out window's form: name, size, texts, state label, the progress format and the
// note's font weight.
void TestLanesWindows::boundsForm()
{
    LanesBoundsWidget window(nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("LanesBoundsWidget"));
    QCOMPARE(window.size(), QSize(640, 208));
    QCOMPARE(window.minimumSize(), QSize(640, 192));
    QCOMPARE(child<QLabel>(&window, "lanesTotalCountTextLabel")->text(),
             QStringLiteral("Configured number of lanes"));
    QCOMPARE(child<QLabel>(&window, "lanesFoundCountTextLabel")->text(),
             QStringLiteral("Detected number of lanes"));
    QCOMPARE(child<QLabel>(&window, "lanesStateTextLabel")->text(), QStringLiteral("Lanes state"));
    QVERIFY(child<ParStateLabel>(&window, "lanesStateResultLabel"));
    // "%v / %m" makes the bar show its current value over its maximum.
    QCOMPARE(child<QProgressBar>(&window, "marksProgress")->format(), QStringLiteral("%v / %m"));
    QCOMPARE(child<QLabel>(&window, "gettingFinishedLabel")->font().weight(), 75);
    // The margins depend on whether the window has a parent: embedded gives 0, top-level gives 8.
    QWidget parent;
    LanesBoundsWidget embedded(&parent);
    QCOMPARE(embedded.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(window.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
}

// A show starts the read-out and sends one total-count request; a close stops it; the next show
// requests again from the start.
void TestLanesWindows::boundsShowStartsReadOut()
{
    LanesBoundsWidget window(nullptr);
    LanesBoundsGetter *getter = window.getter();
    getter->showRadarState(kWorking);
    // The spy is made before the show so it counts the request the show sends.
    QSignalSpy totals(getter, SIGNAL(getLanesTotalCount()));
    window.show();
    QVERIFY(getter->isRunning());
    QCOMPARE(totals.size(), 1);
    // An answer of 2 must fill the value label and mark the result as received from the radar.
    getter->showLanesTotalCount(2);
    QCOMPARE(child<QLabel>(&window, "lanesTotalCountValueLabel")->text(), QStringLiteral("2"));
    QCOMPARE(child<ParStateLabel>(&window, "lanesTotalCountResultLabel")->state(),
             int(ParLabelState::ReceivedFromRadar));
    window.close();
    QVERIFY(!getter->isRunning());
    // The next show starts from the beginning with cleared labels.
    window.show();
    // A second request means the show restarted the read-out; the labels must be emptied again.
    QCOMPARE(totals.size(), 2);
    QVERIFY(child<QLabel>(&window, "lanesTotalCountValueLabel")->text().isEmpty());
    QCOMPARE(child<ParStateLabel>(&window, "lanesTotalCountResultLabel")->state(),
             int(ParLabelState::Empty));
    window.close();
}

// A spontaneous show in the middle of a read-out must neither send a new request nor clear what
// has arrived.
void TestLanesWindows::boundsSpontaneousShowKeepsReadOut()
{
    LanesBoundsWidget window(nullptr);
    LanesBoundsGetter *getter = window.getter();
    getter->showRadarState(kWorking);
    QSignalSpy totals(getter, SIGNAL(getLanesTotalCount()));
    window.show();
    getter->showLanesTotalCount(5);
    sendSpontaneousShow(&window);
    QCOMPARE(totals.size(), 1);
    QCOMPARE(child<QLabel>(&window, "lanesTotalCountValueLabel")->text(), QStringLiteral("5"));
    // After one answer the getter reports two requests in flight, and the spontaneous show must
    // leave that count unchanged.
    QCOMPARE(getter->inFlightCount(), 2);
    window.close();
}

// With one lane, the three answers lead to three requests for bounds parameters. Closing then
// stops the getter, so a late answer and a timeout send nothing more, decode nothing and leave the
// note empty.
void TestLanesWindows::boundsCloseAborts()
{
    LanesBoundsWidget window(nullptr);
    LanesBoundsGetter *getter = window.getter();
    getter->showRadarState(kWorking);
    QSignalSpy requests(getter, SIGNAL(getLanesBoundsParam(uchar, uchar)));
    QSignalSpy decoded(getter, SIGNAL(lanesBoundsDecoded(LanesBoundsData)));
    QSignalSpy closing(&window, SIGNAL(aboutToClose()));
    window.show();
    getter->showLanesTotalCount(1);
    getter->showLanesFoundCount(1);
    getter->showLanesState(LanesState::DefinedByUser);
    QCOMPARE(requests.size(), 3);
    window.close();
    // Closing emits aboutToClose exactly once and hides the window.
    QCOMPARE(closing.size(), 1);
    QVERIFY(!window.isVisible());
    // A late answer for mark 0, parameter 1, arriving after the close.
    getter->showLanesBoundsParam(0, 1, QVariant(0u));
    getter->onDataTimedOut();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(decoded.size(), 0);
    QVERIFY(child<QLabel>(&window, "gettingFinishedLabel")->text().isEmpty());
}

// With zero lanes the read-out ends right after the state answer: the note appears, the state
// reads "not defined" and the window stays open until the getter orders it to close.
void TestLanesWindows::boundsClosingNote()
{
    LanesBoundsWidget window(nullptr);
    LanesBoundsGetter *getter = window.getter();
    getter->showRadarState(kWorking);
    window.show();
    getter->showLanesTotalCount(0);
    getter->showLanesFoundCount(0);
    getter->showLanesState(LanesState::NotDefined);
    auto *note = child<QLabel>(&window, "gettingFinishedLabel");
    QCOMPARE(note->text(), QStringLiteral("All done. This window will close automatically soon."));
    QCOMPARE(child<QLabel>(&window, "lanesStateValueLabel")->text(), QStringLiteral("not defined"));
    // A negative value means no mark progress was ever set, since there are no marks to read.
    QVERIFY(child<QProgressBar>(&window, "marksProgress")->value() < 0);
    QVERIFY(window.isVisible());
    // The getter's order to close.
    getter->dataTimer()->setInterval(1);
    QTRY_VERIFY(!window.isVisible());
}

// An answer that cannot be read (here a double value for mark 25, parameter 3) is named in the
// note. When the read-out ends, the closing note gains a second line with the number of such
// answers.
void TestLanesWindows::boundsNotesUnreadAnswers()
{
    LanesBoundsWidget window(nullptr);
    LanesBoundsGetter *getter = window.getter();
    getter->showRadarState(kWorking);
    window.show();
    getter->showLanesBoundsParam(25, 3, QVariant(1.0));
    auto *note = child<QLabel>(&window, "gettingFinishedLabel");
    QCOMPARE(note->text(), QStringLiteral("Could not read the answer: mark 25, parameter 3"));
    // Plain text keeps the note from being read as rich text.
    QCOMPARE(note->textFormat(), Qt::PlainText);
    getter->showLanesTotalCount(0);
    getter->showLanesFoundCount(0);
    getter->showLanesState(LanesState::NotDefined);
    QCOMPARE(note->text(),
             QStringLiteral("All done. This window will close automatically soon.\n"
                            "Answers that could not be read: 1"));
    window.close();
}

// Checks the configuration window's form: sizes, box titles with their footnote marks, the spin
// box range 1 to 9, the wrapped info label, the note font and the tab order.
void TestLanesWindows::configForm()
{
    LanesConfigWidget window(nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("LanesConfigWidget"));
    QCOMPARE(window.size(), QSize(960, 280));
    QCOMPARE(window.minimumSize(), QSize(800, 280));
    QCOMPARE(child<QGroupBox>(&window, "autoDetectedLanesBox")->title(),
             QStringLiteral(" Detect lanes automatically *   "));
    QCOMPARE(child<QGroupBox>(&window, "userDefinedLanesBox")->title(),
             QStringLiteral(" Configure lanes manually **   "));
    QCOMPARE(child<QPushButton>(&window, "setAndApplyUserConfigButton")->text(),
             QStringLiteral("Set and apply user lanes configuration"));
    auto *spin = child<QSpinBox>(&window, "lanesAutoTotalCountSpin");
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 9);
    QVERIFY(child<QLabel>(&window, "autoDetectInfoLabel")->wordWrap());
    QCOMPARE(child<QLabel>(&window, "settingFinishedLabel")->font().weight(), 75);
    // Tab order: the spin box, then the two buttons.
    // The next widget that takes the focus by tab, the start's own parts
    // (the spin box's line edit) left out.
    const auto nextTabStop = [](QWidget *start) {
        // The focus chain is circular. The walk skips widgets without tab focus and any child of
        // the start, so from the spin box it passes over the spin box's own line edit.
        QWidget *widget = start;
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus) || start->isAncestorOf(widget));
        return widget;
    };
    QWidget *beginButton = child<QWidget>(&window, "setAndBeginAutoDetectButton");
    QCOMPARE(nextTabStop(spin), beginButton);
    QCOMPARE(nextTabStop(beginButton), child<QWidget>(&window, "setAndApplyUserConfigButton"));
}

// Lane counts are taken from the road only when the window is shown. A road applied while the
// window is open changes nothing until the next show.
void TestLanesWindows::configShowTakesRoadCount()
{
    LanesConfigWidget window(nullptr);
    RoadBuilder road;
    // String connections: a wrong signature here would raise a connect warning, which cleanup
    // turns into a failure.
    QObject::connect(&road, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), window.setter(),
                     SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
    QObject::connect(&road, SIGNAL(applyingRoadFinished()), window.setter(),
                     SLOT(finishApplyingRoad()));
    auto *spin = child<QSpinBox>(&window, "lanesAutoTotalCountSpin");
    auto *count = child<QLabel>(&window, "lanesUserTotalCountValueLabel");
    // No lanes: the count shows 0, the spin box its minimum.
    window.show();
    QCOMPARE(count->text(), QStringLiteral("0"));
    // With no road the spin box sits at its minimum of 1.
    QCOMPARE(spin->value(), 1);
    QVERIFY(child<QLabel>(&window, "settingFinishedLabel")->isHidden());
    QVERIFY(!child<QLabel>(&window, "autoDetectInfoLabel")->isHidden());
    // A road changed while the window is open shows at the next show.
    road.setRoadConfig(twoLaneRoad(100));
    QCOMPARE(count->text(), QStringLiteral("0"));
    window.close();
    window.show();
    QCOMPARE(count->text(), QStringLiteral("2"));
    QCOMPARE(spin->value(), 2);
    window.close();
}

// Each row names the button to click, the result label expected to follow the count command, and
// the expected emissions in order. Auto-detection sends the spin value 3 and command 2; user
// configuration sends count 0, the user count of a window without a road, then commands 3 and 4.
void TestLanesWindows::configButtonsStartProcedures_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("resultLabel");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("auto-detection")
            << "setAndBeginAutoDetectButton"
            << "lanesAutoTotalCountResultLabel" << QStringList{ "count 3", "command 2" };
    QTest::newRow("user configuration") << "setAndApplyUserConfigButton"
                                        << "lanesUserTotalCountResultLabel"
                                        << QStringList{ "count 0", "command 3", "command 4" };
}

void TestLanesWindows::configButtonsStartProcedures()
{
    QFETCH(QString, button);
    QFETCH(QString, resultLabel);
    QFETCH(QStringList, sent);

    LanesConfigWidget window(nullptr);
    LanesConfigSetter *setter = window.setter();
    setter->showRadarState(kWorking);
    // Both signals append to one list, so the comparison checks the order across them as well as
    // the values.
    QStringList commands;
    QObject::connect(setter, &LanesConfigSetter::setLanesTotalCount,
                     [&commands](int c) { commands << QStringLiteral("count %1").arg(c); });
    QObject::connect(setter, &LanesConfigSetter::runLanesCommand,
                     [&commands](int c) { commands << QStringLiteral("command %1").arg(c); });
    window.show();
    child<QSpinBox>(&window, "lanesAutoTotalCountSpin")->setValue(3);
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    // No row has more than three entries, so this compares against the whole expected list; for
    // the auto row, mid(0, 2) is the row itself.
    QCOMPARE(commands, sent.mid(0, qMin(3, sent.size())));
    // While a procedure runs, both buttons and the spin box must be disabled.
    QVERIFY(!child<QPushButton>(&window, "setAndBeginAutoDetectButton")->isEnabled());
    QVERIFY(!child<QPushButton>(&window, "setAndApplyUserConfigButton")->isEnabled());
    QVERIFY(!child<QSpinBox>(&window, "lanesAutoTotalCountSpin")->isEnabled());
    // Both rows send the count command first, so an in-progress report for it must show on the
    // label the row names.
    setter->showCommandState(IVexor17Client::CmdSetLanesTotalCount,
                             IVexor17Client::CommandInProgress, 0);
    QCOMPARE(window.findChild<ParStateLabel *>(resultLabel)->state(),
             int(ParLabelState::InProgress));
    window.close();
}

// A read-out done, the window closed before it closes itself: the order to close of that
// read-out does not reach the closed window, and the next show runs a new one to its end.
void TestLanesWindows::boundsClosedAfterReadOutStaysClosed()
{
    // The read-out ends with zero lanes, which starts the closing countdown on the data timer.
    LanesBoundsWidget window(nullptr);
    LanesBoundsGetter *getter = window.getter();
    getter->showRadarState(kWorking);
    window.show();
    getter->showLanesTotalCount(0);
    getter->showLanesFoundCount(0);
    getter->showLanesState(LanesState::NotDefined);
    auto *note = child<QLabel>(&window, "gettingFinishedLabel");
    QVERIFY(!note->text().isEmpty());
    QVERIFY(getter->dataTimer()->isActive());

    window.close();
    // Spies made after the close count only what happens once the window is closed.
    QSignalSpy finished(getter, SIGNAL(finished(bool, bool)));
    QSignalSpy closing(&window, SIGNAL(aboutToClose()));
    // The rest of the closing time, made short.
    getter->dataTimer()->setInterval(1);
    // qWait runs the event loop so any pending timer can fire.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(closing.size(), 0);

    // A new show must start a new read-out with a cleared note, run it to its end and close the
    // window exactly once.
    QSignalSpy totals(getter, SIGNAL(getLanesTotalCount()));
    window.show();
    QCOMPARE(totals.size(), 1);
    QVERIFY(note->text().isEmpty());
    getter->showLanesTotalCount(0);
    getter->showLanesFoundCount(0);
    getter->showLanesState(LanesState::NotDefined);
    QCOMPARE(note->text(), QStringLiteral("All done. This window will close automatically soon."));
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(closing.size(), 1);
    // The last finished emission of the new read-out must carry true for both arguments.
    QCOMPARE(finished.constLast(), (QVariantList{ true, true }));
}

// A spontaneous show during a queued count command must keep the controls disabled, the Queued
// state and the running setter.
void TestLanesWindows::configSpontaneousShowKeepsControls()
{
    LanesConfigWidget window(nullptr);
    window.setter()->showRadarState(kWorking);
    window.show();
    QTest::mouseClick(child<QPushButton>(&window, "setAndBeginAutoDetectButton"), Qt::LeftButton);
    window.setter()->showCommandState(IVexor17Client::CmdSetLanesTotalCount,
                                      IVexor17Client::CommandQueued, 0);
    sendSpontaneousShow(&window);
    QVERIFY(!child<QPushButton>(&window, "setAndBeginAutoDetectButton")->isEnabled());
    QCOMPARE(child<ParStateLabel>(&window, "lanesAutoTotalCountResultLabel")->state(),
             int(ParLabelState::Queued));
    QVERIFY(window.setter()->isRunning());
    window.close();
}

// User configuration emits one count and two commands. After a close, a late Done report and a
// timeout must send nothing more and must not show the note; the next show enables the controls
// again.
void TestLanesWindows::configCloseAborts()
{
    LanesConfigWidget window(nullptr);
    LanesConfigSetter *setter = window.setter();
    setter->showRadarState(kWorking);
    QSignalSpy counts(setter, SIGNAL(setLanesTotalCount(int)));
    QSignalSpy commands(setter, SIGNAL(runLanesCommand(int)));
    window.show();
    QTest::mouseClick(child<QPushButton>(&window, "setAndApplyUserConfigButton"), Qt::LeftButton);
    QCOMPARE(commands.size(), 2);
    window.close();
    QVERIFY(!setter->isRunning());
    setter->showCommandState(IVexor17Client::CmdSetLanesTotalCount, IVexor17Client::CommandDone, 0);
    setter->onDataTimedOut();
    QCOMPARE(counts.size(), 1);
    QCOMPARE(commands.size(), 2);
    QVERIFY(child<QLabel>(&window, "settingFinishedLabel")->isHidden());
    // The next show enables the controls again.
    window.show();
    QVERIFY(child<QPushButton>(&window, "setAndApplyUserConfigButton")->isEnabled());
    window.close();
}

// Once both the count command and the run command report Done, the note replaces the two footnote
// labels and the setter closes the window after the shortened delay.
void TestLanesWindows::configClosingNote()
{
    LanesConfigWidget window(nullptr);
    LanesConfigSetter *setter = window.setter();
    setter->showRadarState(kWorking);
    window.show();
    child<QSpinBox>(&window, "lanesAutoTotalCountSpin")->setValue(4);
    QTest::mouseClick(child<QPushButton>(&window, "setAndBeginAutoDetectButton"), Qt::LeftButton);
    setter->showCommandState(IVexor17Client::CmdSetLanesTotalCount, IVexor17Client::CommandDone, 0);
    // The run command's state is reported under the number built by lanesCommandNumber from these
    // arguments.
    setter->showCommandState(
            IVexor17Client::lanesCommandNumber(IVexor17Client::CmdRunLanesCommand, 9, 2),
            IVexor17Client::CommandDone, 0);
    auto *note = child<QLabel>(&window, "settingFinishedLabel");
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), QStringLiteral("All done. This window will close automatically soon."));
    QVERIFY(child<QLabel>(&window, "autoDetectInfoLabel")->isHidden());
    QVERIFY(child<QLabel>(&window, "userConfigInfoLabel")->isHidden());
    setter->dataTimer()->setInterval(1);
    QTRY_VERIFY(!window.isVisible());
}

// Either the window is shown again before the closing delay would end, or it stays closed through
// it.
void TestLanesWindows::configReopenedAfterRunStartsFresh_data()
{
    QTest::addColumn<bool>("reopened");
    QTest::newRow("reopened within the closing time") << true;
    QTest::newRow("left closed") << false;
}

// A run done, the window closed before it closes itself: the order to close of that run
// reaches neither the closed window nor the one shown again.
void TestLanesWindows::configReopenedAfterRunStartsFresh()
{
    // The run below is finished exactly as in configClosingNote, so the closing countdown is
    // active when the window is closed.
    QFETCH(bool, reopened);

    LanesConfigWidget window(nullptr);
    LanesConfigSetter *setter = window.setter();
    setter->showRadarState(kWorking);
    window.show();
    QTest::mouseClick(child<QPushButton>(&window, "setAndBeginAutoDetectButton"), Qt::LeftButton);
    setter->showCommandState(IVexor17Client::CmdSetLanesTotalCount, IVexor17Client::CommandDone, 0);
    setter->showCommandState(
            IVexor17Client::lanesCommandNumber(IVexor17Client::CmdRunLanesCommand, 9, 2),
            IVexor17Client::CommandDone, 0);
    auto *note = child<QLabel>(&window, "settingFinishedLabel");
    QVERIFY(!note->isHidden());
    QVERIFY(setter->dataTimer()->isActive());

    window.close();
    QSignalSpy finished(setter, SIGNAL(finished(bool, bool)));
    QSignalSpy closing(&window, SIGNAL(aboutToClose()));
    // The rest of the closing time, made short.
    setter->dataTimer()->setInterval(1);
    // Showing before the wait lets a surviving close order hit a window that is shown again.
    if (reopened)
        window.show();
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(closing.size(), 0);
    // The window is visible only if it was reopened; nothing closed it during the wait.
    QCOMPARE(window.isVisible(), reopened);
    // The window left closed is shown only after the wait, so both rows reach the same checks.
    if (!reopened)
        window.show();
    // A fresh window: footnotes, no note, the controls enabled for a new run.
    QVERIFY(note->isHidden());
    QVERIFY(!child<QLabel>(&window, "autoDetectInfoLabel")->isHidden());
    QVERIFY(child<QPushButton>(&window, "setAndBeginAutoDetectButton")->isEnabled());
    // and a new run still closes the window when done.
    QTest::mouseClick(child<QPushButton>(&window, "setAndBeginAutoDetectButton"), Qt::LeftButton);
    setter->showCommandState(IVexor17Client::CmdSetLanesTotalCount, IVexor17Client::CommandDone, 0);
    setter->showCommandState(
            IVexor17Client::lanesCommandNumber(IVexor17Client::CmdRunLanesCommand, 9, 2),
            IVexor17Client::CommandDone, 0);
    QVERIFY(!note->isHidden());
    QTRY_VERIFY(!window.isVisible());
}

// Creates the application object and runs every test slot in this class.
QTEST_MAIN(TestLanesWindows)
#include "tst_laneswindows.moc"
