#include "trackpainter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr int kRectPenWidth = 2;

// The 2 x 2 px that a 2-px pen covers around a pixel step's end.
QRect block(const QPoint &point)
{
    return QRect(point.x() - 1, point.y() - 1, 2, 2);
}

// Takes the next point of a line into its essential points out[0, count):
// a repeat of the last one adds nothing, a point straight on from the last
// two takes the last one's place.
inline void addEssential(QPoint *out, int *count, const QPoint &point)
{
    const int n = *count;
    if (n > 0 && out[n - 1] == point)
        return;
    if (n >= 2) {
        const QPoint a = out[n - 2];
        const QPoint b = out[n - 1];
        const qint64 abx = qint64(b.x()) - a.x();
        const qint64 aby = qint64(b.y()) - a.y();
        const qint64 bcx = qint64(point.x()) - b.x();
        const qint64 bcy = qint64(point.y()) - b.y();
        if (abx * bcy == aby * bcx && abx * bcx + aby * bcy > 0) {
            out[n - 1] = point;
            return;
        }
    }
    out[n] = point;
    *count = n + 1;
}

// The marks of a track's points taken in order, merging each into the run
// before it where they touch along one row or one column; the run is kept
// by its edges (inclusive).
struct MarkRuns
{
    bool running = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    void add(const QPoint &point, QVector<QRect> *result)
    {
        const int markLeft = point.x() - TrackPainter::kMarkOffset;
        const int markTop = point.y() - TrackPainter::kMarkOffset;
        const int markRight = markLeft + TrackPainter::kMarkSize - 1;
        const int markBottom = markTop + TrackPainter::kMarkSize - 1;
        if (running) {
            const bool sameRows = markTop == top && markBottom == bottom;
            const bool sameColumns = markLeft == left && markRight == right;
            const bool touchX = markLeft <= right + 1 && markRight >= left - 1;
            const bool touchY = markTop <= bottom + 1 && markBottom >= top - 1;
            if ((sameRows && touchX) || (sameColumns && touchY)) {
                left = std::min(left, markLeft);
                top = std::min(top, markTop);
                right = std::max(right, markRight);
                bottom = std::max(bottom, markBottom);
                return;
            }
            result->append(QRect(QPoint(left, top), QPoint(right, bottom)));
        }
        running = true;
        left = markLeft;
        top = markTop;
        right = markRight;
        bottom = markBottom;
    }

    // Takes up `run`, the last rectangle of marks made so far, as the run.
    void resume(const QRect &run)
    {
        running = true;
        left = run.left();
        top = run.top();
        right = run.right();
        bottom = run.bottom();
    }

    void finish(QVector<QRect> *result) const
    {
        if (running)
            result->append(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
};

QRect piecesBounds(const TrackPainter::Shape &shape)
{
    QRect bounds;
    for (const QRect &rect : shape.lineRects)
        bounds |= rect;
    for (const QPolygon &polyline : shape.slanted)
        bounds |= TrackPainter::slantedBounds(polyline);
    for (const QRect &rect : shape.marks)
        bounds |= rect;
    return bounds;
}

} // namespace

QPolygon TrackPainter::essentialPoints(const QPolygon &line)
{
    // Runs once a frame over every point of every track: written over the
    // raw arrays, without the containers' checks at each point.
    QPolygon result(line.size());
    QPoint *out = result.data();
    int count = 0;
    for (const QPoint &point : line)
        addEssential(out, &count, point);
    result.resize(count);
    return result;
}

void TrackPainter::drawLine(QPainter &painter, const QPolygon &line, const QColor &color, int width)
{
    const QPolygon points = essentialPoints(line);
    if (width != kRectPenWidth || color.alpha() != 255
        || painter.testRenderHint(QPainter::Antialiasing)) {
        painter.setPen(linePen(color, width));
        painter.drawPolyline(points);
        return;
    }
    QVector<QRect> rects;
    QVector<QPolygon> slanted;
    lineParts(points, &rects, &slanted);
    painter.setPen(Qt::NoPen);
    painter.drawRects(rects);
    painter.setPen(linePen(color, width));
    for (const QPolygon &polyline : qAsConst(slanted))
        painter.drawPolyline(polyline);
}

void TrackPainter::lineParts(const QPolygon &points, QVector<QRect> *rects,
                             QVector<QPolygon> *slanted)
{
    rects->reserve(points.size());
    QPolygon run;
    for (int i = 1; i < points.size(); ++i) {
        const QPoint p = points.at(i - 1);
        const QPoint q = points.at(i);
        const qint64 dx = qint64(q.x()) - p.x();
        const qint64 dy = qint64(q.y()) - p.y();
        const bool axisParallel = dx == 0 || dy == 0;
        const bool diagonal = std::abs(dx) == std::abs(dy) && std::abs(dx) <= kMaxDiagonalBlocks;
        if (!axisParallel && !diagonal) {
            if (run.isEmpty())
                run.append(p);
            run.append(q);
            continue;
        }
        if (!run.isEmpty()) {
            slanted->append(run);
            run.clear();
        }
        if (axisParallel) {
            rects->append(QRect(QPoint(std::min(p.x(), q.x()) - 1, std::min(p.y(), q.y()) - 1),
                                QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y()))));
        } else {
            const QPoint unit(dx > 0 ? 1 : -1, dy > 0 ? 1 : -1);
            for (QPoint point = p; point != q; point += unit)
                rects->append(block(point));
            rects->append(block(q));
        }
    }
    if (!run.isEmpty())
        slanted->append(run);
}

QPen TrackPainter::linePen(const QColor &color, int width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void TrackPainter::setLinePen(QPainter &painter, const QColor &color)
{
    painter.setPen(linePen(color, kRectPenWidth));
}

TrackPainter::Shape TrackPainter::shape(const QPolygon &track)
{
    Shape result;
    if (track.size() < 2)
        return result;
    result.essential = essentialPoints(track);
    lineParts(result.essential, &result.lineRects, &result.slanted);
    result.marks = marks(track);
    result.bounds = piecesBounds(result);
    return result;
}

int TrackPainter::droppedPoints(const QPolygon &before, const QPolygon &after)
{
    // Points are two ints: equal points are equal bytes, which compare far
    // faster.
    const int n = before.size();
    for (int dropped = 0; dropped <= kMaxDroppedPoints && dropped < n; ++dropped) {
        const int kept = n - dropped;
        if (after.size() >= kept
            && std::memcmp(before.constData() + dropped, after.constData(),
                           size_t(kept) * sizeof(QPoint))
                    == 0)
            return dropped;
    }
    return -1;
}

bool TrackPainter::extendShape(const Shape &shape, const QPolygon &before, const QPolygon &after,
                               int dropped, Shape *result)
{
    // Taken up where the pieces of before end: the essential points and the
    // marks are folds over the points in order, whose state is what they
    // made so far.
    const int n = before.size();
    if (shape.essential.isEmpty() || dropped < 0 || dropped > n - 2
        || (dropped == 0 && after.size() <= n))
        return false;
    const QPoint *points = before.constData();
    const int kept = n - dropped;

    // The essential points of the kept points. The fold's first piece runs
    // from the first point along the points that follow straight on, up to
    // the first point that reaches the second essential point. While the
    // points after the dropped ones are still short of it, the kept first
    // point takes the place of the first essential point (it lies on the
    // same piece, so every later decision of the fold stays as it was).
    QPolygon essential = shape.essential;
    if (dropped > 0) {
        if (shape.essential.size() < 2)
            return false;
        const QPoint end = shape.essential.at(1);
        for (int i = 1; i <= dropped; ++i) {
            if (points[i] == end)
                return false;
        }
        essential[0] = points[dropped];
    }
    int count = essential.size();
    essential.resize(count + after.size() - kept);
    QPoint *out = essential.data();
    for (int i = kept; i < after.size(); ++i)
        addEssential(out, &count, after.at(i));
    essential.resize(count);

    Shape extended;
    extended.essential = std::move(essential);
    lineParts(extended.essential, &extended.lineRects, &extended.slanted);
    if (dropped > 0 || !extendMarks(shape.marks, before, after, &extended.marks))
        extended.marks = marks(after);
    extended.bounds = piecesBounds(extended);
    *result = std::move(extended);
    return true;
}

bool TrackPainter::extendMarks(const QVector<QRect> &marks, const QPolygon &before,
                               const QPolygon &after, QVector<QRect> *result)
{
    // The new last point, which has no mark, must not come earlier, and the
    // old one only at the end, where its marks now follow.
    const int n = before.size();
    const QPoint oldLast = before.last();
    const QPoint newLast = after.last();
    const QPoint *points = before.constData();
    int firstOldLast = n - 1;
    for (int i = 0; i < n; ++i) {
        if (points[i] == newLast)
            return false;
        if (points[i] == oldLast && i < firstOldLast)
            firstOldLast = i;
    }
    for (int i = firstOldLast; i < n; ++i) {
        if (points[i] != oldLast)
            return false;
    }
    QVector<QRect> extended;
    extended.reserve(marks.size() + 1);
    MarkRuns runs;
    if (!marks.isEmpty()) {
        std::copy(marks.cbegin(), marks.cend() - 1, std::back_inserter(extended));
        runs.resume(marks.last());
    }
    for (int i = firstOldLast; i < n; ++i)
        runs.add(oldLast, &extended);
    for (int i = n; i < after.size(); ++i) {
        if (after.at(i) != newLast)
            runs.add(after.at(i), &extended);
    }
    runs.finish(&extended);
    *result = std::move(extended);
    return true;
}

QRect TrackPainter::slantedBounds(const QPolygon &polyline)
{
    // The pen reaches a pixel beyond each point; one more for the rounding.
    constexpr int kMargin = kRectPenWidth + 1;
    return polyline.boundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void TrackPainter::drawShape(QPainter &painter, const Shape &shape, const QColor &color)
{
    drawShape(painter, shape, color, [](const QRect &) { return true; });
}

QVector<QRect> TrackPainter::marks(const QPolygon &track)
{
    QVector<QRect> result;
    if (track.isEmpty())
        return result;
    // The scan runs once a frame over every point of every track.
    const QPoint last = track.last();
    MarkRuns runs;
    for (const QPoint &point : track) {
        if (point != last)
            runs.add(point, &result);
    }
    runs.finish(&result);
    return result;
}
