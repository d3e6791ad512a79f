#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

// The part of a picture to repaint, as the squares of a grid over the picture that the
// changes reach: marking costs the same however many changes a frame brings, and the
// repaint gets a region of a few rectangles, each a run of squares in a row of them, or
// their bounds where the squares fill most of those.
class TileArea
{
public:
    // Side of the squares, px.
    static constexpr int kTileSide = 16;

    // Nothing marked, over a picture of size.
    void reset(const QSize &size);
    QSize size() const { return m_size; }

    // Marks the squares that rect reaches.
    void mark(const QRect &rect);
    // Marks the whole picture.
    void markAll();

    bool isEmpty() const { return !m_whole && m_marked == 0; }
    bool isWhole() const { return m_whole; }

    // The marked part of the picture, at least what the marks reached.
    QRegion region() const;

private:
    QSize m_size;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<quint8> m_tiles;
    int m_marked = 0;
    bool m_whole = false;
};
