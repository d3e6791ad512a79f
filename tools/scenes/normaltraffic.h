#pragma once

#include "scenetraffic.h"

// A few vehicles at 14 to 19 m/s, three on the right lane and two on the
// left, swaying a little. A vehicle keeps its distance to the one ahead in
// its lane; one that leaves the road comes back behind the last one of its
// lane under a new object id. The demo radar server's everyday scene.
class NormalTraffic : public SceneTraffic
{
public:
    NormalTraffic();

    void advance(double seconds) override;

private:
    struct Driver
    {
        int direction = 1;
        double x = 0.0; // end of the body nearest to X 0, m
        double desiredSpeed = 0.0; // m/s along its direction of travel
        double speed = 0.0; // m/s, the desired one or less behind a slower vehicle
        double length = 0.0; // m
        double phase = 0.0; // of its small sideways sway, rad
    };

    bool isOnRoad(const Driver &driver) const;
    // Free road from `driver` to `other` ahead of it in its lane, m.
    static double gapTo(const Driver &driver, const Driver &other);
    const Driver *leaderOf(const Driver &driver) const;
    double entryX(const Driver &driver) const;
    double followingSpeed(const Driver &driver, double seconds) const;
    uchar freeObjectId() const;
    void report();

    QVector<Driver> m_drivers;
    uchar m_lastObjectId = 0;
    quint64 m_lastSerial = 0;
};
