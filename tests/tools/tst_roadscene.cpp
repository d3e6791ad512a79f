/*
 * Checks RoadScene's simulated traffic through its public interface: each test steps a scene with
 * advance and then reads back its objects, raw points or polygon counts. Data-driven rows name a
 * scene, and kindNamed turns that name into a Kind. Most tests keep per-id state from one frame to
 * the next in maps or sets keyed by object id, so each frame is one advance followed by the reads.
 * The helpers directionOf and bodiesOverlap supply the direction of travel for the speed checks
 * and the along-road overlap for the collision check.
 */
#include "roadscene.h"

#include <QtTest>

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// One simulation step, taken from RoadScene so that every advance here matches its frame length;
// time checks multiply frame counts by it.
constexpr double kFrame = RoadScene::kFrameSeconds;
// What the radar's noise adds to a reported speed and to a reported place
// along the road at most, m/s and m.
constexpr double kSpeedNoise = 0.15;
constexpr double kPositionNoise = 0.08;
// Half the road's width over its lanes, m.
constexpr double kLanesHalfWidth = 3.5;
// Used as the slack past kRoadEndX for raw points, because the body of a vehicle that is leaving
// can reach that far beyond the end.
constexpr double kLongestVehicle = 17.0; // m
// Where on the road every vehicle is well within the radar's beam, m.
constexpr double kBeamFrom = 10.0;
constexpr double kBeamTo = 90.0;

// Maps a row's scene name to its Kind. qFatal stops the whole test binary instead of failing one
// row, so a misspelt row name cannot slip through as a pass.
RoadScene::Kind kindNamed(const char *name)
{
    RoadScene::Kind kind = RoadScene::Kind::Normal;
    if (!RoadScene::kindOf(QString::fromLatin1(name), &kind))
        qFatal("no scene %s", name);
    return kind;
}

// The direction of travel of an object, from the half of the road it
// drives on unless it is out overtaking: by the sign of its speed when it
// moves, else by its lane.
int directionOf(const RoadScene::Object &object)
{
    // The 1 m/s threshold stops near-standing vehicles, whose noisy speed can flip sign, from
    // being classed by that sign. For example, speedX -0.1 at y -1.7 gives 1 from the lane, not
    // -1.
    if (std::abs(object.speedX) > 1.0)
        return object.speedX > 0 ? 1 : -1;
    return object.y < 0 ? 1 : -1;
}

// Overlap along X of two bodies, each spanning x to x + length: the smaller right end minus the
// larger left end. For example, a at 10 with length 5 and b at 14 with length 4 give min(15, 18) -
// max(10, 14) = 1, which exceeds a margin of 0.3. Disjoint bodies give a negative value.
bool bodiesOverlap(const RoadScene::Object &a, const RoadScene::Object &b, double margin)
{
    return std::min(a.x + a.length, b.x + b.length) - std::max(a.x, b.x) > margin;
}

} // namespace

// The road scenes of the demo radar server and the benchmarks, as the radar
// would report them frame by frame.
class TestRoadScene : public QObject
{
    Q_OBJECT

private slots:
    void namesTheScenes();
    void sameCallsGiveTheSameFrames_data();
    void sameCallsGiveTheSameFrames();
    void speedsStayInTheSceneRange_data();
    void speedsStayInTheSceneRange();
    void speedsAndHeadingsChangeEveryFrame_data();
    void speedsAndHeadingsChangeEveryFrame();
    void rawPointsFillEveryFrame_data();
    void rawPointsFillEveryFrame();
    void polygonsCountEveryObjectOnce_data();
    void polygonsCountEveryObjectOnce();
    void vehiclesNeverRunIntoEachOther_data();
    void vehiclesNeverRunIntoEachOther();
    void keepsEveryIdOnTheRoad_data();
    void keepsEveryIdOnTheRoad();
    void flowingOvertakesThroughTheOncomingLane();
    void jamStopsAndGoes();
};

// Checks both name lists, that every name round-trips through kindOf and nameOf and has a
// description, and that only normal is not a load scene.
void TestRoadScene::namesTheScenes()
{
    QCOMPARE(RoadScene::loadNames(),
             QStringList({ "straight", "flowing", "jam", "capacity", "rush" }));
    QCOMPARE(RoadScene::names(),
             QStringList({ "normal", "straight", "flowing", "jam", "capacity", "rush" }));
    for (const QString &name : RoadScene::names()) {
        RoadScene::Kind kind = RoadScene::Kind::Normal;
        QVERIFY(RoadScene::kindOf(name, &kind));
        QCOMPARE(RoadScene::nameOf(kind), name);
        QVERIFY(!RoadScene::descriptionOf(kind).isEmpty());
        QCOMPARE(RoadScene(kind).isLoad(), name != QLatin1String("normal"));
    }
    RoadScene::Kind kind = RoadScene::Kind::Jam;
    QVERIFY(!RoadScene::kindOf(QStringLiteral("full-load"), &kind));
    QVERIFY(!RoadScene::kindOf(QStringLiteral("all"), &kind));
    // kind is still Jam after two failed lookups, so kindOf must leave its output untouched when
    // it returns false.
    QCOMPARE(kind, RoadScene::Kind::Jam);
}

void TestRoadScene::sameCallsGiveTheSameFrames_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString &name : RoadScene::names())
        QTest::newRow(qPrintable(name)) << name;
}

// Runs two scenes of one kind side by side for 600 frames and requires identical objects, raw
// points and polygon counts. A third scene with another mounting must match only in its objects.
void TestRoadScene::sameCallsGiveTheSameFrames()
{
    QFETCH(QString, scene);
    constexpr int kFrames = 600;
    RoadScene::Kind kind = RoadScene::Kind::Normal;
    QVERIFY(RoadScene::kindOf(scene, &kind));
    RoadScene first(kind);
    RoadScene second(kind);
    // Where the radar stands changes what it sees, not what drives.
    RoadScene moved(kind);
    moved.setRadarMounting({ 10.0, 5.0, 4.0 });
    bool anyMoves = false;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Taken before advancing, so the test can later require some object to move; without this,
        // a frozen scene would pass every comparison.
        const QVector<RoadScene::Object> before = first.objects();
        first.advance(kFrame);
        second.advance(kFrame);
        moved.advance(kFrame);
        const QVector<RoadScene::Object> a = first.objects();
        const QVector<RoadScene::Object> b = second.objects();
        const QVector<RoadScene::Object> c = moved.objects();
        QCOMPARE(a.size(), b.size());
        QCOMPARE(a.size(), c.size());
        for (int i = 0; i < a.size(); ++i) {
            // Each object is compared against both the twin and the remounted scene.
            for (const RoadScene::Object &other : { b.at(i), c.at(i) }) {
                QCOMPARE(a.at(i).id, other.id);
                QCOMPARE(a.at(i).lane, other.lane);
                QCOMPARE(a.at(i).x, other.x);
                QCOMPARE(a.at(i).y, other.y);
                QCOMPARE(a.at(i).speedX, other.speedX);
                QCOMPARE(a.at(i).speedY, other.speedY);
                QCOMPARE(a.at(i).length, other.length);
            }
            if (i < before.size() && before.at(i).x != a.at(i).x)
                anyMoves = true;
        }
        // Raw points and polygon counts are compared only between the two identically mounted
        // scenes, since mounting changes what the radar sees.
        const QVector<RoadScene::RawPoint> pa = first.rawPoints();
        const QVector<RoadScene::RawPoint> pb = second.rawPoints();
        QCOMPARE(pa.size(), pb.size());
        for (int i = 0; i < pa.size(); ++i) {
            QCOMPARE(pa.at(i).x, pb.at(i).x);
            QCOMPARE(pa.at(i).y, pb.at(i).y);
            QCOMPARE(pa.at(i).range, pb.at(i).range);
            QCOMPARE(pa.at(i).amplitude, pb.at(i).amplitude);
        }
        // Samples a few fields of each polygon's counts: outgoing passed, oncoming present and
        // oncoming average speed.
        for (int p = 0; p < RoadScene::kPolygonCount; ++p) {
            const RoadScene::PolygonCounts ca = first.polygonCounts(p);
            const RoadScene::PolygonCounts cb = second.polygonCounts(p);
            QCOMPARE(ca.outgoing.passed, cb.outgoing.passed);
            QCOMPARE(ca.oncoming.present, cb.oncoming.present);
            QCOMPARE(ca.oncoming.averageSpeed, cb.oncoming.averageSpeed);
        }
    }
    QVERIFY(anyMoves);
    // QCOMPARE on doubles is fuzzy, so the rounding from summing 600 steps of kFrame does not fail
    // the check.
    QCOMPARE(first.time(), kFrames * kFrame);
}

// Each row gives a scene, its speed band along the direction of travel, and the most noise the
// radar may add to a speed.
void TestRoadScene::speedsStayInTheSceneRange_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<double>("slowest");
    QTest::addColumn<double>("fastest");
    QTest::addColumn<double>("noise");
    // m/s along the direction of travel; the straight scene reports its
    // speeds as they are.
    QTest::newRow("straight") << "straight" << 1.0 << 1.7 << 0.0;
    QTest::newRow("flowing") << "flowing" << 10.0 << 35.0 << kSpeedNoise;
    QTest::newRow("jam") << "jam" << 0.0 << 10.0 << kSpeedNoise;
    QTest::newRow("capacity") << "capacity" << 0.0 << 8.0 << kSpeedNoise;
    QTest::newRow("rush") << "rush" << 10.0 << 30.0 << kSpeedNoise;
}

// Every reported speed, signed by its direction of travel, must lie in the band widened by the
// noise plus a 1e-9 rounding slack. For example, flowing accepts 9.85 to 35.15 m/s.
void TestRoadScene::speedsStayInTheSceneRange()
{
    QFETCH(QString, scene);
    QFETCH(double, slowest);
    QFETCH(double, fastest);
    QFETCH(double, noise);
    constexpr int kFrames = 2400;
    RoadScene road(kindNamed(qPrintable(scene)));
    // Each extreme is seeded from the opposite end of the band. The final check then needs the
    // observed spread to exceed half the band, for example more than 12.5 m/s for flowing, and it
    // fails if no object was ever seen.
    double seenSlowest = fastest;
    double seenFastest = slowest;
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        for (const RoadScene::Object &object : road.objects()) {
            const double along = directionOf(object) * object.speedX;
            QVERIFY2(along >= slowest - noise - 1e-9 && along <= fastest + noise + 1e-9,
                     qPrintable(QStringLiteral("frame %1 id %2 speed %3")
                                        .arg(frame)
                                        .arg(object.id)
                                        .arg(object.speedX)));
            seenSlowest = std::min(seenSlowest, along);
            seenFastest = std::max(seenFastest, along);
        }
    }
    // The range is used, not only kept to.
    QVERIFY(seenFastest - seenSlowest > (fastest - slowest) / 2);
}

void TestRoadScene::speedsAndHeadingsChangeEveryFrame_data()
{
    QTest::addColumn<QString>("scene");
    QTest::newRow("flowing") << "flowing";
    QTest::newRow("jam") << "jam";
    QTest::newRow("capacity") << "capacity";
    QTest::newRow("rush") << "rush";
}

// Pairs each id with its report from the previous frame. Both speedX and the heading, atan2 of the
// speed vector, must differ from that report. Ids that are new in a frame are only recorded.
void TestRoadScene::speedsAndHeadingsChangeEveryFrame()
{
    QFETCH(QString, scene);
    constexpr int kFrames = 1200;
    RoadScene road(kindNamed(qPrintable(scene)));
    QMap<uchar, RoadScene::Object> last;
    int pairs = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        QMap<uchar, RoadScene::Object> now;
        for (const RoadScene::Object &object : road.objects()) {
            now.insert(object.id, object);
            if (!last.contains(object.id))
                continue;
            const RoadScene::Object &before = last.value(object.id);
            ++pairs;
            QVERIFY2(object.speedX != before.speedX,
                     qPrintable(QStringLiteral("frame %1 id %2").arg(frame).arg(object.id)));
            QVERIFY(std::atan2(object.speedY, object.speedX)
                    != std::atan2(before.speedY, before.speedX));
        }
        last = now;
    }
    // More pairs than frames means that, on average, more than one object was compared per frame,
    // so the per-pair checks actually ran.
    QVERIFY(pairs > kFrames);
}

void TestRoadScene::rawPointsFillEveryFrame_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString &name : RoadScene::loadNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Every frame must hold exactly kRawPointIdCount points, numbered 0 upward in order. Each point
// needs a positive amplitude that is a multiple of kAmplitudeStep, an X within the road span, and
// an azimuth of at most 51.1 degrees.
void TestRoadScene::rawPointsFillEveryFrame()
{
    QFETCH(QString, scene);
    constexpr int kFrames = 1200;
    RoadScene road(kindNamed(qPrintable(scene)));
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        const QVector<RoadScene::RawPoint> points = road.rawPoints();
        QCOMPARE(points.size(), RoadScene::kRawPointIdCount);
        int moving = 0;
        int standing = 0;
        for (int i = 0; i < points.size(); ++i) {
            const RoadScene::RawPoint &point = points.at(i);
            QCOMPARE(int(point.id), i);
            QVERIFY(point.amplitude > 0 && point.amplitude % RoadScene::kAmplitudeStep == 0);
            // Beyond the end of the road only on a vehicle leaving it.
            QVERIFY(point.x >= RoadScene::kRoadStartX - 0.1
                    && point.x <= RoadScene::kRoadEndX + kLongestVehicle);
            QVERIFY(std::abs(point.azimuthDeg) <= 51.1);
            // On the vehicles, moving, or on the clutter beside the road.
            if (point.radialSpeed != 0.0) {
                ++moving;
                QVERIFY(std::abs(point.y) < kLanesHalfWidth + 1.0);
            } else {
                ++standing;
            }
        }
        // Every vehicle well within the radar's beam reflects.
        for (const RoadScene::Object &object : road.objects()) {
            // Only vehicles between kBeamFrom and kBeamTo are required to reflect; nearer or
            // farther ones may fall outside the beam.
            if (object.x < kBeamFrom || object.x > kBeamTo)
                continue;
            const bool reflects = std::any_of(
                    points.cbegin(), points.cend(), [&object](const RoadScene::RawPoint &point) {
                        // A vehicle reflects if any moving point lies along its body, with 0.2 m
                        // slack at each end, and within 1 m of its y across the road.
                        return point.radialSpeed != 0.0 && point.x >= object.x - 0.2
                                && point.x <= object.x + object.length + 0.2
                                && std::abs(point.y - object.y) <= 1.0;
                    });
            QVERIFY2(reflects,
                     qPrintable(QStringLiteral("frame %1 id %2").arg(frame).arg(object.id)));
        }
        QCOMPARE(moving + standing, points.size());
        // Some clutter stays beside the road in every frame but the straight one's.
        if (scene != QLatin1String("straight"))
            QVERIFY2(standing >= 16, qPrintable(QString::number(standing)));
    }
}

void TestRoadScene::polygonsCountEveryObjectOnce_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString &name : RoadScene::loadNames())
        QTest::newRow(qPrintable(name)) << name;
}

// Load scenes start with all sixteen polygons in use. Each frame, the present counts summed over
// polygons and both directions must equal the number of objects between kRoadStartX and kRoadEndX,
// so the polygons neither overlap nor leave gaps there. The passed totals must never decrease.
void TestRoadScene::polygonsCountEveryObjectOnce()
{
    QFETCH(QString, scene);
    constexpr int kFrames = 1200;
    RoadScene road(kindNamed(qPrintable(scene)));
    QCOMPARE(road.polygonMask(), quint16(0xFFFF));
    int passedBefore = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        // The sixteen polygons tile both lanes of the road.
        int present = 0;
        int passed = 0;
        for (int p = 0; p < RoadScene::kPolygonCount; ++p) {
            const RoadScene::PolygonCounts counts = road.polygonCounts(p);
            present += counts.outgoing.present + counts.oncoming.present;
            passed += counts.outgoing.passed + counts.oncoming.passed;
            for (const RoadScene::DirectionCounts &side : { counts.outgoing, counts.oncoming }) {
                // An average speed is bounded only where at least one object has passed.
                if (side.passed > 0)
                    QVERIFY(side.averageSpeed >= 0.0 && side.averageSpeed <= 35.0);
            }
        }
        int onTheLanes = 0;
        for (const RoadScene::Object &object : road.objects()) {
            QVERIFY(std::abs(object.y) <= kLanesHalfWidth);
            if (object.x >= RoadScene::kRoadStartX && object.x <= RoadScene::kRoadEndX) {
                ++onTheLanes;
                continue;
            }
            // Off them only by the radar's noise, entering or leaving at an
            // end of the road (at speed and with every id on the road,
            // several in a frame).
            QVERIFY2(object.x >= RoadScene::kRoadStartX - kPositionNoise
                             && object.x <= RoadScene::kRoadEndX + kPositionNoise,
                     qPrintable(QStringLiteral("frame %1 id %2 at %3")
                                        .arg(frame)
                                        .arg(object.id)
                                        .arg(object.x)));
        }
        QCOMPARE(present, onTheLanes);
        // Passed counts only accumulate from frame to frame; a smaller total fails the test.
        QVERIFY(passed >= passedBefore);
        passedBefore = passed;
    }
    QVERIFY(passedBefore > 0);
    // A new area starts its counts afresh.
    road.setPolygonArea(3, { 0.0, 100.0, -3.5, 3.5 });
    QCOMPARE(road.polygonCounts(3).outgoing.passed + road.polygonCounts(3).oncoming.passed, 0);
}

void TestRoadScene::vehiclesNeverRunIntoEachOther_data()
{
    QTest::addColumn<QString>("scene");
    QTest::newRow("flowing") << "flowing";
    QTest::newRow("jam") << "jam";
}

// For 6000 frames, checks every pair of objects each frame. Reports less than 1.5 m apart across
// the road count as one lane, and their bodies may overlap by at most 0.3 m. Pairs in different
// lanes, such as an overtaking vehicle alongside another, are not checked.
void TestRoadScene::vehiclesNeverRunIntoEachOther()
{
    QFETCH(QString, scene);
    constexpr int kFrames = 6000;
    // Bodies of one lane may touch within the radar's noise, never more.
    constexpr double kMargin = 0.3;
    RoadScene road(kindNamed(qPrintable(scene)));
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        const QVector<RoadScene::Object> objects = road.objects();
        for (int i = 0; i < objects.size(); ++i) {
            for (int j = i + 1; j < objects.size(); ++j) {
                const RoadScene::Object &a = objects.at(i);
                const RoadScene::Object &b = objects.at(j);
                const bool sameLane = std::abs(a.y - b.y) < 1.5;
                QVERIFY2(!sameLane || !bodiesOverlap(a, b, kMargin),
                         qPrintable(QStringLiteral("frame %1: ids %2 and %3")
                                            .arg(frame)
                                            .arg(a.id)
                                            .arg(b.id)));
            }
        }
    }
}

void TestRoadScene::keepsEveryIdOnTheRoad_data()
{
    QTest::addColumn<QString>("scene");
    // Farther than a vehicle goes in a frame, m: a step longer is an id
    // that went to another vehicle.
    QTest::addColumn<double>("reach");
    QTest::newRow("capacity") << "capacity" << 1.0;
    QTest::newRow("rush") << "rush" << 2.0;
}

// In capacity and rush, every frame has exactly kObjectIdCount objects with distinct ids, all on
// the road. An id that moves farther than reach in one frame, or changes half of the road, must
// have gone to a new vehicle entering as the old one left.
void TestRoadScene::keepsEveryIdOnTheRoad()
{
    QFETCH(QString, scene);
    QFETCH(double, reach);
    constexpr int kFrames = 2400;
    RoadScene road(kindNamed(qPrintable(scene)));
    QMap<uchar, RoadScene::Object> last = {};
    int alongTheRoad = 0;
    int acrossTheRoad = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        const QVector<RoadScene::Object> objects = road.objects();
        QCOMPARE(objects.size(), RoadScene::kObjectIdCount);
        QMap<uchar, RoadScene::Object> now;
        for (const RoadScene::Object &object : objects) {
            QVERIFY(!now.contains(object.id));
            now.insert(object.id, object);
            QVERIFY(object.x >= RoadScene::kRoadStartX - 0.1
                    && object.x <= RoadScene::kRoadEndX + 0.1);
            if (!last.contains(object.id))
                continue;
            const RoadScene::Object &before = last.value(object.id);
            // The sign of y gives the half of the road; negative is outgoing, as in directionOf.
            const bool otherHalf = (before.y < 0) != (object.y < 0);
            if (std::abs(object.x - before.x) < reach && !otherHalf)
                continue;
            // A vehicle left and one entering took its id at once, at the
            // start of its lane: outgoing ones at X 0, oncoming at X 100.
            const bool outgoing = object.y < 0;
            QVERIFY2(outgoing ? object.x < reach : object.x > RoadScene::kRoadEndX - reach,
                     qPrintable(QString::number(object.x)));
            // The previous holder must have been at the far end of its own direction: X above
            // kRoadEndX - reach if it was outgoing, below reach if it was oncoming.
            QVERIFY(before.y < 0 ? before.x > RoadScene::kRoadEndX - reach : before.x < reach);
            ++(otherHalf ? acrossTheRoad : alongTheRoad);
        }
        if (frame > 0)
            QCOMPARE(now.keys(), last.keys());
        last = now;
    }
    // Both ways: back along its lane, and over into the other direction.
    QVERIFY2(alongTheRoad > 20, qPrintable(QString::number(alongTheRoad)));
    QVERIFY2(acrossTheRoad > 20, qPrintable(QString::number(acrossTheRoad)));
}

// For each id, records the sequence of distinct lanes it reports, and starts the sequence afresh
// when the id reappears after an absence. Own lane, then another lane, then own lane again counts
// as one overtaking; lane 1 is taken as own for positive speedX and lane 2 for negative. Over ten
// minutes, each direction needs at least one overtaking, and at some point there must be at least
// six objects at once.
void TestRoadScene::flowingOvertakesThroughTheOncomingLane()
{
    constexpr int kFrames = 12000; // ten minutes
    RoadScene road(RoadScene::Kind::Flowing);
    // Per id: the lanes it reported in turn.
    QMap<uchar, QVector<uchar>> lanes;
    QMap<uchar, int> directions;
    QSet<uchar> present;
    int overtakes[2] = { 0, 0 };
    int mostObjects = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        QSet<uchar> now;
        const QVector<RoadScene::Object> objects = road.objects();
        mostObjects = std::max(mostObjects, int(objects.size()));
        for (const RoadScene::Object &object : objects) {
            now.insert(object.id);
            QVector<uchar> &seen = lanes[object.id];
            if (!present.contains(object.id)) {
                seen.clear();
                // The sign of speedX is fixed when the id first appears, and every later report of
                // that id must share it.
                directions.insert(object.id, object.speedX > 0 ? 1 : -1);
            }
            // Each reports its own direction's speed sign throughout.
            QCOMPARE(object.speedX > 0 ? 1 : -1, directions.value(object.id));
            if (seen.isEmpty() || seen.last() != object.lane)
                seen.append(object.lane);
            // Out in the other lane and back in its own: an overtaking.
            const uchar own = object.speedX > 0 ? 1 : 2;
            if (seen.size() >= 3 && seen.last() == own && seen.at(seen.size() - 2) != own
                && seen.at(seen.size() - 3) == own) {
                ++overtakes[object.speedX > 0 ? 0 : 1];
                // Keeps only the last lane, so a sequence such as 1, 2, 1 becomes 1; the next
                // overtaking then needs a fresh trip out and back.
                seen.remove(0, seen.size() - 1);
            }
        }
        present = now;
    }
    QVERIFY2(overtakes[0] > 0 && overtakes[1] > 0,
             qPrintable(QStringLiteral("%1 %2").arg(overtakes[0]).arg(overtakes[1])));
    QVERIFY(mostObjects >= 6);
}

// A report with |speedX| under 0.2 m/s counts as standing and marks its id. A marked id that later
// exceeds 5 m/s has gone on. The mark is cleared when an id reappears after an absence, so a
// reused id does not inherit another vehicle's stop.
void TestRoadScene::jamStopsAndGoes()
{
    constexpr int kFrames = 4800; // four minutes
    constexpr double kStanding = 0.2; // m/s, within the radar's noise of 0
    constexpr double kGoing = 5.0; // m/s
    RoadScene road(RoadScene::Kind::Jam);
    // Ids seen standing, and those that went on at speed after standing.
    QSet<uchar> stood;
    QSet<uchar> wentOn;
    qint64 standing = 0;
    qint64 reports = 0;
    int fewest = RoadScene::kObjectIdCount;
    QSet<uchar> present;
    for (int frame = 0; frame < kFrames; ++frame) {
        road.advance(kFrame);
        QSet<uchar> now;
        const QVector<RoadScene::Object> objects = road.objects();
        fewest = std::min(fewest, int(objects.size()));
        for (const RoadScene::Object &object : objects) {
            now.insert(object.id);
            if (!present.contains(object.id))
                stood.remove(object.id);
            ++reports;
            if (std::abs(object.speedX) < kStanding) {
                ++standing;
                stood.insert(object.id);
            } else if (std::abs(object.speedX) > kGoing && stood.contains(object.id)) {
                wentOn.insert(object.id);
            }
        }
        present = now;
    }
    // Dense, standing a good part of the time, and moving again.
    QVERIFY2(fewest >= 10, qPrintable(QString::number(fewest)));
    // Standing must make up more than a tenth and less than eight tenths of all reports.
    QVERIFY(standing > reports / 10);
    QVERIFY(standing < reports * 8 / 10);
    QVERIFY2(wentOn.size() >= 10, qPrintable(QString::number(wentOn.size())));
}

// Runs the tests without a GUI application object. The moc include supplies the meta-object code
// for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestRoadScene)
#include "tst_roadscene.moc"
