/*
 * Checks ImitatorObjectWidget through the StateLabels it holds, found by object name, after
 * feeding it frames the way the client does. A frame is fed in this order: startFilling, the frame
 * time, the objects, the raw points, then finishFilling. The tests cover the labels' form, the
 * speed text in horizontal and vertical layout, a raw point's range, angle and speed, the red "no
 * data" text, and the cases that show nothing: a hidden view, a busy radar and a cleared view.
 * showRadarState(2) comes before every frame that is expected to show data.
 */
#include "connectwarnings.h"
#include "imitatorobjectwidget.h"
#include "statelabel.h"

#include <QtTest>

namespace {

// Every frame and raw point carries this time. onlyTheFirstObjectCounts compares objects stamped
// with it against one stamped 50 ms earlier.
const QDateTime kFrame = QDateTime(QDate(2024, 5, 17), QTime(10, 0), Qt::UTC);

StateLabel *label(ImitatorObjectWidget &view, const char *name)
{
    // Returns null when no child has that name, so these names must match the ones the widget
    // gives its labels.
    return view.findChild<StateLabel *>(QLatin1String(name));
}

RoadObject object(double speedX, const QDateTime &time)
{
    // Only the X speed and the time vary; the other arguments are the same for every object.
    return RoadObject(1, speedX, 0.0, 30.0, 1.5, 4.5, time);
}

RawRoadObject rawPoint(double range, double azimuthRad, double radialSpeed)
{
    // The helper passes radialSpeed as the second argument and range as the third. The azimuth, in
    // radians, is set afterwards.
    RawRoadObject point(0, radialSpeed, range, 0.0, 40, kFrame);
    point.azimuth = azimuthRad;
    return point;
}

// One frame as the client delivers it: objects, then raw points.
void frame(ImitatorObjectWidget &view, const QList<RoadObject> &objects,
           const QList<RawRoadObject> &points)
{
    view.startFilling();
    view.setFrameDateTimeUtc(kFrame);
    for (const RoadObject &o : objects)
        view.addObject(o);
    for (const RawRoadObject &p : points)
        view.addRawObject(p);
    // finishFilling closes the frame; the label checks in the tests are made after it.
    view.finishFilling();
}

QColor textColor(StateLabel *l)
{
    // Reads the WindowText colour of the Active group, which is the colour the label's palette
    // gives its text in an active window.
    return l->palette().color(QPalette::Active, QPalette::WindowText);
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
    QCOMPARE(label(view, "rangeLabel")->font().pointSize(), 32);
    QCOMPARE(label(view, "angleLabel")->font().pointSize(), 32);
    QCOMPARE(label(view, "angleLabel")->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // Built with no parent and before any radar state is shown, the view starts disabled.
    QVERIFY(!view.isEnabled());
}

void TestImitatorObjectWidget::objectSpeed_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("text");
    // Both rows use the X speed 13.9, shown as 13.9 × 3.6 = 50.04 km/h; only the separator before
    // the unit differs.
    QTest::newRow("horizontal: the unit never wraps") << false << "50.04 <nobr>km/h</nobr>";
    QTest::newRow("vertical: the unit on its own line") << true << "50.04<br><nobr>km/h</nobr>";
}

void TestImitatorObjectWidget::objectSpeed()
{
    QFETCH(bool, vertical);
    QFETCH(QString, text);
    ImitatorObjectWidget view(nullptr);
    view.setDrawVertical(vertical);
    view.show();
    // State 2 enables the view, as busyRadarDisablesAndShowsNoData checks.
    view.showRadarState(2);
    frame(view, { object(13.9, kFrame) }, {});
    QCOMPARE(label(view, "speedLabel")->text(), text);
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 144);
    QCOMPARE(textColor(label(view, "speedLabel")), QColor(0, 0, 0));
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
}

void TestImitatorObjectWidget::rawPointShowsRangeAndAngle()
{
    ImitatorObjectWidget view(nullptr);
    view.show();
    view.showRadarState(2);
    // With two raw points the labels show the first one: 12.345 m rounds to 12.3 m, and 0.1 rad
    // becomes 5.7 °. The speed label shows that point's radial speed, 10 × 3.6 = 36.00 km/h,
    // instead of the object's 50.04.
    frame(view, { object(13.9, kFrame) }, { rawPoint(12.345, 0.1, 10.0), rawPoint(50, 0.5, 1) });
    QCOMPARE(label(view, "rangeLabel")->text(), QStringLiteral("12.3 m"));
    QCOMPARE(label(view, "angleLabel")->text(), QStringLiteral("5.7 °"));
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("36.00 <nobr>km/h</nobr>"));
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 144);
}

void TestImitatorObjectWidget::onlyRawPointsShowNoData()
{
    ImitatorObjectWidget view(nullptr);
    view.show();
    view.showRadarState(2);
    frame(view, {}, { rawPoint(12.345, 0.1, 10.0) });
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("no data"));
    QCOMPARE(textColor(label(view, "speedLabel")), QColor(191, 0, 0));
    // A frame with raw points but no object shows "no data" in red at 96 pt, smaller than the 144
    // pt used for a speed, and leaves range and angle empty.
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 96);
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
    QVERIFY(label(view, "angleLabel")->text().isEmpty());
    view.setDrawVertical(true);
    frame(view, {}, {});
    // In vertical layout the two words of "no data" go on separate lines.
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
    // With the current object first, its 50.04 km/h is shown, and the second object does not
    // change it.
    frame(view, { object(13.9, kFrame), object(5.0, kFrame) }, {});
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("50.04 <nobr>km/h</nobr>"));
}

void TestImitatorObjectWidget::hiddenViewChangesNothing()
{
    ImitatorObjectWidget view(nullptr);
    view.showRadarState(2);
    frame(view, { object(13.9, kFrame) }, { rawPoint(12.345, 0.1, 10.0) });
    // While the view is hidden a frame leaves every label empty; once it is shown, the next frame
    // fills them.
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
    view.showRadarState(1);
    // Radar state 1, after a frame with data, disables the view, puts "no data" in place of the
    // speed and clears the range.
    QVERIFY(!view.isEnabled());
    QCOMPARE(label(view, "speedLabel")->text(), QStringLiteral("no data"));
    QVERIFY(label(view, "rangeLabel")->text().isEmpty());
    // Updates stay enabled, so the new texts can be painted.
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
    // clear leaves the speed label at the 96 pt size used for "no data", not at the 144 pt size of
    // a speed.
    QCOMPARE(label(view, "speedLabel")->font().pointSize(), 96);
}

void TestImitatorObjectWidget::largeSpeedDoesNotWidenTheView()
{
    ImitatorObjectWidget view(nullptr);
    view.setDrawVertical(false);
    view.showRadarState(2);
    view.show();
    const int before = view.minimumSizeHint().width();
    // −16.5 gives a negative speed, −59.40 km/h, whose text is longer by its sign, yet the minimum
    // width hint must not grow.
    frame(view, { object(-16.5, kFrame) }, {});
    QVERIFY(!label(view, "speedLabel")->text().isEmpty());
    QVERIFY(view.minimumSizeHint().width() <= before);
}

QTEST_MAIN(TestImitatorObjectWidget)
#include "tst_imitatorobjectwidget.moc"
