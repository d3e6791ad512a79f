#include "roadscene.h"

#include "normaltraffic.h"
#include "roadtraffic.h"
#include "straighttraffic.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct SceneName
{
    RoadScene::Kind kind;
    const char *name;
    const char *description;
};

const SceneName kScenes[] = {
    { RoadScene::Kind::Normal, "normal", "a few vehicles on both lanes, following each other" },
    { RoadScene::Kind::Straight, "straight",
      "64 slow vehicles in straight files at constant speeds, long tracks" },
    { RoadScene::Kind::Flowing, "flowing",
      "flowing traffic at 10 to 35 m/s, following, overtaking through the oncoming lane, "
      "swaying" },
    { RoadScene::Kind::Jam, "jam", "a jam on both lanes, stop and go at 0 to 10 m/s" },
    { RoadScene::Kind::Capacity, "capacity",
      "all 64 object ids on the road at every frame, an id that leaves entering again at once" },
    { RoadScene::Kind::Rush, "rush",
      "all 64 object ids on the road at every frame at 10 to 30 m/s, following closely and "
      "swaying, an id that leaves entering again at once" },
};

// Raw points: every vehicle reflects near its end nearest to X 0 and
// elsewhere on its body; amplitudes in steps of 100.
constexpr double kRawJitter = 0.3; // m
constexpr int kAmplitudeMin = 15;
constexpr int kAmplitudeMax = 60;
constexpr double kMaxAzimuthDeg = 51.1;
constexpr double kDegPerRad = 180.0 / M_PI;

// The normal scene's two standing reflectors: a sign post and a gantry leg.
constexpr double kSignPost[2] = { 25.0, -6.0 };
constexpr double kGantryLeg[2] = { 70.0, 6.5 };

// Standing clutter beside the road: rows along both roadsides.
constexpr double kClutterY[] = { -6.0, 6.5, -7.5, 8.0 };
constexpr double kPostY[] = { -6.0, 6.5, -7.5, 8.0, -9.5, 10.0 };
// The straight scene's clutter, filling its frame up to the last id.
constexpr int kStraightColumns = 30;
constexpr double kStraightFirstX = 12.0;
constexpr double kStraightStepX = 3.0;
// The road scenes' clutter: posts in rows kPostY every kPostStep along the
// whole road, each seen in a frame with the chance kPostSeen, a few
// centimetres off; the vehicles leave room for kClutterKept points of it.
constexpr int kPostColumns = 34;
constexpr double kPostFirstX = 1.5;
constexpr double kPostStep = 3.0;
constexpr double kPostSeen = 0.85;
constexpr double kPostJitter = 0.05; // m
constexpr int kClutterKept = 16;
// A vehicle longer than this reflects once more, and more strongly.
constexpr double kLongVehicle = 7.0; // m
constexpr int kCarAmplitudeMax = 40;
constexpr int kLorryAmplitudeMin = 30;
// Where on a vehicle its reflections lie: the first near its end nearest
// to X 0, the others anywhere along its body.
constexpr double kNearAlong = 0.4; // m
constexpr double kNearAcross = 0.5; // m from its middle
constexpr double kBodyAcross = 0.8; // m from its middle

// Load scenes: sixteen polygons of 12.5 m, right and left lane in turn,
// from X 0 on; the normal scene: polygons 0 and 1 over the right and the
// left lane from 30 to 45 m.
constexpr double kBand = 12.5; // m
constexpr double kNormalFrom = 30.0;
constexpr double kNormalTo = 45.0;

std::unique_ptr<SceneTraffic> trafficOf(RoadScene::Kind kind)
{
    switch (kind) {
    case RoadScene::Kind::Normal: break;
    case RoadScene::Kind::Straight: return std::make_unique<StraightTraffic>();
    case RoadScene::Kind::Flowing:
        return std::make_unique<RoadTraffic>(RoadTraffic::Profile::Flowing);
    case RoadScene::Kind::Jam: return std::make_unique<RoadTraffic>(RoadTraffic::Profile::Jam);
    case RoadScene::Kind::Capacity:
        return std::make_unique<RoadTraffic>(RoadTraffic::Profile::Capacity);
    case RoadScene::Kind::Rush: return std::make_unique<RoadTraffic>(RoadTraffic::Profile::Rush);
    }
    return std::make_unique<NormalTraffic>();
}

} // namespace

RoadScene::RoadScene(Kind kind)
    : m_kind(kind),
      m_traffic(trafficOf(kind)),
      m_random(17u)
{
    m_polygons.resize(kPolygonCount);
    if (m_kind == Kind::Normal) {
        m_polygons[0].area = { kNormalFrom, kNormalTo, -kLaneWidth, 0.0 };
        m_polygons[1].area = { kNormalFrom, kNormalTo, 0.0, kLaneWidth };
    } else {
        for (int i = 0; i < kPolygonCount; ++i) {
            const double minX = kRoadStartX + kBand * (i / 2);
            m_polygons[i].area = i % 2 == 0 ? Area{ minX, minX + kBand, -kLaneWidth, 0.0 }
                                            : Area{ minX, minX + kBand, 0.0, kLaneWidth };
        }
    }
    reflect();
}

RoadScene::~RoadScene() = default;

QStringList RoadScene::names()
{
    QStringList result;
    for (const SceneName &scene : kScenes)
        result.append(QString::fromLatin1(scene.name));
    return result;
}

QStringList RoadScene::loadNames()
{
    QStringList result;
    for (const SceneName &scene : kScenes) {
        if (scene.kind != Kind::Normal)
            result.append(QString::fromLatin1(scene.name));
    }
    return result;
}

bool RoadScene::kindOf(const QString &name, Kind *kind)
{
    for (const SceneName &scene : kScenes) {
        if (name == QLatin1String(scene.name)) {
            *kind = scene.kind;
            return true;
        }
    }
    return false;
}

QString RoadScene::nameOf(Kind kind)
{
    for (const SceneName &scene : kScenes) {
        if (scene.kind == kind)
            return QString::fromLatin1(scene.name);
    }
    return QString();
}

QString RoadScene::descriptionOf(Kind kind)
{
    for (const SceneName &scene : kScenes) {
        if (scene.kind == kind)
            return QString::fromLatin1(scene.description);
    }
    return QString();
}

double RoadScene::time() const
{
    return m_traffic->time();
}

void RoadScene::advance(double seconds)
{
    // Where everyone was, to count who passes a polygon: by serial, since
    // an object id may change hands.
    struct Before
    {
        quint64 serial;
        double x;
        double y;
        double speed;
        int side;
    };
    QVector<Before> before;
    before.reserve(m_traffic->vehicles().size());
    for (const SceneTraffic::Vehicle &vehicle : m_traffic->vehicles())
        before.append({ vehicle.serial, vehicle.x, vehicle.y, vehicle.speed,
                        vehicle.direction > 0 ? 0 : 1 });
    m_traffic->advance(seconds);

    // A vehicle passes a polygon when it was inside and is not any more,
    // also when it has gone.
    QHash<quint64, const SceneTraffic::Vehicle *> after;
    after.reserve(m_traffic->vehicles().size());
    for (const SceneTraffic::Vehicle &vehicle : m_traffic->vehicles())
        after.insert(vehicle.serial, &vehicle);
    for (const Before &was : qAsConst(before)) {
        const SceneTraffic::Vehicle *now = after.value(was.serial);
        for (Polygon &polygon : m_polygons) {
            if (!isInside(polygon.area, was.x, was.y)
                || (now && isInside(polygon.area, now->x, now->y)))
                continue;
            ++polygon.passed[was.side];
            polygon.speedSum[was.side] += now ? now->speed : was.speed;
        }
    }
    reflect();
}

QVector<RoadScene::Object> RoadScene::objects() const
{
    QVector<Object> result;
    for (const SceneTraffic::Vehicle &vehicle : m_traffic->vehicles()) {
        if (!vehicle.onRoad)
            continue;
        Object object;
        object.id = vehicle.id;
        object.lane = vehicle.lane;
        object.x = vehicle.x;
        object.y = vehicle.y;
        object.speedX = vehicle.speedX;
        object.speedY = vehicle.speedY;
        object.length = vehicle.length;
        result.append(object);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Object &a, const Object &b) { return a.id < b.id; });
    return result;
}

QVector<RoadScene::RawPoint> RoadScene::rawPoints() const
{
    QVector<RawPoint> seen;
    seen.reserve(m_reflections.size());
    for (const Reflection &reflection : m_reflections) {
        RawPoint point;
        if (seenFrom(m_mounting, reflection.x, reflection.y, reflection.vx, reflection.vy,
                     &point)) {
            point.amplitude = reflection.amplitude * kAmplitudeStep;
            seen.append(point);
        }
    }
    // The vehicles' points come first and the clutter fills up the rest;
    // the radar of the road scenes numbers them from the nearest on.
    if (seen.size() > kRawPointIdCount)
        seen.resize(kRawPointIdCount);
    if (m_kind != Kind::Normal && m_kind != Kind::Straight) {
        std::stable_sort(seen.begin(), seen.end(),
                         [](const RawPoint &a, const RawPoint &b) { return a.range < b.range; });
    }
    for (int i = 0; i < seen.size(); ++i)
        seen[i].id = uchar(i);
    return seen;
}

bool RoadScene::seenFrom(const Mounting &mounting, double x, double y, double vx, double vy,
                         RawPoint *point)
{
    // Seen from the radar with its angles at 0: the lateral offset fixes the
    // azimuth, the distance along the road the rest of the slant range.
    const double along = x - mounting.x;
    const double across = y - mounting.y;
    const double range =
            std::sqrt(along * along + across * across + mounting.height * mounting.height);
    if (along < 0.0 || range <= 0.0)
        return false;
    const double azimuthDeg = std::asin(across / range) * kDegPerRad;
    if (std::abs(azimuthDeg) > kMaxAzimuthDeg)
        return false;
    point->x = x;
    point->y = y;
    point->range = range;
    point->azimuthDeg = azimuthDeg;
    point->radialSpeed = (vx * along + vy * across) / range;
    return true;
}

quint16 RoadScene::polygonMask() const
{
    return m_kind == Kind::Normal ? quint16(0x0003) : quint16(0xFFFF);
}

RoadScene::Area RoadScene::polygonArea(int polygonId) const
{
    return polygonId >= 0 && polygonId < m_polygons.size() ? m_polygons.at(polygonId).area : Area();
}

void RoadScene::setPolygonArea(int polygonId, const Area &area)
{
    if (polygonId < 0 || polygonId >= m_polygons.size())
        return;
    m_polygons[polygonId] = Polygon();
    m_polygons[polygonId].area = area;
}

void RoadScene::resetPolygonCounts(quint16 mask)
{
    for (int i = 0; i < m_polygons.size(); ++i) {
        if ((mask >> i) & 1u)
            setPolygonArea(i, m_polygons.at(i).area);
    }
}

RoadScene::PolygonCounts RoadScene::polygonCounts(int polygonId) const
{
    PolygonCounts counts;
    if (polygonId < 0 || polygonId >= m_polygons.size())
        return counts;
    const Polygon &polygon = m_polygons.at(polygonId);
    DirectionCounts *sides[2] = { &counts.outgoing, &counts.oncoming };
    for (const SceneTraffic::Vehicle &vehicle : m_traffic->vehicles()) {
        if (vehicle.onRoad && isInside(polygon.area, vehicle.x, vehicle.y))
            ++sides[vehicle.direction > 0 ? 0 : 1]->present;
    }
    for (int side = 0; side < 2; ++side) {
        sides[side]->passed = polygon.passed[side];
        sides[side]->averageSpeed =
                polygon.passed[side] > 0 ? polygon.speedSum[side] / polygon.passed[side] : 0.0;
    }
    return counts;
}

bool RoadScene::isInside(const Area &area, double x, double y)
{
    return x >= area.minX && x <= area.maxX && y >= area.minY && y <= area.maxY;
}

int RoadScene::amplitude(int low, int high)
{
    return int(m_random.bounded(low, high + 1));
}

void RoadScene::reflect()
{
    m_reflections.clear();
    if (m_kind == Kind::Normal || m_kind == Kind::Straight)
        reflectEvenly();
    else
        reflectAsRoad();
}

void RoadScene::reflectEvenly()
{
    // Two points a vehicle: near its end nearest to X 0 and at its middle.
    for (const SceneTraffic::Vehicle &vehicle : m_traffic->vehicles()) {
        if (!vehicle.onRoad)
            continue;
        const double nearX = vehicle.x + m_random.bounded(kRawJitter);
        const double nearY = vehicle.y + m_random.bounded(2 * kRawJitter) - kRawJitter;
        const double midX = vehicle.x + vehicle.length / 2 + m_random.bounded(kRawJitter);
        const double midY = vehicle.y + m_random.bounded(2 * kRawJitter) - kRawJitter;
        m_reflections.append({ nearX, nearY, vehicle.speedX, vehicle.speedY,
                               amplitude(kAmplitudeMin, kAmplitudeMax) });
        m_reflections.append({ midX, midY, vehicle.speedX, vehicle.speedY,
                               amplitude(kAmplitudeMin, kAmplitudeMax) });
    }
    if (m_kind == Kind::Normal) {
        addClutter(kSignPost[0], kSignPost[1], 0.0);
        addClutter(kGantryLeg[0], kGantryLeg[1], 0.0);
        return;
    }
    const int rows = int(std::size(kClutterY));
    for (int c = 0; c < rows * kStraightColumns; ++c)
        addClutter(kStraightFirstX + kStraightStepX * (c % kStraightColumns),
                   kClutterY[c / kStraightColumns], 0.0);
}

void RoadScene::reflectAsRoad()
{
    // Every vehicle near its end nearest to X 0, then once or twice more
    // anywhere on its body, leaving room for some of the clutter.
    constexpr int kVehiclePoints = kRawPointIdCount - kClutterKept;
    const QVector<SceneTraffic::Vehicle> &vehicles = m_traffic->vehicles();
    for (int pass = 0; pass < 3; ++pass) {
        for (const SceneTraffic::Vehicle &vehicle : vehicles) {
            const bool isLong = vehicle.length > kLongVehicle;
            if (!vehicle.onRoad || (pass == 2 && !isLong))
                continue;
            if (m_reflections.size() == kVehiclePoints)
                break;
            const double along = pass == 0
                    ? m_random.bounded(kNearAlong)
                    : kNearAlong + m_random.bounded(std::max(vehicle.length - 2 * kNearAlong, 0.1));
            const double across = pass == 0 ? kNearAcross : kBodyAcross;
            const int strength = isLong ? amplitude(kLorryAmplitudeMin, kAmplitudeMax)
                                        : amplitude(kAmplitudeMin, kCarAmplitudeMax);
            m_reflections.append({ vehicle.x + along,
                                   vehicle.y + m_random.bounded(2 * across) - across,
                                   vehicle.speedX, vehicle.speedY, strength });
        }
    }
    const int rows = int(std::size(kPostY));
    for (int c = 0; c < rows * kPostColumns; ++c) {
        if (m_random.generateDouble() >= kPostSeen)
            continue;
        addClutter(kPostFirstX + kPostStep * (c % kPostColumns), kPostY[c / kPostColumns],
                   kPostJitter);
    }
}

void RoadScene::addClutter(double x, double y, double jitter)
{
    if (jitter > 0.0) {
        x += m_random.bounded(2 * jitter) - jitter;
        y += m_random.bounded(2 * jitter) - jitter;
    }
    m_reflections.append({ x, y, 0.0, 0.0, amplitude(kAmplitudeMin, kAmplitudeMax) });
}
