/*
 * Orders a part's two edges whatever the sign of its width, keeps their midpoint, and picks the
 * edge facing toward or away from the axis by that midpoint's side.
 */
#include "roadpart.h"

#include <QtGlobal>

RoadPart::RoadPart(int number, double start, double width, bool isLane)
    : number(number),
      minOffset(qMin(start, start + width)),
      maxOffset(qMax(start, start + width)),
      centreOffset((minOffset + maxOffset) / 2.0),
      isLane(isLane)
{ }

double RoadPart::innerBorder() const
{
    if (number == 0)
        return centreOffset;
    return centreOffset > 0 ? minOffset : maxOffset;
}

double RoadPart::outerBorder() const
{
    if (number == 0)
        return centreOffset;
    return centreOffset < 0 ? minOffset : maxOffset;
}
