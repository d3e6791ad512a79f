// Frame decoding: every record kind in both variants, the frame's result,
// staleness and the order of a frame's signals.

#include "connectwarnings.h"
#include "clienttestkit.h"
#include "fakeradarserver.h"
#include "protocoltestutils.h"
#include "signalrecorder.h"

#include <QtTest>

#include <cmath>

using namespace ClientTestKit;

namespace {

// Every test frame uses this header time. Decoded records must carry it in updated, and
// signalOrder checks its ISO form with milliseconds.
const QDateTime kFrameTime(QDate(2026, 3, 14), QTime(15, 9, 26, 535), Qt::UTC);

// Packs raw, unscaled field values into an object word; objectRecord_data lists the decoded values
// they must produce.
quint64 objectWord(int id, int length, int speedY, int speedX, int rangeY, int rangeX)
{
    quint64 w = 0;
    w = withBits(w, 63, 58, quint64(id));
    w = withBits(w, 57, 50, quint64(length));
    w = withBits(w, 49, 39, quint64(speedY));
    w = withBits(w, 38, 28, quint64(speedX));
    w = withBits(w, 27, 14, quint64(rangeY));
    return withBits(w, 13, 0, quint64(rangeX));
}

// Bits 31..24 are filled rather than left zero, so the tests run with those bits set.
quint64 rawWord(int id, int amplitude, int radialSpeed, int azimuth, int range)
{
    quint64 w = 0;
    w = withBits(w, 63, 57, quint64(id));
    w = withBits(w, 56, 47, quint64(amplitude));
    w = withBits(w, 46, 32, quint64(radialSpeed));
    w = withBits(w, 31, 24, 0xA5); // not used
    w = withBits(w, 23, 14, quint64(azimuth));
    return withBits(w, 13, 0, quint64(range));
}

// The oncoming direction fills the upper 32 bits and the outgoing the lower, each as speed,
// present and passed fields.
quint64 polygonWord(int onSpeed, int onPresent, int onPassed, int outSpeed, int outPresent,
                    int outPassed)
{
    quint64 w = 0;
    w = withBits(w, 63, 54, quint64(onSpeed));
    w = withBits(w, 53, 48, quint64(onPresent));
    w = withBits(w, 47, 32, quint64(onPassed));
    w = withBits(w, 31, 22, quint64(outSpeed));
    w = withBits(w, 21, 16, quint64(outPresent));
    return withBits(w, 15, 0, quint64(outPassed));
}

// A frame holding this record with a number different from the last one makes decode return 2.
QByteArray cycleRecord(int variant, quint32 cycle)
{
    return record(variantId(variant, 0x601), cycleWord(cycle));
}

// A record with `dlc` data bytes of an id.
QByteArray shortRecord(ushort id, int dlc)
{
    QByteArray bytes;
    bytes.append(char(id >> 8));
    bytes.append(char(id & 0xFF));
    bytes.append(char(dlc));
    bytes.append(QByteArray(dlc, '\x01'));
    return bytes;
}

// What a recorder holds of a frame's values, one line per value.
QStringList recordedValues(const SignalRecorder &recorder)
{
    QStringList lines;
    for (const RoadObject &o : recorder.objects)
        lines << QStringLiteral("object %1 lane %2 x %3 y %4 vx %5 vy %6 length %7")
                         .arg(o.id)
                         .arg(o.lane)
                         .arg(o.rangeX)
                         .arg(o.rangeY)
                         .arg(o.speedX)
                         .arg(o.speedY)
                         .arg(o.length);
    for (const RawRoadObject &r : recorder.rawObjects)
        lines << QStringLiteral("raw %1 range %2 azimuth %3 speed %4 amplitude %5")
                         .arg(r.id)
                         .arg(r.range)
                         .arg(r.azimuth)
                         .arg(r.radialSpeed)
                         .arg(r.amplitude);
    for (const PolygonStats &p : recorder.polygons)
        lines << QStringLiteral("polygon %1 out %2 %3 %4 on %5 %6 %7")
                         .arg(p.polygonId)
                         .arg(p.outgoing.present)
                         .arg(p.outgoing.passed)
                         .arg(p.outgoing.avgSpeed)
                         .arg(p.oncoming.present)
                         .arg(p.oncoming.passed)
                         .arg(p.oncoming.avgSpeed);
    return lines;
}

// Absolute tolerance, because the expected values are decimal steps that binary doubles only
// approximate.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

} // namespace

// Most tests decode through a probe with no socket. signalOrder and the acknowledgement tests
// create their own FakeRadarServer, so the class holds no shared server.
class tst_FrameDecoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void objectRecord_data();
    void objectRecord();
    void laneRecord_data();
    void laneRecord();
    void rawRecord_data();
    void rawRecord();
    void polygonRecord_data();
    void polygonRecord();
    void uptime_data();
    void uptime();
    void cycleNumber_data();
    void cycleNumber();
    void frameResult_data();
    void frameResult();
    void failedFrameKeepsEarlierRecords_data();
    void failedFrameKeepsEarlierRecords();
    void failedFrameKeepsCycleNumber();
    void staleness_data();
    void staleness();
    void rawPointsLiveOneFrame();
    void noReEmissionWhileNotReady();
    void signalOrder_data();
    void signalOrder();
    void acknowledgements_data();
    void acknowledgements();
    void acknowledgementsOnlyInFlight_data();
    void acknowledgementsOnlyInFlight();
    void damagedPayloads_data();
    void damagedPayloads();
    void framesCutShort_data();
    void framesCutShort();
    void frameInsideReceiver();

private:
    // Three frames with advancing cycle numbers: the radar state becomes
    // working. Returns the last cycle number sent.
    quint32 makeWorking(ProtocolProbeAccess *probe, int variant, const QDateTime &time);
};

// Sends cycles 101, 102 and 103 in three frames and returns 103, so callers send cycle + 1 to get
// an advancing frame. A failed check can only warn here, because QVERIFY returns from the function
// and this one must return a value.
quint32 tst_FrameDecoding::makeWorking(ProtocolProbeAccess *probe, int variant,
                                       const QDateTime &time)
{
    QSignalSpy stateSpy(probe->client(), SIGNAL(radarStateChanged(int)));
    quint32 cycle = 100;
    for (int i = 0; i < 3; ++i)
        probe->receive(withTimeHeader(time, cycleRecord(variant, ++cycle)));
    if (stateSpy.size() != 1 || stateSpy.at(0).at(0).toInt() != 2)
        qWarning("radar state did not become working");
    return cycle;
}

// Speeds decode as (field - 1024) × 0.1, ranges as (field - 8192) × 0.064, and length as field ×
// 0.2. In the mixed row speedX 1300 gives 27.6 and speedY 1000 gives -2.4. rangeX 9000 gives 808 ×
// 0.064 = 51.712, and length 23 gives 4.6.
void tst_FrameDecoding::objectRecord_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<quint64>("word");
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("speedX");
    QTest::addColumn<double>("speedY");
    QTest::addColumn<double>("rangeX");
    QTest::addColumn<double>("rangeY");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: zero speeds, lowest range, longest", n)
                << v << objectWord(5, 255, 1024, 1024, 8192, 0) << 5 << 51.0 << 0.0 << 0.0
                << -524.288 << 0.0;
        QTest::addRow("%s: lowest fields", n) << v << objectWord(0, 0, 0, 0, 0, 0) << 0 << 0.0
                                              << -102.4 << -102.4 << -524.288 << -524.288;
        QTest::addRow("%s: highest fields", n)
                << v << objectWord(63, 255, 2047, 2047, 16383, 16383) << 63 << 51.0 << 102.3
                << 102.3 << 524.224 << 524.224;
        QTest::addRow("%s: mixed", n) << v << objectWord(17, 23, 1000, 1300, 8200, 9000) << 17
                                      << 4.6 << 27.6 << -2.4 << 51.712 << 0.512;
    }
}

// With no lane record the object's lane is 255, and its updated time is the frame's header time.
void tst_FrameDecoding::objectRecord()
{
    QFETCH(int, variant);
    QFETCH(quint64, word);

    const auto probe = makeProbe(variant);
    const quint32 cycle = makeWorking(probe.get(), variant, kFrameTime);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));

    // The object record is taken from the first object id of the variant;
    // any id in the range decodes the same.
    probe->receive(withTimeHeader(
            kFrameTime, cycleRecord(variant, cycle + 1) + record(variantId(variant, 0x62A), word)));
    QCOMPARE(recorder.objects.size(), 1);
    const RoadObject &o = recorder.objects.first();
    QTEST(int(o.id), "id");
    QFETCH(double, length);
    QFETCH(double, speedX);
    QFETCH(double, speedY);
    QFETCH(double, rangeX);
    QFETCH(double, rangeY);
    QVERIFY2(near(o.length, length), qPrintable(QString::number(o.length)));
    QVERIFY2(near(o.speedX, speedX), qPrintable(QString::number(o.speedX)));
    QVERIFY2(near(o.speedY, speedY), qPrintable(QString::number(o.speedY)));
    QVERIFY2(near(o.rangeX, rangeX), qPrintable(QString::number(o.rangeX)));
    QVERIFY2(near(o.rangeY, rangeY), qPrintable(QString::number(o.rangeY)));
    QCOMPARE(int(o.lane), 255);
    QCOMPARE(o.updated, kFrameTime);
}

// Lane field values 0 to 8 are taken as lanes; 9 up to 15 mean no lane and decode as 255.
void tst_FrameDecoding::laneRecord_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("laneField");
    QTest::addColumn<int>("lane");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: lane 0", n) << v << 0 << 0;
        QTest::addRow("%s: lane 8", n) << v << 8 << 8;
        QTest::addRow("%s: 9 is no lane", n) << v << 9 << 255;
        QTest::addRow("%s: 12 is no lane", n) << v << 12 << 255;
        QTest::addRow("%s: 15 is no lane", n) << v << 15 << 255;
    }
}

void tst_FrameDecoding::laneRecord()
{
    QFETCH(int, variant);
    QFETCH(int, laneField);
    QFETCH(int, lane);

    const auto probe = makeProbe(variant);
    quint32 cycle = makeWorking(probe.get(), variant, kFrameTime);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));

    const QByteArray object =
            record(variantId(variant, 0x610), objectWord(9, 20, 1024, 1100, 8192, 9000));
    // Lane bits beyond W[3:0] are not read.
    const quint64 laneWord = withBits(withBits(~quint64(0), 63, 58, 9), 3, 0, quint64(laneField));
    const QByteArray laneRec = record(variantId(variant, 0x54F), laneWord);
    // A lane for an object that is not cached changes nothing and succeeds.
    const QByteArray strayLane = record(variantId(variant, 0x510), withBits(0, 63, 58, 40) | 3);

    // The lane record follows the object in the same frame and still sets that object's reported
    // lane. The stray lane for id 40 does not fail the frame, so the result is 2.
    QCOMPARE(
            probe->decode(kFrameTime, cycleRecord(variant, ++cycle) + object + laneRec + strayLane),
            2);
    QCOMPARE(recorder.objects.size(), 1);
    QCOMPARE(int(recorder.objects.first().id), 9);
    QCOMPARE(int(recorder.objects.first().lane), lane);

    // A later object record keeps the lane.
    recorder.clear();
    QCOMPARE(probe->decode(kFrameTime, cycleRecord(variant, ++cycle) + object), 2);
    QCOMPARE(recorder.objects.size(), 1);
    QCOMPARE(int(recorder.objects.first().lane), lane);
}

void tst_FrameDecoding::rawRecord_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<quint64>("word");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<double>("radialSpeed");
    QTest::addColumn<double>("azimuthDeg");
    QTest::addColumn<double>("range");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: lowest fields", n)
                << v << rawWord(0, 0, 0, 0, 0) << 0 << 0 << -163.84 << -51.2 << -524.288;
        QTest::addRow("%s: zero points", n)
                << v << rawWord(64, 1, 16384, 512, 8192) << 64 << 100 << 0.0 << 0.0 << 0.0;
        QTest::addRow("%s: highest fields", n) << v << rawWord(127, 1023, 32767, 1023, 16383) << 127
                                               << 102300 << 163.83 << 51.1 << 524.224;
    }
}

void tst_FrameDecoding::rawRecord()
{
    QFETCH(int, variant);
    QFETCH(quint64, word);

    const auto probe = makeProbe(variant);
    const quint32 cycle = makeWorking(probe.get(), variant, kFrameTime);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));

    probe->receive(withTimeHeader(
            kFrameTime, cycleRecord(variant, cycle + 1) + record(variantId(variant, 0x78F), word)));
    QCOMPARE(recorder.rawObjects.size(), 1);
    const RawRoadObject &r = recorder.rawObjects.first();
    QTEST(int(r.id), "id");
    QTEST(r.amplitude, "amplitude");
    QFETCH(double, radialSpeed);
    QFETCH(double, azimuthDeg);
    QFETCH(double, range);
    QVERIFY2(near(r.radialSpeed, radialSpeed), qPrintable(QString::number(r.radialSpeed)));
    // The decoded azimuth is in radians; the table's degrees are converted here.
    QVERIFY2(near(r.azimuth, azimuthDeg * M_PI / 180.0), qPrintable(QString::number(r.azimuth)));
    QVERIFY2(near(r.range, range), qPrintable(QString::number(r.range)));
    QCOMPARE(r.updated, kFrameTime);
}

// Speeds decode as field × 0.1 with no offset: 250 gives 25.0 and 133 gives 13.3. Present and
// passed counts pass through unchanged.
void tst_FrameDecoding::polygonRecord_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("polygon");
    QTest::addColumn<quint64>("word");
    QTest::addColumn<double>("onSpeed");
    QTest::addColumn<int>("onPresent");
    QTest::addColumn<int>("onPassed");
    QTest::addColumn<double>("outSpeed");
    QTest::addColumn<int>("outPresent");
    QTest::addColumn<int>("outPassed");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: polygon 0, zero", n)
                << v << 0 << polygonWord(0, 0, 0, 0, 0, 0) << 0.0 << 0 << 0 << 0.0 << 0 << 0;
        QTest::addRow("%s: polygon 15, highest", n)
                << v << 15 << polygonWord(1023, 63, 65535, 1023, 63, 65535) << 102.3 << 63 << 65535
                << 102.3 << 63 << 65535;
        QTest::addRow("%s: polygon 6, directions apart", n)
                << v << 6 << polygonWord(250, 3, 1200, 133, 7, 4000) << 25.0 << 3 << 1200 << 13.3
                << 7 << 4000;
    }
}

void tst_FrameDecoding::polygonRecord()
{
    QFETCH(int, variant);
    QFETCH(int, polygon);
    QFETCH(quint64, word);

    const auto probe = makeProbe(variant);
    const quint32 cycle = makeWorking(probe.get(), variant, kFrameTime);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));

    // Record id 0x6D0 + n carries polygon n, so polygon 15 uses 0x6DF.
    probe->receive(
            withTimeHeader(kFrameTime,
                           cycleRecord(variant, cycle + 1)
                                   + record(variantId(variant, ushort(0x6D0 + polygon)), word)));
    QCOMPARE(recorder.polygons.size(), 1);
    const PolygonStats &p = recorder.polygons.first();
    QCOMPARE(int(p.polygonId), polygon);
    QFETCH(double, onSpeed);
    QFETCH(double, outSpeed);
    QVERIFY(near(p.oncoming.avgSpeed, onSpeed));
    QTEST(int(p.oncoming.present), "onPresent");
    QTEST(int(p.oncoming.passed), "onPassed");
    QVERIFY(near(p.outgoing.avgSpeed, outSpeed));
    QTEST(int(p.outgoing.present), "outPresent");
    QTEST(int(p.outgoing.passed), "outPassed");
    QCOMPARE(p.updated, kFrameTime);
}

// Milliseconds split into days, hours, minutes, seconds and ms. 90061001 = 86400000 + 3600000 +
// 60000 + 1000 + 1, and 4294967295 gives 49 d, 17 h, 2 min, 47 s, 295 ms.
void tst_FrameDecoding::uptime_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<quint32>("milliseconds");
    QTest::addColumn<QString>("expected");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: zero", n) << v << quint32(0) << "uptimeInfo(0,0,0,0,0)";
        QTest::addRow("%s: 1d 1h 1m 1s 1ms", n)
                << v << quint32(90061001) << "uptimeInfo(1,1,1,1,1)";
        QTest::addRow("%s: just below a day", n)
                << v << quint32(86399999) << "uptimeInfo(0,23,59,59,999)";
        QTest::addRow("%s: largest", n) << v << quint32(0xFFFFFFFF) << "uptimeInfo(49,17,2,47,295)";
    }
}

void tst_FrameDecoding::uptime()
{
    QFETCH(int, variant);
    QFETCH(quint32, milliseconds);
    QFETCH(QString, expected);

    const auto probe = makeProbe(variant);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    // W[31:0] is not read.
    const quint64 word = (quint64(milliseconds) << 32) | 0xDEADBEEF;
    // A lone uptime record with no cycle record gives result 1.
    QCOMPARE(probe->decode(kFrameTime, record(variantId(variant, 0x600), word)), 1);
    QCOMPARE(recorder.events({ "uptimeInfo" }), QStringList{ expected });
}

void tst_FrameDecoding::cycleNumber_data()
{
    QTest::addColumn<int>("variant");
    for (int v = 0; v <= 1; ++v)
        QTest::addRow("%s", variantName(v)) << v;
}

// The first record sets its low 32 bits yet still reports 4294967295, with result 2. The same
// number again gives 1. Then 0 counts as a change and gives 2. cycleNumber is emitted for all
// three, changed or not.
void tst_FrameDecoding::cycleNumber()
{
    QFETCH(int, variant);
    const auto probe = makeProbe(variant);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));

    const quint64 lowBitsSet = 0xFFFFFFFF;
    QCOMPARE(probe->decode(kFrameTime,
                           record(variantId(variant, 0x601), cycleWord(0xFFFFFFFF) | lowBitsSet)),
             2);
    QCOMPARE(probe->decode(kFrameTime, record(variantId(variant, 0x601), cycleWord(0xFFFFFFFF))),
             1);
    QCOMPARE(probe->decode(kFrameTime, record(variantId(variant, 0x601), cycleWord(0))), 2);
    QCOMPARE(recorder.events({ "cycleNumber" }),
             (QStringList{ "cycleNumber(4294967295)", "cycleNumber(4294967295)",
                           "cycleNumber(0)" }));
}

// Results are -1 for a failed frame, 0 for no CAN record, 1 when the cycle number is absent or
// unchanged, and 2 when it changed. A known kind with the wrong data length, an unknown id, or one
// reply key twice in a frame fails the whole frame. A tail too short for a record is ignored. A
// dlc of 9 ends the reading without failing, and the records before it still count.
void tst_FrameDecoding::frameResult_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("result");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        const QByteArray ackDone = ack(variantId(v, 0x4F0), 0);
        const QByteArray cycle5 = cycleRecord(v, 5);
        const QByteArray object = record(variantId(v, 0x610), objectWord(1, 1, 1, 1, 1, 1));

        QTest::addRow("%s: empty", n) << v << QByteArray() << 0;
        QTest::addRow("%s: acknowledgements only", n) << v << ackDone + ackDone << 0;
        // Two bytes are shorter than an id and length, so they are skipped like a truncated tail.
        QTest::addRow("%s: unparsable bytes only", n) << v << hex("0601") << 0;
        QTest::addRow("%s: cycle advanced", n) << v << cycle5 << 2;
        // A fresh probe behaves as if its last cycle number were 0, so cycle 0 is unchanged.
        QTest::addRow("%s: cycle unchanged", n) << v << cycleRecord(v, 0) << 1;
        QTest::addRow("%s: records without cycle", n) << v << object << 1;
        QTest::addRow("%s: acks and records", n) << v << ackDone + object + ackDone + cycle5 << 2;
        // Id 0x3FF with 8 data bytes is passed over, but the same id with a dlc of 0 fails the
        // frame.
        QTest::addRow("%s: ignored id", n) << v << record(variantId(v, 0x3FF), ~quint64(0)) << 1;
        QTest::addRow("%s: ignored id, dlc 0", n) << v << shortRecord(variantId(v, 0x3FF), 0) << -1;
        QTest::addRow("%s: unknown id", n) << v << cycle5 + record(0x123, 0) << -1;
        QTest::addRow("%s: object, dlc 7", n) << v << shortRecord(variantId(v, 0x610), 7) << -1;
        QTest::addRow("%s: lane, dlc 1", n) << v << shortRecord(variantId(v, 0x510), 1) << -1;
        QTest::addRow("%s: raw, dlc 0", n) << v << shortRecord(variantId(v, 0x710), 0) << -1;
        QTest::addRow("%s: polygon, dlc 6", n) << v << shortRecord(variantId(v, 0x6DF), 6) << -1;
        QTest::addRow("%s: uptime, dlc 4", n) << v << shortRecord(variantId(v, 0x600), 4) << -1;
        QTest::addRow("%s: cycle, dlc 4", n) << v << shortRecord(variantId(v, 0x601), 4) << -1;
        QTest::addRow("%s: reply, dlc 2", n) << v << shortRecord(variantId(v, 0x500), 2) << -1;
        QTest::addRow("%s: duplicate reply key", n)
                << v << reply(v, 128) + cycle5 + reply(v, 128, quint64(1) << 40) << -1;
        QTest::addRow("%s: distinct reply keys", n) << v << reply(v, 128) + reply(v, 144) << 1;
        QTest::addRow("%s: truncated tail ignored", n) << v << cycle5 + cycle5.left(7) << 2;
        QTest::addRow("%s: dlc 9 ends the records", n)
                << v << cycle5 + hex("12340901020304050607080900") << 2;
        QTest::addRow("%s: one past the object range", n)
                << v << record(variantId(v, 0x650), 0) << -1;
        QTest::addRow("%s: one past the raw range", n) << v << record(variantId(v, 0x790), 0) << -1;
    }
    // In variant W acknowledgements use the converted id, so the bytes 04 F0 there name an unknown
    // record.
    QTest::newRow("T: 04 F0 00 00 is an acknowledgement") << 0 << hex("04F00000") << 0;
    QTest::newRow("W: 04 F0 00 00 is an unknown record") << 1 << hex("04F00000") << -1;
}

// frameFinished is emitted exactly once per payload, empty and failed ones included.
void tst_FrameDecoding::frameResult()
{
    QFETCH(int, variant);
    QFETCH(QByteArray, payload);
    QFETCH(int, result);

    const auto probe = makeProbe(variant);
    QSignalSpy finished(probe->client(), SIGNAL(frameFinished()));
    QCOMPARE(probe->decode(kFrameTime, payload), result);
    QCOMPARE(finished.size(), 1);
    // Every frame but a failed one counts as valid.
    QCOMPARE(probe->validFrames(), qulonglong(result == -1 ? 0 : 1));
}

void tst_FrameDecoding::failedFrameKeepsEarlierRecords_data()
{
    QTest::addColumn<int>("variant");
    for (int v = 0; v <= 1; ++v)
        QTest::addRow("%s", variantName(v)) << v;
}

// Records are emitted as they are decoded. Object 1, before the unknown id 0x7FE, is reported;
// object 2, after it, is not; frameFinished still follows.
void tst_FrameDecoding::failedFrameKeepsEarlierRecords()
{
    QFETCH(int, variant);
    const auto probe = makeProbe(variant);
    const quint32 cycle = makeWorking(probe.get(), variant, kFrameTime);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));

    const QByteArray first =
            record(variantId(variant, 0x610), objectWord(1, 10, 1024, 1100, 8192, 9000));
    const QByteArray second =
            record(variantId(variant, 0x611), objectWord(2, 10, 1024, 1100, 8192, 9000));
    QCOMPARE(probe->decode(kFrameTime,
                           cycleRecord(variant, cycle + 1) + first + record(0x7FE, 0) + second),
             -1);
    QCOMPARE(recorder.events({ "roadObject", "frameFinished" }),
             (QStringList{ "roadObject(1)", "frameFinished()" }));
}

void tst_FrameDecoding::failedFrameKeepsCycleNumber()
{
    // Records after the failing one are skipped: the cycle number they carry
    // is not taken, so the next frame with it still advances.
    const auto probe = makeProbe(0);
    QCOMPARE(probe->decode(kFrameTime, record(0x7FE, 0) + cycleRecord(0, 7)), -1);
    QCOMPARE(probe->decode(kFrameTime, cycleRecord(0, 7)), 2);
}

// The limit is 500 ms either way, inclusive: 500 keeps cached values and 501 drops them.
void tst_FrameDecoding::staleness_data()
{
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("kept");
    QTest::newRow("same frame time") << 0 << true;
    QTest::newRow("500 ms") << 500 << true;
    QTest::newRow("501 ms") << 501 << false;
    // A clock that jumps back (a recording restarting, a clock correction).
    QTest::newRow("500 ms back") << -500 << true;
    QTest::newRow("501 ms back") << -501 << false;
    QTest::newRow("a minute back") << -60000 << false;
}

// The recorder attaches after the frame holding object 4 and polygon 2, and the next frame holds
// only a cycle record. Anything recorded is therefore a cached value re-emitted, and it keeps its
// original updated time.
void tst_FrameDecoding::staleness()
{
    QFETCH(int, ageMs);
    QFETCH(bool, kept);

    const auto probe = makeProbe(0);
    quint32 cycle = makeWorking(probe.get(), 0, kFrameTime);
    probe->receive(withTimeHeader(kFrameTime,
                                  cycleRecord(0, ++cycle)
                                          + record(0x610, objectWord(4, 10, 1024, 1100, 8192, 9000))
                                          + record(0x6D2, polygonWord(1, 1, 1, 1, 1, 1))));
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    probe->receive(withTimeHeader(kFrameTime.addMSecs(ageMs), cycleRecord(0, ++cycle)));
    QCOMPARE(recorder.objects.size(), kept ? 1 : 0);
    QCOMPARE(recorder.polygons.size(), kept ? 1 : 0);
    if (kept)
        QCOMPARE(recorder.objects.first().updated, kFrameTime);
}

// Raw points are emitted in record order within their own frame and are not re-emitted: the next
// frame, only a cycle record, yields none. In variant W, ids 0x610 and 0x611 carry raw points.
void tst_FrameDecoding::rawPointsLiveOneFrame()
{
    const auto probe = makeProbe(1);
    quint32 cycle = makeWorking(probe.get(), 1, kFrameTime);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    probe->receive(withTimeHeader(kFrameTime,
                                  cycleRecord(1, ++cycle)
                                          + record(0x610, rawWord(3, 1, 16384, 512, 9000))
                                          + record(0x611, rawWord(1, 1, 16384, 512, 9000))));
    QCOMPARE(recorder.events({ "rawRoadObject" }),
             (QStringList{ "rawRoadObject(3)", "rawRoadObject(1)" }));
    recorder.clear();
    probe->receive(withTimeHeader(kFrameTime, cycleRecord(1, ++cycle)));
    QVERIFY(recorder.rawObjects.isEmpty());
}

// Even the object of this same frame is not emitted, although decode returns 2 and the frame
// finishes.
void tst_FrameDecoding::noReEmissionWhileNotReady()
{
    // Before the state is confirmed the decoded records are cached but not
    // re-emitted.
    const auto probe = makeProbe(0);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    QCOMPARE(probe->decode(kFrameTime,
                           cycleRecord(0, 1)
                                   + record(0x610, objectWord(4, 10, 1024, 1100, 8192, 9000))),
             2);
    QVERIFY(recorder.objects.isEmpty());
    QVERIFY(recorder.events().contains("frameFinished()"));
}

void tst_FrameDecoding::signalOrder_data()
{
    QTest::addColumn<int>("variant");
    for (int v = 0; v <= 1; ++v)
        QTest::addRow("%s", variantName(v)) << v;
}

// Between frameStarted and frameFinished, record signals follow payload order, with the
// acknowledgement reported where it arrives. Reply signals come after frameFinished, in an order
// the client sets rather than the payload's: firmware text arrives before hardware text yet is
// reported after it. The reply for type 2, action 146, number 1 gives both transmitterStateChanged
// and freeCommandValue. Replies 128, 144 and 160 give one radarPosition.
void tst_FrameDecoding::signalOrder()
{
    QFETCH(int, variant);

    FakeRadarServer server;
    const auto probe = makeProbe(variant);
    IVexor17SerialConnectionClient *client = probe->client();
    QVERIFY(connectToStandIn(client, &server));

    // Working: the mandatory get commands are queued and the first one,
    // the hardware information request, goes out.
    const quint32 cycle = makeWorking(probe.get(), variant, kFrameTime);
    // The hardware request must be in flight before the payload arrives, so its acknowledgement is
    // reported for command 1 at state 3.
    QTRY_VERIFY(!server.receivedBinaries().isEmpty());

    SignalRecorder recorder;
    QVERIFY(recorder.attach(client));

    quint64 positionA = 0;
    // 150 in bits 41..24 of reply 128 decodes as xOffset 1.5, checked at the end.
    positionA = withBits(positionA, 41, 24, 150);
    const QByteArray payload = reply(variant, 144) + ack(variantId(variant, 0x4F0), 0)
            + cycleRecord(variant, cycle + 1)
            + record(variantId(variant, 0x600), quint64(90061001) << 32)
            + record(variantId(variant, 0x615), objectWord(5, 10, 1024, 1100, 8192, 9000))
            + textReplies(variant, 51, "FW V1.2.3")
            + record(variantId(variant, 0x720), rawWord(9, 1, 16384, 512, 9000))
            + paramReplies(variant, 2, 146, 1, 1)
            + record(variantId(variant, 0x6D3), polygonWord(1, 1, 1, 1, 1, 1))
            + textReplies(variant, 106, "HW") + reply(variant, 128, positionA)
            + reply(variant, 160);
    probe->receive(withTimeHeader(kFrameTime, payload));

    const QStringList expected{
        "frameStarted()",
        "frameDateTimeUtc(\"2026-03-14T15:09:26.535Z\")",
        "radarCommandStateChanged(1,3,0)",
        QStringLiteral("cycleNumber(%1)").arg(cycle + 1),
        "uptimeInfo(1,1,1,1,1)",
        "roadObject(5)",
        "rawRoadObject(9)",
        "polygonStats(3)",
        "frameFinished()",
        "radarPosition()",
        "transmitterStateChanged(true)",
        "freeCommandValue(2,146,1,1)",
        "hardwareInfo(\"HW\")",
        "firmwareInfo(\"FW V1.2.3\",1,2,3)",
    };
    QCOMPARE(recorder.events(), expected);
    QCOMPARE(recorder.positions.size(), 1);
    QVERIFY(near(recorder.positions.first().xOffset, 1.5));
}

// Code 0 reports state 3 with error 0. Any other code, 255 and 7 alike, reports state 2 with the
// code as error.
void tst_FrameDecoding::acknowledgements_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<QVariantList>>("reports");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: done", n) << v << QList<int>{ 0 } << QList<QVariantList>{ { 1, 3, 0 } };
        QTest::addRow("%s: busy", n)
                << v << QList<int>{ 255 } << QList<QVariantList>{ { 1, 2, 255 } };
        QTest::addRow("%s: rejected", n)
                << v << QList<int>{ 7 } << QList<QVariantList>{ { 1, 2, 7 } };
        // The first answer ends the flight: the head waits for its next
        // send, and the further answers in the frame find nothing to act on.
        QTest::addRow("%s: busy, then done", n)
                << v << QList<int>{ 255, 0 } << QList<QVariantList>{ { 1, 2, 255 } };
        QTest::addRow("%s: five rejections", n)
                << v << QList<int>{ 9, 9, 9, 9, 9 } << QList<QVariantList>{ { 1, 2, 9 } };
    }
}

void tst_FrameDecoding::acknowledgements()
{
    QFETCH(int, variant);
    QFETCH(QList<int>, codes);
    QFETCH(QList<QVariantList>, reports);

    FakeRadarServer server;
    const auto probe = makeProbe(variant);
    IVexor17SerialConnectionClient *client = probe->client();
    QVERIFY(connectToStandIn(client, &server));
    // Command 1 is sent first, so the decoded acknowledgements find a command in flight.
    client->sendCmdGetHardwareInfo();
    QTRY_COMPARE(server.receivedBinaries().size(), 1);

    QSignalSpy states(client, SIGNAL(radarCommandStateChanged(int, int, int)));
    QByteArray payload;
    for (int code : codes)
        payload += ack(variantId(variant, 0x4F0), uchar(code));
    // The acknowledgements are taken in arrival order; the frame holds no
    // CAN record, so its state is 0.
    QCOMPARE(probe->decode(kFrameTime, payload), 0);
    QList<QVariantList> actual;
    for (const QList<QVariant> &args : qAsConst(states))
        actual << args;
    QCOMPARE(actual, reports);
}

void tst_FrameDecoding::acknowledgementsOnlyInFlight_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("afterTimeOut");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<QVariantList>>("reports");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        // Command 1 is in flight, command 2 queued behind it and not sent.
        QTest::addRow("%s: done, then rejections", n)
                << v << false << QList<int>{ 0, 7, 7, 7, 7, 7 }
                << QList<QVariantList>{ { 1, 3, 0 } };
        QTest::addRow("%s: done, then busy", n)
                << v << false << QList<int>{ 0, 255 } << QList<QVariantList>{ { 1, 3, 0 } };
        QTest::addRow("%s: done twice", n)
                << v << false << QList<int>{ 0, 0 } << QList<QVariantList>{ { 1, 3, 0 } };
        QTest::addRow("%s: rejection, then done", n)
                << v << false << QList<int>{ 7, 0 } << QList<QVariantList>{ { 1, 2, 7 } };
        // Between a time-out and the next send nothing is in flight.
        QTest::addRow("%s: done after a time-out", n)
                << v << true << QList<int>{ 0 } << QList<QVariantList>{};
        QTest::addRow("%s: rejection after a time-out", n)
                << v << true << QList<int>{ 7 } << QList<QVariantList>{};
        QTest::addRow("%s: busy after a time-out", n)
                << v << true << QList<int>{ 255 } << QList<QVariantList>{};
    }
}

// Two commands are queued and only the first goes out; optionally its time-out is fired, leaving
// nothing in flight. The acknowledgements then arrive over the socket in one frame. Only the first
// one that meets a command in flight is reported, and none causes an immediate new message. After
// the client's wait, either command 1 goes out again or command 2 follows, and that send's own
// acknowledgement is reported.
void tst_FrameDecoding::acknowledgementsOnlyInFlight()
{
    QFETCH(int, variant);
    QFETCH(bool, afterTimeOut);
    QFETCH(QList<int>, codes);
    QFETCH(QList<QVariantList>, reports);

    FakeRadarServer server;
    const auto probe = makeProbe(variant);
    IVexor17SerialConnectionClient *client = probe->client();
    QVERIFY(connectToStandIn(client, &server));
    client->sendCmdGetHardwareInfo();
    client->sendCmdGetFirmwareInfo();
    QTRY_COMPARE(server.receivedBinaries().size(), 1);
    const QByteArray firstCommand = server.receivedBinaries().first();
    // Fires the time-out at once instead of waiting for it.
    if (afterTimeOut)
        QVERIFY(fireTimer(probe->commandTimeoutTimer()));

    const ushort ackId = variantId(variant, 0x4F0);
    QSignalSpy states(client, SIGNAL(radarCommandStateChanged(int, int, int)));
    QSignalSpy finished(client, SIGNAL(frameFinished()));
    QByteArray payload;
    for (int code : codes)
        payload += ack(ackId, uchar(code));
    server.sendBinary(payload);
    // The frame must be decoded before its reports are checked.
    QVERIFY(finished.wait());
    QList<QVariantList> actual;
    for (const QList<QVariant> &args : qAsConst(states))
        actual << args;
    QCOMPARE(actual, reports);
    QCOMPARE(server.receivedBinaries().size(), 1);

    // 100 ms later the head goes out: command 2 when command 1 is done,
    // else command 1 again. Its acknowledgement counts.
    const bool firstDone = !reports.isEmpty() && reports.first().at(1).toInt() == 3;
    const int head = firstDone ? 2 : 1;
    QTRY_COMPARE(server.receivedBinaries().size(), 2);
    // The second message equals the first exactly when command 1 was not done and is being resent.
    QCOMPARE(server.receivedBinaries().at(1) == firstCommand, !firstDone);
    QCOMPARE(states.last(), QVariantList({ head, 2, 0 }));
    server.sendBinary(ack(ackId, 0));
    QVERIFY(finished.wait());
    QCOMPARE(states.last(), QVariantList({ head, 3, 0 }));
}

void tst_FrameDecoding::damagedPayloads_data()
{
    QTest::addColumn<int>("variant");
    for (int v = 0; v <= 1; ++v)
        QTest::addRow("%s", variantName(v)) << v;
}

void tst_FrameDecoding::damagedPayloads()
{
    // Random bytes and damaged copies of a valid frame: every frame gets a
    // state and a frameFinished, and nothing is read outside the message
    // (the sanitizer build checks the reads).
    QFETCH(int, variant);
    const auto probe = makeProbe(variant);
    makeWorking(probe.get(), variant, kFrameTime);
    QSignalSpy finished(probe->client(), SIGNAL(frameFinished()));

    const QByteArray valid = cycleRecord(variant, 1)
            + record(variantId(variant, 0x610), objectWord(1, 10, 1024, 1100, 8192, 9000))
            + record(variantId(variant, 0x720), rawWord(2, 1, 16384, 512, 9000))
            + textReplies(variant, 51, "V1.2.3") + paramReplies(variant, 2, 70, 19, 5)
            + reply(variant, 128) + reply(variant, 144) + reply(variant, 160);
    // A fixed seed gives the same 3000 payloads on every run, and a failing payload is printed in
    // hex.
    QRandomGenerator random(20261216);
    const QList<int> states{ -1, 0, 1, 2 };
    constexpr int kFrames = 3000;
    // Even iterations use up to 199 random bytes. Odd ones take a prefix of the valid frame and
    // overwrite up to three of its bytes.
    for (int i = 0; i < kFrames; ++i) {
        QByteArray payload;
        if (i % 2 == 0) {
            payload.resize(random.bounded(200));
            for (char &c : payload)
                c = char(random.bounded(256));
        } else {
            payload = valid.left(random.bounded(valid.size() + 1));
            // The emptiness check keeps bounded() from being called with 0.
            for (int flips = random.bounded(4); flips > 0 && !payload.isEmpty(); --flips)
                payload[random.bounded(payload.size())] = char(random.bounded(256));
        }
        // An exact-size heap copy, so a read past the end is caught.
        const QByteArray exact(payload.constData(), payload.size());
        const int state = probe->decode(kFrameTime.addMSecs(i), exact);
        QVERIFY2(states.contains(state), qPrintable(toHex(exact)));
    }
    // Every frame, whatever its bytes, ends with exactly one frameFinished.
    QCOMPARE(finished.size(), kFrames);
}

void tst_FrameDecoding::framesCutShort_data()
{
    // The frame is cut `offset` bytes into its record number `cutRecord` (0 the
    // first); offset 0 cuts right before it.
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("cutRecord");
    QTest::addColumn<int>("offset");

    // Indexes refer to the records list in framesCutShort. Rows with index 6 and 11 end the frame
    // exactly on a record boundary.
    const int cuts[][2] = { { 0, 1 }, { 1, 2 },  { 2, 3 },  { 3, 5 }, { 4, 10 },
                            { 6, 0 }, { 7, 7 },  { 9, 1 },  { 10, 2 }, { 11, 0 } };
    for (int v = 0; v <= 1; ++v) {
        for (const auto &cut : cuts)
            QTest::addRow("%s: record %d, byte %d", variantName(v), cut[0], cut[1])
                    << v << cut[0] << cut[1];
    }
}

// Each payload is decoded by a fresh probe made working. The first record, cycle 500, therefore
// always advances past 103, and the result is 2 unless no record is complete (0).
void tst_FrameDecoding::framesCutShort()
{
    // A frame that ends inside a record decodes as the records before it:
    // the same values in the same order, the same frame result.
    QFETCH(int, variant);
    QFETCH(int, cutRecord);
    QFETCH(int, offset);

    const auto id = [variant](ushort typeTId) { return variantId(variant, typeTId); };
    // Lane 3 for object id 0, the object of record 0x610.
    quint64 lane = withBits(0, 63, 58, 0);
    lane = withBits(lane, 3, 0, 3);
    // Ids out of order, repeated, and the first and last of each range.
    const QList<QByteArray> records{
        cycleRecord(variant, 500),
        record(id(0x64F), objectWord(63, 20, 1100, 1000, 8000, 9100)),
        record(id(0x610), objectWord(0, 10, 1024, 1100, 8192, 9000)),
        record(id(0x510), lane),
        record(id(0x78F), rawWord(127, 3, 16000, 600, 9500)),
        record(id(0x710), rawWord(0, 1, 16384, 512, 9000)),
        record(id(0x6DF), polygonWord(100, 2, 7, 90, 1, 3)),
        record(id(0x6D0), polygonWord(110, 4, 9, 80, 5, 6)),
        record(id(0x620), objectWord(0, 12, 1030, 1110, 8190, 9010)),
        record(id(0x711), rawWord(127, 5, 16100, 500, 9600)),
        record(id(0x6D0), polygonWord(120, 3, 8, 70, 2, 1)),
        record(id(0x600), quint64(90061001u) << 32),
    };
    QByteArray whole;
    for (int i = 0; i < cutRecord; ++i)
        whole += records.at(i);
    const QByteArray cut = whole + records.value(cutRecord).left(offset);
    // A non-zero offset must add bytes to the frame, or the row would test nothing beyond whole.
    QVERIFY(offset == 0 || cut.size() > whole.size());

    const auto decode = [&](const QByteArray &payload, int *state) {
        const auto probe = makeProbe(variant);
        makeWorking(probe.get(), variant, kFrameTime);
        SignalRecorder recorder;
        if (!recorder.attach(probe->client()))
            return QStringList{ "a connection failed" };
        // An exact-size heap copy, so a read past the end is caught.
        *state = probe->decode(kFrameTime, QByteArray(payload.constData(), payload.size()));
        return recorder.events() + recordedValues(recorder);
    };
    // -2 is no decode result, so a decode that returned before running fails the final check.
    int cutState = -2;
    int wholeState = -2;
    const QStringList fromCut = decode(cut, &cutState);
    const QStringList fromWhole = decode(whole, &wholeState);
    QCOMPARE(fromCut, fromWhole);
    QCOMPARE(cutState, wholeState);
    QCOMPARE(cutState, cutRecord == 0 ? 0 : 2);
}

// The slot acts only on the first cycleNumber, so the inner frame's own cycle number does not nest
// again. The outer frame still reports its object once and one position from its three replies,
// and the inner hardware text is reported once.
void tst_FrameDecoding::frameInsideReceiver()
{
    // A receiver that runs a nested event loop may let the next frame in
    // while this one is still being decoded; both frames complete.
    const auto probe = makeProbe(0);
    quint32 cycle = makeWorking(probe.get(), 0, kFrameTime);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    const QByteArray inner =
            withTimeHeader(kFrameTime, cycleRecord(0, cycle + 2) + textReplies(0, 106, "inner"));
    bool entered = false;
    // The connection is tied to this local object, so it ends with the test.
    QObject context;
    connect(probe->client(), &IVexor17Client::cycleNumber, &context, [&] {
        if (entered)
            return;
        entered = true;
        probe->receive(inner);
    });
    probe->receive(withTimeHeader(kFrameTime,
                                  cycleRecord(0, cycle + 1)
                                          + record(0x610, objectWord(3, 10, 1024, 1100, 8192, 9000))
                                          + reply(0, 128) + reply(0, 144) + reply(0, 160)));
    QVERIFY(entered);
    // Two starts and two finishes: the inner frame completes inside the outer one.
    QCOMPARE(recorder.events({ "frameStarted" }).size(), 2);
    QCOMPARE(recorder.events({ "frameFinished" }).size(), 2);
    QCOMPARE(recorder.events({ "hardwareInfo" }), QStringList{ "hardwareInfo(\"inner\")" });
    QCOMPARE(recorder.positions.size(), 1);
    QCOMPARE(recorder.events({ "roadObject" }), QStringList{ "roadObject(3)" });
}

void tst_FrameDecoding::initTestCase()
{
    // Installed before any test; cleanup checks it after each one.
    ConnectWarnings::install();
}

void tst_FrameDecoding::cleanup()
{
    // Fails any test that left a connection warning, printing the recorded warnings.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Runs the tests under a QCoreApplication, whose event loop the socket tests and QTRY_ macros
// need.
QTEST_GUILESS_MAIN(tst_FrameDecoding)
#include "tst_framedecoding.moc"
