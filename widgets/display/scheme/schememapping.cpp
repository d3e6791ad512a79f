/*
 * Holds the out-of-line parts of SchemeMapping: the slow rounding path for values beyond the
 * inline fast range, and mapping a polygon point by point.
 */
#include "schememapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

SchemeMapping::SchemeMapping(bool drawVertical, double scaleX, double scaleY, int originX,
                             int originY)
    : m_drawVertical(drawVertical),
      m_scaleX(scaleX),
      m_scaleY(scaleY),
      m_originX(originX),
      m_originY(originY)
{ }

int SchemeMapping::roundToIntAnywhere(double value)
{
    // NaN fails every comparison, so it has to be caught before the clamps below.
    if (std::isnan(value))
        return kOutOfRange;
    const double rounded = std::round(value);
    // The rounded double is checked against the int bounds before the cast, which would otherwise
    // be undefined; 3e9, for example, gives INT_MAX.
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

QPolygon SchemeMapping::mapPolygon(const QPolygonF &polygon) const
{
    QPolygon result;
    result.reserve(polygon.size());
    for (const QPointF &point : polygon)
        result.append(mapPoint(point));
    return result;
}

