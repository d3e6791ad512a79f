#pragma once

#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

#include <vector>

// Sits between the radar client and the displays. For every frame it
// re-emits the raw points in road coordinates (once the radar position is
// known), emits the draw order of the tracked objects, and keeps one average
// track per lane that starts on the lane's centre line and is pulled toward
// the objects passing along it; every 20th radar cycle the tracks are
// emitted smoothed into 5 m bins. The main window makes it the last receiver
// of every frame signal of the client and feeds it the road builder's lanes.
class ObjectsHelper : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ObjectsHelper)

public:
    // Objects farther than this from every track point leave the tracks alone.
    static constexpr double kTrackPullRadius = 3.0;
    // Share of the lateral gap that an object right on a track point closes.
    static constexpr double kTrackPullRate = 0.01;
    // Cells of 1 m searched on either side of an object.
    static constexpr int kTrackSearchCells = 3;
    // The tracks are emitted every this many radar cycles.
    static constexpr quint64 kTracksEmitCycles = 20;
    // Length of one smoothing bin and the points a bin needs to count.
    static constexpr int kSmoothBinLength = 5;
    static constexpr int kSmoothMinPoints = 3;

    explicit ObjectsHelper(QObject *parent = nullptr);
    ~ObjectsHelper() override;

    bool isPositionKnown() const { return m_positionKnown; }
    // The tracks being accumulated (not smoothed).
    const QMap<int, QPolygonF> &tracks() const { return m_tracks; }
    int trackCellsCount() const { return int(m_trackCells.size()); }

public slots:
    void setPosition(const RadarPosition &position);
    void setPlayerMode(bool isEnabled);
    void setRadarState(int state);
    void startFilling();
    void setFrameDateTimeUtc(const QDateTime &dateTime);
    void setCycleNumber(qulonglong value);
    void addObject(const RoadObject &object);
    void addRawObject(const RawRoadObject &object);
    void finishFilling();
    void startApplyingRoad(const QRectF &dimensions);
    void setLaneCenterLines(const QMap<int, QPolygonF> &lines);
    void finishApplyingRoad();
    void resetAverageTracks();

signals:
    // One raw point of the frame, in road coordinates when the position is known;
    // otherwise its rangeX and rangeY are NaN (no place on the road).
    void rawRoadObject(const RawRoadObject &object);
    // Ids of the frame's objects in draw order: oncoming (speed X < 0) by
    // ascending range X, then the others by descending range X.
    void sortingFinished(const QVector<quint8> &ids);
    // Lane part number to the smoothed average track.
    void averageTracks(const QMap<int, QPolygonF> &tracks);

private:
    // A point of m_tracks, named by the place of its lane in m_tracks (whose
    // lanes stay the same until the next reset) and its index, so that it
    // stays valid while the track containers are copied or detached.
    struct TrackPointRef
    {
        int slot;
        int index;
    };

    // What the draw order and the track pull need of one object of the frame.
    struct FrameObject
    {
        double rangeX;
        double rangeY;
        QDateTime updated;
        quint8 id;
    };

    void updateAverageTracks();
    // Makes the Y bounds of the cell take in `y`.
    void widenCellRange(size_t cell, double y);
    void emitAverageTracks();

    QRectF m_roadDimensions;
    QMap<int, QPolygonF> m_centerLines;
    QMap<int, QPolygonF> m_tracks;
    std::vector<std::vector<TrackPointRef>> m_trackCells;
    // Per cell of m_trackCells, bounds of the Y of its points (they may be
    // wider than the points are after pulls): a cell whose bounds lie no
    // nearer to an object than the nearest point found so far is passed by.
    struct CellRange
    {
        double minY;
        double maxY;
    };
    std::vector<CellRange> m_trackCellRanges;
    // The points of each track of m_tracks by slot, while the pull runs.
    std::vector<QPointF *> m_trackPoints;
    bool m_playerMode = false;
    bool m_ready = false;
    bool m_working = false;
    RadarPosition m_position;
    bool m_positionKnown = false;
    QDateTime m_frameDateTimeUtc;
    quint64 m_cycleNumber = 0;
    // The frame's objects in arrival order; the three lists are emptied every
    // frame and keep their capacity for the next.
    std::vector<FrameObject> m_objects;
    // Indices into m_objects.
    std::vector<int> m_negativeSpeedObjects;
    std::vector<int> m_otherObjects;
};
