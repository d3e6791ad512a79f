// Painting of the traffic scheme: the repaint of a frame over the cached
// picture, the sight, the tracks, and the areas a new frame changes.

#include "roadobjectswidget.h"

#include "schemedrawing.h"
#include "objectpalettes.h"
#include "tracklayer.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace SchemeDrawing;


// Repaints the scheme for a frame. paintEvent brings the static picture up to date, redrawing it
// when dirty and burning finished tracks into it. It then either copies the cache's frame picture
// with its live tracks, or draws the picture, the sight, the average tracks and the live tracks
// directly. After that it draws the objects, raw points, radar and statistics on top, resetting
// and refilling the cache's on-top record of where they lie. frameChangedAreas compares that
// record with the next frame to list the areas to repaint, using the same size, radius and area
// helpers so measured and drawn areas agree.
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

// The product is taken in 64 bits so a large growth times amplitude cannot overflow an int, and
// the result is clamped to 0..kMaxRawRadius. A growth of 0 gives kRawRadiusBase, clamped.
int RoadObjectsWidget::rawPointRadius(int rawObjectsGrowth, int amplitude)
{
    const qint64 grown = static_cast<qint64>(rawObjectsGrowth) * amplitude / kRawAmplitudeDivisor
            + kRawRadiusBase;
    return static_cast<int>(std::clamp<qint64>(grown, 0, kMaxRawRadius));
}

QString RoadObjectsWidget::outgoingStatsText(const PolygonDirectionStats &stats, bool drawVertical)
{
    // The orientation picks the symbol code, and the two templates differ in where %1 stands.
    return statsText(QStringLiteral("%2 / %3 %1\n%4 km/h"), drawVertical ? 0x2BC5 : 0x2BC8, stats);
}

QString RoadObjectsWidget::oncomingStatsText(const PolygonDirectionStats &stats, bool drawVertical)
{
    return statsText(QStringLiteral("%1 %2 / %3\n%4 km/h"), drawVertical ? 0x2BC6 : 0x2BC7, stats);
}

void RoadObjectsWidget::paintEvent(QPaintEvent *event)
{
    // Nothing is painted until the layout is valid.
    if (!m_layout.isValid())
        return;
    if (m_picture.size() != size())
        resetPicture();

    bool pictureChanged = false;
    // The static picture is painted only when dirty or when finished tracks may need burning in.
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
        // Finished tracks are added to the static picture only while the radar works and tracks
        // accumulate, so they stay after their objects leave.
        if (m_radarWorking && m_accumulateTracks && hasFinishedTracks()) {
            pictureChanged = true;
            drawTracks(painter, true);
        }
    }
    // The cache's underlay was built from the old picture, so it must be rebuilt.
    if (pictureChanged)
        m_cache.invalidate(SchemePaintCache::Underlay);

    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The radar's marker stays where the screen shows it until a repaint
    // reaches it.
    SchemePaintCache::OnTop &onTop = m_cache.onTop();
    // The rest of the on-top record is cleared for this paint, but the radar's rectangle is
    // carried over because the marker is still on the screen.
    const QRect radarOnScreen = onTop.radar;
    onTop = SchemePaintCache::OnTop();
    onTop.radar = radarOnScreen;
    // Later frames repaint only what changed while the painter draws in the
    // widget's own pixels.
    onTop.known = painter.transform().isIdentity();
    // Before the radar is ready only the static picture shows, and with no marker drawn its area
    // is cleared.
    if (!m_radarReady) {
        painter.drawPixmap(0, 0, m_picture);
        onTop.radar = QRect();
        return;
    }
    const QRegion &region = event->region();
    if (m_cache.isEnabled()) {
        m_cache.setFormat(deviceFormat(painter));
        prepareFramePicture();
        m_cache.updateFramePicture([this](QPainter &p) {
            if (m_showLiveTracks)
                drawTracks(p, false);
        });
        // A layer drawn again whole changed pixels outside a repaint of a
        // part: the whole scheme is repainted next.
        const bool framePictureWhole = m_cache.tracksRepainted().size() == 1
                && m_cache.tracksRepainted().first() == rect();
        // The rest of the widget is scheduled for repaint only when the region did not already
        // cover all of it.
        if ((pictureChanged || framePictureWhole) && !QRegion(rect()).subtracted(region).isEmpty())
            update();
        // The frame picture is opaque and covers the widget: copied, not
        // blended.
        const QRect bounds = region.boundingRect();
        // Source mode copies the opaque frame picture instead of blending it, and SourceOver is
        // restored for the objects drawn next.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(bounds.topLeft(), m_cache.framePicture(), bounds);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.drawPixmap(0, 0, m_picture);
        drawUnderTracks(painter);
        if (m_showLiveTracks)
            drawTracks(painter, false);
    }
    if (m_showObjects) {
        QVector<ShownObject> &objects = preparedObjects(painter);
        drawObjects(painter, objects, region);
        // The drawn list, with its widened areas, becomes the record frameChangedAreas compares
        // against.
        onTop.objects = objects;
    }
    const QVector<RawShown> points = prepareRawObjects();
    drawRawObjects(painter, points, region);
    // Every raw point's area is recorded, drawn or not, so the next frame repaints where each one
    // was.
    for (const RawShown &point : points)
        onTop.rawPoints.append(point.area);
    // The radar is drawn only when the region reaches it, so its recorded area stays valid
    // otherwise.
    if (region.intersects(radarArea()))
        drawRadar(painter);
    if (m_showPolygonStats)
        drawPolygonStats(painter, region);
}

void RoadObjectsWidget::drawUnderTracks(QPainter &painter) const
{
    if (m_showSightLine) {
        // The sight area is drawn only together with the sight line.
        if (m_showSightArea)
            drawSightArea(painter, m_layout);
        drawSightLine(painter, m_layout);
    }
    if (m_showAverageTracks)
        drawAverageTracks(painter, m_layout);
}

bool RoadObjectsWidget::prepareFramePicture()
{
    static const QVector<quint8> none;
    // With live tracks hidden the cache gets an empty id list; each track's colour comes from its
    // object's palette entry.
    const SchemePaintCache::TrackSource tracks{
        m_showLiveTracks ? m_drawOrder : none, m_tracks,
        [this](quint8 id) { return objectColor(paletteIndex(id)).rgba(); }
    };
    return m_cache.prepare(
            size(),
            [this](QPainter &painter) {
                // The underlay starts as an exact copy of the static picture, with the sight and
                // average tracks over it.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawPixmap(0, 0, m_picture);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                drawUnderTracks(painter);
            },
            tracks);
}

bool RoadObjectsWidget::hasFinishedTracks() const
{
    for (auto it = m_previousObjects.cbegin(); it != m_previousObjects.cend(); ++it) {
        // A track is finished when its object was in the previous frame but not the current one
        // and it has at least two points.
        if (!m_currentObjects.contains(it.key()) && m_tracks.widgetTrackSize(it.key()) >= 2)
            return true;
    }
    return false;
}

void RoadObjectsWidget::drawTracks(QPainter &painter, bool finished) const
{
    // Finished tracks are drawn in kFinishedTrackColor; live ones in draw order, each in its
    // object's colour.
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
    // A track with fewer than two points makes no line and is skipped.
    if (track.size() < 2)
        return;
    if (!finished) {
        TrackLayer::drawTrack(painter, track, objectColor(paletteIndex(id)));
        return;
    }
    painter.setBrush(kFinishedTrackColor);
    painter.setPen(TrackLayer::linePen(kFinishedTrackColor));
    painter.drawPolyline(track);
}

QRect RoadObjectsWidget::onTopArea(const QRect &drawn)
{
    // The area is grown by kOnTopMargin on every side; a margin of 2 would turn a 10x10 rectangle
    // at (5,5) into 14x14 at (3,3).
    return drawn.adjusted(-kOnTopMargin, -kOnTopMargin, kOnTopMargin, kOnTopMargin);
}

QRect RoadObjectsWidget::rawPointArea(const QPoint &centre, int radius)
{
    // A sprite's square, or the circle with its 1-px pen.
    const int side = 2 * radius + 2 * kSpriteMargin;
    // Example: radius 3 gives a side of 6 plus twice kSpriteMargin, centred on the point.
    return QRect(centre.x() - radius - kSpriteMargin, centre.y() - radius - kSpriteMargin, side,
                 side);
}

QRect RoadObjectsWidget::radarArea() const
{
    // The same turn that drawRadar applies, placed at the radar point, maps the marker into widget
    // pixels.
    QTransform transform;
    transform.translate(m_layout.radarPoint().x(), m_layout.radarPoint().y());
    turnRadarMarker(transform, m_layout.radarAngle(), m_layout.drawVertical());
    return onTopArea(transform.mapRect(kRadarMarker));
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
    const SchemePaintCache::OnTop &onTop = m_cache.onTop();
    // Starts from the raw points' old areas, so each is cleared where it was.
    QVector<QRect> areas = onTop.rawPoints;
    const QFontMetrics metrics(font());
    // The new frame's objects are worked out and stored here, so the paint that follows uses this
    // same list.
    const QVector<ShownObject> &frameObjects = workOutFrameObjects(font());
    const QVector<ShownObject> &objectsOnTop = onTop.objects;
    areas.reserve(areas.size() + 2 * (frameObjects.size() + objectsOnTop.size())
                  + m_rawObjects.size() + 3);
    // Objects are compared pairwise only when both lists hold the same ids in the same order.
    bool sameOrder = frameObjects.size() == objectsOnTop.size();
    for (int i = 0; sameOrder && i < frameObjects.size(); ++i)
        sameOrder = frameObjects.at(i).id == objectsOnTop.at(i).id;
    for (int i = 0; i < frameObjects.size(); ++i) {
        const ShownObject &now = frameObjects.at(i);
        if (sameOrder) {
            const ShownObject &before = objectsOnTop.at(i);
            // An unchanged object adds no area.
            if (now.looksLike(before))
                continue;
            areas.append(before.boxArea);
            areas.append(before.labelArea);
        }
        areas.append(now.boxArea);
        areas.append(now.labelArea);
    }
    // With the order changed, every old area is repainted, since any overlap may now stack
    // differently.
    if (!sameOrder) {
        for (const ShownObject &before : objectsOnTop) {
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
        // Changed statistics repaint both the old and the new labels. Hidden statistics repaint
        // their old areas, which the next paint records as empty.
        if (!(stats == onTop.stats)) {
            areas += onTop.stats.areas;
            areas += stats.areas;
        }
    } else {
        areas += onTop.stats.areas;
    }
    return areas;
}
