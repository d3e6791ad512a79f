/*
 * Tests the general-info panel (GeneralInfoWidget), both alone and inside GeneralInfoWindow.
 * Alone, it checks the starting texts, the uptime text built from a possibly translated format,
 * and the cycle-rate suffix measured from frame times and cycle numbers. In the window, it shows
 * every value length the radar can send, one step at a time, through showValuesOfEveryLength. A
 * LayoutWatch then checks that no layout request arrives, no geometry moves and every value is
 * shown whole. The same check runs after style, font and language changes and after values beyond
 * the radar's ranges have widened the labels. Every test function must leave ConnectWarnings
 * empty.
 */
#include "connectwarnings.h"
#include "generalinfowidget.h"
#include "generalinfowindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

// A fixed UTC start time; the rate checks depend only on millisecond offsets from it, so its date
// has no effect on the expected texts.
const QDateTime kStart = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);

QString textOf(GeneralInfoWidget &panel, const char *name)
{
    // Looks the label up by object name among all of the panel's descendants and returns the text
    // currently set on it.
    return panel.findChild<QLabel *>(QLatin1String(name))->text();
}

// A language of the panel's value texts.
class ValueTranslator : public QTranslator
{
public:
    // With the default texts, a rate of 20.0 shows as " (20.0 Z/s)" after the number;
    // valueLabelsFollowTheirLook passes longer texts to make the labels grow.
    explicit ValueTranslator(const QString &uptime = QStringLiteral("%1 Tag(e) %2"),
                             const QString &rate = QStringLiteral(" (%1 Z/s)"))
        : m_uptime(uptime),
          m_rate(rate)
    { }

    // An empty result makes QCoreApplication::translate move on to the next installed translator
    // and finally to the source text, so only these two value formats of GeneralInfoWidget are
    // replaced.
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
            return m_rate;
        return QString();
    }
    // QCoreApplication::installTranslator sends its LanguageChange only for a translator that is
    // not empty, so this translator, which loads no file, must report itself non-empty to take
    // effect.
    bool isEmpty() const override { return false; }

private:
    QString m_uptime;
    QString m_rate;
};

// Counts the events of one type that the watched objects receive.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    { }

    // More than one object may be watched at once; their matching events all add to the same
    // count.
    void watch(QObject *object) { object->installEventFilter(this); }
    int count = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // The base filter returns false, so the watched object still receives every event;
        // counting never consumes one.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
};

// The cycle number `cycle` shown with the rate measured over the 200
// cycles before it in `ms` milliseconds (none for 0).
void showCycleWithRate(GeneralInfoWidget &panel, qulonglong cycle, qint64 ms)
{
    panel.showRadarState(0);
    panel.showRadarState(2);
    if (ms > 0) {
        panel.setFrameDateTimeUtc(kStart);
        // Worked example: cycle 201 with ms 10000 shows cycle 1 at kStart and cycle 201 ten
        // seconds later, which is 200 cycles in 10 s, or 20.0 c/s.
        panel.showCycleNumber(cycle - GeneralInfoWidget::kRateCycles);
        panel.setFrameDateTimeUtc(kStart.addMSecs(ms));
    }
    // With ms 0 no earlier frame is shown, so the number appears without a rate.
    panel.showCycleNumber(cycle);
}

// Values of every length that the radar sends, one change at a time, with
// check run after each has been laid out and painted, until it fails: cycle
// numbers of 1 to 10 digits (the radar counts in 32 bits) without and with
// rates of 1 to 5 digits, cleared values, and uptimes of 0 to 49 days (32
// bits of milliseconds).
void showValuesOfEveryLength(GeneralInfoWidget &panel, const std::function<void()> &check)
{
    // The steps are collected first and run afterwards, so that each one is followed by the same
    // settle and check.
    QVector<std::function<void()>> steps;
    steps.append([&panel] { panel.showRadarState(2); });
    // 1 and 201 are the cycles of a measurement.
    for (const qulonglong cycle : { 1ULL, 8ULL, 98ULL, 999ULL, 4801ULL, 88888ULL, 100001ULL,
                                    8888888ULL, 99999999ULL, 888888888ULL, 4294967201ULL,
                                    4294967295ULL })
        steps.append([&panel, cycle] { panel.showCycleNumber(cycle); });
    // 200 cycles in these times are rates of 0.1 to 66666.7 c/s.
    for (const qint64 ms : { 2000000LL, 200000LL, 20000LL, 9999LL, 2000LL, 200LL, 20LL, 3LL }) {
        // Each cycle is paired with each time; for example, 9999 ms gives 200 / 9.999 s, which
        // shows as 20.0 c/s.
        for (const qulonglong cycle : { 201ULL, 88801ULL, 4294967201ULL })
            steps.append([&panel, cycle, ms] { showCycleWithRate(panel, cycle, ms); });
    }
    // The change to state 0 and back to 2 comes before the uptime steps.
    steps.append([&panel] { panel.showRadarState(0); });
    steps.append([&panel] { panel.showRadarState(2); });
    for (const int days : { 0, 1, 8, 10, 49 }) {
        // The last clock, at 49 days, is 49 d 17:02:47.295, which is 4294967295 ms, the largest
        // 32-bit millisecond count.
        for (const QList<int> &clock : { QList<int>{ 0, 0, 0, 0 }, QList<int>{ 8, 8, 8, 888 },
                                          QList<int>{ 23, 59, 59, 999 },
                                          QList<int>{ 17, 2, 47, 295 } }) {
            steps.append([&panel, days, clock] {
                panel.showUptimeInfo(days, clock[0], clock[1], clock[2], clock[3]);
            });
        }
    }
    // The panel is checked after every single change rather than only at the end, so a value that
    // triggers a layout is caught at the step that shows it.
    for (const auto &step : qAsConst(steps)) {
        step();
        GeneralInfoWindow::settle();
        check();
        // A failed QCOMPARE or QVERIFY inside check returns only from check, so the failure state
        // must be read here to stop at the first failing step.
        if (QTest::currentTestFailed())
            return;
    }
}

// Runs what is pending until the window's layouts have settled and it has
// taken its new size, if any.
void settleLayouts()
{
    // Runs four rounds of GeneralInfoWindow::settle in a row.
    for (int i = 0; i < 4; ++i)
        GeneralInfoWindow::settle();
}

// Fails unless the label is large enough for its whole text.
void verifyShownWhole(const QLabel *label)
{
    // sizeHint is the room the label's current text, font and margins ask for; both dimensions are
    // compared, so a label clipped in height fails too.
    const QSize needed = label->sizeHint();
    QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
             qPrintable(QStringLiteral("\"%1\" needs %2 x %3, has %4 x %5")
                                .arg(label->text())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(label->width())
                                .arg(label->height())));
}

// The value labels' geometries of the window, and what its layouts
// request: nothing while values change.
struct LayoutWatch
{
    // Construct it only after the window has settled; layout requests posted before the filters
    // are installed are not counted.
    explicit LayoutWatch(GeneralInfoWindow &view)
        : view(view)
    {
        // The window, the group box and the panel are the widgets whose layouts would be asked to
        // redo their work when a value's size hint changes.
        requests.watch(&view.window);
        requests.watch(view.box);
        requests.watch(view.panel);
        // Records the geometries in the order of widgets(), which verifyUnchanged relies on when
        // it compares by index.
        for (const QWidget *widget : widgets())
            geometries.append(widget->geometry());
    }

    QVector<QWidget *> widgets() const
    {
        // The order must stay fixed, because geometries and the check both index this list;
        // view.label is given the object names of the two text labels.
        return { view.label("cycleNoTextLabel"), view.cycleValue(),
                 view.label("uptimeTextLabel"), view.uptimeValue(), view.panel, view.box };
    }

    // Fails unless both values end at the right of the panel, where their
    // column ends.
    void verifyAlignedRight() const
    {
        // Compares the value's right edge with the panel's contents rectangle, so a label that was
        // widened inward or shifted still fails.
        QCOMPARE(view.cycleValue()->geometry().right(), view.panel->contentsRect().right());
        QCOMPARE(view.uptimeValue()->geometry().right(), view.panel->contentsRect().right());
    }

    // Fails on a layout request since the watch began, on a geometry that
    // changed, or on a value that does not show whole.
    void verifyUnchanged() const
    {
        // Any LayoutRequest on the window, the box or the panel since construction fails, even one
        // that ended in the same geometries.
        QCOMPARE(requests.count, 0);
        const QVector<QWidget *> now = widgets();
        for (int i = 0; i < now.size(); ++i)
            QCOMPARE(now.at(i)->geometry(), geometries.at(i));
        verifyShownWhole(view.cycleValue());
        verifyShownWhole(view.uptimeValue());
    }

    GeneralInfoWindow &view;
    // Counts LayoutRequest events only; its filters stay installed for as long as the watch lives.
    EventCounter requests{ QEvent::LayoutRequest };
    QVector<QRect> geometries;
};

// A change of the view's look.
using Change = std::function<void(GeneralInfoWindow &)>;

} // namespace

// Lets Change be used as a QTest data column and with QFETCH; the macro must stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Change)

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
    void newValuesLayOutNothing_data();
    void newValuesLayOutNothing();
    void valuesBeyondTheRadarsRangesShowWhole();
    void valueLabelsFollowTheirLook_data();
    void valueLabelsFollowTheirLook();
    void unchangedValuesRepaintNothing();

private:
    QString m_style;
};

// Runs once before the first test; the style read here is restored by the tests that switch
// styles.
void TestGeneralInfoWidget::initTestCase()
{
    ConnectWarnings::install();
    // The object name of a style from QStyleFactory is its key, so it can be handed back to
    // QStyleFactory::create to restore the style.
    m_style = QApplication::style()->objectName();
}

void TestGeneralInfoWidget::cleanup()
{
    // Runs after every test function and fails it if ConnectWarnings has recorded anything,
    // listing the records in the failure message.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestGeneralInfoWidget::startsEmptyAndDisabled()
{
    // A panel with no parent is not shown, so only its texts, names and enabled state are checked
    // here, with no layout involved.
    GeneralInfoWidget panel(nullptr);
    QCOMPARE(panel.objectName(), QStringLiteral("GeneralInfoWidget"));
    QVERIFY(!panel.isEnabled());
    QCOMPARE(textOf(panel, "cycleNoTextLabel"), QStringLiteral("Measure cycle number"));
    QCOMPARE(textOf(panel, "uptimeTextLabel"), QStringLiteral("Internal time (uptime)"));
    QVERIFY(textOf(panel, "cycleNoValueLabel").isEmpty());
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("uptimeValueLabel"))->alignment(),
             Qt::AlignRight | Qt::AlignVCenter);
    // State 1 is enough to enable the panel; the other tests use state 2 before showing values.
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
    // Padding counts the minus sign: -5 already fills two places and -12 fills three, so no zeros
    // are added, while 7 becomes 07.
    QTest::newRow("negative fields")
            << QList<int>{ -1, -5, 7, -3, -12 } << "-1 day(s) -5:07:-3.-12";
}

void TestGeneralInfoWidget::uptimeText()
{
    QFETCH(QList<int>, fields);
    QFETCH(QString, text);
    GeneralInfoWidget panel(nullptr);
    panel.showRadarState(2);
    // The fields are day, hours, minutes, seconds and milliseconds, in that order.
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
    // The frames cover padded fields ({3,4,5,6,57} gives .057), a day change, a five-digit day and
    // fields beyond a clock's range.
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
        // The expected text comes from two chained arg() calls. With "%%1 d %2", for example,
        // arg(3) leaves "%3 d %2"; the next arg replaces %2, the lowest marker, and "%3" stays in
        // the text.
        QCOMPARE(textOf(panel, "uptimeValueLabel"), format.arg(f[0]).arg(clock));
    }
    // The translator lives on the stack, so it must be removed before the function returns.
    QCoreApplication::removeTranslator(&translator);
}

void TestGeneralInfoWidget::cycleRate_data()
{
    // Cycle numbers with the milliseconds of their frames after the start,
    // and the texts shown for each.
    QTest::addColumn<QList<qulonglong>>("cycles");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QStringList>("texts");

    // Cycle 201 at 10000 ms is 200 cycles after cycle 1 at 0 ms, which gives 20.0 c/s; 400 at
    // 19950 ms is 199 cycles after 201 at 10000 ms, which is 20.0 c/s again.
    QTest::newRow("measured over 200 cycles")
            << QList<qulonglong>{ 1, 2, 201, 202, 400 } << QList<int>{ 0, 50, 10000, 10050, 19950 }
            << QStringList{ "1", "2", "201 (20.0 c/s)", "202 (20.0 c/s)", "400 (20.0 c/s)" };
    // From 57 the panel shows no rate at 201; at 401 the rate is 200 cycles in the 10000 ms since
    // cycle 201, which is 20.0 c/s.
    QTest::newRow("no measurement before the first cycle of 200")
            << QList<qulonglong>{ 57, 201, 401 } << QList<int>{ 0, 7200, 17200 }
            << QStringList{ "57", "201", "401 (20.0 c/s)" };
    QTest::newRow("same frame time shows no rate")
            << QList<qulonglong>{ 1, 201 } << QList<int>{ 0, 0 } << QStringList{ "1", "201" };
    QTest::newRow("lost frame at a measurement does not halve the rate")
            << QList<qulonglong>{ 1, 201, 601 } << QList<int>{ 0, 10000, 30000 }
            << QStringList{ "1", "201 (20.0 c/s)", "601 (20.0 c/s)" };
    // Cycle 201 never arrives: 202 at 10050 ms is 201 cycles in 10.05 s after cycle 1, which still
    // shows 20.0 c/s.
    QTest::newRow("lost frame is measured at the next one")
            << QList<qulonglong>{ 1, 200, 202 } << QList<int>{ 0, 9950, 10050 }
            << QStringList{ "1", "200", "202 (20.0 c/s)" };
    // After the number falls to 5 at 11000 ms, 201 at 21000 ms is 196 cycles in 10 s, which gives
    // 19.6 c/s.
    QTest::newRow("restarted radar starts afresh")
            << QList<qulonglong>{ 1, 201, 5, 201 } << QList<int>{ 0, 10000, 11000, 21000 }
            << QStringList{ "1", "201 (20.0 c/s)", "5", "201 (19.6 c/s)" };
    // A number lower than the one before, 201 after 601, starts a new measurement, just as a
    // restart does.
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
        // The frame time is set before the cycle number of the same frame, which is the order the
        // panel reads them in.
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

    // State -1 disables the panel and clears both values; the measurement from cycle 1 to 201 is
    // dropped along with them.
    panel.showRadarState(-1);
    QVERIFY(!panel.isEnabled());
    QVERIFY(textOf(panel, "cycleNoValueLabel").isEmpty());
    QVERIFY(textOf(panel, "uptimeValueLabel").isEmpty());
    // Without being ready the number shows without a rate.
    panel.showCycleNumber(202);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("202"));

    // After state 1, cycle 401 starts a new measurement and shows no rate, even though the rate
    // cycles since 201 have gone by.
    panel.showRadarState(1);
    panel.setFrameDateTimeUtc(kStart.addMSecs(20000));
    panel.showCycleNumber(401);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("401"));
    panel.setFrameDateTimeUtc(kStart.addMSecs(30000));
    // The rate at 601 is 200 cycles in the 10 s since 401, which is 20.0 c/s.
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
    // Delivers any events posted by the installation before the next frame, so the following texts
    // are filled in under the new language.
    QCoreApplication::processEvents();
    panel.showCycleNumber(202);
    panel.showUptimeInfo(1, 2, 3, 4, 6);
    // The measurement from cycle 1 at kStart to 201 at 10 s still stands; only the suffix text
    // follows the language.
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("202 (20.0 Z/s)"));
    QCOMPARE(textOf(panel, "uptimeValueLabel"), QStringLiteral("1 Tag(e) 02:03:04.006"));

    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    panel.showCycleNumber(203);
    panel.showUptimeInfo(1, 2, 3, 4, 7);
    QCOMPARE(textOf(panel, "cycleNoValueLabel"), QStringLiteral("203 (20.0 c/s)"));
    QCOMPARE(textOf(panel, "uptimeValueLabel"), QStringLiteral("1 day(s) 02:03:04.007"));
}

void TestGeneralInfoWidget::newValuesLayOutNothing_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << "Fusion";
    QTest::newRow("Windows") << "Windows";
}

void TestGeneralInfoWidget::newValuesLayOutNothing()
{
    // The value labels are sized for the longest values at the start: no
    // value of the radar's makes the window lay out again, and each shows
    // whole.
    QFETCH(QString, style);
    // QApplication takes ownership of the style from QStyleFactory; the style is set before the
    // window is built, so the labels are sized under it.
    QApplication::setStyle(QStyleFactory::create(style));
    GeneralInfoWindow view;
    view.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    settleLayouts();
    // The watch starts only after the window is shown and settled, so the size the window takes at
    // first counts as the starting state.
    const LayoutWatch watch(view);
    watch.verifyAlignedRight();
    showValuesOfEveryLength(*view.panel, [&watch] { watch.verifyUnchanged(); });
    QApplication::setStyle(QStyleFactory::create(m_style));
}

void TestGeneralInfoWidget::valuesBeyondTheRadarsRangesShowWhole()
{
    // Values that the radar does not send widen their labels, which then
    // keep the room: they are shown whole, and what the radar sends after
    // them lays out nothing.
    GeneralInfoWindow view;
    view.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    settleLayouts();
    GeneralInfoWidget &panel = *view.panel;
    // Sizes are taken before any value is shown; every later step must keep these heights, while
    // the widths may grow.
    const QSize cycleSize = view.cycleValue()->size();
    const QSize uptimeSize = view.uptimeValue()->size();
    const std::function<void()> steps[] = {
        [&panel] { showCycleWithRate(panel, 18446744073709551601ULL, 1); },
        [&panel] {
            // 4294967200 cycles in a millisecond.
            panel.setFrameDateTimeUtc(kStart);
            panel.showCycleNumber(1);
            panel.setFrameDateTimeUtc(kStart.addMSecs(1));
            panel.showCycleNumber(4294967201ULL);
        },
        [&panel] { panel.showCycleNumber(18446744073709551615ULL); },
        [&panel] { panel.showUptimeInfo(12345, 1, 2, 3, 4); },
        [&panel] { panel.showUptimeInfo(1, 123, 60, 99, 1000); },
        [&panel] { panel.showUptimeInfo(-2147483647, -5, 7, -3, -12); },
    };
    for (const auto &step : steps) {
        step();
        GeneralInfoWindow::settle();
        verifyShownWhole(view.cycleValue());
        verifyShownWhole(view.uptimeValue());
        // The checks in verifyShownWhole return only from that function, so the test stops here
        // before the size checks below run on a failed step.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(view.cycleValue()->height(), cycleSize.height());
        QCOMPARE(view.uptimeValue()->height(), uptimeSize.height());
    }
    // Both values must have grown beyond their starting widths; afterwards the widened labels keep
    // that room for what the radar sends.
    QVERIFY(view.cycleValue()->width() > cycleSize.width());
    QVERIFY(view.uptimeValue()->width() > uptimeSize.width());
    // Lets the layouts finish after the last widening, before the watch takes its geometries.
    settleLayouts();
    const LayoutWatch watch(view);
    watch.verifyAlignedRight();
    showValuesOfEveryLength(panel, [&watch] { watch.verifyUnchanged(); });
}

void TestGeneralInfoWidget::valueLabelsFollowTheirLook_data()
{
    QTest::addColumn<Change>("change");
    // Whether the labels must grow.
    QTest::addColumn<bool>("grows");
    QTest::newRow("larger font of the group box") << Change([](GeneralInfoWindow &view) {
        QFont font = view.box->font();
        // Eight points larger on the group box passes to the panel and its labels, as long as they
        // set no font of their own.
        font.setPointSize(font.pointSize() + 8);
        view.box->setFont(font);
    }) << true;
    QTest::newRow("bold italic serif font of the panel") << Change([](GeneralInfoWindow &view) {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSizeF(view.panel->font().pointSizeF() + 2.5);
        font.setBold(true);
        font.setItalic(true);
        view.panel->setFont(font);
    }) << true;
    QTest::newRow("style sheet of the labels") << Change([](GeneralInfoWindow &view) {
        view.panel->setStyleSheet(
                QStringLiteral("QLabel { font-size: 19pt; padding: 2px 5px; margin: 1px; }"));
    }) << true;
    QTest::newRow("smaller font of the window") << Change([](GeneralInfoWindow &view) {
        QFont font = view.window.font();
        // Three points smaller, but never below 5 points.
        font.setPointSize(std::max(5, font.pointSize() - 3));
        view.window.setFont(font);
    }) << false;
    QTest::newRow("longer texts of a language") << Change([](GeneralInfoWindow &view) {
        // Removed again when the window goes.
        auto *translator =
                new ValueTranslator(QStringLiteral("%1 Tage, Stunden, Minuten, Sekunden: %2"),
                                    QStringLiteral(" (%1 Zyklen in der Sekunde)"));
        // Parenting the translator to the panel deletes it with the window, and a QTranslator
        // removes itself from the application when it is deleted.
        translator->setParent(view.panel);
        QCoreApplication::installTranslator(translator);
    }) << true;
    QTest::newRow("another style") << Change([](GeneralInfoWindow &) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    }) << false;
}

void TestGeneralInfoWidget::valueLabelsFollowTheirLook()
{
    // After a change of the labels' fonts or style, or of the language, they
    // are sized anew for the longest values: those show whole and lay out
    // nothing.
    QFETCH(Change, change);
    QFETCH(bool, grows);
    // Every row starts from Fusion, so the "another style" row is a real switch to Windows.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    GeneralInfoWindow view;
    view.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    view.panel->showRadarState(2);
    // An uptime value is shown before the change, so the width compared afterwards belongs to a
    // label that is showing text.
    view.panel->showUptimeInfo(3, 4, 5, 6, 7);
    settleLayouts();
    const QSize before = view.uptimeValue()->size();

    change(view);
    settleLayouts();
    // Rows that enlarge fonts or texts must make the label wider; a smaller font or the Windows
    // style may not make it wider.
    if (grows)
        QVERIFY(view.uptimeValue()->width() > before.width());
    else
        QVERIFY(view.uptimeValue()->width() <= before.width());
    const LayoutWatch watch(view);
    watch.verifyAlignedRight();
    showValuesOfEveryLength(*view.panel, [&watch] { watch.verifyUnchanged(); });
    QApplication::setStyle(QStyleFactory::create(m_style));
}

void TestGeneralInfoWidget::unchangedValuesRepaintNothing()
{
    // A value that does not change sets no text: the label is not repainted.
    GeneralInfoWindow view;
    view.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    EventCounter paints(QEvent::Paint);
    // Paint events are counted on the two value labels only, not on the rest of the window.
    paints.watch(view.uptimeValue());
    paints.watch(view.cycleValue());
    view.panel->showRadarState(0);
    GeneralInfoWindow::settle();
    // The first state 0 may repaint the labels; only the count after it is the baseline.
    int count = paints.count;
    view.panel->showRadarState(0);
    GeneralInfoWindow::settle();
    QCOMPARE(paints.count, count);

    view.panel->showRadarState(2);
    view.panel->showUptimeInfo(3, 4, 5, 6, 7);
    GeneralInfoWindow::settle();
    QVERIFY(paints.count > count);
    count = paints.count;
    view.panel->showUptimeInfo(3, 4, 5, 6, 7);
    view.panel->showUptimeInfo(3, 4, 5, 6, 7);
    GeneralInfoWindow::settle();
    QCOMPARE(paints.count, count);
    view.panel->showUptimeInfo(3, 4, 5, 6, 8);
    GeneralInfoWindow::settle();
    // Only the millisecond field changed, so exactly one paint follows, and it belongs to the
    // uptime label.
    QCOMPARE(paints.count, count + 1);
}

QTEST_MAIN(TestGeneralInfoWidget)
#include "tst_generalinfowidget.moc"
