/*
 * Maps scheme positions to widget pixels for one orientation, scale and origin, and gives integer
 * helpers that clamp instead of overflowing. toWidget offsets pixel values from the origin,
 * swapping the axes when drawing vertically, and clamps each coordinate to kCoordinateLimit either
 * way. mapPolygon sends each point through mapPoint in order.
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

// Rounds half away from zero; NaN gives kOutOfRange, and values past int's range give its min or
// max, e.g. 3e10 gives 2147483647.
int SchemeMapping::roundToIntAnywhere(double value)
{
    if (std::isnan(value))
        return kOutOfRange;
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

namespace {

int saturate(qint64 value)
{
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int limitCoordinate(qint64 value)
{
    constexpr qint64 limit = SchemeMapping::kCoordinateLimit;
    return static_cast<int>(std::clamp<qint64>(value, -limit, limit));
}

} // namespace

// The sum is taken in 64 bits so it cannot wrap before saturate clamps it: addSaturated(INT_MAX,
// 1) gives INT_MAX.
int SchemeMapping::addSaturated(int a, int b)
{
    return saturate(static_cast<qint64>(a) + b);
}

int SchemeMapping::subSaturated(int a, int b)
{
    return saturate(static_cast<qint64>(a) - b);
}

QPoint SchemeMapping::toWidget(int px, int py) const
{
    const qint64 ox = m_originX;
    const qint64 oy = m_originY;
    // Worked in qint64 before clamping. Origin (100, 200) and point (10, 30) give (70, 190) when
    // vertical and (110, 170) otherwise.
    if (m_drawVertical)
        return QPoint(limitCoordinate(ox - py), limitCoordinate(oy - px));
    return QPoint(limitCoordinate(ox + px), limitCoordinate(oy - py));
}

QPolygon SchemeMapping::mapPolygon(const QPolygonF &polygon) const
{
    QPolygon result;
    result.reserve(polygon.size());
    for (const QPointF &point : polygon)
        result.append(mapPoint(point));
    return result;
}

