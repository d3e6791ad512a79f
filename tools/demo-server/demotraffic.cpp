/*
 * Turns the road scene into the records of one radar frame. Setters forward the radar mounting,
 * polygon areas, statistics resets and time steps to the wrapped RoadScene. appendRecords then
 * writes, through SceneRecords with the caller's id shift, either the scene's objects and raw
 * points or, when an imitator mode is set, a single imitated object. After those it writes one
 * polygon record for each polygon whose bit is set in the mask.
 */
#include "demotraffic.h"

namespace {

constexpr uchar kRightLaneNumber = 1;
constexpr int kRawAmplitudeMin = 15; // steps of 100
constexpr int kRawAmplitudeMax = 60;

// The built-in imitator: one object at a fixed place with a fixed speed.
constexpr double kImitatorX = 40.0; // m
constexpr double kImitatorY = -1.75; // m
constexpr double kImitatorLength = 4.5;
constexpr double kImitatorType1Speed = 16.7; // m/s, moving away
constexpr double kImitatorType2Speed = -25.0; // m/s, approaching
constexpr double kImitatorNoise = 0.3; // m/s
constexpr uchar kImitatorType1 = 1;
constexpr uchar kImitatorType2 = 2;
constexpr uchar kImitatorType1Accurate = 5;
constexpr uchar kImitatorType2Accurate = 6;

} // namespace

DemoTraffic::DemoTraffic(RoadScene::Kind scene)
    : m_scene(scene),
      m_polygonMask(m_scene.polygonMask()),
      m_random(17u)
{ }

void DemoTraffic::setRadarMounting(double xOffset, double yOffset, double height)
{
    m_scene.setRadarMounting({ xOffset, yOffset, height });
}

void DemoTraffic::setIssuing(bool isObjects, bool isRawPoints)
{
    m_issueObjects = isObjects;
    m_issueRawPoints = isRawPoints;
}

void DemoTraffic::setImitatorMode(uchar mode)
{
    m_imitatorMode = mode;
}

void DemoTraffic::setPolygonArea(int polygonId, const Area &area)
{
    m_scene.setPolygonArea(polygonId, area);
}

DemoTraffic::Area DemoTraffic::polygonArea(int polygonId) const
{
    return m_scene.polygonArea(polygonId);
}

void DemoTraffic::resetPolygonStats(quint16 mask)
{
    m_scene.resetPolygonCounts(mask);
}

void DemoTraffic::advance(double seconds)
{
    m_scene.advance(seconds);
}

void DemoTraffic::appendRecords(QByteArray *payload, ushort idShift)
{
    // Mode 0 shows the scene; any other mode replaces objects and raw points with the imitator,
    // and a mode it does not know writes no object at all.
    if (m_imitatorMode == 0) {
        if (m_issueObjects) {
            for (const RoadScene::Object &object : m_scene.objects())
                SceneRecords::appendObject(payload, object, idShift);
        }
        if (m_issueRawPoints) {
            for (const RoadScene::RawPoint &point : m_scene.rawPoints())
                SceneRecords::appendRawPoint(payload, point, idShift);
        }
    } else {
        appendImitator(payload, idShift);
    }

    // Only polygons whose bit is set get a record: a mask of 0x5 writes polygons 0 and 2.
    for (int i = 0; i < kPolygonCount; ++i) {
        if (!((m_polygonMask >> i) & 1u))
            continue;
        RoadScene::PolygonCounts counts = m_scene.polygonCounts(i);
        // The imitated object is in no polygon.
        if (m_imitatorMode != 0) {
            counts.outgoing.present = 0;
            counts.oncoming.present = 0;
        }
        SceneRecords::appendPolygon(payload, i, counts, idShift);
    }
}

void DemoTraffic::appendImitator(QByteArray *payload, ushort idShift)
{
    double speed = 0.0;
    bool noisy = true;
    // The accurate modes 5 and 6 turn the noise off, then fall through to the speed of modes 1 and
    // 2.
    switch (m_imitatorMode) {
    case kImitatorType1Accurate: noisy = false; Q_FALLTHROUGH();
    case kImitatorType1: speed = kImitatorType1Speed; break;
    case kImitatorType2Accurate: noisy = false; Q_FALLTHROUGH();
    case kImitatorType2: speed = kImitatorType2Speed; break;
    default: return;
    }
    if (noisy)
        speed += m_random.bounded(2 * kImitatorNoise) - kImitatorNoise;
    if (m_issueObjects) {
        RoadScene::Object object;
        object.lane = kRightLaneNumber;
        object.x = kImitatorX;
        object.y = kImitatorY;
        object.speedX = speed;
        object.length = kImitatorLength;
        SceneRecords::appendObject(payload, object, idShift);
    }
    RoadScene::RawPoint point;
    // A raw point is written only if seenFrom yields one for the current mounting, independently
    // of whether the object was issued.
    if (m_issueRawPoints
        && RoadScene::seenFrom(m_scene.radarMounting(), kImitatorX, kImitatorY, speed, 0.0,
                               &point)) {
        // Draws a whole number from 15 to 60 inclusive, since the upper bound is exclusive, and
        // scales it by the amplitude step.
        point.amplitude = RoadScene::kAmplitudeStep
                * int(m_random.bounded(kRawAmplitudeMin, kRawAmplitudeMax + 1));
        SceneRecords::appendRawPoint(payload, point, idShift);
    }
}

QByteArray DemoTraffic::canRecord(ushort id, quint64 word)
{
    return SceneRecords::canRecord(id, word);
}
