#pragma once

#include <QDateTime>
#include <QMetaType>

class RadarPosition;

// One raw reflection point of one radar frame: range (m), azimuth (rad) and
// radial speed (m/s) as the radar sees it; road X and Y once located.
class RawRoadObject
{
public:
    RawRoadObject() = default;
    RawRoadObject(uchar id, double radialSpeed, double range, double azimuthDeg, int amplitude,
                  const QDateTime &updated);

    // Makes this point the one the constructor with these arguments makes.
    void assign(uchar id, double radialSpeed, double range, double azimuthDeg, int amplitude,
                const QDateTime &updated);

    // Places the point on the road for the given mounting; returns rangeX.
    double locate(const RadarPosition &position);

    uchar id = 0;
    double radialSpeed = 0.0;
    double range = 0.0;
    double azimuth = 0.0;
    int amplitude = 0;
    QDateTime updated;
    double rangeX = 0.0;
    double rangeY = 0.0;
};

Q_DECLARE_METATYPE(RawRoadObject)
