#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

// Pictures of the traffic scheme's objects (a box with its id, the radar's
// marker), each drawn into a transparent image and copied over the scheme
// (SpeedLabels draws the speed labels as pictures alike). The picture of an
// object is the same wherever it stands: the scheme moves the painter's
// origin to a whole pixel before drawing it, so only what is drawn counts,
// not where. Copied, a picture gives the same
// pixels whether the repaint takes the whole scheme or a part of it, where
// an anti-aliased shape cut by the repaint's clip could take other edge
// pixels than drawn whole. The pictures are kept by what they show, in a
// bounded cache, for the next repaints that show them again.
//
// A copied picture composes the anti-aliased edges of an object's layers
// (fill, outline, text) into one image before they meet the scheme below:
// those edge pixels may differ from layers drawn straight onto the scheme
// by the rounding of Qt's blending, a few levels (up to 4 of 255) in a
// colour channel; all other pixels are the same. The scheme's pictures,
// cached or not, always use these copies, so they never differ from each
// other.
class ObjectSprites
{
public:
    // What a picture depends on, besides the font and the render hints: a
    // kind, a few numbers and a text.
    struct Key
    {
        int kind = 0;
        int a = 0;
        int b = 0;
        int c = 0;
        quint64 bits = 0;
        QString text;
        bool operator==(const Key &other) const
        {
            return kind == other.kind && a == other.a && b == other.b && c == other.c
                    && bits == other.bits && text == other.text;
        }
    };
    using Drawing = std::function<void(QPainter &)>;

    // A kept picture: its image, premultiplied ARGB32, and where the image's
    // top left lies from the origin it is drawn at. It holds the image by
    // value: it stays valid whatever the cache does.
    struct Picture
    {
        QImage image;
        QPoint offset;
        bool isNull() const { return image.isNull(); }
        // The area it covers around the origin.
        QRect bounds() const { return QRect(offset, image.size()); }
    };

    // The kept picture of key; null when there is none or caching is off.
    Picture find(const Key &key);

    // Copies the kept picture of key with painter at origin (a whole pixel
    // of the painter's device, the painter untransformed), if there is one
    // and the painter draws with the font and hints it was drawn with. Sets
    // drawn to the area drawn in. False when draw is to be called.
    bool drawKept(QPainter &painter, const QPoint &origin, const Key &key, QRect *drawn);

    // Draws with painter at origin the picture of key, which drawing paints
    // within bounds around the origin, with the painter's font and render
    // hints. When caching is on, the picture is kept as the smallest
    // rectangle of bounds that holds every pixel that is not fully
    // transparent. Returns the area drawn in: that rectangle, or bounds at
    // origin when nothing is kept.
    QRect draw(QPainter &painter, const QPoint &origin, const Key &key, const QRect &bounds,
               const Drawing &drawing);

    // Off, every call draws its picture afresh; the pixels are the same.
    void setCachingEnabled(bool enabled);
    // Off, drawing paints straight onto the painter (the reference the
    // copies are compared with).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    void clear();
    int count() const { return m_pictures.count(); }

    // The smallest rectangle of the part of area in image that holds every
    // pixel that is not fully transparent; empty when there is none. The
    // whole part for an image that is not premultiplied ARGB.
    static QRect shownBounds(const QImage &image, const QRect &area);

    ObjectSprites();
    ~ObjectSprites();
    ObjectSprites(const ObjectSprites &) = delete;
    ObjectSprites &operator=(const ObjectSprites &) = delete;

private:
    // A picture of what drawing paints within bounds, drawn as painter draws.
    static QImage render(const QPainter &painter, const QRect &bounds, const Drawing &drawing);

    bool m_enabled = true;
    bool m_caching = true;
    QFont m_font;
    int m_hints = 0;
    // Costs in bytes of image.
    QCache<Key, Picture> m_pictures;
};

uint qHash(const ObjectSprites::Key &key, uint seed = 0);
