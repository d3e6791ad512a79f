// The lane-configuration procedure: the blocks it derives from the road
// builder's lines, the commands it sends through the real client to a radar
// behind the stand-in server, and its time-out, which sends again only what
// ended without being done and follows only its own commands.

#include "fakeradarserver.h"
#include "lanesconfigsetter.h"
#include "lanesradar.h"
#include "lanestesthelpers.h"
#include "parstatelabel.h"
#include "roadbuilder.h"
#include "statelabel.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QJsonArray>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The client's radar state in which the setter sends commands.
constexpr int kWorking = IVexor17Client::RadarWorking;
// Metres are sent to the radar as integers in millionths: 1.75 m becomes 1750000.
constexpr int kFixed = 1000000;
// Only these three command numbers are counted by the watchers in this file.
const QSet<int> kLaneSets = { IVexor17Client::CmdSetLanesTotalCount,
                              IVexor17Client::CmdRunLanesCommand,
                              IVexor17Client::CmdSetLanesConfigParam };

// A straight road: `right` and `left` lanes of `laneWidth`, a median strip,
// roadsides of 2 m, one section of `length`.
QJsonObject straightRoad(int right, int left, double laneWidth, double median, double length)
{
    // Parts are keyed by a signed index: 0 is the median, negative indices are the right lanes and
    // positive ones the left, and the outermost index on each side is a 2 m roadside.
    QJsonObject parts;
    const auto part = [](double width, bool isLane) {
        return QJsonObject{ { "width", width }, { "is_lane", isLane } };
    };
    parts.insert("0", part(median, false));
    for (int i = 1; i <= right; ++i)
        parts.insert(QString::number(-i), part(laneWidth, true));
    for (int i = 1; i <= left; ++i)
        parts.insert(QString::number(i), part(laneWidth, true));
    parts.insert(QString::number(-right - 1), part(2.0, false));
    parts.insert(QString::number(left + 1), part(2.0, false));
    return QJsonObject{ { "origin_offset", 0.0 },
                        { "parts", parts },
                        { "sections",
                          QJsonArray{ QJsonObject{ { "is_curved", false },
                                                   { "length", length },
                                                   { "radius", 0.0 } } } } };
}

// The road builder's signal carries a rectangle and a point; the slot takes only the rectangle,
// and Qt drops the extra argument.
void wireRoad(RoadBuilder *road, LanesConfigSetter *setter)
{
    QObject::connect(road, SIGNAL(applyingRoadStarted(QRectF, QPointF)), setter,
                     SLOT(startApplyingRoad(QRectF)));
    QObject::connect(road, SIGNAL(laneBorderLines(QList<QPolygonF>)), setter,
                     SLOT(setLaneBorderLines(QList<QPolygonF>)));
    QObject::connect(road, SIGNAL(roadBorderLines(QList<QPolygonF>)), setter,
                     SLOT(setRoadBorderLines(QList<QPolygonF>)));
    QObject::connect(road, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), setter,
                     SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
    QObject::connect(road, SIGNAL(applyingRoadFinished()), setter, SLOT(finishApplyingRoad()));
}

// Ties the setter's three send signals to the client and the client's states back to the setter.
void wireClient(IVexor17Client *client, LanesConfigSetter *setter)
{
    QObject::connect(client, SIGNAL(radarStateChanged(int)), setter, SLOT(showRadarState(int)));
    QObject::connect(client, SIGNAL(radarCommandStateChanged(int, int, int)), setter,
                     SLOT(showCommandState(int, int, int)));
    QObject::connect(setter, SIGNAL(setLanesTotalCount(int)), client,
                     SLOT(sendCmdSetLanesTotalCount(int)));
    QObject::connect(setter, SIGNAL(runLanesCommand(int)), client,
                     SLOT(sendCmdRunLanesCommand(int)));
    QObject::connect(setter, SIGNAL(setLanesConfigParam(uchar, uchar, QVariant)), client,
                     SLOT(sendCmdSetLanesConfigParam(uchar, uchar, QVariant)));
}

int configKey(int block, int param)
{
    return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdSetLanesConfigParam, uchar(block),
                                              uchar(param));
}

// The run command is keyed with 9 in the block place; this must match the number the client
// reports for it.
int lanesCommandKey(int command)
{
    return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdRunLanesCommand, 9,
                                              uchar(command));
}

// A setter fed by a road builder; its commands are written down as text
// and completed by hand, in the order they were sent.
struct Bench
{
    RoadBuilder road;
    LanesConfigSetter setter;
    QProgressBar marks;
    QProgressBar params;
    QStringList sent;
    QList<int> unacknowledged;

    Bench()
    {
        wireRoad(&road, &setter);
        setter.setProgressBars(&marks, &params);
        setter.showRadarState(kWorking);
        // Each sent command is written as text and its key is put in line to be acknowledged. The
        // keys are the same numbers the client would report.
        QObject::connect(&setter, &LanesConfigSetter::setLanesTotalCount, [this](int count) {
            sent.append(QStringLiteral("count %1").arg(count));
            unacknowledged.append(IVexor17Client::CmdSetLanesTotalCount);
        });
        QObject::connect(&setter, &LanesConfigSetter::runLanesCommand, [this](int command) {
            sent.append(QStringLiteral("command %1").arg(command));
            unacknowledged.append(lanesCommandKey(command));
        });
        QObject::connect(&setter, &LanesConfigSetter::setLanesConfigParam,
                         [this](uchar block, uchar param, const QVariant &value) {
                             // Only the mask is sent as an unsigned value; it is written with a
                             // "u" suffix so a test can tell it from a distance.
                             const bool isMask = value.userType() == QMetaType::UInt;
                             sent.append(QStringLiteral("%1.%2=%3%4")
                                                 .arg(block)
                                                 .arg(param)
                                                 .arg(value.toDouble())
                                                 .arg(isMask ? QStringLiteral("u") : QString()));
                             unacknowledged.append(configKey(block, param));
                         });
    }

    // Every command is done, one after the other.
    void acknowledgeAll()
    {
        // Each acknowledgement can make the setter send more, which is added at the end, so the
        // loop runs until the setter stops sending.
        while (!unacknowledged.isEmpty())
            setter.showCommandState(unacknowledged.takeFirst(), IVexor17Client::CommandDone, 0);
    }
};

// Builds the expected text of one block: for each lane the next set mask bit d gives parameters
// 2+2d (centre) and 3+2d (width), followed by the distance (0) and the mask (1). With block 0,
// mask 0x3 and lanes (-1.75, 3.5), (1.75, 3.5), it gives 0.2=-1.75, 0.3=3.5, 0.4=1.75, 0.5=3.5,
// 0.0=0 and 0.1=3u.
QStringList blockCommands(int number, double distance, const QList<QPair<double, double>> &lanes,
                          uint mask)
{
    QStringList commands;
    int d = 0;
    for (const auto &lane : lanes) {
        while (!(mask & (1u << d)))
            ++d;
        commands << QStringLiteral("%1.%2=%3").arg(number).arg(2 + 2 * d).arg(lane.first)
                 << QStringLiteral("%1.%2=%3").arg(number).arg(3 + 2 * d).arg(lane.second);
        ++d;
    }
    commands << QStringLiteral("%1.0=%2").arg(number).arg(distance)
             << QStringLiteral("%1.1=%2u").arg(number).arg(mask);
    return commands;
}

} // namespace

class TestLanesConfigSetter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultRoadThroughClient();
    void userConfiguration_data();
    void userConfiguration();
    void autoDetection();
    void queuedCommandsAreNotSentAgain();
    void failedCommandSentAgainDespiteOtherCommands();
    void radarStopCountsInFlightAsEnded();
    void roadChangedKeepsProcedure();
    void startWhileRunningAbortWhileIdle();
};

void TestLanesConfigSetter::initTestCase()
{
    installConnectWarningTrap();
}

void TestLanesConfigSetter::init()
{
    connectWarnings().clear();
}

void TestLanesConfigSetter::cleanup()
{
    QVERIFY2(connectWarnings().isEmpty(), qPrintable(connectWarnings().join(QLatin1Char('\n'))));
}

// The full user-configuration procedure through the real client, checked command by command as the
// radar received it.
void TestLanesConfigSetter::defaultRoadThroughClient()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    LanesRadar radar(&server);
    Vexor17SerialTkvProtocolClient client;
    RoadBuilder road;
    LanesConfigSetter setter;
    QProgressBar marks;
    QProgressBar params;
    QWidget parent;
    auto *countResult = new ParStateLabel(&parent);
    auto *clearResult = new ParStateLabel(&parent);
    auto *applyResult = new ParStateLabel(&parent);
    setter.setProgressBars(&marks, &params);
    setter.setItemLabels(LanesConfigSetter::KindTotalCount, countResult, nullptr);
    setter.setItemLabels(LanesConfigSetter::KindClearUserConfig, clearResult, nullptr);
    setter.setItemLabels(LanesConfigSetter::KindApplyUserConfig, applyResult, nullptr);
    // Connected first, so that it sees each end before the next command.
    QueueWatcher queue(&client, kLaneSets);
    wireRoad(&road, &setter);
    wireClient(&client, &setter);
    // One 3.5 m lane on each side of a zero-width median and a 100 m section, so the setter counts
    // 2 lanes.
    road.setRoadConfig(straightRoad(1, 1, 3.5, 0.0, 100.0));
    QCOMPARE(setter.lanesTotalCount(), 2);

    QSignalSpy states(&client, SIGNAL(radarStateChanged(int)));
    client.connectToServer(server.url(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
            !states.isEmpty() && states.constLast().constFirst().toInt() == kWorking, 10000);
    QSignalSpy finished(&setter, SIGNAL(finished(bool, bool)));
    // start(true, 0) runs the user configuration; start(false, n) runs automatic detection for n
    // lanes.
    setter.start(true, 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(finished.at(0), (QVariantList{ false, true }));
    QVERIFY(queue.maxOutstanding() <= LanesConfigSetter::kMaxInFlight);
    QCOMPARE(queue.outstanding(), 0);

    struct Expected
    {
        uchar number;
        uchar type;
        qint32 value;
    };
    // The count comes first, then command 3, then each block. Block 0 uses numbers 0 to 5 and
    // block 1 numbers 20 to 25, with its distance at 100 m, and command 4 comes last. Type 0
    // carries the counts, the commands and the masks, and type 1 the fixed-point metres.
    const QList<Expected> expected = {
        { LanesRadar::kNumberTotalCount, 0, 2 },
        { LanesRadar::kNumberLanesCommand, 0, 3 },
        { 2, 1, -1750000 },
        { 3, 1, 3500000 },
        { 4, 1, 1750000 },
        { 5, 1, 3500000 },
        { 0, 1, 0 },
        { 1, 0, 3 },
        { 22, 1, -1750000 },
        { 23, 1, 3500000 },
        { 24, 1, 1750000 },
        { 25, 1, 3500000 },
        { 20, 1, 100 * kFixed },
        { 21, 0, 3 },
        { LanesRadar::kNumberLanesCommand, 0, 4 },
    };
    const QList<LanesRadar::Command> commands = radar.laneCommands();
    QCOMPARE(commands.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(commands.at(i).action, LanesRadar::kActionLanesConfig);
        QCOMPARE(commands.at(i).number, expected.at(i).number);
        QCOMPARE(commands.at(i).type, expected.at(i).type);
        QCOMPARE(commands.at(i).value, expected.at(i).value);
    }
    // Two blocks with two steps each give 4 marks; two blocks with 4 bounds each give 8
    // parameters.
    QCOMPARE(marks.value(), 4);
    QCOMPARE(marks.maximum(), 4);
    QCOMPARE(params.value(), 8);
    QCOMPARE(params.maximum(), 8);
    QCOMPARE(countResult->state(), int(ParLabelState::CommandReceived));
    QCOMPARE(applyResult->state(), int(ParLabelState::CommandReceived));

    // 8000 ms after the last state the window is asked to close.
    setter.dataTimer()->setInterval(1);
    // With the timer at 1 ms, the end is followed by two more, the last asking the window to
    // close.
    QTRY_COMPARE(finished.size(), 3);
    QCOMPARE(finished.at(2), (QVariantList{ true, true }));
}

void TestLanesConfigSetter::userConfiguration_data()
{
    QTest::addColumn<QJsonObject>("road");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("commands");

    // Lane centres are measured from the median's axis: ±1.75 for 3.5 m lanes with no median.
    const QList<QPair<double, double>> twoLanes = { { -1.75, 3.5 }, { 1.75, 3.5 } };
    // A 55 m section still gets a second block, at 50 m.
    QTest::newRow("55 m road") << straightRoad(1, 1, 3.5, 0.0, 55.0) << 2
                               << (QStringList{ "count 2", "command 3" }
                                   + blockCommands(0, 0, twoLanes, 0x3)
                                   + blockCommands(1, 50, twoLanes, 0x3)
                                   + QStringList{ "command 4" });
    // A median of 1.5 m keeps the gap, one of 0.8 m is closed in its middle.
    const QList<QPair<double, double>> gap = { { -2.5, 3.5 }, { 2.5, 3.5 } };
    // Half of the 1.5 m median is added to each centre: 0.75 + 1.75 = 2.5.
    QTest::newRow("gap 1.5 m") << straightRoad(1, 1, 3.5, 1.5, 100.0) << 2
                               << (QStringList{ "count 2", "command 3" }
                                   + blockCommands(0, 0, gap, 0x3) + blockCommands(1, 100, gap, 0x3)
                                   + QStringList{ "command 4" });
    const QList<QPair<double, double>> closed = { { -1.95, 3.9 }, { 1.95, 3.9 } };
    // The 0.8 m median is given half each to the lanes beside it: width 3.5 + 0.4 = 3.9, centre
    // 0.4 + 1.55 = 1.95.
    QTest::newRow("gap 0.8 m") << straightRoad(1, 1, 3.5, 0.8, 100.0) << 2
                               << (QStringList{ "count 2", "command 3" }
                                   + blockCommands(0, 0, closed, 0x3)
                                   + blockCommands(1, 100, closed, 0x3)
                                   + QStringList{ "command 4" });
    // Lanes -6 .. -1 and 1 .. 5: eleven lanes, the two leftmost left out.
    QList<QPair<double, double>> nine;
    // Right lanes -6 to -1 with centres -19.25 to -1.75, then left lanes 1 to 3 with centres 1.75,
    // 5.25 and 8.75; mask 0x1FF covers nine lanes.
    for (int i = 0; i < 6; ++i)
        nine.append({ -1.75 - 3.5 * (5 - i), 3.5 });
    for (int i = 0; i < 3; ++i)
        nine.append({ 1.75 + 3.5 * i, 3.5 });
    QTest::newRow("more than nine lanes")
            << straightRoad(6, 5, 3.5, 0.0, 100.0) << 9
            << (QStringList{ "count 9", "command 3" } + blockCommands(0, 0, nine, 0x1FF)
                + blockCommands(1, 100, nine, 0x1FF) + QStringList{ "command 4" });
    // With no lanes there are no blocks, but the count and both commands are still sent.
    QTest::newRow("no lanes") << straightRoad(0, 0, 3.5, 0.0, 100.0) << 0
                              << QStringList{ "count 0", "command 3", "command 4" };
    QTest::newRow("empty road") << QJsonObject() << 0
                                << QStringList{ "count 0", "command 3", "command 4" };
}

void TestLanesConfigSetter::userConfiguration()
{
    QFETCH(QJsonObject, road);
    QFETCH(int, count);
    QFETCH(QStringList, commands);

    Bench bench;
    bench.road.setRoadConfig(road);
    QCOMPARE(bench.setter.lanesTotalCount(), count);
    QSignalSpy finished(&bench.setter, SIGNAL(finished(bool, bool)));
    bench.setter.start(true, 0);
    // The limit is checked right after start, before anything is acknowledged.
    QVERIFY(bench.setter.inFlightCount() <= LanesConfigSetter::kMaxInFlight);
    bench.acknowledgeAll();
    QCOMPARE(bench.sent, commands);
    QCOMPARE(finished.size(), 1);
    // Every block sends 2 commands per lane (at most 9 lanes) plus 2 more, beside 3 fixed
    // commands. For the 55 m road that is (15 - 3) / 6 = 2 blocks, 4 marks and 8 parameters.
    const int blocks = (commands.size() - 3) / (count > 0 ? 2 * qMin(count, 9) + 2 : 1);
    if (count > 0) {
        QCOMPARE(bench.marks.value(), 2 * blocks);
        QCOMPARE(bench.params.value(), 2 * qMin(count, 9) * blocks);
    } else {
        QVERIFY(bench.marks.value() < 0);
    }
}

void TestLanesConfigSetter::autoDetection()
{
    Bench bench;
    bench.road.setRoadConfig(straightRoad(1, 1, 3.5, 0.0, 100.0));
    QSignalSpy finished(&bench.setter, SIGNAL(finished(bool, bool)));
    // Detection sends only the count and command 2; no blocks, so the bars stay unset.
    bench.setter.start(false, 4);
    bench.acknowledgeAll();
    QCOMPARE(bench.sent, (QStringList{ "count 4", "command 2" }));
    QCOMPARE(finished.size(), 1);
    QVERIFY(bench.marks.value() < 0);
    QVERIFY(bench.params.value() < 0);
}

void TestLanesConfigSetter::queuedCommandsAreNotSentAgain()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    LanesRadar radar(&server);
    // The radar does not answer lane commands, so the first three commands stay queued.
    radar.setLanesAnswer(LanesRadar::Answer::Silent);
    Vexor17SerialTkvProtocolClient client;
    RoadBuilder road;
    LanesConfigSetter setter;
    QueueWatcher queue(&client, kLaneSets);
    wireRoad(&road, &setter);
    wireClient(&client, &setter);
    road.setRoadConfig(straightRoad(1, 1, 3.5, 0.0, 100.0));
    QSignalSpy states(&client, SIGNAL(radarStateChanged(int)));
    client.connectToServer(server.url(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
            !states.isEmpty() && states.constLast().constFirst().toInt() == kWorking, 10000);
    setter.start(true, 0);
    // The in-flight limit holds the first three commands back in the queue.
    QCOMPARE(queue.totalQueued(), 3);
    for (int i = 0; i < 5; ++i)
        QMetaObject::invokeMethod(&setter, "onDataTimedOut");
    QCOMPARE(queue.totalQueued(), 3);
    QVERIFY(setter.dataTimer()->isActive());

    // The radar goes offline: the queue is cleared, and what it held goes out
    // again once the radar works.
    radar.setSending(false);
    // Frames stopped, so the client soon reports a state other than working.
    QTRY_VERIFY_WITH_TIMEOUT(states.constLast().constFirst().toInt() != kWorking, 10000);
    // The watcher saw the queue end all three commands when the radar went offline.
    QCOMPARE(queue.outstanding(), 0);
    radar.setLanesAnswer(LanesRadar::Answer::Ack);
    radar.setSending(true);
    QTRY_VERIFY_WITH_TIMEOUT(states.constLast().constFirst().toInt() == kWorking, 10000);
    QSignalSpy finished(&setter, SIGNAL(finished(bool, bool)));
    // The three lost commands are sent again, 3 + 3 = 6 queued, and never more than three at once.
    QMetaObject::invokeMethod(&setter, "onDataTimedOut");
    QCOMPARE(queue.totalQueued(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(queue.maxOutstanding(), 3);
}

void TestLanesConfigSetter::failedCommandSentAgainDespiteOtherCommands()
{
    Bench bench;
    bench.road.setRoadConfig(straightRoad(1, 1, 3.5, 0.0, 100.0));
    // With a short time-out the resend falls well within QTRY_COMPARE's default wait.
    bench.setter.dataTimer()->setInterval(200);
    bench.setter.start(false, 4);
    QCOMPARE(bench.sent.size(), 2);
    // The lane count fails in the queue; the other stays queued.
    bench.setter.showCommandState(IVexor17Client::CmdSetLanesTotalCount,
                                  IVexor17Client::CommandFailed, IVexor17Client::ErrorTimedOut);
    // Other panels' commands and the mandatory gets keep changing state.
    QTimer others;
    // A 20 ms tick against the 200 ms time-out: the resend can only come if state changes of
    // commands that are not the setter's own do not hold the time-out off.
    QObject::connect(&others, &QTimer::timeout, [&bench]() {
        bench.setter.showCommandState(IVexor17Client::CmdGetFrequencyIndex,
                                      IVexor17Client::CommandInProgress, 0);
    });
    others.start(20);
    QTRY_COMPARE(bench.sent.size(), 3);
    // Only the failed count is sent again; command 2 is still queued.
    QCOMPARE(bench.sent.last(), QStringLiteral("count 4"));
}

void TestLanesConfigSetter::radarStopCountsInFlightAsEnded()
{
    Bench bench;
    bench.road.setRoadConfig(straightRoad(1, 1, 3.5, 0.0, 100.0));
    bench.setter.start(false, 4);
    QCOMPARE(bench.sent.size(), 2);
    // While the radar is busy, the time-out sends nothing.
    bench.setter.showRadarState(IVexor17Client::RadarBusy);
    bench.setter.onDataTimedOut();
    QCOMPARE(bench.sent.size(), 2);
    // An end reported while the radar only is busy still completes it.
    bench.setter.showCommandState(IVexor17Client::CmdSetLanesTotalCount,
                                  IVexor17Client::CommandDone, 0);
    // The done count was taken while the radar was busy; only command 2 is left.
    QCOMPARE(bench.setter.inFlightCount(), 1);
    bench.setter.showRadarState(kWorking);
    // Once working, the time-out sends again only what is still in flight: command 2.
    bench.setter.onDataTimedOut();
    QCOMPARE(bench.sent, (QStringList{ "count 4", "command 2", "command 2" }));
}

void TestLanesConfigSetter::roadChangedKeepsProcedure()
{
    Bench bench;
    bench.road.setRoadConfig(straightRoad(1, 1, 3.5, 0.0, 100.0));
    bench.setter.start(true, 0);
    // A new road while the procedure runs changes the blocks, not the
    // requests already made.
    bench.road.setRoadConfig(straightRoad(2, 2, 3.5, 0.0, 100.0));
    // The new road counts 4 lanes right away.
    QCOMPARE(bench.setter.lanesTotalCount(), 4);
    bench.acknowledgeAll();
    QCOMPARE(bench.sent.first(), QStringLiteral("count 2"));
    // The procedure keeps the road it started with: count 2, command 3, two blocks of 6 commands
    // each, and command 4.
    QCOMPARE(bench.sent.size(), 2 + 2 * 6 + 1);
    // The blocks themselves already hold the new road's 4 lanes.
    QCOMPARE(bench.setter.blocks().at(0).size(), 4);
}

void TestLanesConfigSetter::startWhileRunningAbortWhileIdle()
{
    Bench bench;
    QSignalSpy finished(&bench.setter, SIGNAL(finished(bool, bool)));
    bench.setter.abort();
    QCOMPARE(finished.size(), 0);
    bench.setter.start(false, 3);
    // A second start while running is ignored, whatever its kind.
    bench.setter.start(true, 0);
    QCOMPARE(bench.sent, (QStringList{ "count 3", "command 2" }));
    bench.setter.abort();
    QCOMPARE(finished.size(), 1);
    // An abort ends the procedure as (true, false).
    QCOMPARE(finished.at(0), (QVariantList{ true, false }));
    bench.acknowledgeAll();
    // Acknowledgements that come after the abort bring no second end.
    QCOMPARE(finished.size(), 1);
}

QTEST_MAIN(TestLanesConfigSetter)
#include "tst_lanesconfigsetter.moc"
