#include "schemetracks.h"

void SchemeTracks::update(const QMap<quint8, RoadObject> &previous,
                          const QMap<quint8, RoadObject> &current, const QDateTime &frameTime,
                          const SchemeMapping *mapping)
{
    for (auto it = m_roadTracks.begin(); it != m_roadTracks.end();) {
        if (previous.contains(it.key()))
            ++it;
        else
            it = m_roadTracks.erase(it);
    }
    for (auto it = m_widgetTracks.begin(); it != m_widgetTracks.end();) {
        if (previous.contains(it.key()))
            ++it;
        else
            it = m_widgetTracks.erase(it);
    }
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const RoadObject &object = it.value();
        QPolygonF &roadTrack = m_roadTracks[it.key()];
        QPolygon &widgetTrack = m_widgetTracks[it.key()];
        if (object.updated == frameTime)
            roadTrack.append(QPointF(object.rangeX, object.rangeY));
        if (mapping)
            mapping->appendMapped(roadTrack, widgetTrack);
        while (roadTrack.size() > kMaxTrackPoints) {
            roadTrack.removeFirst();
            if (!widgetTrack.isEmpty())
                widgetTrack.removeFirst();
        }
    }
}

void SchemeTracks::clearMapped()
{
    for (QPolygon &track : m_widgetTracks)
        track.clear();
}

void SchemeTracks::clear()
{
    m_roadTracks.clear();
    m_widgetTracks.clear();
}
