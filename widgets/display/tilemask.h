#pragma once

#include <QRect>
#include <QtGlobal>
#include <QSize>
#include <QVector>

#include <algorithm>
#include <vector>

// The square tiles of a picture that an area marks: what needs drawing
// again, with the marked tiles as rectangles.
class TileMask
{
public:
    // Side of the tiles, px.
    static constexpr int kTileSize = 16;

    explicit TileMask(const QSize &size);
    // No tile marked, for a picture of size; keeps its room.
    void reset(const QSize &size);

    void mark(const QRect &rect);

    bool touches(const QRect &rect) const;

    // True when every tile that rect reaches is marked.
    bool covers(const QRect &rect) const;

    // Appends the parts of rect that lie in marked tiles, a rectangle for
    // each run of marked tiles in a row of tiles.
    void appendClipped(const QRect &rect, QVector<QRect> *parts) const;

    int count() const { return m_count; }
    int total() const { return m_columns * m_rows; }

    // The marked tiles as rectangles sorted by rows and, in a row, from left
    // to right, without overlaps (as QRegion::setRects takes them).
    QVector<QRect> rects() const;

private:
    // The tiles that rect reaches; false when it reaches none.
    bool range(const QRect &rect, int *left, int *top, int *right, int *bottom) const
    {
        const int x1 = std::max(rect.left(), 0);
        const int y1 = std::max(rect.top(), 0);
        const int x2 = std::min(rect.right(), m_area.right());
        const int y2 = std::min(rect.bottom(), m_area.bottom());
        if (x1 > x2 || y1 > y2)
            return false;
        *left = x1 / kTileSize;
        *top = y1 / kTileSize;
        *right = x2 / kTileSize;
        *bottom = y2 / kTileSize;
        return true;
    }
    size_t index(int row, int column) const
    {
        return size_t(row) * size_t(m_columns) + size_t(column);
    }
    // Appends a rectangle, cut to clip, for each run of marked tiles in each
    // row of tiles from top to bottom, between the columns left and right.
    void appendRuns(int left, int top, int right, int bottom, const QRect &clip,
                    QVector<QRect> *runs) const;

    int m_columns;
    int m_rows;
    QRect m_area;
    // One byte a tile: the scans read it far faster than packed bits.
    std::vector<quint8> m_tiles;
    int m_count = 0;
};
