// The painting of the projection: the cached static layers, the moving
// layers over them, tracks, objects and raw points.

#include "projectiondrawer.h"

#include "objectpalettes.h"
#include "speedunits.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Label geometry at scale 1.
constexpr int kBadgeOffset = 12;
constexpr int kBadgeSize = 24;
constexpr int kTextBoxWidth = 128;
constexpr int kTextBoxHeight = 64;
constexpr int kTextBoxRaise = 32;
constexpr int kBadgeFontPixels = 14;
constexpr int kTextFontPixels = 20;
constexpr int kTextPaddingX = 4;
constexpr int kTextPaddingTop = 2;

constexpr int kCrossHalf = 8;
constexpr int kCrossOuterWidth = 4;
constexpr int kCrossInnerWidth = 2;
constexpr int kLaneBoundsAlpha = 63;
constexpr int kLaneLinesAlpha = 127;
constexpr int kLaneLinesWidth = 4;
constexpr int kAverageTrackWidth = 2;
constexpr int kBodyAlpha = 95;
constexpr int kRawHalf = 6;
// Room around a sprite for the outline of its ellipse.
constexpr int kSpriteMargin = 1;

const QColor kLaneLinesColor(0, 255, 0, kLaneLinesAlpha);
const QColor kDistanceLinesColor(0, 255, 0);
const QColor kAverageTrackColor(255, 0, 0);

} // namespace

void ProjectionDrawer::setLabelScale(double scale)
{
    m_badgeOffset = int(scale * kBadgeOffset);
    m_badgeSize = int(scale * kBadgeSize);
    m_textBoxWidth = int(scale * kTextBoxWidth);
    m_textBoxHeight = int(scale * kTextBoxHeight);
    m_textBoxRaise = int(scale * kTextBoxRaise);
    m_badgeFont = QFont(QStringLiteral("Segoe UI"));
    m_badgeFont.setWeight(QFont::Bold);
    m_badgeFont.setPixelSize(std::max(1, int(scale * kBadgeFontPixels)));
    m_textFont = m_badgeFont;
    m_textFont.setPixelSize(std::max(1, int(scale * kTextFontPixels)));
    m_textMetrics = QFontMetrics(m_textFont);
    m_labelGlyphs.setFont(m_textFont);
    m_badgeSprites.clear();
}

QString ProjectionDrawer::labelText(const RoadObject &object)
{
    QString text = QString::number(object.speedX * kMpsToKmh, 'f', 1);
    if (object.lane != RoadObject::kNoLane)
        text += QLatin1Char(' ') + QString::number(object.lane);
    const char sizeClass = object.sizeClass();
    if (sizeClass != 'N') {
        text += QLatin1Char(' ');
        text += QLatin1Char(sizeClass);
    }
    return text;
}

void ProjectionDrawer::paint(QPainter &painter) const
{
    if (!m_enabled)
        return;
    const qreal ratio = m_device->devicePixelRatioF();
    const QSize size(m_device->width(), m_device->height());
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (m_staticLayersDirty || m_staticLayers.size() != pixels
        || m_staticLayers.devicePixelRatio() != ratio) {
        if (m_staticLayers.size() != pixels)
            m_staticLayers = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_staticLayers.setDevicePixelRatio(ratio);
        m_staticLayers.fill(Qt::transparent);
        QPainter layers(&m_staticLayers);
        if (m_underlay)
            m_underlay(layers);
        drawStaticLayers(layers);
        layers.end();
        m_staticLayersDirty = false;
        m_framePictureWhole = true;
    }
    const bool fast = painter.transform().isIdentity()
            && !painter.testRenderHint(QPainter::Antialiasing) && ratio == 1.0;
    // Drawn one over the other in the painter's own pixels, the static layers and the
    // tracks are the frame picture.
    const bool tracksBeneath = fast && m_camera.valid && updateFramePicture();
    painter.drawImage(QPoint(0, 0), tracksBeneath ? m_framePicture : m_staticLayers);
    if (!m_camera.valid)
        return;

    // A label box is filled as rectangles only where the painter's 1-px
    // outline would not be clipped, since a clipped outline loses a corner.
    QRect fastArea(QPoint(0, 0), size);
    if (const QPaintEngine *engine = painter.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty())
            fastArea &= system.boundingRect().translated(-painter.deviceTransform().dx(),
                                                         -painter.deviceTransform().dy());
    }
    if (painter.hasClipping())
        fastArea &= painter.clipBoundingRect().toAlignedRect();
    painter.save();
    // Clipped to the picture, which changes no pixel, the raster engine
    // strokes 1-px outlines as runs instead of pixel by pixel.
    if (fast && !painter.hasClipping())
        painter.setClipRect(QRect(QPoint(0, 0), size));
    drawMovingLayers(painter, fast, fastArea, !tracksBeneath);
    painter.restore();
}

void ProjectionDrawer::paintUncached(QPainter &painter) const
{
    if (!m_enabled)
        return;
    if (m_underlay)
        m_underlay(painter);
    drawStaticLayers(painter);
    if (!m_camera.valid)
        return;
    painter.save();
    drawMovingLayers(painter, false, QRect(), true);
    painter.restore();
}

void ProjectionDrawer::tracksChanged()
{
    m_tracksLaid = false;
}

bool ProjectionDrawer::updateFramePicture() const
{
    if (!m_showCurrentTracks)
        return false;
    const QSize size = m_staticLayers.size();
    if (!m_tracksLaid || m_trackLayer.size() != size) {
        m_trackLayer.setSize(size);
        QVector<QRgb> colors;
        colors.reserve(m_shownFrame.drawOrder.size());
        for (quint8 id : m_shownFrame.drawOrder) {
            const auto found = m_screenTracks.constFind(id);
            if (found != m_screenTracks.cend() && !found.value().isEmpty()) {
                const TrackOrigin origin = m_trackOrigins.value(id);
                m_trackLayer.setTrack(id, TrackLayer::View{ found.value().constData(),
                                                            found.value().size(), origin.first,
                                                            origin.identity });
            }
            colors.append(fillColor(id).rgba());
        }
        const bool layered = m_trackLayer.update(m_shownFrame.drawOrder, colors, &m_trackChanges);
        if (layered && !m_tracksLayered)
            m_framePictureWhole = true;
        m_tracksLayered = layered;
        m_tracksLaid = true;
    }
    if (!m_tracksLayered)
        return false;
    if (m_framePicture.size() != size) {
        m_framePicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_framePictureWhole = true;
    }
    QPainter painter(&m_framePicture);
    if (m_framePictureWhole) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_staticLayers);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, m_trackLayer.picture());
    } else {
        for (const QRect &area : qAsConst(m_trackChanges)) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(area.topLeft(), m_staticLayers, area);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(area.topLeft(), m_trackLayer.picture(), area);
        }
    }
    m_framePictureWhole = false;
    m_trackChanges.clear();
    return true;
}

void ProjectionDrawer::drawStaticLayers(QPainter &painter) const
{
    const CameraModel &m = m_camera;
    painter.save();

    painter.setBrush(Qt::NoBrush);
    for (const auto &[color, width] : { std::pair<QColor, int>(Qt::black, kCrossOuterWidth),
                                        std::pair<QColor, int>(Qt::white, kCrossInnerWidth) }) {
        painter.setPen(QPen(color, width, Qt::SolidLine));
        painter.drawLine(m.wc - kCrossHalf, m.hc, m.wc + kCrossHalf, m.hc);
        painter.drawLine(m.wc, m.hc + kCrossHalf, m.wc, m.hc - kCrossHalf);
    }

    if (!m.valid) {
        painter.restore();
        return;
    }

    if (m_showLaneBounds) {
        // No outline: a transparent pen would only cost the stroking.
        painter.setPen(Qt::NoPen);
        for (auto it = m_screenLanesBounds.cbegin(); it != m_screenLanesBounds.cend(); ++it) {
            QColor color = objectColor(quint8(it.key()));
            color.setAlpha(kLaneBoundsAlpha);
            painter.setBrush(color);
            for (const QPolygon &quad : it.value())
                painter.drawPolygon(quad, Qt::OddEvenFill);
        }
        painter.setBrush(Qt::NoBrush);
    }

    if (m_showLaneLines) {
        painter.setPen(QPen(kLaneLinesColor, kLaneLinesWidth, Qt::SolidLine));
        for (const QPolygon &line : m_screenLaneBorders)
            painter.drawPolyline(line);
        for (const QPolygon &line : m_screenRoadBorders)
            painter.drawPolyline(line);
    }

    if (m_showDistLines) {
        painter.setPen(QPen(kDistanceLinesColor, 1, Qt::DotLine));
        for (const QPolygon &line : m_screenDistanceLines)
            painter.drawPolyline(line);
    }

    if (m_showAverageTracks) {
        painter.setPen(QPen(kAverageTrackColor, kAverageTrackWidth, Qt::DashLine));
        for (const QPolygon &track : m_screenAverageTracks)
            painter.drawPolyline(track);
    }
    painter.restore();
}

void ProjectionDrawer::drawMovingLayers(QPainter &painter, bool fast, const QRect &fastArea,
                                        bool withTracks) const
{
    if (m_showCurrentTracks && withTracks)
        drawTracks(painter);

    for (quint8 id : m_shownFrame.drawOrder) {
        const auto found = m_shownFrame.objects.constFind(id);
        if (found != m_shownFrame.objects.cend())
            drawObject(painter, found.value(), fast, fastArea);
    }

    drawRawObjects(painter, fast);
}

void ProjectionDrawer::drawTracks(QPainter &painter) const
{
    for (quint8 id : m_shownFrame.drawOrder) {
        const auto found = m_screenTracks.constFind(id);
        if (found != m_screenTracks.cend())
            TrackLayer::drawTrack(painter, found.value(), fillColor(id));
    }
    painter.setBrush(Qt::NoBrush);
}

void ProjectionDrawer::drawObject(QPainter &painter, const RoadObject &object, bool fast,
                                  const QRect &fastArea) const
{
    QPoint p;
    if (!mapToScreen(QPointF(object.rangeX, object.rangeY), &p))
        return;
    const quint8 palette = m_paintObjects ? object.id : 0;
    const QColor fill = objectColor(palette);
    const QColor text = objectTextColor(palette);

    if (m_showObjectDimensions) {
        const QPolygonF body = object.bodyPolygon();
        const QPolygon screen = mapPolygonToScreen(body);
        if (body.size() == 4 && screen.size() == 4) {
            QColor color = fill;
            color.setAlpha(kBodyAlpha);
            painter.setPen(QPen(color, 1));
            painter.setBrush(color);
            painter.drawPolygon(screen, Qt::OddEvenFill);
        }
    }

    const int side = m_badgeSize - 1;
    const QRect badge(p.x() - m_badgeOffset, p.y() - m_badgeOffset, side, side);
    if (fast) {
        // The badge with the id looks the same every frame: it is drawn
        // once into a picture and copied from there.
        const quint32 key = (quint32(object.id) << 8) | palette;
        auto found = m_badgeSprites.constFind(key);
        if (found == m_badgeSprites.cend())
            found = m_badgeSprites.insert(key, badgeSprite(object.id, fill, text));
        painter.drawImage(badge.topLeft() - QPoint(kSpriteMargin, kSpriteMargin), found.value());
    } else {
        drawBadge(painter, badge, object.id, fill, text);
    }

    // The label: the text vertically centred in its box, on a filled
    // rectangle a little larger than the text.
    const QString label = labelText(object);
    int textWidth = 0;
    const QGlyphRun *glyphs = fast ? m_labelGlyphs.lay(label, &textWidth) : nullptr;
    if (!glyphs)
        textWidth = m_textMetrics.horizontalAdvance(label);
    const int left = p.x() + m_badgeSize - 2;
    const int top = p.y() - m_textBoxRaise + (m_textBoxHeight - m_textMetrics.height()) / 2;
    const QRect box(QPoint(left - kTextPaddingX, top - kTextPaddingTop),
                    QPoint(left + textWidth - 1 + kTextPaddingX, top + m_textMetrics.height() - 1));
    // The 1-px outline covers the box's right column and bottom row plus
    // one; where all of it is in view, the box and its outline are filled as
    // rectangles, the same pixels far faster than the outline is stroked.
    const QRect outlined(box.topLeft(), box.bottomRight() + QPoint(1, 1));
    if (fast && box.width() > 1 && fastArea.contains(outlined)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRect(box);
        const QRect edges[] = {
            QRect(outlined.topLeft(), outlined.topRight()),
            QRect(outlined.bottomLeft(), outlined.bottomRight()),
            QRect(QPoint(outlined.left(), outlined.top() + 1),
                  QPoint(outlined.left(), outlined.bottom() - 1)),
            QRect(QPoint(outlined.right(), outlined.top() + 1),
                  QPoint(outlined.right(), outlined.bottom() - 1)),
        };
        painter.setBrush(text);
        painter.drawRects(edges, outlined.height() > 2 ? 4 : 2);
        painter.setPen(QPen(text, 1, Qt::SolidLine));
    } else {
        painter.setPen(QPen(text, 1, Qt::SolidLine));
        painter.setBrush(fill);
        painter.drawRect(box);
    }
    const QPoint baseline(left, top + m_textMetrics.ascent());
    if (glyphs) {
        painter.drawGlyphRun(baseline, *glyphs);
        return;
    }
    painter.setFont(m_textFont);
    painter.drawText(baseline, label);
}

void ProjectionDrawer::drawBadge(QPainter &painter, const QRect &badge, quint8 id,
                                 const QColor &fill, const QColor &text) const
{
    painter.setPen(QPen(text, 1, Qt::SolidLine));
    painter.setBrush(fill);
    painter.drawEllipse(badge);
    painter.setFont(m_badgeFont);
    painter.drawText(badge, Qt::AlignCenter, QString::number(id));
}

void ProjectionDrawer::drawRawPoint(QPainter &painter, const QRect &square, const QColor &fill,
                                    const QColor &text)
{
    painter.setPen(QPen(text, 1, Qt::SolidLine));
    painter.setBrush(fill);
    painter.drawEllipse(square);
}

QImage ProjectionDrawer::badgeSprite(quint8 id, const QColor &fill, const QColor &text) const
{
    // The outline of an ellipse with a 1-px pen reaches one pixel beyond
    // its rectangle; the picture has a margin for it.
    const int side = m_badgeSize - 1;
    QImage sprite(side + 2 * kSpriteMargin, side + 2 * kSpriteMargin,
                  QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    drawBadge(painter, QRect(kSpriteMargin, kSpriteMargin, side, side), id, fill, text);
    return sprite;
}

QImage ProjectionDrawer::rawSprite(const QColor &fill, const QColor &text)
{
    const int side = 2 * kRawHalf;
    QImage sprite(side + 2 * kSpriteMargin, side + 2 * kSpriteMargin,
                  QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    drawRawPoint(painter, QRect(kSpriteMargin, kSpriteMargin, side, side), fill, text);
    return sprite;
}

void ProjectionDrawer::drawRawObjects(QPainter &painter, bool fast) const
{
    QPoint p;
    for (const RawRoadObject &raw : m_shownFrame.rawObjects) {
        if (!mapToScreen(QPointF(raw.rangeX, raw.rangeY), &p))
            continue;
        const quint8 palette = quint8((m_paintObjects ? raw.id : 0) % kObjectPaletteSize);
        if (!fast) {
            drawRawPoint(painter,
                         QRect(p.x() - kRawHalf, p.y() - kRawHalf, 2 * kRawHalf, 2 * kRawHalf),
                         objectColor(palette), objectTextColor(palette));
            continue;
        }
        auto found = m_rawSprites.constFind(palette);
        if (found == m_rawSprites.cend())
            found = m_rawSprites.insert(palette,
                                        rawSprite(objectColor(palette), objectTextColor(palette)));
        painter.drawImage(p - QPoint(kRawHalf + kSpriteMargin, kRawHalf + kSpriteMargin),
                          found.value());
    }
}
