#pragma once

#include <QPointF>

// One lane at one block of the lane configuration: a point of its centre
// line and the points of its lower and upper lateral bound (same X).
struct LaneAtBlock
{
    QPointF centre;
    QPointF lower;
    QPointF upper;
};
