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

// Takes the next point of a line into its essential points out[0, count):
// a repeat of the last one adds nothing, a point straight on from the last
// two takes the last one's place.
inline void addEssential(QPoint *out, int *count, const QPoint &point)
{
    const int n = *count;
    if (n > 0 && out[n - 1] == point)
        return;
    if (n >= 2 && TrackPainter::straightOn(out[n - 2], out[n - 1], point)) {
        out[n - 1] = point;
        return;
    }
    out[n] = point;
    *count = n + 1;
}

} // namespace

bool TrackPainter::segmentRects(const QPoint &p, const QPoint &q, QVector<QRect> *rects)
{
    const qint64 dx = qint64(q.x()) - p.x();
    const qint64 dy = qint64(q.y()) - p.y();
    if (dx == 0 || dy == 0) {
        rects->append(QRect(QPoint(std::min(p.x(), q.x()) - 1, std::min(p.y(), q.y()) - 1),
                            QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y()))));
        return true;
    }
    if (std::abs(dx) != std::abs(dy) || std::abs(dx) > kMaxDiagonalBlocks)
        return false;
    const QPoint unit(dx > 0 ? 1 : -1, dy > 0 ? 1 : -1);
    for (QPoint point = p; point != q; point += unit)
        rects->append(block(point));
    rects->append(block(q));
    return true;
}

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
        if (!segmentRects(p, q, rects)) {
            if (run.isEmpty())
                run.append(p);
            run.append(q);
            continue;
        }
        if (!run.isEmpty()) {
            slanted->append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        slanted->append(run);
}

QPen TrackPainter::linePen(const QColor &color, int width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QRect TrackPainter::slantedBounds(const QPolygon &polyline)
{
    // The pen reaches a pixel beyond each point; one more for the rounding.
    constexpr int kMargin = kRectPenWidth + 1;
    return polyline.boundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

QVector<QRect> TrackPainter::marks(const QPolygon &track)
{
    QVector<QRect> result;
    if (track.isEmpty())
        return result;
    // The scan runs over every point of a track: each mark merges into the
    // run before it where they touch along one row or one column.
    const QPoint last = track.last();
    QRect run;
    for (const QPoint &point : track) {
        if (point == last)
            continue;
        const QRect mark = markRect(point);
        if (run.isNull()) {
            run = mark;
        } else if (marksMerge(run, mark)) {
            run |= mark;
        } else {
            result.append(run);
            run = mark;
        }
    }
    if (!run.isNull())
        result.append(run);
    return result;
}
