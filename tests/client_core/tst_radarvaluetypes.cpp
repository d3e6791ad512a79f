/*
 * Checks the plain value types the radar client passes around: tracked road objects, raw radar
 * points, the radar mounting position, per-polygon traffic statistics and lane bounds. Most tests
 * build a value through its constructor and compare public fields. Others pin derived results:
 * size class, heading, the body footprint, the age limit, and the projection of a raw point into
 * road coordinates through a RadarPosition. The last two slots check that each type is known to
 * the Qt meta-type system by name and survives a QVariant round trip. ConnectWarnings is installed
 * once and checked after each test.
 */
#include "connectwarnings.h"
#include "lanebounds.h"
#include "polygonstats.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QMetaType>
#include <QVariant>
#include <QtMath>
#include <QtTest>

#include <cmath>

class TestRadarValueTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void roadObjectDefaults();
    void roadObjectUpdateKeepsIdAndLane();
    void sizeClass_data();
    void sizeClass();
    void heading_data();
    void heading();
    void bodyPolygon_data();
    void bodyPolygon();
    void bodyPolygonCorners();
    void isOutdated_data();
    void isOutdated();
    void rawRoadObjectConstruction();
    void locateStraightAhead();
    void locateNegativeDiscriminant();
    void radarPositionDegrees();
    void radarPositionDefault();
    void polygonStatsUpdate();
    void metaTypesRegistered_data();
    void metaTypesRegistered();
    void variantRoundTrip();
};

void TestRadarValueTypes::roadObjectDefaults()
{
    const RoadObject object;
    QCOMPARE(object.id, uchar(0));
    // Lane 255 is the default here and also after the full constructor, whose arguments are id,
    // speedX, speedY, rangeX, rangeY, length and time.
    QCOMPARE(object.lane, uchar(255));
    QCOMPARE(object.speedX, 0.0);
    QCOMPARE(object.length, 0.0);
    QVERIFY(object.updated.isNull());

    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    const RoadObject built(7, 1.0, 2.0, 3.0, 4.0, 5.0, time);
    QCOMPARE(built.id, uchar(7));
    QCOMPARE(built.lane, uchar(255));
    QCOMPARE(built.speedX, 1.0);
    QCOMPARE(built.speedY, 2.0);
    QCOMPARE(built.rangeX, 3.0);
    QCOMPARE(built.rangeY, 4.0);
    QCOMPARE(built.length, 5.0);
    QCOMPARE(built.updated, time);
}

void TestRadarValueTypes::roadObjectUpdateKeepsIdAndLane()
{
    RoadObject object(9, 1, 1, 1, 1, 1, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    object.setLane(3);
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(100, Qt::UTC);
    // update replaces the speeds, ranges, length and time but must leave id and lane as they were.
    object.update(-2, -3, 40, -5, 6.5, later);
    QCOMPARE(object.id, uchar(9));
    QCOMPARE(object.lane, uchar(3));
    QCOMPARE(object.speedX, -2.0);
    QCOMPARE(object.speedY, -3.0);
    QCOMPARE(object.rangeX, 40.0);
    QCOMPARE(object.rangeY, -5.0);
    QCOMPARE(object.length, 6.5);
    QCOMPARE(object.updated, later);
}

void TestRadarValueTypes::sizeClass_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<char>("expected");
    // Lower bounds are inclusive: below 0.001 m gives N, then A from 0.001, B from 2.5, C from 5
    // and E from 10.
    QTest::newRow("zero") << 0.0 << 'N';
    QTest::newRow("below 0.001") << 0.0009 << 'N';
    QTest::newRow("0.001") << 0.001 << 'A';
    QTest::newRow("2.49") << 2.49 << 'A';
    QTest::newRow("2.5") << 2.5 << 'B';
    QTest::newRow("5") << 5.0 << 'C';
    QTest::newRow("9.99") << 9.99 << 'C';
    QTest::newRow("10") << 10.0 << 'E';
    QTest::newRow("51") << 51.0 << 'E';
}

void TestRadarValueTypes::sizeClass()
{
    QFETCH(double, length);
    QFETCH(char, expected);
    RoadObject object;
    object.length = length;
    QCOMPARE(object.sizeClass(), expected);
}

void TestRadarValueTypes::heading_data()
{
    QTest::addColumn<double>("speedX");
    QTest::addColumn<double>("speedY");
    QTest::addColumn<double>("expected");
    // Heading is the angle of the velocity vector (speedX, speedY) in radians, 0 when standing
    // still.
    QTest::newRow("still") << 0.0 << 0.0 << 0.0;
    QTest::newRow("left") << 0.0 << 5.0 << M_PI_2;
    QTest::newRow("right") << 0.0 << -5.0 << -M_PI_2;
    // A lateral speed of 1e-7 with no forward speed must give 0 rather than π/2, so speeds this
    // small count as standing still.
    QTest::newRow("tiny lateral") << 0.0 << 1e-7 << 0.0;
    // Straight backwards must give +π, not -π, to fit the (-π, π] range checked below.
    QTest::newRow("backwards") << -3.0 << 0.0 << M_PI;
    QTest::newRow("back right") << -1.0 << -1.0 << -3 * M_PI / 4;
    QTest::newRow("back left") << -1.0 << 1.0 << 3 * M_PI / 4;
    QTest::newRow("forward left") << 1.0 << 1.0 << M_PI / 4;
    QTest::newRow("forward right") << 2.0 << -2.0 << -M_PI / 4;
}

void TestRadarValueTypes::heading()
{
    QFETCH(double, speedX);
    QFETCH(double, speedY);
    QFETCH(double, expected);
    RoadObject object;
    object.speedX = speedX;
    object.speedY = speedY;
    // On failure the message prints the heading to 17 significant digits, so the exact value
    // shows.
    QVERIFY2(std::abs(object.heading() - expected) < 1e-12,
             qPrintable(QString::number(object.heading(), 'g', 17)));
    QVERIFY(object.heading() > -M_PI && object.heading() <= M_PI);
    // headingDeg is the same angle in degrees, checked to a looser 1e-9.
    QVERIFY(std::abs(object.headingDeg() - expected * 180.0 / M_PI) < 1e-9);
}

void TestRadarValueTypes::bodyPolygon_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("width");
    // No length gives no polygon; otherwise there are four corners, and the footprint is 1 m wide
    // at 1.5 m long and 2 m wide at 2 m and 12 m.
    QTest::newRow("no length") << 0.0 << 0 << 0.0;
    QTest::newRow("1.5 m") << 1.5 << 4 << 1.0;
    QTest::newRow("2 m") << 2.0 << 4 << 2.0;
    QTest::newRow("12 m") << 12.0 << 4 << 2.0;
}

void TestRadarValueTypes::bodyPolygon()
{
    QFETCH(double, length);
    QFETCH(int, points);
    QFETCH(double, width);
    // Moving along X: the rectangle is axis-aligned.
    RoadObject object(1, 10.0, 0.0, 20.0, 3.0, length, QDateTime());
    const QPolygonF polygon = object.bodyPolygon();
    QCOMPARE(polygon.size(), points);
    if (points == 0)
        return;
    // With rangeX 20 and rangeY 3, the box must span the length along X, starting at rangeX, and
    // the width along Y.
    const QRectF box = polygon.boundingRect();
    QVERIFY(std::abs(box.height() - width) < 1e-9);
    QVERIFY(std::abs(box.width() - length) < 1e-9);
    QVERIFY(std::abs(box.left() - 20.0) < 1e-9);
}

void TestRadarValueTypes::bodyPolygonCorners()
{
    // Moving towards smaller X the footprint still extends to larger X.
    RoadObject object(1, -10.0, 0.0, 20.0, 3.0, 4.0, QDateTime());
    const QPolygonF polygon = object.bodyPolygon();
    QCOMPARE(polygon.size(), 4);
    // The corners run from (rangeX, rangeY - 1) along the length and back: the 2 m width is
    // centred on rangeY 3 and the rear edge stays at rangeX 20.
    const QPointF expected[] = { { 20.0, 2.0 }, { 24.0, 2.0 }, { 24.0, 4.0 }, { 20.0, 4.0 } };
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(QLineF(polygon.at(i), expected[i]).length() < 1e-9,
                 qPrintable(QString::number(i)));
    }
}

void TestRadarValueTypes::isOutdated_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<bool>("outdated");
    // The limit is 500 ms inclusive: 500 ms later is still current and 501 ms is outdated; a time
    // 5 s before the update is not outdated.
    QTest::newRow("same time") << qint64(0) << false;
    QTest::newRow("500 ms later") << qint64(500) << false;
    QTest::newRow("501 ms later") << qint64(501) << true;
    QTest::newRow("10 s later") << qint64(10000) << true;
    QTest::newRow("earlier") << qint64(-5000) << false;
}

void TestRadarValueTypes::isOutdated()
{
    QFETCH(qint64, offsetMs);
    QFETCH(bool, outdated);
    const QDateTime updated(QDate(2026, 3, 1), QTime(12, 0, 0, 250), Qt::UTC);
    const RoadObject object(1, 0, 0, 0, 0, 1, updated);
    QCOMPARE(object.isOutdated(updated.addMSecs(offsetMs)), outdated);
    // PolygonStats must apply the same limit as RoadObject, so both share one table.
    const PolygonStats stats(2, {}, {}, updated);
    QCOMPARE(stats.isOutdated(updated.addMSecs(offsetMs)), outdated);
}

void TestRadarValueTypes::rawRoadObjectConstruction()
{
    // A default raw point is all zero, with a null time.
    const RawRoadObject none;
    QCOMPARE(none.id, uchar(0));
    QCOMPARE(none.azimuth, 0.0);
    QCOMPARE(none.amplitude, 0);
    QVERIFY(none.updated.isNull());

    const QDateTime time = QDateTime::fromMSecsSinceEpoch(42, Qt::UTC);
    // The arguments are id, radial speed, range, azimuth in degrees, amplitude and time; azimuth
    // is stored in radians, and rangeX and rangeY stay 0 until locate runs.
    const RawRoadObject point(127, -1.5, 30.0, -51.2, 2500, time);
    QCOMPARE(point.id, uchar(127));
    QCOMPARE(point.radialSpeed, -1.5);
    QCOMPARE(point.range, 30.0);
    QCOMPARE(point.azimuth, -51.2 * M_PI / 180.0);
    QCOMPARE(point.amplitude, 2500);
    QCOMPARE(point.updated, time);
    QCOMPARE(point.rangeX, 0.0);
    QCOMPARE(point.rangeY, 0.0);
}

void TestRadarValueTypes::locateStraightAhead()
{
    // Radar looking along the road from height 0: a point straight ahead at
    // 30 m lies on the axis at 30 m plus the offsets.
    const RadarPosition position(2.0, -1.0, 0.0, 0.0, 0.0, 0.0, false);
    RawRoadObject point(1, 0.0, 30.0, 0.0, 0, QDateTime());
    const double x = point.locate(position);
    QVERIFY(std::abs(x - 32.0) < 1e-6);
    // locate both returns rangeX and stores it, together with rangeY, in the point.
    QCOMPARE(point.rangeX, x);
    QVERIFY(std::abs(point.rangeY - (-1.0)) < 1e-6);

    // From 5 m up, a point at 13 m slant range lies 12 m ahead.
    const RadarPosition raised(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, false);
    RawRoadObject far(2, 0.0, 13.0, 0.0, 0, QDateTime());
    QVERIFY(std::abs(far.locate(raised) - 12.0) < 1e-6);
}

void TestRadarValueTypes::locateNegativeDiscriminant()
{
    // A 3 m slant range from 6 m up cannot reach the ground, since 3² - 6² is negative, so locate
    // must give a finite fallback instead of NaN.
    const RadarPosition position(1.0, 2.0, 6.0, 0.3, 0.1, 0.05, false);
    RawRoadObject point(1, 0.0, 3.0, 10.0, 0, QDateTime());
    point.locate(position);

    // The expected result is rebuilt from the cached sines and cosines: the point lies on the line
    // y = k + m·x, and t = -m·k / (1 + m²) is the x of that line's point nearest the radar, which
    // minimises x² + (k + m·x)².
    const double cA = position.cosAzimuth, sA = position.sinAzimuth;
    const double cE = position.cosAltitude, sE = position.sinAltitude;
    const double cR = position.cosRoll, sR = position.sinRoll;
    // The 1e-6 added to the divisor is part of the expected formula; with a 1e-9 tolerance, any
    // difference in it shows.
    const double d = cA * cR - sA * sE * sR + 1e-6;
    const double m = cE * sA / d;
    const double k = (3.0 * std::sin(point.azimuth) + (sE * cR * sA + cA * sR) * 6.0) / d;
    const double t = -m * k / (1 + m * m);
    QVERIFY(std::isfinite(point.rangeX));
    QVERIFY(std::abs(point.rangeX - (1.0 + t)) < 1e-9);
    QVERIFY(std::abs(point.rangeY - (2.0 + k + m * t)) < 1e-9);
}

void TestRadarValueTypes::radarPositionDegrees()
{
    // The arguments are xOffset, yOffset, height, azimuth, altitude, roll and whether the angles
    // are in degrees; with the flag set, 90 becomes π/2 and the cached sine and cosine follow, the
    // cosine only near zero and so checked with a tolerance.
    const RadarPosition position(0, 0, 5, 90, 0, 0, true);
    QCOMPARE(position.height, 5.0);
    QCOMPARE(position.azimuth, M_PI_2);
    QVERIFY(std::abs(position.cosAzimuth) < 1e-12);
    QCOMPARE(position.sinAzimuth, 1.0);
    QCOMPARE(position.cosAltitude, 1.0);

    // With the flag clear, the angles are kept as given and the cache is computed from them
    // directly.
    const RadarPosition radians(1, 2, 3, 0.5, -0.25, 0.125, false);
    QCOMPARE(radians.xOffset, 1.0);
    QCOMPARE(radians.yOffset, 2.0);
    QCOMPARE(radians.azimuth, 0.5);
    QCOMPARE(radians.altitude, -0.25);
    QCOMPARE(radians.roll, 0.125);
    QCOMPARE(radians.sinAltitude, std::sin(-0.25));
    QCOMPARE(radians.cosRoll, std::cos(0.125));
}

void TestRadarValueTypes::radarPositionDefault()
{
    // The default sits at the origin with all angles zero, so the cached cosines are 1 and the
    // sines 0.
    const RadarPosition position;
    QCOMPARE(position.xOffset, 0.0);
    QCOMPARE(position.height, 0.0);
    QCOMPARE(position.cosAzimuth, 1.0);
    QCOMPARE(position.sinAzimuth, 0.0);
    QCOMPARE(position.cosAltitude, 1.0);
    QCOMPARE(position.sinRoll, 0.0);
}

void TestRadarValueTypes::polygonStatsUpdate()
{
    const PolygonStats none;
    QCOMPARE(none.polygonId, uchar(0));
    QCOMPARE(none.outgoing.passed, ushort(0));
    QVERIFY(none.updated.isNull());

    // The arguments are polygon id, then outgoing and oncoming counters as present, passed and
    // average speed, then time.
    PolygonStats stats(4, { 1, 2, 3.5 }, { 4, 5, 6.5 }, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(80, Qt::UTC);
    // update replaces both counter sets and the time but keeps the polygon id; 65535 is the
    // largest ushort and must come back unchanged.
    stats.update({ 7, 65535, 0.1 }, { 63, 9, 102.3 }, later);
    QCOMPARE(stats.polygonId, uchar(4));
    QCOMPARE(stats.outgoing.present, uchar(7));
    QCOMPARE(stats.outgoing.passed, ushort(65535));
    QCOMPARE(stats.outgoing.avgSpeed, 0.1);
    QCOMPARE(stats.oncoming.present, uchar(63));
    QCOMPARE(stats.oncoming.passed, ushort(9));
    QCOMPARE(stats.oncoming.avgSpeed, 102.3);
    QCOMPARE(stats.updated, later);
}

void TestRadarValueTypes::metaTypesRegistered_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");
    // Each row pairs the registered name with the id that qMetaTypeId gives for the type.
    QTest::newRow("RoadObject") << QByteArray("RoadObject") << qMetaTypeId<RoadObject>();
    QTest::newRow("RawRoadObject") << QByteArray("RawRoadObject") << qMetaTypeId<RawRoadObject>();
    QTest::newRow("RadarPosition") << QByteArray("RadarPosition") << qMetaTypeId<RadarPosition>();
    QTest::newRow("PolygonStats") << QByteArray("PolygonStats") << qMetaTypeId<PolygonStats>();
    QTest::newRow("LaneBounds") << QByteArray("LaneBounds") << qMetaTypeId<LaneBounds>();
    QTest::newRow("LanesBoundsOnMark")
            << QByteArray("LanesBoundsOnMark") << qMetaTypeId<LanesBoundsOnMark>();
    QTest::newRow("LanesBoundsData")
            << QByteArray("LanesBoundsData") << qMetaTypeId<LanesBoundsData>();
}

void TestRadarValueTypes::metaTypesRegistered()
{
    QFETCH(QByteArray, name);
    QFETCH(int, type);
    // Registered by the static initialiser, before the test's main ran.
    QCOMPARE(QMetaType::type(name.constData()), type);
    // An unknown name looks up as UnknownType, so a match alone could hide both sides being
    // unknown; this line rules that out.
    QVERIFY(type != QMetaType::UnknownType);
}

void TestRadarValueTypes::variantRoundTrip()
{
    const RoadObject object(5, 1, 2, 3, 4, 5, QDateTime::fromMSecsSinceEpoch(9, Qt::UTC));
    const QVariant variant = QVariant::fromValue(object);
    // The variant must carry the type registered under the name RoadObject and give the value back
    // unchanged.
    QCOMPARE(variant.userType(), QMetaType::type("RoadObject"));
    QCOMPARE(variant.value<RoadObject>().rangeY, 4.0);

    // Entry 3 of the data, keyed 2, must survive the variant round trip with its yMax intact.
    LanesBoundsData data(20);
    data[3].insert(2, LaneBounds{ -1.5, 1.5 });
    const QVariant lanes = QVariant::fromValue(data);
    QCOMPARE(lanes.value<LanesBoundsData>().at(3).value(2).yMax, 1.5);
}

void TestRadarValueTypes::initTestCase()
{
    // Installed once, before the first test function.
    ConnectWarnings::install();
}

void TestRadarValueTypes::cleanup()
{
    // Any recorded warning fails the test function that has just run, with the recorded text as
    // the message.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

QTEST_GUILESS_MAIN(TestRadarValueTypes)
#include "tst_radarvaluetypes.moc"
