/*
 * Tests ImitatorObjectWidget by feeding it whole frames through the frame helper: startFilling,
 * the frame time, objects, raw points and then finishFilling. The expected texts show that only
 * the first object of a frame counts and only when its time matches the frame. When raw points
 * come with an object, the first point's range, angle and radial speed are shown. Without an
 * object the view shows a red "no data". Other tests check the disabled and hidden states and
 * clearing. Font-fitting tests check that the largest speeds always show whole at the largest font
 * that fits the view's width, and that the fit follows a resize.
 */
#include "connectwarnings.h"
#include "imitatorobjectwidget.h"
#include "statelabel.h"

#include <QtTest>

namespace {

// The frame time; objects given this same time are the ones that count as fresh in
// onlyTheFirstObjectCounts.
const QDateTime kFrame = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);

StateLabel *label(ImitatorObjectWidget &view, const char *name)
{
    return view.findChild<StateLabel *>(QLatin1String(name));
}

RoadObject object(double speedX, const QDateTime &time)
{
    // Only the speed and the time vary between tests; speeds are in m/s, so 13.9 shows as 13.9 ×
    // 3.6 = 50.04 km/h.
    return RoadObject(1, speedX, 0.0, 30.0, 1.5, 4.5, time);
}

RawRoadObject rawPoint(double range, double azimuthRad, double radialSpeed)
{
    // The azimuth is assigned after construction in radians: 0.1 rad shows as 5.7 °, and a radial
    // speed of 10.0 shows as 36.00 km/h.
    RawRoadObject point(0, radialSpeed, range, 0.0, 40, kFrame);
    point.azimuth = azimuthRad;
    return point;
}

// One frame as the client delivers it: objects, then raw points.
void frame(ImitatorObjectWidget &view, const QList<RoadObject> &objects,
           const QList<RawRoadObject> &points)
{
    // Every frame, even an empty one, goes through startFilling and finishFilling; the labels are
    // checked only after finishFilling.
    view.startFilling();
    view.setFrameDateTimeUtc(kFrame);
    for (const RoadObject &o : objects)
        view.addObject(o);
    for (const RawRoadObject &p : points)
        view.addRawObject(p);
    view.finishFilling();
}

QColor textColor(StateLabel *l)
{
    // Reads the active WindowText color, which is the color the label's text is drawn in.
    return l->palette().color(QPalette::Active, QPalette::WindowText);
}

// Wide enough for any speed at the largest font.
constexpr int kWideView = 2400;
// The height is the same for every test that resizes, so only the width decides the speed font.
constexpr int kViewHeight = 400;

// The label shows its whole text: what it asks for fits in what it has.
bool showsWhole(StateLabel *l)
{
    // Compares widths only; the speed tests resize only the width.
    return l->sizeHint().width() <= l->width();
}

} // namespace

class TestImitatorObjectWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void form();
    void objectSpeed_data();
    void objectSpeed();
    void rawPointShowsRangeAndAngle();
    void onlyRawPointsShowNoData();
    void onlyTheFirstObjectCounts();
    void hiddenViewChangesNothing();
    void busyRadarDisablesAndShowsNoData();
    void clearEmptiesTheLabels();
    void largeSpeedDoesNotWidenTheView();
    void largestSpeedsShowWhole_data();
    void largestSpeedsShowWhole();
    void speedFitsAgainWhenResized();
};

void TestImitatorObjectWidget::initTestCase()
{
    ConnectWarnings::install();
}

void TestImitatorObjectWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestImitatorObjectWidget::form()
{
    ImitatorObjectWidget view(nullptr);
    QCOMPARE(view.objectName(), QStringLiteral("ImitatorObjectWidget"));
    QCOMPARE(label(view, "speedLabel")->textFormat(), Qt::RichText);
    QCOMPARE(label(view, "speedLabel")->alignment(), Qt::AlignCenter);
    // The range and angle use a fixed 32-point font, while the speed font depends on the text and
    // on the view's width.
    QCOMPARE(label(view, "rangeLabel")->font().pointSize(), 32);
    QCOMPARE(label(view, "angleLabel")->font().pointSize(), 32);
    QCOMPARE(label(view, "angleLabel")->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(!view.isEnabled());
}

void TestImitatorObjectWidget::objectSpeed_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("text");
    QTest::newRow("horizontal: the unit never wraps") << false << "50.04 <nobr>km/h</nobr>";
    QTest::newRow("vertical: the unit on its own line") << true << "50.04<br><nobr>km/h</nobr>";
}

void TestImitatorObjectWidget::objectSpeed()
{
    QFETCH(bool, vertical);
    QFETCH(QString, text);
    ImitatorObjectWidget view(nullptr);
    view.setDrawVertical(vertical);
    view.resize(kWideView, kViewHeight);
    view.show();
    view.showRadarState(2);
    // No raw points, so the speed comes from the object and the range label stays empty.
    frame(view, { object(13.9, kFrame) }, {});
    QCOMPARE(label(view, "speedLabel")->text(), text);
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 144);
    QCOMPARE(textColor(label(view, "speedLabel")), QColor(0, 0, 0));
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
}

void TestImitatorObjectWidget::rawPointShowsRangeAndAngle()
{
    ImitatorObjectWidget view(nullptr);
    view.resize(kWideView, kViewHeight);
    view.show();
    view.showRadarState(2);
    // Only the first raw point is shown, 12.345 m at 0.1 rad, and the speed is its radial 10.0
    // m/s, not the object's 13.9 m/s.
    frame(view, { object(13.9, kFrame) }, { rawPoint(12.345, 0.1, 10.0), rawPoint(50, 0.5, 1) });
    QCOMPARE(label(view, "rangeLabel")->text(), QStringLiteral("12.3 m"));
    QCOMPARE(label(view, "angleLabel")->text(), QStringLiteral("5.7 °"));
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("36.00 <nobr>km/h</nobr>"));
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 144);
}

void TestImitatorObjectWidget::onlyRawPointsShowNoData()
{
    ImitatorObjectWidget view(nullptr);
    view.resize(kWideView, kViewHeight);
    view.show();
    view.showRadarState(2);
    frame(view, {}, { rawPoint(12.345, 0.1, 10.0) });
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("no data"));
    // "no data" is drawn in dark red at 96 points, while speeds are black at up to 144.
    QCOMPARE(textColor(label(view, "speedLabel")), QColor(191, 0, 0));
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 96);
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
    QVERIFY(label(view, "angleLabel")->text().isEmpty());
    // In vertical mode the two words of "no data" are split onto separate lines, just as the unit
    // is.
    view.setDrawVertical(true);
    frame(view, {}, {});
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("no<br>data"));
}

void TestImitatorObjectWidget::onlyTheFirstObjectCounts()
{
    ImitatorObjectWidget view(nullptr);
    view.show();
    view.showRadarState(2);
    // The first object is a repetition from the cache; a fresh one after it
    // does not reach the view.
    frame(view, { object(5.0, kFrame.addMSecs(-50)), object(13.9, kFrame) }, {});
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("no data"));
    frame(view, { object(13.9, kFrame), object(5.0, kFrame) }, {});
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("50.04 <nobr>km/h</nobr>"));
}

void TestImitatorObjectWidget::hiddenViewChangesNothing()
{
    ImitatorObjectWidget view(nullptr);
    view.showRadarState(2);
    frame(view, { object(13.9, kFrame) }, { rawPoint(12.345, 0.1, 10.0) });
    // A view that is not shown keeps its labels empty through a whole frame; after show(), the
    // next frame fills them.
    QVERIFY(label(view, "speedLabel")->text().isEmpty());
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
    view.show();
    frame(view, { object(13.9, kFrame) }, {});
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("50.04 <nobr>km/h</nobr>"));
}

void TestImitatorObjectWidget::busyRadarDisablesAndShowsNoData()
{
    ImitatorObjectWidget view(nullptr);
    view.show();
    view.showRadarState(2);
    QVERIFY(view.isEnabled());
    frame(view, { object(13.9, kFrame) }, { rawPoint(12.345, 0.1, 10.0) });
    // Here state 1 disables the view and replaces the speed with "no data", while updates stay
    // enabled.
    view.showRadarState(1);
    QVERIFY(!view.isEnabled());
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("no data"));
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
    QVERIFY(view.updatesEnabled());
}

void TestImitatorObjectWidget::clearEmptiesTheLabels()
{
    ImitatorObjectWidget view(nullptr);
    view.show();
    view.showRadarState(2);
    frame(view, { object(13.9, kFrame) }, { rawPoint(12.345, 0.1, 10.0) });
    view.clear();
    QVERIFY(label(view, "speedLabel")->text().isEmpty());
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
    QVERIFY(label(view, "angleLabel")->text().isEmpty());
    // Clearing empties the speed text but leaves the speed font at the 96-point no-data size.
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 96);
}

void TestImitatorObjectWidget::largeSpeedDoesNotWidenTheView()
{
    ImitatorObjectWidget view(nullptr);
    view.setDrawVertical(false);
    view.showRadarState(2);
    view.show();
    const int before = view.minimumSizeHint().width();
    // -16.5 m/s shows as -59.40 km/h; the larger text must not raise the width the view asks for
    // at least.
    frame(view, { object(-16.5, kFrame) }, {});
    QVERIFY(!label(view, "speedLabel")->text().isEmpty());
    QVERIFY(view.minimumSizeHint().width() <= before);
}

void TestImitatorObjectWidget::largestSpeedsShowWhole_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("number");
    // The widest speeds the radar reports: an object's 11-bit speed and a raw
    // point's 15-bit radial speed at their negative ends.
    const struct
    {
        bool raw;
        double speed;
        const char *number;
    } speeds[] = { { false, -102.4, "-368.64" },
                   { true, -163.84, "-589.82" },
                   { false, 33.3, "119.88" } };
    // Three speeds, two orientations and four widths give 24 rows, each named after its number,
    // orientation and width.
    for (const auto &s : speeds) {
        for (bool vertical : { false, true }) {
            for (int width : { 300, 640, 1100, kWideView }) {
                QTest::addRow("%s %s, %s, %d px", s.raw ? "raw point" : "object", s.number,
                              vertical ? "vertical" : "horizontal", width)
                        << s.raw << s.speed << vertical << width << QString::fromLatin1(s.number);
            }
        }
    }
}

// The speed always shows whole: at the largest font that lets it, and that
// is 144 points where the view is wide enough.
void TestImitatorObjectWidget::largestSpeedsShowWhole()
{
    QFETCH(bool, raw);
    QFETCH(double, speed);
    QFETCH(bool, vertical);
    QFETCH(int, width);
    QFETCH(QString, number);

    ImitatorObjectWidget view(nullptr);
    view.setDrawVertical(vertical);
    view.resize(width, kViewHeight);
    view.show();
    view.showRadarState(2);
    if (raw)
        frame(view, { object(1.0, kFrame) }, { rawPoint(20.0, 0.1, speed) });
    else
        frame(view, { object(speed, kFrame) }, {});
    StateLabel *speedLabel = label(view, "speedLabel");
    // The number must be followed by the unit on the same line (a space) or on the next line
    // (<br>), so the test checks that the unit is separated correctly.
    QVERIFY(speedLabel->text().startsWith(number + (vertical ? "<br>" : " ")));
    const int size = speedLabel->font().pointSize();
    QVERIFY(size <= ImitatorObjectWidget::kSpeedFontPt);
    // The font may shrink to fit, but it must stay strictly above the smallest font size.
    QVERIFY(size > ImitatorObjectWidget::kSmallestSpeedFontPt);
    QVERIFY2(showsWhole(speedLabel),
             qPrintable(QStringLiteral("%1 px wanted, %2 px there")
                                .arg(speedLabel->sizeHint().width())
                                .arg(speedLabel->width())));
    if (width == kWideView) {
        // The cast makes QCOMPARE compare two ints.
        QCOMPARE(size, int(ImitatorObjectWidget::kSpeedFontPt));
    } else if (size < ImitatorObjectWidget::kSpeedFontPt) {
        // Not smaller than it must be.
        speedLabel->setFontPointSize(size + 1);
        // One point larger must no longer fit, which proves the chosen size is the largest one
        // that shows the text whole.
        QVERIFY(!showsWhole(speedLabel));
    }
}

void TestImitatorObjectWidget::speedFitsAgainWhenResized()
{
    ImitatorObjectWidget view(nullptr);
    view.resize(kWideView, kViewHeight);
    view.show();
    view.showRadarState(2);
    frame(view, { object(-102.4, kFrame) }, {});
    StateLabel *speedLabel = label(view, "speedLabel");
    QCOMPARE(speedLabel->font().pointSize(), int(ImitatorObjectWidget::kSpeedFontPt));
    // Narrowed between frames: the font follows at once.
    view.resize(500, kViewHeight);
    // The expected width leaves 8 px on each side of the view; QTRY_COMPARE waits until the resize
    // has been laid out.
    QTRY_COMPARE(speedLabel->width(), 500 - 2 * 8);
    QVERIFY(speedLabel->font().pointSize() < ImitatorObjectWidget::kSpeedFontPt);
    QVERIFY(showsWhole(speedLabel));
    // Widened again: back to the largest font.
    view.resize(kWideView, kViewHeight);
    // No new frame arrives after widening, so the font grows back from the resize alone.
    QTRY_COMPARE(speedLabel->font().pointSize(), int(ImitatorObjectWidget::kSpeedFontPt));
    // The no-data text fits as well.
    view.resize(200, kViewHeight);
    frame(view, {}, {});
    QTRY_COMPARE(speedLabel->width(), 200 - 2 * 8);
    QCOMPARE(speedLabel->text(), QStringLiteral("no data"));
    QVERIFY(showsWhole(speedLabel));
    // "no data" also shrinks below its usual 96 points when 200 px is too narrow for it.
    QVERIFY(speedLabel->font().pointSize() < ImitatorObjectWidget::kNoDataFontPt);
}

QTEST_MAIN(TestImitatorObjectWidget)
#include "tst_imitatorobjectwidget.moc"
