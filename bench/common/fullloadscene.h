#pragma once

#include <QtGlobal>

#include <vector>

// The demo radar server's full-load scene as the benchmarks drive the
// traffic scheme with it: 64 vehicles in eight files of eight, four files
// each way along the default road (100 m, one 3.5-m lane each way), at 1.0
// to 1.7 m/s, swaying slowly across their lane; a vehicle past the road's
// end is out of sight for a second and comes back under its id.
class FullLoadScene
{
public:
    static constexpr double kRoadStartX = 0.0;
    static constexpr double kRoadEndX = 100.0;

    struct Vehicle
    {
        quint8 id = 0;
        // The road part of its lane: -1 drives towards +X, 1 towards -X.
        int part = -1;
        double x = 0.0;
        double speed = 0.0;
        double length = 0.0;
        double phase = 0.0;
        // The offset of its file from the lane centre.
        double lateral = 0.0;
    };

    FullLoadScene();

    // Moves every vehicle on by `seconds`.
    void advance(double seconds);

    const std::vector<Vehicle> &vehicles() const { return m_vehicles; }
    static bool isOnRoad(const Vehicle &vehicle)
    {
        return vehicle.x >= kRoadStartX && vehicle.x <= kRoadEndX;
    }
    // Where the vehicle is across the road, m, and its speeds along and
    // across, m/s, as they are now.
    double y(const Vehicle &vehicle) const;
    static double speedX(const Vehicle &vehicle) { return -vehicle.part * vehicle.speed; }
    double speedY(const Vehicle &vehicle) const;

    // The vehicles on the road in the object helper's draw order: oncoming
    // by ascending X, then the others by descending X.
    std::vector<const Vehicle *> drawOrder() const;

private:
    std::vector<Vehicle> m_vehicles;
    double m_time = 0.0;
};
