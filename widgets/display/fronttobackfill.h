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
// are filled. The image is a 32-bit RGB32 or premultiplied ARGB32 one, which
// must not be painted on while a fill is under way.
class FrontToBackFill
{
public:
    // Every pixel closed; null when the image's format is another.
    explicit FrontToBackFill(QImage *image);

    bool isNull() const { return m_image == nullptr; }
    // True for the formats a fill writes into.
    static bool fills(QImage::Format format)
    {
        return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    }

    // Opens the pixels of rect (cut to the image) that were not filled.
    void open(const QRect &rect);
    // Fills the open pixels of rect with colour, which must be opaque
    // (QColor::rgba()), and closes them.
    void fill(const QRect &rect, QRgb colour);
    // True when no pixel of rect is open: filling it changes nothing.
    bool isClosed(const QRect &rect) const;
    // True when no pixel is open: later rectangles change nothing.
    bool isFull() const { return m_open == 0; }

private:
    // rect cut to the image, its edges included; false when nothing is left.
    bool cut(const QRect &rect, int *left, int *top, int *right, int *bottom) const
    {
        *left = std::max(rect.left(), 0);
        *top = std::max(rect.top(), 0);
        *right = std::min(rect.right(), m_width - 1);
        *bottom = std::min(rect.bottom(), m_height - 1);
        return *left <= *right && *top <= *bottom;
    }

    QImage *m_image = nullptr;
    int m_width = 0;
    int m_height = 0;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_wordsPerRow = 0;
    // One bit a pixel, set while closed.
    std::vector<quint64> m_closed;
    qint64 m_open = 0;
};
