#pragma once

#include <QMetaType>

// How the radar is mounted: offsets and height in metres, angles in radians,
// with the cosine and sine of each angle computed once. Replaced whole, never
// edited field by field.
class RadarPosition
{
public:
    RadarPosition()
        : RadarPosition(0, 0, 0, 0, 0, 0, false)
    { }
    RadarPosition(double xOffset, double yOffset, double height, double azimuth, double altitude,
                  double roll, bool inDegrees);

    double xOffset;
    double yOffset;
    double height;
    double azimuth;
    double altitude;
    double roll;
    double cosAzimuth;
    double sinAzimuth;
    double cosAltitude;
    double sinAltitude;
    double cosRoll;
    double sinRoll;
};

Q_DECLARE_METATYPE(RadarPosition)
