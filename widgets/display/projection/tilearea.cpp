#include "tilearea.h"

#include <QVector>

#include <algorithm>

namespace {

// A region of many rectangles costs more to clip every drawing to, to clear and to copy to
// the screen than the squares between them: the squares are repainted as their bounds while
// those are at most this many times larger.
constexpr qint64 kMaxBoundsGrowth = 2;

} // namespace

void TileArea::reset(const QSize &size)
{
    m_size = size.expandedTo(QSize(0, 0));
    m_columns = (m_size.width() + kTileSide - 1) / kTileSide;
    m_rows = (m_size.height() + kTileSide - 1) / kTileSide;
    m_tiles.assign(std::size_t(m_columns) * std::size_t(m_rows), 0);
    m_marked = 0;
    m_whole = false;
}

void TileArea::markAll()
{
    m_whole = true;
}

void TileArea::mark(const QRect &rect)
{
    if (m_whole || rect.isEmpty())
        return;
    const QRect area = rect & QRect(QPoint(0, 0), m_size);
    if (area.isEmpty())
        return;
    const int left = area.left() / kTileSide;
    const int right = area.right() / kTileSide;
    for (int row = area.top() / kTileSide; row <= area.bottom() / kTileSide; ++row) {
        quint8 *tile = &m_tiles[std::size_t(row) * std::size_t(m_columns) + std::size_t(left)];
        for (int column = left; column <= right; ++column, ++tile) {
            m_marked += *tile == 0;
            *tile = 1;
        }
    }
}

QRegion TileArea::region() const
{
    const QRect picture(QPoint(0, 0), m_size);
    if (m_whole)
        return QRegion(picture);
    QVector<QRect> rects;
    QRect bounds;
    for (int row = 0; row < m_rows; ++row) {
        const quint8 *tiles = &m_tiles[std::size_t(row) * std::size_t(m_columns)];
        for (int column = 0; column < m_columns;) {
            if (!tiles[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < m_columns && tiles[column])
                ++column;
            const QRect run = QRect(first * kTileSide, row * kTileSide,
                                    (column - first) * kTileSide, kTileSide)
                    & picture;
            rects.append(run);
            bounds |= run;
        }
    }
    if (rects.isEmpty())
        return QRegion();
    const qint64 tiled = qint64(m_marked) * kTileSide * kTileSide;
    if (rects.size() == 1 || qint64(bounds.width()) * bounds.height() <= kMaxBoundsGrowth * tiled)
        return QRegion(bounds);
    // Runs of a row share its top and height and neither overlap nor touch, rows come in
    // order: what QRegion::setRects takes.
    QRegion region;
    region.setRects(rects.constData(), rects.size());
    return region;
}
