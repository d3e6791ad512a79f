/*
 * Turns a RoadScene into the frames the displays receive, one frame per call to next(). Each call
 * advances the scene by a frame and moves the frame clock on by kFrameMs. It then refreshes an
 * id-keyed object cache and rebuilds the object list, raw points, polygon statistics and draw
 * order from scratch. Every distance and speed passes through coarse, so the displays see the
 * radar fields' resolution. Until the first next() the vectors stay empty.
 */
#include "scenefeed.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The steps of the radar's record fields.
constexpr double kRangeStep = 0.064;
// Each step is the smallest change the matching record field can show; values are snapped to it.
constexpr double kSpeedStep = 0.1;
constexpr double kLengthStep = 0.2;
constexpr double kAzimuthStepDeg = 0.1;
constexpr double kRadialSpeedStep = 0.01;
// Lanes above this become RoadObject::kNoLane when cached.
constexpr uchar kLastLane = 8;
// The first frame of every run.
constexpr qint64 kStartMs = 1700000000000;

// Snaps to the nearest multiple of step, e.g. 1.23 m at 0.064 gives 1.23/0.064 = 19.22, rounded to
// 19, so 1.216 m.
double coarse(double value, double step)
{
    return std::round(value / step) * step;
}

} // namespace

// The clock starts at the same instant on every run, so frame times repeat from run to run.
SceneFeed::SceneFeed(RoadScene::Kind kind)
    : m_scene(kind),
      m_time(QDateTime::fromMSecsSinceEpoch(kStartMs, Qt::UTC))
{ }

// Scene and clock advance first, so the cache's staleness test and every record below use the new
// frame time.
void SceneFeed::next()
{
    m_scene.advance(RoadScene::kFrameSeconds);
    m_time = m_time.addMSecs(kFrameMs);

    // The client's cache: stale objects go, the frame's are updated.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // Staleness is judged before the frame's objects are written, so an outdated object that
        // is reported again is kept and refreshed.
        if (it->isOutdated(m_time))
            it = m_cache.erase(it);
        else
            ++it;
    }
    for (const RoadScene::Object &object : m_scene.objects()) {
        // operator[] inserts a default RoadObject for an unseen id, hence the id is set
        // explicitly.
        RoadObject &cached = m_cache[object.id];
        cached.id = object.id;
        cached.update(coarse(object.speedX, kSpeedStep), coarse(object.speedY, kSpeedStep),
                      coarse(object.x, kRangeStep), coarse(object.y, kRangeStep),
                      coarse(object.length, kLengthStep), m_time);
        // Lane numbers past kLastLane are stored as kNoLane rather than passed on.
        cached.setLane(object.lane > kLastLane ? RoadObject::kNoLane : object.lane);
    }
    // QMap iterates by ascending key, so m_objects is ordered by id and also holds cached objects
    // missing from this frame.
    m_objects.clear();
    for (const RoadObject &object : qAsConst(m_cache))
        m_objects.append(object);

    // Raw points are not cached: only this frame's points are kept.
    m_rawPoints.clear();
    for (const RoadScene::RawPoint &point : m_scene.rawPoints()) {
        RawRoadObject raw(point.id, coarse(point.radialSpeed, kRadialSpeedStep),
                          coarse(point.range, kRangeStep),
                          coarse(point.azimuthDeg, kAzimuthStepDeg), point.amplitude, m_time);
        // The road coordinates are set after construction and snapped to the range step like the
        // range itself.
        raw.rangeX = coarse(point.x, kRangeStep);
        raw.rangeY = coarse(point.y, kRangeStep);
        m_rawPoints.append(raw);
    }

    m_polygons.clear();
    // Bit i of the mask selects polygon i; a mask of 0x0005 emits stats for polygons 0 and 2 only.
    const quint16 mask = m_scene.polygonMask();
    for (int i = 0; i < RoadScene::kPolygonCount; ++i) {
        if (!((mask >> i) & 1u))
            continue;
        const RoadScene::PolygonCounts counts = m_scene.polygonCounts(i);
        const auto direction = [](const RoadScene::DirectionCounts &side) {
            PolygonDirectionStats stats;
            // present is clamped to 0..63, so 70 becomes 63 and a negative count 0.
            stats.present = uchar(std::clamp(side.present, 0, 63));
            // passed keeps only its low 16 bits, so 65537 wraps to 1.
            stats.passed = ushort(side.passed & 0xFFFF);
            stats.avgSpeed = coarse(side.averageSpeed, kSpeedStep);
            return stats;
        };
        m_polygons.append(PolygonStats(uchar(i), direction(counts.outgoing),
                                       direction(counts.oncoming), m_time));
    }

    // A negative speedX counts as oncoming; a zero speed goes with the others.
    QVector<const RoadObject *> oncoming;
    QVector<const RoadObject *> others;
    for (const RoadObject &object : qAsConst(m_objects))
        (object.speedX < 0 ? oncoming : others).append(&object);
    // stable_sort keeps the id order of m_objects among objects at the same rangeX. The pointers
    // stay valid because m_objects is not touched again in this call.
    std::stable_sort(
            oncoming.begin(), oncoming.end(),
            [](const RoadObject *a, const RoadObject *b) { return a->rangeX < b->rangeX; });
    std::stable_sort(others.begin(), others.end(), [](const RoadObject *a, const RoadObject *b) {
        return a->rangeX > b->rangeX;
    });
    m_drawOrder.clear();
    for (const RoadObject *object : qAsConst(oncoming))
        m_drawOrder.append(object->id);
    for (const RoadObject *object : qAsConst(others))
        m_drawOrder.append(object->id);
}

// kinds is cleared first. An unknown name returns false with the kinds read so far still in it,
// and an empty list of names also returns false.
bool SceneFeed::scenesNamed(const QString &value, QVector<RoadScene::Kind> *kinds)
{
    kinds->clear();
    const QStringList names =
            value == QLatin1String("all") ? RoadScene::loadNames() : QStringList{ value };
    for (const QString &name : names) {
        RoadScene::Kind kind = RoadScene::Kind::Normal;
        if (!RoadScene::kindOf(name, &kind))
            return false;
        kinds->append(kind);
    }
    return !kinds->isEmpty();
}

QString SceneFeed::sceneChoices()
{
    // With load names a and b this yields "a|b|all".
    return RoadScene::loadNames().join(QLatin1Char('|')) + QStringLiteral("|all");
}
