/*
 * Keeps a mask of open pixels for a 32-bit image and writes opaque colours only into pixels still
 * open, so rectangles filled last to first each touch only what is still uncovered. The open
 * pixels are held per 16 x 16 square as sixteen 16-bit row masks in m_squares, which m_entries
 * reaches by square index. Each column of squares also has a bit set in m_openSquares marking
 * which of its squares hold an entry. open() sets bits and counts pixels, fillBackwards and
 * fillSquare write colours and clear bits, and fillFrom copies whatever is still open from another
 * image. restart() clears only the squares that were opened, and reallocates the tables only when
 * the image size changes.
 */
#include "fronttobackfill.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kSquareShift = 4;
static_assert(1 << kSquareShift == FrontToBackFill::kSquareSize, "a square's side is 2^shift");
constexpr int kWordBits = 64;
constexpr int kWordShift = 6;

// Bits from..to of a square's row, both included.
quint16 rowBits(int from, int to)
{
    // For to up to 15, 1u << 16 still fits an unsigned. Example: from 2, to 5 gives 0x3F & ~0x3 =
    // 0x3C.
    return quint16(((1u << (to + 1)) - 1) & ~((1u << from) - 1));
}

// Bits from..to of a word, both included.
quint64 wordBits(int from, int to)
{
    // Bit 63 is handled apart because shifting a 64-bit value by 64 is undefined. Example: from 3,
    // to 63 gives ~0 & ~7.
    const quint64 upTo = to == kWordBits - 1 ? ~quint64(0) : (quint64(1) << (to + 1)) - 1;
    return upTo & ~((quint64(1) << from) - 1);
}

// Calls run(start, length) for each run of set bits of bits, from bit 0 up.
template <typename Run> void forRuns(unsigned bits, Run run)
{
    while (bits != 0) {
        const int start = int(qCountTrailingZeroBits(bits));
        const unsigned shifted = bits >> start;
        // The run's length is the count of trailing ones. Example: bits 0b01110110 gives run(1,
        // 2), then run(4, 3). Rows are 16 bits, so length never reaches 32.
        const int length = int(qCountTrailingZeroBits(~shifted));
        run(start, length);
        bits &= ~(((1u << length) - 1) << start);
    }
}

} // namespace

FrontToBackFill::FrontToBackFill(QImage *image)
{
    // m_width and m_height start at 0, so the first non-null image always sizes the tables.
    restart(image);
}

void FrontToBackFill::restart(QImage *image)
{
    // This must run before m_columns changes, because the index is split with the old column
    // count. Only the opened squares are visited, never the whole tables.
    for (const Square &square : m_squares)
        closeSquare(square.index / m_columns, square.index % m_columns);
    m_squares.clear();
    m_open = 0;
    m_bits = nullptr;
    m_stride = 0;
    m_image = nullptr;
    // A null or unsupported image leaves m_open at 0, so every fill and isClosed do nothing.
    if (!image || image->isNull() || !fills(image->format()))
        return;
    m_image = image;
    // With the same size, the tables are all -1 or 0 again after the closing above, and can be
    // reused.
    if (image->width() == m_width && image->height() == m_height)
        return;
    m_width = image->width();
    m_height = image->height();
    // The counts are rounded up. Example: 100 px wide gives 7 columns, and 2000 px high gives 125
    // rows of squares in 2 words.
    m_columns = (m_width + kSquareSize - 1) >> kSquareShift;
    const int rows = (m_height + kSquareSize - 1) >> kSquareShift;
    m_rowWords = (rows + kWordBits - 1) >> kWordShift;
    // m_entries is stored by rows. m_openSquares is stored by columns, so one column's rows of
    // squares sit in m_rowWords consecutive words.
    m_entries.assign(size_t(m_columns) * size_t(rows), -1);
    m_openSquares.assign(size_t(m_columns) * size_t(m_rowWords), 0);
}

uchar *FrontToBackFill::bits()
{
    // Taken once: bits() detaches the image, if it is shared, at the first write.
    if (!m_bits) {
        m_bits = m_image->bits();
        m_stride = m_image->bytesPerLine();
    }
    return m_bits;
}

template <typename Visit>
bool FrontToBackFill::forOpenSquares(int left, int top, int right, int bottom, Visit visit) const
{
    const int firstRow = top >> kSquareShift;
    const int lastRow = bottom >> kSquareShift;
    const int firstColumn = left >> kSquareShift;
    const int lastColumn = right >> kSquareShift;
    for (int word = firstRow >> kWordShift; word <= lastRow >> kWordShift; ++word) {
        const int base = word << kWordShift;
        // Masks the rows of squares in this word's 64. Example: rows 70..200 give bits 6..63 of
        // word 1, all of word 2, and bits 0..8 of word 3.
        const quint64 rows = wordBits(std::max(firstRow, base) - base,
                                      std::min(lastRow, base + kWordBits - 1) - base);
        const quint64 *squares = m_openSquares.data() + word;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            quint64 open = squares[size_t(column) * size_t(m_rowWords)] & rows;
            while (open != 0) {
                const int row = base + int(qCountTrailingZeroBits(open));
                // Clears the lowest set bit. Squares are visited by word, then column, then row
                // going up.
                open &= open - 1;
                if (!visit(row, column))
                    return false;
            }
        }
    }
    return true;
}

void FrontToBackFill::closeSquare(int row, int column)
{
    // The Square itself stays in m_squares with open 0 until restart. A later open() of this
    // square appends a new entry.
    m_entries[size_t(row) * size_t(m_columns) + size_t(column)] = -1;
    m_openSquares[size_t(column) * size_t(m_rowWords) + size_t(row >> kWordShift)] &=
            ~(quint64(1) << (row & (kWordBits - 1)));
}

void FrontToBackFill::open(const QRect &rect)
{
    int left, top, right, bottom;
    if (isNull() || !cut(rect, &left, &top, &right, &bottom))
        return;
    for (int row = top >> kSquareShift; row <= bottom >> kSquareShift; ++row) {
        // Rows of the rect inside this square, from 0 to 15. Example: top 20 and bottom 40 give
        // 4..15 in square row 1 and 0..8 in square row 2.
        const int y0 = std::max(top, row << kSquareShift) & (kSquareSize - 1);
        const int y1 = std::min(bottom, (row << kSquareShift) + kSquareSize - 1) & (kSquareSize - 1);
        for (int column = left >> kSquareShift; column <= right >> kSquareShift; ++column) {
            const int x0 = std::max(left, column << kSquareShift) & (kSquareSize - 1);
            const int x1 =
                    std::min(right, (column << kSquareShift) + kSquareSize - 1) & (kSquareSize - 1);
            const quint16 bits = rowBits(x0, x1);
            const int index = row * m_columns + column;
            int &entry = m_entries[size_t(index)];
            // An entry is made and the column bit is set together, so a square's bit is set
            // exactly when its entry is not negative.
            if (entry < 0) {
                entry = int(m_squares.size());
                m_squares.emplace_back();
                m_squares.back().index = index;
                m_openSquares[size_t(column) * size_t(m_rowWords) + size_t(row >> kWordShift)] |=
                        quint64(1) << (row & (kWordBits - 1));
            }
            Square &square = m_squares[size_t(entry)];
            for (int y = y0; y <= y1; ++y) {
                // Counts only pixels not open before, so opening again does not count twice. The
                // popcount is skipped when none was open.
                const int opened = (square.rows[y] & bits) == 0
                        ? x1 - x0 + 1
                        : qPopulationCount(quint16(bits & ~square.rows[y]));
                square.rows[y] |= bits;
                square.open += opened;
                m_open += opened;
            }
            square.openRows |= rowBits(y0, y1);
            square.openColumns |= bits;
        }
    }
}

bool FrontToBackFill::isClosed(const QRect &rect) const
{
    int left, top, right, bottom;
    // A rect that misses the image has no open pixel.
    if (m_open == 0 || !cut(rect, &left, &top, &right, &bottom))
        return true;
    return forOpenSquares(left, top, right, bottom, [&](int row, int column) {
        const Square &square =
                m_squares[size_t(m_entries[size_t(row) * size_t(m_columns) + size_t(column)])];
        const int x = column << kSquareShift;
        const int y = row << kSquareShift;
        const quint16 columns =
                rowBits(std::max(left, x) - x, std::min(right, x + kSquareSize - 1) - x);
        // openColumns rejects most squares without reading their rows.
        if ((square.openColumns & columns) == 0)
            return true;
        unsigned rows = square.openRows
                & rowBits(std::max(top, y) - y, std::min(bottom, y + kSquareSize - 1) - y);
        for (; rows != 0; rows &= rows - 1) {
            if (square.rows[qCountTrailingZeroBits(rows)] & columns)
                return false;
        }
        return true;
    });
}

void FrontToBackFill::fillBackwards(const QRect *rects, int count, QRgb colour)
{
    // Written out, not through forOpenSquares (which costs some 5 % more
    // here): most rectangles reach no open square, and the loop over them is
    // the fill's main cost.
    const quint64 *openSquares = m_openSquares.data();
    const size_t rowWords = size_t(m_rowWords);
    // Stops as soon as the last pixel is closed.
    for (int i = count - 1; i >= 0 && m_open != 0; --i) {
        int left, top, right, bottom;
        if (!cut(rects[i], &left, &top, &right, &bottom))
            continue;
        const int firstRow = top >> kSquareShift;
        const int lastRow = bottom >> kSquareShift;
        for (int word = firstRow >> kWordShift; word <= lastRow >> kWordShift; ++word) {
            const int base = word << kWordShift;
            const quint64 rows = wordBits(std::max(firstRow, base) - base,
                                          std::min(lastRow, base + kWordBits - 1) - base);
            for (int column = left >> kSquareShift; column <= right >> kSquareShift; ++column) {
                // The word is read once per column. Squares closed by fillSquare during this walk
                // are not visited again for this rect.
                quint64 open = openSquares[size_t(column) * rowWords + size_t(word)] & rows;
                while (open != 0) {
                    const int row = base + int(qCountTrailingZeroBits(open));
                    open &= open - 1;
                    const int x = column << kSquareShift;
                    const int y = row << kSquareShift;
                    // A false result means no pixel is open anywhere, so the remaining rects are
                    // skipped.
                    if (!fillSquare(row, column, std::max(left, x) - x,
                                    std::min(right, x + kSquareSize - 1) - x, std::max(top, y) - y,
                                    std::min(bottom, y + kSquareSize - 1) - y, colour))
                        return;
                }
            }
        }
    }
}

bool FrontToBackFill::fillSquare(int row, int column, int x0, int x1, int top, int bottom,
                                 QRgb colour)
{
    // The entry is not negative here, because only squares whose bit is set are visited.
    Square &square = m_squares[size_t(m_entries[size_t(row) * size_t(m_columns) + size_t(column)])];
    const quint16 columns = rowBits(x0, x1);
    if ((square.openColumns & columns) == 0)
        return true;
    unsigned rows = square.openRows & rowBits(top, bottom);
    if (rows == 0)
        return true;
    // bits() is reached only once something is about to be written, so the image is not detached
    // while nothing is filled.
    uchar *line = bits() + qsizetype(row << kSquareShift) * m_stride;
    // Each pixel is 4 bytes, since both formats that fills() accepts are 32-bit.
    QRgb *const origin = reinterpret_cast<QRgb *>(line) + (column << kSquareShift);
    int filled = 0;
    for (; rows != 0; rows &= rows - 1) {
        const int i = int(qCountTrailingZeroBits(rows));
        const unsigned lit = square.rows[i] & columns;
        if (lit == 0)
            continue;
        // The pixels written are closed at once, and a row with nothing left drops out of
        // openRows.
        square.rows[i] &= quint16(~lit);
        if (square.rows[i] == 0)
            square.openRows &= quint16(~(1u << i));
        QRgb *pixels = reinterpret_cast<QRgb *>(reinterpret_cast<uchar *>(origin) + i * m_stride);
        if (lit == columns) {
            std::fill(pixels + x0, pixels + x1 + 1, colour);
            filled += x1 - x0 + 1;
            continue;
        }
        // Example: columns 2..9 with open bits 2..4 and 7..9 give fills of (2, 3) and (7, 3).
        forRuns(lit, [&](int start, int length) {
            std::fill(pixels + start, pixels + start + length, colour);
            filled += length;
        });
    }
    // The row and column masks can both match while no single row holds an open pixel in these
    // columns.
    if (filled == 0)
        return true;
    square.open -= filled;
    m_open -= filled;
    if (square.open == 0) {
        closeSquare(row, column);
        // A false result stops fillBackwards once the image is full.
        return m_open != 0;
    }
    // The columns filled may have closed.
    quint16 open = 0;
    // Rebuilt as the union of the rows still open, because a filled column may stay open in rows
    // outside this rect.
    for (unsigned left = square.openRows; left != 0; left &= left - 1)
        open |= square.rows[qCountTrailingZeroBits(left)];
    square.openColumns = open;
    return true;
}

bool FrontToBackFill::fillFrom(const QImage &source)
{
    // On false, the open pixels are left as they were.
    if (isNull() || source.size() != m_image->size() || source.format() != m_image->format())
        return false;
    if (m_open == 0)
        return true;
    const uchar *sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    for (Square &square : m_squares) {
        // Skips entries whose square closed earlier, including squares that were later opened
        // again under a new entry.
        if (square.open == 0)
            continue;
        const int row = square.index / m_columns;
        const int column = square.index % m_columns;
        const int x = column << kSquareShift;
        const int top = row << kSquareShift;
        for (int y = 0; y < kSquareSize; ++y) {
            if (square.rows[y] == 0)
                continue;
            QRgb *to = reinterpret_cast<QRgb *>(bits() + qsizetype(top + y) * m_stride) + x;
            const QRgb *from =
                    reinterpret_cast<const QRgb *>(sourceBits + qsizetype(top + y) * sourceStride)
                    + x;
            forRuns(square.rows[y], [&](int start, int length) {
                // Only the open runs are copied. Pixels already filled keep their colour.
                std::memcpy(to + start, from + start, size_t(length) * sizeof(QRgb));
            });
            square.rows[y] = 0;
        }
        square.open = 0;
        square.openRows = 0;
        square.openColumns = 0;
        // After this loop every square is closed and m_open matches, so a later open() starts
        // again from new entries.
        closeSquare(row, column);
    }
    m_open = 0;
    return true;
}
