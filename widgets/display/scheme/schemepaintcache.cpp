/*
 * Keeps what lets the traffic scheme repaint less. prepare draws the underlay again when it is
 * stale or its size or format changed, and it hands the current tracks to the TrackLayer when the
 * underlay or the tracks are stale. updateFramePicture then builds the frame picture from the
 * underlay and the tracks, either whole or only over the areas the layer reports as changed.
 * m_stale gathers the invalidate() flags and each step clears the ones it serves, while
 * m_framePictureWhole carries prepare's verdict into updateFramePicture, so prepare must run
 * first. Raw-point circles are drawn once per radius and palette entry.
 */
#include "schemepaintcache.h"

#include "schemedrawing.h"
#include "schemetracks.h"

#include <QPainter>

using namespace SchemeDrawing;

SchemePaintCache::SchemePaintCache() = default;

SchemePaintCache::~SchemePaintCache() = default;

bool SchemePaintCache::ShownObject::looksLike(const ShownObject &other) const
{
    return id == other.id && look.point == other.look.point && look.boxKey == other.look.boxKey
            && look.anchor == other.look.anchor && look.paletteEntry == other.look.paletteEntry
            && look.alignment == other.look.alignment && look.text == other.look.text;
}

void SchemePaintCache::invalidate(Layers layers)
{
    // Drawing the underlay again wipes the tracks from the frame picture, so an Underlay change
    // also makes the tracks be taken up again.
    if (layers & Underlay)
        layers |= Tracks;
    m_stale |= layers;
}

void SchemePaintCache::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_objectSprites.setCachingEnabled(enabled);
    // With the layer cleared, the next layTracks rebuilds it from nothing, and the invalidate
    // below redraws the underlay and the objects.
    m_trackLayer.clear();
    invalidate(Underlay | Objects);
}

QVector<SchemePaintCache::ShownObject> *SchemePaintCache::frameObjects(const QFont &font)
{
    // Objects worked out in another font are not reused; null makes the caller work them out
    // again.
    if ((m_stale & Objects) || !(font == m_frameObjectsFont))
        return nullptr;
    return &m_frameObjects;
}

void SchemePaintCache::setFrameObjects(const QVector<ShownObject> &objects, const QFont &font)
{
    m_frameObjects = objects;
    m_frameObjectsFont = font;
    // Only the Objects flag is cleared, so Underlay and Tracks stay stale for prepare.
    m_stale &= ~Layers(Objects);
}

bool SchemePaintCache::prepare(const QSize &size, const Drawing &drawUnderlay,
                               const TrackSource &source)
{
    const bool underlayStale = (m_stale & Underlay) || m_underlay.size() != size
            || m_underlayFormat != m_format;
    if (underlayStale) {
        // Both are drawn whole below: pictures of the size and format are
        // kept, not made anew (fresh memory costs more than the drawing).
        if (m_underlay.size() != size || m_framePicture.size() != size
            || m_underlayFormat != m_format) {
            m_underlay = frameImage(size, m_format);
            m_framePicture = frameImage(size, m_format);
        }
        m_underlayFormat = m_format;
        QPainter painter(&m_underlay);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        drawUnderlay(painter);
        // A fresh underlay means updateFramePicture must compose the whole frame picture again.
        m_framePictureWhole = true;
    }
    // The tracks are taken up once a frame, however often it is painted.
    if (underlayStale || (m_stale & Tracks))
        layTracks(size, source);
    // Both flags are cleared after both steps, so a second prepare in the same frame does nothing.
    m_stale &= ~Layers(Underlay | Tracks);
    return m_framePictureWhole;
}

void SchemePaintCache::layTracks(const QSize &size, const TrackSource &source)
{
    m_trackLayer.setSize(size);
    m_trackColors.clear();
    for (quint8 id : source.order) {
        const SchemeTracks::WidgetTrack track = source.tracks.widgetTrackView(id);
        // An empty track is not given to the layer, but its colour is still appended, so
        // m_trackColors stays aligned with source.order index by index.
        if (track.size > 0)
            m_trackLayer.setTrack(id, TrackLayer::View{ track.points, track.size, track.first,
                                                        track.identity });
        m_trackColors.append(source.colorOf(id));
    }
    const bool layered = m_trackLayer.update(source.order, m_trackColors, &m_trackChanges);
    // Tracks the layer cannot show are drawn whole with the frame picture.
    if (!layered || !m_tracksLayered)
        m_framePictureWhole = true;
    m_tracksLayered = layered;
}

void SchemePaintCache::updateFramePicture(const Drawing &drawTracks)
{
    m_tracksRepainted.clear();
    if (m_framePictureWhole) {
        QPainter painter(&m_framePicture);
        // Source mode replaces the old frame's pixels with the underlay's, alpha included, instead
        // of blending over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_underlay);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (m_tracksLayered)
            painter.drawImage(0, 0, m_trackLayer.picture());
        else
            drawTracks(painter);
        m_tracksRepainted.append(m_framePicture.rect());
    } else if (!m_trackChanges.isEmpty()) {
        // Where the tracks changed: what lies beneath them, and the tracks
        // over it.
        QPainter painter(&m_framePicture);
        for (const QRect &area : qAsConst(m_trackChanges)) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // The underlay is restored first so that removed track pixels vanish, and then the
            // layer is blended over that area only.
            painter.drawImage(area.topLeft(), m_underlay, area);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(area.topLeft(), m_trackLayer.picture(), area);
        }
        m_tracksRepainted = m_trackChanges;
    }
    m_trackChanges.clear();
    // Reset so that the next frame updates only the changed areas unless prepare asks for a whole
    // picture again.
    m_framePictureWhole = false;
}

SchemePaintCache::RawSprite SchemePaintCache::rawPointSprite(int radius, int paletteEntry)
{
    // The circle has opaque pixels only, so the sprite is opaque where it
    // is drawn and transparent elsewhere: copied over anything, it gives the
    // pixels of drawing the circle there. It keeps the rectangle of its
    // opaque pixels only.
    if (m_rawSpriteBytes > kMaxSpriteBytes) {
        // The whole cache is dropped once it passes kMaxSpriteBytes; because this is checked
        // before the lookup, the limit is exceeded by at most one sprite.
        m_rawSprites.clear();
        m_rawSpriteBytes = 0;
    }
    // The key stays unique while paletteEntry is below kObjectPaletteSize; with a palette size of
    // 8, radius 3 and entry 2 give 26.
    const int key = radius * kObjectPaletteSize + paletteEntry;
    const auto found = m_rawSprites.constFind(key);
    if (found != m_rawSprites.cend())
        return found.value();
    // The margin keeps pixels drawn just outside the circle's rectangle inside the image; radius 4
    // with a margin of 1 gives a side of 10.
    const int side = 2 * radius + 2 * kSpriteMargin;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter painter(&sprite);
        drawRawPoint(painter, QRect(kSpriteMargin, kSpriteMargin, 2 * radius, 2 * radius),
                     paletteEntry);
    }
    const QRect shown = ObjectSprites::shownBounds(sprite, sprite.rect());
    // The offset leads from the circle's centre, at radius plus margin in the full image, to the
    // top-left of the kept rectangle; an empty sprite keeps a null image.
    const RawSprite kept{ shown.isEmpty() ? QImage() : sprite.copy(shown),
                          shown.topLeft() - QPoint(radius + kSpriteMargin, radius + kSpriteMargin) };
    m_rawSpriteBytes += kept.image.sizeInBytes();
    m_rawSprites.insert(key, kept);
    return kept;
}
