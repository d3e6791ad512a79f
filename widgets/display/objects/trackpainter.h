#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QVector>

#include <algorithm>

// Draws the traffic scheme's tracks fast: a track of up to a thousand points
// is mostly short axis-parallel and diagonal pixel steps, which the painter
// fills far faster as rectangles than it outlines with a wide pen.
class TrackPainter
{
public:
    // Side of the filled block that a track point's mark covers, and the
    // offset of its corner from the point: a 3 x 3 px rectangle ending at the
    // point, framed by a 1-px pen and filled in the same colour.
    static constexpr int kMarkSize = 4;
    static constexpr int kMarkOffset = 2;
    // Longest 45-degree segment drawn as blocks, px.
    static constexpr int kMaxDiagonalBlocks = 64;

    // The points of a polyline without those that change nothing of its
    // outline: repeats of the previous point and points on the straight line
    // between their neighbours, in between them.
    static QPolygon essentialPoints(const QPolygon &line);

    // The polyline with a solid square-cap pen of the given width. A 2-px
    // opaque line (no antialiasing) has its axis-parallel and 45-degree
    // segments drawn as the rectangles the pen covers, in one drawRects call;
    // the other segments, and translucent lines, whose overlapping pieces
    // would blend twice, are outlined by the pen. At a sharp reversal a
    // rectangle may cover a pixel that the pen's bevel join leaves out.
    // Changes the painter's pen; the brush must be the line's colour.
    static void drawLine(QPainter &painter, const QPolygon &line, const QColor &color, int width);

    // The marks of every point that differs from the last one, as filled
    // rectangles; touching or overlapping marks along one row or one column
    // merge into one rectangle covering the same pixels.
    static QVector<QRect> marks(const QPolygon &track);

    // The mark of a point, and whether it merges into the run of marks
    // before it.
    // Inline: the tracks' folds call them for every point they take.
    static QRect markRect(const QPoint &point)
    {
        return QRect(point.x() - kMarkOffset, point.y() - kMarkOffset, kMarkSize, kMarkSize);
    }
    static bool marksMerge(const QRect &run, const QRect &mark)
    {
        const bool sameRows = mark.top() == run.top() && mark.bottom() == run.bottom();
        const bool sameColumns = mark.left() == run.left() && mark.right() == run.right();
        const bool touchX = mark.left() <= run.right() + 1 && mark.right() >= run.left() - 1;
        const bool touchY = mark.top() <= run.bottom() + 1 && mark.bottom() >= run.top() - 1;
        return (sameRows && touchX) || (sameColumns && touchY);
    }
    // a | b, as QRect::operator| gives it for marks and the bounds of
    // tracks, none of which is wider or higher than empty the wrong way
    // round: written out, without the call and the normalising of both.
    static QRect united(const QRect &a, const QRect &b)
    {
        if (a.isNull())
            return b;
        if (b.isNull())
            return a;
        return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                     QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
    }
    // Whether a line's point goes on straight from a through b, so that it
    // takes b's place among the essential points.
    static bool straightOn(const QPoint &a, const QPoint &b, const QPoint &point)
    {
        const qint64 abx = qint64(b.x()) - a.x();
        const qint64 aby = qint64(b.y()) - a.y();
        const qint64 bcx = qint64(point.x()) - b.x();
        const qint64 bcy = qint64(point.y()) - b.y();
        return abx * bcy == aby * bcx && abx * bcx + aby * bcy > 0;
    }
    // Appends the rectangles of the 2-px line's piece from p to q when it is
    // axis-parallel or a 45-degree step of at most kMaxDiagonalBlocks;
    // false (nothing appended) for a slanted piece, which the pen outlines.
    static bool segmentRects(const QPoint &p, const QPoint &q, QVector<QRect> *rects);
    // The pixels that a slanted polyline of the 2-px pen may cover.
    static QRect slantedBounds(const QPolygon &polyline);
    // The pen of a track's line, solid with square caps and bevel joins.
    static QPen linePen(const QColor &color, int width);

private:
    static void lineParts(const QPolygon &points, QVector<QRect> *rects,
                          QVector<QPolygon> *slanted);
};
