/*
 * Checks SchemeMapping, which converts road metres into integer widget pixels. It covers rounding
 * doubles to int, mapping points and polygons for horizontal and vertical drawing, clamping far or
 * NaN coordinates, and saturating integer sums. No QApplication is created, and each test fails in
 * cleanup if ConnectWarnings recorded anything.
 */
#include "connectwarnings.h"
#include "schememapping.h"

#include <QtTest>

#include <cmath>
#include <limits>

class tst_SchemeMapping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void roundToInt_data();
    void roundToInt();
    void toWidget_data();
    void toWidget();
    void farPointsStayWithinLimit();
    void saturatedSums();
};

void tst_SchemeMapping::initTestCase()
{
    ConnectWarnings::install();
}

void tst_SchemeMapping::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_SchemeMapping::roundToInt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    // Halves round away from zero, on the negative side too.
    QTest::newRow("half up") << 2.5 << 3;
    QTest::newRow("half down") << -2.5 << -3;
    QTest::newRow("below half") << 2.49 << 2;
    // Next to the halves and to the values where the inline rounding
    // hands over to the general one.
    QTest::newRow("just below a half") << 0.49999999999999994 << 0;
    QTest::newRow("just above minus a half") << -0.49999999999999994 << 0;
    QTest::newRow("minus zero") << -0.0 << 0;
    // 1073741822.5 lies just under 2^30 and is still a half that rounds away from zero.
    QTest::newRow("half, large") << 1073741822.5 << 1073741823;
    QTest::newRow("minus half, large") << -1073741822.5 << -1073741823;
    QTest::newRow("just below 2^30") << 1073741823.75 << 1073741824;
    QTest::newRow("2^30 and a half") << 1073741824.5 << 1073741825;
    QTest::newRow("minus 2^30 and a half") << -1073741824.5 << -1073741825;
    // Values past the int range clamp to its ends, infinity included, while NaN gives kOutOfRange.
    QTest::newRow("int min") << -2147483648.0 << std::numeric_limits<int>::min();
    QTest::newRow("int max") << 2147483647.0 << std::numeric_limits<int>::max();
    QTest::newRow("beyond int max") << 2147483648.0 << std::numeric_limits<int>::max();
    QTest::newRow("far below") << -1e300 << std::numeric_limits<int>::min();
    QTest::newRow("not a number") << std::nan("") << SchemeMapping::kOutOfRange;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << std::numeric_limits<int>::max();
}

void tst_SchemeMapping::roundToInt()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(SchemeMapping::roundToInt(value), expected);
}

void tst_SchemeMapping::toWidget_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPointF>("road");
    QTest::addColumn<QPoint>("expected");

    // Scale 8 px/m along, 4 px/m across, origin (36, 203).
    QTest::newRow("horizontal origin") << false << QPointF(0, 0) << QPoint(36, 203);
    // Horizontally, x = 36 + 8 * X and y = 203 - 4 * Y, so (10, 1) gives (116, 199), and Y -1.125
    // gives 207.5, rounded up to 208.
    QTest::newRow("horizontal X right, Y up") << false << QPointF(10, 1) << QPoint(116, 199);
    QTest::newRow("horizontal negative Y down") << false << QPointF(2.5, -1.125) << QPoint(56, 208);
    // Vertically, x = 36 - 4 * Y and y = 203 - 8 * X, so (10, 1) gives (32, 123) and (-1, -2)
    // gives (44, 211).
    QTest::newRow("vertical X up, Y left") << true << QPointF(10, 1) << QPoint(32, 123);
    QTest::newRow("vertical negative Y right") << true << QPointF(-1, -2) << QPoint(44, 211);
}

void tst_SchemeMapping::toWidget()
{
    QFETCH(bool, vertical);
    QFETCH(QPointF, road);
    QFETCH(QPoint, expected);
    const SchemeMapping mapping(vertical, 8.0, 4.0, 36, 203);
    QCOMPARE(mapping.mapPoint(road), expected);
    // A polygon maps point by point to the same pixels as mapPoint.
    QCOMPARE(mapping.mapPolygon(QPolygonF(QVector<QPointF>{ road, road })),
             QPolygon(QVector<QPoint>{ expected, expected }));
}

void tst_SchemeMapping::farPointsStayWithinLimit()
{
    const SchemeMapping mapping(false, 8.0, 8.0, 36, 203);
    // scalePoint applies only the scales, without the origin, so Y 1 at 8 px/m gives 8.
    QCOMPARE(mapping.scalePoint(std::nan(""), 1.0), QPoint(SchemeMapping::kOutOfRange, 8));
    // A NaN point lands at minus the limit in x and at plus the limit in y.
    const QPoint nanPoint = mapping.mapPoint(std::nan(""), std::nan(""));
    QCOMPARE(nanPoint.x(), -SchemeMapping::kCoordinateLimit);
    QCOMPARE(nanPoint.y(), SchemeMapping::kCoordinateLimit);
    // Far points stay on their side of the view.
    const QPoint far = mapping.mapPoint(1e12, -1e12);
    QCOMPARE(far.x(), SchemeMapping::kCoordinateLimit);
    QCOMPARE(far.y(), SchemeMapping::kCoordinateLimit);
    const QPoint near = mapping.mapPoint(1e5, 0);
    // 800036 is still inside the limit, so no clamping happens.
    QCOMPARE(near, QPoint(800036, 203));

    const SchemeMapping vertical(true, 8.0, 8.0, 203, 372);
    // Vertically, negative X goes down to plus the limit and positive Y goes left to minus the
    // limit.
    const QPoint verticalFar = vertical.mapPoint(-1e12, 1e12);
    QCOMPARE(verticalFar.x(), -SchemeMapping::kCoordinateLimit);
    QCOMPARE(verticalFar.y(), SchemeMapping::kCoordinateLimit);
}

void tst_SchemeMapping::saturatedSums()
{
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();
    QCOMPARE(SchemeMapping::addSaturated(max, 1), max);
    QCOMPARE(SchemeMapping::addSaturated(min, -1), min);
    QCOMPARE(SchemeMapping::subSaturated(min, 1), min);
    // Negating int min overflows, so subtracting it from 0 clamps to int max.
    QCOMPARE(SchemeMapping::subSaturated(0, min), max);
    QCOMPARE(SchemeMapping::addSaturated(40, -4), 36);
}

QTEST_APPLESS_MAIN(tst_SchemeMapping)
#include "tst_schememapping.moc"
