#include "trackpainter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kRectPenWidth = 2;

// The 2 x 2 px that a 2-px pen covers around a pixel step's end.
QRect block(const QPoint &point)
{
    return QRect(point.x() - 1, point.y() - 1, 2, 2);
}

} // namespace

QPolygon TrackPainter::essentialPoints(const QPolygon &line)
{
    // Runs once a frame over every point of every track: written over the
    // raw arrays, without the containers' checks at each point.
    QPolygon result(line.size());
    QPoint *out = result.data();
    int count = 0;
    for (const QPoint &point : line) {
        if (count > 0 && out[count - 1] == point)
            continue;
        if (count >= 2) {
            const QPoint a = out[count - 2];
            const QPoint b = out[count - 1];
            const qint64 abx = qint64(b.x()) - a.x();
            const qint64 aby = qint64(b.y()) - a.y();
            const qint64 bcx = qint64(point.x()) - b.x();
            const qint64 bcy = qint64(point.y()) - b.y();
            if (abx * bcy == aby * bcx && abx * bcx + aby * bcy > 0) {
                out[count - 1] = point;
                continue;
            }
        }
        out[count++] = point;
    }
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
    lineParts(essentialPoints(track), &result.lineRects, &result.slanted);
    result.marks = marks(track);
    for (const QRect &rect : qAsConst(result.lineRects))
        result.bounds |= rect;
    for (const QPolygon &polyline : qAsConst(result.slanted))
        result.bounds |= slantedBounds(polyline);
    for (const QRect &rect : qAsConst(result.marks))
        result.bounds |= rect;
    return result;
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
    // The run being merged, by its edges (inclusive): the scan runs once a
    // frame over every point of every track.
    const QPoint last = track.last();
    bool running = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    for (const QPoint &point : track) {
        if (point == last)
            continue;
        const int markLeft = point.x() - kMarkOffset;
        const int markTop = point.y() - kMarkOffset;
        const int markRight = markLeft + kMarkSize - 1;
        const int markBottom = markTop + kMarkSize - 1;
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
                continue;
            }
            result.append(QRect(QPoint(left, top), QPoint(right, bottom)));
        }
        running = true;
        left = markLeft;
        top = markTop;
        right = markRight;
        bottom = markBottom;
    }
    if (running)
        result.append(QRect(QPoint(left, top), QPoint(right, bottom)));
    return result;
}
