#pragma once

#include <QVector>
#include <QtGlobal>

// The moving part of a road scene: the vehicles on and around the road
// editor's default road (100 m, one 3.5-m lane each way; the right lane,
// road part -1, drives towards +X, the left lane, part 1, towards -X) and
// how they drive. Each kind of traffic derives from it; RoadScene owns one,
// advances it once a frame and reads its vehicles as the radar reports
// them.
class SceneTraffic
{
public:
    static constexpr double kRoadStartX = 0.0;
    static constexpr double kRoadEndX = 100.0;
    static constexpr double kLaneWidth = 3.5;
    static constexpr int kObjectIdCount = 64;
    // The lane numbers the radar reports for the right and the left lane.
    static constexpr uchar kRightLane = 1;
    static constexpr uchar kLeftLane = 2;

    // One vehicle as the radar reports it now.
    struct Vehicle
    {
        // Unique over the life of the traffic, unlike the object id.
        quint64 serial = 0;
        uchar id = 0;
        // Reported in this frame: on the road, under `id`.
        bool onRoad = false;
        // +1 drives towards +X, -1 towards -X.
        int direction = 1;
        // The end of the body nearest to X 0 and the middle across, m.
        double x = 0.0;
        double y = 0.0;
        double speedX = 0.0; // m/s
        double speedY = 0.0; // m/s
        // Along its direction of travel, m/s, without the radar's noise.
        double speed = 0.0;
        double length = 0.0; // m
        uchar lane = kRightLane;
    };

    SceneTraffic() = default;
    virtual ~SceneTraffic() = default;
    SceneTraffic(const SceneTraffic &) = delete;
    SceneTraffic &operator=(const SceneTraffic &) = delete;

    // Moves the traffic on by `seconds`.
    virtual void advance(double seconds) = 0;

    // Every vehicle the traffic holds, on the road or out of sight, in a
    // fixed order of its own.
    const QVector<Vehicle> &vehicles() const { return m_vehicles; }
    double time() const { return m_time; }

    static double laneCentreY(int direction) { return -direction * kLaneWidth / 2; }
    // The lane whose half of the road holds `y`.
    static uchar laneAt(double y) { return y < 0.0 ? kRightLane : kLeftLane; }

protected:
    QVector<Vehicle> m_vehicles;
    double m_time = 0.0;
};
