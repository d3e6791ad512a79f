#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>

class QImage;
class QPainter;

// The pixels a painter paints on, for copying premultiplied pictures over
// them as QPainter::drawImage does, without its cost per call: written
// straight when the painter is Qt's raster engine on an RGB32 or
// premultiplied ARGB32 image, moved by whole pixels only, fully opaque and
// composing source over, its clip known; drawn with the painter otherwise.
// Straight, every pixel is blended by the same rule as Qt's, in integers:
// each channel d of the pixel below becomes s + d * (255 - alpha) / 255,
// rounded as Qt rounds it; a fully transparent pixel leaves it, a fully
// opaque one replaces it.
class SpriteCanvas
{
public:
    // clip: the rectangle, in the painter's coordinates, that the painter
    // was last clipped to with setClipRect (replacing any clip before), or
    // a null rectangle for a painter that does not clip. The painter's
    // state is taken as it is now: the canvas is made again after it
    // changes.
    SpriteCanvas(QPainter &painter, const QRect &clip);

    // A premultiplied ARGB32 picture as the canvas reads it, taken once
    // from its image: its pixels, which it points into as long as the image
    // is kept unchanged, and its size. Copied through it, the pixels are
    // read without reading the image again.
    struct Picture
    {
        const uchar *bits = nullptr;
        qsizetype bytesPerLine = 0;
        int width = 0;
        int height = 0;
        bool isNull() const { return bits == nullptr; }
    };

    // The picture of image; null for an image that is not premultiplied
    // ARGB32 (copied through the painter) or is null.
    static Picture picture(const QImage &image);

    // Copies image with its top left at point (the painter's coordinates)
    // as painter.drawImage(point, image) does.
    void drawImage(const QPoint &point, const QImage &image);

    // The same with picture, that of image (or null).
    void drawPicture(const QPoint &point, const QImage &image, const Picture &picture);

    // Whether pictures are written straight.
    bool isDirect() const { return m_bits != nullptr; }

    // Turns the straight writing off for the canvases made later (the
    // reference they are compared with); on by default.
    static void setDirectEnabled(bool enabled);

    // Off, pixels are blended one at a time, never eight together as the
    // processor may allow; the pixels are the same. On by default.
    static void setVectorsEnabled(bool enabled);

    // Blends the rows of width pixels of source, premultiplied ARGB32 at
    // sourceLine bytes from one to the next, over those of target, as the
    // canvas does.
    static void blendRows(uchar *target, qsizetype targetLine, const uchar *source,
                          qsizetype sourceLine, int width, int height);

private:
    QPainter &m_painter;
    uchar *m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    // From the painter's coordinates to the device's.
    QPoint m_offset;
    // Where the device may be written, in its coordinates: disjoint
    // rectangles, none for nothing.
    QVector<QRect> m_clip;
    QRect m_clipBounds;
};
