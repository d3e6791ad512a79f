#pragma once

#include "scenetraffic.h"

// 64 slow vehicles in eight files of eight, four files each way side by
// side within their lane, at constant speeds of 1.0 to 1.7 m/s (one speed a
// file), swaying slowly: tracks of over a thousand frames. A vehicle past
// the end of the road is out of sight for a second and comes back at the
// start under its own id.
class StraightTraffic : public SceneTraffic
{
public:
    StraightTraffic();

    void advance(double seconds) override;

private:
    struct Driver
    {
        double x = 0.0; // end of the body nearest to X 0, m
        double speed = 0.0; // m/s
        double phase = 0.0; // of its sway, rad
        double lateral = 0.0; // offset of its file from the lane centre, m
    };

    void report();

    QVector<Driver> m_drivers;
};
