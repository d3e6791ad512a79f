#pragma once

#include "polygonstats.h"
#include "rawroadobject.h"
#include "roadobject.h"
#include "roadscene.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

// A road scene's frames as the displays get them, for the benchmarks that
// drive the displays without a radar client: the objects as the client
// re-emits them from its cache (those of the frame with its time, those
// not reported again for up to 500 ms with their older time), the raw
// points in road coordinates as the object helper re-emits them, the
// polygons' statistics, and the object helper's draw order; every value as
// coarse as the radar's record fields.
class SceneFeed
{
public:
    static constexpr qint64 kFrameMs = 50;

    explicit SceneFeed(RoadScene::Kind kind);

    // Moves the scene on by a frame and makes that frame.
    void next();

    const RoadScene &scene() const { return m_scene; }
    const QDateTime &time() const { return m_time; }
    // Every object of the frame, by ascending id.
    const QVector<RoadObject> &objects() const { return m_objects; }
    const QVector<RawRoadObject> &rawPoints() const { return m_rawPoints; }
    const QVector<PolygonStats> &polygons() const { return m_polygons; }
    // Objects moving towards X 0 by ascending X, then the others by
    // descending X, each by arrival among equals.
    const QVector<quint8> &drawOrder() const { return m_drawOrder; }

    // The scenes of a --scene argument: a load scene's name, or "all" for
    // each of them in turn. False for anything else.
    static bool scenesNamed(const QString &value, QVector<RoadScene::Kind> *kinds);
    // The values --scene takes, for a usage line.
    static QString sceneChoices();

private:
    RoadScene m_scene;
    QDateTime m_time;
    // The radar client's cache of objects, by id.
    QMap<quint8, RoadObject> m_cache;
    QVector<RoadObject> m_objects;
    QVector<RawRoadObject> m_rawPoints;
    QVector<PolygonStats> m_polygons;
    QVector<quint8> m_drawOrder;
};
