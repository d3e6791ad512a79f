/*
 * Tests frame intake in the radar client: reading the optional time header, counting frames,
 * debouncing the radar state over three frames, the offline timer, cancelling queued commands, and
 * the caches of road objects, raw points and polygon statistics that are re-emitted on later
 * frames. Most tests feed frames straight into onServerDataReceived instead of using a server. A
 * frame hook returns the radar state each frame reports. useCachingHook builds a hook that first
 * drops stale and raw entries, then lets the test add data, then re-emits the caches. The
 * debounced state decides whether anything is re-emitted; the re-emission runs before the frame's
 * own state is counted.
 */
#include "connectwarnings.h"
#include "clienttestkit.h"
#include "fakeradarserver.h"
#include "testradarclient.h"

#include <QtTest>

#include <random>

using namespace ClientTestKit;
using Report = TestRadarClient::Report;

namespace {

// An entry time that stands for an invalid QDateTime.
constexpr int kNoTime = 1 << 30;

// Builds the 12-byte header: the marker, day, month, year low byte then high byte, hour, minute,
// second, then milliseconds low byte then high byte. For 2025 that is 0xE9 and 0x07, for 999 ms
// 0xE7 and 0x03. Values are not checked, so tests can build invalid dates such as month 13.
QByteArray makeTimeHeader(int day, int month, int year, int hour, int minute, int second, int msec)
{
    QByteArray header("#DT");
    header.append(char(day));
    header.append(char(month));
    header.append(char(year & 0xFF));
    header.append(char(year >> 8));
    header.append(char(hour));
    header.append(char(minute));
    header.append(char(second));
    header.append(char(msec & 0xFF));
    header.append(char(msec >> 8));
    return header;
}

// The ids of one frame, written "9 3 7".
QList<int> idsOf(const QString &frame)
{
    // Empty parts are skipped, so an empty frame string gives an empty list; a non-number gives id
    // 0.
    QList<int> ids;
    for (const QString &id : frame.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ids << id.toInt();
    return ids;
}

// The values a test frame gives the update at `position` of id `id` in frame
// `frame`, different for every update so that the value emitted shows which
// update it came from.
double updateValue(int frame, int position, int id)
{
    // Frame 2, position 1, id 7 gives 2000 + 10 + 0.02734375. The id part stays below 1, and the
    // position part below 1000 while there are fewer than 100 updates in a frame, so the parts
    // never mix.
    return frame * 1000 + position * 10 + id / 256.0;
}

QString describeObject(const RoadObject &o)
{
    // Times are written as milliseconds since the epoch, so logs compare them exactly.
    return QStringLiteral("object %1 x %2 lane %3 at %4")
            .arg(o.id)
            .arg(o.rangeX)
            .arg(o.lane)
            .arg(o.updated.toMSecsSinceEpoch());
}

QString describeRaw(const RawRoadObject &o)
{
    return QStringLiteral("raw %1 range %2 at %3")
            .arg(o.id)
            .arg(o.range)
            .arg(o.updated.toMSecsSinceEpoch());
}

QString describePolygon(const PolygonStats &s)
{
    return QStringLiteral("polygon %1 speed %2 at %3")
            .arg(s.polygonId)
            .arg(s.outgoing.avgSpeed)
            .arg(s.updated.toMSecsSinceEpoch());
}

} // namespace

// Each private slot is one test; a slot with a matching _data slot runs once per row.
class TestClientFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timeHeader_data();
    void timeHeader();
    void framesThroughTheServer();
    void debounce_data();
    void debounce();
    void workingStateQueuesGetsFirst();
    void zeroStateCancelsCommandsFirst();
    void offlineTimerMarksOfflineOnce();
    void offlineAfterRealSilence();
    void wrongMessagesKeepCachesAndQueue();
    void staleness_data();
    void staleness();
    void stalenessAmongFreshEntries_data();
    void stalenessAmongFreshEntries();
    void rawPointsLiveOneFrame();
    void reemissionOrder();
    void reemittedUntilStale();
    void nothingReemittedUnlessReady_data();
    void nothingReemittedUnlessReady();
    void laneKeptByUpdates();
    void cachesAcrossFrames_data();
    void cachesAcrossFrames();
    void frameInsideReemission_data();
    void frameInsideReemission();
    void counters();
    void arbitraryBytes();

private:
    // Runs frames with the given states through frame intake.
    void feedStates(const QList<int> &states);
    // A hook that drops stale data, lets `fill` add data, and re-emits.
    void useCachingHook(const std::function<void(const QDateTime &)> &fill, const int *state);

    // Created in init and deleted in cleanup, so state does not carry over from one test to the
    // next.
    TestRadarClient *m_client = nullptr;
};

void TestClientFrames::init()
{
    m_client = new TestRadarClient(this);
}

void TestClientFrames::cleanup()
{
    delete m_client;
    m_client = nullptr;
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Each frame carries no time header, so it gets the current time as its frame time.
void TestClientFrames::feedStates(const QList<int> &states)
{
    for (int state : states) {
        m_client->setFrameState(state);
        m_client->onServerDataReceived(QByteArray("frame"));
    }
}

// The state is read through the pointer on every frame, so a test can change it between frames.
// The order matters: stale objects and polygons are dropped and raw points cleared against the new
// frame time before fill adds the frame's data, and only then are the caches re-emitted.
void TestClientFrames::useCachingHook(const std::function<void(const QDateTime &)> &fill,
                                      const int *state)
{
    m_client->setFrameHook([this, fill, state](const QDateTime &frameTime, const QByteArray &) {
        m_client->removeOutdatedRoadObjects(frameTime);
        m_client->clearRawRoadObjects();
        m_client->removeOutdatedPolygonStats(frameTime);
        fill(frameTime);
        m_client->emitCachedData();
        return *state;
    });
}

// When the header is valid the payload is what follows the 12 bytes; otherwise the whole message
// is payload and the frame time is the current time.
void TestClientFrames::timeHeader_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QDateTime>("frameTime"); // null: the current time
    QTest::addColumn<QByteArray>("payload");

    const QByteArray body("\x01\x02\x03", 3);
    QTest::newRow("valid") << makeTimeHeader(31, 12, 2025, 23, 59, 58, 999) + body
                           << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58, 999), Qt::UTC)
                           << body;
    QTest::newRow("one payload byte")
            << makeTimeHeader(1, 2, 2026, 3, 4, 5, 6) + QByteArray("Z")
            << QDateTime(QDate(2026, 2, 1), QTime(3, 4, 5, 6), Qt::UTC) << QByteArray("Z");
    QTest::newRow("month 13") << makeTimeHeader(1, 13, 2026, 0, 0, 0, 0) + body << QDateTime()
                              << body;
    QTest::newRow("millisecond 1000")
            << makeTimeHeader(1, 1, 2026, 0, 0, 0, 1000) + body << QDateTime() << body;
    QTest::newRow("hour 24") << makeTimeHeader(1, 1, 2026, 24, 0, 0, 0) + body << QDateTime()
                             << body;
    QTest::newRow("day 0") << makeTimeHeader(0, 1, 2026, 0, 0, 0, 0) + body << QDateTime() << body;
    const QByteArray twelve = makeTimeHeader(1, 1, 2026, 1, 2, 3, 4);
    // A message made of the header alone is not read as a header: there must be at least one
    // payload byte.
    QTest::newRow("exactly 12 bytes") << twelve << QDateTime() << twelve;
    QByteArray otherMarker = makeTimeHeader(1, 1, 2026, 1, 2, 3, 4) + body;
    otherMarker[1] = 'X';
    QTest::newRow("# then not D") << otherMarker << QDateTime() << otherMarker;
    QByteArray otherThird = makeTimeHeader(1, 1, 2026, 1, 2, 3, 4) + body;
    otherThird[2] = 't';
    QTest::newRow("#D then not T") << otherThird << QDateTime() << otherThird;
    QTest::newRow("empty") << QByteArray() << QDateTime() << QByteArray();
    QTest::newRow("short") << QByteArray("#D") << QDateTime() << QByteArray("#D");
}

// The current time taken before and after the call brackets the time used when the header is not
// valid.
void TestClientFrames::timeHeader()
{
    QFETCH(QByteArray, message);
    QFETCH(QDateTime, frameTime);
    QFETCH(QByteArray, payload);

    const QDateTime before = QDateTime::currentDateTimeUtc();
    m_client->onServerDataReceived(message);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QCOMPARE(m_client->payloads(), QList<QByteArray>({ payload }));
    const QDateTime got = m_client->frameTimes().value(0);
    // The frame time is UTC in every case, header or not.
    QCOMPARE(got.timeSpec(), Qt::UTC);
    if (frameTime.isNull()) {
        QVERIFY(got >= before && got <= after);
    } else {
        QCOMPARE(got, frameTime);
    }
    QCOMPARE(m_client->framesReceivedCount(), qulonglong(1));
}

// A header frame and a bare frame through a real connection; each received frame keeps the 2000 ms
// offline timer running.
void TestClientFrames::framesThroughTheServer()
{
    FakeRadarServer server;
    m_client->setFrameState(IVexor17Client::RadarBusy);
    QVERIFY(connectToStandIn(m_client, &server));
    const QByteArray body("payload");
    server.sendBinary(makeTimeHeader(15, 6, 2026, 10, 20, 30, 400) + body);
    server.sendBinary(body);
    QTRY_COMPARE(m_client->payloads().size(), 2);
    QCOMPARE(m_client->payloads(), QList<QByteArray>({ body, body }));
    QCOMPARE(m_client->frameTimes().first(),
             QDateTime(QDate(2026, 6, 15), QTime(10, 20, 30, 400), Qt::UTC));
    QVERIFY(m_client->offlineTimer()->isActive());
    QCOMPARE(m_client->offlineTimer()->interval(), 2000);
}

// A state is emitted only after three frames in a row report it, and only if it differs from the
// last state emitted. The debounced state starts at 0, so zeros from the start emit nothing, and a
// repeat of the current state emits nothing. In 2 2 1 2 2 the 1 breaks the run, so two 2s remain;
// in working, two nones, the 2 after two 0s breaks that run.
void TestClientFrames::debounce_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QList<int>>("emitted");
    QTest::newRow("2 2 2") << QList<int>{ 2, 2, 2 } << QList<int>{ 2 };
    QTest::newRow("2 2 2 2") << QList<int>{ 2, 2, 2, 2 } << QList<int>{ 2 };
    QTest::newRow("2 2") << QList<int>{ 2, 2 } << QList<int>{};
    QTest::newRow("2 2 1 2 2") << QList<int>{ 2, 2, 1, 2, 2 } << QList<int>{};
    QTest::newRow("2 2 1 2 2 2") << QList<int>{ 2, 2, 1, 2, 2, 2 } << QList<int>{ 2 };
    QTest::newRow("busy then working") << QList<int>{ 1, 1, 1, 2, 2, 2 } << QList<int>{ 1, 2 };
    QTest::newRow("wrong messages") << QList<int>{ -1, -1, -1 } << QList<int>{ -1 };
    QTest::newRow("working then wrong") << QList<int>{ 2, 2, 2, -1, -1, -1 } << QList<int>{ 2, -1 };
    QTest::newRow("working then none") << QList<int>{ 2, 2, 2, 0, 0, 0 } << QList<int>{ 2, 0 };
    QTest::newRow("working, none, working")
            << QList<int>{ 2, 2, 2, 0, 0, 0, 2, 2, 2 } << QList<int>{ 2, 0, 2 };
    QTest::newRow("none from the start") << QList<int>{ 0, 0, 0, 0, 0, 0 } << QList<int>{};
    QTest::newRow("working, two nones") << QList<int>{ 2, 2, 2, 0, 0, 2 } << QList<int>{ 2 };
    QTest::newRow("working, many nones")
            << QList<int>{ 2, 2, 2, 0, 0, 0, 0, 0, 0, 0 } << QList<int>{ 2, 0 };
}

void TestClientFrames::debounce()
{
    QFETCH(QList<int>, states);
    QFETCH(QList<int>, emitted);
    QSignalSpy spy(m_client, SIGNAL(radarStateChanged(int)));
    feedStates(states);
    QList<int> got;
    for (const QList<QVariant> &args : spy)
        got << args.at(0).toInt();
    QCOMPARE(got, emitted);
    // The debounced state is the last one emitted, or 0 if none was.
    QCOMPARE(m_client->debouncedRadarState(), emitted.isEmpty() ? 0 : emitted.last());
}

void TestClientFrames::workingStateQueuesGetsFirst()
{
    QStringList log;
    QObject context;
    // Copies the client's calls inside the handler, which proves they were made before the state
    // signal.
    connect(m_client, &IVexor17Client::radarStateChanged, &context, [this, &log](int state) {
        log = m_client->calls();
        log << QStringLiteral("state %1").arg(state);
    });
    feedStates({ 2, 2 });
    QVERIFY(m_client->calls().isEmpty());
    feedStates({ 2 });
    // Seven calls, the first GetHardwareInfo(), then the state entry: the working state queues its
    // requests before announcing itself.
    QCOMPARE(log.size(), 8);
    QCOMPARE(log.last(), QStringLiteral("state 2"));
    QCOMPARE(log.first(), QStringLiteral("GetHardwareInfo()"));
}

void TestClientFrames::zeroStateCancelsCommandsFirst()
{
    feedStates({ 2, 2, 2 });
    // Queueing, clearing the queue and clearing the reports again leaves exactly 42 and 43
    // pending.
    m_client->clearReports();
    m_client->enqueueRadarCommand(40, TestRadarClient::commandBytes(40));
    m_client->enqueueRadarCommand(41, TestRadarClient::commandBytes(41));
    m_client->clearRadarCommandQueue();
    m_client->clearReports();
    m_client->enqueueRadarCommand(42, TestRadarClient::commandBytes(42));
    m_client->enqueueRadarCommand(43, TestRadarClient::commandBytes(43));

    QList<Report> atStateChange;
    QObject context;
    connect(m_client, &IVexor17Client::radarStateChanged, &context,
            [this, &atStateChange](int) { atStateChange = m_client->reports(); });
    feedStates({ 0, 0 });
    QVERIFY(atStateChange.isEmpty());
    feedStates({ 0 });
    QVERIFY(atStateChange.size() >= 2);
    // Both queued commands are finished with the report shown here before state 0 is emitted.
    QCOMPARE(atStateChange.at(atStateChange.size() - 2), (Report{ 42, 0, 255 }));
    QCOMPARE(atStateChange.last(), (Report{ 43, 0, 255 }));
    QVERIFY(!m_client->sendTimer()->isActive());
    QVERIFY(!m_client->offlineTimer()->isActive());
}

// The offline timer's tick emits state 0 once, finishes the queued command and stops the timer.
void TestClientFrames::offlineTimerMarksOfflineOnce()
{
    feedStates({ 1, 1, 1 });
    m_client->enqueueRadarCommand(31, TestRadarClient::commandBytes(31));
    m_client->clearReports();
    QSignalSpy spy(m_client, SIGNAL(radarStateChanged(int)));
    QVERIFY(m_client->offlineTimer()->isActive());
    QVERIFY(fireTimer(m_client->offlineTimer()));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 0);
    QCOMPARE(m_client->reports(), QList<Report>({ { 31, 0, 255 } }));
    QVERIFY(!m_client->offlineTimer()->isActive());
    // Offline already: a second call reports nothing.
    m_client->doMarkRadarOffline();
    QCOMPARE(spy.count(), 1);
}

// The real 2000 ms offline timer; 1900 allows for timer inaccuracy.
void TestClientFrames::offlineAfterRealSilence()
{
    QSignalSpy spy(m_client, SIGNAL(radarStateChanged(int)));
    feedStates({ 2, 2, 2 });
    QCOMPARE(spy.count(), 1);
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 4000);
    QVERIFY(elapsed.elapsed() >= 1900);
    QCOMPARE(spy.last().at(0).toInt(), 0);
}

void TestClientFrames::wrongMessagesKeepCachesAndQueue()
{
    int state = IVexor17Client::RadarBusy;
    bool add = true;
    useCachingHook(
            [this, &add](const QDateTime &time) {
                if (add)
                    m_client->updateRoadObject(3, 1, 0, 10, 0, 4, time);
            },
            &state);
    // With no time headers the frame times are the current time, so the cached object stays fresh
    // through these quick frames.
    QSignalSpy objects(m_client, SIGNAL(roadObject(RoadObject)));
    // The caches are re-emitted before the frame's own state counts: the
    // third busy frame makes the radar ready, the fourth emits.
    feedStates({ 0, 0, 0 });
    QCOMPARE(objects.count(), 0);
    feedStates({ 0 });
    QCOMPARE(objects.count(), 1);

    m_client->enqueueRadarCommand(29, TestRadarClient::commandBytes(29));
    m_client->clearReports();
    add = false;
    state = IVexor17Client::RadarWrongMessages;
    feedStates({ 0, 0, 0 });
    QCOMPARE(m_client->debouncedRadarState(), -1);
    // The first two wrong-message frames still re-emit, since the radar counts as busy until the
    // third; the third re-emits too before its state turns -1. That is 1 + 3 = 4.
    QCOMPARE(objects.count(), 4);
    // Not ready: nothing re-emitted, nothing cancelled.
    feedStates({ 0 });
    QCOMPARE(objects.count(), 4);
    QVERIFY(m_client->reports().isEmpty());

    state = IVexor17Client::RadarBusy;
    feedStates({ 0, 0, 0 });
    QCOMPARE(m_client->debouncedRadarState(), 1);
    // The first two busy frames find the state still -1, and the third re-emits before its state
    // counts, so nothing yet.
    QCOMPARE(objects.count(), 4);
    feedStates({ 0 });
    // The cache survived the wrong messages.
    QCOMPARE(objects.count(), 5);
}

// Entries are kept while the distance from the frame time is at most 500 ms in either direction.
void TestClientFrames::staleness_data()
{
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("kept");
    QTest::newRow("fresh") << 0 << true;
    QTest::newRow("499 ms") << 499 << true;
    QTest::newRow("500 ms") << 500 << true;
    QTest::newRow("501 ms") << 501 << false;
    QTest::newRow("2 s") << 2000 << false;
    // The frame clock jumps back: what was cached before the jump is as
    // stale as it would be after a jump forward.
    QTest::newRow("500 ms back") << -500 << true;
    QTest::newRow("501 ms back") << -501 << false;
    QTest::newRow("a minute back") << -60000 << false;
}

void TestClientFrames::staleness()
{
    QFETCH(int, ageMs);
    QFETCH(bool, kept);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0, 0, 0), Qt::UTC);
    int state = IVexor17Client::RadarBusy;
    bool add = true;
    useCachingHook(
            [this, &add](const QDateTime &time) {
                if (!add)
                    return;
                m_client->updateRoadObject(5, 1, 0, 10, 0, 4, time);
                m_client->updatePolygonStats(2, 1, 10, 5.5, 0, 3, 7.5, time);
            },
            &state);
    // Three frames with data at the start time make the radar busy.
    for (int i = 0; i < 3; ++i)
        m_client->onServerDataReceived(makeTimeHeader(1, 1, 2026, 8, 0, 0, 0) + "x");

    add = false;
    QSignalSpy objects(m_client, SIGNAL(roadObject(RoadObject)));
    QSignalSpy stats(m_client, SIGNAL(polygonStats(PolygonStats)));
    // The offset wraps within the day: -500 gives 07:59:59.500 on the same date.
    const QTime later = start.time().addMSecs(ageMs);
    m_client->onServerDataReceived(
            makeTimeHeader(1, 1, 2026, later.hour(), later.minute(), later.second(), later.msec())
            + "x");
    // The fourth frame drops stale entries before it re-emits, so a stale object and its polygon
    // give no signal.
    QCOMPARE(objects.count(), kept ? 1 : 0);
    QCOMPARE(stats.count(), kept ? 1 : 0);
    if (kept) {
        const RoadObject object = objects.first().at(0).value<RoadObject>();
        QCOMPARE(object.id, uchar(5));
        QCOMPARE(object.updated, start);
        const PolygonStats polygon = stats.first().at(0).value<PolygonStats>();
        QCOMPARE(polygon.polygonId, uchar(2));
        QCOMPARE(polygon.outgoing.passed, ushort(10));
        QCOMPARE(polygon.oncoming.avgSpeed, 7.5);
    }
}

// Tracing: ahead of the frame puts object 2 at +900, 600 ms past a frame at 300, so it goes, while
// object 3 at 0 is 300 ms away and stays. Clock back: a frame at -501 drops object 2 at 0 and
// keeps object 3 at -100. An invalid time is never stale: object 2 survives a frame 2000 ms on,
// object 3 does not.
void TestClientFrames::stalenessAmongFreshEntries_data()
{
    // Objects 2, 3, ... are cached in the first frames with their times
    // (offsets from the frame time; kNoTime for an invalid time); later
    // frames, at the given offsets from the first, refresh object 1 only.
    QTest::addColumn<QList<int>>("ages");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("one left behind") << QList<int>{ 0, -300 } << QList<int>{ 300 }
                                     << QList<int>{ 1, 2 };
    QTest::newRow("ahead of the frame") << QList<int>{ 900, 0 } << QList<int>{ 300 }
                                        << QList<int>{ 1, 3 };
    QTest::newRow("all within") << QList<int>{ -200, 200 } << QList<int>{ 250 }
                                << QList<int>{ 1, 2, 3 };
    QTest::newRow("clock back") << QList<int>{ 0, -100 } << QList<int>{ -501 }
                                << QList<int>{ 1, 3 };
    QTest::newRow("stale a frame later") << QList<int>{ -400, 0 } << QList<int>{ 50, 150 }
                                         << QList<int>{ 1, 3 };
    QTest::newRow("kept over frames") << QList<int>{ 0, 0 } << QList<int>{ 100, 200, 300, 500 }
                                      << QList<int>{ 1, 2, 3 };
    QTest::newRow("without a time") << QList<int>{ kNoTime, 0 } << QList<int>{ 100, 2000 }
                                    << QList<int>{ 1, 2 };
}

void TestClientFrames::stalenessAmongFreshEntries()
{
    QFETCH(QList<int>, ages);
    QFETCH(QList<int>, frames);
    QFETCH(QList<int>, kept);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0, 0, 0), Qt::UTC);
    int state = IVexor17Client::RadarBusy;
    bool first = true;
    useCachingHook(
            [this, &first, &ages](const QDateTime &time) {
                m_client->updateRoadObject(1, 1, 0, 10, 0, 4, time);
                if (!first)
                    return;
                for (int i = 0; i < ages.size(); ++i) {
                    const QDateTime updated =
                            ages.at(i) == kNoTime ? QDateTime() : time.addMSecs(ages.at(i));
                    m_client->updateRoadObject(uchar(2 + i), 1, 0, 10, 0, 4, updated);
                    m_client->updatePolygonStats(uchar(2 + i), 1, 10, 5.5, 0, 3, 7.5, updated);
                }
            },
            &state);
    // The header is built from the full date and time of the offset.
    const auto frameAt = [this, &start](int offsetMs) {
        const QDateTime time = start.addMSecs(offsetMs);
        const QTime t = time.time();
        const QDate d = time.date();
        m_client->onServerDataReceived(makeTimeHeader(d.day(), d.month(), d.year(), t.hour(),
                                                      t.minute(), t.second(), t.msec())
                                       + "x");
    };
    for (int i = 0; i < 3; ++i)
        frameAt(0);
    first = false;

    QList<int> objectIds;
    QList<int> polygonIds;
    QObject context;
    connect(m_client, &IVexor17Client::roadObject, &context,
            [&objectIds](RoadObject o) { objectIds << o.id; });
    connect(m_client, &IVexor17Client::polygonStats, &context,
            [&polygonIds](PolygonStats p) { polygonIds << p.polygonId; });
    // Only the signals of the last frame are kept for the comparison.
    for (int offset : frames) {
        objectIds.clear();
        polygonIds.clear();
        frameAt(offset);
    }
    QCOMPARE(objectIds, kept);
    QList<int> keptPolygons = kept;
    // Object 1 gets no polygon statistics, so it is dropped from the expected polygon ids.
    keptPolygons.removeAll(1);
    QCOMPARE(polygonIds, keptPolygons);
}

// Raw points are cleared on each frame and live only in the frame that adds them. Three working
// frames make the radar ready, so only the fourth emits its point.
void TestClientFrames::rawPointsLiveOneFrame()
{
    int state = IVexor17Client::RadarWorking;
    bool add = true;
    useCachingHook(
            [this, &add](const QDateTime &time) {
                if (add)
                    m_client->addRawRoadObject(9, -2.5, 30.0, 10.0, 400, time);
            },
            &state);
    QSignalSpy raw(m_client, SIGNAL(rawRoadObject(RawRoadObject)));
    feedStates({ 0, 0, 0, 0 });
    QCOMPARE(raw.count(), 1);
    const RawRoadObject point = raw.first().at(0).value<RawRoadObject>();
    QCOMPARE(point.id, uchar(9));
    // The fourth argument is given in degrees and stored as radians: 10 degrees becomes 10π/180.
    QCOMPARE(point.azimuth, 10.0 * M_PI / 180.0);
    QCOMPARE(point.amplitude, 400);
    add = false;
    feedStates({ 0 });
    QCOMPARE(raw.count(), 1);
}

// Road objects come out by ascending id, raw points in the order added, and polygons by ascending
// id, whatever the order of the updates.
void TestClientFrames::reemissionOrder()
{
    int state = IVexor17Client::RadarNoMessages;
    useCachingHook(
            [this](const QDateTime &time) {
                for (uchar id : { 9, 3, 7 })
                    m_client->updateRoadObject(id, 1, 0, id, 0, 4, time);
                for (uchar id : { 5, 1, 4 })
                    m_client->addRawRoadObject(id, 0, 10, 0, 0, time);
                for (uchar id : { 2, 0 })
                    m_client->updatePolygonStats(id, 0, 0, 0, 0, 0, 0, time);
            },
            &state);
    // One frame that fills the caches; the state it reports is 0, so nothing is emitted yet.
    feedStates({ 0 });
    // Ready now; the order of one frame's signals is checked below.
    state = IVexor17Client::RadarBusy;
    feedStates({ 0, 0, 0 });

    QStringList log;
    QObject context;
    connect(m_client, &IVexor17Client::roadObject, &context,
            [&log](RoadObject o) { log << QStringLiteral("object %1").arg(o.id); });
    connect(m_client, &IVexor17Client::rawRoadObject, &context,
            [&log](RawRoadObject o) { log << QStringLiteral("raw %1").arg(o.id); });
    connect(m_client, &IVexor17Client::polygonStats, &context,
            [&log](PolygonStats s) { log << QStringLiteral("polygon %1").arg(s.polygonId); });
    feedStates({ 0 });
    QCOMPARE(log,
             QStringList({ "object 3", "object 7", "object 9", "raw 5", "raw 1", "raw 4",
                           "polygon 0", "polygon 2" }));
}

// An object cached at 0 ms is re-emitted on each frame from 100 to 500 ms, five times, and is gone
// at 600 ms.
void TestClientFrames::reemittedUntilStale()
{
    const int state = IVexor17Client::RadarBusy;
    bool add = true;
    useCachingHook(
            [this, &add](const QDateTime &time) {
                if (add)
                    m_client->updateRoadObject(1, 1, 0, 10, 0, 4, time);
            },
            &state);
    for (int i = 0; i < 3; ++i)
        m_client->onServerDataReceived(makeTimeHeader(1, 1, 2026, 0, 0, 0, 0) + "x");
    add = false;
    QSignalSpy objects(m_client, SIGNAL(roadObject(RoadObject)));
    for (int ms = 100; ms <= 500; ms += 100)
        m_client->onServerDataReceived(makeTimeHeader(1, 1, 2026, 0, 0, 0, ms) + "x");
    QCOMPARE(objects.count(), 5);
    m_client->onServerDataReceived(makeTimeHeader(1, 1, 2026, 0, 0, 0, 600) + "x");
    QCOMPARE(objects.count(), 5);
}

// States that never make the client ready.
void TestClientFrames::nothingReemittedUnlessReady_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("no messages") << 0;
    QTest::newRow("wrong messages") << -1;
}

void TestClientFrames::nothingReemittedUnlessReady()
{
    QFETCH(int, state);
    useCachingHook(
            [this](const QDateTime &time) {
                m_client->updateRoadObject(1, 1, 0, 10, 0, 4, time);
                m_client->addRawRoadObject(1, 0, 10, 0, 0, time);
                m_client->updatePolygonStats(1, 0, 0, 0, 0, 0, 0, time);
            },
            &state);
    QSignalSpy objects(m_client, SIGNAL(roadObject(RoadObject)));
    QSignalSpy raw(m_client, SIGNAL(rawRoadObject(RawRoadObject)));
    QSignalSpy stats(m_client, SIGNAL(polygonStats(PolygonStats)));
    feedStates({ 0, 0, 0, 0, 0 });
    // Five frames in one of these states emit none of the three caches.
    QCOMPARE(objects.count() + raw.count() + stats.count(), 0);
}

// A lane set on an id that is not cached is ignored; a new object starts with lane 255; a later
// update keeps the lane it was given while its range and speed change.
void TestClientFrames::laneKeptByUpdates()
{
    const int state = IVexor17Client::RadarBusy;
    int frame = 0;
    useCachingHook(
            [this, &frame](const QDateTime &time) {
                ++frame;
                if (frame == 4) {
                    m_client->setRoadObjectLane(4, 2); // not cached yet: nothing
                    m_client->updateRoadObject(4, 1, 0, 10, 0, 4, time);
                } else if (frame == 5) {
                    m_client->setRoadObjectLane(4, 6);
                } else if (frame == 6) {
                    m_client->updateRoadObject(4, 2, 0, 12, 0, 4, time);
                }
            },
            &state);
    QSignalSpy objects(m_client, SIGNAL(roadObject(RoadObject)));
    feedStates({ 0, 0, 0 });
    QVERIFY(objects.isEmpty());
    feedStates({ 0 });
    QCOMPARE(objects.count(), 1);
    // Frame 4 created the object; its lane is the default 255, not the 2 set just before.
    QCOMPARE(objects.last().at(0).value<RoadObject>().lane, uchar(255));
    feedStates({ 0 });
    QCOMPARE(objects.count(), 2);
    QCOMPARE(objects.last().at(0).value<RoadObject>().lane, uchar(6));
    feedStates({ 0 });
    QCOMPARE(objects.count(), 3);
    const RoadObject object = objects.last().at(0).value<RoadObject>();
    QCOMPARE(object.lane, uchar(6));
    QCOMPARE(object.rangeX, 12.0);
    QCOMPARE(object.speedX, 2.0);
}

// Every frame counts as received; only frames for which the hook calls countValidFrame count as
// valid; resetStatistics sets both to zero.
void TestClientFrames::counters()
{
    m_client->setFrameHook([this](const QDateTime &, const QByteArray &payload) {
        if (payload == "valid")
            m_client->countValidFrame();
        return 0;
    });
    m_client->onServerDataReceived("valid");
    m_client->onServerDataReceived("bad");
    m_client->onServerDataReceived("valid");
    QCOMPARE(m_client->framesReceivedCount(), qulonglong(3));
    QCOMPARE(m_client->framesValidCount(), qulonglong(2));
    m_client->resetStatistics();
    QCOMPARE(m_client->framesReceivedCount(), qulonglong(0));
    QCOMPARE(m_client->framesValidCount(), qulonglong(0));
}

// A fixed seed makes the 2000 messages the same on every run.
void TestClientFrames::arbitraryBytes()
{
    // Any bytes are taken as a frame; none may crash the client or leave a
    // header time that is not UTC.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 2000; ++i) {
        QByteArray message(length(random), '\0');
        for (char &c : message)
            c = char(byte(random));
        // Every third message gets the header marker, so random dates go down the header path.
        if (i % 3 == 0 && message.size() >= 3) {
            message[0] = '#';
            message[1] = 'D';
            message[2] = 'T';
        }
        m_client->onServerDataReceived(message);
    }
    QCOMPARE(m_client->framesReceivedCount(), qulonglong(2000));
    for (const QDateTime &time : m_client->frameTimes())
        QVERIFY(time.isValid() && time.timeSpec() == Qt::UTC);
    // No payload is longer than the longest message.
    for (int i = 0; i < m_client->payloads().size(); ++i)
        QVERIFY(m_client->payloads().at(i).size() <= 40);
}

void TestClientFrames::cachesAcrossFrames_data()
{
    // Per frame, 100 ms apart: the object ids updated, in this order (an id
    // followed by "L" also gets lane frame % 9), the raw point ids, the
    // polygon ids.
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("raw");
    QTest::addColumn<QStringList>("polygons");

    QTest::newRow("ids out of order")
            << QStringList{ "200 3 77 0 64" } << QStringList{ "5 1 4" }
            << QStringList{ "9 2 15 0" };
    QTest::newRow("repeated ids in a frame")
            << QStringList{ "5 9 5 5 9" } << QStringList{ "7 7 7" } << QStringList{ "3 3" };
    // The lowest and highest ids, added, updated and raw, across four frames in differing orders.
    QTest::newRow("ids 0 and 255")
            << QStringList{ "255 0", "0", "255", "" } << QStringList{ "255 0", "0", "", "255" }
            << QStringList{ "255 0", "", "0", "255" };
    QTest::newRow("ids at the edges of 64")
            << QStringList{ "63 64 127 128 191 192 1 254" } << QStringList{ "" }
            << QStringList{ "128 127" };
    QStringList every;
    for (int id = 255; id >= 0; --id)
        every << QString::number(id);
    QTest::newRow("every id, descending")
            << QStringList{ every.join(QLatin1Char(' ')), "17" }
            << QStringList{ every.join(QLatin1Char(' ')), "3" }
            << QStringList{ every.join(QLatin1Char(' ')), "" };
    QTest::newRow("raw points fewer, none, then more")
            << QStringList{ "1", "", "", "", "" }
            << QStringList{ "1 2 3 4", "9", "", "6 5 4 3 2 1", "8 8" }
            << QStringList{ "", "", "", "", "" };
    // 9L at frame 1 and 11L at frame 2 name ids not cached, so they change nothing; 2L and 4L set
    // lanes 1 and 2 on cached objects.
    QTest::newRow("lanes on cached and new ids")
            << QStringList{ "4 2", "2L 4 9L", "4L 11L" } << QStringList{ "", "", "" }
            << QStringList{ "", "", "" };
}

void TestClientFrames::cachesAcrossFrames()
{
    QFETCH(QStringList, objects);
    QFETCH(QStringList, raw);
    QFETCH(QStringList, polygons);
    // All three lists must have one entry per frame.
    QVERIFY(objects.size() == raw.size() && raw.size() == polygons.size());

    const int state = IVexor17Client::RadarBusy;
    // -1 keeps the priming frames below from adding anything.
    int frame = -1;
    const QDateTime start(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
    useCachingHook(
            [&](const QDateTime &time) {
                if (frame < 0)
                    return;
                const QStringList items =
                        objects.at(frame).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (int k = 0; k < items.size(); ++k) {
                    const bool lane = items.at(k).endsWith(QLatin1Char('L'));
                    const uchar id = uchar(items.at(k).chopped(lane ? 1 : 0).toInt());
                    if (lane)
                        m_client->setRoadObjectLane(id, uchar(frame % 9));
                    else
                        m_client->updateRoadObject(id, 1, 0, updateValue(frame, k, id), 0, 4,
                                                   time);
                }
                const QList<int> rawIds = idsOf(raw.at(frame));
                for (int k = 0; k < rawIds.size(); ++k)
                    m_client->addRawRoadObject(uchar(rawIds.at(k)), 0,
                                               updateValue(frame, k, rawIds.at(k)), 0, 0, time);
                const QList<int> polygonIds = idsOf(polygons.at(frame));
                for (int k = 0; k < polygonIds.size(); ++k)
                    m_client->updatePolygonStats(uchar(polygonIds.at(k)), 0, 0,
                                                 updateValue(frame, k, polygonIds.at(k)), 0, 0, 0,
                                                 time);
            },
            &state);
    // Ready first, with nothing cached.
    feedStates({ 0, 0, 0 });

    QStringList log;
    QObject context;
    connect(m_client, &IVexor17Client::roadObject, &context,
            [&log](const RoadObject &o) { log << describeObject(o); });
    connect(m_client, &IVexor17Client::rawRoadObject, &context,
            [&log](const RawRoadObject &o) { log << describeRaw(o); });
    connect(m_client, &IVexor17Client::polygonStats, &context,
            [&log](const PolygonStats &s) { log << describePolygon(s); });

    // What the caches must hold: the last update of each id, kept across
    // frames (all within 500 ms), emitted by ascending id; the raw points of
    // the frame in arrival order.
    QMap<int, RoadObject> expectedObjects;
    QMap<int, PolygonStats> expectedPolygons;
    for (frame = 0; frame < objects.size(); ++frame) {
        const QDateTime time = start.addMSecs(100 * frame);
        QStringList expected;
        const QStringList items = objects.at(frame).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int k = 0; k < items.size(); ++k) {
            const bool lane = items.at(k).endsWith(QLatin1Char('L'));
            const int id = items.at(k).chopped(lane ? 1 : 0).toInt();
            if (lane) {
                // A lane is set only on an id already cached, as in the client.
                if (expectedObjects.contains(id))
                    expectedObjects[id].lane = uchar(frame % 9);
            } else if (expectedObjects.contains(id)) {
                expectedObjects[id].update(1, 0, updateValue(frame, k, id), 0, 4, time);
            } else {
                expectedObjects.insert(
                        id, RoadObject(uchar(id), 1, 0, updateValue(frame, k, id), 0, 4, time));
            }
        }
        const QList<int> polygonIds = idsOf(polygons.at(frame));
        for (int k = 0; k < polygonIds.size(); ++k) {
            PolygonStats stats;
            stats.polygonId = uchar(polygonIds.at(k));
            stats.outgoing.avgSpeed = updateValue(frame, k, polygonIds.at(k));
            stats.updated = time;
            expectedPolygons.insert(polygonIds.at(k), stats);
        }
        for (const RoadObject &o : qAsConst(expectedObjects))
            expected << describeObject(o);
        const QList<int> rawIds = idsOf(raw.at(frame));
        for (int k = 0; k < rawIds.size(); ++k) {
            expected << describeRaw(RawRoadObject(uchar(rawIds.at(k)), 0,
                                                  updateValue(frame, k, rawIds.at(k)), 0, 0,
                                                  time));
        }
        for (const PolygonStats &p : qAsConst(expectedPolygons))
            expected << describePolygon(p);

        log.clear();
        // Frames lie 100 ms apart, at most five of them, so no entry reaches 500 ms and none goes
        // stale.
        m_client->onServerDataReceived(makeTimeHeader(1, 5, 2026, 8, 0, 0, 100 * frame) + "x");
        QCOMPARE(log, expected);
    }
}

// The nested frame comes in during the first emission of the named cache.
void TestClientFrames::frameInsideReemission_data()
{
    // The signal during whose first emission a receiver lets the next frame
    // in (as a nested event loop would).
    QTest::addColumn<QString>("signal");
    QTest::newRow("road object") << "object";
    QTest::newRow("raw point") << "raw";
    QTest::newRow("polygon statistics") << "polygon";
}

void TestClientFrames::frameInsideReemission()
{
    QFETCH(QString, signal);

    // Frame 0 caches objects 1 and 2, raw points 6 and 5 and polygons 3 and
    // 4; frame 1, nested in frame 0's re-emission, changes every value and
    // drops a raw point. Frame 0's re-emission of that cache goes on with
    // its own values.
    const int state = IVexor17Client::RadarBusy;
    int frame = -1;
    useCachingHook(
            [&](const QDateTime &time) {
                if (frame < 0)
                    return;
                const double v = 10.0 * (frame + 1);
                m_client->updateRoadObject(2, 1, 0, v + 2, 0, 4, time);
                m_client->updateRoadObject(1, 1, 0, v + 1, 0, 4, time);
                m_client->addRawRoadObject(6, 0, v + 6, 0, 0, time);
                if (frame == 0)
                    m_client->addRawRoadObject(5, 0, v + 5, 0, 0, time);
                m_client->updatePolygonStats(4, 0, 0, v + 4, 0, 0, 0, time);
                m_client->updatePolygonStats(3, 0, 0, v + 3, 0, 0, 0, time);
            },
            &state);
    feedStates({ 0, 0, 0 });

    QStringList log;
    bool nested = false;
    // Runs only once, so the nested frame's own signals do not nest again.
    const auto nest = [&] {
        if (nested)
            return;
        nested = true;
        frame = 1;
        m_client->onServerDataReceived(makeTimeHeader(1, 5, 2026, 8, 0, 0, 100) + "x");
    };
    QObject context;
    connect(m_client, &IVexor17Client::roadObject, &context, [&](const RoadObject &o) {
        log << QStringLiteral("object %1 x %2").arg(o.id).arg(o.rangeX);
        if (signal == QLatin1String("object"))
            nest();
    });
    connect(m_client, &IVexor17Client::rawRoadObject, &context, [&](const RawRoadObject &o) {
        log << QStringLiteral("raw %1 range %2").arg(o.id).arg(o.range);
        if (signal == QLatin1String("raw"))
            nest();
    });
    connect(m_client, &IVexor17Client::polygonStats, &context, [&](const PolygonStats &s) {
        log << QStringLiteral("polygon %1 speed %2").arg(s.polygonId).arg(s.outgoing.avgSpeed);
        if (signal == QLatin1String("polygon"))
            nest();
    });

    frame = 0;
    m_client->onServerDataReceived(makeTimeHeader(1, 5, 2026, 8, 0, 0, 0) + "x");
    QVERIFY(nested);

    // Each cache is copied as its emission starts: the caches emitted after
    // the nested frame show its values.
    const QList<QStringList> outer{ { "object 1 x 11", "object 2 x 12" },
                                    { "raw 6 range 16", "raw 5 range 15" },
                                    { "polygon 3 speed 13", "polygon 4 speed 14" } };
    const QList<QStringList> inner{ { "object 1 x 21", "object 2 x 22" },
                                    { "raw 6 range 26" },
                                    { "polygon 3 speed 23", "polygon 4 speed 24" } };
    // Tracing raw: objects 11 and 12, raw 6 at 16, then the whole nested frame (objects 21 and 22,
    // raw 26, polygons 23 and 24), then raw 5 at 15 from the outer copy, then polygons 23 and 24,
    // since that cache is copied only when its emission starts.
    const int nestedIn = signal == QLatin1String("object") ? 0
            : signal == QLatin1String("raw")               ? 1
                                                           : 2;
    QStringList expected;
    for (int cache = 0; cache < nestedIn; ++cache)
        expected += outer.at(cache);
    expected << outer.at(nestedIn).first();
    for (const QStringList &block : inner)
        expected += block;
    expected += outer.at(nestedIn).mid(1);
    for (int cache = nestedIn + 1; cache < inner.size(); ++cache)
        expected += inner.at(cache);
    QCOMPARE(log, expected);

    // The next frame finds what the nested frame left.
    log.clear();
    frame = -1;
    m_client->onServerDataReceived(makeTimeHeader(1, 5, 2026, 8, 0, 0, 200) + "x");
    // The nested frame's values stay cached and are still fresh 100 ms later; its raw points are
    // gone, since raw points are cleared on each frame.
    QCOMPARE(log, (QStringList{ "object 1 x 21", "object 2 x 22", "polygon 3 speed 23",
                                "polygon 4 speed 24" }));
}

// Runs once before the first test, so that every cleanup can check for recorded warnings.
void TestClientFrames::initTestCase()
{
    ConnectWarnings::install();
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestClientFrames)
#include "tst_clientframes.moc"
