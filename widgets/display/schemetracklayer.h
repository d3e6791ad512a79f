#pragma once

#include "tilemask.h"
#include "trackpainter.h"

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QVector>

class QPainter;

// The current tracks of the traffic scheme as they are drawn into its cached
// frame picture, over the layers beneath them. A new set of tracks redraws
// only where the picture can change: where a piece of a track was added or
// removed (its end points move, its oldest point goes) and where two tracks
// that overlap changed places in the draw order. There the layers beneath
// are copied again and every track piece that reaches the area is drawn
// again, clipped to it, in draw order; everywhere else the pixels stay as
// they are.
class SchemeTrackLayer
{
public:
    // Side of the squares in which changed areas are redrawn, px.
    static constexpr int kTileSize = TileMask::kTileSize;
    // Line rectangles and marks are looked into by runs of this many.
    static constexpr int kChunk = 32;

    // The tracks to show, in draw order, with their colours; tracks of fewer
    // than two points and ids without a track show nothing.
    void setTracks(const QVector<quint8> &order, const QMap<quint8, QPolygon> &tracks,
                   const QVector<QColor> &colors);
    // Forgets what the picture holds: the next paint draws it whole.
    void invalidate();
    // The areas of a picture of size that the next paint will draw (the
    // whole picture when it will draw it whole), worked out once until the
    // tracks change.
    const QVector<QRect> &plan(const QSize &size, bool full);
    // Brings picture up to date with the tracks over underlay, which must
    // have the picture's size and be opaque. With full, or after invalidate,
    // the whole picture is drawn.
    void paint(QPixmap &picture, const QPixmap &underlay, bool full);

    // The areas that the last paint drew (the whole picture after a full
    // one), for tests and benchmarks.
    const QVector<QRect> &lastPaintedAreas() const { return m_lastPainted; }

private:
    struct Track
    {
        quint8 id = 0;
        QColor color;
        QPolygon points;
        TrackPainter::Shape shape;
        // Bounds of each run of kChunk consecutive line rectangles and marks:
        // a repaint of a few areas skips the runs that reach none of them.
        QVector<QRect> lineChunks;
        QVector<QRect> markChunks;
    };
    static QVector<QRect> chunkBounds(const QVector<QRect> &rects);

    QVector<QRect> changedAreas() const;
    void drawAll(QPainter &painter) const;

    QVector<Track> m_drawn;
    QVector<Track> m_next;
    bool m_valid = false;
    QVector<QRect> m_lastPainted;
    // What the next paint draws, once worked out.
    bool m_planned = false;
    bool m_plannedWhole = false;
    QSize m_plannedSize;
    QVector<QRect> m_plannedAreas;
};
