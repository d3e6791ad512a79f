#include "schemetracks.h"

#include <algorithm>

namespace {

// Drops the tracks of the ids not among objects.
template <typename Track>
void keepTracksOf(const QMap<quint8, RoadObject> &objects, QMap<quint8, Track> *tracks)
{
    for (auto it = tracks->begin(); it != tracks->end();) {
        if (objects.contains(it.key()))
            ++it;
        else
            it = tracks->erase(it);
    }
}

} // namespace

void SchemeTracks::update(const QMap<quint8, RoadObject> &previous,
                          const QMap<quint8, RoadObject> &current, const QDateTime &frameTime,
                          const SchemeMapping *mapping)
{
    keepTracksOf(previous, &m_roadTracks);
    keepTracksOf(previous, &m_widgetTracks);
    keepTracksOf(previous, &m_spareTracks);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const RoadObject &object = it.value();
        QPolygonF &roadTrack = m_roadTracks[it.key()];
        QPolygon &widgetTrack = m_widgetTracks[it.key()];
        if (object.updated == frameTime)
            roadTrack.append(QPointF(object.rangeX, object.rangeY));
        // The oldest points go from both tracks, which stay aligned point
        // for point (the widget track may lag behind, never lead).
        const int excess = roadTrack.size() - kMaxTrackPoints;
        if (excess > 0)
            roadTrack.remove(0, excess);
        const int widgetExcess = std::min(std::max(excess, 0), widgetTrack.size());
        const bool grows = mapping && widgetTrack.size() - widgetExcess < roadTrack.size();
        if ((widgetExcess > 0 || grows) && !widgetTrack.isDetached()) {
            // The picture's layer holds the track as drawn: the kept points
            // are copied once, with room for the points to come, into the
            // track's spare, which the layer let go since the last frame
            // (else into a new one). The track as drawn becomes the spare.
            QPolygon &kept = m_spareTracks[it.key()];
            if (!kept.isDetached())
                kept = QPolygon();
            if (kept.capacity() < kMaxTrackPoints + 1)
                kept.reserve(kMaxTrackPoints + 1);
            kept.resize(widgetTrack.size() - widgetExcess);
            std::copy(widgetTrack.cbegin() + widgetExcess, widgetTrack.cend(), kept.begin());
            widgetTrack.swap(kept);
        } else if (widgetExcess > 0) {
            widgetTrack.remove(0, widgetExcess);
        }
        if (mapping)
            mapping->appendMapped(roadTrack, widgetTrack);
    }
}

void SchemeTracks::clearMapped()
{
    for (QPolygon &track : m_widgetTracks)
        track.clear();
    m_spareTracks.clear();
}

void SchemeTracks::clear()
{
    m_roadTracks.clear();
    m_widgetTracks.clear();
    m_spareTracks.clear();
}
