// Painting of the traffic scheme: the cached picture of the static layers and
// the frame's layers drawn on top of it at every repaint.

#include "roadobjectswidget.h"

#include "objectpalettes.h"
#include "spritecanvas.h"
#include "trackpainter.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QColor kBackgroundColor(0, 0, 0, 255);
const QColor kRoadGreyColor(127, 127, 127, 255);
const QColor kBorderWhiteColor(255, 255, 255, 255);
const QColor kLabelBoxColor(0, 0, 0, 191);
const QColor kPolygonTextColor(0, 0, 255, 255);
const QColor kSightAreaColor(0, 255, 255, 63);
const QColor kSightLineColor(0, 191, 191, 255);
const QColor kAverageTrackColor(255, 0, 0, 255);
const QColor kFinishedTrackColor(255, 255, 0, 15);
const QColor kRadarColor(255, 0, 255, 255);
// The radar's marker around the radar's point, before it is turned.
const QRect kRadarMarker(QPoint(-6, -12), QPoint(-1, 11));

constexpr int kActiveOutlineAlpha = 191;
constexpr int kActiveFillAlpha = 95;
constexpr int kUsedPolygonPenWidth = 1;
constexpr int kUnusedPolygonPenWidth = 3;
constexpr int kLaneBoundsAlpha = 63;
constexpr int kTrackPenWidth = 2;
constexpr int kSightPenWidth = 2;
constexpr int kAveragePenWidth = 2;
constexpr int kNormalWeight = 50;
constexpr double kMinLabelTurn = 1.0; // degrees
constexpr int kObjectIdMinSize = 15; // px: smaller boxes carry the id in the label
constexpr double kMpsToKmh = 3.6;
constexpr int kRawRadiusBase = 4;
constexpr int kRawAmplitudeDivisor = 10000;
constexpr int kMaxRawRadius = 1 << 12;
constexpr int kMaxObjectPixels = 1 << 14;
constexpr double kUnscaledPixelsPerMetre = 16.0;
constexpr double kShortObjectLength = 2.0; // m: shorter objects are drawn narrow
// Raw points up to this radius are copied from sprites drawn once.
constexpr int kMaxSpriteRadius = 64;
constexpr int kSpriteMargin = 2;
constexpr qint64 kMaxSpriteBytes = 8 << 20;
constexpr int kMaxCachedLabels = 4096;
// Pixels added around what a repaint draws on top of the frame picture when
// the next frame's areas are worked out: the anti-aliased edges and what the
// font measures otherwise than the painter.
constexpr int kOnTopMargin = 4;
// Rows of the bands in which a repaint draws the frame picture and what lies
// on it: about a hundred kB of the widget's pixels, so that they stay in the
// cache from their copy until everything over them is drawn.
constexpr int kBandRows = 128;

QPen schemePen(const QColor &color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(color), width, style, Qt::SquareCap, Qt::BevelJoin);
}

QPen dashedPen(const QColor &color, const QVector<qreal> &dash, int repeats)
{
    QPen pen = schemePen(color, 1);
    QVector<qreal> pattern;
    for (int i = 0; i < repeats; ++i)
        pattern += dash;
    pen.setDashPattern(pattern);
    return pen;
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Widget point one pixel before the scaled road point, along the road.
QPoint objectPoint(const SchemeMapping &mapping, double x, double y)
{
    const QPoint offsets = mapping.scalePoint(x, y);
    return mapping.toWidget(SchemeMapping::subSaturated(offsets.x(), 1), offsets.y());
}

// Pixel size of an object box edge: never negative, never absurdly large.
int boxPixels(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    if (value >= kMaxObjectPixels)
        return kMaxObjectPixels;
    return static_cast<int>(std::round(value));
}

// A statistics label: %1 the arrow, %2 the objects present, %3 those passed,
// %4 the average speed in km/h.
QString statsText(const QString &format, ushort arrow, const PolygonDirectionStats &stats)
{
    return format.arg(QString(QChar(arrow)), QString::number(stats.present),
                      QString::number(stats.passed),
                      QString::number(stats.avgSpeed * kMpsToKmh, 'f', 1));
}

// Kinds of object pictures.
constexpr int kBoxSprite = 0;
constexpr int kLabelSprite = 1;
constexpr int kRadarSprite = 2;
// Pixels around a picture's shapes that their anti-aliased edges and the
// outline's half pixel reach (one), and one to spare for a glyph's overhang.
constexpr int kSpriteBleed = 2;

QRect spriteBounds(const QRectF &shapes)
{
    return shapes.toAlignedRect().adjusted(-kSpriteBleed, -kSpriteBleed, kSpriteBleed,
                                           kSpriteBleed);
}

// Turns a painter or a transform as the radar's marker is turned: by the
// radar's angle, and along the road drawn vertically.
template <typename Turned>
void turnRadarMarker(Turned &turned, double angle, bool vertical)
{
    turned.rotate(-angle);
    if (vertical)
        turned.rotate(-90.0);
}

quint64 doubleBits(double value)
{
    // -0 and 0 turn the painter alike.
    if (value == 0.0)
        value = 0.0;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The pixel format of the painter's device when it is an image, as the
// backing store of a widget is; else that of an opaque pixmap.
QImage::Format deviceFormat(QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage *>(device)->format();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
            return format;
    }
    return QImage::Format_RGB32;
}

// Whether area reaches the rows of band, a band of a repaint: a test as
// cheap as the band's columns are those of the whole repaint.
bool inRows(const QRect &area, const QRect &band)
{
    return area.bottom() >= band.top() && area.top() <= band.bottom();
}

QImage frameImage(const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(Qt::black);
    return image;
}

} // namespace

QSize RoadObjectsWidget::objectBoxSize(double length, bool keepAspectRatio, double scaleX,
                                       double scaleY)
{
    const bool hasLength = length > 0.0;
    const bool isShort = length < kShortObjectLength;
    if (keepAspectRatio) {
        if (hasLength)
            return QSize(boxPixels(length * scaleX), boxPixels((isShort ? 1.0 : 2.0) * scaleY));
        return QSize(boxPixels(scaleX), boxPixels(scaleY));
    }
    const int unit = static_cast<int>(kUnscaledPixelsPerMetre);
    if (hasLength)
        return QSize(boxPixels(length * kUnscaledPixelsPerMetre), isShort ? unit : 2 * unit);
    return QSize(unit, unit);
}

int RoadObjectsWidget::rawPointRadius(int rawObjectsGrowth, int amplitude)
{
    const qint64 grown = static_cast<qint64>(rawObjectsGrowth) * amplitude / kRawAmplitudeDivisor
            + kRawRadiusBase;
    return static_cast<int>(std::clamp<qint64>(grown, 0, kMaxRawRadius));
}

QString RoadObjectsWidget::outgoingStatsText(const PolygonDirectionStats &stats, bool drawVertical)
{
    return statsText(QStringLiteral("%2 / %3 %1\n%4 km/h"), drawVertical ? 0x2BC5 : 0x2BC8, stats);
}

QString RoadObjectsWidget::oncomingStatsText(const PolygonDirectionStats &stats, bool drawVertical)
{
    return statsText(QStringLiteral("%1 %2 / %3\n%4 km/h"), drawVertical ? 0x2BC6 : 0x2BC7, stats);
}

void RoadObjectsWidget::paintEvent(QPaintEvent *event)
{
    if (!m_layout.isValid())
        return;
    if (m_picture.size() != size())
        resetPicture();

    bool pictureChanged = false;
    if (m_pictureDirty || m_accumulateTracks) {
        QPainter painter(&m_picture);
        QFont pictureFont = font();
        pictureFont.setWeight(kNormalWeight);
        painter.setFont(pictureFont);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        if (m_pictureDirty) {
            m_pictureDirty = false;
            pictureChanged = true;
            drawPicture(painter);
        }
        if (m_radarWorking && m_accumulateTracks && hasFinishedTracks()) {
            pictureChanged = true;
            drawTracks(painter, true);
        }
    }
    if (pictureChanged)
        ++m_underlayGeneration;

    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_onTop.clear();
    m_objectsOnTop.clear();
    m_statsOnTop = StatsOnTop();
    // Later frames repaint only what changed while the painter draws in the
    // widget's own pixels.
    m_onTopKnown = painter.transform().isIdentity();
    if (!m_radarReady) {
        painter.drawPixmap(0, 0, m_picture);
        m_radarOnScreen = QRect();
        return;
    }
    if (m_paintCacheEnabled) {
        m_frameFormat = deviceFormat(painter);
        updateFrameBase();
        // A layer drawn again whole changed pixels outside a repaint of a
        // part: the whole scheme is repainted next.
        const QVector<QRect> &tracksPainted = m_trackLayer.lastPaintedAreas();
        const bool frameBaseWhole = tracksPainted.size() == 1 && tracksPainted.first() == rect();
        if ((pictureChanged || frameBaseWhole)
            && !QRegion(rect()).subtracted(event->region()).isEmpty())
            update();
    } else {
        painter.drawPixmap(0, 0, m_picture);
        drawUnderTracks(painter);
        if (m_showLiveTracks)
            drawTracks(painter, false);
    }
    const QRegion &region = event->region();
    if (m_showObjects)
        prepareObjects(painter);
    prepareRawObjects();
    // The frame picture, the objects and the raw points are drawn band by
    // band of rows, clipped to each, while the painter draws in the
    // widget's own pixels: the pixels that a band copies are still in the
    // cache when the objects and the points are drawn over them. Each pixel
    // gets the same drawing in the same order as without the bands.
    const QRect bounds = region.boundingRect();
    const bool banded = m_paintCacheEnabled && m_onTopKnown && m_objectSprites.isEnabled();
    const int bandRows = banded ? kBandRows : std::max(bounds.height(), 1);
    for (int top = bounds.top(); top <= bounds.bottom(); top += bandRows) {
        const QRect band = QRect(bounds.left(), top, bounds.width(), bandRows) & bounds;
        if (banded)
            painter.setClipRect(band);
        if (m_paintCacheEnabled) {
            // The frame picture is opaque and covers the widget: copied, not
            // blended.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(band.topLeft(), m_frameBase, band);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        // Copied straight into the painter's pixels where it can: the
        // objects' and the points' pictures are many and small.
        SpriteCanvas canvas(painter, banded ? band : QRect());
        if (m_showObjects)
            drawObjects(painter, canvas, region, band);
        drawRawObjects(painter, canvas, region, band);
    }
    if (banded)
        painter.setClipping(false);
    if (m_showObjects) {
        m_objectSprites.finish();
        m_objectsOnTop = m_frameObjects;
    }
    if (region.intersects(radarArea()))
        drawRadar(painter);
    if (m_showPolygonStats)
        drawPolygonStats(painter, event->region());
}

void RoadObjectsWidget::drawUnderTracks(QPainter &painter) const
{
    if (m_showSightLine) {
        if (m_showSightArea)
            drawSightArea(painter);
        drawSightLine(painter);
    }
    if (m_showAverageTracks)
        drawAverageTracks(painter);
}

bool RoadObjectsWidget::prepareFrameBase()
{
    const UnderlayKey key{ m_underlayGeneration, m_showSightLine, m_showSightArea,
                           m_showAverageTracks };
    const bool underlayStale = !(key == m_underlayKey) || m_underlay.size() != size()
            || m_underlayFormat != m_frameFormat;
    if (underlayStale) {
        // Both are drawn whole below: pictures of the size and format are
        // kept, not made anew (fresh memory costs more than the drawing).
        if (m_underlay.size() != size() || m_frameBase.size() != size()
            || m_underlayFormat != m_frameFormat) {
            m_underlay = frameImage(size(), m_frameFormat);
            m_frameBase = frameImage(size(), m_frameFormat);
        }
        m_underlayFormat = m_frameFormat;
        QPainter painter(&m_underlay);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, m_picture);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawUnderTracks(painter);
        m_underlayKey = key;
        m_frameBaseWhole = true;
    }
    // The tracks' pieces are worked out once a frame, however often it is
    // painted.
    const TracksKey tracksKey{ m_tracksSerial, m_showLiveTracks, m_paintObjects };
    if (underlayStale || !(tracksKey == m_tracksKey)) {
        // The colours' vector keeps its room from frame to frame.
        QVector<QColor> &colors = m_trackColors;
        colors.clear();
        if (m_showLiveTracks) {
            colors.reserve(m_drawOrder.size());
            for (quint8 id : qAsConst(m_drawOrder))
                colors.append(objectColor(paletteIndex(id)));
        }
        m_trackLayer.setTracks(m_showLiveTracks ? m_drawOrder : QVector<quint8>(), m_tracks,
                               colors);
        m_tracksKey = tracksKey;
    }
    return m_frameBaseWhole;
}

void RoadObjectsWidget::updateFrameBase()
{
    prepareFrameBase();
    m_trackLayer.paint(m_frameBase, m_underlay, m_frameBaseWhole);
    m_frameBaseWhole = false;
}

bool RoadObjectsWidget::hasFinishedTracks() const
{
    for (auto it = m_previousObjects.cbegin(); it != m_previousObjects.cend(); ++it) {
        if (!m_currentObjects.contains(it.key()) && m_tracks.widgetTrackSize(it.key()) >= 2)
            return true;
    }
    return false;
}

void RoadObjectsWidget::drawPicture(QPainter &painter)
{
    painter.fillRect(rect(), kBackgroundColor);
    if (m_radarReady)
        drawPolygons(painter);
    if (m_showLaneBounds)
        drawLaneBounds(painter);
    drawAxes(painter);
    drawDistanceLines(painter);
    drawTicks(painter);
    drawBorders(painter);
    drawScaleLabels(painter);
}

void RoadObjectsWidget::drawPolygons(QPainter &painter) const
{
    const auto isDrawn = [](const QRect &rect) { return rect.width() != 0 && rect.height() != 0; };
    const QMap<quint8, QRect> &rects = m_layout.polygonRects();
    for (auto it = rects.cbegin(); it != rects.cend(); ++it) {
        if (it.key() != m_activePolygonId && isDrawn(it.value()))
            drawPolygon(painter, it.key(), it.value());
    }
    const auto active = rects.constFind(m_activePolygonId);
    if (active != rects.cend() && isDrawn(active.value()))
        drawPolygon(painter, active.key(), active.value());
}

void RoadObjectsWidget::drawPolygon(QPainter &painter, quint8 id, const QRect &rect) const
{
    const bool active = id == m_activePolygonId;
    const bool used = isPolygonUsed(id);
    const int outlineAlpha = active ? kActiveOutlineAlpha : kActiveOutlineAlpha / 2;
    const int fillAlpha = active ? kActiveFillAlpha : kActiveFillAlpha / 2;
    painter.setPen(schemePen(QColor(0, 0, 255, outlineAlpha),
                             used ? kUsedPolygonPenWidth : kUnusedPolygonPenWidth));
    if (used)
        painter.setBrush(QColor(0, 0, 255, fillAlpha));
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
}

void RoadObjectsWidget::drawLaneBounds(QPainter &painter) const
{
    painter.setPen(Qt::NoPen);
    const QMap<int, QVector<QRect>> &rects = m_layout.laneBoundsRects();
    for (auto it = rects.cbegin(); it != rects.cend(); ++it) {
        painter.setBrush(withAlpha(objectColor(static_cast<quint8>(it.key())), kLaneBoundsAlpha));
        painter.drawRects(it.value());
    }
}

void RoadObjectsWidget::drawAxes(QPainter &painter) const
{
    painter.setPen(dashedPen(kRoadGreyColor, { 16, 7, 2, 7 }, 3));
    painter.drawPolyline(m_layout.mappedAxis());
    painter.drawLine(m_layout.alongAxisLine());
    painter.setPen(schemePen(kRoadGreyColor, 1));
    painter.drawLine(m_layout.lateralAxisLine());
}

void RoadObjectsWidget::drawDistanceLines(QPainter &painter) const
{
    painter.setPen(schemePen(kRoadGreyColor, 1, Qt::DotLine));
    for (const QPolygon &line : m_layout.mappedDistanceLines())
        painter.drawPolyline(line);
}

void RoadObjectsWidget::drawTicks(QPainter &painter) const
{
    painter.setPen(schemePen(kRoadGreyColor, 1));
    QVector<QLine> ticks;
    ticks.reserve(m_layout.lateralTicks().size() + m_layout.firstDistanceTicks().size()
                  + m_layout.lastDistanceTicks().size());
    for (const QLine &tick : m_layout.lateralTicks())
        ticks.append(tick);
    for (const QLine &tick : m_layout.firstDistanceTicks())
        ticks.append(tick);
    for (const QLine &tick : m_layout.lastDistanceTicks())
        ticks.append(tick);
    painter.drawLines(ticks);
}

void RoadObjectsWidget::drawBorders(QPainter &painter) const
{
    painter.setPen(dashedPen(kBorderWhiteColor, { 16, 32 }, 6));
    for (const QPolygon &line : m_layout.mappedLaneBorders())
        painter.drawPolyline(line);
    painter.setPen(schemePen(kBorderWhiteColor, 1));
    for (const QPolygon &line : m_layout.mappedRoadBorders())
        painter.drawPolyline(line);
}

void RoadObjectsWidget::drawScaleLabels(QPainter &painter) const
{
    const QPen boxPen = schemePen(kLabelBoxColor, 1);
    const QPen textPen = schemePen(kBorderWhiteColor, 1);
    painter.setBrush(kLabelBoxColor);
    // A label cut by the widget's edge would read as another number ("100"
    // as "10"): each is moved inside, or left out when it cannot fit.
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect area(QPoint(0, 0), m_picture.size());
    const auto drawScaleLabel = [&](LabelAnchor anchor, int value) {
        const QString text = QString::number(value);
        if (keepLabelInside(anchor, text, metrics, area))
            drawLabel(painter, anchor, text, boxPen, textPen);
    };
    for (const QMap<int, LabelAnchor> *labels :
         { &m_layout.lateralLabels(), &m_layout.firstDistanceLabels(),
           &m_layout.lastDistanceLabels() }) {
        for (auto it = labels->cbegin(); it != labels->cend(); ++it)
            drawScaleLabel(it.value(), it.key());
    }
}

QRect RoadObjectsWidget::labelRect(const LabelAnchor &anchor, const QString &text,
                                   const QFontMetrics &metrics)
{
    const QRect box(anchor.boxX, anchor.boxY, LabelAnchor::kBoxWidth, LabelAnchor::kBoxHeight);
    const QRect bounds = metrics.boundingRect(box, anchor.alignment, text);
    // The box that drawLabel fills around the text.
    const QRect frame(QPoint(bounds.left() - 3, bounds.top() + 1),
                      QPoint(bounds.right() + 2, bounds.bottom() - 1));
    QTransform transform;
    transform.translate(anchor.point.x(), anchor.point.y());
    if (std::abs(anchor.angle) > kMinLabelTurn)
        transform.rotate(-anchor.angle);
    return transform.mapRect(bounds.united(frame));
}

bool RoadObjectsWidget::keepLabelInside(LabelAnchor &anchor, const QString &text,
                                        const QFontMetrics &metrics, const QRect &area)
{
    const QRect rect = labelRect(anchor, text, metrics);
    if (rect.width() > area.width() || rect.height() > area.height())
        return false;
    int dx = 0;
    if (rect.left() < area.left())
        dx = area.left() - rect.left();
    else if (rect.right() > area.right())
        dx = area.right() - rect.right();
    int dy = 0;
    if (rect.top() < area.top())
        dy = area.top() - rect.top();
    else if (rect.bottom() > area.bottom())
        dy = area.bottom() - rect.bottom();
    anchor.point += QPoint(dx, dy);
    return true;
}

void RoadObjectsWidget::drawLabel(QPainter &painter, const LabelAnchor &anchor, const QString &text,
                                  const QPen &boxPen, const QPen &textPen)
{
    painter.save();
    painter.translate(anchor.point);
    if (std::abs(anchor.angle) > kMinLabelTurn)
        painter.rotate(-anchor.angle);
    const QRect box(anchor.boxX, anchor.boxY, LabelAnchor::kBoxWidth, LabelAnchor::kBoxHeight);
    painter.setPen(boxPen);
    QRect bounds;
    painter.drawText(box, anchor.alignment, text, &bounds);
    painter.drawRect(QRect(QPoint(bounds.left() - 3, bounds.top() + 1),
                           QPoint(bounds.right() + 2, bounds.bottom() - 1)));
    painter.setPen(textPen);
    painter.drawText(box, anchor.alignment, text);
    painter.restore();
}

void RoadObjectsWidget::drawSightArea(QPainter &painter) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSightAreaColor);
    painter.drawPolygon(m_layout.mappedSightArea(), Qt::OddEvenFill);
}

void RoadObjectsWidget::drawSightLine(QPainter &painter) const
{
    if (m_layout.mappedSightLine().isEmpty())
        return;
    painter.setBrush(kSightLineColor);
    painter.setPen(schemePen(kSightLineColor, kSightPenWidth));
    painter.drawPolyline(m_layout.mappedSightLine());
    const QPoint centre = m_layout.mappedSightLine().last();
    painter.drawEllipse(
            QRect(QPoint(centre.x() - 3, centre.y() - 3), QPoint(centre.x() + 1, centre.y() + 1)));
}

void RoadObjectsWidget::drawAverageTracks(QPainter &painter) const
{
    painter.setPen(schemePen(kAverageTrackColor, kAveragePenWidth, Qt::DashLine));
    for (const QPolygon &track : m_layout.mappedAverageTracks())
        painter.drawPolyline(track);
}

void RoadObjectsWidget::drawTracks(QPainter &painter, bool finished) const
{
    if (finished) {
        for (auto it = m_previousObjects.cbegin(); it != m_previousObjects.cend(); ++it) {
            if (!m_currentObjects.contains(it.key()))
                drawTrack(painter, it.key(), true);
        }
        return;
    }
    for (quint8 id : m_drawOrder)
        drawTrack(painter, id, false);
}

void RoadObjectsWidget::drawTrack(QPainter &painter, quint8 id, bool finished) const
{
    const QPolygon track = m_tracks.widgetTrack(id);
    if (track.size() < 2)
        return;
    const QColor color = finished ? kFinishedTrackColor : objectColor(paletteIndex(id));
    painter.setBrush(color);
    TrackPainter::drawLine(painter, track, color, kTrackPenWidth);
    if (finished)
        return;
    painter.setPen(Qt::NoPen);
    painter.drawRects(TrackPainter::marks(track));
}

QRect RoadObjectsWidget::speedLabelBounds(QPainter &painter, const QRect &textBox, int alignment,
                                          const QString &text) const
{
    // The bounds depend on the text, the font and the box only; the texts
    // of the speeds repeat from frame to frame.
    const int key = m_layout.drawVertical() ? 1 : 0;
    auto found = m_labelBounds.constFind(text);
    if (found != m_labelBounds.cend() && found.value().first == key)
        return found.value().second;
    if (m_labelBounds.size() >= kMaxCachedLabels)
        m_labelBounds.clear();
    const QRect bounds = painter.boundingRect(textBox, alignment, text);
    m_labelBounds.insert(text, qMakePair(key, bounds));
    return bounds;
}

void RoadObjectsWidget::prepareObjects(const QPainter &painter)
{
    if (!(painter.font() == m_labelFont)) {
        m_labelBounds.clear();
        m_labelFont = painter.font();
    }
    // The looks worked out for the frame's repaint, unless something they
    // depend on changed since.
    if (m_frameObjectsSerial != m_looksSerial || !(m_frameObjectsFont == painter.font()))
        workOutFrameObjects(painter.font(), painter.fontMetrics());
}

void RoadObjectsWidget::drawObjects(QPainter &painter, SpriteCanvas &canvas, const QRegion &region,
                                    const QRect &band)
{
    // Pictures outside the repainted region are left as they are on the
    // screen.
    const auto reached = [&](const QRect &area) {
        return inRows(area, band) && region.intersects(area);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (ShownObject &object : m_frameObjects) {
        const bool box = reached(object.boxArea);
        const bool label = reached(object.labelArea);
        if (box || label)
            drawObject(painter, canvas, object, box, label);
    }
    painter.restore();
}

bool RoadObjectsWidget::objectLook(quint8 id, ObjectLook *look) const
{
    const auto found = m_currentObjects.constFind(id);
    if (found == m_currentObjects.cend())
        return false;
    const RoadObject &object = found.value();
    look->paletteEntry = paletteIndex(id) % kObjectPaletteSize;

    const SchemeMapping &mapping = m_layout.mapping();
    const bool vertical = m_layout.drawVertical();
    const QSize size = objectBoxSize(object.length, m_layout.keepAspectRatio(), mapping.scaleX(),
                                     mapping.scaleY());
    const int lpx = size.width();
    const int w = size.height();
    const int h = w / 2;
    look->box = vertical ? QRect(QPoint(-h, -lpx), QPoint(w - h - 2, -2))
                         : QRect(QPoint(0, -h), QPoint(lpx - 2, w - h - 2));

    double a = object.heading();
    if (object.speedX < 0)
        a += M_PI;
    if (!m_layout.keepAspectRatio())
        a = SchemeLayout::stretchedAngle(a, m_layout.scaleRatio());
    // Speeds that are not numbers give no direction: the box lies along the road.
    if (!std::isfinite(a))
        a = 0.0;

    look->point = objectPoint(mapping, object.rangeX, object.rangeY);
    look->degrees = -qRadiansToDegrees(a);
    look->idInBox = w > kObjectIdMinSize && lpx > kObjectIdMinSize;
    look->idText = look->idInBox ? QString::number(id) : QString();
    look->boxKey = ObjectSprites::Key{
        kBoxSprite,  lpx, w, (vertical ? 1 : 0) + 2 * look->paletteEntry, doubleBits(look->degrees),
        look->idText
    };

    const double c = std::cos(a);
    const double s = std::sin(-a);
    const int wh = SchemeMapping::roundToInt(w * c * 0.5);
    const int lh = SchemeMapping::roundToInt(lpx * c * 0.5);
    const int e = s * lpx > 0.0 ? SchemeMapping::roundToInt(s * lpx) : 0;
    const QPoint &m = look->point;
    look->anchor = vertical ? QPoint(m.x() + wh + e + 2, m.y() - lh)
                            : QPoint(m.x() + lh, m.y() + wh + e + 2);
    // Speeds mostly stay from frame to frame: the label is formatted anew
    // only when the speed or the room for the id in the box changes.
    SpeedText &speedText = m_speedTexts[id];
    if (speedText.text.isNull() || speedText.idInBox != look->idInBox
        || !(speedText.speedX == object.speedX)) {
        speedText.speedX = object.speedX;
        speedText.idInBox = look->idInBox;
        speedText.text = speedLabelText(id, object.speedX, size);
    }
    look->text = speedText.text;
    look->labelBox = vertical ? QRect(0, -LabelAnchor::kBoxHeight / 2, LabelAnchor::kBoxWidth,
                                      LabelAnchor::kBoxHeight)
                              : QRect(-LabelAnchor::kBoxWidth / 2, 0, LabelAnchor::kBoxWidth,
                                      LabelAnchor::kBoxHeight);
    look->alignment = vertical ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop;
    look->labelKey = ObjectSprites::Key{ kLabelSprite, vertical ? 1 : 0, look->paletteEntry, 0, 0,
                                         look->text };
    return true;
}

QRect RoadObjectsWidget::objectBoxBounds(const ObjectLook &look, const QFontMetrics &metrics)
{
    QRect drawn = look.box;
    if (look.idInBox)
        drawn |= metrics.boundingRect(look.box.adjusted(0, 0, 1, 1),
                                      Qt::AlignHCenter | Qt::AlignVCenter, look.idText);
    QTransform turn;
    turn.rotate(look.degrees);
    return spriteBounds(turn.mapRect(QRectF(drawn)));
}

QRect RoadObjectsWidget::labelFrame(const QRect &textBounds)
{
    return QRect(QPoint(textBounds.left() - 2, textBounds.top() - 1),
                 QPoint(textBounds.right() + 2, textBounds.bottom() + 1));
}

void RoadObjectsWidget::drawObject(QPainter &painter, SpriteCanvas &canvas, ShownObject &object,
                                   bool box, bool label)
{
    const ObjectLook &look = object.look;
    const QColor &fillColor = objectColor(look.paletteEntry);
    const QColor &textColor = objectTextColor(look.paletteEntry);

    // The box, turned by the direction, with the id inside when it fits.
    QRect drawn;
    if (box
        && !m_objectSprites.drawKept(painter, look.point, look.boxKey, &drawn, object.boxPicture,
                                     &canvas)) {
        drawn = m_objectSprites.draw(
                painter, look.point, look.boxKey, objectBoxBounds(look, painter.fontMetrics()),
                [&](QPainter &p) {
                    p.rotate(look.degrees);
                    p.setBrush(fillColor);
                    p.setPen(schemePen(fillColor, 1));
                    p.drawRect(look.box);
                    if (look.idInBox) {
                        p.setPen(schemePen(textColor, 1));
                        p.drawText(look.box.adjusted(0, 0, 1, 1),
                                   Qt::AlignHCenter | Qt::AlignVCenter, look.idText);
                    }
                });
    }
    if (!drawn.isNull())
        object.boxArea |= onTopArea(drawn);

    // The speed label: its text over a box. The text's first drawing, in
    // the box colour, would be covered by the box: the box's bounds come
    // from the text's layout alone. They are measured with a pen, as drawn:
    // a painter without one measures nothing.
    drawn = QRect();
    if (label
        && !m_objectSprites.drawKept(painter, look.anchor, look.labelKey, &drawn,
                                     object.labelPicture, &canvas)) {
        painter.setPen(schemePen(kLabelBoxColor, 1));
        const QRect bounds = speedLabelBounds(painter, look.labelBox, look.alignment, look.text);
        const QRect frame = labelFrame(bounds);
        drawn = m_objectSprites.draw(painter, look.anchor, look.labelKey,
                                     spriteBounds(QRectF(frame | bounds)), [&](QPainter &p) {
                                         p.setPen(schemePen(kLabelBoxColor, 1));
                                         p.setBrush(kLabelBoxColor);
                                         p.drawRect(frame);
                                         p.setPen(schemePen(fillColor, 1));
                                         p.drawText(bounds, look.alignment, look.text);
                                     });
    }
    if (!drawn.isNull())
        object.labelArea |= onTopArea(drawn);
}

QString RoadObjectsWidget::speedLabelText(quint8 id, double speedX, const QSize &boxSize)
{
    const bool idInBox = boxSize.width() > kObjectIdMinSize && boxSize.height() > kObjectIdMinSize;
    const QString prefix = idInBox ? QString() : QStringLiteral("[%1] ").arg(id);
    return prefix + tr("%1 km/h").arg(speedX * kMpsToKmh, 0, 'f', 1);
}

void RoadObjectsWidget::prepareRawObjects()
{
    // The sprites are let go before the repaint takes any, never during it.
    if (m_rawSpriteBytes > kMaxSpriteBytes) {
        m_rawSprites.clear();
        m_rawSpriteBytes = 0;
    }
    m_rawShown.clear();
    m_rawShown.reserve(m_rawObjects.size());
    m_onTop.reserve(m_rawObjects.size());
    for (const RawRoadObject &object : qAsConst(m_rawObjects)) {
        RawShown shown;
        shown.centre = objectPoint(m_layout.mapping(), object.rangeX, object.rangeY);
        shown.radius = rawPointRadius(m_rawObjectsGrowth, object.amplitude);
        shown.area = rawPointArea(shown.centre, shown.radius);
        shown.paletteIndex = paletteIndex(object.id);
        if (m_paintCacheEnabled && shown.radius > 0 && shown.radius <= kMaxSpriteRadius)
            shown.sprite = &rawPointSprite(shown.radius, shown.paletteIndex);
        m_onTop.append(shown.area);
        m_rawShown.append(shown);
    }
}

void RoadObjectsWidget::drawRawObjects(QPainter &painter, SpriteCanvas &canvas,
                                       const QRegion &region, const QRect &band)
{
    for (const RawShown &shown : qAsConst(m_rawShown)) {
        // Points outside the repainted region are left as they are on the
        // screen.
        if (!inRows(shown.area, band) || !region.intersects(shown.area))
            continue;
        if (shown.sprite) {
            canvas.drawPicture(shown.centre + shown.sprite->offset, shown.sprite->image,
                               shown.sprite->picture);
            continue;
        }
        const QPoint &c = shown.centre;
        const int r = shown.radius;
        drawRawPoint(painter, QRect(c.x() - r, c.y() - r, 2 * r, 2 * r), shown.paletteIndex);
    }
}

void RoadObjectsWidget::drawRawPoint(QPainter &painter, const QRect &square, int index)
{
    painter.setBrush(objectColor(index));
    painter.setPen(schemePen(objectTextColor(index), 1));
    painter.drawEllipse(square);
}

const RoadObjectsWidget::RawSprite &RoadObjectsWidget::rawPointSprite(int radius, int index)
{
    // The circle has opaque pixels only, so the sprite is opaque where it
    // is drawn and transparent elsewhere: copied over anything, it gives the
    // pixels of drawing the circle there. It keeps the rectangle of its
    // opaque pixels only.
    const int paletteEntry = index % kObjectPaletteSize;
    const int key = radius * kObjectPaletteSize + paletteEntry;
    auto found = m_rawSprites.find(key);
    if (found != m_rawSprites.end())
        return found.value();
    const int side = 2 * radius + 2 * kSpriteMargin;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter painter(&sprite);
        drawRawPoint(painter, QRect(kSpriteMargin, kSpriteMargin, 2 * radius, 2 * radius),
                     paletteEntry);
    }
    const QRect shown = ObjectSprites::shownBounds(sprite, sprite.rect());
    const QImage image = shown.isEmpty() ? QImage() : sprite.copy(shown);
    const RawSprite kept{ image,
                          shown.topLeft() - QPoint(radius + kSpriteMargin, radius + kSpriteMargin),
                          SpriteCanvas::picture(image) };
    m_rawSpriteBytes += kept.image.sizeInBytes();
    return m_rawSprites.insert(key, kept).value();
}

void RoadObjectsWidget::drawRadar(QPainter &painter)
{
    // The marker turned by the radar's angle, copied from its picture like
    // the objects, which it is drawn with.
    m_radarOnScreen = radarArea();
    const bool vertical = m_layout.drawVertical();
    const double angle = m_layout.radarAngle();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const ObjectSprites::Key key{ kRadarSprite, vertical ? 1 : 0, 0, 0, doubleBits(angle),
                                  QString() };
    QRect drawn;
    if (!m_objectSprites.drawKept(painter, m_layout.radarPoint(), key, &drawn)) {
        QTransform turn;
        turnRadarMarker(turn, angle, vertical);
        m_objectSprites.draw(painter, m_layout.radarPoint(), key,
                             spriteBounds(turn.mapRect(QRectF(kRadarMarker))), [&](QPainter &p) {
                                 turnRadarMarker(p, angle, vertical);
                                 p.setBrush(kRadarColor);
                                 p.setPen(schemePen(kRadarColor, 1));
                                 p.drawRect(kRadarMarker);
                             });
    }
    m_objectSprites.finish();
    painter.restore();
}

RoadObjectsWidget::StatsOnTop RoadObjectsWidget::statsOnTop(const QFontMetrics &metrics) const
{
    StatsOnTop stats;
    if (!isPolygonUsed(m_activePolygonId))
        return stats;
    const QMap<quint8, QRect> &rects = m_layout.polygonRects();
    const auto rect = rects.constFind(m_activePolygonId);
    if (rect == rects.cend() || rect.value().width() == 0 || rect.value().height() == 0)
        return stats;
    const auto found = m_polygonStats.constFind(m_activePolygonId);
    if (found == m_polygonStats.cend())
        return stats;
    const SchemeLayout::PolygonAnchors anchors = m_layout.polygonAnchors().value(m_activePolygonId);
    const bool vertical = m_layout.drawVertical();
    stats.texts << outgoingStatsText(found.value().outgoing, vertical)
                << oncomingStatsText(found.value().oncoming, vertical);
    stats.areas << onTopArea(labelRect(anchors.outgoing, stats.texts.at(0), metrics))
                << onTopArea(labelRect(anchors.oncoming, stats.texts.at(1), metrics));
    return stats;
}

void RoadObjectsWidget::drawPolygonStats(QPainter &painter, const QRegion &region) const
{
    m_statsOnTop = statsOnTop(painter.fontMetrics());
    if (m_statsOnTop.texts.isEmpty())
        return;
    const SchemeLayout::PolygonAnchors anchors = m_layout.polygonAnchors().value(m_activePolygonId);
    const QPen boxPen = schemePen(kLabelBoxColor, 1);
    const QPen textPen = schemePen(kPolygonTextColor, 1);
    painter.setBrush(kLabelBoxColor);
    if (region.intersects(m_statsOnTop.areas.at(0)))
        drawLabel(painter, anchors.outgoing, m_statsOnTop.texts.at(0), boxPen, textPen);
    if (region.intersects(m_statsOnTop.areas.at(1)))
        drawLabel(painter, anchors.oncoming, m_statsOnTop.texts.at(1), boxPen, textPen);
}

QRect RoadObjectsWidget::onTopArea(const QRect &drawn)
{
    return drawn.adjusted(-kOnTopMargin, -kOnTopMargin, kOnTopMargin, kOnTopMargin);
}

QRect RoadObjectsWidget::rawPointArea(const QPoint &centre, int radius)
{
    // A sprite's square, or the circle with its 1-px pen.
    const int side = 2 * radius + 2 * kSpriteMargin;
    return QRect(centre.x() - radius - kSpriteMargin, centre.y() - radius - kSpriteMargin, side,
                 side);
}

QRect RoadObjectsWidget::radarArea() const
{
    QTransform transform;
    transform.translate(m_layout.radarPoint().x(), m_layout.radarPoint().y());
    turnRadarMarker(transform, m_layout.radarAngle(), m_layout.drawVertical());
    return onTopArea(transform.mapRect(kRadarMarker));
}

bool RoadObjectsWidget::ShownObject::looksLike(const ShownObject &other) const
{
    return id == other.id && look.point == other.look.point && look.boxKey == other.look.boxKey
            && look.anchor == other.look.anchor && look.labelKey == other.look.labelKey;
}

QVector<RoadObjectsWidget::ShownObject>
RoadObjectsWidget::shownObjects(const QFontMetrics &metrics) const
{
    // The bounds as drawObject measures them, or as the pictures kept have
    // them.
    QVector<ShownObject> shown;
    if (!m_showObjects)
        return shown;
    shown.reserve(m_drawOrder.size());
    const int vertical = m_layout.drawVertical() ? 1 : 0;
    // Most objects keep their pictures from the last frame, found then.
    std::array<int, 256> earlierIndex;
    earlierIndex.fill(-1);
    for (int i = 0; i < m_frameObjects.size(); ++i)
        earlierIndex[m_frameObjects.at(i).id] = i;
    static const ShownObject kNoObject;
    for (quint8 id : m_drawOrder) {
        ShownObject object;
        object.id = id;
        ObjectLook &look = object.look;
        if (!objectLook(id, &look))
            continue;
        const ShownObject &earlier =
                earlierIndex[id] < 0 ? kNoObject : m_frameObjects.at(earlierIndex[id]);
        object.boxPicture =
                m_objectSprites.find(look.boxKey, earlier.look.boxKey, earlier.boxPicture);
        const QRect box = object.boxPicture.isNull() ? objectBoxBounds(look, metrics)
                                                     : object.boxPicture.bounds();
        object.boxArea = onTopArea(box.translated(look.point));
        object.labelPicture =
                m_objectSprites.find(look.labelKey, earlier.look.labelKey, earlier.labelPicture);
        QRect label = object.labelPicture.bounds();
        if (object.labelPicture.isNull()) {
            const auto measured = m_labelBounds.constFind(look.text);
            const QRect bounds =
                    measured != m_labelBounds.cend() && measured.value().first == vertical
                    ? measured.value().second
                    : metrics.boundingRect(look.labelBox, look.alignment, look.text);
            label = spriteBounds(QRectF(labelFrame(bounds) | bounds));
        }
        object.labelArea = onTopArea(label.translated(look.anchor));
        shown.append(std::move(object));
    }
    return shown;
}

void RoadObjectsWidget::workOutFrameObjects(const QFont &font, const QFontMetrics &metrics)
{
    m_frameObjects = shownObjects(metrics);
    m_frameObjectsSerial = m_looksSerial;
    m_frameObjectsFont = font;
}

QVector<QRect> RoadObjectsWidget::frameChangedAreas()
{
    // An object that keeps its pictures and its place in the draw order
    // changes nothing: the others change the picture where the last repaint
    // left them and where they go now; so do the statistics labels when
    // their texts change. The raw points are drawn again where they were and
    // where they go (the radar where anything of the frame reaches it). The
    // areas are those that drawRawObjects and drawPolygonStats draw,
    // measured with the widget's font (the painter's).
    QVector<QRect> areas = m_onTop;
    const QFontMetrics metrics(font());
    workOutFrameObjects(font(), metrics);
    areas.reserve(areas.size() + 2 * (m_frameObjects.size() + m_objectsOnTop.size())
                  + m_rawObjects.size() + 3);
    bool sameOrder = m_frameObjects.size() == m_objectsOnTop.size();
    for (int i = 0; sameOrder && i < m_frameObjects.size(); ++i)
        sameOrder = m_frameObjects.at(i).id == m_objectsOnTop.at(i).id;
    for (int i = 0; i < m_frameObjects.size(); ++i) {
        const ShownObject &now = m_frameObjects.at(i);
        if (sameOrder) {
            const ShownObject &before = m_objectsOnTop.at(i);
            if (now.looksLike(before))
                continue;
            areas.append(before.boxArea);
            areas.append(before.labelArea);
        }
        areas.append(now.boxArea);
        areas.append(now.labelArea);
    }
    if (!sameOrder) {
        for (const ShownObject &before : qAsConst(m_objectsOnTop)) {
            areas.append(before.boxArea);
            areas.append(before.labelArea);
        }
    }
    for (const RawRoadObject &object : qAsConst(m_rawObjects)) {
        const QPoint c = objectPoint(m_layout.mapping(), object.rangeX, object.rangeY);
        areas.append(rawPointArea(c, rawPointRadius(m_rawObjectsGrowth, object.amplitude)));
    }
    if (m_showPolygonStats) {
        const StatsOnTop stats = statsOnTop(metrics);
        if (!(stats == m_statsOnTop)) {
            areas += m_statsOnTop.areas;
            areas += stats.areas;
        }
    } else {
        areas += m_statsOnTop.areas;
    }
    return areas;
}
