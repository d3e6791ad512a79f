// The lane-boundaries read-out: through the real client and queue against a
// radar behind the stand-in server (order of requests, at most three
// outstanding, progress, end signals, the JSON kept by the store, commands
// that end unanswered), and on its own for bad and late answers, the radar
// stopping and the stored JSON read back.

#include "fakeradarserver.h"
#include "lanesboundsgetter.h"
#include "lanesradar.h"
#include "lanestesthelpers.h"
#include "parstatelabel.h"
#include "statelabel.h"
#include "vexor17serialtkvprotocolclient.h"
#include "workprofilehandler.h"

#include <QJsonDocument>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The client's radar state in which the getter sends requests.
constexpr int kWorking = IVexor17Client::RadarWorking;
// Every bounds request shares one low 16-bit command number, so the watcher counts the masks and
// all the bounds together with the three gets.
const QSet<int> kLaneGets = { IVexor17Client::CmdGetLanesTotalCount,
                              IVexor17Client::CmdGetLanesFoundCount,
                              IVexor17Client::CmdGetLanesState,
                              IVexor17Client::CmdGetLanesBoundsParam };

// Builds the full command number the client reports, so it can be compared with the watcher's
// queuedKeys.
int boundsKey(int mark, int param)
{
    return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdGetLanesBoundsParam, uchar(mark),
                                              uchar(param));
}

// String-based connections in both directions: the client's states and answers go to the getter's
// show slots, and the getter's requests go to the client's send slots. A mismatched signature ends
// up in the connect-warning list.
void wire(IVexor17Client *client, LanesBoundsGetter *getter)
{
    QObject::connect(client, SIGNAL(radarStateChanged(int)), getter, SLOT(showRadarState(int)));
    QObject::connect(client, SIGNAL(radarCommandStateChanged(int, int, int)), getter,
                     SLOT(showCommandState(int, int, int)));
    QObject::connect(client, SIGNAL(lanesTotalCount(int)), getter, SLOT(showLanesTotalCount(int)));
    QObject::connect(client, SIGNAL(lanesFoundCount(int)), getter, SLOT(showLanesFoundCount(int)));
    QObject::connect(client, SIGNAL(lanesState(int)), getter, SLOT(showLanesState(int)));
    QObject::connect(client, SIGNAL(lanesBoundsParam(uchar, uchar, QVariant)), getter,
                     SLOT(showLanesBoundsParam(uchar, uchar, QVariant)));
    QObject::connect(getter, SIGNAL(getLanesTotalCount()), client,
                     SLOT(sendCmdGetLanesTotalCount()));
    QObject::connect(getter, SIGNAL(getLanesFoundCount()), client,
                     SLOT(sendCmdGetLanesFoundCount()));
    QObject::connect(getter, SIGNAL(getLanesState()), client, SLOT(sendCmdGetLanesState()));
    QObject::connect(getter, SIGNAL(getLanesBoundsParam(uchar, uchar)), client,
                     SLOT(sendCmdGetLanesBoundsParam(uchar, uchar)));
}

// The getter, its labels and bars, a real client and the radar.
struct Stand
{
    // Members are destroyed in reverse order of declaration, so the radar, which refers to the
    // server, goes before the server.
    FakeRadarServer server;
    std::unique_ptr<LanesRadar> radar;
    Vexor17SerialTkvProtocolClient client;
    LanesBoundsGetter getter;
    QWidget labelParent;
    // The labels are owned by labelParent and deleted with it.
    ParStateLabel *results[3] = {};
    StateLabel *values[3] = {};
    QProgressBar marks;
    QProgressBar params;

    Stand()
    {
        for (int i = 0; i < 3; ++i) {
            results[i] = new ParStateLabel(&labelParent);
            values[i] = new StateLabel(&labelParent);
            // Items 1 to 3 carry the total count, the found count and the state; the test reads
            // values[0..2] in that order.
            getter.setItemLabels(i + 1, results[i], values[i]);
        }
        getter.setProgressBars(&marks, &params);
    }

    // Connected before the getter, so that it sees each end first.
    QueueWatcher queue{ &client, kLaneGets };

    // The radar is created only once the server listens. The spy is made before connecting so that
    // no state change is missed. Waits up to 10 s for the last reported state to be working.
    bool connectWorking()
    {
        if (!server.listen())
            return false;
        radar = std::make_unique<LanesRadar>(&server);
        wire(&client, &getter);
        QSignalSpy states(&client, SIGNAL(radarStateChanged(int)));
        client.connectToServer(server.url(), 0);
        return QTest::qWaitFor(
                [&states]() {
                    // Checks the latest state, not just any one, so a brief working state followed
                    // by a drop does not pass.
                    return !states.isEmpty() && states.constLast().constFirst().toInt() == kWorking;
                },
                10000);
    }
};

// A getter fed by hand, with the radar working.
struct Bare
{
    LanesBoundsGetter getter;
    QProgressBar marks;
    QProgressBar params;
    // Named for the masks, but it records every getLanesBoundsParam request. A bound request
    // differs from a mask request only in its parameter, which is not 1.
    QSignalSpy masks{ &getter, SIGNAL(getLanesBoundsParam(uchar, uchar)) };
    QSignalSpy finished{ &getter, SIGNAL(finished(bool, bool)) };
    QSignalSpy decoded{ &getter, SIGNAL(lanesBoundsDecoded(LanesBoundsData)) };
    QSignalSpy changed{ &getter, SIGNAL(lanesBoundsChanged(QJsonObject)) };

    Bare()
    {
        getter.setProgressBars(&marks, &params);
        // Without a working state the getter would hold back its requests.
        getter.showRadarState(kWorking);
    }

    // Counts, then state 3 (detected): the 20 masks are asked for.
    void startToMasks()
    {
        // With no client attached, the requests only reach the spies, and the answers are fed in
        // by hand below.
        getter.start();
        getter.showLanesTotalCount(2);
        getter.showLanesFoundCount(2);
        getter.showLanesState(LanesState::DetectedAutomatically);
    }

    // Answers the 20 mask requests; mark 5 gets `mask5`, the others 0.
    void answerMasks(uint mask5)
    {
        // Parameter 1 is the mask. With the mask 0 on every other mark, only mark 5 can bring
        // bounds requests.
        for (int mark = 0; mark < LanesBoundsGetter::kMarksCount; ++mark)
            getter.showLanesBoundsParam(uchar(mark), 1, QVariant(mark == 5 ? mask5 : 0u));
    }
};

} // namespace

class TestLanesBoundsGetter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fullReadOutThroughClient();
    void stateEndsReadOut_data();
    void stateEndsReadOut();
    void lateCountAnswerEndsWithData();
    void queuedCommandsAreNotSentAgain();
    void refusedCommandsAreSentAgain();
    void radarStopCountsInFlightAsEnded();
    void maskQueuesBoundsAndProgress();
    void badAnswers_data();
    void badAnswers();
    void lateAndDuplicateAnswersIgnored();
    void storedJsonReadBack();
    void startWhileRunningAbortWhileIdle();
    void stateLabelTexts_data();
    void stateLabelTexts();
};

// Installed once for the whole run. init empties the list before each test, and cleanup fails the
// test with the collected messages.
void TestLanesBoundsGetter::initTestCase()
{
    installConnectWarningTrap();
}

void TestLanesBoundsGetter::init()
{
    connectWarnings().clear();
}

void TestLanesBoundsGetter::cleanup()
{
    QVERIFY2(connectWarnings().isEmpty(), qPrintable(connectWarnings().join(QLatin1Char('\n'))));
}

void TestLanesBoundsGetter::fullReadOutThroughClient()
{
    Stand stand;
    QVERIFY(stand.connectWorking());
    LanesRadar &radar = *stand.radar;
    // Total count 2 and found count 3; the labels later show exactly these numbers.
    radar.setValue(LanesRadar::kActionLanesConfig, LanesRadar::kNumberTotalCount, 2);
    radar.setValue(LanesRadar::kActionLanesConfig, LanesRadar::kNumberFoundCount, 3);
    radar.setValue(LanesRadar::kActionLanesConfig, LanesRadar::kNumberLanesState,
                   LanesState::DefinedByUser);
    // Mark 0 knows lanes 0 and 1, mark 12 (the second bounds action) lane 2.
    radar.setMask(0, 0x3);
    // The bounds of lane n are parameters 2+2n (lower) and 3+2n (upper). Mask 0x3 holds lanes 0
    // and 1, which gives parameters 2 to 5; mask 0x4 holds lane 2, which gives parameters 6 and 7.
    radar.setBound(0, 2, -3.5);
    radar.setBound(0, 3, 0.0);
    radar.setBound(0, 4, 0.25);
    radar.setBound(0, 5, 3.5);
    radar.setMask(12, 0x4);
    radar.setBound(12, 6, 4.0);
    radar.setBound(12, 7, 7.5);

    WorkProfileHandler store;
    // Direct connections both ways: the store's echo of the JSON comes back inside the getter's
    // own emit, which is what the running-state check below relies on.
    QObject::connect(&stand.getter, SIGNAL(lanesBoundsChanged(QJsonObject)), &store,
                     SLOT(setLanesBounds(QJsonObject)), Qt::DirectConnection);
    QObject::connect(&store, SIGNAL(lanesBoundsChanged(QJsonObject)), &stand.getter,
                     SLOT(setLanesBounds(QJsonObject)), Qt::DirectConnection);

    QueueWatcher &queue = stand.queue;
    QList<QString> order;
    // Lambda connections record the order of the end signals; the string connections are checked
    // by the trap.
    QObject::connect(&stand.getter, &LanesBoundsGetter::finished, [&order](bool close, bool ok) {
        order.append(QStringLiteral("finished(%1,%2)").arg(close).arg(ok));
    });
    QObject::connect(
            &stand.getter, &LanesBoundsGetter::lanesBoundsDecoded,
            [&order](const LanesBoundsData &) { order.append(QStringLiteral("decoded")); });
    QJsonObject stored;
    QObject::connect(&stand.getter, &LanesBoundsGetter::lanesBoundsChanged,
                     [&order, &stored](const QJsonObject &json) {
                         order.append(QStringLiteral("changed"));
                         stored = json;
                     });

    stand.getter.start();
    // Waits for all three end signals; the full read-out takes 29 request round trips.
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 30000);
    // The getter reports finished(false, true) before it hands out the decoded data and the JSON.
    QCOMPARE(order, (QList<QString>{ "finished(0,1)", "decoded", "changed" }));

    // The counts and the state first, then the 20 masks, then the bounds in
    // mask order, lower before upper.
    const QList<int> keys = queue.queuedKeys();
    // 3 gets + 20 masks + 4 bounds of mark 0 + 2 of mark 12 = 29 keys, in this exact order.
    QList<int> expected = { IVexor17Client::CmdGetLanesTotalCount,
                            IVexor17Client::CmdGetLanesFoundCount,
                            IVexor17Client::CmdGetLanesState };
    for (int mark = 0; mark < 20; ++mark)
        expected.append(boundsKey(mark, 1));
    for (int param : { 2, 3, 4, 5 })
        expected.append(boundsKey(0, param));
    expected.append(boundsKey(12, 6));
    expected.append(boundsKey(12, 7));
    QCOMPARE(keys, expected);
    // The watcher sees each end before the getter, so the highest count it records is the true
    // number of requests outstanding at once.
    QVERIFY(queue.maxOutstanding() <= LanesBoundsGetter::kMaxInFlight);
    QCOMPARE(queue.outstanding(), 0);

    QCOMPARE(stand.values[0]->text(), QStringLiteral("2"));
    QCOMPARE(stand.values[1]->text(), QStringLiteral("3"));
    QCOMPARE(stand.values[2]->text(), QStringLiteral("defined by user configuration"));
    QCOMPARE(stand.results[2]->state(), int(ParLabelState::ReceivedFromRadar));
    // The marks bar counts the 20 masks. The params bar counts the bounds: 4 on mark 0 and 2 on
    // mark 12, 6 in all.
    QCOMPARE(stand.marks.value(), 20);
    QCOMPARE(stand.marks.maximum(), 20);
    QCOMPARE(stand.params.value(), 6);
    QCOMPARE(stand.params.maximum(), 6);

    // Inside each mark the JSON is keyed by lane index. Parameters 2/3 give lane 0 (-3.5, 0), 4/5
    // give lane 1 (0.25, 3.5), and 6/7 on mark 12 give lane 2 (4, 7.5).
    const QJsonObject expectedJson = QJsonDocument::fromJson(R"({
        "0": { "0": { "y_min": -3.5, "y_max": 0 }, "1": { "y_min": 0.25, "y_max": 3.5 } },
        "12": { "2": { "y_min": 4, "y_max": 7.5 } } })")
                                             .object();
    QCOMPARE(stored, expectedJson);
    // The store keeps it; its echo does not start the getter over.
    QCOMPARE(stand.getter.lanesBounds().at(12).value(2).yMax, 7.5);
    // The echo arriving through setLanesBounds must not set the getter running again.
    QVERIFY(!stand.getter.isRunning());

    // 8000 ms after the last answer the getter asks its window to close.
    QSignalSpy finished(&stand.getter, SIGNAL(finished(bool, bool)));
    // The data timer is still running after the last answer; shortening it to 1 ms makes it fire
    // quickly.
    QVERIFY(stand.getter.dataTimer()->isActive());
    stand.getter.dataTimer()->setInterval(1);
    // This spy was made after the first end. The test expects one more (false, true) end and then
    // (true, true), the request to close the window.
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(0), (QVariantList{ false, true }));
    QCOMPARE(finished.at(1), (QVariantList{ true, true }));
}

// The states before any lanes exist: 0 (not defined) and 1 (being detected).
void TestLanesBoundsGetter::stateEndsReadOut_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("not defined") << 0;
    QTest::newRow("being detected") << 1;
}

void TestLanesBoundsGetter::stateEndsReadOut()
{
    QFETCH(int, state);
    Bare bare;
    bare.getter.start();
    bare.getter.showLanesTotalCount(0);
    bare.getter.showLanesFoundCount(0);
    // The state answer decides the next step; with states 0 and 1 no mask is asked for.
    bare.getter.showLanesState(state);
    QCOMPARE(bare.masks.size(), 0);
    QCOMPARE(bare.finished.size(), 1);
    QCOMPARE(bare.finished.at(0), (QVariantList{ false, true }));
    // Even a read-out with nothing to read delivers a data set of 20 empty marks and an empty JSON
    // object.
    QCOMPARE(bare.decoded.size(), 1);
    const auto data = bare.decoded.at(0).at(0).value<LanesBoundsData>();
    QCOMPARE(data.size(), 20);
    QVERIFY(std::all_of(data.cbegin(), data.cend(),
                        [](const LanesBoundsOnMark &m) { return m.isEmpty(); }));
    QCOMPARE(bare.changed.at(0).at(0).toJsonObject(), QJsonObject());
    // No progress to show.
    QVERIFY(bare.marks.value() < 0);
    // QProgressBar reports a value below its minimum until a value is set, or after a reset, so a
    // negative value means no progress was shown.
    QVERIFY(bare.params.value() < 0);
}

void TestLanesBoundsGetter::lateCountAnswerEndsWithData()
{
    // The state answer 0 comes before the counts: the last count ends the
    // read-out, with its data, and no time-out is needed.
    Bare bare;
    bare.getter.start();
    // The state comes first here, so the read-out cannot end until both counts have come.
    bare.getter.showLanesState(LanesState::NotDefined);
    bare.getter.showLanesTotalCount(1);
    // One count is still missing, so nothing has ended yet.
    QCOMPARE(bare.finished.size(), 0);
    bare.getter.showLanesFoundCount(1);
    QCOMPARE(bare.finished.size(), 1);
    QCOMPARE(bare.decoded.size(), 1);
    QCOMPARE(bare.changed.size(), 1);

    // The same when the last answer is a count after the bounds.
    Bare other;
    other.getter.start();
    other.getter.showLanesState(LanesState::DetectedAutomatically);
    other.answerMasks(0x1);
    // Mask 0x1 on mark 5 holds only lane 0, whose bounds are parameters 2 and 3.
    other.getter.showLanesBoundsParam(5, 2, QVariant(-1.0));
    other.getter.showLanesBoundsParam(5, 3, QVariant(1.0));
    // The bounds are complete, but the found count is still outstanding.
    other.getter.showLanesTotalCount(1);
    QCOMPARE(other.finished.size(), 0);
    other.getter.showLanesFoundCount(1);
    QCOMPARE(other.finished.size(), 1);
    QCOMPARE(other.changed.size(), 1);
    // The JSON emitted at the end holds the lower bound of lane 0 on mark 5, -1.0.
    QCOMPARE(other.changed.at(0)
                     .at(0)
                     .toJsonObject()
                     .value("5")
                     .toObject()
                     .value("0")
                     .toObject()
                     .value("y_min")
                     .toDouble(),
             -1.0);
}

void TestLanesBoundsGetter::queuedCommandsAreNotSentAgain()
{
    Stand stand;
    QVERIFY(stand.connectWorking());
    // The radar now leaves lane commands unanswered, so the three gets stay in the client's queue.
    stand.radar->setLanesAnswer(LanesRadar::Answer::Silent);
    QueueWatcher &queue = stand.queue;
    stand.getter.start();
    // The three gets first sent fill the in-flight limit.
    QTRY_COMPARE(queue.totalQueued(), 3);
    // Time-outs while the three commands are still in the client's queue.
    for (int i = 0; i < 5; ++i)
        QMetaObject::invokeMethod(&stand.getter, "onDataTimedOut");
    // The slot is called by name through the meta-object. A request the queue still holds must not
    // be queued a second time.
    QCOMPARE(queue.totalQueued(), 3);
    QCOMPARE(queue.outstanding(), 3);
    // The time-out keeps watching.
    QVERIFY(stand.getter.dataTimer()->isActive());
}

void TestLanesBoundsGetter::refusedCommandsAreSentAgain()
{
    Stand stand;
    QVERIFY(stand.connectWorking());
    LanesRadar &radar = *stand.radar;
    // State 0 ends the read-out once the gets get through.
    radar.setValue(LanesRadar::kActionLanesConfig, LanesRadar::kNumberLanesState, 0);
    // Lane commands are refused until the radar is switched back to acknowledging.
    radar.setLanesAnswer(LanesRadar::Answer::Refuse);
    QueueWatcher &queue = stand.queue;
    QSignalSpy finished(&stand.getter, SIGNAL(finished(bool, bool)));
    stand.getter.start();
    // Each refused five times: failed in the queue.
    QTRY_COMPARE_WITH_TIMEOUT(
            queue.endedCount(IVexor17Client::CmdGetLanesState, IVexor17Client::CommandFailed), 1,
            10000);
    // The client has given up on all three gets, so nothing of the getter's is left in the queue.
    QCOMPARE(queue.outstanding(), 0);
    radar.setLanesAnswer(LanesRadar::Answer::Ack);
    QMetaObject::invokeMethod(&stand.getter, "onDataTimedOut");
    // One time-out after the failures sends the same three gets again: 3 + 3 = 6 queued in all.
    QCOMPARE(queue.totalQueued(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.at(0), (QVariantList{ false, true }));
}

void TestLanesBoundsGetter::radarStopCountsInFlightAsEnded()
{
    Bare bare;
    // With no client attached, this spy shows whether the total-count request was sent again.
    QSignalSpy totals(&bare.getter, SIGNAL(getLanesTotalCount()));
    bare.getter.start();
    QCOMPARE(totals.size(), 1);
    // The queue would still hold it: a time-out does not repeat it.
    bare.getter.onDataTimedOut();
    QCOMPARE(totals.size(), 1);
    // The radar stops: nothing is sent meanwhile, answers are ignored.
    bare.getter.showRadarState(IVexor17Client::RadarNoMessages);
    bare.getter.onDataTimedOut();
    QCOMPARE(totals.size(), 1);
    bare.getter.showLanesTotalCount(3);
    // The count answer was ignored, so all three gets still count as in flight.
    QCOMPARE(bare.getter.inFlightCount(), 3);
    // The timer keeps running, so a later time-out can catch the return of the radar.
    QVERIFY(bare.getter.dataTimer()->isActive());
    // Working again: the next time-out sends every request in flight again.
    bare.getter.showRadarState(kWorking);
    bare.getter.onDataTimedOut();
    QCOMPARE(totals.size(), 2);
}

void TestLanesBoundsGetter::maskQueuesBoundsAndProgress()
{
    Bare bare;
    bare.startToMasks();
    // State 3 starts the masks: the marks bar runs to 20 and begins at 0.
    QCOMPARE(bare.marks.maximum(), 20);
    QCOMPARE(bare.marks.value(), 0);
    // Three masks in flight at a time.
    QCOMPARE(bare.masks.size(), 3);
    bare.masks.clear();
    // Mask 0x5 on mark 5 holds lanes 0 and 2; every other mark is empty.
    bare.answerMasks(0x5);
    QCOMPARE(bare.marks.value(), 20);
    // Lanes 0 and 2 have 2 bounds each, so the params bar runs to 4.
    QCOMPARE(bare.params.maximum(), 4);
    QCOMPARE(bare.params.value(), 0);
    // Mark 5, lanes 0 and 2: parameters 2, 3, 6, 7 after the last masks.
    QList<QVariantList> bounds;
    for (const QVariantList &args : qAsConst(bare.masks)) {
        // Parameter 1 marks a mask request; everything else is a bound.
        if (args.at(1).toInt() != 1)
            bounds.append(args);
    }
    // Only three bounds are requested at once; the fourth, parameter 7, waits for an answer.
    QCOMPARE(bounds.size(), 3);
    QCOMPARE(bounds.at(0),
             (QVariantList{ QVariant::fromValue(uchar(5)), QVariant::fromValue(uchar(2)) }));
    QCOMPARE(bounds.at(1).at(1).value<uchar>(), uchar(3));
    QCOMPARE(bounds.at(2).at(1).value<uchar>(), uchar(6));
    // Parameter 7 is answered before it is requested; it is taken because mark 5 and lane 2 were
    // asked for.
    for (int param : { 2, 3, 6, 7 })
        bare.getter.showLanesBoundsParam(5, uchar(param), QVariant(double(param)));
    QCOMPARE(bare.finished.size(), 1);
    QCOMPARE(bare.params.value(), 4);
    const LanesBoundsData data = bare.getter.lanesBounds();
    // Lanes 0 and 2 were filled; lane 2 took 6 and 7 from parameters 6 and 7.
    QCOMPARE(data.at(5).keys(), (QList<int>{ 0, 2 }));
    QCOMPARE(data.at(5).value(2).yMin, 6.0);
    QCOMPARE(data.at(5).value(2).yMax, 7.0);
}

void TestLanesBoundsGetter::badAnswers_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("param");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("counted");

    // A mark past 19 is out of range and counted as not read.
    QTest::newRow("mark 20") << 20 << 2 << QVariant(1.0) << true;
    // Mark 255, asked for its mask, is counted as well.
    QTest::newRow("mark 255") << 255 << 1 << QVariant(1u) << true;
    // Parameter 0 and parameter 20 fall outside the bounds parameters, 2 to 19.
    QTest::newRow("parameter 0") << 5 << 0 << QVariant(1.0) << true;
    QTest::newRow("parameter 20") << 5 << 20 << QVariant(1.0) << true;
    // A value that is not a number, or one that is infinite, is not a usable bound.
    QTest::newRow("not a number") << 5 << 2 << QVariant(QStringLiteral("wide")) << true;
    QTest::newRow("infinite") << 5 << 3 << QVariant(qInf()) << true;
    // Parameter 10 is lane 4, which is not in the mask, so the answer is dropped without being
    // counted.
    QTest::newRow("unasked lane") << 5 << 10 << QVariant(1.0) << false;
    // Mark 6 had mask 0, so none of its bounds were asked for.
    QTest::newRow("unasked mark") << 6 << 2 << QVariant(1.0) << false;
}

void TestLanesBoundsGetter::badAnswers()
{
    QFETCH(int, mark);
    QFETCH(int, param);
    QFETCH(QVariant, value);
    QFETCH(bool, counted);

    Bare bare;
    // Counts the answers the getter reported it could not read.
    QSignalSpy notRead(&bare.getter, SIGNAL(answerNotRead(QString)));
    bare.startToMasks();
    // Lanes 0 and 9..31 at mark 5: the bits above lane 8 are reported and left out.
    bare.answerMasks(0xFFFFFE01u);
    QCOMPARE(notRead.size(), 1);
    QCOMPARE(bare.params.maximum(), 2);
    bare.getter.showLanesBoundsParam(uchar(mark), uchar(param), value);
    // A counted row adds a second report to the one from the mask.
    QCOMPARE(notRead.size(), counted ? 2 : 1);
    QCOMPARE(bare.getter.unreadAnswers(), counted ? 2 : 1);
    // Nothing stored, the read-out waits for its two bounds.
    QVERIFY(bare.getter.lanesBounds().at(5).isEmpty());
    QCOMPARE(bare.getter.lanesBounds().size(), 20);
    QCOMPARE(bare.finished.size(), 0);
    // Lane 0's two bounds end the read-out, so the bad answer did not change what the getter waits
    // for.
    bare.getter.showLanesBoundsParam(5, 2, QVariant(-2.0));
    bare.getter.showLanesBoundsParam(5, 3, QVariant(2.0));
    QCOMPARE(bare.finished.size(), 1);
    QCOMPARE(bare.getter.lanesBounds().at(5).keys(), QList<int>{ 0 });
}

void TestLanesBoundsGetter::lateAndDuplicateAnswersIgnored()
{
    Bare bare;
    bare.startToMasks();
    bare.answerMasks(0x1);
    bare.getter.showLanesBoundsParam(5, 2, QVariant(-2.0));
    // A second answer to the same bound and a second mask are not asked for.
    bare.getter.showLanesBoundsParam(5, 2, QVariant(-9.0));
    // A mask answered again and a state sent again after the masks change nothing either.
    bare.getter.showLanesBoundsParam(5, 1, QVariant(0xFFu));
    bare.getter.showLanesState(LanesState::NotDefined);
    QCOMPARE(bare.getter.lanesBounds().at(5).value(0).yMin, -2.0);
    // Only the upper bound, parameter 3, is still awaited.
    QCOMPARE(bare.getter.inFlightCount(), 1);
    bare.getter.abort();
    QCOMPARE(bare.finished.size(), 1);
    // An abort ends the read-out as (true, false): close the window, not successful.
    QCOMPARE(bare.finished.at(0), (QVariantList{ true, false }));
    // After the window closed: nothing is taken, nothing is emitted.
    bare.getter.showLanesBoundsParam(5, 3, QVariant(2.0));
    bare.getter.showLanesTotalCount(4);
    // The upper bound answered after the abort was not stored.
    QCOMPARE(bare.getter.lanesBounds().at(5).value(0).yMax, 0.0);
    QCOMPARE(bare.decoded.size(), 0);
    QCOMPARE(bare.changed.size(), 0);
    // The abort also stops the time-out.
    QVERIFY(!bare.getter.dataTimer()->isActive());
}

void TestLanesBoundsGetter::storedJsonReadBack()
{
    Bare bare;
    // Only mark 3 lane 1 and mark 7 lane 2 should survive. Mark 25 is past 19, mark 4 is an array,
    // the key "x" is not a lane number, and lane 12 is past the lanes a mark can hold.
    const QJsonObject json = QJsonDocument::fromJson(R"({
        "3": { "1": { "y_min": -1.5, "y_max": 2 }, "12": { "y_min": 0 } },
        "25": {}, "4": [1, 2], "7": { "2": { "y_max": 1 }, "x": {} } })")
                                     .object();
    // A stored JSON is decoded but not emitted again as changed, so a store and the getter can be
    // connected both ways without a loop.
    bare.getter.setLanesBounds(json);
    QCOMPARE(bare.decoded.size(), 1);
    QCOMPARE(bare.changed.size(), 0);
    const auto data = bare.decoded.at(0).at(0).value<LanesBoundsData>();
    QCOMPARE(data.size(), 20);
    QCOMPARE(data.at(3).keys(), QList<int>{ 1 });
    QCOMPARE(data.at(3).value(1).yMin, -1.5);
    QCOMPARE(data.at(3).value(1).yMax, 2.0);
    QVERIFY(data.at(4).isEmpty());
    // A missing y_min reads as 0; the lane is still kept.
    QCOMPARE(data.at(7).value(2).yMin, 0.0);
    QCOMPARE(data.at(7).value(2).yMax, 1.0);
    int lanes = 0;
    for (const LanesBoundsOnMark &mark : data)
        lanes += mark.size();
    // Counts the lanes over all 20 marks: exactly the two expected.
    QCOMPARE(lanes, 2);
    // And written out again as the same document, without what was left out.
    QCOMPARE(LanesBoundsGetter::toJson(data),
             QJsonDocument::fromJson(R"({ "3": { "1": { "y_min": -1.5, "y_max": 2 } },
                                          "7": { "2": { "y_min": 0, "y_max": 1 } } })")
                     .object());
}

// An abort while idle emits nothing. A start while running is ignored: one total request, and the
// three gets of the first start still count as in flight.
void TestLanesBoundsGetter::startWhileRunningAbortWhileIdle()
{
    Bare bare;
    QSignalSpy totals(&bare.getter, SIGNAL(getLanesTotalCount()));
    bare.getter.abort();
    QCOMPARE(bare.finished.size(), 0);
    bare.getter.start();
    bare.getter.start();
    QCOMPARE(totals.size(), 1);
    QCOMPARE(bare.getter.inFlightCount(), 3);
}

void TestLanesBoundsGetter::stateLabelTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // Each state value has its own text and colour; states 1 and 2 share magenta.
    QTest::newRow("0") << 0 << "not defined" << QColor(191, 0, 0);
    QTest::newRow("1") << 1 << "currently being detected" << QColor(191, 0, 191);
    QTest::newRow("2") << 2 << "currently being adjusted" << QColor(191, 0, 191);
    QTest::newRow("3") << 3 << "detected automatically" << QColor(0, 191, 0);
    QTest::newRow("4") << 4 << "defined by user configuration" << QColor(0, 191, 0);
    // An unknown state gets an empty text and black.
    QTest::newRow("5") << 5 << "" << QColor(Qt::black);
}

void TestLanesBoundsGetter::stateLabelTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QCOMPARE(LanesBoundsGetter::lanesStateText(state), text);
    // Called without a widget; the colour is expected to depend on the state alone.
    QCOMPARE(LanesBoundsGetter::lanesStateColor(state, nullptr), color);
}

QTEST_MAIN(TestLanesBoundsGetter)
#include "tst_lanesboundsgetter.moc"
