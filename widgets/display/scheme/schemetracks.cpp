/*
 * Keeps a track per object id in a fixed array, with a bit set for each id that has one. update()
 * is the only place that adds ids or points. clearMapped() empties the widget tracks, and clear()
 * empties every track. A track made or remapped takes a new identity from a running counter, so a
 * reader holding an old WidgetTrack can tell a continued track from a replaced one.
 */
#include "schemetracks.h"

#include <QtAlgorithms>

#include <algorithm>

void SchemeTracks::update(const QMap<quint8, RoadObject> &previous,
                          const QMap<quint8, RoadObject> &current, const QDateTime &frameTime,
                          const SchemeMapping *mapping)
{
    // A track survives while its id was among the previous frame's objects, so it outlives its
    // object by one frame.
    IdSet kept = {};
    for (auto it = previous.keyBegin(); it != previous.keyEnd(); ++it)
        include(&kept, *it);
    for (int word = 0; word < int(m_present.size()); ++word) {
        // Walks the set bits of the ids present but not kept. gone &= gone - 1 clears the lowest
        // bit, and that bit's trailing-zero count plus the word's offset is the id.
        for (quint64 gone = m_present[word] & ~kept[word]; gone != 0; gone &= gone - 1)
            m_tracks[size_t(word * kWordBits + int(qCountTrailingZeroBits(gone)))] = Track();
        m_present[word] &= kept[word];
    }
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const RoadObject &object = it.value();
        const quint8 id = it.key();
        Track &track = m_tracks[id];
        // A new id, or one dropped above and back now, starts from an empty track with a new
        // identity.
        if (!contains(id)) {
            include(&m_present, id);
            track.identity = ++m_identities;
        }
        if (object.updated == frameTime)
            track.road.append(QPointF(object.rangeX, object.rangeY));
        // The oldest points go from both tracks, which stay aligned point
        // for point (the widget track may lag behind, never lead).
        const int excess = track.road.size() - kMaxTrackPoints;
        // Example: 1001 road points after an append gives an excess of 1. A widget track holding
        // no more than the excess is emptied and restarted at the road track's new first index, so
        // the absolute indices stay aligned.
        if (excess > 0) {
            track.road.popFront(excess);
            if (excess < track.widget.size())
                track.widget.popFront(excess);
            else
                track.widget.clear(track.road.firstIndex());
        }
        // Maps only the road points past the widget track's end. After clearMapped() or frames
        // without a mapping, the whole backlog is mapped here.
        if (mapping) {
            for (int i = track.widget.size(); i < track.road.size(); ++i)
                track.widget.append(mapping->mapPoint(track.road.at(i)));
        }
    }
}

bool SchemeTracks::isEmpty() const
{
    return std::all_of(m_present.cbegin(), m_present.cend(), [](quint64 word) { return word == 0; });
}

void SchemeTracks::clearMapped()
{
    for (int id = 0; id < kIds; ++id) {
        if (!contains(quint8(id)))
            continue;
        Track &track = m_tracks[size_t(id)];
        track.widget.clear(track.road.firstIndex());
        track.identity = ++m_identities;
    }
}

void SchemeTracks::clear()
{
    for (int id = 0; id < kIds; ++id) {
        if (contains(quint8(id)))
            m_tracks[size_t(id)] = Track();
    }
    m_present.fill(0);
}

QPolygonF SchemeTracks::roadTrack(quint8 id) const
{
    return contains(id) ? QPolygonF(m_tracks[id].road.toVector()) : QPolygonF();
}

QPolygon SchemeTracks::widgetTrack(quint8 id) const
{
    return contains(id) ? QPolygon(m_tracks[id].widget.toVector()) : QPolygon();
}

int SchemeTracks::widgetTrackSize(quint8 id) const
{
    return contains(id) ? m_tracks[id].widget.size() : 0;
}

SchemeTracks::WidgetTrack SchemeTracks::widgetTrackView(quint8 id) const
{
    if (!contains(id))
        return WidgetTrack();
    const Track &track = m_tracks[id];
    return WidgetTrack{ track.widget.constData(), track.widget.size(), track.widget.firstIndex(),
                        track.identity };
}
