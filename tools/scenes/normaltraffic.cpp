/*
 * Simulates five drivers on a two-lane road, each aiming for its desired speed but slowing behind
 * the nearest vehicle ahead in its lane. Each step first computes every new speed from the old
 * positions, then moves everyone, so the order of drivers does not bias who follows whom. A driver
 * that leaves the road re-enters behind the last vehicle of its lane with a fresh object id and
 * serial. report then copies each driver into the Vehicle at the same index, adding a small
 * sinusoidal sideways sway, so m_drivers and m_vehicles must stay the same length and in the same
 * order.
 */
#include "normaltraffic.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSwayAmplitude = 0.15; // m
constexpr double kSwayRate = 1.7; // rad/s

// Following: a vehicle closes up to kFollowGap behind a slower one and
// stops kStandstillGap behind a standing one.
constexpr double kFollowGap = 15.0; // m
constexpr double kStandstillGap = 4.0; // m
// Speed changes per step are bounded by these rates times the step; a 0.05 s step allows at most
// +0.1 m/s or −0.25 m/s.
constexpr double kAcceleration = 2.0; // m/s2
constexpr double kBraking = 5.0; // m/s2

} // namespace

NormalTraffic::NormalTraffic()
{
    //               direction     x  desired speed length phase
    m_drivers = { { 1, 8.0, 16.7, 16.7, 4.5, 0.0 },
                  { 1, 46.0, 13.9, 13.9, 12.0, 1.1 },
                  { 1, 80.0, 19.4, 19.4, 4.2, 2.3 },
                  { -1, 88.0, 15.3, 15.3, 4.4, 0.7 },
                  { -1, 35.0, 18.1, 18.1, 6.5, 1.9 } };
    // Pairs vehicle i with driver i: ids 0 to 4 and serials 1 to 5.
    m_vehicles.resize(m_drivers.size());
    for (int i = 0; i < m_vehicles.size(); ++i) {
        m_vehicles[i].id = uchar(i);
        m_vehicles[i].serial = ++m_lastSerial;
    }
    // The first re-entry looks for a free id starting after 4.
    m_lastObjectId = uchar(m_drivers.size() - 1);
    report();
}

void NormalTraffic::advance(double seconds)
{
    m_time += seconds;
    // Every speed from the gaps before anyone moves.
    QVector<double> speeds;
    speeds.reserve(m_drivers.size());
    for (const Driver &driver : qAsConst(m_drivers))
        speeds.append(followingSpeed(driver, seconds));

    for (int i = 0; i < m_drivers.size(); ++i) {
        Driver &driver = m_drivers[i];
        driver.speed = speeds.at(i);
        // x is the end nearest X 0, so a rightward driver is gone once its far end passes
        // kRoadEndX, a leftward one once x drops below kRoadStartX.
        driver.x += driver.direction * driver.speed * seconds;
        const bool gone = driver.direction > 0 ? driver.x + driver.length > kRoadEndX
                                               : driver.x < kRoadStartX;
        if (gone) {
            driver.x = entryX(driver);
            driver.speed = driver.desiredSpeed;
            m_vehicles[i].id = freeObjectId();
            m_vehicles[i].serial = ++m_lastSerial;
            m_lastObjectId = m_vehicles.at(i).id;
        }
    }
    report();
}

void NormalTraffic::report()
{
    for (int i = 0; i < m_drivers.size(); ++i) {
        const Driver &driver = m_drivers.at(i);
        Vehicle &vehicle = m_vehicles[i];
        const double angle = kSwayRate * m_time + driver.phase;
        vehicle.onRoad = isOnRoad(driver);
        vehicle.direction = driver.direction;
        vehicle.x = driver.x;
        vehicle.y = laneCentreY(driver.direction) + kSwayAmplitude * std::sin(angle);
        vehicle.speedX = driver.direction * driver.speed;
        // speedY is the time derivative of the sway in y.
        vehicle.speedY = kSwayAmplitude * kSwayRate * std::cos(angle);
        vehicle.speed = driver.speed;
        vehicle.length = driver.length;
        vehicle.lane = driver.direction > 0 ? kRightLane : kLeftLane;
    }
}

bool NormalTraffic::isOnRoad(const Driver &driver) const
{
    return driver.x >= kRoadStartX && driver.x + driver.length <= kRoadEndX;
}

double NormalTraffic::gapTo(const Driver &driver, const Driver &other)
{
    // Example: driver at x 20 of length 4.5, leader at 40 → gap 15.5; leftward driver at 88, other
    // at 35 of length 6.5 → 46.5.
    return driver.direction > 0 ? other.x - (driver.x + driver.length)
                                : driver.x - (other.x + other.length);
}

const NormalTraffic::Driver *NormalTraffic::leaderOf(const Driver &driver) const
{
    const Driver *leader = nullptr;
    for (const Driver &other : m_drivers) {
        if (&other == &driver || other.direction != driver.direction)
            continue;
        const bool ahead = driver.direction * (other.x - driver.x) > 0;
        if (ahead && (!leader || gapTo(driver, other) < gapTo(driver, *leader)))
            leader = &other;
    }
    return leader;
}

double NormalTraffic::entryX(const Driver &driver) const
{
    // Behind the last vehicle of the lane, or at the lane's start.
    double x = driver.direction > 0 ? kRoadStartX : kRoadEndX - driver.length;
    for (const Driver &other : m_drivers) {
        if (&other == &driver || other.direction != driver.direction)
            continue;
        if (driver.direction > 0)
            x = std::min(x, other.x - kFollowGap - driver.length);
        else
            x = std::max(x, other.x + other.length + kFollowGap);
    }
    return x;
}

double NormalTraffic::followingSpeed(const Driver &driver, double seconds) const
{
    double target = driver.desiredSpeed;
    if (const Driver *leader = leaderOf(driver)) {
        const double gap = gapTo(driver, *leader);
        if (gap < kFollowGap) {
            // Gap 9.5 m gives (9.5 − 4) / 11 = 0.5, half the leader's old speed; at 4 m or less
            // the target is 0.
            const double share =
                    std::max(gap - kStandstillGap, 0.0) / (kFollowGap - kStandstillGap);
            target = std::min(target, leader->speed * share);
        }
    }
    return std::clamp(target, driver.speed - kBraking * seconds,
                      driver.speed + kAcceleration * seconds);
}

uchar NormalTraffic::freeObjectId() const
{
    for (int step = 1; step <= kObjectIdCount; ++step) {
        const uchar candidate = uchar((m_lastObjectId + step) % kObjectIdCount);
        const bool used = std::any_of(m_vehicles.cbegin(), m_vehicles.cend(),
                                      [candidate](const Vehicle &v) { return v.id == candidate; });
        if (!used)
            return candidate;
    }
    // Ids wrap modulo kObjectIdCount; if every id is taken, the last one is reused.
    return m_lastObjectId;
}
