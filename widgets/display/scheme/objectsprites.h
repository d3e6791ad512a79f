#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "spritecanvas.h"

#include <functional>
#include <memory>

class QPainter;

// Pictures of the traffic scheme's objects (a box with its id, a speed
// label), each drawn once into a transparent image and copied over the
// scheme at every repaint where it shows again. The picture of an object is
// the same wherever it stands: the scheme moves the painter's origin to a
// whole pixel before drawing it, so only what is drawn counts, not where.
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
    // What a picture depends on, besides the font: a kind, a few numbers
    // and a text.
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

    // Draws with painter at origin (a whole pixel of the painter's device,
    // the painter untransformed) the picture of key, which drawing paints
    // within bounds around the origin. The picture is drawn with the
    // painter's font and render hints; it is kept for the next call when
    // caching is on, as the smallest rectangle of bounds that holds every
    // pixel that is not fully transparent. Returns the area drawn in: bounds
    // at origin, or that rectangle of them when the picture is kept.
    QRect draw(QPainter &painter, const QPoint &origin, const Key &key, const QRect &bounds,
               const Drawing &drawing);

    // Off, every call draws its picture afresh; the pixels are the same.
    void setCachingEnabled(bool enabled);
    // Off, drawing paints straight onto the painter (the reference the
    // copies are compared with).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // A kept picture as found: copied later without looking it up again,
    // as long as the pictures are not cleared in between. It points into
    // the kept pictures, which stay where they are until cleared, and is
    // read only while its generation is current: copying one per object
    // and frame costs no reference counting on the images.
    struct Found
    {
        const QImage *image = nullptr;
        // The image as a canvas copies it.
        SpriteCanvas::Picture picture;
        QPoint offset;
        QSize size;
        quint64 generation = 0;
        bool isNull() const { return image == nullptr; }
        // The area around the origin.
        QRect bounds() const { return QRect(offset, size); }
    };
    // The kept picture of key; null when there is none.
    Found find(const Key &key) const;
    // The same, taking `earlier`, what find returned for earlierKey, when
    // the keys are the same and the pictures have not been cleared since.
    Found find(const Key &key, const Key &earlierKey, const Found &earlier) const;
    // Copies the kept picture of key to origin as draw does, if there is
    // one and the painter draws with the font and hints it was drawn with;
    // sets drawn to the area drawn in. False when draw is to be called.
    bool drawKept(QPainter &painter, const QPoint &origin, const Key &key, QRect *drawn);
    // The same with `found`, what find returned for key earlier: it spares
    // the lookup while the pictures have not been cleared since; the
    // picture is copied through canvas, one of painter, when there is one.
    bool drawKept(QPainter &painter, const QPoint &origin, const Key &key, QRect *drawn,
                  const Found &found, SpriteCanvas *canvas = nullptr);

    // Ends the drawing of a repaint: frees the painter of the scratch image.
    void finish();

    void clear();
    int count() const { return m_sprites.size(); }

    // The smallest rectangle of the part of area in image that holds every
    // pixel that is not fully transparent; empty when there is none. The
    // whole part for an image that is not premultiplied ARGB.
    static QRect shownBounds(const QImage &image, const QRect &area);

    ObjectSprites();
    ~ObjectSprites();
    ObjectSprites(const ObjectSprites &) = delete;
    ObjectSprites &operator=(const ObjectSprites &) = delete;

private:
    struct Sprite
    {
        QImage image;
        QPoint offset;
        // The image as a canvas copies it.
        SpriteCanvas::Picture picture;
    };
    // Draws a picture at the top left of the scratch image.
    void render(QPainter &painter, const QRect &bounds, const Drawing &drawing);

    bool m_enabled = true;
    bool m_caching = true;
    QFont m_font;
    int m_hints = 0;
    // Pictures are drawn in a scratch image kept for the next ones: a
    // painter of its own for each would cost more than the picture.
    QImage m_scratch;
    std::unique_ptr<QPainter> m_scratchPainter;
    QHash<Key, Sprite> m_sprites;
    qint64 m_bytes = 0;
    // Counts the clearings, which make what find returned stale.
    quint64 m_generation = 1;
};

uint qHash(const ObjectSprites::Key &key, uint seed = 0);
