/*
 * Builds a fixed scene of 64 vehicles in eight files of eight, four files per road half. The
 * constructor sets each vehicle's x, speed, lane offset and sway phase once. Advance moves x with
 * wraparound and moves the shared time, which y and speedY read to give a sine sway.
 */
#include "fullloadscene.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kFiles = 8;
constexpr int kFileLength = 8;
constexpr double kFileOffsets[] = { -1.2, -0.4, 0.4, 1.2 }; // m from the lane centre
constexpr double kSlowest = 1.0; // m/s
constexpr double kSpeedStep = 0.1; // m/s from one file to the next
constexpr double kFirstX = 0.2; // m
constexpr double kStagger = 0.2; // m
constexpr double kHiddenSeconds = 1.0;
constexpr double kLaneWidth = 3.5;
constexpr double kSwayAmplitude = 0.3; // m
constexpr double kSwayRate = 0.2; // rad/s

} // namespace

FullLoadScene::FullLoadScene()
{
    const int filesPerLane = int(std::size(kFileOffsets));
    for (int file = 0; file < kFiles; ++file) {
        // Files 0 to 3 go on the -1 half and files 4 to 7 on the +1 half, and the lane offsets
        // repeat on each half.
        const int part = file < filesPerLane ? -1 : 1;
        const double speed = kSlowest + kSpeedStep * file;
        // The loop adds the distance covered in kHiddenSeconds, so each vehicle spends about that
        // long off the road before it reappears.
        const double loop = kRoadEndX - kRoadStartX + speed * kHiddenSeconds;
        for (int k = 0; k < kFileLength; ++k) {
            Vehicle vehicle;
            vehicle.id = quint8(file * kFileLength + k);
            vehicle.part = part;
            const double along = kFirstX + kStagger * file + k * loop / kFileLength;
            vehicle.x = part < 0 ? kRoadStartX + along : kRoadEndX - along;
            vehicle.speed = speed;
            vehicle.length = 4.0 + 0.5 * (k % 3);
            vehicle.phase = 0.7 * vehicle.id;
            vehicle.lateral = kFileOffsets[file % filesPerLane];
            m_vehicles.push_back(vehicle);
        }
    }
}

void FullLoadScene::advance(double seconds)
{
    m_time += seconds;
    for (Vehicle &vehicle : m_vehicles) {
        const double hidden = vehicle.speed * kHiddenSeconds;
        const double loop = kRoadEndX - kRoadStartX + hidden;
        vehicle.x += speedX(vehicle) * seconds;
        // A vehicle may go half the hidden span past either road end before it jumps one loop
        // back; at speed 1.5 that is 0.75 m.
        if (vehicle.x > kRoadEndX + hidden / 2)
            vehicle.x -= loop;
        else if (vehicle.x < kRoadStartX - hidden / 2)
            vehicle.x += loop;
    }
}

double FullLoadScene::y(const Vehicle &vehicle) const
{
    return vehicle.part * kLaneWidth / 2 + vehicle.lateral
            + kSwayAmplitude * std::sin(kSwayRate * m_time + vehicle.phase);
}

double FullLoadScene::speedY(const Vehicle &vehicle) const
{
    // This is the time derivative of the sway term in y, taken at the same m_time.
    return kSwayAmplitude * kSwayRate * std::cos(kSwayRate * m_time + vehicle.phase);
}

std::vector<const FullLoadScene::Vehicle *> FullLoadScene::drawOrder() const
{
    std::vector<const Vehicle *> order;
    for (const Vehicle &vehicle : m_vehicles) {
        if (isOnRoad(vehicle))
            order.push_back(&vehicle);
    }
    std::stable_sort(order.begin(), order.end(), [](const Vehicle *a, const Vehicle *b) {
        // Vehicles of the +1 half come first by ascending x, then the others by descending x;
        // stable_sort keeps construction order for equal x.
        if ((a->part > 0) != (b->part > 0))
            return a->part > 0;
        return a->part > 0 ? a->x < b->x : a->x > b->x;
    });
    return order;
}
