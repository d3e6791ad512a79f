/*
 * Holds one raw reflection and places it on the road from a RadarPosition's cached sines and
 * cosines. assign zeroes rangeX and rangeY, so locate has to run again after each assign before
 * the road coordinates mean anything.
 */
#include "rawroadobject.h"

#include "radarposition.h"

#include <QtMath>

#include <cmath>

RawRoadObject::RawRoadObject(uchar id, double radialSpeed, double range, double azimuthDeg,
                             int amplitude, const QDateTime &updated)
{
    assign(id, radialSpeed, range, azimuthDeg, amplitude, updated);
}

void RawRoadObject::assign(uchar id, double radialSpeed, double range, double azimuthDeg,
                           int amplitude, const QDateTime &updated)
{
    this->id = id;
    this->radialSpeed = radialSpeed;
    this->range = range;
    // Only the azimuth is converted: 30 degrees becomes about 0.5236 rad.
    azimuth = azimuthDeg * M_PI / 180.0;
    this->amplitude = amplitude;
    this->updated = updated;
    rangeX = 0.0;
    rangeY = 0.0;
}

double RawRoadObject::locate(const RadarPosition &position)
{
    const double r = range;
    const double h = position.height;
    const double cA = position.cosAzimuth;
    const double sA = position.sinAzimuth;
    const double cE = position.cosAltitude;
    const double sE = position.sinAltitude;
    const double cR = position.cosRoll;
    const double sR = position.sinRoll;

    // 1e-6 keeps the denominator away from zero.
    const double d = cA * cR - sA * sE * sR + 1e-6;
    const double m = cE * sA / d;
    const double k = (r * std::sin(azimuth) + (sE * cR * sA + cA * sR) * h) / d;
    // The discriminant is negative when no point at this range meets the road line; clamped to 0,
    // the square root stays real and t becomes -m k / (1 + m^2).
    double discriminant = 4.0 * (m * m * k * k - (h * h - r * r + k * k) * (1.0 + m * m));
    if (discriminant < 0)
        discriminant = 0;
    // Larger root of t^2 (1 + m^2) + 2 m k t + k^2 + h^2 - r^2 = 0.
    const double t = (-2.0 * m * k + std::sqrt(discriminant)) / (1.0 + m * m) / 2.0;
    // rangeY lies on the line y = k + m t at the found t, and both coordinates are shifted by the
    // mounting offsets.
    rangeX = position.xOffset + t;
    rangeY = position.yOffset + k + m * t;
    return rangeX;
}
