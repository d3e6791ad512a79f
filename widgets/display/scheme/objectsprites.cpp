/*
 * Draws objects through images cached by key, so that an unchanged object is blitted instead of
 * drawn again. draw() renders the drawing into a transparent premultiplied image the size of its
 * bounds. It then trims the image to pixels with non-zero alpha, stores it under the key with its
 * size in bytes as cost, and blits it. drawKept() blits a stored picture, but only for an
 * untransformed painter whose font and render hints match those the cache was filled with. A
 * change of font or hints in draw(), or switching caching on or off, empties the cache.
 */
#include "objectsprites.h"

#include <QHashFunctions>
#include <QPainter>

#include <algorithm>

namespace {

// Several frames of 64 objects with their labels, a few kB each.
constexpr int kMaxBytes = 8 << 20;

// Mixes the hash of a part into seed.
inline uint combined(uint seed, uint part)
{
    // Shifting the seed both ways makes the result depend on the order of the parts.
    return seed ^ (part + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

} // namespace

uint qHash(const ObjectSprites::Key &key, uint seed)
{
    // Each field of the key is folded in turn, always in the same order.
    seed = combined(seed, qHash(key.kind));
    seed = combined(seed, qHash(key.a));
    seed = combined(seed, qHash(key.b));
    seed = combined(seed, qHash(key.c));
    seed = combined(seed, qHash(key.bits));
    return combined(seed, qHash(key.text));
}

QRect ObjectSprites::shownBounds(const QImage &image, const QRect &wanted)
{
    const QRect area = wanted & image.rect();
    // Only premultiplied pixels are read for their alpha here.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return area;
    const auto pixel = [&image](int x, int y) {
        return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
    };
    const auto rowShows = [&](int y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(pixel(x, y)) != 0)
                return true;
        }
        return false;
    };
    int top = area.top();
    while (top <= area.bottom() && !rowShows(top))
        ++top;
    // A fully transparent area gives an empty rect.
    if (top > area.bottom())
        return QRect();
    int bottom = area.bottom();
    // This stops without a bound check, because the row at top shows.
    while (!rowShows(bottom))
        --bottom;
    const auto columnShows = [&](int x) {
        for (int y = top; y <= bottom; ++y) {
            if (qAlpha(pixel(x, y)) != 0)
                return true;
        }
        return false;
    };
    int left = area.left();
    // Only rows top..bottom are scanned, and one of them holds a visible pixel, so both column
    // loops stop. Example: visible pixels at (10, 5) and (20, 30) give the rect (10, 5) to (20,
    // 30).
    while (!columnShows(left))
        ++left;
    int right = area.right();
    while (!columnShows(right))
        --right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

ObjectSprites::ObjectSprites()
    : m_pictures(kMaxBytes)
{ }

ObjectSprites::~ObjectSprites() = default;

void ObjectSprites::setCachingEnabled(bool enabled)
{
    if (enabled == m_caching)
        return;
    m_caching = enabled;
    // Pictures are dropped on both switches.
    clear();
}

void ObjectSprites::clear()
{
    m_pictures.clear();
}

ObjectSprites::Picture ObjectSprites::find(const Key &key)
{
    // Unlike drawKept, this does not check the painter's font or hints.
    if (!m_enabled || !m_caching)
        return Picture();
    const Picture *found = m_pictures.object(key);
    return found ? *found : Picture();
}

QImage ObjectSprites::render(const QPainter &painter, const QRect &bounds, const Drawing &drawing)
{
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // The image is filled with transparent first, since a new QImage's pixels are not initialised.
    image.fill(Qt::transparent);
    QPainter picture(&image);
    picture.setFont(painter.font());
    picture.setRenderHints(painter.renderHints(), true);
    // Hints the painter has are turned on and the rest turned off, so the picture is drawn with
    // exactly the painter's hints.
    picture.setRenderHints(~painter.renderHints(), false);
    // What a drawing puts beyond its bounds is never copied: no clip.
    picture.translate(-bounds.topLeft());
    drawing(picture);
    return image;
}

bool ObjectSprites::drawKept(QPainter &painter, const QPoint &origin, const Key &key, QRect *drawn)
{
    // Any mismatch returns false, leaving the caller to draw through draw(). On false, *drawn is
    // not written.
    if (!m_enabled || !m_caching || !painter.transform().isIdentity() || !(painter.font() == m_font)
        || int(painter.renderHints()) != m_hints)
        return false;
    const Picture *picture = m_pictures.object(key);
    if (!picture)
        return false;
    painter.drawImage(origin + picture->offset, picture->image);
    *drawn = picture->bounds().translated(origin);
    return true;
}

QRect ObjectSprites::draw(QPainter &painter, const QPoint &origin, const Key &key,
                         const QRect &bounds, const Drawing &drawing)
{
    // A scaled or turned painter (a high-density screen) draws the object
    // where it stands.
    if (!m_enabled || !painter.transform().isIdentity() || bounds.isEmpty()) {
        painter.save();
        painter.translate(origin);
        drawing(painter);
        painter.restore();
        return bounds.translated(origin);
    }
    if (!m_caching) {
        // Even without caching, the object goes through an image of its bounds.
        painter.drawImage(origin + bounds.topLeft(), render(painter, bounds, drawing));
        return bounds.translated(origin);
    }
    const int hints = int(painter.renderHints());
    if (!(painter.font() == m_font) || hints != m_hints) {
        // Stored pictures were drawn with the old font or hints, so they are dropped.
        clear();
        m_font = painter.font();
        m_hints = hints;
    }
    const QImage image = render(painter, bounds, drawing);
    // Fully transparent pixels change nothing they are copied over: the
    // picture keeps only the rectangle of the others, so that a copy reads
    // and blends no more than it shows.
    const QRect shown = shownBounds(image, image.rect());
    if (shown.isEmpty())
        return QRect();
    const Picture picture{ shown == image.rect() ? image : image.copy(shown),
                           bounds.topLeft() + shown.topLeft() };
    const qsizetype bytes = picture.image.sizeInBytes();
    // The cost is the byte size, held to kMaxBytes so it fits an int.
    m_pictures.insert(key, new Picture(picture), int(std::min<qsizetype>(bytes, kMaxBytes)));
    painter.drawImage(origin + picture.offset, picture.image);
    return picture.bounds().translated(origin);
}
