#pragma once

#include <QtGlobal>

// Traffic in one direction of one detection polygon.
struct PolygonDirectionStats
{
    uchar present = 0; // objects now inside the polygon, 0..63
    ushort passed = 0; // objects that have passed it
    double avgSpeed = 0.0; // m/s, steps of 0.1
};
