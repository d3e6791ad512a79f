/*
 * Checks the static helpers of IVexor17Client through static calls only: readiness of a state
 * value, how command keys pack a command number and byte fields into one int, conversion between
 * doubles and fixed-point ints with six decimals, the fixed parameter lists, and the mapping
 * between lanes and bounds parameters. Each data-driven slot pairs a _data function that builds
 * rows with a slot that fetches them by column name, so each QFETCH type must match its addColumn
 * type. ConnectWarnings is installed once before the first test and checked after each one.
 */
#include "connectwarnings.h"
#include "ivexor17client.h"

#include <QtTest>

#include <limits>

class TestClientStatics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readiness_data();
    void readiness();
    void commandKeys_data();
    void commandKeys();
    void freeCommandKeyLowBits();
    void toFixed_data();
    void toFixed();
    void fromFixed_data();
    void fromFixed();
    void paramKinds();
    void laneParams_data();
    void laneParams();
    void laneOfBoundsParam_data();
    void laneOfBoundsParam();
};

void TestClientStatics::readiness_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("working");
    // Only states 1 and 2 count as ready and only 2 as working; the negative state and the larger
    // state 3 both fall to not ready.
    QTest::newRow("wrong messages") << -1 << false << false;
    QTest::newRow("no messages") << 0 << false << false;
    QTest::newRow("busy") << 1 << true << false;
    QTest::newRow("working") << 2 << true << true;
    QTest::newRow("unknown") << 3 << false << false;
}

void TestClientStatics::readiness()
{
    QFETCH(int, state);
    QFETCH(bool, ready);
    QFETCH(bool, working);
    QCOMPARE(IVexor17Client::isReady(state), ready);
    QCOMPARE(IVexor17Client::isWorking(state), working);
}

void TestClientStatics::commandKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<qint64>("expected");
    // These rows pin the bit layout: the command number sits in the low bits, the param byte is
    // shifted by 16 (65536), and the polygon, lanes block or debug variable byte by 24 (16777216);
    // calibration keys have no byte at bit 24.
    QTest::newRow("polygon 0 param 0")
            << IVexor17Client::polygonCommandNumber(32, 0, 0) << qint64(32);
    QTest::newRow("polygon 8 param 3") << IVexor17Client::polygonCommandNumber(33, 8, 3)
                                       << qint64(33 + 8 * 16777216 + 3 * 65536);
    QTest::newRow("lanes block 9 param 4") << IVexor17Client::lanesCommandNumber(42, 9, 4)
                                           << qint64(42 + 9 * 16777216 + 4 * 65536);
    QTest::newRow("calibration param 7")
            << IVexor17Client::calibrationCommandNumber(52, 7) << qint64(52 + 7 * 65536);
    QTest::newRow("calibration param 255")
            << IVexor17Client::calibrationCommandNumber(51, 255) << qint64(51 + 255 * 65536);
    QTest::newRow("debug variable 3")
            << IVexor17Client::debugVariableCommandNumber(56, 3) << qint64(56 + 3 * 16777216);
    // Bytes of 128 and more reach bit 31: the key wraps to a negative int.
    QTest::newRow("debug variable 200") << IVexor17Client::debugVariableCommandNumber(57, 200)
                                        << qint64(57 + 200LL * 16777216 - 4294967296LL);
    QTest::newRow("polygon 255 param 255")
            << IVexor17Client::polygonCommandNumber(35, 255, 255)
            << qint64(35 + 255LL * 16777216 + 255 * 65536 - 4294967296LL);
    // Free keys put the action at bit 24, the number at bit 16 and the type at bit 12, and set bit
    // 11 (2048): 254·16777216 + 8·65536 + 3·4096 + 2048 = 4261951488, which wraps by 2^32 to
    // -33015808.
    QTest::newRow("free type 3 action 254 number 8")
            << IVexor17Client::freeCommandNumber(3, 254, 8) << qint64(-33015808);
    QTest::newRow("free type 0 action 1 number 2")
            << IVexor17Client::freeCommandNumber(0, 1, 2) << qint64(16777216 + 2 * 65536 + 2048);
    QTest::newRow("free type 5 action 127 number 255")
            << IVexor17Client::freeCommandNumber(5, 127, 255)
            << qint64(127LL * 16777216 + 255 * 65536 + 5 * 4096 + 2048);
}

void TestClientStatics::commandKeys()
{
    QFETCH(int, key);
    QFETCH(qint64, expected);
    // Widening to qint64 lets the expected values be computed in 64 bits, with any wrap subtracted
    // explicitly, so the literals themselves never overflow int.
    QCOMPARE(qint64(key), expected);
}

void TestClientStatics::freeCommandKeyLowBits()
{
    // The low 16 bits of a free-command key never equal a command number.
    for (int type = 0; type <= 5; ++type) {
        const int key = IVexor17Client::freeCommandNumber(uchar(type), 200, 100);
        // Bit 11 is set in every free key, so the low 16 bits are at least 2048, above the command
        // numbers 32 to 57 used in the key rows; the type must also come back out of bits 12 to
        // 15.
        QVERIFY((key & 0xFFFF) >= 2048);
        QCOMPARE((key >> 12) & 0xF, type);
    }
}

void TestClientStatics::toFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0.0 << 0;
    // Scaling is by one million, and halves round away from zero in both signs: 0.0000025 gives 3
    // and -0.0000025 gives -3.
    QTest::newRow("0.0000025") << 0.0000025 << 3;
    QTest::newRow("-0.0000025") << -0.0000025 << -3;
    QTest::newRow("1.5") << 1.5 << 1500000;
    QTest::newRow("-1.5") << -1.5 << -1500000;
    QTest::newRow("0.0000015") << 0.0000015 << 2;
    QTest::newRow("-0.0000015") << -0.0000015 << -2;
    QTest::newRow("0.0000005") << 0.0000005 << 1;
    QTest::newRow("-0.0000005") << -0.0000005 << -1;
    // 0.0005045 * 1e6 is 504.49999999999994 in double arithmetic.
    QTest::newRow("0.0005045") << 0.0005045 << 505;
    QTest::newRow("-0.0005045") << -0.0005045 << -505;
    // Further decimal halves: each must round away from zero, whatever error the double product
    // carries.
    QTest::newRow("0.0009945") << 0.0009945 << 995;
    QTest::newRow("1.0000005") << 1.0000005 << 1000001;
    // The row names refer to magnitude: 2.49 millionths rounds down to 2, and -2.51 millionths
    // rounds to -3.
    QTest::newRow("just below a half") << 0.00000249 << 2;
    QTest::newRow("just above a half") << -0.00000251 << -3;
    QTest::newRow("0.123456") << 0.123456 << 123456;
    QTest::newRow("-12.3456789") << -12.3456789 << -12345679;
    // 2147.483647 and -2147.483648 scale exactly to the int limits; 1e9, -1e9 and positive
    // infinity must saturate to those limits rather than overflow, and NaN must give 0.
    QTest::newRow("largest") << 2147.483647 << 2147483647;
    QTest::newRow("smallest") << -2147.483648 << std::numeric_limits<int>::min();
    QTest::newRow("too large") << 1e9 << std::numeric_limits<int>::max();
    QTest::newRow("too small") << -1e9 << std::numeric_limits<int>::min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << std::numeric_limits<int>::max();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestClientStatics::toFixed()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(IVexor17Client::toFixed(value), expected);
}

void TestClientStatics::fromFixed_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("2500000") << 2500000 << 2.5;
    QTest::newRow("-3") << -3 << -0.000003;
    QTest::newRow("zero") << 0 << 0.0;
    QTest::newRow("max") << std::numeric_limits<int>::max() << 2147.483647;
}

void TestClientStatics::fromFixed()
{
    QFETCH(int, value);
    QFETCH(double, expected);
    QCOMPARE(IVexor17Client::fromFixed(value), expected);
    // Converting back must reproduce the int, so no value loses more through fromFixed than
    // toFixed's rounding restores; INT_MAX checks this at the top of the range.
    QCOMPARE(IVexor17Client::toFixed(IVexor17Client::fromFixed(value)), value);
}

void TestClientStatics::paramKinds()
{
    // Each list names the param numbers of its kind: 1 alone for both lane lists, 2 to 5 for the
    // basic polygon params, and none for the extra polygon params.
    QCOMPARE(IVexor17Client::intLanesBoundsParams(), QList<uchar>({ 1 }));
    QCOMPARE(IVexor17Client::intLanesConfigParams(), QList<uchar>({ 1 }));
    QCOMPARE(IVexor17Client::fixedPolygonBasicParams(), QList<uchar>({ 2, 3, 4, 5 }));
    QVERIFY(IVexor17Client::fixedPolygonExtraParams().isEmpty());
}

void TestClientStatics::laneParams_data()
{
    QTest::addColumn<int>("lane");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("param");
    // Params follow 2 + 2·lane + second for lanes 0 to 8: lane 4 second gives 2 + 8 + 1 = 11;
    // lanes 9 and -1 are rejected.
    QTest::newRow("lane 0 first") << 0 << 0 << true << 2;
    QTest::newRow("lane 0 second") << 0 << 1 << true << 3;
    QTest::newRow("lane 4 second") << 4 << 1 << true << 11;
    QTest::newRow("lane 8 first") << 8 << 0 << true << 18;
    QTest::newRow("lane 8 second") << 8 << 1 << true << 19;
    QTest::newRow("lane 9") << 9 << 0 << false << -1;
    QTest::newRow("lane -1") << -1 << 1 << false << -1;
}

void TestClientStatics::laneParams()
{
    QFETCH(int, lane);
    QFETCH(int, second);
    QFETCH(bool, ok);
    QFETCH(int, param);

    // 0xEE is a sentinel: on rejection both functions must leave the output untouched, which the
    // else branch checks.
    uchar bounds = 0xEE;
    QCOMPARE(IVexor17Client::laneBoundsParam(lane, second == 1, &bounds), ok);
    uchar config = 0xEE;
    // laneConfigParam takes the second flag as an int where laneBoundsParam takes a bool; the two
    // must agree on every row.
    QCOMPARE(IVexor17Client::laneConfigParam(lane, second, &config), ok);
    if (ok) {
        QCOMPARE(int(bounds), param);
        QCOMPARE(int(config), param);
    } else {
        QCOMPARE(bounds, uchar(0xEE));
        QCOMPARE(config, uchar(0xEE));
    }
}

void TestClientStatics::laneOfBoundsParam_data()
{
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lane");
    QTest::addColumn<bool>("isMax");
    // Params 2 to 19 are accepted: lane is (param - 2) / 2 and odd params are the maximum bound,
    // so 10 gives lane 4 minimum and 19 gives lane 8 maximum.
    QTest::newRow("0") << 0 << false << -1 << false;
    QTest::newRow("1") << 1 << false << -1 << false;
    QTest::newRow("2") << 2 << true << 0 << false;
    QTest::newRow("3") << 3 << true << 0 << true;
    QTest::newRow("10") << 10 << true << 4 << false;
    QTest::newRow("19") << 19 << true << 8 << true;
    QTest::newRow("20") << 20 << false << -1 << false;
    QTest::newRow("255") << 255 << false << -1 << false;
}

void TestClientStatics::laneOfBoundsParam()
{
    QFETCH(int, param);
    QFETCH(bool, ok);
    QFETCH(int, lane);
    QFETCH(bool, isMax);
    // The outputs start at -1 and false, which are also the values a rejected param must leave
    // them at.
    int gotLane = -1;
    bool gotMax = false;
    QCOMPARE(IVexor17Client::laneOfBoundsParam(uchar(param), &gotLane, &gotMax), ok);
    QCOMPARE(gotLane, lane);
    QCOMPARE(gotMax, isMax);
    if (ok) {
        uchar back = 0;
        // Every accepted param must map back to itself through laneBoundsParam.
        QVERIFY(IVexor17Client::laneBoundsParam(gotLane, gotMax, &back));
        QCOMPARE(int(back), param);
    }
}

void TestClientStatics::initTestCase()
{
    // Installed once, before the first test function, so every later test is covered.
    ConnectWarnings::install();
}

void TestClientStatics::cleanup()
{
    // cleanup runs after every test function, so anything recorded fails the function after which
    // it is seen, with the recorded text as the message.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Creates a QCoreApplication rather than a GUI application and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestClientStatics)
#include "tst_clientstatics.moc"
