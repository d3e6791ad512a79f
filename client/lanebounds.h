#pragma once

#include <QMap>
#include <QMetaType>
#include <QVector>

// The lateral extent (Y, metres) of one lane at one distance mark.
// In JSON: "y_min" and "y_max".
struct LaneBounds
{
    double yMin = 0.0;
    double yMax = 0.0;
};

// Lane number (0..8) to its bounds at one distance mark; unreported lanes are absent.
typedef QMap<int, LaneBounds> LanesBoundsOnMark;
// Exactly 20 marks; element i covers 5*i m to 5*i + 5 m along the road.
typedef QVector<LanesBoundsOnMark> LanesBoundsData;

Q_DECLARE_METATYPE(LaneBounds)
