#pragma once

#include "schememapping.h"
#include "slidingvector.h"

#include "roadobject.h"

#include <QDateTime>
#include <QMap>
#include <QPolygon>
#include <QPolygonF>

#include <array>

// The tracks of the traffic scheme: per object id the road points (range X,
// range Y) of its fresh reports, oldest first, and the same track in widget
// pixels, of which only the new points are mapped at each frame. A track
// outlives its object by one frame, so that the long exposure can draw it.
// A track loses its oldest points and gains new ones in place: every point
// keeps its absolute index, the count of points before it since the track
// began, and the widget track's points are those of the road track from its
// first one on.
class SchemeTracks
{
public:
    // The most points a track keeps; the oldest go first.
    static constexpr int kMaxTrackPoints = 1000;

    // A widget track as it stands, valid until the next change of the
    // tracks: its points, the absolute index of the first one, and an
    // identity that changes whenever the track is made or mapped anew (the
    // same identity at a later look means the same points, less some oldest
    // ones and with some new ones).
    struct WidgetTrack
    {
        const QPoint *points = nullptr;
        int size = 0;
        qint64 first = 0;
        quint64 identity = 0;
    };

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

    bool isEmpty() const;
    bool contains(quint8 id) const { return (m_present[id / kWordBits] >> (id % kWordBits)) & 1u; }
    QPolygonF roadTrack(quint8 id) const;
    QPolygon widgetTrack(quint8 id) const;
    int widgetTrackSize(quint8 id) const;
    // No points when the id has no track.
    WidgetTrack widgetTrackView(quint8 id) const;

private:
    struct Track
    {
        SlidingVector<QPointF> road;
        SlidingVector<QPoint> widget;
        quint64 identity = 0;
    };
    static constexpr int kIds = 256;
    static constexpr int kWordBits = 64;
    using IdSet = std::array<quint64, kIds / kWordBits>;
    static void include(IdSet *set, quint8 id) { (*set)[id / kWordBits] |= quint64(1) << (id % kWordBits); }

    // Per object id its track, in place, and a bit for each id with a track:
    // a frame reads the tracks of its objects and no tree of nodes to find them.
    std::array<Track, kIds> m_tracks;
    IdSet m_present = {};
    quint64 m_identities = 0;
};
