/*
 * FrontToBackFill keeps one bit a pixel, set while closed. open clears bits, and fill writes the
 * colour only into open pixels and sets their bits again, so a pixel takes the first colour that
 * reaches it. m_open counts the open pixels, which lets fill and isClosed return at once when
 * nothing is open.
 */
#include "fronttobackfill.h"

#include <QtAlgorithms>

#include <algorithm>

namespace {

constexpr int kWordBits = 64;
constexpr int kWordShift = 6;

// Bits from..to of a word, both included.
quint64 bitRange(int from, int to)
{
    // Bit 63 is special-cased because shifting by 64 is undefined; for 3..5, upTo is 0b111111 and
    // the result is 0b111000.
    const quint64 upTo = to == kWordBits - 1 ? ~quint64(0) : (quint64(1) << (to + 1)) - 1;
    return upTo & ~((quint64(1) << from) - 1);
}

// The bits of the columns left..right (both included) that lie in word.
quint64 wordBits(int word, int left, int right)
{
    const int base = word * kWordBits;
    // Worked example: word 1 with columns 70..200 gives base 64 and bits 6..63.
    return bitRange(std::max(left, base) - base, std::min(right, base + kWordBits - 1) - base);
}

} // namespace

FrontToBackFill::FrontToBackFill(QImage *image)
{
    if (!image || image->isNull() || !fills(image->format()))
        return;
    m_image = image;
    m_width = image->width();
    m_height = image->height();
    // Rounded up: a width of 100 takes 2 words, whose bits past column 99 stay closed, since cut
    // never reaches them.
    m_wordsPerRow = (m_width + kWordBits - 1) / kWordBits;
    m_closed.assign(size_t(m_wordsPerRow) * size_t(m_height), ~quint64(0));
}

void FrontToBackFill::open(const QRect &rect)
{
    int left, top, right, bottom;
    if (isNull() || !cut(rect, &left, &top, &right, &bottom))
        return;
    for (int y = top; y <= bottom; ++y) {
        quint64 *row = m_closed.data() + size_t(y) * size_t(m_wordsPerRow);
        for (int word = left >> kWordShift; word <= right >> kWordShift; ++word) {
            const quint64 bits = wordBits(word, left, right);
            // Only bits that were closed are counted, so opening a pixel twice counts once.
            m_open += qPopulationCount(row[word] & bits);
            row[word] &= ~bits;
        }
    }
}

bool FrontToBackFill::isClosed(const QRect &rect) const
{
    int left, top, right, bottom;
    // Nothing open, or rect outside the image: closed.
    if (m_open == 0 || !cut(rect, &left, &top, &right, &bottom))
        return true;
    for (int y = top; y <= bottom; ++y) {
        const quint64 *row = m_closed.data() + size_t(y) * size_t(m_wordsPerRow);
        for (int word = left >> kWordShift; word <= right >> kWordShift; ++word) {
            const quint64 bits = wordBits(word, left, right);
            if ((row[word] & bits) != bits)
                return false;
        }
    }
    return true;
}

void FrontToBackFill::fill(const QRect &rect, QRgb colour)
{
    // Nothing is open in a null fill.
    int left, top, right, bottom;
    if (m_open == 0 || !cut(rect, &left, &top, &right, &bottom))
        return;
    // Taken once: bits() detaches the image, if it is shared, at the first fill.
    if (!m_bits) {
        m_bits = m_image->bits();
        m_stride = m_image->bytesPerLine();
    }
    // Words outer and rows inner: the column span and the mask stay fixed down each row.
    for (int word = left >> kWordShift; word <= right >> kWordShift; ++word) {
        const int base = word * kWordBits;
        const int from = std::max(left, base);
        const int to = std::min(right, base + kWordBits - 1);
        const quint64 bits = wordBits(word, left, right);
        quint64 *closed = m_closed.data() + size_t(top) * size_t(m_wordsPerRow) + size_t(word);
        uchar *line = m_bits + qsizetype(top) * m_stride;
        for (int y = top; y <= bottom; ++y, closed += m_wordsPerRow, line += m_stride) {
            quint64 open = ~*closed & bits;
            if (open == 0)
                continue;
            *closed |= open;
            QRgb *pixels = reinterpret_cast<QRgb *>(line) + base;
            // The whole span is open: one fill.
            if (open == bits) {
                std::fill(pixels + (from - base), pixels + (to - base) + 1, colour);
                m_open -= to - from + 1;
                continue;
            }
            while (open != 0) {
                // Runs of open bits: for 0b01110100, start 2 and length 1, then start 4 and length
                // 3.
                const int start = int(qCountTrailingZeroBits(open));
                const quint64 shifted = open >> start;
                // All ones after the shift means the run reaches bit 63.
                const int length = ~shifted == 0 ? kWordBits - start
                                                 : int(qCountTrailingZeroBits(~shifted));
                std::fill(pixels + start, pixels + start + length, colour);
                m_open -= length;
                // A length of 64 happens only from bit 0, where the shift would be undefined.
                open &= length == kWordBits ? 0 : ~(((quint64(1) << length) - 1) << start);
            }
        }
        // Every pixel is closed, so the remaining words have nothing to fill.
        if (m_open == 0)
            return;
    }
}
