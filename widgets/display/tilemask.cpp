/*
 * Keeps one byte per 16-px tile of a picture, set once any marked rectangle reaches that tile, and
 * counts the set tiles. Every method first clips its rect to the picture through range, so pixels
 * outside it are ignored. mark sets tiles; touches and covers test them. appendClipped and rects
 * turn each row's runs of set tiles into rectangles through appendRuns.
 */
#include "tilemask.h"

#include <algorithm>

// Tile counts round up: a width of 100 gives (100 + 15) / 16 = 7 columns, the last one holding
// only px 96 to 99.
TileMask::TileMask(const QSize &size)
    : m_columns((size.width() + kTileSize - 1) / kTileSize),
      m_rows((size.height() + kTileSize - 1) / kTileSize),
      m_area(QPoint(0, 0), size),
      m_tiles(size_t(m_columns) * size_t(m_rows), 0)
{ }

void TileMask::reset(const QSize &size)
{
    m_columns = (size.width() + kTileSize - 1) / kTileSize;
    m_rows = (size.height() + kTileSize - 1) / kTileSize;
    m_area = QRect(QPoint(0, 0), size);
    m_tiles.assign(size_t(m_columns) * size_t(m_rows), 0);
    m_count = 0;
}

void TileMask::mark(const QRect &rect)
{
    int left, top, right, bottom;
    if (!range(rect, &left, &top, &right, &bottom))
        return;
    int marked = 0;
    for (int row = top; row <= bottom; ++row) {
        quint8 *tiles = m_tiles.data() + index(row, 0);
        for (int column = left; column <= right; ++column) {
            // Tiles hold only 0 or 1, so this adds 1 just for a tile not marked before, and
            // m_count stays exact when rects overlap.
            marked += 1 - tiles[column];
            tiles[column] = 1;
        }
    }
    m_count += marked;
}

bool TileMask::touches(const QRect &rect) const
{
    int left, top, right, bottom;
    if (!range(rect, &left, &top, &right, &bottom))
        return false;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (m_tiles[index(row, column)])
                return true;
        }
    }
    return false;
}

bool TileMask::covers(const QRect &rect) const
{
    int left, top, right, bottom;
    // A rect that reaches no tile, being empty or outside the picture, counts as covered.
    if (!range(rect, &left, &top, &right, &bottom))
        return true;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (!m_tiles[index(row, column)])
                return false;
        }
    }
    return true;
}

void TileMask::appendClipped(const QRect &rect, QVector<QRect> *parts) const
{
    int left, top, right, bottom;
    if (range(rect, &left, &top, &right, &bottom))
        appendRuns(left, top, right, bottom, rect, parts);
}

QVector<QRect> TileMask::rects() const
{
    QVector<QRect> result;
    // Clipping to m_area cuts the last tile column and row back to the picture, e.g. to 96..99
    // rather than 96..111.
    appendRuns(0, 0, m_columns - 1, m_rows - 1, m_area, &result);
    return result;
}

void TileMask::appendRuns(int left, int top, int right, int bottom, const QRect &clip,
                          QVector<QRect> *runs) const
{
    for (int row = top; row <= bottom; ++row) {
        const quint8 *tiles = m_tiles.data() + index(row, 0);
        int column = left;
        while (column <= right) {
            if (!tiles[column]) {
                ++column;
                continue;
            }
            const int start = column;
            while (column <= right && tiles[column])
                ++column;
            // Each run becomes one rectangle; clip trims its ends to the requested rect or the
            // picture.
            runs->append(clip
                         & QRect(start * kTileSize, row * kTileSize, (column - start) * kTileSize,
                                 kTileSize));
        }
    }
}
