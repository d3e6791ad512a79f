#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QVector>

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
    // The most oldest points that droppedPoints looks for.
    static constexpr int kMaxDroppedPoints = 8;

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

    // The pieces of an opaque 2-px track with its marks, as drawLine and
    // marks draw them: rectangles filled without a pen, slanted polylines
    // outlined by the pen. In one colour and without antialiasing each piece
    // covers its own pixels whatever else is drawn, so drawing only the
    // pieces that reach an area, clipped to it, gives there the pixels of
    // drawing the whole track.
    struct Shape
    {
        // The track's essential points, of which the line pieces are made.
        QPolygon essential;
        QVector<QRect> lineRects;
        QVector<QPolygon> slanted;
        QVector<QRect> marks;
        // Every pixel that a piece may cover.
        QRect bounds;
    };
    static Shape shape(const QPolygon &track);
    // How many of before's oldest points after lacks, where after is the
    // rest of before with points appended, if any: the fewest such, up to
    // kMaxDroppedPoints and fewer than before has; -1 for any other track.
    static int droppedPoints(const QPolygon &before, const QPolygon &after);
    // The shape of after, which is before with points appended or a few
    // oldest points dropped (`dropped`, as droppedPoints gives it) or both,
    // taken up from shape, before's, without going over before's points
    // again but for a scan (and for the marks of a track that lost points,
    // which are made anew). False (result untouched) when after is not such
    // a track, or when its dropped points leave the first straight piece of
    // the line: then shape(after).
    static bool extendShape(const Shape &shape, const QPolygon &before, const QPolygon &after,
                            int dropped, Shape *result);
    // The pixels that a slanted polyline of the 2-px pen may cover.
    static QRect slantedBounds(const QPolygon &polyline);
    // Draws the pieces for which drawn returns true (all without a filter),
    // in the order drawLine and marks draw them. Changes the pen and the brush.
    template <typename Filter>
    static void drawShape(QPainter &painter, const Shape &shape, const QColor &color, Filter drawn);
    static void drawShape(QPainter &painter, const Shape &shape, const QColor &color);
    // The pen of a track's line, solid with square caps and bevel joins.
    static QPen linePen(const QColor &color, int width);

private:
    // The marks of after, before grown, from those of before (marks), when
    // its last point comes nowhere else; false otherwise.
    static bool extendMarks(const QVector<QRect> &marks, const QPolygon &before,
                            const QPolygon &after, QVector<QRect> *result);
    static void lineParts(const QPolygon &points, QVector<QRect> *rects,
                          QVector<QPolygon> *slanted);
    static void setLinePen(QPainter &painter, const QColor &color);
};

template <typename Filter>
void TrackPainter::drawShape(QPainter &painter, const Shape &shape, const QColor &color,
                             Filter drawn)
{
    painter.setBrush(color);
    QVector<QRect> rects;
    for (const QRect &rect : shape.lineRects) {
        if (drawn(rect))
            rects.append(rect);
    }
    painter.setPen(Qt::NoPen);
    painter.drawRects(rects);
    bool penSet = false;
    for (const QPolygon &polyline : shape.slanted) {
        if (!drawn(slantedBounds(polyline)))
            continue;
        if (!penSet) {
            setLinePen(painter, color);
            penSet = true;
        }
        painter.drawPolyline(polyline);
    }
    rects.clear();
    for (const QRect &rect : shape.marks) {
        if (drawn(rect))
            rects.append(rect);
    }
    painter.setPen(Qt::NoPen);
    painter.drawRects(rects);
}
