#pragma once

#include "pointcounts.h"
#include "slidingvector.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QVector>

// The pieces of one track of the traffic scheme as TrackPainter::shape makes
// them (the line's rectangles and slanted polylines, the points' marks), kept
// up to date as the track loses its oldest points and gains new ones: a frame
// costs what changed, not what the track holds. The essential points of the
// line, the marks and their runs are folds over the points in order, so the
// back of the track is taken up where the folds stopped and the front is
// folded again only as far as it differs; what cannot be taken up so (a new
// point where the track was before, a dropped point that changes how a long
// piece is drawn) is made anew.
class TrackPieces
{
public:
    // The line rectangles and marks are looked into by runs of this many,
    // counted by absolute index: run c holds the indices [c * kChunk, (c + 1) * kChunk).
    static constexpr int kChunk = 8;

    // Takes the track points[0, count) afresh; first is the absolute index
    // of its oldest point.
    void reset(const QPoint *points, int count, qint64 first);
    // Takes up the track points[0, count) from absolute index first, which
    // is the track before with the points before first gone and those from
    // end() on added. Adds to changed where the pieces draw otherwise than
    // before: the pieces that went or came, and of a piece that changed, the
    // parts it gained or lost. False when it had to make the pieces anew
    // (changed then holds the bounds of the old and the new pieces).
    bool update(const QPoint *points, int count, qint64 first, QVector<QRect> *changed);

    qint64 first() const { return m_points.firstIndex(); }
    qint64 end() const { return m_points.endIndex(); }
    int pointCount() const { return m_points.size(); }

    const SlidingVector<QRect> &lineRects() const { return m_lineRects; }
    const SlidingVector<QPolygon> &slanted() const { return m_slanted; }
    // Per slanted polyline, TrackPainter::slantedBounds.
    const SlidingVector<QRect> &slantedBounds() const { return m_slantedBounds; }
    const SlidingVector<QRect> &marks() const { return m_marks; }
    // Bounds of the runs of kChunk rectangles, by run: the front one of
    // lineChunks() is run lineRects().firstIndex() / kChunk. A run's bounds hold
    // all its rectangles, maybe more after its front ones went.
    const SlidingVector<QRect> &lineChunks() const { return m_lineChunks; }
    const SlidingVector<QRect> &markChunks() const { return m_markChunks; }
    // Holds every pixel that a piece may cover.
    QRect bounds() const { return m_bounds; }

private:
    struct MarkFold;

    void clearPieces(qint64 first);
    bool dropFront(const QPoint &next, QVector<QRect> *changed);
    void appendPoint(const QPoint &point, QVector<QRect> *changed);
    void removeFirstSegment(QVector<QRect> *changed);
    void setSlanted(int index, const QPolygon &run, QVector<QRect> *changed);
    void removeLastSegment(QVector<QRect> *changed);
    void addLastSegment(QVector<QRect> *changed);
    bool extendLastSegment(const QPoint &point, QVector<QRect> *changed);
    void appendMarks(int appended, QVector<QRect> *changed);
    void refoldFrontMarks(qint64 newFirst, QVector<QRect> *changed);
    void remakeMarks(QVector<QRect> *changed);
    void foldMarks(qint64 from, qint64 to, MarkFold *fold) const;
    void updateChunks();
    static void rechunk(const SlidingVector<QRect> &rects, qint64 from,
                        SlidingVector<QRect> *chunks);
    void updateBounds();

    // In the order a frame reads them, so that it reads few cache lines:
    // most frames take up the points only, and every paint looks at the
    // bounds, the rectangles and the runs.
    QRect m_bounds;
    // The track's points, with their absolute indices.
    SlidingVector<QPoint> m_points;
    int m_trailing = 0;
    // Whether the update under way changed a piece.
    bool m_reshaped = false;
    // The absolute index of the point that began each mark.
    SlidingVector<qint64> m_markStarts;
    SlidingVector<QRect> m_marks;
    SlidingVector<QRect> m_markChunks;
    SlidingVector<QRect> m_lineRects;
    SlidingVector<QRect> m_lineChunks;
    SlidingVector<QRect> m_slantedBounds;
    SlidingVector<QPolygon> m_slanted;
    SlidingVector<QPoint> m_essential;
    // Per piece of the line between two essential points, the rectangles
    // it adds (none when it is slanted).
    SlidingVector<int> m_segmentRects;
    // In how many runs of equal points in a row each point occurs; how many
    // points at the back repeat the last one is m_trailing.
    PointCounts m_runs;
    // The lowest absolute indices of rectangles changed at the back since
    // the runs' bounds were worked out.
    qint64 m_lineDirty = 0;
    qint64 m_markDirty = 0;
    // The rectangles of the piece being made, kept with their room.
    QVector<QRect> m_segmentScratch;
};
