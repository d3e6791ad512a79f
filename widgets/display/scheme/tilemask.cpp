/*
 * Keeps one bit per 16-pixel tile of a picture, with each row of tiles padded to whole 64-bit
 * words, so that marking or testing a rectangle works a word at a time. mark(), touches(),
 * covers() and appendClipped() first turn their rectangle into tile columns and rows through
 * range(), which clips it to the picture. mark() sets bits and drops the cached count; the others
 * only read them. appendRuns() turns each row's bits into rectangles, finding where runs start and
 * end with nextColumn().
 */
#include "tilemask.h"

#include <QtAlgorithms>

#include <algorithm>

namespace {

constexpr int kWordBits = 64;
constexpr int kWordShift = 6;

// Rounds up: 64 columns take one word, 65 take two.
int wordsFor(int columns)
{
    return (columns + kWordBits - 1) >> kWordShift;
}

// The bits of word w of a row that the columns left..right take (some).
Q_ALWAYS_INLINE quint64 columnBits(int w, int left, int right)
{
    // Only called with a w that overlaps left..right, so from <= to and both lie in 0..63. E.g.
    // left 3, right 5, w 0: from 3, to 5, giving bits 3..5, 0x38.
    const int base = w << kWordShift;
    const int from = std::max(left, base) - base;
    const int to = std::min(right, base + kWordBits - 1) - base;
    return (~quint64(0) >> (kWordBits - 1 - to)) & (~quint64(0) << from);
}

// a & b, as QRect::operator& gives it, for a b of a tile's size or more.
Q_ALWAYS_INLINE QRect intersected(const QRect &a, const QRect &b)
{
    // a may have a negative width or height, so its ends are swapped before the overlap test, as
    // QRect::operator& does; b is taken as already normalized.
    if (a.isNull())
        return QRect();
    int l1 = a.left();
    int r1 = a.left();
    if (a.right() - a.left() + 1 < 0)
        l1 = a.right();
    else
        r1 = a.right();
    int t1 = a.top();
    int b1 = a.top();
    if (a.bottom() - a.top() + 1 < 0)
        t1 = a.bottom();
    else
        b1 = a.bottom();
    if (l1 > b.right() || b.left() > r1 || t1 > b.bottom() || b.top() > b1)
        return QRect();
    return QRect(QPoint(std::max(l1, b.left()), std::max(t1, b.top())),
                 QPoint(std::min(r1, b.right()), std::min(b1, b.bottom())));
}

} // namespace

// E.g. a 100x40 picture gives 7 columns, 3 rows and one word per row; the last tiles reach past
// the picture, and m_area keeps its real size for clipping.
TileMask::TileMask(const QSize &size)
    : m_columns((size.width() + kTileSize - 1) / kTileSize),
      m_rows((size.height() + kTileSize - 1) / kTileSize),
      m_rowWords(wordsFor(m_columns)),
      m_area(QPoint(0, 0), size),
      m_words(size_t(m_rowWords) * size_t(m_rows), 0)
{ }

void TileMask::reset(const QSize &size)
{
    m_columns = (size.width() + kTileSize - 1) / kTileSize;
    m_rows = (size.height() + kTileSize - 1) / kTileSize;
    m_rowWords = wordsFor(m_columns);
    m_area = QRect(QPoint(0, 0), size);
    m_words.assign(size_t(m_rowWords) * size_t(m_rows), 0);
    m_count = 0;
}

void TileMask::mark(const QRect &rect)
{
    int left, top, right, bottom;
    if (!range(rect, &left, &top, &right, &bottom))
        return;
    // The cached count is worked out again on the next count().
    m_count = -1;
    const int firstWord = left >> kWordShift;
    const int lastWord = right >> kWordShift;
    quint64 *words = rowWords(top);
    if (firstWord == lastWord) {
        const quint64 bits = columnBits(firstWord, left, right);
        for (int row = top; row <= bottom; ++row, words += m_rowWords)
            words[firstWord] |= bits;
        return;
    }
    for (int row = top; row <= bottom; ++row, words += m_rowWords) {
        for (int w = firstWord; w <= lastWord; ++w)
            words[w] |= columnBits(w, left, right);
    }
}

int TileMask::countMarked() const
{
    int count = 0;
    // Padding bits past the last column are never set, because range() clips to the picture, so
    // they add nothing.
    for (const quint64 word : m_words)
        count += qPopulationCount(word);
    return count;
}

bool TileMask::touches(const QRect &rect) const
{
    int left, top, right, bottom;
    if (!range(rect, &left, &top, &right, &bottom))
        return false;
    const int firstWord = left >> kWordShift;
    const int lastWord = right >> kWordShift;
    const quint64 *words = rowWords(top);
    if (firstWord == lastWord) {
        const quint64 bits = columnBits(firstWord, left, right);
        for (int row = top; row <= bottom; ++row, words += m_rowWords) {
            if (words[firstWord] & bits)
                return true;
        }
        return false;
    }
    for (int row = top; row <= bottom; ++row, words += m_rowWords) {
        for (int w = firstWord; w <= lastWord; ++w) {
            if (words[w] & columnBits(w, left, right))
                return true;
        }
    }
    return false;
}

bool TileMask::covers(const QRect &rect) const
{
    int left, top, right, bottom;
    // A rect outside the picture reaches no tile and so counts as covered.
    if (!range(rect, &left, &top, &right, &bottom))
        return true;
    const int firstWord = left >> kWordShift;
    const int lastWord = right >> kWordShift;
    const quint64 *words = rowWords(top);
    for (int row = top; row <= bottom; ++row, words += m_rowWords) {
        for (int w = firstWord; w <= lastWord; ++w) {
            const quint64 bits = columnBits(w, left, right);
            if ((words[w] & bits) != bits)
                return false;
        }
    }
    return true;
}

inline int TileMask::nextColumn(const quint64 *words, int from, int limit, bool set) const
{
    int w = from >> kWordShift;
    // Looking for an unmarked tile flips the word, so both cases search for a set bit; bits below
    // from are masked off.
    const quint64 flip = set ? 0 : ~quint64(0);
    quint64 word = (words[w] ^ flip) & ~((quint64(1) << (from & (kWordBits - 1))) - 1);
    while (word == 0) {
        ++w;
        // No word past the one holding limit is read; padding bits or columns past limit found in
        // that word are cut to limit + 1 by the min below.
        if (w << kWordShift > limit)
            return limit + 1;
        word = words[w] ^ flip;
    }
    return std::min((w << kWordShift) + int(qCountTrailingZeroBits(word)), limit + 1);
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
    // Clipping to m_area trims the tiles on the last row and column that reach past the picture.
    appendRuns(0, 0, m_columns - 1, m_rows - 1, m_area, &result);
    return result;
}

void TileMask::appendRuns(int left, int top, int right, int bottom, const QRect &clip,
                          QVector<QRect> *runs) const
{
    for (int row = top; row <= bottom; ++row) {
        const quint64 *words = rowWords(row);
        int column = left;
        while (column <= right) {
            const int start = nextColumn(words, column, right, true);
            if (start > right)
                break;
            // A run starting at right ends there without another scan. E.g. marked columns 2..4 in
            // row 1 give start 2, column 5 and the rectangle (32, 16, 48, 16) before clipping.
            column = start < right ? nextColumn(words, start + 1, right, false) : right + 1;
            runs->append(intersected(clip, QRect(start * kTileSize, row * kTileSize,
                                                 (column - start) * kTileSize, kTileSize)));
        }
    }
}
