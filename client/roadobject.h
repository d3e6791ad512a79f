#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QPolygonF>

// One tracked object of one radar frame, in road coordinates (metres, m/s).
// Filled by the radar client's cache and passed by value to every display.
class RoadObject
{
public:
    static constexpr uchar kNoLane = 255;
    static constexpr qint64 kOutdatedAfterMs = 500;

    RoadObject() = default;
    RoadObject(uchar id, double speedX, double speedY, double rangeX, double rangeY, double length,
               const QDateTime &updated);

    void update(double speedX, double speedY, double rangeX, double rangeY, double length,
                const QDateTime &updated);
    void setLane(uchar lane) { this->lane = lane; }

    // True when `updated` lies more than 500 ms before `time`.
    bool isOutdated(const QDateTime &time) const;
    // 'N', 'A', 'B', 'C' or 'E' by length.
    char sizeClass() const;
    // Direction of motion in radians, in (-pi, pi].
    double heading() const;
    double headingDeg() const;
    // Footprint rectangle on the road (four corners, not closed); empty when
    // the object has no length.
    QPolygonF bodyPolygon() const;

    uchar id = 0;
    uchar lane = kNoLane;
    double speedX = 0.0;
    double speedY = 0.0;
    double rangeX = 0.0;
    double rangeY = 0.0;
    double length = 0.0;
    QDateTime updated;
};

Q_DECLARE_METATYPE(RoadObject)
