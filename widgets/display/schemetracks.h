#pragma once

#include "schememapping.h"

#include "roadobject.h"

#include <QDateTime>
#include <QMap>
#include <QPolygon>
#include <QPolygonF>

// The tracks of the traffic scheme: per object id the road points (range X,
// range Y) of its fresh reports, oldest first, and the same track in widget
// pixels, of which only the new points are mapped at each frame. A track
// outlives its object by one frame, so that the long exposure can draw it.
class SchemeTracks
{
public:
    // The most points a track keeps; the oldest go first.
    static constexpr int kMaxTrackPoints = 1000;

    // After a frame: drops the tracks of the ids not among previous, then
    // appends the point of every current object whose time equals frameTime
    // and maps what is new with mapping; without a mapping (no valid layout)
    // the widget tracks stay as they are until the next frame with one.
    void update(const QMap<quint8, RoadObject> &previous, const QMap<quint8, RoadObject> &current,
                const QDateTime &frameTime, const SchemeMapping *mapping);
    // Empties every widget track, for a new layout: the next update maps the
    // whole road track again.
    void clearMapped();
    void clear();

    const QMap<quint8, QPolygonF> &roadTracks() const { return m_roadTracks; }
    const QMap<quint8, QPolygon> &widgetTracks() const { return m_widgetTracks; }

private:
    QMap<quint8, QPolygonF> m_roadTracks;
    QMap<quint8, QPolygon> m_widgetTracks;
    // Per id the buffer of the widget track's last copy, reused for the next.
    QMap<quint8, QPolygon> m_spareTracks;
};
