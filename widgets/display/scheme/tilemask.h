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

    int count() const
    {
        if (m_count < 0)
            m_count = countMarked();
        return m_count;
    }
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
    const quint64 *rowWords(int row) const { return m_words.data() + size_t(row) * size_t(m_rowWords); }
    quint64 *rowWords(int row) { return m_words.data() + size_t(row) * size_t(m_rowWords); }
    // The first column from `from` on, up to limit, whose tile is marked
    // (set) or not; limit + 1 when there is none.
    int nextColumn(const quint64 *words, int from, int limit, bool set) const;
    int countMarked() const;
    // Appends a rectangle, cut to clip, for each run of marked tiles in each
    // row of tiles from top to bottom, between the columns left and right.
    void appendRuns(int left, int top, int right, int bottom, const QRect &clip,
                    QVector<QRect> *runs) const;

    int m_columns;
    int m_rows;
    // Words of a row of tiles.
    int m_rowWords;
    QRect m_area;
    // A bit a tile, by rows of tiles: a rectangle marks, or is looked for,
    // a word at a time in each row it reaches, not a tile at a time.
    std::vector<quint64> m_words;
    // The marked tiles, counted when asked for (-1 until then).
    mutable int m_count = 0;
};
