#include "straighttraffic.h"

#include <cmath>
#include <iterator>

namespace {

constexpr int kFiles = 8;
constexpr int kFileLength = 8;
constexpr double kFileOffsets[] = { -1.2, -0.4, 0.4, 1.2 }; // m from the lane centre
constexpr double kSlowest = 1.0; // m/s
constexpr double kSpeedStep = 0.1; // m/s from one file to the next
constexpr double kFirstX = 0.2; // m
// m from one file to the next; the first vehicle leaves the road after
// more than five seconds.
constexpr double kStagger = 0.2;
constexpr double kHiddenSeconds = 1.0;
// Slow vehicles sway slowly, or their headings would swing wide.
constexpr double kSwayAmplitude = 0.3; // m
constexpr double kSwayRate = 0.2; // rad/s

} // namespace

StraightTraffic::StraightTraffic()
{
    const int filesPerLane = int(std::size(kFileOffsets));
    for (int file = 0; file < kFiles; ++file) {
        const int direction = file < filesPerLane ? 1 : -1;
        const double speed = kSlowest + kSpeedStep * file;
        const double loop = kRoadEndX - kRoadStartX + speed * kHiddenSeconds;
        for (int k = 0; k < kFileLength; ++k) {
            const double along = kFirstX + kStagger * file + k * loop / kFileLength;
            Vehicle vehicle;
            vehicle.id = uchar(file * kFileLength + k);
            vehicle.serial = vehicle.id + 1;
            vehicle.direction = direction;
            vehicle.length = 4.0 + 0.5 * (k % 3);
            vehicle.lane = direction > 0 ? kRightLane : kLeftLane;
            m_vehicles.append(vehicle);

            Driver driver;
            driver.x = direction > 0 ? kRoadStartX + along : kRoadEndX - along;
            driver.speed = speed;
            driver.phase = 0.7 * vehicle.id;
            driver.lateral = kFileOffsets[file % filesPerLane];
            m_drivers.append(driver);
        }
    }
    report();
}

void StraightTraffic::advance(double seconds)
{
    m_time += seconds;
    // Round and round a loop that is the road plus the stretch out of sight.
    for (int i = 0; i < m_drivers.size(); ++i) {
        Driver &driver = m_drivers[i];
        const double hidden = driver.speed * kHiddenSeconds;
        const double loop = kRoadEndX - kRoadStartX + hidden;
        driver.x += m_vehicles.at(i).direction * driver.speed * seconds;
        if (driver.x > kRoadEndX + hidden / 2)
            driver.x -= loop;
        else if (driver.x < kRoadStartX - hidden / 2)
            driver.x += loop;
    }
    report();
}

void StraightTraffic::report()
{
    for (int i = 0; i < m_drivers.size(); ++i) {
        const Driver &driver = m_drivers.at(i);
        Vehicle &vehicle = m_vehicles[i];
        const double angle = kSwayRate * m_time + driver.phase;
        // Counted from its end nearest to X 0, so that it is out of sight
        // only for the stretch beyond the road.
        vehicle.onRoad = driver.x >= kRoadStartX && driver.x <= kRoadEndX;
        vehicle.x = driver.x;
        vehicle.y =
                laneCentreY(vehicle.direction) + driver.lateral + kSwayAmplitude * std::sin(angle);
        vehicle.speedX = vehicle.direction * driver.speed;
        vehicle.speedY = kSwayAmplitude * kSwayRate * std::cos(angle);
        vehicle.speed = driver.speed;
    }
}
