#include "connectwarnings.h"
#include "generalinfowidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

namespace {

const QDateTime kStart = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);

QString textOf(GeneralInfoWidget &panel, const char *name)
{
    return panel.findChild<QLabel *>(QLatin1String(name))->text();
}

// A language of the panel's value texts.
class ValueTranslator : public QTranslator
{
public:
    explicit ValueTranslator(const QString &uptime = QStringLiteral("%1 Tag(e) %2"))
        : m_uptime(uptime)
    { }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "GeneralInfoWidget") != 0)
            return QString();
        if (qstrcmp(sourceText, "%1 day(s) %2") == 0)
            return m_uptime;
        if (qstrcmp(sourceText, " (%1 c/s)") == 0)
            return QStringLiteral(" (%1 Z/s)");
        return QString();
    }
    bool isEmpty() const override { return false; }

private:
    QString m_uptime;
};

} // namespace

class TestGeneralInfoWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startsEmptyAndDisabled();
    void uptimeText_data();
    void uptimeText();
    void uptimeInTranslatedTexts_data();
    void uptimeInTranslatedTexts();
    void cycleRate_data();
    void cycleRate();
    void notReadyClearsAndStartsAfresh();
    void valuesFollowTheLanguage();
};

void TestGeneralInfoWidget::initTestCase()
{
    ConnectWarnings::install();
}

void TestGeneralInfoWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestGeneralInfoWidget::startsEmptyAndDisabled()
{
    GeneralInfoWidget panel(nullptr);
    QCOMPARE(panel.objectName(), QStringLiteral("GeneralInfoWidget"));
    QVERIFY(!panel.isEnabled());
    QCOMPARE(textOf(panel, "cycleNoTextLabel"), QStringLiteral("Measure cycle number"));
    QCOMPARE(textOf(panel, "uptimeTextLabel"), QStringLiteral("Internal time (uptime)"));
    QVERIFY(textOf(panel, "cycleNoValueLabel").isEmpty());
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("uptimeValueLabel"))->alignment(),
             Qt::AlignRight | Qt::AlignVCenter);
    panel.showRadarState(1);
    QVERIFY(panel.isEnabled());
}

void TestGeneralInfoWidget::uptimeText_data()
{
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QList<int>{ 3, 4, 5, 6, 7 } << "3 day(s) 04:05:06.007";
    QTest::newRow("long run") << QList<int>{ 412, 23, 59, 59, 999 } << "412 day(s) 23:59:59.999";
    QTest::newRow("start") << QList<int>{ 0, 0, 0, 0, 0 } << "0 day(s) 00:00:00.000";
    // Fields out of a clock's range show as the radar sent them.
    QTest::newRow("wide fields") << QList<int>{ 1, 123, 60, 99, 1000 } << "1 day(s) 123:60:99.1000";
    QTest::newRow("negative fields")
            << QList<int>{ -1, -5, 7, -3, -12 } << "-1 day(s) -5:07:-3.-12";
}

void TestGeneralInfoWidget::uptimeText()
{
    QFETCH(QList<int>, fields);
    QFETCH(QString, text);
    GeneralInfoWidget panel(nullptr);
    panel.showRadarState(2);
    panel.showUptimeInfo(fields[0], fields[1], fields[2], fields[3], fields[4]);
    QCOMPARE(textOf(panel, "uptimeValueLabel"), text);
}

void TestGeneralInfoWidget::uptimeInTranslatedTexts_data()
{
    // The translated text, the day and the clock put in as arg() puts them
    // in, whatever else the text holds.
    QTest::addColumn<QString>("format");
    QTest::newRow("clock first") << "%2 (%1 d)";
    QTest::newRow("clock at the end") << "Tag %1, %2";
    QTest::newRow("a percent sign") << "%1 d %2 (100%)";
    QTest::newRow("a percent sign first") << "%%1 d %2";
    QTest::newRow("the clock twice") << "%1 d %2 / %2";
    QTest::newRow("the day twice") << "%1 d %2 (%1)";
    QTest::newRow("a localized day") << "%L1 d %2";
    QTest::newRow("a marker with two digits") << "%1 d %23";
}

void TestGeneralInfoWidget::uptimeInTranslatedTexts()
{
    QFETCH(QString, format);
    ValueTranslator translator(format);
    QCoreApplication::installTranslator(&translator);
    GeneralInfoWidget panel(nullptr);
    panel.showRadarState(2);
    const QList<QList<int>> frames = { { 3, 4, 5, 6, 7 },      { 3, 4, 5, 6, 57 },
                                       { 3, 23, 59, 59, 999 }, { 4, 0, 0, 0, 49 },
                                       { 12345, 1, 2, 3, 4 },  { 1, 123, 60, 99, 1000 } };
    for (const QList<int> &f : frames) {
        panel.showUptimeInfo(f[0], f[1], f[2], f[3], f[4]);
        const QString clock = QStringLiteral("%1:%2:%3.%4")
                                      .arg(f[1], 2, 10, QLatin1Char('0'))
                                      .arg(f[2], 2, 10, QLatin1Char('0'))
                                      .arg(f[3], 2, 10, QLatin1Char('0'))
                                      .arg(f[4], 3, 10, QLatin1Char('0'));
        QCOMPARE(textOf(panel, "uptimeValueLabel"), format.arg(f[0]).arg(clock));
    }
    QCoreApplication::removeTranslator(&translator);
}

void TestGeneralInfoWidget::cycleRate_data()
{
    // Cycle numbers with the milliseconds of their frames after the start,
    // and the texts shown for each.
    QTest::addColumn<QList<qulonglong>>("cycles");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("measured over 200 cycles")
            << QList<qulonglong>{ 1, 2, 201, 202, 400 } << QList<int>{ 0, 50, 10000, 10050, 19950 }
            << QStringList{ "1", "2", "201 (20.0 c/s)", "202 (20.0 c/s)", "400 (20.0 c/s)" };
    QTest::newRow("no measurement before the first cycle of 200")
            << QList<qulonglong>{ 57, 201, 401 } << QList<int>{ 0, 7200, 17200 }
            << QStringList{ "57", "201", "401 (20.0 c/s)" };
    QTest::newRow("same frame time shows no rate")
            << QList<qulonglong>{ 1, 201 } << QList<int>{ 0, 0 } << QStringList{ "1", "201" };
    QTest::newRow("lost frame at a measurement does not halve the rate")
            << QList<qulonglong>{ 1, 201, 601 } << QList<int>{ 0, 10000, 30000 }
            << QStringList{ "1", "201 (20.0 c/s)", "601 (20.0 c/s)" };
    QTest::newRow("lost frame is measured at the next one")
            << QList<qulonglong>{ 1, 200, 202 } << QList<int>{ 0, 9950, 10050 }
            << QStringList{ "1", "200", "202 (20.0 c/s)" };
    QTest::newRow("restarted radar starts afresh")
            << QList<qulonglong>{ 1, 201, 5, 201 } << QList<int>{ 0, 10000, 11000, 21000 }
            << QStringList{ "1", "201 (20.0 c/s)", "5", "201 (19.6 c/s)" };
    QTest::newRow("looped recording starts afresh")
            << QList<qulonglong>{ 401, 601, 201, 401 } << QList<int>{ 0, 10000, 10050, 20050 }
            << QStringList{ "401", "601 (20.0 c/s)", "201", "401 (20.0 c/s)" };
}

void TestGeneralInfoWidget::cycleRate()
{
    QFETCH(QList<qulonglong>, cycles);
    QFETCH(QList<int>, times);
    QFETCH(QStringList, texts);

    GeneralInfoWidget panel(nullptr);
    panel.showRadarState(2);
    QStringList shown;
    for (int i = 0; i < cycles.size(); ++i) {
        panel.setFrameDateTimeUtc(kStart.addMSecs(times.at(i)));
        panel.showCycleNumber(cycles.at(i));
        shown.append(textOf(panel, "cycleNoValueLabel"));
    }
    QCOMPARE(shown, texts);
}

void TestGeneralInfoWidget::notReadyClearsAndStartsAfresh()
{
    GeneralInfoWidget panel(nullptr);
    panel.showRadarState(2);
    panel.setFrameDateTimeUtc(kStart);
    panel.showCycleNumber(1);
    panel.setFrameDateTimeUtc(kStart.addMSecs(10000));
    panel.showCycleNumber(201);
    panel.showUptimeInfo(0, 1, 2, 3, 4);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("201 (20.0 c/s)"));

    panel.showRadarState(-1);
    QVERIFY(!panel.isEnabled());
    QVERIFY(textOf(panel, "cycleNoValueLabel").isEmpty());
    QVERIFY(textOf(panel, "uptimeValueLabel").isEmpty());
    // Without being ready the number shows without a rate.
    panel.showCycleNumber(202);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("202"));

    panel.showRadarState(1);
    panel.setFrameDateTimeUtc(kStart.addMSecs(20000));
    panel.showCycleNumber(401);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("401"));
    panel.setFrameDateTimeUtc(kStart.addMSecs(30000));
    panel.showCycleNumber(601);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("601 (20.0 c/s)"));
}

void TestGeneralInfoWidget::valuesFollowTheLanguage()
{
    // The texts that every frame fills in take a language installed after
    // the first frames, and the one of before when it is removed.
    GeneralInfoWidget panel(nullptr);
    panel.showRadarState(2);
    panel.setFrameDateTimeUtc(kStart);
    panel.showCycleNumber(1);
    panel.showUptimeInfo(1, 2, 3, 4, 5);
    panel.setFrameDateTimeUtc(kStart.addMSecs(10000));
    panel.showCycleNumber(201);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("201 (20.0 c/s)"));

    ValueTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents();
    panel.showCycleNumber(202);
    panel.showUptimeInfo(1, 2, 3, 4, 6);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("202 (20.0 Z/s)"));
    QCOMPARE(textOf(panel, "uptimeValueLabel"), QStringLiteral("1 Tag(e) 02:03:04.006"));

    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    panel.showCycleNumber(203);
    panel.showUptimeInfo(1, 2, 3, 4, 7);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("203 (20.0 c/s)"));
    QCOMPARE(textOf(panel, "uptimeValueLabel"), QStringLiteral("1 day(s) 02:03:04.007"));
}

QTEST_MAIN(TestGeneralInfoWidget)
#include "tst_generalinfowidget.moc"
