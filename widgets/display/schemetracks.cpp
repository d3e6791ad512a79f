/*
 * Keeps a bounded track of road positions for each object, together with those points mapped to
 * the widget, aligned by absolute index. update prunes, appends, trims both lists in step, then
 * maps whatever road points the widget list lacks. A track gets a new identity whenever it is
 * created or its widget points are cleared.
 */
#include "schemetracks.h"

#include <algorithm>

void SchemeTracks::update(const QMap<quint8, RoadObject> &previous,
                          const QMap<quint8, RoadObject> &current, const QDateTime &frameTime,
                          const SchemeMapping *mapping)
{
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        // Pruning uses previous, not current. An object missing from previous loses its track here
        // and gets a fresh one, with a new identity, in the loop below.
        if (previous.contains(it.key()))
            ++it;
        else
            it = m_tracks.erase(it);
    }
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const RoadObject &object = it.value();
        auto found = m_tracks.find(it.key());
        if (found == m_tracks.end()) {
            found = m_tracks.insert(it.key(), Track());
            found.value().identity = ++m_identities;
        }
        Track &track = found.value();
        // Only a position reported at exactly this frame's time is added.
        if (object.updated == frameTime)
            track.road.append(QPointF(object.rangeX, object.rangeY));
        // The oldest points go from both tracks, which stay aligned point
        // for point (the widget track may lag behind, never lead).
        const int excess = track.road.size() - kMaxTrackPoints;
        // If the widget list holds no more than excess points, all of them were dropped. It
        // restarts empty at road's new first index so the indices stay aligned.
        if (excess > 0) {
            track.road.popFront(excess);
            if (excess < track.widget.size())
                track.widget.popFront(excess);
            else
                track.widget.clear(track.road.firstIndex());
        }
        // Maps only the road points past the widget list's end, so a lagging or cleared widget
        // list catches up. Without a mapping it waits for a later call.
        if (mapping) {
            for (int i = track.widget.size(); i < track.road.size(); ++i)
                track.widget.append(mapping->mapPoint(track.road.at(i)));
        }
    }
}

void SchemeTracks::clearMapped()
{
    for (Track &track : m_tracks) {
        // The next update that has a mapping maps the whole road track again.
        track.widget.clear(track.road.firstIndex());
        track.identity = ++m_identities;
    }
}

void SchemeTracks::clear()
{
    m_tracks.clear();
}

QPolygonF SchemeTracks::roadTrack(quint8 id) const
{
    const auto found = m_tracks.constFind(id);
    // An unknown id gives an empty polygon.
    return found == m_tracks.cend() ? QPolygonF() : QPolygonF(found.value().road.toVector());
}

QPolygon SchemeTracks::widgetTrack(quint8 id) const
{
    const auto found = m_tracks.constFind(id);
    return found == m_tracks.cend() ? QPolygon() : QPolygon(found.value().widget.toVector());
}

int SchemeTracks::widgetTrackSize(quint8 id) const
{
    const auto found = m_tracks.constFind(id);
    return found == m_tracks.cend() ? 0 : found.value().widget.size();
}

SchemeTracks::WidgetTrack SchemeTracks::widgetTrackView(quint8 id) const
{
    const auto found = m_tracks.constFind(id);
    if (found == m_tracks.cend())
        return WidgetTrack();
    const Track &track = found.value();
    return WidgetTrack{ track.widget.constData(), track.widget.size(), track.widget.firstIndex(),
                        track.identity };
}
