/*
 * Checks how SchemeLayout turns road extents, cross lines, headings, radar data, polygon bounds
 * and lane bounds given in metres into widget pixels, for both horizontal and vertical drawing.
 * Most tests build the default layout through BuiltLayout and call apply(). They then change one
 * setting, call relayout() and compare mapped points, ticks and label anchors with hand-worked
 * pixel values. Those values rest on a 100 by 11 m road drawn at 8 px/m, with its origin at (36,
 * 203) and larger road Y mapping to smaller widget y. Each test fails in cleanup if
 * ConnectWarnings recorded anything while it ran.
 */
#include "builtlayout.h"
#include "connectwarnings.h"

#include <QtMath>
#include <QtTest>

#include <cmath>

namespace {

// Builds a QPolygonF from a brace list so that road points can be written inline in the test data.
QPolygonF polygonF(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

} // namespace

// Registers LabelAnchor with the meta-type system so that it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(LabelAnchor)

class tst_SchemeLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void workedLayout();
    void layoutVariants_data();
    void layoutVariants();
    void smallSizes_data();
    void smallSizes();
    void nothingBeforeFirstRoad();
    void roadExtents_data();
    void roadExtents();
    void lateralTicksAndLabels();
    void distanceTicksAndLabels();
    void distanceTicksPointOutward_data();
    void distanceTicksPointOutward();
    void radarAngleKeepsQuadrant();
    void polygonRectsAndAnchors_data();
    void polygonRectsAndAnchors();
    void polygonBoundSteps();
    void laneBoundsRects();
    void clearRadarDataKeepsRoad();
};

// Installs the recorder once, before any test function runs, so that every later cleanup can
// inspect it.
void tst_SchemeLayout::initTestCase()
{
    ConnectWarnings::install();
}

// Runs after each test function and each data row; a non-empty record fails that row and prints
// the recorded text.
void tst_SchemeLayout::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_SchemeLayout::workedLayout()
{
    BuiltLayout built;
    built.apply();
    const SchemeLayout &layout = built.layout;
    QVERIFY(layout.isValid());
    QCOMPARE(layout.roadMinX(), 0.0);
    QCOMPARE(layout.roadMinY(), -5.5);
    QCOMPARE(layout.roadSpanX(), 100.0);
    QCOMPARE(layout.roadSpanY(), 11.0);
    // The along axis runs 800 px (36 to 836) for 100 m, which gives 8 px/m. With the ratio kept, Y
    // gets the same scale even though the lateral axis offers 400 px for 11 m.
    QCOMPARE(layout.mapping().scaleX(), 8.0);
    QCOMPARE(layout.mapping().scaleY(), 8.0);
    QCOMPARE(layout.scaleRatio(), 1.0);
    QCOMPARE(layout.mapping().originX(), 36);
    QCOMPARE(layout.mapping().originY(), 203);
    QCOMPARE(layout.alongAxisLine(), QLine(36, 203, 836, 203));
    QCOMPARE(layout.lateralAxisLine(), QLine(36, 4, 36, 404));
    // The road borders at Y -3.5, 0, 0, 3.5 from X 0 to 100.
    QCOMPARE(layout.mappedRoadBorders().size(), 4);
    // Y -3.5 maps to 203 + 3.5 * 8 = 231, and the last border at X 100, Y 3.5 maps to (36 + 800,
    // 203 - 28).
    QCOMPARE(layout.mappedRoadBorders().first().first(), QPoint(36, 231));
    QCOMPARE(layout.mappedRoadBorders().last().last(), QPoint(836, 175));
    QCOMPARE(layout.mappedAxis().size(), 105);
    // The axis starts 16 px before the origin, which is 2 m at 8 px/m.
    QCOMPARE(layout.mappedAxis().first(), QPoint(20, 203));
    QCOMPARE(layout.mappedDistanceLines().size(), 10);
}

void tst_SchemeLayout::layoutVariants_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QPointF>("road");
    QTest::addColumn<QPoint>("widget");

    // A free ratio lets Y fill the 400 px lateral axis at 400 / 11 px/m, so road Y 1 lands 36.4 px
    // above 203, rounded to 167.
    QTest::newRow("horizontal, free ratio")
            << false << false << 8.0 << 400.0 / 11 << QPoint(36, 203) << QPointF(10, 1)
            << QPoint(116, 167);
    // Vertically, 368 px along (y 372 up to 4) for 100 m gives 3.68 px/m. Road (10, 1) maps to x
    // 419 - 3.68 = 415.3 and y 372 - 36.8 = 335.2, so positive Y goes left.
    QTest::newRow("vertical, kept ratio") << true << true << 3.68 << 3.68 << QPoint(419, 372)
                                          << QPointF(10, 1) << QPoint(415, 335);
    // With a free ratio the lateral scale fills the 832 px lateral axis at 832 / 11 = 75.6 px/m,
    // so Y 1 lands at 419 - 75.6, rounded to 343.
    QTest::newRow("vertical, free ratio") << true << false << 3.68 << 832.0 / 11 << QPoint(419, 372)
                                          << QPointF(10, 1) << QPoint(343, 335);
}

void tst_SchemeLayout::layoutVariants()
{
    QFETCH(bool, vertical);
    QFETCH(bool, keepAspectRatio);
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    QFETCH(QPoint, origin);
    QFETCH(QPointF, road);
    QFETCH(QPoint, widget);

    BuiltLayout built;
    built.apply();
    built.layout.setDrawVertical(vertical);
    built.layout.setKeepAspectRatio(keepAspectRatio);
    built.relayout();
    const SchemeLayout &layout = built.layout;
    QVERIFY(layout.isValid());
    // qFuzzyCompare is used because the scales are quotients such as 400 / 11.
    QVERIFY(qFuzzyCompare(layout.mapping().scaleX(), scaleX));
    QVERIFY(qFuzzyCompare(layout.mapping().scaleY(), scaleY));
    QVERIFY(qFuzzyCompare(layout.scaleRatio(), scaleY / scaleX));
    QCOMPARE(QPoint(layout.mapping().originX(), layout.mapping().originY()), origin);
    QCOMPARE(layout.mapping().mapPoint(road), widget);
    if (vertical) {
        // Distance 0 lies 36 px above the bottom edge, the lateral axis spans the width.
        QCOMPARE(layout.alongAxisLine(), QLine(origin.x(), 372, origin.x(), 4));
        QCOMPARE(layout.lateralAxisLine(), QLine(4, 372, 836, 372));
    }
}

void tst_SchemeLayout::smallSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("valid");

    // One pixel under 40 in either direction gives no valid layout; 40 x 40 is valid but leaves no
    // room along the road.
    QTest::newRow("39 wide") << QSize(39, 100) << false;
    QTest::newRow("39 high") << QSize(100, 39) << false;
    QTest::newRow("40 x 40") << QSize(40, 40) << true;
}

void tst_SchemeLayout::smallSizes()
{
    QFETCH(QSize, size);
    QFETCH(bool, valid);
    BuiltLayout built(size);
    built.apply();
    const SchemeLayout &layout = built.layout;
    QCOMPARE(layout.isValid(), valid);
    if (valid) {
        // The along size is 0: everything along the road collapses onto distance 0.
        QCOMPARE(layout.mapping().scaleX(), 0.0);
        QCOMPARE(layout.scaleRatio(), 1.0);
        QCOMPARE(layout.alongAxisLine().p1(), layout.alongAxisLine().p2());
    } else {
        // Nothing is mapped without a layout.
        QVERIFY(layout.mappedRoadBorders().isEmpty());
        QVERIFY(layout.lateralTicks().isEmpty());
    }
}

void tst_SchemeLayout::nothingBeforeFirstRoad()
{
    // Without road extents the layout stays invalid even after recalculate, and mapping the tracks
    // yields nothing. Once extents are set, the tracks stored earlier are mapped without being set
    // again.
    SchemeLayout layout;
    QVERIFY(!layout.hasRoad());
    layout.setAverageTracks({ { 1, polygonF({ QPointF(2.5, 1.75), QPointF(7.5, 1.75) }) } });
    layout.recalculate(kWidth, kHeight);
    layout.mapAverageTracks();
    QVERIFY(!layout.isValid());
    QVERIFY(layout.mappedAverageTracks().isEmpty());

    layout.setRoadExtents(QRectF(0, -5.5, 100, 11));
    QVERIFY(layout.hasRoad());
    layout.recalculate(kWidth, kHeight);
    layout.mapAverageTracks();
    QVERIFY(layout.isValid());
    QCOMPARE(layout.mappedAverageTracks().size(), 1);
    // Track point (2.5, 1.75) maps to (36 + 2.5 * 8, 203 - 1.75 * 8) = (56, 189).
    QCOMPARE(layout.mappedAverageTracks().first().first(), QPoint(56, 189));
}

void tst_SchemeLayout::roadExtents_data()
{
    QTest::addColumn<QRectF>("dimensions");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QRectF>("extents"); // min X, min Y, span X, span Y

    // An empty road still spans X 0 .. 5 m and Y -2 .. 2 m.
    QTest::newRow("empty") << QRectF() << true << QRectF(0, -2, 5, 4);
    QTest::newRow("default road") << QRectF(0, -5.5, 100, 11) << true << QRectF(0, -5.5, 100, 11);
    // A road starting before 0 keeps its lead-in inside the along size.
    QTest::newRow("lead-in") << QRectF(-3, -1, 10, 8) << true << QRectF(-3, -2, 10, 9);
    // Extents of no finite size are not taken.
    QTest::newRow("infinite") << QRectF(0, 1e308, 10, 1e308) << false << QRectF(-3, -2, 10, 9);
    QTest::newRow("not a number") << QRectF(std::nan(""), 0, 10, 10) << false
                                  << QRectF(-3, -2, 10, 9);
}

void tst_SchemeLayout::roadExtents()
{
    QFETCH(QRectF, dimensions);
    QFETCH(bool, taken);
    QFETCH(QRectF, extents);
    SchemeLayout layout;
    // Every row starts from extents (-3, -1, 10, 8), which are stored as (-3, -2, 10, 9): min Y is
    // pushed down to -2 while the top stays at Y 7. Rejected rows must leave exactly these values.
    QVERIFY(layout.setRoadExtents(QRectF(-3, -1, 10, 8)));
    QCOMPARE(layout.setRoadExtents(dimensions), taken);
    QCOMPARE(layout.roadMinX(), extents.x());
    QCOMPARE(layout.roadMinY(), extents.y());
    QCOMPARE(layout.roadSpanX(), extents.width());
    QCOMPARE(layout.roadSpanY(), extents.height());
}

void tst_SchemeLayout::lateralTicksAndLabels()
{
    BuiltLayout built;
    built.apply();
    const SchemeLayout &layout = built.layout;
    // Ticks sit one per whole metre across the road, keys -6 to 5, all pointing left from the axis
    // at x 36. The multiple of 5 gets 8 px and Y 1 gets 4 px; Y -5 maps to 203 + 40 = 243.
    const QMap<int, QLine> &ticks = layout.lateralTicks();
    QCOMPARE(ticks.firstKey(), -6);
    QCOMPARE(ticks.lastKey(), 5);
    QCOMPARE(ticks.size(), 12);
    QCOMPARE(ticks.value(-5), QLine(36, 243, 28, 243));
    QCOMPARE(ticks.value(1), QLine(36, 195, 32, 195));
    // Only multiples of 5 get a label.
    QCOMPARE(layout.lateralLabels().keys(), QList<int>({ -5, 0, 5 }));
    const LabelAnchor zero = layout.lateralLabels().value(0);
    // The label point lies 10 px left of the axis. Its box starts 96 px left of and 24 px above
    // that point, so right-aligned, vertically centred text ends at the point.
    QCOMPARE(zero.point, QPoint(26, 203));
    QCOMPARE(zero.boxX, -96);
    QCOMPARE(zero.boxY, -24);
    QCOMPARE(zero.alignment, int(Qt::AlignRight | Qt::AlignVCenter));

    // Drawn vertically, the label box sits below its point, shifted 48 px left and centred
    // horizontally.
    built.layout.setDrawVertical(true);
    built.relayout();
    const LabelAnchor vertical = layout.lateralLabels().value(5);
    QCOMPARE(vertical.boxX, -48);
    QCOMPARE(vertical.boxY, 0);
    QCOMPARE(vertical.alignment, int(Qt::AlignHCenter | Qt::AlignTop));
}

void tst_SchemeLayout::distanceTicksAndLabels()
{
    BuiltLayout built;
    built.apply();
    const SchemeLayout &layout = built.layout;
    // Cross lines lie every 10 m; the 20 m tick is at x 36 + 20 * 8 = 196.
    QCOMPARE(layout.firstDistanceTicks().keys(),
             QList<int>({ 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }));
    // First ticks start on the border at Y -3.5 (y 231) and run down, and last ticks start at Y
    // 3.5 (y 175) and run up. The 20 m tick is 8 px long, the 30 m tick 4 px.
    QCOMPARE(layout.firstDistanceTicks().value(20), QLine(196, 231, 196, 239));
    QCOMPARE(layout.lastDistanceTicks().value(20), QLine(196, 175, 196, 167));
    QCOMPARE(layout.firstDistanceTicks().value(30), QLine(276, 231, 276, 235));
    QCOMPARE(layout.firstDistanceLabels().keys(), QList<int>({ 20, 40, 60, 80, 100 }));
    // Each label point lies 2 px past its tick end, at y 241 below and y 165 above. The box hangs
    // off the side away from the road.
    const LabelAnchor first = layout.firstDistanceLabels().value(20);
    const LabelAnchor last = layout.lastDistanceLabels().value(20);
    QCOMPARE(first,
             (LabelAnchor{ QPoint(196, 241), 0.0, -48, 0, int(Qt::AlignHCenter | Qt::AlignTop) }));
    QCOMPARE(last,
             (LabelAnchor{ QPoint(196, 165), 0.0, -48, -48,
                           int(Qt::AlignHCenter | Qt::AlignBottom) }));
}

void tst_SchemeLayout::distanceTicksPointOutward_data()
{
    QTest::addColumn<double>("headingDeg");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<bool>("vertical");

    // Seven headings covering all four quadrants for every combination of ratio and orientation
    // give 28 rows.
    for (const bool keep : { true, false }) {
        for (const bool vertical : { false, true }) {
            for (const double heading : { 0.0, 60.0, 120.0, 150.0, 180.0, -100.0, -150.0 }) {
                const QString name = QStringLiteral("%1 deg, %2, %3")
                                             .arg(heading)
                                             .arg(keep ? "kept ratio" : "free ratio")
                                             .arg(vertical ? "vertical" : "horizontal");
                QTest::newRow(qPrintable(name)) << heading << keep << vertical;
            }
        }
    }
}

void tst_SchemeLayout::distanceTicksPointOutward()
{
    QFETCH(double, headingDeg);
    QFETCH(bool, keepAspectRatio);
    QFETCH(bool, vertical);

    SchemeLayout layout;
    layout.setKeepAspectRatio(keepAspectRatio);
    layout.setDrawVertical(vertical);
    // One cross line at distance 20 through (30, 10), 6 m wide, across the heading.
    const double a = qDegreesToRadians(headingDeg);
    const QPointF centre(30, 10);
    // right is the heading (cos a, sin a) turned a quarter turn clockwise and scaled to 3 m, so
    // the cross line runs from the right side of the road to the left.
    const QPointF right(std::sin(a) * 3, -std::cos(a) * 3);
    layout.setRoadExtents(QRectF(0, -20, 60, 40));
    layout.setDistanceLines({ { 20, polygonF({ centre + right, centre - right }) } });
    layout.setRoadHeadings({ { 20, a } });
    layout.recalculate(kWidth, kHeight);
    layout.mapRoadLines();

    // A single cross line gives exactly one tick on each side.
    QCOMPARE(layout.firstDistanceTicks().size(), 1);
    const QLine first = layout.firstDistanceTicks().value(20);
    const QLine last = layout.lastDistanceTicks().value(20);
    // Each tick starts at its end of the cross line and runs on away from the other end.
    const QPoint across = first.p1() - last.p1();
    const QPoint firstDirection = first.p2() - first.p1();
    const QPoint lastDirection = last.p2() - last.p1();
    // across points from the last end to the first end, so an outward tick has a positive dot
    // product with it on the first side and a negative one on the last side.
    QVERIFY2(QPoint::dotProduct(firstDirection, across) > 0,
             qPrintable(QString::number(QPoint::dotProduct(firstDirection, across))));
    QVERIFY(QPoint::dotProduct(lastDirection, across) < 0);
    // The labels lie beyond the ticks' ends, on the same sides.
    const LabelAnchor firstLabel = layout.firstDistanceLabels().value(20);
    const LabelAnchor lastLabel = layout.lastDistanceLabels().value(20);
    QVERIFY(QPoint::dotProduct(firstLabel.point - first.p1(), across) > 0);
    QVERIFY(QPoint::dotProduct(lastLabel.point - last.p1(), across) < 0);
    // Labels are never drawn upside down.
    QVERIFY(std::abs(std::remainder(firstLabel.angle, 360.0)) <= 90.0 + 1e-9);
}

void tst_SchemeLayout::radarAngleKeepsQuadrant()
{
    BuiltLayout built;
    built.apply();
    SchemeLayout &layout = built.layout;
    // With the default kept ratio, a 135 degree heading is drawn at 135 degrees.
    layout.setRadarPosition(0, 0, qDegreesToRadians(135.0));
    layout.recalculate(kWidth, kHeight);
    QVERIFY(qFuzzyCompare(layout.radarAngle(), 135.0));
    layout.setKeepAspectRatio(false);
    built.relayout();
    // A free ratio stretches Y by scaleRatio, so the direction (-1, 1) becomes (-1, ratio). With a
    // ratio of 400 / 88 that gives about 102 degrees, still past 90.
    const double expected = qRadiansToDegrees(std::atan2(layout.scaleRatio(), -1.0));
    QVERIFY(layout.radarAngle() > 90.0);
    QVERIFY(qFuzzyCompare(layout.radarAngle(), expected));
}

void tst_SchemeLayout::polygonRectsAndAnchors_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<LabelAnchor>("outgoing");
    QTest::addColumn<LabelAnchor>("oncoming");

    // Polygon X 10 .. 30, Y -3 .. 3.
    const QRect horizontal(QPoint(116, 179), QPoint(276, 227));
    QTest::newRow("horizontal") << false << horizontal
                                << LabelAnchor{ QPoint(284, 227), 0.0, 0, -48,
                                                int(Qt::AlignLeft | Qt::AlignBottom) }
                                << LabelAnchor{ QPoint(108, 179), 0.0, -96, 0,
                                                int(Qt::AlignRight | Qt::AlignTop) };
    // Vertical drawing at 3.68 px/m with the origin at (419, 372).
    const QRect vertical(QPoint(408, 262), QPoint(430, 335));
    QTest::newRow("vertical") << true << vertical
                              << LabelAnchor{ QPoint(430, 254), 0.0, -96, -48,
                                              int(Qt::AlignRight | Qt::AlignBottom) }
                              << LabelAnchor{ QPoint(408, 343), 0.0, 0, 0,
                                              int(Qt::AlignLeft | Qt::AlignTop) };
}

void tst_SchemeLayout::polygonRectsAndAnchors()
{
    QFETCH(bool, vertical);
    QFETCH(QRect, rect);
    QFETCH(LabelAnchor, outgoing);
    QFETCH(LabelAnchor, oncoming);

    BuiltLayout built;
    built.apply();
    SchemeLayout &layout = built.layout;
    layout.setDrawVertical(vertical);
    // Bound indices 0, 2, 9 and 11 set xMin, xMax, yMin and yMax, as polygonBoundSteps shows.
    layout.setPolygonBound(3, 0, 10);
    layout.setPolygonBound(3, 2, 30);
    layout.setPolygonBound(3, 9, -3);
    layout.setPolygonBound(3, 11, 3);
    built.relayout();
    QCOMPARE(layout.polygonRects().value(3), rect);
    QCOMPARE(layout.polygonAnchors().value(3).outgoing, outgoing);
    QCOMPARE(layout.polygonAnchors().value(3).oncoming, oncoming);
}

void tst_SchemeLayout::polygonBoundSteps()
{
    SchemeLayout layout;
    // The first bound of a new polygon moves it from 0.
    QVERIFY(layout.setPolygonBound(1, 2, 20));
    // The return value reports only a step past the threshold, but the value is stored either way:
    // 20 to 20.05 returns false, yet xMax reads 20.05.
    QVERIFY(!layout.setPolygonBound(1, 2, 20.05));
    QCOMPARE(layout.polygonBounds().value(1).xMax, 20.05);
    // Index 5 returns false and changes none of the four bounds.
    QVERIFY(!layout.setPolygonBound(1, 5, 99));
    QVERIFY(layout.setPolygonBound(1, 0, 5));
    const SchemeLayout::PolygonBounds bounds = layout.polygonBounds().value(1);
    QCOMPARE(bounds.xMin, 5.0);
    QCOMPARE(bounds.xMax, 20.05);
    QCOMPARE(bounds.yMin, 0.0);
    QCOMPARE(bounds.yMax, 0.0);
    // A step back by the same small amount is still under the threshold.
    QVERIFY(!layout.setPolygonBound(1, 11, -0.05));
    // A 0.1 step crosses the threshold where 0.05 did not.
    QVERIFY(layout.setPolygonBound(1, 9, -0.1));
}

void tst_SchemeLayout::laneBoundsRects()
{
    BuiltLayout built;
    built.apply();
    // Slots 0 and 1 of 20 hold bounds keyed by lane; lane 12 has bounds only in slot 1.
    LanesBoundsData data(20);
    data[0].insert(1, LaneBounds{ -3.5, 0.0 });
    data[1].insert(1, LaneBounds{ -3.5, 0.0 });
    data[1].insert(12, LaneBounds{ 0.0, 3.5 });
    built.layout.setLanesBounds(data);
    built.layout.layoutLaneBounds();
    const QMap<int, QVector<QRect>> &rects = built.layout.laneBoundsRects();
    QCOMPARE(rects.keys(), QList<int>({ 1, 12 }));
    QCOMPARE(rects.value(1).size(), 2);
    // Each slot spans 40 px (5 m at 8 px/m) and the rects are inclusive, so slot 0 covers x 36 ..
    // 75 and slot 1 covers 76 .. 115. Y -3.5 .. 0 becomes y 203 .. 230.
    QCOMPARE(rects.value(1).at(0), QRect(QPoint(36, 203), QPoint(75, 230)));
    QCOMPARE(rects.value(1).at(1), QRect(QPoint(76, 203), QPoint(115, 230)));
    // Lane 12 gets a single rect, for slot 1; Y 0 .. 3.5 maps to y 175 .. 202.
    QCOMPARE(rects.value(12).at(0), QRect(QPoint(76, 175), QPoint(115, 202)));
}

void tst_SchemeLayout::clearRadarDataKeepsRoad()
{
    BuiltLayout built;
    built.apply();
    SchemeLayout &layout = built.layout;
    layout.setRadarPosition(2, 1, 0.5);
    layout.setSight(QPointF(0, 0), QPointF(30, 0), polygonF({ QPointF(10, -5), QPointF(50, 5) }));
    layout.setPolygonBound(0, 2, 20);
    layout.setAverageTracks({ { 1, polygonF({ QPointF(2.5, 1.75), QPointF(7.5, 1.75) }) } });
    built.relayout();
    // Radar (2, 1) maps to (36 + 16, 203 - 8) = (52, 195).
    QCOMPARE(layout.radarPoint(), QPoint(52, 195));
    QCOMPARE(layout.mappedSightLine().size(), 2);
    QCOMPARE(layout.mappedSightArea().size(), 2);
    QCOMPARE(layout.polygonRects().size(), 1);
    QCOMPARE(layout.mappedAverageTracks().size(), 1);

    // Clearing drops the radar, sight, polygon and track data, after which the radar sits on the
    // origin with angle 0.
    layout.clearRadarData();
    built.relayout();
    QCOMPARE(layout.radarPoint(), QPoint(36, 203));
    QCOMPARE(layout.radarAngle(), 0.0);
    QVERIFY(layout.mappedSightLine().isEmpty());
    QVERIFY(layout.mappedSightArea().isEmpty());
    QVERIFY(layout.polygonBounds().isEmpty());
    QVERIFY(layout.polygonRects().isEmpty());
    QVERIFY(layout.mappedAverageTracks().isEmpty());
    // The road remains.
    QVERIFY(layout.isValid());
    QCOMPARE(layout.mappedRoadBorders().size(), 4);
}

QTEST_MAIN(tst_SchemeLayout)
#include "tst_schemelayout.moc"
