/*
 * Drives CmdHandler through QtTest slots, checking how a command id and its reported state reach
 * the CmdStateLabel registered for that id, what value is written back through the optional int
 * pointer, when updated() fires and when the single-shot hide timer runs. Most slots build a
 * CmdFixture, act on its handler and compare label state, visibility and text, with a QSignalSpy
 * counting updated() emissions. initTestCase installs ConnectWarnings once, and cleanup fails any
 * slot after which a warning was recorded, even if the slot's own checks passed. The createLabel
 * and fitMinimumWidth slots test the widget helpers apart from any registered command.
 */
#include "cmdhandler.h"
#include "cmdstatelabel.h"
#include "connectwarnings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Ids under which the fixture registers its three labels; kUnknownCommand is never registered, so
// every lookup for it has to fail.
constexpr int kCommandA = 30;
constexpr int kCommandB = 38;
constexpr int kCommandC = 39;
constexpr int kUnknownCommand = 77;
// Hide-timer interval for the slot that waits for the real time-out; the 5000 ms default would
// equal QSignalSpy::wait's own default limit.
constexpr int kShortTimeoutMs = 20;

} // namespace

// A handler with three labels in one parent widget.
class CmdFixture
{
public:
    // The labels are children of parent, so they die with the fixture. The third addLabel argument
    // is the value written through the pointer given to showCommandState or setState: 0, 3 and -1
    // here, so a test can tell which entry answered.
    CmdFixture()
    {
        a = new CmdStateLabel(&parent);
        b = new CmdStateLabel(&parent);
        c = new CmdStateLabel(&parent);
        handler.addLabel(kCommandA, a, 0);
        handler.addLabel(kCommandB, b, 3);
        handler.addLabel(kCommandC, c, -1);
    }

    // Members are destroyed in reverse order, so handler goes before parent and the labels it
    // still points to.
    QWidget parent;
    CmdHandler handler;
    // Raw pointers owned by parent; a slot that deletes a label sets its pointer to nullptr.
    CmdStateLabel *a = nullptr;
    CmdStateLabel *b = nullptr;
    CmdStateLabel *c = nullptr;
};

class tst_CmdHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void hideTimerSetup();
    void showCommandState_data();
    void showCommandState();
    void unknownCommand();
    void nullLabelEntry();
    void addLabelReplaces();
    void deletedLabelCountsAsNull();
    void queuedAloneKeepsLabel();
    void hideTimerHidesEverything();
    void hideTimerRestartedByOtherCommand();
    void setStateWithoutUpdated();
    void setAllStatesEmitsOnce();
    void hideStatesStopsTimer();
    void pendingStates_data();
    void pendingStates();
    void radarNotWorkingClearsPending_data();
    void radarNotWorkingClearsPending();
    void radarWorkingKeepsLabels();
    void createLabelCoversParent();
    void createLabelTwiceOnOneParent();
    void createLabelWithoutParent();
    void fitMinimumWidth();
};

void tst_CmdHandler::initTestCase()
{
    ConnectWarnings::install();
}

void tst_CmdHandler::cleanup()
{
    // Fails the slot that just ran, printing the recorded text, if ConnectWarnings caught
    // anything.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Pins what a fresh handler starts with: a single-shot, idle hide timer of 5000 ms and no label in
// a pending state.
void tst_CmdHandler::hideTimerSetup()
{
    CmdHandler handler;
    QVERIFY(handler.hideTimer()->isSingleShot());
    QCOMPARE(handler.hideTimer()->interval(), 5000);
    QVERIFY(!handler.hideTimer()->isActive());
    QVERIFY(!handler.hasPendingStates());
}

void tst_CmdHandler::showCommandState_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("labelState");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("timerStarted");
    QTest::addColumn<int>("userValue");

    // State 0 hides the label and 1 shows it, neither starting the hide timer; from 2 upward,
    // including the unnamed 9, the label shows and the timer starts.
    QTest::newRow("cancelled") << kCommandA << 0 << 0 << false << false << 0;
    QTest::newRow("queued") << kCommandA << 1 << 1 << true << false << 0;
    QTest::newRow("in progress") << kCommandB << 2 << 2 << true << true << 3;
    QTest::newRow("done") << kCommandB << 3 << 3 << true << true << 3;
    QTest::newRow("failed") << kCommandC << 4 << 4 << true << true << -1;
    QTest::newRow("beyond the states") << kCommandC << 9 << 9 << true << true << -1;
    // Taken as unsigned, a negative state is above 1 too.
    QTest::newRow("negative") << kCommandA << -2 << -2 << true << true << 0;
}

void tst_CmdHandler::showCommandState()
{
    QFETCH(int, command);
    QFETCH(int, state);
    QFETCH(int, labelState);
    QFETCH(bool, visible);
    QFETCH(bool, timerStarted);
    QFETCH(int, userValue);

    CmdFixture f;
    // The spy is created before the call, so the first emission counts as 1.
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    // 1234 is not a registered value, so finding it unchanged would mean the pointer was never
    // written.
    int value = 1234;
    QVERIFY(f.handler.showCommandState(command, state, 0, &value));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(value, userValue);
    QCOMPARE(f.handler.hideTimer()->isActive(), timerStarted);

    // Picks the fixture label for the row's command; any id other than A or B maps to c.
    CmdStateLabel *label = command == kCommandA ? f.a : command == kCommandB ? f.b : f.c;
    QCOMPARE(label->state(), labelState);
    QCOMPARE(label->isVisibleTo(&f.parent), visible);

    // Without a pointer the same state is shown.
    QVERIFY(f.handler.showCommandState(command, state, 255));
    // Whether the third argument is 0 or 255, the label ends in the same state.
    QCOMPARE(label->state(), labelState);
    // Each successful call emits updated() exactly once, so two calls give 2.
    QCOMPARE(updated.count(), 2);
}

// An unregistered id makes showCommandState and setState return false with no side effect: no
// signal, the pointer stays 1234, the timer stays idle and no label changes.
void tst_CmdHandler::unknownCommand()
{
    CmdFixture f;
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    int value = 1234;
    QVERIFY(!f.handler.showCommandState(kUnknownCommand, 2, 0, &value));
    QVERIFY(!f.handler.setState(kUnknownCommand, 3, true, &value));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(value, 1234);
    QVERIFY(!f.handler.hideTimer()->isActive());
    QCOMPARE(f.a->state(), 0);
}

// An entry with a null label still answers: calls return true, write its value 5 and emit
// updated(). Yet a null label never counts as pending, even at state 1, which does count on a real
// label.
void tst_CmdHandler::nullLabelEntry()
{
    CmdHandler handler;
    handler.addLabel(kCommandA, nullptr, 5);
    QSignalSpy updated(&handler, SIGNAL(updated()));
    int value = -1;
    QVERIFY(handler.showCommandState(kCommandA, 1, 0, &value));
    QCOMPARE(value, 5);
    QCOMPARE(updated.count(), 1);
    QVERIFY(!handler.hasPendingStates());

    value = -1;
    QVERIFY(handler.setState(kCommandA, 2, true, &value));
    QCOMPARE(value, 5);
    QCOMPARE(updated.count(), 2);
    QVERIFY(!handler.hasPendingStates());

    // setAllStates over nothing but a null entry still emits once.
    handler.setAllStates(2);
    QCOMPARE(updated.count(), 3);
}

// A second addLabel for the same id replaces the first entry: state and value 2 come from the
// second label, and the first keeps its initial state 0.
void tst_CmdHandler::addLabelReplaces()
{
    QWidget parent;
    CmdHandler handler;
    auto *first = new CmdStateLabel(&parent);
    auto *second = new CmdStateLabel(&parent);
    handler.addLabel(kCommandA, first, 1);
    handler.addLabel(kCommandA, second, 2);

    int value = -1;
    QVERIFY(handler.showCommandState(kCommandA, 2, 0, &value));
    QCOMPARE(value, 2);
    QCOMPARE(second->state(), 2);
    QCOMPARE(first->state(), 0);
}

// Deleting a registered label makes its entry behave like a null one: hasPendingStates drops to
// false although state 1 was set, and showCommandState still succeeds and writes the entry's value
// 0.
void tst_CmdHandler::deletedLabelCountsAsNull()
{
    CmdFixture f;
    QVERIFY(f.handler.showCommandState(kCommandA, 1, 0));
    QVERIFY(f.handler.hasPendingStates());
    delete f.a;
    f.a = nullptr;
    QVERIFY(!f.handler.hasPendingStates());
    int value = -5;
    QVERIFY(f.handler.showCommandState(kCommandA, 2, 0, &value));
    QCOMPARE(value, 0);
    // hideStates still runs with the deleted entry present.
    f.handler.hideStates();
    QCOMPARE(f.b->state(), 0);
}

// Queued alone leaves the hide timer stopped, so the label keeps its queued text until something
// else starts the timer.
void tst_CmdHandler::queuedAloneKeepsLabel()
{
    CmdFixture f;
    QVERIFY(f.handler.showCommandState(kCommandA, 1, 0));
    QVERIFY(!f.handler.hideTimer()->isActive());
    QVERIFY(f.handler.hasPendingStates());
    QCOMPARE(f.a->text(), QStringLiteral("queued"));
}

void tst_CmdHandler::hideTimerHidesEverything()
{
    // Command A is done, command B still in progress when the timer fires:
    // both labels are hidden and the panel hears of it.
    CmdFixture f;
    f.handler.hideTimer()->setInterval(kShortTimeoutMs);
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    f.handler.showCommandState(kCommandA, 1, 0);
    f.handler.showCommandState(kCommandA, 2, 0);
    f.handler.showCommandState(kCommandA, 3, 0);
    f.handler.showCommandState(kCommandB, 2, 0);
    QVERIFY(f.handler.hasPendingStates());
    // Four calls, four emissions, so a fifth one can only come from the hide timer.
    QCOMPARE(updated.count(), 4);

    // Returns true once the shortened timer fires and the handler emits again.
    QVERIFY(updated.wait());
    QCOMPARE(updated.count(), 5);
    QVERIFY(!f.handler.hasPendingStates());
    for (CmdStateLabel *label : { f.a, f.b, f.c }) {
        QCOMPARE(label->state(), 0);
        QVERIFY(!label->isVisibleTo(&f.parent));
    }
    // Hiding resets the state to 0 but keeps the text of the last shown state, 3.
    QCOMPARE(f.a->text(), QStringLiteral("command received"));
    // Single-shot, so it is idle after firing.
    QVERIFY(!f.handler.hideTimer()->isActive());
}

// Queued on A leaves the timer off; failure on B starts it at nearly its full 5000 ms, hence more
// than 4000 left.
void tst_CmdHandler::hideTimerRestartedByOtherCommand()
{
    CmdFixture f;
    QVERIFY(f.handler.showCommandState(kCommandA, 1, 0));
    QVERIFY(!f.handler.hideTimer()->isActive());
    QVERIFY(f.handler.showCommandState(kCommandB, 4, 0));
    QVERIFY(f.handler.hideTimer()->isActive());
    QVERIFY(f.handler.hideTimer()->remainingTime() > 4000);

    // The hide timer takes the label that stayed queued with it.
    f.handler.doHideStates();
    QCOMPARE(f.a->state(), 0);
    QVERIFY(!f.handler.hasPendingStates());
}

// With the third argument false, setState changes the label but emits nothing.
void tst_CmdHandler::setStateWithoutUpdated()
{
    CmdFixture f;
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    QVERIFY(f.handler.setState(kCommandB, 3, false, nullptr));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(f.b->state(), 3);
    // setState itself never starts the hide timer.
    QVERIFY(!f.handler.hideTimer()->isActive());
}

// setAllStates sets every registered label and emits once in total, not once per label; a handler
// without labels still emits once.
void tst_CmdHandler::setAllStatesEmitsOnce()
{
    CmdFixture f;
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    f.handler.setAllStates(2);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(f.a->state(), 2);
    QCOMPARE(f.b->state(), 2);
    QCOMPARE(f.c->state(), 2);
    // All three labels now hold 2, which counts as pending.
    QVERIFY(f.handler.hasPendingStates());

    CmdHandler empty;
    QSignalSpy emptyUpdated(&empty, SIGNAL(updated()));
    empty.setAllStates(1);
    QCOMPARE(emptyUpdated.count(), 1);
}

// hideStates stops a running hide timer, emits once and resets the labels; restartHideTimer starts
// the timer again even with nothing shown.
void tst_CmdHandler::hideStatesStopsTimer()
{
    CmdFixture f;
    f.handler.showCommandState(kCommandA, 2, 0);
    QVERIFY(f.handler.hideTimer()->isActive());
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    f.handler.hideStates();
    QVERIFY(!f.handler.hideTimer()->isActive());
    QCOMPARE(updated.count(), 1);
    QCOMPARE(f.a->state(), 0);

    f.handler.restartHideTimer();
    QVERIFY(f.handler.hideTimer()->isActive());
}

void tst_CmdHandler::pendingStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("pending");

    // Only 1 and 2 count as pending; 3, 4 and the unnamed 7 do not.
    QTest::newRow("hidden") << 0 << false;
    QTest::newRow("queued") << 1 << true;
    QTest::newRow("in progress") << 2 << true;
    QTest::newRow("command received") << 3 << false;
    QTest::newRow("error occurred") << 4 << false;
    QTest::newRow("other") << 7 << false;
}

void tst_CmdHandler::pendingStates()
{
    QFETCH(int, state);
    QFETCH(bool, pending);

    CmdFixture f;
    // Sets c, registered with value -1, without emitting.
    f.handler.setState(kCommandC, state, false, nullptr);
    QCOMPARE(f.handler.hasPendingStates(), pending);
}

void tst_CmdHandler::radarNotWorkingClearsPending_data()
{
    QTest::addColumn<int>("radarState");

    // Every radar state other than 2, including the unnamed 9 and the negative -1, is handled as
    // the radar not working.
    QTest::newRow("busy") << 1;
    QTest::newRow("no messages") << 0;
    QTest::newRow("wrong messages") << -1;
    QTest::newRow("unknown") << 9;
}

void tst_CmdHandler::radarNotWorkingClearsPending()
{
    QFETCH(int, radarState);

    CmdFixture f;
    // a queued, b in progress, c failed: two pending labels and one finished.
    f.handler.showCommandState(kCommandA, 1, 0);
    f.handler.showCommandState(kCommandB, 2, 0);
    f.handler.showCommandState(kCommandC, 4, 0);
    QVERIFY(f.handler.hasPendingStates());
    QSignalSpy updated(&f.handler, SIGNAL(updated()));

    f.handler.showRadarState(radarState);
    // One emission covers all the labels reset.
    QCOMPARE(updated.count(), 1);
    QVERIFY(!f.handler.hasPendingStates());
    QCOMPARE(f.a->state(), 0);
    QVERIFY(!f.a->isVisibleTo(&f.parent));
    QCOMPARE(f.b->state(), 0);
    // A finished command keeps its label until the hide timer.
    QCOMPARE(f.c->state(), 4);
    QVERIFY(f.c->isVisibleTo(&f.parent));

    // Once the radar works again, new states are shown as before.
    f.handler.showRadarState(2);
    QVERIFY(f.handler.showCommandState(kCommandA, 2, 0));
    QCOMPARE(f.a->state(), 2);
}

// Radar state 2 changes nothing: no signal, the label stays queued and still pending.
void tst_CmdHandler::radarWorkingKeepsLabels()
{
    CmdFixture f;
    f.handler.showCommandState(kCommandA, 1, 0);
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    f.handler.showRadarState(2);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(f.a->state(), 1);
    QVERIFY(f.handler.hasPendingStates());
}

// createLabel gives the button a zero-margin QHBoxLayout with the label first, centred and filling
// its background, hidden at state 0, so once shown it covers the button's face.
void tst_CmdHandler::createLabelCoversParent()
{
    QPushButton button(QStringLiteral("Enable limitations"));
    CmdHandler handler;
    CmdStateLabel *label = handler.createLabel(&button);
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &button);
    auto *layout = qobject_cast<QHBoxLayout *>(button.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->indexOf(label), 0);
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QVERIFY(label->autoFillBackground());
    QVERIFY(!label->isVisibleTo(&button));
    QCOMPARE(label->state(), 0);

    // createLabel does not register the label; only after addLabel does showCommandState reach and
    // show it.
    handler.addLabel(kCommandA, label, -1);
    handler.showCommandState(kCommandA, 2, 0);
    QVERIFY(label->isVisibleTo(&button));
}

// A second createLabel on the same parent reuses its layout and appends, so the labels sit at
// indexes 0 and 1.
void tst_CmdHandler::createLabelTwiceOnOneParent()
{
    QPushButton button;
    CmdHandler handler;
    CmdStateLabel *first = handler.createLabel(&button);
    QLayout *layout = button.layout();
    CmdStateLabel *second = handler.createLabel(&button);
    QCOMPARE(button.layout(), layout);
    QCOMPARE(layout->indexOf(first), 0);
    QCOMPARE(layout->indexOf(second), 1);
}

// Without a parent the caller owns the label, and the QScopedPointer deletes it; it is still
// hidden and centred.
void tst_CmdHandler::createLabelWithoutParent()
{
    CmdHandler handler;
    QScopedPointer<CmdStateLabel> label(handler.createLabel(nullptr));
    QVERIFY(label);
    QVERIFY(!label->parentWidget());
    QVERIFY(label->isHidden());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
}

// fitMinimumWidth accepts null and raises a widget's minimum width to its size hint but never
// lowers it: after the text is shortened again, the long width stays.
void tst_CmdHandler::fitMinimumWidth()
{
    CmdHandler::fitMinimumWidth(nullptr);

    QPushButton button(QStringLiteral("x"));
    CmdHandler::fitMinimumWidth(&button);
    QCOMPARE(button.minimumWidth(), button.sizeHint().width());
    const int shortWidth = button.minimumWidth();

    button.setText(QStringLiteral("Disable limitations, a much longer text"));
    CmdHandler::fitMinimumWidth(&button);
    QVERIFY(button.minimumWidth() > shortWidth);
    QCOMPARE(button.minimumWidth(), button.sizeHint().width());

    const int longWidth = button.minimumWidth();
    button.setText(QStringLiteral("x"));
    CmdHandler::fitMinimumWidth(&button);
    QCOMPARE(button.minimumWidth(), longWidth);
}

QTEST_MAIN(tst_CmdHandler)
#include "tst_cmdhandler.moc"
