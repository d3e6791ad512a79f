// The painting of the projection: the cached static layers, the moving
// layers over them, tracks, objects and raw points.

#include "projectiondrawer.h"

#include "objectpalettes.h"
#include "speedunits.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Label geometry at scale 1.
constexpr int kBadgeOffset = 12;
// The badge is a circle of side kBadgeSize - 1 whose corner sits kBadgeOffset up and left of the
// object's screen point; the label's text is centred in a band kTextBoxHeight tall that begins
// kTextBoxRaise above that point.
constexpr int kBadgeSize = 24;
constexpr int kTextBoxWidth = 128;
constexpr int kTextBoxHeight = 64;
constexpr int kTextBoxRaise = 32;
constexpr int kBadgeFontPixels = 14;
constexpr int kTextFontPixels = 20;
constexpr int kTextPaddingX = 4;
constexpr int kTextPaddingTop = 2;

// The centre cross reaches kCrossHalf px each way from the sight centre: a 4-px black stroke under
// a 2-px white one gives a white cross with a dark edge.
constexpr int kCrossHalf = 8;
constexpr int kCrossOuterWidth = 4;
constexpr int kCrossInnerWidth = 2;
// Alphas are out of 255: lane bounds stay faint so the video shows through, lane lines half
// covering.
constexpr int kLaneBoundsAlpha = 63;
constexpr int kLaneLinesAlpha = 127;
constexpr int kLaneLinesWidth = 4;
constexpr int kAverageTrackWidth = 2;
constexpr int kBodyAlpha = 95;
// A raw point is a circle in a square of 2 * kRawHalf px centred on its screen point.
constexpr int kRawHalf = 6;
// Room around a sprite for the outline of its ellipse.
constexpr int kSpriteMargin = 1;

const QColor kLaneLinesColor(0, 255, 0, kLaneLinesAlpha);
const QColor kDistanceLinesColor(0, 255, 0);
const QColor kAverageTrackColor(255, 0, 0);

} // namespace

// Every label size is the scale-1 size times scale, truncated: scale 1.5 gives a 36-px badge at
// offset 18, a 30-px text font and a 48-px raise. Font pixel sizes are kept at least 1, so a scale
// of 0.01 still gives usable fonts.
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
    // Label widths, boxes and ink margins are all measured with these metrics, so they must follow
    // the text font.
    m_textMetrics = QFontMetrics(m_textFont);
    // Laid-out texts and badge sprites depend on the font and badge size and are dropped; raw
    // sprites do not depend on the scale and stay.
    m_labelTexts.clear();
    m_badgeSprites.clear();
    m_looksStale = true;
    changedWhole();
}

// Speed is shown with one decimal, the lane only when the object has one, and size class 'N' is
// left out: an object in lane 2 with class 'N' gives, say, "54.0 2".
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

// Logical size times the device pixel ratio, rounded: 800x600 at ratio 1.25 gives 1000x750.
QSize ProjectionDrawer::pictureSize() const
{
    return (QSizeF(m_device->width(), m_device->height()) * m_device->devicePixelRatioF())
            .toSize();
}

// A disabled drawer paints nothing, not even the underlay.
void ProjectionDrawer::paint(QPainter &painter) const
{
    if (!m_enabled)
        return;
    const qreal ratio = m_device->devicePixelRatioF();
    const QSize size(m_device->width(), m_device->height());
    const QSize pixels = pictureSize();
    // The cached picture is redrawn when flagged, or when the pixel size or the ratio changed; the
    // image is reallocated only for a new pixel size.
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
        // The frame picture holds the old static layers under its tracks, so it must be rebuilt in
        // full.
        m_framePictureWhole = true;
    }
    // The cached pictures, sprites and looks are in device pixels with aliased shapes; only with
    // no transform, no antialiasing and ratio 1 do they give exactly what drawing each shape
    // gives, so any other painter takes the shape-by-shape path.
    const bool fast = painter.transform().isIdentity()
            && !painter.testRenderHint(QPainter::Antialiasing) && ratio == 1.0;
    // Kept so that later frame changes know whether the picture was drawn from the looks and the
    // track layer.
    m_paintedFast = fast;
    // Drawn one over the other in the painter's own pixels, the static layers and the
    // tracks are the frame picture.
    const bool tracksBeneath = fast && m_camera.valid && updateFramePicture();
    // The picture is painted on a transparent one: the kept picture is copied, not blended,
    // and so it replaces whatever a window system left there, where its window has no alpha
    // channel or is not cleared before a repaint.
    const QPainter::CompositionMode mode = painter.compositionMode();
    // The previous composition mode is restored before the moving layers, which must blend over
    // the copied picture.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), tracksBeneath ? m_framePicture : m_staticLayers);
    painter.setCompositionMode(mode);
    // With no valid model only the cached picture, holding the underlay and the cross, is shown.
    if (!m_camera.valid)
        return;

    // Save and restore keep the clip, pen, brush and font set below from leaking to the caller.
    painter.save();
    if (fast) {
        // What lies outside the part of the picture repainted is not drawn.
        QRegion repainted;
        // The system clip is the window's repainted region in device coordinates; shifting it by
        // the device transform's offset puts it in the painter's coordinates. An empty region
        // below means the repainted part is not known, and everything is drawn.
        if (const QPaintEngine *engine = painter.paintEngine())
            repainted = engine->systemClip().translated(-painter.deviceTransform().dx(),
                                                        -painter.deviceTransform().dy());
        if (painter.hasClipping())
            repainted = repainted.isEmpty() ? painter.clipRegion()
                                            : repainted & painter.clipRegion();
        // Clipped to the picture, which changes no pixel, the raster engine strokes 1-px
        // outlines as runs instead of pixel by pixel.
        if (!painter.hasClipping())
            painter.setClipRect(QRect(QPoint(0, 0), size));
        // When the frame picture already holds the tracks, drawing them again would double their
        // blending.
        if (m_showCurrentTracks && !tracksBeneath)
            drawTracks(painter);
        drawLooks(painter, repainted);
    } else {
        // Transformed, antialiased or high-ratio painters get every moving shape drawn directly.
        drawMovingLayers(painter);
    }
    painter.restore();
}

// Draws with the painter's own composition mode, not a copy; on a transparent picture this gives
// the same pixels as paint.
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
    drawMovingLayers(painter);
    painter.restore();
}

// A change set kept for another logical size says nothing about the current one, so after a resize
// the whole picture is returned; the set is then emptied for the current size.
QRegion ProjectionDrawer::takeChangedArea()
{
    const QSize size(m_device->width(), m_device->height());
    QRegion area = m_changes.size() == size ? m_changes.region() : QRegion(QRect(QPoint(0, 0), size));
    m_changes.reset(size);
    return area;
}

void ProjectionDrawer::changedWhole()
{
    m_changes.markAll();
}

// Marks the areas that the current looks cover; looks that are stale or made for another size have
// unknown areas, so the whole picture is marked instead.
void ProjectionDrawer::markLooks()
{
    if (m_looksStale || m_looksSize != QSize(m_device->width(), m_device->height())) {
        changedWhole();
        return;
    }
    for (const ObjectLook &look : qAsConst(m_looks))
        m_changes.mark(look.area);
    for (const RawLook &raw : qAsConst(m_rawLooks))
        m_changes.mark(raw.area);
}

// Only a flag: the track layer is rebuilt lazily at the next paint that needs it.
void ProjectionDrawer::tracksChanged()
{
    m_tracksLaid = false;
}

// A new pixel size makes the pending change rectangles meaningless, so they are dropped and the
// frame picture is rebuilt in full.
bool ProjectionDrawer::layTracks() const
{
    const QSize size = pictureSize();
    if (!m_tracksLaid || m_trackLayer.size() != size) {
        if (m_trackLayer.size() != size) {
            m_trackLayer.setSize(size);
            m_trackChanges.clear();
            m_framePictureWhole = true;
        }
        QVector<QRgb> colors;
        colors.reserve(m_shownFrame.drawOrder.size());
        // A colour is appended for every id in the draw order, even one without a track, so
        // colours stay matched to draw-order entries by index.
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
        // A layer that could not show the tracks before left them out of the frame picture, so
        // turning usable needs a full rebuild.
        if (layered && !m_tracksLayered)
            m_framePictureWhole = true;
        m_tracksLayered = layered;
        m_tracksLaid = true;
        // Changes that no paint took yet are forgotten beyond a bound: the frame picture is
        // then made anew.
        if (m_trackChanges.size() > kMaxTrackChanges) {
            m_trackChanges.clear();
            m_framePictureWhole = true;
        }
    }
    // The cached answer is returned when nothing changed and the size is the same.
    return m_tracksLayered;
}

// Brings the frame picture up to date: in full, or only within the rectangles where tracks
// changed.
bool ProjectionDrawer::updateFramePicture() const
{
    if (!m_showCurrentTracks || !layTracks())
        return false;
    // Relies on paint having brought the static layers up to date just before, so the frame
    // picture matches them in size.
    const QSize size = m_staticLayers.size();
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
        // Each changed rectangle first gets the static pixels copied back, which erases old track
        // pixels, then the track layer blended over them.
        for (const QRect &area : qAsConst(m_trackChanges)) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(area.topLeft(), m_staticLayers, area);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(area.topLeft(), m_trackLayer.picture(), area);
        }
    }
    // Everything pending has now been applied, so the next call copies only new changes.
    m_framePictureWhole = false;
    m_trackChanges.clear();
    return true;
}

// The cross is drawn even with an invalid model, at the picture centre the model keeps in wc and
// hc.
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
        // A lane's key is cast to quint8 to pick its palette colour, so keys above 255 wrap; each
        // lane's quads share one translucent brush.
        for (auto it = m_screenLanesBounds.cbegin(); it != m_screenLanesBounds.cend(); ++it) {
            QColor color = objectColor(quint8(it.key()));
            color.setAlpha(kLaneBoundsAlpha);
            painter.setBrush(color);
            for (const QPolygon &quad : it.value())
                painter.drawPolygon(quad, Qt::OddEvenFill);
        }
        painter.setBrush(Qt::NoBrush);
    }

    // Lane and road borders share one pen.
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

// Order matters: tracks lie under objects, objects are drawn in draw order so later ones cover
// earlier ones, and raw points lie on top; ids without an object in the frame are skipped.
void ProjectionDrawer::drawMovingLayers(QPainter &painter) const
{
    if (m_showCurrentTracks)
        drawTracks(painter);

    for (quint8 id : m_shownFrame.drawOrder) {
        const auto found = m_shownFrame.objects.constFind(id);
        if (found != m_shownFrame.objects.cend())
            drawObject(painter, found.value());
    }

    drawRawObjects(painter);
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

// At scale 1, point (100, 200), text height 24 and ascent 19: left = 100 + 24 - 2 = 122, top = 200
// - 32 + (64 - 24) / 2 = 188, baseline (122, 207), box from (118, 186) to (125 + width, 211).
QRect ProjectionDrawer::labelBox(const QPoint &point, int textWidth, QPoint *baseline) const
{
    // The text is vertically centred in its box, on a filled rectangle a little larger than
    // the text.
    const int left = point.x() + m_badgeSize - 2;
    const int top =
            point.y() - m_textBoxRaise + (m_textBoxHeight - m_textMetrics.height()) / 2;
    *baseline = QPoint(left, top + m_textMetrics.ascent());
    return QRect(QPoint(left - kTextPaddingX, top - kTextPaddingTop),
                 QPoint(left + textWidth - 1 + kTextPaddingX, top + m_textMetrics.height() - 1));
}

// An object whose point is not visible is left out entirely, body and label included. With object
// painting off, every object takes palette entry 0.
void ProjectionDrawer::drawObject(QPainter &painter, const RoadObject &object) const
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
        // The body is drawn only when it has four corners and all four map to the screen.
        if (body.size() == 4 && screen.size() == 4)
            drawBody(painter, screen, fill);
    }

    const int side = m_badgeSize - 1;
    drawBadge(painter, QRect(p.x() - m_badgeOffset, p.y() - m_badgeOffset, side, side), object.id,
              fill, text);

    const QString label = labelText(object);
    QPoint baseline;
    // The width is measured here at every call; the looks path reuses widths from the label cache
    // instead.
    const QRect box = labelBox(p, m_textMetrics.horizontalAdvance(label), &baseline);
    painter.setPen(QPen(text, 1, Qt::SolidLine));
    painter.setBrush(fill);
    painter.drawRect(box);
    painter.setFont(m_textFont);
    painter.drawText(baseline, label);
}

// The outline takes the same translucent colour as the fill.
void ProjectionDrawer::drawBody(QPainter &painter, const QPolygon &screen, const QColor &fill)
{
    QColor color = fill;
    color.setAlpha(kBodyAlpha);
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    painter.drawPolygon(screen, Qt::OddEvenFill);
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

// Raw ids wrap into the palette's size, so any id gives a valid entry.
void ProjectionDrawer::drawRawObjects(QPainter &painter) const
{
    QPoint p;
    for (const RawRoadObject &raw : m_shownFrame.rawObjects) {
        if (!mapToScreen(QPointF(raw.rangeX, raw.rangeY), &p))
            continue;
        const quint8 palette = quint8((m_paintObjects ? raw.id : 0) % kObjectPaletteSize);
        drawRawPoint(painter, QRect(p.x() - kRawHalf, p.y() - kRawHalf, 2 * kRawHalf, 2 * kRawHalf),
                     objectColor(palette), objectTextColor(palette));
    }
}

// At scale 1 the badge side is 23, so the sprite is 25x25 with the circle at (1, 1); updateLooks
// places it at the point minus the offset and the margin, so the circle lands where drawBadge
// would put it.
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

// Static and independent of the label scale; at kRawHalf 6 the sprite is 14x14.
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

// Looks are rebuilt only when flagged stale or when the logical size changed; an invalid model
// leaves them empty.
void ProjectionDrawer::updateLooks() const
{
    const QSize size(m_device->width(), m_device->height());
    if (!m_looksStale && m_looksSize == size)
        return;
    m_looks.clear();
    m_rawLooks.clear();
    m_looksStale = false;
    m_looksSize = size;
    if (!m_camera.valid)
        return;
    const int side = m_badgeSize - 1;
    // Glyphs of the text may reach beyond its advance and its height by a little.
    const QMargins ink(std::max(0, -m_textMetrics.minLeftBearing()) + 1, 1,
                       std::max(0, -m_textMetrics.minRightBearing()) + 1, 1);
    // The same filters as drawObject, so the looks hold exactly the objects the uncached path
    // draws, in the same order.
    for (quint8 id : m_shownFrame.drawOrder) {
        const auto found = m_shownFrame.objects.constFind(id);
        if (found == m_shownFrame.objects.cend())
            continue;
        const RoadObject &object = found.value();
        ObjectLook look;
        if (!mapToScreen(QPointF(object.rangeX, object.rangeY), &look.point))
            continue;
        look.id = object.id;
        look.palette = m_paintObjects ? object.id : 0;
        if (m_showObjectDimensions) {
            const QPolygonF body = object.bodyPolygon();
            look.body = mapPolygonToScreen(body);
            if (body.size() != 4 || look.body.size() != 4)
                look.body.clear();
        }
        // The badge rectangle includes the sprite margin, so it is both where the sprite is copied
        // and the pixels the badge may change.
        look.badge = QRect(look.point.x() - m_badgeOffset - kSpriteMargin,
                           look.point.y() - m_badgeOffset - kSpriteMargin,
                           side + 2 * kSpriteMargin, side + 2 * kSpriteMargin);
        const QString text = labelText(object);
        auto kept = m_labelTexts.constFind(text);
        if (kept == m_labelTexts.cend()) {
            // The cache is cleared whole on reaching its bound, not trimmed entry by entry.
            if (m_labelTexts.size() >= kMaxLabelTexts)
                m_labelTexts.clear();
            LabelText laid{ QStaticText(text), m_textMetrics.horizontalAdvance(text) };
            laid.text.setTextFormat(Qt::PlainText);
            // Prepared for the identity transform and the text font, which only the fast path
            // uses.
            laid.text.prepare(QTransform(), m_textFont);
            kept = m_labelTexts.insert(text, laid);
        }
        look.label = kept.value().text;
        const int textWidth = kept.value().width;
        look.box = labelBox(look.point, textWidth, &look.baseline);
        // The 1-px outline covers the box's right column and bottom row plus one.
        look.area = QRect(look.box.topLeft(), look.box.bottomRight() + QPoint(1, 1));
        look.area |= QRect(look.baseline.x(), look.baseline.y() - m_textMetrics.ascent(),
                           textWidth, m_textMetrics.height())
                             .marginsAdded(ink);
        // The area joins the box, the text's ink, the badge and the body's bounds grown by one
        // pixel for its outline.
        look.area |= look.badge;
        if (!look.body.isEmpty())
            look.area |= look.body.boundingRect().adjusted(-1, -1, 1, 1);
        m_looks.append(look);
    }
    QPoint p;
    for (const RawRoadObject &raw : m_shownFrame.rawObjects) {
        if (!mapToScreen(QPointF(raw.rangeX, raw.rangeY), &p))
            continue;
        RawLook look;
        // The raw area equals the sprite's rectangle, margin included.
        look.palette = quint8((m_paintObjects ? raw.id : 0) % kObjectPaletteSize);
        look.area = QRect(p.x() - kRawHalf - kSpriteMargin, p.y() - kRawHalf - kSpriteMargin,
                          2 * (kRawHalf + kSpriteMargin), 2 * (kRawHalf + kSpriteMargin));
        m_rawLooks.append(look);
    }
}

void ProjectionDrawer::drawLooks(QPainter &painter, const QRegion &repainted) const
{
    updateLooks();
    const QRect picture(QPoint(0, 0), QSize(m_device->width(), m_device->height()));
    // An empty region means the repainted part is unknown, so nothing counts as outside.
    const auto outside = [&repainted](const QRect &area) {
        return !repainted.isEmpty() && !repainted.intersects(area);
    };
    painter.setFont(m_textFont);
    // A static text is placed by the top of its line.
    const QPoint lineTop(0, -m_textMetrics.ascent());
    for (const ObjectLook &look : qAsConst(m_looks)) {
        if (outside(look.area))
            continue;
        const QColor fill = objectColor(look.palette);
        const QColor text = objectTextColor(look.palette);
        if (!look.body.isEmpty())
            drawBody(painter, look.body, fill);

        // The badge with the id looks the same every frame: it is drawn once into a
        // picture and copied from there.
        const quint32 key = (quint32(look.id) << 8) | look.palette;
        auto found = m_badgeSprites.constFind(key);
        if (found == m_badgeSprites.cend())
            found = m_badgeSprites.insert(key, badgeSprite(look.id, fill, text));
        painter.drawImage(look.badge.topLeft(), found.value());

        // Where all of the outline is in the picture, the box and its outline are filled as
        // rectangles, the same pixels far faster than the outline is stroked (an outline the
        // picture's edge cuts loses a corner).
        const QRect outlined(look.box.topLeft(), look.box.bottomRight() + QPoint(1, 1));
        // The outlined rectangle is the box grown one pixel right and down, the pixels a 1-px
        // outline covers. The rows take the corners, and the side columns are left out when the
        // box is two rows or less, where they would be empty.
        if (look.box.width() > 1 && picture.contains(outlined)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRect(look.box);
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
            // drawStaticText takes its colour from the pen, so the text pen is set again on both
            // branches.
            painter.setPen(QPen(text, 1, Qt::SolidLine));
        } else {
            painter.setPen(QPen(text, 1, Qt::SolidLine));
            painter.setBrush(fill);
            painter.drawRect(look.box);
        }
        painter.drawStaticText(look.baseline + lineTop, look.label);
    }
    // Raw sprites are keyed by palette entry alone, as every raw point of an entry looks the same.
    for (const RawLook &look : qAsConst(m_rawLooks)) {
        if (outside(look.area))
            continue;
        auto found = m_rawSprites.constFind(look.palette);
        if (found == m_rawSprites.cend())
            found = m_rawSprites.insert(look.palette, rawSprite(objectColor(look.palette),
                                                                objectTextColor(look.palette)));
        painter.drawImage(look.area.topLeft(), found.value());
    }
}
