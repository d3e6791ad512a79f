#include "demotraffic.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Lane numbers the radar reports for the right (part -1) and left (part 1) lane.
constexpr uchar kRightLaneNumber = 1;
constexpr uchar kLeftLaneNumber = 2;

constexpr double kSwayAmplitude = 0.15; // m
constexpr double kSwayRate = 1.7; // rad/s
// Slow vehicles sway slowly, or their headings would swing wide.
constexpr double kFullLoadSwayAmplitude = 0.3; // m
constexpr double kFullLoadSwayRate = 0.2; // rad/s

// Following: a vehicle closes up to kFollowGap behind a slower one and
// stops kStandstillGap behind a standing one.
constexpr double kFollowGap = 15.0; // m
constexpr double kStandstillGap = 4.0; // m
constexpr double kAcceleration = 2.0; // m/s2
constexpr double kBraking = 5.0; // m/s2

constexpr double kRawJitter = 0.3; // m
constexpr int kRawAmplitudeMin = 15; // steps of 100
constexpr int kRawAmplitudeMax = 60;
constexpr double kMaxAzimuthDeg = 51.1;
constexpr double kDegPerRad = 180.0 / M_PI;

// The full-load scene: eight files of eight vehicles, four files each way,
// side by side within their lane, slow enough for tracks of over a thousand
// frames. A vehicle past the end of the road is out of sight for
// kFullLoadHiddenSeconds before it enters again.
constexpr int kFullLoadFiles = 8;
constexpr int kFullLoadFileLength = 8;
constexpr double kFullLoadFileOffsets[] = { -1.2, -0.4, 0.4, 1.2 }; // m from the lane centre
constexpr double kFullLoadSlowest = 1.0; // m/s
constexpr double kFullLoadSpeedStep = 0.1; // m/s from one file to the next
constexpr double kFullLoadFirstX = 0.2; // m
// m from one file to the next; the first vehicle leaves the road after
// more than five seconds.
constexpr double kFullLoadStagger = 0.2;
constexpr double kFullLoadHiddenSeconds = 1.0;
constexpr double kFullLoadBand = 12.5; // m, length of a full-load polygon
// Standing reflectors that fill the full-load frame up to 128 raw points.
constexpr int kClutterColumns = 30;
constexpr double kClutterFirstX = 12.0;
constexpr double kClutterStepX = 3.0;
constexpr double kClutterY[] = { -6.0, 6.5, -7.5, 8.0 };
constexpr int kClutterTries = 4 * kClutterColumns;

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

// Steps and offsets of the record fields.
constexpr double kLengthStep = 0.2;
constexpr double kSpeedStep = 0.1;
constexpr quint64 kSpeedZero = 1024;
constexpr double kRangeStep = 0.064;
constexpr quint64 kRangeZero = 8192;
constexpr double kRadialSpeedStep = 0.01;
constexpr quint64 kRadialSpeedZero = 16384;
constexpr double kAzimuthStepDeg = 0.1;
constexpr quint64 kAzimuthZero = 512;
constexpr double kAvgSpeedStep = 0.1;

// Scaled and offset value, clamped into a field of `bits` bits.
quint64 field(double value, double step, quint64 zero, int bits)
{
    const double maximum = double((quint64(1) << bits) - 1);
    const double scaled = std::round(value / step) + double(zero);
    return quint64(std::clamp(scaled, 0.0, maximum));
}

quint64 field(quint64 value, int bits)
{
    const quint64 maximum = (quint64(1) << bits) - 1;
    return std::min(value, maximum);
}

} // namespace

DemoTraffic::DemoTraffic(bool isFullLoad)
    : m_swayAmplitude(isFullLoad ? kFullLoadSwayAmplitude : kSwayAmplitude),
      m_swayRate(isFullLoad ? kFullLoadSwayRate : kSwayRate),
      m_fullLoad(isFullLoad),
      m_random(17u)
{
    m_polygons.resize(kPolygonCount);
    if (!m_fullLoad) {
        //                id part     x  desired speed length phase
        m_vehicles = { { 0, -1, 8.0, 16.7, 16.7, 4.5, 0.0 },
                       { 1, -1, 46.0, 13.9, 13.9, 12.0, 1.1 },
                       { 2, -1, 80.0, 19.4, 19.4, 4.2, 2.3 },
                       { 3, 1, 88.0, 15.3, 15.3, 4.4, 0.7 },
                       { 4, 1, 35.0, 18.1, 18.1, 6.5, 1.9 } };
        m_lastObjectId = 4;
        // Polygons 0 and 1 over the right and the left lane from 30 to 45 m.
        m_polygons[0].area = { 30.0, 45.0, -kLaneWidth, 0.0 };
        m_polygons[1].area = { 30.0, 45.0, 0.0, kLaneWidth };
        m_polygonMask = 0x03;
        return;
    }

    const int filesPerLane = int(std::size(kFullLoadFileOffsets));
    for (int file = 0; file < kFullLoadFiles; ++file) {
        const int part = file < filesPerLane ? -1 : 1;
        const double speed = kFullLoadSlowest + kFullLoadSpeedStep * file;
        const double loop = kRoadEndX - kRoadStartX + speed * kFullLoadHiddenSeconds;
        for (int k = 0; k < kFullLoadFileLength; ++k) {
            const double along =
                    kFullLoadFirstX + kFullLoadStagger * file + k * loop / kFullLoadFileLength;
            Vehicle vehicle;
            vehicle.id = uchar(file * kFullLoadFileLength + k);
            vehicle.part = part;
            vehicle.x = part < 0 ? kRoadStartX + along : kRoadEndX - along;
            vehicle.desiredSpeed = speed;
            vehicle.speed = speed;
            vehicle.length = 4.0 + 0.5 * (k % 3);
            vehicle.phase = 0.7 * vehicle.id;
            vehicle.lateral = kFullLoadFileOffsets[file % filesPerLane];
            m_vehicles.append(vehicle);
        }
    }
    m_lastObjectId = uchar(kObjectIdCount - 1);
    // Sixteen polygons of 12.5 m, right and left lane in turn, from X 0 on.
    for (int i = 0; i < kPolygonCount; ++i) {
        const double minX = kRoadStartX + kFullLoadBand * (i / 2);
        m_polygons[i].area = i % 2 == 0 ? Area{ minX, minX + kFullLoadBand, -kLaneWidth, 0.0 }
                                        : Area{ minX, minX + kFullLoadBand, 0.0, kLaneWidth };
    }
    m_polygonMask = 0xFFFF;
}

void DemoTraffic::setRadarMounting(double xOffset, double yOffset, double height)
{
    m_radarX = xOffset;
    m_radarY = yOffset;
    m_radarHeight = height;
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
    if (polygonId < 0 || polygonId >= m_polygons.size())
        return;
    m_polygons[polygonId] = Polygon();
    m_polygons[polygonId].area = area;
}

DemoTraffic::Area DemoTraffic::polygonArea(int polygonId) const
{
    return polygonId >= 0 && polygonId < m_polygons.size() ? m_polygons.at(polygonId).area : Area();
}

void DemoTraffic::resetPolygonStats(quint16 mask)
{
    for (int i = 0; i < m_polygons.size(); ++i) {
        if ((mask >> i) & 1u)
            setPolygonArea(i, m_polygons.at(i).area);
    }
}

void DemoTraffic::advance(double seconds)
{
    m_time += seconds;
    if (m_fullLoad) {
        for (Vehicle &vehicle : m_vehicles)
            advanceFullLoad(&vehicle, seconds);
        return;
    }

    // Every speed from the gaps before anyone moves.
    QVector<double> speeds;
    speeds.reserve(m_vehicles.size());
    for (const Vehicle &vehicle : qAsConst(m_vehicles))
        speeds.append(followingSpeed(vehicle, seconds));

    for (int i = 0; i < m_vehicles.size(); ++i) {
        Vehicle &vehicle = m_vehicles[i];
        const double beforeX = vehicle.x;
        const double beforeY = vehicleY(vehicle);
        vehicle.speed = speeds.at(i);
        vehicle.x += direction(vehicle.part) * vehicle.speed * seconds;
        countPassing(vehicle, beforeX, beforeY);

        const bool gone = direction(vehicle.part) > 0 ? vehicle.x + vehicle.length > kRoadEndX
                                                      : vehicle.x < kRoadStartX;
        if (gone) {
            vehicle.x = entryX(vehicle);
            vehicle.speed = vehicle.desiredSpeed;
            vehicle.id = freeObjectId();
            m_lastObjectId = vehicle.id;
        }
    }
}

void DemoTraffic::advanceFullLoad(Vehicle *vehicle, double seconds)
{
    // Round and round a loop that is the road plus the stretch out of sight.
    const double hidden = vehicle->speed * kFullLoadHiddenSeconds;
    const double loop = kRoadEndX - kRoadStartX + hidden;
    const double beforeX = vehicle->x;
    const double beforeY = vehicleY(*vehicle);
    vehicle->x += direction(vehicle->part) * vehicle->speed * seconds;
    if (vehicle->x > kRoadEndX + hidden / 2)
        vehicle->x -= loop;
    else if (vehicle->x < kRoadStartX - hidden / 2)
        vehicle->x += loop;
    countPassing(*vehicle, beforeX, beforeY);
}

void DemoTraffic::countPassing(const Vehicle &vehicle, double beforeX, double beforeY)
{
    const int side = direction(vehicle.part) > 0 ? 0 : 1;
    const double y = vehicleY(vehicle);
    for (Polygon &polygon : m_polygons) {
        if (isInside(polygon.area, beforeX, beforeY) && !isInside(polygon.area, vehicle.x, y)) {
            ++polygon.passed[side];
            polygon.speedSum[side] += vehicle.speed;
        }
    }
}

void DemoTraffic::appendRecords(QByteArray *payload, ushort idShift)
{
    if (m_imitatorMode == 0)
        appendScene(payload, idShift);
    else
        appendImitator(payload, idShift);

    for (int i = 0; i < m_polygons.size(); ++i) {
        if ((m_polygonMask >> i) & 1u)
            appendPolygon(payload, i, m_polygons.at(i), idShift);
    }
}

void DemoTraffic::appendScene(QByteArray *payload, ushort idShift)
{
    if (m_issueObjects) {
        for (const Vehicle &vehicle : qAsConst(m_vehicles)) {
            if (!isOnRoad(vehicle))
                continue;
            const uchar lane = vehicle.part < 0 ? kRightLaneNumber : kLeftLaneNumber;
            appendObject(payload, vehicle.id, vehicle.x, vehicleY(vehicle),
                         direction(vehicle.part) * vehicle.speed, swaySpeed(vehicle),
                         vehicle.length, lane, idShift);
        }
    }
    if (!m_issueRawPoints)
        return;

    uchar rawId = 0;
    for (const Vehicle &vehicle : qAsConst(m_vehicles)) {
        if (!isOnRoad(vehicle))
            continue;
        const double vx = direction(vehicle.part) * vehicle.speed;
        const double vy = swaySpeed(vehicle);
        const double y = vehicleY(vehicle);
        const double nearX = vehicle.x + m_random.bounded(kRawJitter);
        const double midX = vehicle.x + vehicle.length / 2 + m_random.bounded(kRawJitter);
        if (appendRawPoint(payload, rawId, nearX, y + m_random.bounded(2 * kRawJitter) - kRawJitter,
                           vx, vy, idShift))
            ++rawId;
        if (appendRawPoint(payload, rawId, midX, y + m_random.bounded(2 * kRawJitter) - kRawJitter,
                           vx, vy, idShift))
            ++rawId;
    }
    if (!m_fullLoad) {
        // Two standing reflectors beside the road: a sign post and a gantry leg.
        if (appendRawPoint(payload, rawId, 25.0, -6.0, 0.0, 0.0, idShift))
            ++rawId;
        appendRawPoint(payload, rawId, 70.0, 6.5, 0.0, 0.0, idShift);
        return;
    }
    // Standing clutter beside the road up to the last raw point id.
    const int rows = int(std::size(kClutterY));
    for (int c = 0; c < kClutterTries && rawId < kRawPointIdCount; ++c) {
        const double x = kClutterFirstX + kClutterStepX * (c % kClutterColumns);
        if (appendRawPoint(payload, rawId, x, kClutterY[(c / kClutterColumns) % rows], 0.0, 0.0,
                           idShift))
            ++rawId;
    }
}

void DemoTraffic::appendImitator(QByteArray *payload, ushort idShift)
{
    double speed = 0.0;
    bool noisy = true;
    switch (m_imitatorMode) {
    case kImitatorType1Accurate: noisy = false; Q_FALLTHROUGH();
    case kImitatorType1: speed = kImitatorType1Speed; break;
    case kImitatorType2Accurate: noisy = false; Q_FALLTHROUGH();
    case kImitatorType2: speed = kImitatorType2Speed; break;
    default: return;
    }
    if (noisy)
        speed += m_random.bounded(2 * kImitatorNoise) - kImitatorNoise;
    if (m_issueObjects)
        appendObject(payload, 0, kImitatorX, kImitatorY, speed, 0.0, kImitatorLength,
                     kRightLaneNumber, idShift);
    if (m_issueRawPoints)
        appendRawPoint(payload, 0, kImitatorX, kImitatorY, speed, 0.0, idShift);
}

QByteArray DemoTraffic::canRecord(ushort id, quint64 word)
{
    QByteArray record(kCanRecordSize, '\0');
    record[0] = char(id >> 8);
    record[1] = char(id & 0xFF);
    record[2] = char(8);
    qToBigEndian(word, record.data() + 3);
    return record;
}

double DemoTraffic::laneCentreY(int part)
{
    return part * kLaneWidth / 2;
}

int DemoTraffic::direction(int part)
{
    return part < 0 ? 1 : -1;
}

bool DemoTraffic::isOnRoad(const Vehicle &vehicle) const
{
    // In the full-load scene a vehicle counts from its end nearest to X 0,
    // so that it is out of sight only for the stretch beyond the road.
    if (m_fullLoad)
        return vehicle.x >= kRoadStartX && vehicle.x <= kRoadEndX;
    return vehicle.x >= kRoadStartX && vehicle.x + vehicle.length <= kRoadEndX;
}

double DemoTraffic::gapTo(const Vehicle &vehicle, const Vehicle &other)
{
    return direction(vehicle.part) > 0 ? other.x - (vehicle.x + vehicle.length)
                                       : vehicle.x - (other.x + other.length);
}

const DemoTraffic::Vehicle *DemoTraffic::leaderOf(const Vehicle &vehicle) const
{
    const Vehicle *leader = nullptr;
    for (const Vehicle &other : m_vehicles) {
        if (&other == &vehicle || other.part != vehicle.part)
            continue;
        const bool ahead = direction(vehicle.part) * (other.x - vehicle.x) > 0;
        if (ahead && (!leader || gapTo(vehicle, other) < gapTo(vehicle, *leader)))
            leader = &other;
    }
    return leader;
}

double DemoTraffic::entryX(const Vehicle &vehicle) const
{
    // Behind the last vehicle of the lane, or at the lane's start.
    double x = direction(vehicle.part) > 0 ? kRoadStartX : kRoadEndX - vehicle.length;
    for (const Vehicle &other : m_vehicles) {
        if (&other == &vehicle || other.part != vehicle.part)
            continue;
        if (direction(vehicle.part) > 0)
            x = std::min(x, other.x - kFollowGap - vehicle.length);
        else
            x = std::max(x, other.x + other.length + kFollowGap);
    }
    return x;
}

double DemoTraffic::followingSpeed(const Vehicle &vehicle, double seconds) const
{
    double target = vehicle.desiredSpeed;
    if (const Vehicle *leader = leaderOf(vehicle)) {
        const double gap = gapTo(vehicle, *leader);
        if (gap < kFollowGap) {
            const double share =
                    std::max(gap - kStandstillGap, 0.0) / (kFollowGap - kStandstillGap);
            target = std::min(target, leader->speed * share);
        }
    }
    return std::clamp(target, vehicle.speed - kBraking * seconds,
                      vehicle.speed + kAcceleration * seconds);
}

double DemoTraffic::vehicleY(const Vehicle &vehicle) const
{
    return laneCentreY(vehicle.part) + vehicle.lateral + swayY(vehicle);
}

double DemoTraffic::swayY(const Vehicle &vehicle) const
{
    return m_swayAmplitude * std::sin(m_swayRate * m_time + vehicle.phase);
}

double DemoTraffic::swaySpeed(const Vehicle &vehicle) const
{
    return m_swayAmplitude * m_swayRate * std::cos(m_swayRate * m_time + vehicle.phase);
}

bool DemoTraffic::isInside(const Area &area, double x, double y)
{
    return x >= area.minX && x <= area.maxX && y >= area.minY && y <= area.maxY;
}

uchar DemoTraffic::freeObjectId() const
{
    for (int step = 1; step <= kObjectIdCount; ++step) {
        const uchar candidate = uchar((m_lastObjectId + step) % kObjectIdCount);
        const bool used = std::any_of(m_vehicles.cbegin(), m_vehicles.cend(),
                                      [candidate](const Vehicle &v) { return v.id == candidate; });
        if (!used)
            return candidate;
    }
    return m_lastObjectId;
}

void DemoTraffic::appendObject(QByteArray *payload, uchar id, double x, double y, double speedX,
                               double speedY, double length, uchar lane, ushort idShift) const
{
    const quint64 word = (field(id, 6) << 58) | (field(length, kLengthStep, 0, 8) << 50)
            | (field(speedY, kSpeedStep, kSpeedZero, 11) << 39)
            | (field(speedX, kSpeedStep, kSpeedZero, 11) << 28)
            | (field(y, kRangeStep, kRangeZero, 14) << 14) | field(x, kRangeStep, kRangeZero, 14);
    payload->append(canRecord(ushort(kFirstObjectId + id - idShift), word));

    const quint64 laneWord = (field(id, 6) << 58) | lane;
    payload->append(canRecord(ushort(kFirstObjectLaneId + id - idShift), laneWord));
}

bool DemoTraffic::appendRawPoint(QByteArray *payload, uchar id, double x, double y, double vx,
                                 double vy, ushort idShift)
{
    if (id >= kRawPointIdCount)
        return false;
    // Seen from the radar with its angles at 0: the lateral offset fixes the
    // azimuth, the distance along the road the rest of the slant range.
    const double along = x - m_radarX;
    const double across = y - m_radarY;
    const double range = std::sqrt(along * along + across * across + m_radarHeight * m_radarHeight);
    if (along < 0.0 || range <= 0.0)
        return false;
    const double azimuthDeg = std::asin(across / range) * kDegPerRad;
    if (std::abs(azimuthDeg) > kMaxAzimuthDeg)
        return false;
    const double radialSpeed = (vx * along + vy * across) / range;
    const quint64 amplitude = quint64(m_random.bounded(kRawAmplitudeMin, kRawAmplitudeMax + 1));

    const quint64 word = (field(id, 7) << 57) | (field(amplitude, 10) << 47)
            | (field(radialSpeed, kRadialSpeedStep, kRadialSpeedZero, 15) << 32)
            | (field(azimuthDeg, kAzimuthStepDeg, kAzimuthZero, 10) << 14)
            | field(range, kRangeStep, kRangeZero, 14);
    payload->append(canRecord(ushort(kFirstRawPointId + id - idShift), word));
    return true;
}

void DemoTraffic::appendPolygon(QByteArray *payload, int polygonId, const Polygon &polygon,
                                ushort idShift) const
{
    quint64 present[2] = { 0, 0 };
    for (const Vehicle &vehicle : m_vehicles) {
        if (m_imitatorMode == 0 && isOnRoad(vehicle)
            && isInside(polygon.area, vehicle.x, vehicleY(vehicle)))
            ++present[direction(vehicle.part) > 0 ? 0 : 1];
    }
    quint64 halves[2];
    for (int side = 0; side < 2; ++side) {
        const int passed = polygon.passed[side];
        const double avgSpeed = passed > 0 ? polygon.speedSum[side] / passed : 0.0;
        halves[side] = (field(avgSpeed, kAvgSpeedStep, 0, 10) << 22)
                | (field(present[side], 6) << 16) | (quint64(passed) & 0xFFFF);
    }
    // Outgoing traffic (towards +X) fills the low half of the word, oncoming the high half.
    const quint64 word = halves[0] | (halves[1] << 32);
    payload->append(canRecord(ushort(kFirstPolygonStatsId + polygonId - idShift), word));
}
