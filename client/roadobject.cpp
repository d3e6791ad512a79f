/*
 * Holds one tracked object and derives its display values from length and speed: a size letter, a
 * heading, and a footprint rectangle anchored at rangeX, rangeY.
 */
#include "roadobject.h"

#include <QtMath>

#include <cmath>

RoadObject::RoadObject(uchar id, double speedX, double speedY, double rangeX, double rangeY,
                       double length, const QDateTime &updated)
    : id(id),
      speedX(speedX),
      speedY(speedY),
      rangeX(rangeX),
      rangeY(rangeY),
      length(length),
      updated(updated)
{ }

void RoadObject::update(double speedX, double speedY, double rangeX, double rangeY, double length,
                        const QDateTime &updated)
{
    this->speedX = speedX;
    this->speedY = speedY;
    this->rangeX = rangeX;
    this->rangeY = rangeY;
    this->length = length;
    this->updated = updated;
}

bool RoadObject::isOutdated(const QDateTime &time) const
{
    return updated.msecsTo(time) > kOutdatedAfterMs;
}

char RoadObject::sizeClass() const
{
    // Each bound belongs to the class above it: a 2.5 m object is 'B', a 10 m one 'E'.
    if (length < 0.001)
        return 'N';
    if (length < 2.5)
        return 'A';
    if (length < 5.0)
        return 'B';
    if (length < 10.0)
        return 'C';
    return 'E';
}

double RoadObject::heading() const
{
    constexpr double kEpsilon = 1e-6;
    // A near-zero speedX would blow up speedY / speedX, so only the sign of speedY decides; an
    // object with no speed gets 0.
    if (std::abs(speedX) < kEpsilon) {
        if (std::abs(speedY) <= kEpsilon)
            return 0.0;
        return speedY > 0 ? M_PI_2 : -M_PI_2;
    }
    double h = std::atan(speedY / speedX);
    // atan covers only (-pi/2, pi/2), so motion to the left adds pi and a result above pi wraps:
    // speedX -1, speedY -1 gives pi/4 + pi, then -3pi/4.
    if (speedX < 0)
        h += M_PI;
    return h > M_PI ? h - 2 * M_PI : h;
}

double RoadObject::headingDeg() const
{
    return heading() * 180.0 / M_PI;
}

QPolygonF RoadObject::bodyPolygon() const
{
    if (length < 0.001)
        return {};
    double a = heading();
    if (speedX < 0)
        a += M_PI;
    const double l = length;
    // Half width g is 0.5 for objects shorter than 2 m, else 1; the corners lie g to either side
    // of (x, y) and of the point l along angle a.
    const double g = l < 2.0 ? 0.5 : 1.0;
    const double s = std::sin(a);
    const double c = std::cos(a);
    const double x = rangeX;
    const double y = rangeY;
    return QPolygonF({ QPointF(x + g * s, y - g * c), QPointF(x + l * c + g * s, y + l * s - g * c),
                       QPointF(x + l * c - g * s, y + l * s + g * c),
                       QPointF(x - g * s, y + g * c) });
}
