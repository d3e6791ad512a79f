// Command encoding: every command slot as the exact binary message the
// stand-in server receives, in both variants, with the number or key its
// states are reported under; the three set-position records; the reporting
// of the position commands under the per-field numbers, and of a usage set's
// mask once the radar has taken it.

#include "connectwarnings.h"
#include "clienttestkit.h"
#include "fakeradarserver.h"
#include "protocoltestutils.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using Call = std::function<void(IVexor17SerialConnectionClient *)>;

// Command key: command + a * 2^24 + b * 2^16, in unsigned 32-bit arithmetic.
int key(int command, uint a, uint b)
{
    // Each part is widened to quint32 before shifting, so an a of 128 or more sets bit 31 and the
    // int result is negative rather than a signed overflow. Example: key(32, 3, 2) = 32 + 50331648
    // + 131072 = 50462752.
    return int(quint32(command) + (quint32(a) << 24) + (quint32(b) << 16));
}

// The expected type T parameter command, byte by byte.
QByteArray paramBytes(int type, int action, int number, int value)
{
    // Builds the message as the server receives it: id 0x4F2 as two big-endian bytes, a data
    // length of 8, the value big-endian, then action, type and number, then a zero byte. Example:
    // paramBytes(2, 0, 40, 8192) gives 04 F2 08 00 00 20 00 00 02 28 00.
    QByteArray bytes = hex("04F208");
    // Made unsigned first, so a negative value yields its two's complement bytes: -5 becomes FF FF
    // FF FB.
    const quint32 v = quint32(value);
    bytes.append(char(v >> 24));
    bytes.append(char(v >> 16));
    bytes.append(char(v >> 8));
    bytes.append(char(v));
    bytes.append(char(action));
    bytes.append(char(type));
    bytes.append(char(number));
    bytes.append('\0');
    return bytes;
}

// Variant 1 lowers the first byte by one, turning id 0x4F2 into 0x3F2 and 0x4A0 into 0x3A0.
// Variant 0 returns the bytes as built. The array is taken by value, so the caller's copy is
// untouched.
QByteArray forVariant(int variant, QByteArray typeTBytes)
{
    if (variant == 1)
        typeTBytes[0] = char(typeTBytes.at(0) - 1);
    return typeTBytes;
}

// Copies the spy's argument lists into a plain list so it can be compared with expectedReports in
// a single QCOMPARE.
QList<QVariantList> reports(const QSignalSpy &spy)
{
    QList<QVariantList> result;
    for (const QList<QVariant> &args : spy)
        result << args;
    return result;
}

// One (number, state, error) triple per number, in the given order. Tests concatenate several
// calls to spell out the exact order of radarCommandStateChanged.
QList<QVariantList> expectedReports(const QList<int> &numbers, int state, int error = 0)
{
    QList<QVariantList> result;
    for (int n : numbers)
        result << QVariantList{ n, state, error };
    return result;
}

} // namespace

// Needed so the std::function can be a QTest data column through addColumn<Call> and QFETCH.
Q_DECLARE_METATYPE(Call)

class tst_CommandEncoding : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void initTestCase();
    void encode_data();
    void encode();
    void hardwareRequestBytes();
    void positionWords_data();
    void positionWords();
    void setPositionOverSocket_data();
    void setPositionOverSocket();
    void reporting_data();
    void reporting();
    void usageSetTakenReportsItsMask_data();
    void usageSetTakenReportsItsMask();
    void slotSignatures();

private:
    // A client of the variant connected to the stand-in server.
    std::unique_ptr<IVexor17SerialConnectionClient> connectedClient(int variant);

    // One server listens for the whole test case, and each test connects a fresh client to it.
    // Tests clear its received messages after connecting, so only the command under test is
    // counted.
    FakeRadarServer m_server;
};

void tst_CommandEncoding::initTestCase()
{
    ConnectWarnings::install();
    // If listening fails, initTestCase fails and none of this class's tests run.
    QVERIFY(m_server.listen());
}

std::unique_ptr<IVexor17SerialConnectionClient> tst_CommandEncoding::connectedClient(int variant)
{
    // Returns null when connecting fails, so callers must QVERIFY the result before use.
    auto client = makeClient(variant);
    if (!ClientTestKit::connectToStandIn(client.get(), &m_server))
        return nullptr;
    return client;
}

void tst_CommandEncoding::encode_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("reported");

    using C = IVexor17SerialConnectionClient;
    // One command case in type T form; encode_data expands each row into one data row per variant.
    struct Row
    {
        const char *name;
        Call call;
        QByteArray bytes;
        QList<int> reported;
    };
    // Bytes are written for type T, and the reported numbers hold for both variants. In these rows
    // fixed-point values go out as value × 1,000,000 (1.25 as 1250000, -1.5 as -1500000), with
    // type 1 for a set and 3 for a get. Both free-command keys fit 2048 + type × 4096 + action ×
    // 2^24 + number × 2^16. So (3, 254, 8) gives 0xFE083800, whose bit 31 makes it -33015808.
    const QList<Row> rows{
        { "get hardware info",
          [](C *c) { c->sendCmdGetHardwareInfo(); },
          paramBytes(2, 0, 40, 8192),
          { 1 } },
        { "get firmware info",
          [](C *c) { c->sendCmdGetFirmwareInfo(); },
          paramBytes(2, 0, 40, 128),
          { 2 } },
        { "self-diagnosis",
          [](C *c) { c->sendCmdSelfDiagnostics(); },
          paramBytes(2, 150, 0, 1),
          { 3 } },
        { "transmitter on",
          [](C *c) { c->sendCmdSetTransmitterState(true); },
          paramBytes(4, 146, 1, 1),
          { 4 } },
        { "transmitter off",
          [](C *c) { c->sendCmdSetTransmitterState(false); },
          paramBytes(4, 146, 1, 0),
          { 4 } },
        { "get transmitter",
          [](C *c) { c->sendCmdGetTransmitterState(); },
          paramBytes(2, 146, 1, 0),
          { 5 } },
        { "imitator mode",
          [](C *c) { c->sendCmdSetImitatorMode(6); },
          paramBytes(4, 151, 0, 6),
          { 6 } },
        { "get imitator mode",
          [](C *c) { c->sendCmdGetImitatorMode(); },
          paramBytes(2, 151, 0, 0),
          { 7 } },
        { "objects mode",
          [](C *c) { c->sendCmdSetObjectsMode(2); },
          paramBytes(4, 0, 80, 2),
          { 8 } },
        { "get objects mode",
          [](C *c) { c->sendCmdGetObjectsMode(); },
          paramBytes(2, 0, 80, 0),
          { 9 } },
        { "demo objects on",
          [](C *c) { c->sendCmdSetFakeObjectsMode(true); },
          paramBytes(4, 0, 68, 1),
          { 10 } },
        { "get demo objects",
          [](C *c) { c->sendCmdGetFakeObjectsMode(); },
          paramBytes(2, 0, 68, 0),
          { 11 } },
        { "save to flash",
          [](C *c) { c->sendCmdSaveToFlash(); },
          paramBytes(0, 136, 0, 0),
          { 12 } },
        { "restart", [](C *c) { c->sendCmdRestart(); }, paramBytes(0, 129, 0, 0), { 13 } },
        { "get position",
          [](C *c) { c->sendCmdGetPosition(); },
          paramBytes(0, 0, 42, 2),
          { 17, 19, 15, 21, 23, 25 } },
        { "sensitivity",
          [](C *c) { c->sendCmdSetRadarSensitivity(-5); },
          paramBytes(0, 148, 4, -5),
          { 26 } },
        { "get sensitivity",
          [](C *c) { c->sendCmdGetRadarSensitivity(); },
          paramBytes(2, 148, 4, 0),
          { 27 } },
        { "frequency index",
          [](C *c) { c->sendCmdSetFrequencyIndex(3); },
          paramBytes(0, 65, 36, 3),
          { 28 } },
        { "get frequency index",
          [](C *c) { c->sendCmdGetFrequencyIndex(); },
          paramBytes(2, 65, 36, 0),
          { 29 } },
        { "polygon usage",
          [](C *c) { c->sendCmdSetPolygonUsage(0xA5); },
          paramBytes(4, 70, 0, 0xA5),
          { 30 } },
        { "get polygon usage",
          [](C *c) { c->sendCmdGetPolygonUsage(); },
          paramBytes(2, 70, 0, 0),
          { 31 } },
        { "basic, fixed parameter",
          [](C *c) { c->sendCmdSetPolygonBasicParam(3, 2, QVariant(1.25)); },
          paramBytes(1, 70, 37, 1250000),
          { key(32, 3, 2) } },
        { "basic, integer parameter",
          [](C *c) { c->sendCmdSetPolygonBasicParam(3, 1, QVariant(5)); },
          paramBytes(0, 70, 21, 5),
          { key(32, 3, 1) } },
        { "basic, global",
          [](C *c) { c->sendCmdSetPolygonBasicParam(8, 1, QVariant(5)); },
          paramBytes(0, 70, 255, 5),
          { key(32, 8, 1) } },
        { "get basic, fixed",
          [](C *c) { c->sendCmdGetPolygonBasicParam(3, 2); },
          paramBytes(3, 70, 37, 0),
          { key(33, 3, 2) } },
        { "get basic, integer",
          [](C *c) { c->sendCmdGetPolygonBasicParam(3, 1); },
          paramBytes(2, 70, 21, 0),
          { key(33, 3, 1) } },
        { "point 9",
          [](C *c) { c->sendCmdSetPolygonPointParam(2, 9, -1.5); },
          paramBytes(1, 71, 145, -1500000),
          { key(34, 2, 9) } },
        { "point 3",
          [](C *c) { c->sendCmdSetPolygonPointParam(2, 3, 0.5); },
          paramBytes(1, 71, 19, 500000),
          { key(34, 2, 3) } },
        { "get point 9",
          [](C *c) { c->sendCmdGetPolygonPointParam(2, 9); },
          paramBytes(3, 71, 145, 0),
          { key(35, 2, 9) } },
        { "get point, global",
          [](C *c) { c->sendCmdGetPolygonPointParam(8, 0); },
          paramBytes(3, 71, 255, 0),
          { key(35, 8, 0) } },
        { "extra",
          [](C *c) { c->sendCmdSetPolygonExtraParam(3, 2, QVariant(7)); },
          paramBytes(0, 72, 51, 7),
          { key(36, 3, 2) } },
        { "extra, global",
          [](C *c) { c->sendCmdSetPolygonExtraParam(8, 4, QVariant(9)); },
          paramBytes(0, 72, 4, 9),
          { key(36, 8, 4) } },
        { "get extra",
          [](C *c) { c->sendCmdGetPolygonExtraParam(3, 2); },
          paramBytes(2, 72, 51, 0),
          { key(37, 3, 2) } },
        { "reinit polygons",
          [](C *c) { c->sendCmdReinitPolygons(); },
          paramBytes(0, 70, 1, 1),
          { 38 } },
        { "reset polygon stats",
          [](C *c) { c->sendCmdResetPolygonStats(0x0F); },
          paramBytes(0, 72, 10, 15),
          { 39 } },
        { "lanes total",
          [](C *c) { c->sendCmdSetLanesTotalCount(4); },
          paramBytes(0, 200, 246, 4),
          { 40 } },
        { "get lanes total",
          [](C *c) { c->sendCmdGetLanesTotalCount(); },
          paramBytes(2, 200, 246, 0),
          { 41 } },
        { "lanes command",
          [](C *c) { c->sendCmdRunLanesCommand(2); },
          paramBytes(0, 200, 247, 2),
          { key(42, 9, 2) } },
        { "lanes found",
          [](C *c) { c->sendCmdGetLanesFoundCount(); },
          paramBytes(2, 200, 254, 0),
          { 43 } },
        { "lanes state",
          [](C *c) { c->sendCmdGetLanesState(); },
          paramBytes(2, 200, 255, 0),
          { 44 } },
        { "lanes config, integer",
          [](C *c) { c->sendCmdSetLanesConfigParam(2, 1, QVariant(3)); },
          paramBytes(0, 200, 41, 3),
          { key(45, 2, 1) } },
        { "lanes config, fixed",
          [](C *c) { c->sendCmdSetLanesConfigParam(2, 5, QVariant(1.5)); },
          paramBytes(1, 200, 45, 1500000),
          { key(45, 2, 5) } },
        { "get lanes config, integer",
          [](C *c) { c->sendCmdGetLanesConfigParam(2, 1); },
          paramBytes(2, 200, 41, 0),
          { key(46, 2, 1) } },
        { "get lanes config, fixed",
          [](C *c) { c->sendCmdGetLanesConfigParam(2, 5); },
          paramBytes(3, 200, 45, 0),
          { key(46, 2, 5) } },
        { "lanes bounds, mark 13",
          [](C *c) { c->sendCmdGetLanesBoundsParam(13, 4); },
          paramBytes(3, 202, 64, 0),
          { 47 + 13 * (1 << 24) + 4 * (1 << 16) } },
        { "lanes bounds, mark 3, integer",
          [](C *c) { c->sendCmdGetLanesBoundsParam(3, 1); },
          paramBytes(2, 201, 61, 0),
          { key(47, 3, 1) } },
        { "calibration command",
          [](C *c) { c->sendCmdSetCalibrationCommand(5); },
          paramBytes(0, 254, 0, 5),
          { 48 } },
        { "get calibration command",
          [](C *c) { c->sendCmdGetCalibrationCommand(); },
          paramBytes(2, 254, 0, 0),
          { 49 } },
        { "get calibration state",
          [](C *c) { c->sendCmdGetCalibrationState(); },
          paramBytes(2, 254, 1, 0),
          { 50 } },
        { "calibration last",
          [](C *c) { c->sendCmdSetCalibrationLastParam(2, -100); },
          paramBytes(0, 254, 10, -100),
          { key(51, 0, 2) } },
        { "get calibration last",
          [](C *c) { c->sendCmdGetCalibrationLastParam(2); },
          paramBytes(2, 254, 10, 0),
          { key(52, 0, 2) } },
        { "get calibration current",
          [](C *c) { c->sendCmdGetCalibrationCurrParam(4); },
          paramBytes(2, 254, 20, 0),
          { key(53, 0, 4) } },
        { "reset calibration",
          [](C *c) { c->sendCmdResetCalibrationParams(); },
          paramBytes(0, 254, 7, 0),
          { 54 } },
        { "apply calibration",
          [](C *c) { c->sendCmdApplyCalibrationParams(); },
          paramBytes(0, 254, 7, 1),
          { 55 } },
        { "debug variable",
          [](C *c) { c->sendCmdSetDebugVariableValue(7, -9); },
          paramBytes(0, 255, 7, -9),
          { key(56, 7, 0) } },
        { "get debug variable 200",
          [](C *c) { c->sendCmdGetDebugVariableValue(200); },
          paramBytes(2, 255, 200, 0),
          { key(57, 200, 0) } },
        { "free command, key with bit 31",
          [](C *c) { c->sendCmdFreeCommand(3, 254, 8, 42); },
          paramBytes(3, 254, 8, 42),
          { -33015808 } },
        { "free command",
          [](C *c) { c->sendCmdFreeCommand(0, 1, 2, -1); },
          paramBytes(0, 1, 2, -1),
          { (1 << 24) + (2 << 16) + 2048 } },
    };
    // Each row is added twice: as is for variant 0, and with bytes converted by forVariant for
    // variant 1.
    for (int v = 0; v <= 1; ++v) {
        for (const Row &row : rows) {
            QTest::addRow("%s: %s", variantName(v), row.name)
                    << v << row.call << forVariant(v, row.bytes) << row.reported;
        }
    }
}

// No acknowledgement is sent in this test, so each reported number appears at state 1 and then at
// state 2, with error 0. For get position that is six reports at 1 followed by six at 2.
void tst_CommandEncoding::encode()
{
    QFETCH(int, variant);
    QFETCH(Call, call);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, reported);

    const auto client = connectedClient(variant);
    QVERIFY(client);
    // Cleared after connecting, so anything the connection itself sent is not taken for the
    // command's message.
    m_server.clearReceived();
    QSignalSpy states(client.get(), SIGNAL(radarCommandStateChanged(int, int, int)));
    call(client.get());

    // Runs the event loop until the server holds exactly one message; the command must go out as a
    // single binary message.
    QTRY_COMPARE(m_server.receivedBinaries().size(), 1);
    QCOMPARE(toHex(m_server.receivedBinaries().first()), toHex(bytes));
    QCOMPARE(reports(states), expectedReports(reported, 1) + expectedReports(reported, 2));
}

// Ties the hand-built bytes to the client's own encoder. paramBytes for variant 0 must equal both
// the literal bytes and the CanMessage built from paramCommandWord under id 0x4F2. The same word
// under id 0x3F2 must give the variant 1 form.
void tst_CommandEncoding::hardwareRequestBytes()
{
    QCOMPARE(toHex(forVariant(0, paramBytes(2, 0, 40, 8192))),
             toHex(hex("04F2080000200000022800")));
    QCOMPARE(toHex(CanMessage(0x4F2,
                              IVexor17SerialConnectionClient::paramCommandWord(2, 0, 40, 8192))
                           .toByteArray()),
             QString("04 F2 08 00 00 20 00 00 02 28 00"));
    QCOMPARE(toHex(CanMessage(0x3F2,
                              IVexor17SerialConnectionClient::paramCommandWord(2, 0, 40, 8192))
                           .toByteArray()),
             QString("03 F2 08 00 00 20 00 00 02 28 00"));
}

// Lengths go out in hundredths with a separate sign bit. In the first row -1.5 becomes 150 in bits
// 24..8 with bit 31 set, 2 becomes 200 in bits 48..32, and 5 becomes 500 in the second word's low
// bits. Angles go out in hundredths of a degree: -90 degrees in the fourth row becomes 27000,
// which is 270 degrees.
void tst_CommandEncoding::positionWords_data()
{
    QTest::addColumn<RadarPosition>("pos");
    QTest::addColumn<quint64>("offsets");
    QTest::addColumn<quint64>("heightAngles");
    QTest::addColumn<quint64>("roll");

    // Every row expects these fixed marks whatever the position: 0x10 in the second word's top
    // byte, and 0x20 in the third word's top byte with 0xFF in bits 47..40.
    const quint64 second = quint64(0x10) << 56;
    const quint64 third = (quint64(0x20) << 56) | (quint64(0xFF) << 40);
    // The angle arguments of RadarPosition are given in radians here.
    const double deg = M_PI / 180.0;

    QTest::newRow("offsets and height")
            << RadarPosition(-1.5, 2, 5, 0, 0, 0, false)
            << (withBits(0, 48, 32, 200) | withBits(0, 31, 31, 1) | withBits(0, 24, 8, 150))
            << (second | 500) << third;
    QTest::newRow("angles") << RadarPosition(0, 0, 0, -10 * deg, 180 * deg, 45 * deg, false)
                            << quint64(0)
                            << (second | withBits(0, 55, 40, 18000) | withBits(0, 39, 24, 35000))
                            << (third | 4500);
    // Magnitudes below one hundredth round to 0. A negative value still sets its sign bit (bit 31
    // in the first word, bit 23 in the second), while 0.004 leaves everything clear.
    QTest::newRow("below one step, negative")
            << RadarPosition(-0.004, 0.004, -0.004, 0, 0, 0, false) << withBits(0, 31, 31, 1)
            << (second | withBits(0, 23, 23, 1)) << third;
    QTest::newRow("negative height, negative y")
            << RadarPosition(3, -4.56, -2.5, 0, 0, -90 * deg, false)
            << (withBits(0, 55, 55, 1) | withBits(0, 48, 32, 456) | withBits(0, 24, 8, 300))
            << (second | withBits(0, 23, 23, 1) | 250) << (third | 27000);
    // 400 degrees is 40000 hundredths, which fits the 16-bit field 39..24, so it is not reduced to
    // 40 degrees.
    QTest::newRow("angle above 360 that fits")
            << RadarPosition(0, 0, 0, 400 * deg, 0, 0, false) << quint64(0)
            << (second | withBits(0, 39, 24, 40000)) << third;
    // Values the fields cannot hold: lengths at the largest magnitude,
    // angles brought into [0, 360), a missing value as 0. An angle that fits
    // the field (400 degrees would) is sent unchanged.
    QTest::newRow("out of range") << RadarPosition(2000, qQNaN(), -1500, 700 * deg, -400 * deg,
                                                   qInf(), false)
                                  << withBits(0, 24, 8, 0x1FFFF)
                                  << (second | withBits(0, 55, 40, 32000)
                                      | withBits(0, 39, 24, 34000) | withBits(0, 23, 23, 1)
                                      | 0x1FFFF)
                                  << third;
}

// positionCommandWords is static, so no client is needed. Worked out-of-range row: 700 degrees
// (70000) does not fit 16 bits and becomes 340 degrees (34000), and -400 becomes 320 (32000).
// Infinity and NaN give 0. 2000 and -1500 give the 17-bit maximum 0x1FFFF, the latter with sign
// bit 23.
void tst_CommandEncoding::positionWords()
{
    QFETCH(RadarPosition, pos);
    QFETCH(quint64, offsets);
    QFETCH(quint64, heightAngles);
    QFETCH(quint64, roll);

    const QVector<quint64> words = IVexor17SerialConnectionClient::positionCommandWords(pos);
    QCOMPARE(words.size(), 3);
    QCOMPARE(QString::number(words.at(0), 16), QString::number(offsets, 16));
    QCOMPARE(QString::number(words.at(1), 16), QString::number(heightAngles, 16));
    QCOMPARE(QString::number(words.at(2), 16), QString::number(roll, 16));
}

void tst_CommandEncoding::setPositionOverSocket_data()
{
    QTest::addColumn<int>("variant");
    for (int v = 0; v <= 1; ++v)
        QTest::addRow("%s", variantName(v)) << v;
}

// The three messages carry the words of the first positionWords row, each big-endian after id
// 0x4A0 (0x3A0 in variant 1) and length 8. For example, 000000C880009600 holds 200 in bits 48..32,
// bit 31, and 150 in bits 24..8.
void tst_CommandEncoding::setPositionOverSocket()
{
    QFETCH(int, variant);
    const auto client = connectedClient(variant);
    QVERIFY(client);
    m_server.clearReceived();
    QSignalSpy states(client.get(), SIGNAL(radarCommandStateChanged(int, int, int)));

    client->sendCmdSetPosition(RadarPosition(-1.5, 2, 5, 0, 0, 0, false));
    const QList<QByteArray> expected{
        forVariant(variant, hex("04A008000000C880009600")),
        forVariant(variant, hex("04A00810000000000001F4")),
        forVariant(variant, hex("04A0082000FF0000000000")),
    };
    const QByteArray ackDone = ack(variantId(variant, 0x4F0), 0);
    // The count must reach i + 1 before the record is acknowledged with code 0. The client may
    // therefore send each record only after the previous one is done.
    for (int i = 0; i < expected.size(); ++i) {
        QTRY_COMPARE(m_server.receivedBinaries().size(), i + 1);
        QCOMPARE(toHex(m_server.receivedBinaries().at(i)), toHex(expected.at(i)));
        m_server.sendBinary(ackDone);
    }
    // Six reported numbers in three states each give 18 reports.
    QTRY_COMPARE(states.size(), 18);

    const QList<int> first{ 16, 18 };
    const QList<int> second{ 14, 20, 22 };
    const QList<int> third{ 24 };
    // The first record is queued and sent before the other two are queued, so its states 1 and 2
    // come before their state 1. After that, each acknowledgement reports the finished record at
    // 3, and the next record is sent and reported at 2.
    QCOMPARE(reports(states),
             expectedReports(first, 1) + expectedReports(first, 2) + expectedReports(second, 1)
                     + expectedReports(third, 1) + expectedReports(first, 3)
                     + expectedReports(second, 2) + expectedReports(second, 3)
                     + expectedReports(third, 2) + expectedReports(third, 3));
}

// Commands 100 to 102 are the three set-position records and 103 is get position, each reported
// under the listed per-field numbers in that order. Anything else, including 104 and a key with
// bit 31 set, is reported under its own value.
void tst_CommandEncoding::reporting_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QList<int>>("reported");

    QTest::newRow("first set-position record") << 100 << QList<int>{ 16, 18 };
    QTest::newRow("second set-position record") << 101 << QList<int>{ 14, 20, 22 };
    QTest::newRow("third set-position record") << 102 << QList<int>{ 24 };
    QTest::newRow("get position") << 103 << QList<int>{ 17, 19, 15, 21, 23, 25 };
    QTest::newRow("plain number") << 26 << QList<int>{ 26 };
    QTest::newRow("104 is itself") << 104 << QList<int>{ 104 };
    QTest::newRow("polygon key") << key(33, 2, 100) << QList<int>{ key(33, 2, 100) };
    QTest::newRow("free key") << -33015808 << QList<int>{ -33015808 };
}

// No socket is involved: the probe calls reportCommandState directly with state 4 and error 7.
// Every mapped number must carry both values unchanged, in both variants.
void tst_CommandEncoding::reporting()
{
    QFETCH(int, command);
    QFETCH(QList<int>, reported);

    for (int v = 0; v <= 1; ++v) {
        const auto probe = makeProbe(v);
        QSignalSpy states(probe->client(), SIGNAL(radarCommandStateChanged(int, int, int)));
        probe->reportCommandState(command, 4, 7);
        QCOMPARE(reports(states), expectedReports(reported, 4, 7));
    }
}

void tst_CommandEncoding::usageSetTakenReportsItsMask_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("type T") << 0;
    QTest::newRow("type W") << 1;
}

// All three sets share one command number, so their reports interleave in one list. The first is
// queued and sent (1, 2), and the others are queued (1, 1). The done acknowledgement emits
// polygonUsage(5) before state 3, then the second is sent (2). Its first four rejections each
// report 2 with error 7, followed by a resend at 2 with 0. The fifth reports 4 with error 7, and
// the third is sent. Masks 6 and 7 never reach polygonUsage.
void tst_CommandEncoding::usageSetTakenReportsItsMask()
{
    QFETCH(int, variant);
    // Sends a rejected command gets in all before it is given up; the second command goes out as
    // messages 2 to 6.
    constexpr int kAttempts = 5;
    const auto client = connectedClient(variant);
    QVERIFY(client);
    m_server.clearReceived();
    QStringList events;
    connect(client.get(), &IVexor17Client::polygonUsage, this,
            [&events](uchar mask) { events << QStringLiteral("usage %1").arg(mask); });
    connect(client.get(), &IVexor17Client::radarCommandStateChanged, this,
            [&events](int command, int state, int error) {
                if (command == IVexor17Client::CmdSetPolygonUsage)
                    events << QStringLiteral("state %1 %2").arg(state).arg(error);
            });

    client->sendCmdSetPolygonUsage(0x05);
    client->sendCmdSetPolygonUsage(0x06);
    client->sendCmdSetPolygonUsage(0x07);
    const ushort ackId = variantId(variant, 0x4F0);
    // The first is taken: its mask is in use before the radar's value reply comes.
    QTRY_COMPARE(m_server.receivedBinaries().size(), 1);
    m_server.sendBinary(ack(ackId, 0));
    // The second is rejected at every attempt, the third cancelled.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        QTRY_COMPARE(m_server.receivedBinaries().size(), 1 + attempt);
        m_server.sendBinary(ack(ackId, 7));
    }
    // 1 + kAttempts + 1 = 7: the third command goes out only after the second has been given up.
    QTRY_COMPARE(m_server.receivedBinaries().size(), 2 + kAttempts);
    // Disconnecting while the third command is in flight gives its last report, state 0 with error
    // 255.
    client->disconnectFromServer();

    QStringList expected{ "state 1 0", "state 2 0", "state 1 0", "state 1 0",
                          "usage 5",   "state 3 0", "state 2 0" };
    for (int attempt = 1; attempt < kAttempts; ++attempt)
        expected << "state 2 7"
                 << "state 2 0";
    expected << "state 4 7"
             << "state 2 0"
             << "state 0 255";
    QCOMPARE(events, expected);
}

// indexOfSlot takes normalized signatures, so the strings carry no spaces and the exact parameter
// types. Changing a slot's parameter types fails this test for both variants.
void tst_CommandEncoding::slotSignatures()
{
    // The main window wires the command slots by name.
    static const char *const kSlots[] = {
        "sendCmdGetHardwareInfo()",
        "sendCmdGetFirmwareInfo()",
        "sendCmdSelfDiagnostics()",
        "sendCmdSetTransmitterState(bool)",
        "sendCmdGetTransmitterState()",
        "sendCmdSetImitatorMode(uchar)",
        "sendCmdGetImitatorMode()",
        "sendCmdSetObjectsMode(uchar)",
        "sendCmdGetObjectsMode()",
        "sendCmdSetFakeObjectsMode(bool)",
        "sendCmdGetFakeObjectsMode()",
        "sendCmdSaveToFlash()",
        "sendCmdRestart()",
        "sendCmdSetPosition(RadarPosition)",
        "sendCmdGetPosition()",
        "sendCmdSetRadarSensitivity(int)",
        "sendCmdGetRadarSensitivity()",
        "sendCmdSetFrequencyIndex(int)",
        "sendCmdGetFrequencyIndex()",
        "sendCmdSetPolygonUsage(uchar)",
        "sendCmdGetPolygonUsage()",
        "sendCmdSetPolygonBasicParam(uchar,uchar,QVariant)",
        "sendCmdGetPolygonBasicParam(uchar,uchar)",
        "sendCmdSetPolygonPointParam(uchar,uchar,double)",
        "sendCmdGetPolygonPointParam(uchar,uchar)",
        "sendCmdSetPolygonExtraParam(uchar,uchar,QVariant)",
        "sendCmdGetPolygonExtraParam(uchar,uchar)",
        "sendCmdReinitPolygons()",
        "sendCmdResetPolygonStats(uchar)",
        "sendCmdSetLanesTotalCount(int)",
        "sendCmdGetLanesTotalCount()",
        "sendCmdRunLanesCommand(int)",
        "sendCmdGetLanesFoundCount()",
        "sendCmdGetLanesState()",
        "sendCmdSetLanesConfigParam(uchar,uchar,QVariant)",
        "sendCmdGetLanesConfigParam(uchar,uchar)",
        "sendCmdGetLanesBoundsParam(uchar,uchar)",
        "sendCmdSetCalibrationCommand(int)",
        "sendCmdGetCalibrationCommand()",
        "sendCmdGetCalibrationState()",
        "sendCmdSetCalibrationLastParam(uchar,int)",
        "sendCmdGetCalibrationLastParam(uchar)",
        "sendCmdGetCalibrationCurrParam(uchar)",
        "sendCmdResetCalibrationParams()",
        "sendCmdApplyCalibrationParams()",
        "sendCmdSetDebugVariableValue(uchar,int)",
        "sendCmdGetDebugVariableValue(uchar)",
        "sendCmdFreeCommand(uchar,uchar,uchar,int)",
        "resetStatistics()",
    };
    for (int v = 0; v <= 1; ++v) {
        const auto client = makeClient(v);
        for (const char *slot : kSlots)
            QVERIFY2(client->metaObject()->indexOfSlot(slot) >= 0, slot);
        QVERIFY(client->metaObject()->indexOfSignal(
                        "canMessageInfo(ushort,qulonglong,QByteArray,QDateTime)")
                >= 0);
    }
}

// Runs after every test function and fails it if any connection warning was recorded, printing the
// warnings.
void tst_CommandEncoding::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Runs the tests under a QCoreApplication, whose event loop the socket tests and the QTRY_ macros
// need.
QTEST_GUILESS_MAIN(tst_CommandEncoding)
#include "tst_commandencoding.moc"
