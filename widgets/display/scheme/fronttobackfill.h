#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <vector>

// Fills opaque rectangles into an image front to back: each pixel takes the
// colour of the first rectangle that reaches it, and is left alone by the
// rectangles after it. Drawn so in reverse, rectangles of solid colours give
// the pixels of a painter filling them in order (no antialiasing, no pen),
// while a pixel covered many times is written once. Only the pixels opened
// are filled, and what is left open at last may be copied from another
// picture. The open pixels are kept by squares of the image, and the squares
// with open pixels by a bit each in a set per column of squares: a rectangle
// costs a look at a word for each column of squares it reaches, and a step
// for each of its rows in a square with open pixels, so that long rectangles
// over a few open places stay cheap. The image is a 32-bit RGB32 or
// premultiplied ARGB32 one, which must not be painted on while a fill is
// under way.
class FrontToBackFill
{
public:
    // Side of the squares, px: a row of a square is a 16-bit word.
    static constexpr int kSquareSize = 16;

    // Every pixel closed; null when the image's format is another.
    explicit FrontToBackFill(QImage *image);
    // Starts again on image as a new fill would, keeping its room: only the
    // squares that the fill before opened are closed again.
    void restart(QImage *image);

    bool isNull() const { return m_image == nullptr; }
    // True for the formats a fill writes into.
    static bool fills(QImage::Format format)
    {
        return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    }

    // Opens the pixels of rect (cut to the image).
    void open(const QRect &rect);
    // Fills the open pixels of rect with colour, which must be opaque
    // (QColor::rgba()), and closes them.
    void fill(const QRect &rect, QRgb colour) { fillBackwards(&rect, 1, colour); }
    // Fills rects[count - 1] first, then the ones before it down to
    // rects[0], all with colour.
    void fillBackwards(const QRect *rects, int count, QRgb colour);
    // Copies source's pixels into the pixels left open and closes them:
    // source is an image of the same size and format, as a painter copying it
    // (QPainter::CompositionMode_Source) gives them. False, and nothing done,
    // when it is not.
    bool fillFrom(const QImage &source);
    // True when no pixel of rect is open: filling it changes nothing.
    bool isClosed(const QRect &rect) const;
    // True when no pixel is open: later rectangles change nothing.
    bool isFull() const { return m_open == 0; }

private:
    // The open pixels of a square, a bit a pixel by rows, and their count;
    // the rows with open pixels, and the columns (a bit each), so that most
    // rectangles over its closed pixels are told at one look.
    struct Square
    {
        quint16 rows[kSquareSize] = {};
        quint16 openRows = 0;
        quint16 openColumns = 0;
        int open = 0;
        // Its place in the image's squares, by rows.
        int index = 0;
    };

    // rect cut to the image, its edges included; false when nothing is left.
    bool cut(const QRect &rect, int *left, int *top, int *right, int *bottom) const
    {
        *left = std::max(rect.left(), 0);
        *top = std::max(rect.top(), 0);
        *right = std::min(rect.right(), m_width - 1);
        *bottom = std::min(rect.bottom(), m_height - 1);
        return *left <= *right && *top <= *bottom;
    }
    uchar *bits();
    // Calls visit(row, column) for every square with open pixels among the
    // squares that the pixels left..right, top..bottom reach, until it
    // returns false; false then.
    template <typename Visit>
    bool forOpenSquares(int left, int top, int right, int bottom, Visit visit) const;
    // Fills the open pixels of the square in its columns x0..x1 and rows
    // top..bottom; false once no pixel of the image is open.
    bool fillSquare(int row, int column, int x0, int x1, int top, int bottom, QRgb colour);
    void closeSquare(int row, int column);

    QImage *m_image = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    // Words of a column's set of squares with open pixels, a bit a row.
    int m_rowWords = 0;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    // Per square of the image, by rows: its entry in m_squares, or -1 while
    // none of its pixels is open.
    std::vector<int> m_entries;
    std::vector<Square> m_squares;
    // Per column of squares, m_rowWords words: the rows of its squares with
    // open pixels.
    std::vector<quint64> m_openSquares;
    qint64 m_open = 0;
};
