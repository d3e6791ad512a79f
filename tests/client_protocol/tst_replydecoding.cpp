// Reply decoding: the radar position, parameter replies routed to their value
// signals and to freeCommandValue, hardware and firmware texts, incomplete
// and duplicate replies, and the mandatory get commands the replies answer.

#include "connectwarnings.h"
#include "clienttestkit.h"
#include "fakeradarserver.h"
#include "protocoltestutils.h"
#include "signalrecorder.h"

#include <QtTest>

#include <cmath>

using namespace ClientTestKit;

namespace {

// Every decode in this file uses this one frame time, and paramRouting expects it back, in UTC ISO
// form, from frameDateTimeUtc.
const QDateTime kFrameTime(QDate(2026, 5, 1), QTime(8, 0, 0, 0), Qt::UTC);

// Builds the text the recorder logs for a freeCommandValue signal, so expected lists can be
// compared as plain strings.
QString freeValue(int type, int action, int number, int value)
{
    return QStringLiteral("freeCommandValue(%1,%2,%3,%4)")
            .arg(type)
            .arg(action)
            .arg(number)
            .arg(value);
}

// Compares decoded doubles with an absolute tolerance of 1e-9. That is tight enough that a wrong
// scale or a lost sign fails, while rounding in the degree-to-radian conversion passes.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

} // namespace

class tst_ReplyDecoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void position_data();
    void position();
    void positionSplitAcrossFrames();
    void paramRouting_data();
    void paramRouting();
    void incompleteParamReply_data();
    void incompleteParamReply();
    void texts_data();
    void texts();
    void textSplitAcrossFrames();
    void duplicateKeyKeepsFirst();
    void repliesAfterFailedFrame();
    void answeredMandatoryGetsRemoved();
};

void tst_ReplyDecoding::position_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<quint64>("a");
    QTest::addColumn<quint64>("b");
    QTest::addColumn<quint64>("c");
    QTest::addColumn<double>("xOffset");
    QTest::addColumn<double>("yOffset");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("azimuthDeg");
    QTest::addColumn<double>("altitudeDeg");
    QTest::addColumn<double>("rollDeg");

    // Every row is added once for each variant, v being 0 and 1, with the same expected values for
    // both.
    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: negative x, -10 degrees azimuth", n)
                << v << withBits(withBits(0, 42, 42, 1), 41, 24, 150) << withBits(0, 31, 16, 35000)
                << withBits(0, 32, 16, 500) << -1.5 << 0.0 << 5.0 << -10.0 << 0.0 << 0.0;
        QTest::addRow("%s: 180 degrees stays", n)
                << v << withBits(0, 61, 44, 200)
                << withBits(withBits(0, 47, 32, 18000), 63, 48, 18001)
                << withBits(withBits(0, 33, 33, 1), 32, 16, 250) << 0.0 << 2.0 << -2.5 << 0.0
                << 180.0 << -179.99;
        // 0x3FFFF fills the 18-bit offset fields and gives 2621.43, with bit 62 making y negative.
        // Altitude 65535 gives 295.35, because 65535 - 36000 = 29535 hundredths.
        QTest::addRow("%s: largest magnitudes", n)
                << v << withBits(withBits(withBits(0, 62, 62, 1), 61, 44, 0x3FFFF), 41, 24, 0x3FFFF)
                << withBits(withBits(withBits(0, 63, 48, 100), 47, 32, 65535), 31, 16, 9000)
                << withBits(0, 32, 16, 0x1FFFF) << 2621.43 << -2621.43 << 1310.71 << 90.0 << 295.35
                << 1.0;
        // Bits outside the fields are not read.
        QTest::addRow("%s: unused bits set", n)
                << v << withBits(withBits(withBits(~quint64(0), 62, 62, 0), 61, 44, 1), 42, 24, 2)
                << withBits(0, 63, 16, 0) << withBits(withBits(~quint64(0), 33, 33, 0), 32, 16, 3)
                << 0.02 << 0.01 << 0.03 << 0.0 << 0.0 << 0.0;
    }
}

// The three replies go into one frame, with keys 128, 144 and 160 carrying words a, b and c.
void tst_ReplyDecoding::position()
{
    QFETCH(int, variant);
    QFETCH(quint64, a);
    QFETCH(quint64, b);
    QFETCH(quint64, c);

    const auto probe = makeProbe(variant);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    // Keys in another order than the reply's; the key bits of each word are
    // overwritten by the reply builder.
    probe->decode(kFrameTime,
                  reply(variant, 160, c) + reply(variant, 128, a) + reply(variant, 144, b));
    // One complete set of three keys must give exactly one position, not one per key.
    QCOMPARE(recorder.positions.size(), 1);
    const RadarPosition &p = recorder.positions.first();
    QFETCH(double, xOffset);
    QFETCH(double, yOffset);
    QFETCH(double, height);
    QFETCH(double, azimuthDeg);
    QFETCH(double, altitudeDeg);
    QFETCH(double, rollDeg);
    QVERIFY2(near(p.xOffset, xOffset), qPrintable(QString::number(p.xOffset)));
    QVERIFY2(near(p.yOffset, yOffset), qPrintable(QString::number(p.yOffset)));
    QVERIFY2(near(p.height, height), qPrintable(QString::number(p.height)));
    // The row holds degrees while the decoded position holds radians, so the expectation is
    // converted here.
    QVERIFY2(near(p.azimuth, azimuthDeg * M_PI / 180.0), qPrintable(QString::number(p.azimuth)));
    QVERIFY2(near(p.altitude, altitudeDeg * M_PI / 180.0), qPrintable(QString::number(p.altitude)));
    QVERIFY2(near(p.roll, rollDeg * M_PI / 180.0), qPrintable(QString::number(p.roll)));
    // cosAzimuth must be the cosine of the decoded azimuth; for -10 degrees that is about 0.985.
    QVERIFY(near(p.cosAzimuth, std::cos(p.azimuth)));
}

// Keys 128 and 144 in one frame and key 160 in the next give no position, since parts of a reply
// are not joined across frames. Both frames still decode with result 1.
void tst_ReplyDecoding::positionSplitAcrossFrames()
{
    const auto probe = makeProbe(0);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    QCOMPARE(probe->decode(kFrameTime, reply(0, 128) + reply(0, 144)), 1);
    QCOMPARE(probe->decode(kFrameTime, reply(0, 160)), 1);
    QVERIFY(recorder.positions.isEmpty());
    // A complete reply in a later frame is taken whole.
    QCOMPARE(probe->decode(kFrameTime, reply(0, 128) + reply(0, 144) + reply(0, 160)), 1);
    QCOMPARE(recorder.positions.size(), 1);
}

// Each row is one parameter reply, given as type, action, number and value, with the signal text
// it should produce. In several groups, such as the transmitter, lane counts and calibration
// command, types 2 and 4 reach the typed signal while the fixed replies of type 3 or 5 reach only
// freeCommandValue. Types 0, 1, 6 and 255 produce nothing beyond the frame signals.
void tst_ReplyDecoding::paramRouting_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("expected");

    struct Row
    {
        const char *name;
        int type, action, number, value;
        const char *signal; // empty: freeCommandValue only; null: nothing at all
    };
    // Fixed-point values are millionths, so 1250000 becomes 1.25 and 1 becomes 1e-06. Some values
    // are cut to their low byte: 0x105 gives imitator mode 5, 0x1FF gives polygon usage 255 and
    // 300 gives 44. Self-diagnosis 0x12345 is expected as 9029, which is 0x2345. The bounds row
    // with -1 checks the unsigned reading, 4294967295. Rows with a number just past an accepted
    // range, such as 122, 192, 200 or 220, expect freeCommandValue alone.
    const Row rows[] = {
        { "self-diagnosis", 2, 150, 0, 0x12345, "selfDiagnosticsResult(9029)" },
        { "self-diagnosis, fixed reply", 3, 150, 0, 1, "" },
        { "transmitter on", 2, 146, 1, 5, "transmitterStateChanged(true)" },
        { "transmitter off, set-and-get", 4, 146, 1, 0, "transmitterStateChanged(false)" },
        { "transmitter, fixed reply", 3, 146, 1, 5, "" },
        { "transmitter, fixed set-and-get reply", 5, 146, 1, 5, "" },
        { "type 6", 6, 146, 1, 5, nullptr },
        { "type 0", 0, 146, 1, 5, nullptr },
        { "type 1", 1, 146, 1, 5, nullptr },
        { "type 255", 255, 146, 1, 5, nullptr },
        { "imitator mode", 2, 151, 0, 0x105, "imitatorModeChanged(5)" },
        { "objects mode", 2, 0, 80, 2, "objectsModeChanged(2)" },
        { "demo-objects mode", 2, 0, 68, 0, "fakeObjectsModeChanged(false)" },
        { "information number", 2, 0, 40, 1, "" },
        { "frequency index", 2, 65, 36, -3, "frequencyIndex(-3)" },
        { "frequency, other number", 2, 65, 37, 1, "" },
        { "sensitivity", 4, 148, 4, 250, "radarSensitivity(250)" },
        { "polygon usage", 2, 70, 0, 0x1FF, "polygonUsage(255)" },
        { "reinit polygons", 2, 70, 1, 1, "" },
        { "basic, integer parameter", 2, 70, 19, 300, "polygonBasicParam(1,1,44)" },
        { "basic, fixed parameter", 3, 70, 51, 1250000, "polygonBasicParam(1,3,double:1.25)" },
        { "basic, fixed parameter, integer reply", 2, 70, 51, 1250000,
          "polygonBasicParam(1,3,double:1.25)" },
        { "basic, last polygon and parameter", 2, 70, 121, 5, "polygonBasicParam(7,7,5)" },
        { "basic, number 122", 2, 70, 122, 5, "" },
        { "basic, polygon field 8", 2, 70, 10, 5, "" },
        { "point 9 of polygon 2", 3, 71, 145, 2500000, "polygonPointParam(2,9,double:2.5)" },
        { "point 7 of polygon 7", 5, 71, 63, -1000000, "polygonPointParam(7,7,double:-1)" },
        { "point 8 of polygon 0", 3, 71, 128, 1, "polygonPointParam(0,8,double:1e-06)" },
        { "point 15 of polygon 7", 3, 71, 191, 0, "polygonPointParam(7,15,double:0)" },
        { "point number 64", 3, 71, 64, 1, "" },
        { "point number 192", 3, 71, 192, 1, "" },
        { "point, integer reply", 2, 71, 145, 1, "" },
        { "extra, global 5", 2, 72, 5, 7, "polygonExtraParam(8,5,7)" },
        { "extra, global 9", 2, 72, 9, 0x301, "polygonExtraParam(8,9,1)" },
        { "extra, reset statistics number", 2, 72, 10, 1, "" },
        { "extra, polygon 3 parameter 2", 3, 72, 51, 300, "polygonExtraParam(3,2,44)" },
        { "extra, polygon 7 parameter 9", 2, 72, 167, 1, "polygonExtraParam(7,9,1)" },
        { "extra, polygon field 8", 2, 72, 168, 1, "" },
        { "extra, parameter 10", 2, 72, 176, 1, "" },
        { "lanes total", 2, 200, 246, 4, "lanesTotalCount(4)" },
        { "lanes total, fixed reply", 3, 200, 246, 4, "" },
        { "lanes found", 2, 200, 254, 3, "lanesFoundCount(3)" },
        { "lanes state", 4, 200, 255, 2, "lanesState(2)" },
        { "lanes command number", 2, 200, 247, 2, "" },
        { "lanes config, integer parameter", 2, 200, 41, 3, "lanesConfigParam(2,1,uint:3)" },
        { "lanes config, fixed parameter", 3, 200, 45, 1500000,
          "lanesConfigParam(2,5,double:1.5)" },
        { "lanes config, last number", 3, 200, 219, 0, "lanesConfigParam(10,19,double:0)" },
        { "lanes config, number 220", 3, 200, 220, 0, "" },
        { "bounds, mark 2", 3, 201, 47, -2500000, "lanesBoundsParam(2,7,double:-2.5)" },
        { "bounds, mark 12", 2, 202, 47, 1500000, "lanesBoundsParam(12,7,double:1.5)" },
        { "bounds, mark 12, integer parameter", 2, 202, 41, 7, "lanesBoundsParam(12,1,uint:7)" },
        { "bounds, unsigned", 2, 201, 1, -1, "lanesBoundsParam(0,1,uint:4294967295)" },
        { "bounds, last number", 3, 201, 199, 0, "lanesBoundsParam(9,19,double:0)" },
        { "bounds, number 200", 3, 201, 200, 0, "" },
        { "calibration command", 2, 254, 0, 3, "calibrationCommand(3)" },
        { "calibration command, fixed reply", 3, 254, 0, 3, "" },
        { "calibration state", 2, 254, 1, 2, "calibrationState(2)" },
        { "calibration last 0", 2, 254, 8, -7, "calibrationLastParam(0,-7)" },
        { "calibration last 4", 2, 254, 12, 9, "calibrationLastParam(4,9)" },
        { "calibration number 13", 2, 254, 13, 9, "" },
        { "calibration current 0", 4, 254, 16, 1, "calibrationCurrParam(0,1)" },
        { "calibration current 4", 2, 254, 20, 1, "calibrationCurrParam(4,1)" },
        { "calibration number 21", 2, 254, 21, 1, "" },
        { "free command reply", 3, 254, 8, 42, "" },
        { "debug variable", 2, 255, 7, -9, "debugVariableValue(7,-9)" },
        { "debug variable, fixed reply", 3, 255, 200, 1, "debugVariableValue(200,1)" },
        { "unknown action", 2, 99, 1, 1, "" },
    };
    // A null signal gives an empty list and an empty signal gives freeCommandValue alone.
    // Otherwise the typed signal comes first, then freeCommandValue, so every routed reply also
    // reaches freeCommandValue.
    for (int v = 0; v <= 1; ++v) {
        for (const Row &row : rows) {
            QStringList expected;
            if (row.signal) {
                if (*row.signal)
                    expected << QString::fromLatin1(row.signal);
                expected << freeValue(row.type, row.action, row.number, row.value);
            }
            QTest::addRow("%s: %s", variantName(v), row.name)
                    << v << row.type << row.action << row.number << row.value << expected;
        }
    }
}

// The whole event list is compared, so an extra or reordered signal fails as well as a missing
// one.
void tst_ReplyDecoding::paramRouting()
{
    QFETCH(int, variant);
    QFETCH(int, type);
    QFETCH(int, action);
    QFETCH(int, number);
    QFETCH(int, value);
    QFETCH(QStringList, expected);

    const auto probe = makeProbe(variant);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    QCOMPARE(probe->decode(kFrameTime,
                           paramReplies(variant, uchar(type), uchar(action), uchar(number), value)),
             1);
    // The reply's signals are expected after frameFinished(), not between the frame's start and
    // finish.
    const QStringList frame{ "frameStarted()", "frameDateTimeUtc(\"2026-05-01T08:00:00.000Z\")",
                             "frameFinished()" };
    QCOMPARE(recorder.events(), frame + expected);
}

// Dividing the full payload by three cuts it into three equal parts. Each later row drops one
// part, and the first row passes 0 as the sixth argument instead.
void tst_ReplyDecoding::incompleteParamReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray full = paramReplies(0, 2, 146, 1, 1);
    const int size = full.size() / 3;
    QTest::newRow("flag bits zero") << paramReplies(0, 2, 146, 1, 1, 0);
    QTest::newRow("without 11035") << full.mid(size);
    QTest::newRow("without 11036") << full.left(size) + full.mid(2 * size);
    QTest::newRow("without 11037") << full.left(2 * size);
}

// The frame still decodes with 1, but the incomplete reply must reach neither the transmitter
// signal nor freeCommandValue.
void tst_ReplyDecoding::incompleteParamReply()
{
    QFETCH(QByteArray, payload);
    const auto probe = makeProbe(0);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    QCOMPARE(probe->decode(kFrameTime, payload), 1);
    QCOMPARE(recorder.events({ "transmitterStateChanged", "freeCommandValue" }), QStringList());
}

// Key 106 starts a hardware text and key 51 a firmware text. A hardware text stops at the first
// zero byte, so "AB\0CD" gives "AB". The firmware numbers come from the first v or V version in
// the text: "v12.345.678" gives 12, 345, 678, while "v123.4.5" and "ver 2.1" give 0, 0, 0. Text
// bytes are read as UTF-8.
void tst_ReplyDecoding::texts_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        QTest::addRow("%s: hardware", n) << v << 106 << QByteArray("Vexor-17 road radar")
                                         << "hardwareInfo(\"Vexor-17 road radar\")";
        QTest::addRow("%s: hardware, 24 characters", n)
                << v << 106 << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX")
                << "hardwareInfo(\"ABCDEFGHIJKLMNOPQRSTUVWX\")";
        QTest::addRow("%s: hardware, cut at zero", n)
                << v << 106 << QByteArray("AB\0CD", 5) << "hardwareInfo(\"AB\")";
        QTest::addRow("%s: hardware, empty", n) << v << 106 << QByteArray() << "hardwareInfo(\"\")";
        QTest::addRow("%s: firmware V2.10.300", n)
                << v << 51 << QByteArray("Firmware V2.10.300 r")
                << "firmwareInfo(\"Firmware V2.10.300 r\",2,10,300)";
        QTest::addRow("%s: firmware ver 2.1", n)
                << v << 51 << QByteArray("ver 2.1") << "firmwareInfo(\"ver 2.1\",0,0,0)";
        QTest::addRow("%s: firmware, widest numbers", n)
                << v << 51 << QByteArray("v12.345.678")
                << "firmwareInfo(\"v12.345.678\",12,345,678)";
        QTest::addRow("%s: firmware, three-digit major", n)
                << v << 51 << QByteArray("v123.4.5") << "firmwareInfo(\"v123.4.5\",0,0,0)";
        QTest::addRow("%s: firmware, first version wins", n)
                << v << 51 << QByteArray("x v1.2.3 v4.5.6")
                << "firmwareInfo(\"x v1.2.3 v4.5.6\",1,2,3)";
        QTest::addRow("%s: firmware, UTF-8", n)
                << v << 51 << QString::fromUtf8("Прошивка v1.0.7").toUtf8()
                << QString::fromUtf8("firmwareInfo(\"Прошивка v1.0.7\",1,0,7)");
    }
}

// Only hardwareInfo and firmwareInfo events are compared, so the frame signals stay out of the
// list and exactly one text signal is expected.
void tst_ReplyDecoding::texts()
{
    QFETCH(int, variant);
    QFETCH(int, firstKey);
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);

    const auto probe = makeProbe(variant);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    QCOMPARE(probe->decode(kFrameTime, textReplies(variant, ushort(firstKey), text)), 1);
    QCOMPARE(recorder.events({ "hardwareInfo", "firmwareInfo" }), QStringList{ expected });
}

// Splitting the text's bytes in half across two frames must give no firmwareInfo, since a text
// reply is not completed across frames.
void tst_ReplyDecoding::textSplitAcrossFrames()
{
    const auto probe = makeProbe(1);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    const QByteArray words = textReplies(1, 51, "V2.10.300");
    const int half = words.size() / 2;
    probe->decode(kFrameTime, words.left(half));
    probe->decode(kFrameTime, words.mid(half));
    QCOMPARE(recorder.events({ "firmwareInfo" }), QStringList());
}

// Key 128 appears twice, with x fields of 100 and 900. When the duplicate comes before key 160,
// decode returns -1 and no position results. When it comes after all three keys, the position uses
// the first word, so x is 100 × 0.01 = 1.0 rather than 9.0, and radarPosition comes after
// frameFinished.
void tst_ReplyDecoding::duplicateKeyKeepsFirst()
{
    const auto probe = makeProbe(0);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    const QByteArray first = reply(0, 128, withBits(0, 41, 24, 100));
    const QByteArray second = reply(0, 128, withBits(0, 41, 24, 900));
    QCOMPARE(probe->decode(kFrameTime, first + reply(0, 144) + second + reply(0, 160)), -1);
    // The record after the duplicate is skipped, so the reply is incomplete.
    QVERIFY(recorder.positions.isEmpty());

    QCOMPARE(probe->decode(kFrameTime, first + reply(0, 144) + reply(0, 160) + second), -1);
    QCOMPARE(recorder.positions.size(), 1);
    QVERIFY(near(recorder.positions.first().xOffset, 1.0));
    QCOMPARE(recorder.events({ "frameFinished", "radarPosition" }).last(),
             QString("radarPosition()"));
}

// The record(0x7FE, 0) after the hardware text makes decode return -1, yet the text already
// gathered is still emitted after frameFinished(). The next frame holds key 106 with no text and
// yields no hardwareInfo, so nothing from the failed frame is kept.
void tst_ReplyDecoding::repliesAfterFailedFrame()
{
    const auto probe = makeProbe(1);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(probe->client()));
    QCOMPARE(probe->decode(kFrameTime, textReplies(1, 106, "HW") + record(0x7FE, 0)), -1);
    QCOMPARE(recorder.events({ "frameFinished", "hardwareInfo" }),
             (QStringList{ "frameFinished()", "hardwareInfo(\"HW\")" }));
    // The replies are gone after the frame.
    recorder.clear();
    QCOMPARE(probe->decode(kFrameTime, reply(1, 106)), 1);
    QCOMPARE(recorder.events({ "hardwareInfo" }), QStringList());
}

// The client is connected to a FakeRadarServer and fed frames whose 0x601 records carry rising
// cycle words. After the server has received binary data, the answers follow. The test then asks
// the client to queue its mandatory gets again and collects the command numbers that reach
// CommandQueued.
void tst_ReplyDecoding::answeredMandatoryGetsRemoved()
{
    FakeRadarServer server;
    const auto probe = makeProbe(0);
    IVexor17SerialConnectionClient *client = probe->client();
    QVERIFY(connectToStandIn(client, &server));

    // cycle starts at 1 and is pre-incremented, so these frames carry cycle words 2, 3 and 4, and
    // the later frames carry 5 and 6.
    quint32 cycle = 1;
    for (int i = 0; i < 3; ++i)
        probe->receive(withTimeHeader(kFrameTime, record(0x601, cycleWord(++cycle))));
    // QTRY_VERIFY runs the event loop until the server has received something, so the client has
    // sent data before the answers arrive.
    QTRY_VERIFY(!server.receivedBinaries().isEmpty());

    // Hardware text, position and transmitter state answered; the imitator
    // mode answered with a fixed-point reply, which does not count.
    probe->receive(withTimeHeader(kFrameTime,
                                  record(0x601, cycleWord(++cycle)) + textReplies(0, 106, "HW")
                                          + reply(0, 128) + reply(0, 144) + reply(0, 160)
                                          + paramReplies(0, 2, 146, 1, 1)));
    probe->receive(withTimeHeader(
            kFrameTime, record(0x601, cycleWord(++cycle)) + paramReplies(0, 3, 151, 0, 1)));

    // The spy is created only now, so state changes from the earlier frames are not counted.
    QSignalSpy states(client, SIGNAL(radarCommandStateChanged(int, int, int)));
    // The method is reached by name through the meta-object, so QVERIFY fails unless the client
    // has an invokable doQueueMandatoryRadarGetCommands taking one bool.
    QVERIFY(QMetaObject::invokeMethod(client, "doQueueMandatoryRadarGetCommands",
                                      Q_ARG(bool, false)));
    QList<int> queued;
    // Argument 0 is the command number and argument 1 the new state; only changes to CommandQueued
    // are kept, in the order they were signalled.
    for (const QList<QVariant> &args : qAsConst(states)) {
        if (args.at(1).toInt() == IVexor17Client::CommandQueued)
            queued << args.at(0).toInt();
    }
    // QCOMPARE on lists also checks order, so 2, 7, 9 and 11 must be queued in exactly that order.
    QCOMPARE(queued, (QList<int>{ 2, 7, 9, 11 }));
}

// cleanup fails any test function after which ConnectWarnings has recorded something, and prints
// what it recorded.
void tst_ReplyDecoding::initTestCase()
{
    ConnectWarnings::install();
}

void tst_ReplyDecoding::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(tst_ReplyDecoding)
#include "tst_replydecoding.moc"
