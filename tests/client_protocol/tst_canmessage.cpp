// Records: parsing, writing back, cutting payloads in both variants, and the
// message-id tables.

#include "connectwarnings.h"
#include "ackmessage.h"
#include "canmessage.h"
#include "protocoltestutils.h"

#include <QtTest>

// Each data-driven slot runs its body once per row added by its _data function, and cleanup fails
// any test after which a connection warning was recorded.
class tst_CanMessage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test, installing the warning recorder that cleanup reads after each
    // test.
    void initTestCase();
    void cleanup();
    void parse_data();
    void parse();
    void writeBack_data();
    void writeBack();
    void wordConstructor();
    void parseAck_data();
    void parseAck();
    void ackToByteArray();
    void split_data();
    void split();
    void splitNeverReadsPastEnd();
    void messageIds_data();
    void messageIds();
};

// Rows follow the wire layout: two id bytes with the high byte first, one dlc byte, then dlc data
// bytes. Rows that fail to parse carry zeros for id, dlc and word, which are never fetched.
void tst_CanMessage::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("dlc");
    QTest::addColumn<quint64>("word");

    // Fewer than the three header bytes gives no message.
    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << quint64(0);
    QTest::newRow("two bytes") << hex("0600") << false << 0 << 0 << quint64(0);
    // A dlc 0 record is exactly the three header bytes.
    QTest::newRow("dlc 0") << hex("060000") << true << 0x600 << 0 << quint64(0);
    // Data byte 0 lands in W[63:56], so bytes 01 through 08 read as 0x0102030405060708.
    QTest::newRow("dlc 8") << hex("06100801020304050607 08") << true << 0x610 << 8
                           << Q_UINT64_C(0x0102030405060708);
    // With dlc 2 the word is built from the two bytes alone, AB then CD giving 0xABCD, not
    // 0xABCD000000000000.
    QTest::newRow("dlc 2, reversed into the low bytes")
            << hex("07FF02ABCD") << true << 0x7FF << 2 << Q_UINT64_C(0xABCD);
    // A dlc above kMaxDataLength is rejected even when enough bytes follow it.
    QTest::newRow("dlc 9") << hex("061009010203040506070809") << false << 0 << 0 << quint64(0);
    QTest::newRow("dlc 255") << hex("0610FF01") << false << 0 << 0 << quint64(0);
    // The header promises 8 data bytes but only 7 follow, so nothing is parsed.
    QTest::newRow("seven of eight data bytes")
            << hex("06100801020304050607") << false << 0 << 0 << quint64(0);
    // Id 0xFFFF comes back whole: the two id bytes are not cut down to 11 bits.
    QTest::newRow("id high bits kept") << hex("FFFF00") << true << 0xFFFF << 0 << quint64(0);
}

void tst_CanMessage::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parsed);
    const auto message =
            CanMessage::parse(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    // A failure shows as an empty optional, not as a zeroed message.
    QCOMPARE(message.has_value(), parsed);
    if (!parsed)
        return;
    QFETCH(int, id);
    QFETCH(int, dlc);
    QFETCH(quint64, word);
    QCOMPARE(int(message->id), id);
    QCOMPARE(int(message->dlc), dlc);
    QCOMPARE(message->word(), word);
    // For example, the dlc 2 row has a wire size of 3 + 2 = 5.
    QCOMPARE(message->wireSize(), 3 + dlc);
    // Data bytes past dlc must read as zero, e.g. data[2] to data[7] for the dlc 2 row.
    for (int i = dlc; i < CanMessage::kMaxDataLength; ++i)
        QCOMPARE(int(message->data[i]), 0);
}

// One row per dlc from 0 to 8 with data bytes 0x11, 0x22 and so on; dlc 3 gives 05 A3 03 11 22 33.
void tst_CanMessage::writeBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (int dlc = 0; dlc <= 8; ++dlc) {
        QByteArray bytes = hex("05A3");
        bytes.append(char(dlc));
        for (int i = 0; i < dlc; ++i)
            bytes.append(char(0x11 * (i + 1)));
        QTest::addRow("dlc %d", dlc) << bytes;
    }
    // The same 8-byte record that wordConstructor builds from a word.
    QTest::newRow("hardware request") << hex("04F2080000200000022800");
}

// Parsing and then writing back must give exactly the input bytes. Comparing hex strings makes a
// failure print readable bytes.
void tst_CanMessage::writeBack()
{
    QFETCH(QByteArray, bytes);
    const auto message =
            CanMessage::parse(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    QVERIFY(message);
    QCOMPARE(toHex(message->toByteArray()), toHex(bytes));
}

// Builds the hardware request of the writeBack row from its word and expects the same wire bytes.
void tst_CanMessage::wordConstructor()
{
    // Wire data byte 0 is W[63:56].
    const CanMessage message(0x4F2, Q_UINT64_C(0x0000200000022800));
    QCOMPARE(int(message.dlc), 8);
    QCOMPARE(message.word(), Q_UINT64_C(0x0000200000022800));
    QCOMPARE(toHex(message.toByteArray()), toHex(hex("04F2080000200000022800")));
    // bits(word, hi, lo) returns W[hi:lo] shifted down to bit 0: the top nibble gives 0xF, bit 0
    // gives 1, and the full 63..0 width must return the whole word.
    QCOMPARE(CanMessage::bits(Q_UINT64_C(0xF000000000000001), 63, 60), quint64(0xF));
    QCOMPARE(CanMessage::bits(Q_UINT64_C(0xF000000000000001), 0, 0), quint64(1));
    QCOMPARE(CanMessage::bits(~quint64(0), 63, 0), ~quint64(0));
}

// An acknowledgement is 4 bytes: id high, id low, a spare byte, then the code. The ids column
// lists the ids accepted.
void tst_CanMessage::parseAck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<ushort>>("ids");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("code");

    const QList<ushort> typeT{ 0x4F0 };
    QTest::newRow("done") << hex("04F00000") << typeT << true << 0;
    // Byte 2 (0x77) is the spare and does not enter the code, so code 0xFF reads as 255.
    QTest::newRow("busy, spare byte ignored") << hex("04F077FF") << typeT << true << 255;
    QTest::newRow("rejection") << hex("04F00007") << typeT << true << 7;
    // Three bytes are one short of an acknowledgement.
    QTest::newRow("three bytes") << hex("04F000") << typeT << false << 0;
    // Id 0x3F0 is not in the accepted list.
    QTest::newRow("other id") << hex("03F00000") << typeT << false << 0;
    QTest::newRow("empty list takes any id") << hex("12340009") << QList<ushort>() << true << 9;
}

void tst_CanMessage::parseAck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<ushort>, ids);
    QFETCH(bool, parsed);
    const auto message =
            parseAckMessage(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), ids);
    QCOMPARE(message.has_value(), parsed);
    if (!parsed)
        return;
    QFETCH(int, code);
    QCOMPARE(int(message->code), code);
    // The id is rebuilt from the first two bytes, 04 F0 giving 0x4F0, and the spare is byte 2.
    QCOMPARE(int(message->id), (uchar(bytes.at(0)) << 8) | uchar(bytes.at(1)));
    QCOMPARE(int(message->spare), int(uchar(bytes.at(2))));
}

// Writing back keeps the spare byte, so 04 F0 77 FF comes out unchanged.
void tst_CanMessage::ackToByteArray()
{
    const QByteArray bytes = hex("04F077FF");
    const auto message = parseAckMessage(reinterpret_cast<const uchar *>(bytes.constData()),
                                         bytes.size(), { 0x4F0 });
    QVERIFY(message);
    QCOMPARE(toHex(message->toByteArray()), toHex(bytes));
}

// Every row runs for both variants, with ids passed through variantId so type W ids are 0x100
// lower. ackCodes and recordIds list what the split must find, in payload order.
void tst_CanMessage::split_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("ackCodes");
    QTest::addColumn<QList<int>>("recordIds");

    for (int v = 0; v <= 1; ++v) {
        const char *n = variantName(v);
        const QByteArray ackDone = ack(variantId(v, 0x4F0), 0);
        const QByteArray ackBusy = ack(variantId(v, 0x4F0), 255);
        const QByteArray uptime = record(variantId(v, 0x600), 1);
        const QByteArray cycle = record(variantId(v, 0x601), 2);

        QTest::addRow("%s: empty", n) << v << QByteArray() << QList<int>() << QList<int>();
        QTest::addRow("%s: two bytes", n) << v << hex("0600") << QList<int>() << QList<int>();
        QTest::addRow("%s: dlc 0 record", n)
                << v << hex("060000") << QList<int>() << QList<int>{ 0x600 };
        // Acknowledgements before, between and after records are all taken out, and each list
        // keeps its order.
        QTest::addRow("%s: acks, record, ack, record", n)
                << v << ackDone + ackBusy + uptime + ackDone + cycle << QList<int>{ 0, 255, 0 }
                << QList<int>{ variantId(v, 0x600), variantId(v, 0x601) };
        // A dlc 9 header stops the split: uptime before it is kept, and cycle after it is lost.
        QTest::addRow("%s: dlc 9 stops, earlier records kept", n)
                << v << uptime + hex("06010901020304050607080900") + cycle << QList<int>()
                << QList<int>{ variantId(v, 0x600) };
        // Cycle cut to 10 of its 11 bytes is dropped without affecting uptime.
        QTest::addRow("%s: truncated record stops", n)
                << v << uptime + cycle.left(10) << QList<int>()
                << QList<int>{ variantId(v, 0x600) };
        QTest::addRow("%s: trailing ack after records", n)
                << v << uptime + ackDone << QList<int>{ 0 } << QList<int>{ variantId(v, 0x600) };
        QTest::addRow("%s: acks only", n)
                << v << ackDone + ackDone << QList<int>{ 0, 0 } << QList<int>();
        // Three bytes cannot hold a 4-byte acknowledgement, so id plus a zero spare byte read as a
        // dlc 0 record with the ack id: 0x4F0 for T, 0x3F0 for W.
        QTest::addRow("%s: ack id with 3 bytes left is a record", n)
                << v << uptime + ackDone.left(3) << QList<int>()
                << QList<int>{ variantId(v, 0x600), variantId(v, 0x4F0) };
    }
    // The type T acknowledgement is a CAN record of length 0 to type W.
    QTest::newRow("T: 04 F0 00 00") << 0 << hex("04F00000") << QList<int>{ 0 } << QList<int>();
    // For W, 04 F0 is not an ack id, so 04 F0 00 forms a dlc 0 record and the last lone byte is
    // dropped.
    QTest::newRow("W: 04 F0 00 00") << 1 << hex("04F00000") << QList<int>() << QList<int>{ 0x4F0 };
    // 03 F0 is the W ack id, so W sees an acknowledgement here.
    QTest::newRow("W: 03 F0 00 00") << 1 << hex("03F00000") << QList<int>{ 0 } << QList<int>();
}

// Splits with the variant's own ack ids and compares only the ack codes and record ids found.
void tst_CanMessage::split()
{
    QFETCH(int, variant);
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, ackCodes);
    QFETCH(QList<int>, recordIds);

    const auto client = makeClient(variant);
    QVector<AckMessage> acks;
    QVector<CanMessage> records;
    IVexor17SerialConnectionClient::splitPayload(payload, client->ackMessageIds(), &acks, &records);
    QList<int> codes;
    for (const AckMessage &a : acks)
        codes << a.code;
    QList<int> ids;
    for (const CanMessage &r : records)
        ids << r.id;
    QCOMPARE(codes, ackCodes);
    QCOMPARE(ids, recordIds);
}

void tst_CanMessage::splitNeverReadsPastEnd()
{
    // Each prefix of a valid payload is cut into the records it holds whole;
    // a heap copy of exactly that size lets the sanitizer build catch any
    // read past its end.
    const QByteArray full = ack(0x4F0, 0) + record(0x600, 7) + ack(0x4F0, 3) + record(0x601, 9);
    // The full payload is 4 + 11 + 4 + 11 = 30 bytes, so prefixes of 0 to 30 bytes are tried.
    for (int size = 0; size <= full.size(); ++size) {
        const QByteArray prefix(full.constData(), size);
        QVector<AckMessage> acks;
        QVector<CanMessage> records;
        IVexor17SerialConnectionClient::splitPayload(prefix, { 0x4F0 }, &acks, &records);
        // The wire sizes of everything found must fit in the prefix. At size 14 only the first
        // acknowledgement (4 bytes) fits, since the record needs 11.
        int used = 0;
        for (int i = 0; i < acks.size(); ++i)
            used += AckMessage::kWireSize;
        for (const CanMessage &r : records)
            used += r.wireSize();
        QVERIFY2(used <= size, qPrintable(QString::number(size)));
        // The full payload holds only two records, so no prefix may yield more.
        QVERIFY(records.size() <= 2);
    }
}

// Each row names a getter and its type T id. The type W id is expected 0x100 lower.
void tst_CanMessage::messageIds_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<int>("typeT");

    QTest::newRow("ignored") << "ignoredMessageId" << 0x3FF;
    QTest::newRow("uptime") << "uptimeMessageId" << 0x600;
    QTest::newRow("cycle") << "cycleNumberMessageId" << 0x601;
    QTest::newRow("first object") << "firstObjectMessageId" << 0x610;
    QTest::newRow("last object") << "lastObjectMessageId" << 0x64F;
    QTest::newRow("first lane") << "firstObjectLaneMessageId" << 0x510;
    QTest::newRow("last lane") << "lastObjectLaneMessageId" << 0x54F;
    QTest::newRow("first raw") << "firstRawObjectMessageId" << 0x710;
    QTest::newRow("last raw") << "lastRawObjectMessageId" << 0x78F;
    QTest::newRow("first polygon") << "firstPolygonStatsMessageId" << 0x6D0;
    QTest::newRow("last polygon") << "lastPolygonStatsMessageId" << 0x6DF;
    QTest::newRow("reply") << "replyMessageId" << 0x500;
    QTest::newRow("position command") << "positionCommandMessageId" << 0x4A0;
    QTest::newRow("param command") << "paramCommandMessageId" << 0x4F2;
}

void tst_CanMessage::messageIds()
{
    QFETCH(QString, getter);
    QFETCH(int, typeT);

    const auto t = makeClient(0);
    const auto w = makeClient(1);
    using Getter = ushort (IVexor17SerialConnectionClient::*)() const;
    const QMap<QString, Getter> getters{
        { "ignoredMessageId", &IVexor17SerialConnectionClient::ignoredMessageId },
        { "uptimeMessageId", &IVexor17SerialConnectionClient::uptimeMessageId },
        { "cycleNumberMessageId", &IVexor17SerialConnectionClient::cycleNumberMessageId },
        { "firstObjectMessageId", &IVexor17SerialConnectionClient::firstObjectMessageId },
        { "lastObjectMessageId", &IVexor17SerialConnectionClient::lastObjectMessageId },
        { "firstObjectLaneMessageId", &IVexor17SerialConnectionClient::firstObjectLaneMessageId },
        { "lastObjectLaneMessageId", &IVexor17SerialConnectionClient::lastObjectLaneMessageId },
        { "firstRawObjectMessageId", &IVexor17SerialConnectionClient::firstRawObjectMessageId },
        { "lastRawObjectMessageId", &IVexor17SerialConnectionClient::lastRawObjectMessageId },
        { "firstPolygonStatsMessageId",
          &IVexor17SerialConnectionClient::firstPolygonStatsMessageId },
        { "lastPolygonStatsMessageId", &IVexor17SerialConnectionClient::lastPolygonStatsMessageId },
        { "replyMessageId", &IVexor17SerialConnectionClient::replyMessageId },
        { "positionCommandMessageId", &IVexor17SerialConnectionClient::positionCommandMessageId },
        { "paramCommandMessageId", &IVexor17SerialConnectionClient::paramCommandMessageId },
    };
    // Stops a misspelled getter name from turning into a null member pointer call.
    QVERIFY(getters.contains(getter));
    const Getter get = getters.value(getter);
    QCOMPARE(int((t.get()->*get)()), typeT);
    QCOMPARE(int((w.get()->*get)()), typeT - 0x100);

    // Checked in every row: the ack id list is a single id, 0x4F0 for T and 0x3F0 for W.
    QCOMPARE(t->ackMessageIds(), QList<ushort>{ 0x4F0 });
    QCOMPARE(w->ackMessageIds(), QList<ushort>{ 0x3F0 });
}

void tst_CanMessage::initTestCase()
{
    ConnectWarnings::install();
}

void tst_CanMessage::cleanup()
{
    // Fails with the text of every connection warning recorded during the test.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(tst_CanMessage)
#include "tst_canmessage.moc"
