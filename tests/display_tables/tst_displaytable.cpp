#include "displaytable.h"

#include <QtTest>

#include <time.h>

namespace {

// The time zone of the C library, which QDateTime's local time follows.
void setZone(const QByteArray &zone)
{
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

QDateTime utc(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

} // namespace

class TestDisplayTable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setZone(m_zone); }
    void timeTextsFollowLocalTime_data();
    void timeTextsFollowLocalTime();

private:
    const QByteArray m_zone = qgetenv("TZ");
};

void TestDisplayTable::timeTextsFollowLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    // Frame times in the order the table gets them.
    QTest::addColumn<QVector<QDateTime>>("times");

    const QDateTime frame = utc(QStringLiteral("2026-06-01T10:15:59.950"));
    QVector<QDateTime> frames;
    for (int i = 0; i < 6; ++i)
        frames.append(frame.addMSecs(50 * i));
    QTest::newRow("frames across a second") << QByteArray("Europe/Berlin") << frames;

    // Summer time begins at 01:00 UTC: the second before it keeps the old
    // offset, the second after it has the new one.
    const QDateTime spring = utc(QStringLiteral("2026-03-29T00:59:59.000"));
    QTest::newRow("summer time begins")
            << QByteArray("Europe/Berlin")
            << QVector<QDateTime>{ spring, spring.addMSecs(999), spring.addMSecs(1000),
                                   spring.addMSecs(1001), spring.addMSecs(-1) };
    const QDateTime autumn = utc(QStringLiteral("2026-10-25T00:59:59.990"));
    QTest::newRow("summer time ends")
            << QByteArray("Europe/Berlin")
            << QVector<QDateTime>{ autumn, autumn.addMSecs(9), autumn.addMSecs(10),
                                   autumn.addMSecs(-3600 * 1000) };
    // Whole seconds, the zone's offset of half an hour, and times before
    // 1970, whose milliseconds count down from the epoch.
    const QDateTime early = utc(QStringLiteral("1969-12-31T23:59:59.250"));
    QTest::newRow("before the epoch")
            << QByteArray("Asia/Kolkata")
            << QVector<QDateTime>{ early, early.addMSecs(500), early.addMSecs(750),
                                   early.addMSecs(751), early.addMSecs(-1) };
    QTest::newRow("the same time again") << QByteArray("America/New_York")
                                         << QVector<QDateTime>{ frame, frame, frame.addMSecs(1) };
    QTest::newRow("local and offset times")
            << QByteArray("Europe/Berlin")
            << QVector<QDateTime>{ frame.toLocalTime(), frame.toOffsetFromUtc(-7200),
                                   frame.addMSecs(20).toLocalTime() };
    QTest::newRow("invalid time") << QByteArray("Europe/Berlin")
                                  << QVector<QDateTime>{ QDateTime(), frame, QDateTime() };
}

void TestDisplayTable::timeTextsFollowLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QVector<QDateTime>, times);
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
        QSKIP("the time zone database is not installed");
    setZone(zone);

    DisplayTable::TimeTexts texts;
    for (const QDateTime &time : qAsConst(times))
        QCOMPARE(texts.text(time), DisplayTable::timeText(time));
    // The conversion itself, so that the rows above do not pass for a wrong zone.
    if (zone == "Europe/Berlin"
        && times.first() == utc(QStringLiteral("2026-03-29T00:59:59.000"))) {
        QCOMPARE(texts.text(times.at(0)), QStringLiteral("01:59:59.000"));
        QCOMPARE(texts.text(times.at(2)), QStringLiteral("03:00:00.000"));
    }
}

QTEST_GUILESS_MAIN(TestDisplayTable)
#include "tst_displaytable.moc"
