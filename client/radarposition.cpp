/*
 * Converts the mounting angles to radians once and caches their sines and cosines for every later
 * point placement.
 */
#include "radarposition.h"

#include <QtMath>

#include <cmath>

RadarPosition::RadarPosition(double xOffset, double yOffset, double height, double azimuth,
                             double altitude, double roll, bool inDegrees)
    : xOffset(xOffset),
      yOffset(yOffset),
      height(height)
{
    // With inDegrees, 90 becomes pi/2; otherwise the angles pass unchanged.
    const double factor = inDegrees ? M_PI / 180.0 : 1.0;
    this->azimuth = azimuth * factor;
    this->altitude = altitude * factor;
    this->roll = roll * factor;
    cosAzimuth = std::cos(this->azimuth);
    sinAzimuth = std::sin(this->azimuth);
    cosAltitude = std::cos(this->altitude);
    sinAltitude = std::sin(this->altitude);
    cosRoll = std::cos(this->roll);
    sinRoll = std::sin(this->roll);
}
