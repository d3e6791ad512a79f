#pragma once

#include <QPoint>
#include <QPolygon>
#include <QPolygonF>

#include <algorithm>
#include <limits>

// Turns road metres into pixels of the traffic scheme: scales (px per m) and
// the widget point of road point (0, 0), drawn horizontally (X to the right,
// positive Y upward) or vertically (X upward, positive Y to the left).
// Every conversion to int is checked: a value that is not a number becomes
// kOutOfRange, one beyond the int range the nearest int, sums saturate
// instead of overflowing,
// and widget points are kept within +-kCoordinateLimit so that the pixel
// geometry built on them (rectangles, label boxes) never overflows.
class SchemeMapping
{
public:
    static constexpr int kOutOfRange = -2147483647 - 1;
    static constexpr int kCoordinateLimit = 1 << 24;

    SchemeMapping() = default;
    SchemeMapping(bool drawVertical, double scaleX, double scaleY, int originX, int originY);

    bool drawVertical() const { return m_drawVertical; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    int originX() const { return m_originX; }
    int originY() const { return m_originY; }

    // round(value), halves away from zero, saturated to the int range;
    // kOutOfRange when it is not a number.
    static int roundToInt(double value)
    {
        // Inline for the values of the scheme's pixels, which the frames map
        // by the thousand: the integer part and the exact rest of a value
        // well inside the int range give what std::round gives.
        if (value > -kFastRoundLimit && value < kFastRoundLimit) {
            const qint64 whole = static_cast<qint64>(value);
            const double rest = value - static_cast<double>(whole);
            return static_cast<int>(rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole);
        }
        return roundToIntAnywhere(value);
    }
    // a + b and a - b, saturated to the int range.
    static int addSaturated(int a, int b) { return saturate(static_cast<qint64>(a) + b); }
    static int subSaturated(int a, int b) { return saturate(static_cast<qint64>(a) - b); }

    // Pixel offsets of a road point from the origin, along and across.
    QPoint scalePoint(double x, double y) const
    {
        return QPoint(roundToInt(x * m_scaleX), roundToInt(y * m_scaleY));
    }
    QPoint scalePoint(const QPointF &point) const { return scalePoint(point.x(), point.y()); }
    // Widget point of pixel offsets.
    QPoint toWidget(int px, int py) const
    {
        const qint64 ox = m_originX;
        const qint64 oy = m_originY;
        if (m_drawVertical)
            return QPoint(limitCoordinate(ox - py), limitCoordinate(oy - px));
        return QPoint(limitCoordinate(ox + px), limitCoordinate(oy - py));
    }
    QPoint toWidget(const QPoint &offsets) const { return toWidget(offsets.x(), offsets.y()); }
    QPoint mapPoint(double x, double y) const { return toWidget(scalePoint(x, y)); }
    QPoint mapPoint(const QPointF &point) const { return mapPoint(point.x(), point.y()); }
    QPolygon mapPolygon(const QPolygonF &polygon) const;

private:
    // Below it the integer part of a value and its rest are exact.
    static constexpr double kFastRoundLimit = 1 << 30;
    static int roundToIntAnywhere(double value);
    static int saturate(qint64 value)
    {
        return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
    }
    static int limitCoordinate(qint64 value)
    {
        return static_cast<int>(std::clamp<qint64>(value, -kCoordinateLimit, kCoordinateLimit));
    }

    bool m_drawVertical = false;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    int m_originX = 0;
    int m_originY = 0;
};
