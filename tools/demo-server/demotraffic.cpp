#include "demotraffic.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// The road editor's default road: one lane each way beside a median strip of
// width 0, one straight section of 100 m.
constexpr double kRoadStartX = 0.0;
constexpr double kRoadEndX = 100.0;
constexpr double kLaneWidth = 3.5;
// Lane numbers the radar reports for the right (part -1) and left (part 1) lane.
constexpr uchar kRightLaneNumber = 1;
constexpr uchar kLeftLaneNumber = 2;

constexpr double kSwayAmplitude = 0.15; // m
constexpr double kSwayRate = 1.7;       // rad/s

// Following: a vehicle closes up to kFollowGap behind a slower one and
// stops kStandstillGap behind a standing one.
constexpr double kFollowGap = 15.0;   // m
constexpr double kStandstillGap = 4.0; // m
constexpr double kAcceleration = 2.0; // m/s2
constexpr double kBraking = 5.0;      // m/s2

constexpr int kObjectIdCount = 64;
constexpr int kRawPointIdCount = 128;
constexpr double kRawJitter = 0.3;       // m
constexpr int kRawAmplitudeMin = 15;     // steps of 100
constexpr int kRawAmplitudeMax = 60;
constexpr double kMaxAzimuthDeg = 51.1;
constexpr double kDegPerRad = 180.0 / M_PI;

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

DemoTraffic::DemoTraffic() : m_random(17u)
{
    //                id part     x  desired speed length phase
    m_vehicles = { { 0, -1, 8.0, 16.7, 16.7, 4.5, 0.0 },
                   { 1, -1, 46.0, 13.9, 13.9, 12.0, 1.1 },
                   { 2, -1, 80.0, 19.4, 19.4, 4.2, 2.3 },
                   { 3, 1, 88.0, 15.3, 15.3, 4.4, 0.7 },
                   { 4, 1, 35.0, 18.1, 18.1, 6.5, 1.9 } };
    m_lastObjectId = 4;
    m_polygons = { { -1, 30.0, 45.0 }, { 1, 30.0, 45.0 } };
}

void DemoTraffic::setRadarMounting(double xOffset, double yOffset, double height)
{
    m_radarX = xOffset;
    m_radarY = yOffset;
    m_radarHeight = height;
}

void DemoTraffic::advance(double seconds)
{
    m_time += seconds;
    // Every speed from the gaps before anyone moves.
    QVector<double> speeds;
    speeds.reserve(m_vehicles.size());
    for (const Vehicle &vehicle : qAsConst(m_vehicles))
        speeds.append(followingSpeed(vehicle, seconds));

    for (int i = 0; i < m_vehicles.size(); ++i) {
        Vehicle &vehicle = m_vehicles[i];
        const double before = vehicle.x;
        vehicle.speed = speeds.at(i);
        vehicle.x += direction(vehicle.part) * vehicle.speed * seconds;

        for (Polygon &polygon : m_polygons) {
            if (polygon.part != vehicle.part)
                continue;
            const bool wasInside = before >= polygon.minX && before <= polygon.maxX;
            const bool isInside = vehicle.x >= polygon.minX && vehicle.x <= polygon.maxX;
            if (wasInside && !isInside) {
                ++polygon.passed;
                polygon.speedSum += vehicle.speed;
            }
        }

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

void DemoTraffic::appendRecords(QByteArray *payload, ushort idShift)
{
    for (const Vehicle &vehicle : qAsConst(m_vehicles)) {
        if (isOnRoad(vehicle))
            appendObject(payload, vehicle, idShift);
    }

    uchar rawId = 0;
    for (const Vehicle &vehicle : qAsConst(m_vehicles)) {
        if (!isOnRoad(vehicle))
            continue;
        const double vx = direction(vehicle.part) * vehicle.speed;
        const double vy = swaySpeed(vehicle);
        const double y = laneCentreY(vehicle.part) + swayY(vehicle);
        const double nearX = vehicle.x + m_random.bounded(kRawJitter);
        const double midX = vehicle.x + vehicle.length / 2 + m_random.bounded(kRawJitter);
        appendRawPoint(payload, rawId++, nearX, y + m_random.bounded(2 * kRawJitter) - kRawJitter,
                       vx, vy, idShift);
        appendRawPoint(payload, rawId++, midX, y + m_random.bounded(2 * kRawJitter) - kRawJitter,
                       vx, vy, idShift);
    }
    // Two standing reflectors beside the road: a sign post and a gantry leg.
    appendRawPoint(payload, rawId++, 25.0, -6.0, 0.0, 0.0, idShift);
    appendRawPoint(payload, rawId++, 70.0, 6.5, 0.0, 0.0, idShift);

    for (int i = 0; i < m_polygons.size(); ++i)
        appendPolygon(payload, i, m_polygons.at(i), idShift);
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

bool DemoTraffic::isOnRoad(const Vehicle &vehicle)
{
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
            const double share = std::max(gap - kStandstillGap, 0.0) / (kFollowGap - kStandstillGap);
            target = std::min(target, leader->speed * share);
        }
    }
    return std::clamp(target, vehicle.speed - kBraking * seconds,
                      vehicle.speed + kAcceleration * seconds);
}

double DemoTraffic::swayY(const Vehicle &vehicle) const
{
    return kSwayAmplitude * std::sin(kSwayRate * m_time + vehicle.phase);
}

double DemoTraffic::swaySpeed(const Vehicle &vehicle) const
{
    return kSwayAmplitude * kSwayRate * std::cos(kSwayRate * m_time + vehicle.phase);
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

void DemoTraffic::appendObject(QByteArray *payload, const Vehicle &vehicle, ushort idShift) const
{
    const double speedX = direction(vehicle.part) * vehicle.speed;
    const double speedY = swaySpeed(vehicle);
    const double rangeY = laneCentreY(vehicle.part) + swayY(vehicle);
    const quint64 word = (field(vehicle.id, 6) << 58)
            | (field(vehicle.length, kLengthStep, 0, 8) << 50)
            | (field(speedY, kSpeedStep, kSpeedZero, 11) << 39)
            | (field(speedX, kSpeedStep, kSpeedZero, 11) << 28)
            | (field(rangeY, kRangeStep, kRangeZero, 14) << 14)
            | field(vehicle.x, kRangeStep, kRangeZero, 14);
    payload->append(canRecord(ushort(kFirstObjectId + vehicle.id - idShift), word));

    const uchar lane = vehicle.part < 0 ? kRightLaneNumber : kLeftLaneNumber;
    const quint64 laneWord = (field(vehicle.id, 6) << 58) | lane;
    payload->append(canRecord(ushort(kFirstObjectLaneId + vehicle.id - idShift), laneWord));
}

void DemoTraffic::appendRawPoint(QByteArray *payload, uchar id, double x, double y, double vx,
                                 double vy, ushort idShift)
{
    if (id >= kRawPointIdCount)
        return;
    // Seen from the radar with its angles at 0: the lateral offset fixes the
    // azimuth, the distance along the road the rest of the slant range.
    const double along = x - m_radarX;
    const double across = y - m_radarY;
    const double range =
            std::sqrt(along * along + across * across + m_radarHeight * m_radarHeight);
    if (along < 0.0 || range <= 0.0)
        return;
    const double azimuthDeg = std::asin(across / range) * kDegPerRad;
    if (std::abs(azimuthDeg) > kMaxAzimuthDeg)
        return;
    const double radialSpeed = (vx * along + vy * across) / range;
    const quint64 amplitude = quint64(m_random.bounded(kRawAmplitudeMin, kRawAmplitudeMax + 1));

    const quint64 word = (field(id, 7) << 57) | (field(amplitude, 10) << 47)
            | (field(radialSpeed, kRadialSpeedStep, kRadialSpeedZero, 15) << 32)
            | (field(azimuthDeg, kAzimuthStepDeg, kAzimuthZero, 10) << 14)
            | field(range, kRangeStep, kRangeZero, 14);
    payload->append(canRecord(ushort(kFirstRawPointId + id - idShift), word));
}

void DemoTraffic::appendPolygon(QByteArray *payload, int polygonId, const Polygon &polygon,
                                ushort idShift) const
{
    quint64 present = 0;
    for (const Vehicle &vehicle : m_vehicles) {
        if (isOnRoad(vehicle) && vehicle.part == polygon.part && vehicle.x >= polygon.minX
            && vehicle.x <= polygon.maxX)
            ++present;
    }
    const double avgSpeed = polygon.passed > 0 ? polygon.speedSum / polygon.passed : 0.0;
    const quint64 stats = (field(avgSpeed, kAvgSpeedStep, 0, 10) << 22)
            | (field(present, 6) << 16) | (quint64(polygon.passed) & 0xFFFF);
    // Outgoing traffic (towards +X) fills the low half of the word, oncoming the high half.
    const quint64 word = direction(polygon.part) > 0 ? stats : stats << 32;
    payload->append(canRecord(ushort(kFirstPolygonStatsId + polygonId - idShift), word));
}
