/*
 * Drives ParHandler through QtTest slots: set and get commands map to parameter ids, ids map to
 * ParStateLabels, and a command state becomes a label state with its own numbering, so a done set
 * shows 4 and a done get shows 5, waiting for data. Besides the hide timer the handler has a
 * single-shot data timer, started by a done get; when it fires, labels still waiting become
 * errors, and checkAllReceived stops it once nothing is outstanding. State 1 marks an operator
 * edit, which survives radar loss and hiding unless hideStates(false) is called. The last slots
 * put two parameters on one label and check which state it shows.
 */
#include "connectwarnings.h"
#include "parhandler.h"
#include "parstatelabel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Parameter ids and command keys as a position-like panel registers them.
constexpr int kParamHeight = 1;
// Set and get keys for each parameter id.
constexpr int kParamX = 2;
constexpr int kParamY = 3;
constexpr int kSetHeight = 16;
constexpr int kGetHeight = 17;
constexpr int kSetX = 18;
constexpr int kGetX = 19;
constexpr int kSetY = 14;
constexpr int kGetY = 15;
// kBothMaps is registered as both a set and a get key; kUnknownCommand is first registered as
// nothing, then as a get for a parameter with no label.
constexpr int kBothMaps = 40;
constexpr int kUnknownCommand = 99;
constexpr int kShortTimeoutMs = 20;

} // namespace

class ParFixture
{
public:
    // Each parameter gets one set command, one get command and one label; the addLabel values 0, 1
    // and -1 show which entry wrote through the pointer.
    ParFixture()
    {
        height = new ParStateLabel(&parent);
        x = new ParStateLabel(&parent);
        y = new ParStateLabel(&parent);
        handler.addSetCommand(kSetHeight, kParamHeight);
        handler.addGetCommand(kGetHeight, kParamHeight);
        handler.addSetCommand(kSetX, kParamX);
        handler.addGetCommand(kGetX, kParamX);
        handler.addSetCommand(kSetY, kParamY);
        handler.addGetCommand(kGetY, kParamY);
        handler.addLabel(kParamHeight, height, 0);
        handler.addLabel(kParamX, x, 1);
        handler.addLabel(kParamY, y, -1);
    }

    // Declared before handler, so the labels outlive the handler during destruction.
    QWidget parent;
    ParHandler handler;
    ParStateLabel *height = nullptr;
    ParStateLabel *x = nullptr;
    ParStateLabel *y = nullptr;
};

class tst_ParHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void timerSetup();
    void showCommandState_data();
    void showCommandState();
    void keyInBothMapsIsSet();
    void unknownCommand();
    void commandWithoutLabel();
    void nullLabelEntry();
    void addCommandReplaces();
    void setStateAdjustsWidth();
    void changeStates_data();
    void changeStates();
    void hideStatesKeepsChanged();
    void hideStatesEmptiesChanged();
    void getTimelineValueMissing();
    void getTimelineValueArrives();
    void checkAllReceivedWhilePending();
    void timersRestartedInOrder();
    void pendingStates_data();
    void pendingStates();
    void radarNotWorkingClearsPending_data();
    void radarNotWorkingClearsPending();
    void radarWorkingKeepsLabels();
    void sharedLabel_data();
    void sharedLabel();
    void sharedLabelHidingAndTimeout();
};

void tst_ParHandler::initTestCase()
{
    ConnectWarnings::install();
}

void tst_ParHandler::cleanup()
{
    // Fails the slot that just ran if ConnectWarnings recorded anything.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// A fresh handler has two idle single-shot timers: data at 3000 ms and hide at 8000 ms.
void tst_ParHandler::timerSetup()
{
    ParHandler handler;
    QVERIFY(handler.dataTimer()->isSingleShot());
    QVERIFY(handler.hideTimer()->isSingleShot());
    QCOMPARE(handler.dataTimer()->interval(), 3000);
    QCOMPARE(handler.hideTimer()->interval(), 8000);
    QVERIFY(!handler.dataTimer()->isActive());
    QVERIFY(!handler.hideTimer()->isActive());
}

void tst_ParHandler::showCommandState_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("labelState");
    QTest::addColumn<bool>("hideTimer");
    QTest::addColumn<bool>("dataTimer");
    QTest::addColumn<int>("userValue");

    // Set and get map alike except when done: a done set shows 4, a done get shows 5 and starts
    // the data timer. Cancelled, negative and out-of-range states show 0 and start no timer; only
    // 2, 3 and 4 start the hide timer.
    QTest::newRow("set queued") << kSetHeight << 1 << 2 << false << false << 0;
    QTest::newRow("set in progress") << kSetHeight << 2 << 3 << true << false << 0;
    QTest::newRow("set done") << kSetX << 3 << 4 << true << false << 1;
    QTest::newRow("set failed") << kSetY << 4 << 7 << true << false << -1;
    QTest::newRow("set cancelled") << kSetY << 0 << 0 << false << false << -1;
    QTest::newRow("set other") << kSetX << 8 << 0 << false << false << 1;
    QTest::newRow("get queued") << kGetHeight << 1 << 2 << false << false << 0;
    QTest::newRow("get in progress") << kGetX << 2 << 3 << true << false << 1;
    QTest::newRow("get done") << kGetX << 3 << 5 << true << true << 1;
    QTest::newRow("get failed") << kGetY << 4 << 7 << true << false << -1;
    QTest::newRow("get cancelled") << kGetHeight << 0 << 0 << false << false << 0;
    QTest::newRow("get negative") << kGetY << -1 << 0 << false << false << -1;
}

void tst_ParHandler::showCommandState()
{
    QFETCH(int, command);
    QFETCH(int, state);
    QFETCH(int, labelState);
    QFETCH(bool, hideTimer);
    QFETCH(bool, dataTimer);
    QFETCH(int, userValue);

    ParFixture f;
    // Start from "value changed" so that every mapping is a change.
    f.handler.setStatesExcept(1, {});
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    int value = 1234;
    // Every row returns true and emits once, even those that map to 0.
    QVERIFY(f.handler.showCommandState(command, state, 0, &value));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(value, userValue);
    QCOMPARE(f.handler.hideTimer()->isActive(), hideTimer);
    QCOMPARE(f.handler.dataTimer()->isActive(), dataTimer);

    // Picks the label of the row's parameter; anything not height or X is y.
    ParStateLabel *label = command == kSetHeight || command == kGetHeight ? f.height
            : command == kSetX || command == kGetX                        ? f.x
                                                                          : f.y;
    QCOMPARE(label->state(), labelState);
    // The other labels are untouched.
    for (ParStateLabel *other : { f.height, f.x, f.y }) {
        // Only the command's own label leaves state 1.
        if (other != label)
            QCOMPARE(other->state(), 1);
    }
}

// A key found in both maps acts as a set command: height shows 4, the done-set state, x keeps its
// initial 0 and no data timer starts.
void tst_ParHandler::keyInBothMapsIsSet()
{
    ParFixture f;
    f.handler.addSetCommand(kBothMaps, kParamHeight);
    f.handler.addGetCommand(kBothMaps, kParamX);
    QVERIFY(f.handler.showCommandState(kBothMaps, 3, 0));
    QCOMPARE(f.height->state(), 4);
    QCOMPARE(f.x->state(), 0);
    QVERIFY(!f.handler.dataTimer()->isActive());
}

// Neither an unregistered command nor the unregistered parameter id 42 has any effect; both calls
// return false.
void tst_ParHandler::unknownCommand()
{
    ParFixture f;
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    int value = 1234;
    QVERIFY(!f.handler.showCommandState(kUnknownCommand, 3, 0, &value));
    QVERIFY(!f.handler.setState(42, 3, true, &value));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(value, 1234);
    QVERIFY(!f.handler.hideTimer()->isActive());
    QVERIFY(!f.handler.dataTimer()->isActive());
}

// A get command whose parameter has no label entry behaves like an unknown command: false, no
// signal, pointer untouched, no timer.
void tst_ParHandler::commandWithoutLabel()
{
    ParFixture f;
    f.handler.addGetCommand(kUnknownCommand, 42);
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    int value = 1234;
    QVERIFY(!f.handler.showCommandState(kUnknownCommand, 3, 0, &value));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(value, 1234);
    QVERIFY(!f.handler.hideTimer()->isActive());
    QVERIFY(!f.handler.dataTimer()->isActive());
}

// A null label entry still takes a done get: the value 4 is written, updated() emits and the data
// timer starts. Nothing counts as pending, though state 5 would on a real label.
void tst_ParHandler::nullLabelEntry()
{
    ParHandler handler;
    handler.addGetCommand(kGetHeight, kParamHeight);
    handler.addLabel(kParamHeight, nullptr, 4);
    QSignalSpy updated(&handler, SIGNAL(updated()));
    int value = -1;
    QVERIFY(handler.showCommandState(kGetHeight, 3, 0, &value));
    QCOMPARE(value, 4);
    QCOMPARE(updated.count(), 1);
    QVERIFY(handler.dataTimer()->isActive());
    QVERIFY(!handler.hasPendingStates());

    // changeStates over the null entry still emits once.
    handler.changeStates(7, {}, true);
    QCOMPARE(updated.count(), 2);
    QVERIFY(!handler.hasPendingStates());
}

// Re-adding kSetHeight for kParamY moves that command, and the second addLabel for kParamY changes
// its value to 7, so in-progress state 3 lands on y while height stays 0.
void tst_ParHandler::addCommandReplaces()
{
    ParFixture f;
    f.handler.addSetCommand(kSetHeight, kParamY);
    f.handler.addLabel(kParamY, f.y, 7);
    int value = -1;
    QVERIFY(f.handler.showCommandState(kSetHeight, 2, 0, &value));
    QCOMPARE(f.y->state(), 3);
    QCOMPARE(f.height->state(), 0);
    QCOMPARE(value, 7);
}

// setState raises the label's minimum width to its size hint for the shown text; going back to 0
// keeps that width.
void tst_ParHandler::setStateAdjustsWidth()
{
    ParFixture f;
    QVERIFY(f.handler.setState(kParamX, 6, false, nullptr));
    const int width = f.x->minimumWidth();
    QVERIFY(width > 0);
    QCOMPARE(width, f.x->sizeHint().width());
    QVERIFY(f.handler.setState(kParamX, 0, false, nullptr));
    QCOMPARE(f.x->minimumWidth(), width);
}

void tst_ParHandler::changeStates_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<bool>("exceptListed");
    QTest::addColumn<QList<int>>("after");

    // With exceptListed false, labels whose current state is listed take the new state; with true,
    // labels whose state is not listed do. For example {1,4,0}, state 0, except {1}: 4 and 0
    // become 0 and 1 stays, giving {1,0,0}.
    QTest::newRow("in list") << QList<int>{ 5, 6, 5 } << 7 << QList<int>{ 5 } << false
                             << QList<int>{ 7, 6, 7 };
    QTest::newRow("except list") << QList<int>{ 1, 4, 0 } << 0 << QList<int>{ 1 } << true
                                 << QList<int>{ 1, 0, 0 };
    QTest::newRow("except nothing")
            << QList<int>{ 1, 4, 5 } << 6 << QList<int>{} << true << QList<int>{ 6, 6, 6 };
    QTest::newRow("in empty list")
            << QList<int>{ 1, 4, 5 } << 6 << QList<int>{} << false << QList<int>{ 1, 4, 5 };
    QTest::newRow("several listed")
            << QList<int>{ 2, 3, 4 } << 0 << QList<int>{ 2, 3 } << false << QList<int>{ 0, 0, 4 };
}

void tst_ParHandler::changeStates()
{
    QFETCH(QList<int>, before);
    QFETCH(int, state);
    QFETCH(QList<int>, states);
    QFETCH(bool, exceptListed);
    QFETCH(QList<int>, after);

    ParFixture f;
    const QList<ParStateLabel *> labels{ f.height, f.x, f.y };
    // Parameter ids 1, 2 and 3 are height, X and Y, so before.at(i) lands on labels.at(i).
    for (int i = 0; i < labels.size(); ++i)
        f.handler.setState(i + 1, before.at(i), false, nullptr);

    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    f.handler.changeStates(state, states, exceptListed);
    // One emission even when no label changes, as in the empty-list row.
    QCOMPARE(updated.count(), 1);
    QList<int> result;
    for (ParStateLabel *label : labels)
        result.append(label->state());
    QCOMPARE(result, after);

    // The two shorthands are changeStates with exceptListed false and true.
    ParFixture g;
    const QList<ParStateLabel *> otherLabels{ g.height, g.x, g.y };
    for (int i = 0; i < otherLabels.size(); ++i)
        g.handler.setState(i + 1, before.at(i), false, nullptr);
    if (exceptListed)
        g.handler.setStatesExcept(state, states);
    else
        g.handler.setStatesIn(state, states);
    result.clear();
    for (ParStateLabel *label : otherLabels)
        result.append(label->state());
    QCOMPARE(result, after);
}

void tst_ParHandler::hideStatesKeepsChanged()
{
    ParFixture f;
    // Height is marked as an edit; x becomes waiting for data and starts the data timer; y becomes
    // an error.
    f.handler.setState(kParamHeight, 1, true, nullptr);
    f.handler.showCommandState(kGetX, 3, 0);
    f.handler.showCommandState(kSetY, 4, 0);
    QVERIFY(f.handler.dataTimer()->isActive());
    QVERIFY(f.handler.hideTimer()->isActive());

    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    // The hide timer's action: every label except the edit returns to 0 with empty text, both
    // timers stop and one signal is sent.
    f.handler.doHideStates();
    QCOMPARE(updated.count(), 1);
    QCOMPARE(f.height->state(), 1);
    QCOMPARE(f.height->text(), QStringLiteral("value changed"));
    QCOMPARE(f.x->state(), 0);
    QCOMPARE(f.y->state(), 0);
    QVERIFY(f.y->text().isEmpty());
    QVERIFY(!f.handler.dataTimer()->isActive());
    QVERIFY(!f.handler.hideTimer()->isActive());
}

void tst_ParHandler::hideStatesEmptiesChanged()
{
    ParFixture f;
    f.handler.setState(kParamHeight, 1, true, nullptr);
    f.handler.showCommandState(kGetX, 3, 0);
    // With false the edit is reset too, and both timers stop.
    f.handler.hideStates(false);
    QCOMPARE(f.height->state(), 0);
    QCOMPARE(f.x->state(), 0);
    QVERIFY(!f.handler.dataTimer()->isActive());
    QVERIFY(!f.handler.hideTimer()->isActive());

    f.handler.setState(kParamHeight, 1, true, nullptr);
    // With true the edit stays.
    f.handler.hideStates(true);
    QCOMPARE(f.height->state(), 1);
}

void tst_ParHandler::getTimelineValueMissing()
{
    ParFixture f;
    // Short data interval, so QTRY_COMPARE, which polls for a few seconds at most, sees the
    // time-out.
    f.handler.dataTimer()->setInterval(kShortTimeoutMs);
    QSignalSpy updated(&f.handler, SIGNAL(updated()));

    // Starts with every label empty, so no edit survives into the checks.
    f.handler.hideStates(false);
    QVERIFY(f.handler.showCommandState(kGetHeight, 1, 0));
    QVERIFY(f.handler.showCommandState(kGetHeight, 2, 0));
    QVERIFY(f.handler.showCommandState(kGetHeight, 3, 0));
    QVERIFY(f.handler.showCommandState(kGetX, 1, 0));
    QVERIFY(f.handler.showCommandState(kGetX, 2, 0));
    QVERIFY(f.handler.showCommandState(kGetX, 3, 0));
    // A done get leaves the label waiting for data.
    QCOMPARE(f.height->text(), QStringLiteral("waiting for data"));
    QVERIFY(f.handler.hasPendingStates());
    // The height arrives, the X offset does not.
    f.handler.setState(kParamHeight, 6, true, nullptr);
    // X is still waiting, so the data timer keeps running.
    f.handler.checkAllReceived();
    f.handler.restartHideTimer();
    QVERIFY(f.handler.dataTimer()->isActive());
    const int before = updated.count();

    // The data timer turns the missing value to an error and restarts the
    // hide timer, at its full interval.
    QTRY_COMPARE(f.x->state(), 7);
    // The time-out emits exactly once.
    QCOMPARE(updated.count(), before + 1);
    QCOMPARE(f.x->text(), QStringLiteral("error occurred"));
    QCOMPARE(f.height->state(), 6);
    // An error no longer counts as pending.
    QVERIFY(!f.handler.hasPendingStates());
    QVERIFY(f.handler.hideTimer()->isActive());
    // More than 7000 of 8000 ms left shows the restart happened at the time-out.
    QVERIFY(f.handler.hideTimer()->remainingTime() > 7000);

    // The hide timer then empties every label.
    f.handler.hideTimer()->setInterval(kShortTimeoutMs);
    f.handler.restartHideTimer();
    // The 20 ms hide timer fires well within wait's default limit; with no edit present, both
    // labels go to 0.
    QVERIFY(updated.wait());
    QCOMPARE(f.x->state(), 0);
    QCOMPARE(f.height->state(), 0);
    QVERIFY(f.x->text().isEmpty());
    QVERIFY(!f.handler.hideTimer()->isActive());
}

// Values arriving as state 6 end the wait only when all are in. The first writes its value 1 and
// emits once, while height still waits; the second makes checkAllReceived emit a third time and
// stop the data timer.
void tst_ParHandler::getTimelineValueArrives()
{
    ParFixture f;
    f.handler.showCommandState(kGetHeight, 3, 0);
    f.handler.showCommandState(kGetX, 3, 0);
    QVERIFY(f.handler.dataTimer()->isActive());

    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    int value = -1;
    QVERIFY(f.handler.setState(kParamX, 6, true, &value));
    QCOMPARE(value, 1);
    f.handler.checkAllReceived();
    QCOMPARE(updated.count(), 1);
    QVERIFY(f.handler.dataTimer()->isActive());

    QVERIFY(f.handler.setState(kParamHeight, 6, true, nullptr));
    f.handler.checkAllReceived();
    QCOMPARE(updated.count(), 3);
    QVERIFY(!f.handler.dataTimer()->isActive());
    QVERIFY(!f.handler.hasPendingStates());
    QCOMPARE(f.height->text(), QStringLiteral("received from radar"));

    // The data timer no longer runs, so nothing turns into an error.
    f.handler.onDataTimeout();
    // onDataTimeout called directly with the timer stopped leaves received values alone.
    QCOMPARE(f.height->state(), 6);
    QCOMPARE(f.x->state(), 6);
}

// While labels are pending (height queued, x waiting for data), checkAllReceived neither emits nor
// stops the data timer.
void tst_ParHandler::checkAllReceivedWhilePending()
{
    ParFixture f;
    f.handler.showCommandState(kSetHeight, 1, 0);
    f.handler.showCommandState(kGetX, 3, 0);
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    f.handler.checkAllReceived();
    QCOMPARE(updated.count(), 0);
    QVERIFY(f.handler.dataTimer()->isActive());
}

// A done get starts both timers near their full intervals; restarting data and then hide leaves
// both running.
void tst_ParHandler::timersRestartedInOrder()
{
    ParFixture f;
    f.handler.showCommandState(kGetX, 3, 0);
    QVERIFY(f.handler.hideTimer()->remainingTime() > 7000);
    QVERIFY(f.handler.dataTimer()->remainingTime() > 2000);

    f.handler.restartDataTimer();
    f.handler.restartHideTimer();
    QVERIFY(f.handler.dataTimer()->isActive());
    QVERIFY(f.handler.hideTimer()->isActive());
}

void tst_ParHandler::pendingStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("pending");

    // Only queued, in progress and waiting for data count as pending.
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("value changed") << 1 << false;
    QTest::newRow("queued") << 2 << true;
    QTest::newRow("in progress") << 3 << true;
    QTest::newRow("command received") << 4 << false;
    QTest::newRow("waiting for data") << 5 << true;
    QTest::newRow("received from radar") << 6 << false;
    QTest::newRow("error occurred") << 7 << false;
}

void tst_ParHandler::pendingStates()
{
    QFETCH(int, state);
    QFETCH(bool, pending);

    ParFixture f;
    // Sets y without emitting.
    f.handler.setState(kParamY, state, false, nullptr);
    QCOMPARE(f.handler.hasPendingStates(), pending);
}

void tst_ParHandler::radarNotWorkingClearsPending_data()
{
    QTest::addColumn<int>("radarState");

    // Each radar state other than 2 here counts as the radar not working.
    QTest::newRow("busy") << 1;
    QTest::newRow("no messages") << 0;
    QTest::newRow("wrong messages") << -1;
}

void tst_ParHandler::radarNotWorkingClearsPending()
{
    QFETCH(int, radarState);

    ParFixture f;
    // The extra label has its own parent and parameter id 4, which has no commands; state 1 is set
    // on it directly as an edit.
    QWidget extraParent;
    auto *extra = new ParStateLabel(&extraParent);
    f.handler.addLabel(4, extra, -1);
    f.handler.setState(4, 1, false, nullptr);
    f.handler.showCommandState(kSetHeight, 1, 0);
    f.handler.showCommandState(kSetX, 2, 0);
    f.handler.showCommandState(kGetY, 3, 0);
    QVERIFY(f.handler.hasPendingStates());
    QVERIFY(f.handler.dataTimer()->isActive());
    QSignalSpy updated(&f.handler, SIGNAL(updated()));

    // Height (queued), x (in progress) and y (waiting for data) all go to 0 with one emission, and
    // the data timer started by the get stops.
    f.handler.showRadarState(radarState);
    QCOMPARE(updated.count(), 1);
    QVERIFY(!f.handler.hasPendingStates());
    QCOMPARE(f.height->state(), 0);
    QCOMPARE(f.x->state(), 0);
    QCOMPARE(f.y->state(), 0);
    // The operator's edit stays marked.
    QCOMPARE(extra->state(), 1);
    QVERIFY(!f.handler.dataTimer()->isActive());
}

// Radar state 2 leaves y waiting for data and the data timer running, with no emission.
void tst_ParHandler::radarWorkingKeepsLabels()
{
    ParFixture f;
    f.handler.showCommandState(kGetY, 3, 0);
    QSignalSpy updated(&f.handler, SIGNAL(updated()));
    f.handler.showRadarState(2);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(f.y->state(), 5);
    QVERIFY(f.handler.dataTimer()->isActive());
}


namespace {

// Two set commands that write one value: both parameters show on one label.
constexpr int kParamFirst = 10;
constexpr int kParamSecond = 11;
// Separate set and get keys for each parameter.
constexpr int kSetFirst = 50;
constexpr int kSetSecond = 51;
constexpr int kGetFirst = 52;
constexpr int kGetSecond = 53;

} // namespace

void tst_ParHandler::sharedLabel_data()
{
    // The command states of the first and the second command, in the order they arrive, as
    // "first:state" or "second:state".
    QTest::addColumn<QStringList>("steps");
    // shown is the expected state of the shared label; pending is the expected hasPendingStates.
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("pending");

    // The rows fix which of two states the shared label shows: queued beats done and error, error
    // beats done, in progress beats waiting for data, and an edit beats an error.
    QTest::newRow("both queued") << QStringList{ "first:1", "second:1" } << 2 << true;
    QTest::newRow("first done, second queued")
            << QStringList{ "first:1", "second:1", "first:2", "first:3" } << 2 << true;
    QTest::newRow("both done")
            << QStringList{ "first:1", "second:1", "first:3", "second:3" } << 4 << false;
    QTest::newRow("second fails after the first is done")
            << QStringList{ "first:1", "second:1", "first:3", "second:2", "second:4" } << 7
            << false;
    QTest::newRow("first fails, second still queued")
            << QStringList{ "first:1", "second:1", "first:4" } << 2 << true;
    QTest::newRow("first fails, second done")
            << QStringList{ "first:1", "second:1", "first:4", "second:2", "second:3" } << 7
            << false;
    QTest::newRow("gets: one waits, one in progress")
            << QStringList{ "first:g1", "second:g1", "first:g3", "second:g2" } << 3 << true;
    QTest::newRow("gets: one waits for data")
            << QStringList{ "first:g1", "second:g1", "first:g3", "second:g3", "first:6" } << 5
            << true;
    QTest::newRow("gets: both received")
            << QStringList{ "first:g3", "second:g3", "first:6", "second:6" } << 6 << false;
    QTest::newRow("edit after a failure")
            << QStringList{ "first:3", "second:4", "first:edit" } << 1 << false;
}

void tst_ParHandler::sharedLabel()
{
    QFETCH(QStringList, steps);
    QFETCH(int, shown);
    QFETCH(bool, pending);

    QWidget parent;
    auto *label = new ParStateLabel(&parent);
    ParHandler handler;
    handler.addSetCommand(kSetFirst, kParamFirst);
    handler.addSetCommand(kSetSecond, kParamSecond);
    handler.addGetCommand(kGetFirst, kParamFirst);
    handler.addGetCommand(kGetSecond, kParamSecond);
    handler.addLabel(kParamFirst, label, 0);
    handler.addLabel(kParamSecond, label, 0);

    // Each step names the parameter and an action: edit sets state 1 directly, a g prefix sends
    // the get command with the following state, 6 sets received from radar directly, and any other
    // number sends the set command.
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char(':'));
        const bool first = parts.at(0) == QLatin1String("first");
        const int paramId = first ? kParamFirst : kParamSecond;
        QString state = parts.at(1);
        if (state == QLatin1String("edit")) {
            handler.setState(paramId, ParLabelState::ValueChanged, true, nullptr);
        } else if (state.startsWith(QLatin1Char('g'))) {
            handler.showCommandState(first ? kGetFirst : kGetSecond, state.mid(1).toInt(), 0);
        } else if (state == QLatin1String("6")) {
            handler.setState(paramId, ParLabelState::ReceivedFromRadar, true, nullptr);
        } else {
            handler.showCommandState(first ? kSetFirst : kSetSecond, state.toInt(), 0);
        }
    }
    QCOMPARE(label->state(), shown);
    QCOMPARE(handler.hasPendingStates(), pending);
}

void tst_ParHandler::sharedLabelHidingAndTimeout()
{
    QWidget parent;
    auto *label = new ParStateLabel(&parent);
    auto *other = new ParStateLabel(&parent);
    ParHandler handler;
    handler.addSetCommand(kSetFirst, kParamFirst);
    handler.addGetCommand(kGetSecond, kParamSecond);
    handler.addLabel(kParamFirst, label, 0);
    handler.addLabel(kParamSecond, label, 0);
    handler.addLabel(kParamHeight, other, 0);

    // A failed set beside an edit: the edit shows, the failure is still known.
    handler.showCommandState(kSetFirst, 4, 0);
    // The edit is on the second parameter, while the failure belongs to the first.
    handler.setState(kParamSecond, ParLabelState::ValueChanged, true, nullptr);
    QCOMPARE(label->state(), int(ParLabelState::ValueChanged));
    // hasState checks each parameter's own state, not only the shown one, so the hidden failure is
    // still found.
    QVERIFY(handler.hasState(ParLabelState::ErrorOccurred));
    QVERIFY(!handler.hasState(ParLabelState::Queued));
    // Hiding that keeps edits clears the failure only.
    handler.hideStates(true);
    QCOMPARE(label->state(), int(ParLabelState::ValueChanged));
    QVERIFY(!handler.hasState(ParLabelState::ErrorOccurred));
    // Without keeping edits, the label empties.
    handler.hideStates(false);
    QCOMPARE(label->state(), int(ParLabelState::Empty));

    // The data time-out turns the one still waiting into a failure on the shared label.
    handler.showCommandState(kGetSecond, 3, 0);
    handler.setState(kParamFirst, ParLabelState::ReceivedFromRadar, true, nullptr);
    // First is marked received; second's done get keeps the shared label waiting for data.
    QCOMPARE(label->state(), int(ParLabelState::WaitingForData));
    // Shortened so the QTRY_COMPARE below sees the time-out.
    handler.dataTimer()->setInterval(kShortTimeoutMs);
    handler.restartDataTimer();
    QTRY_COMPARE(label->state(), int(ParLabelState::ErrorOccurred));
    QVERIFY(!handler.hasPendingStates());
    // other was never touched, so the time-out leaves it empty.
    QCOMPARE(other->state(), int(ParLabelState::Empty));
}

QTEST_MAIN(tst_ParHandler)
#include "tst_parhandler.moc"
