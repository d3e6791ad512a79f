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
        const bool frameBaseWhole =
                m_tracksRepainted.size() == 1 && m_tracksRepainted.first() == rect();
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
        if (m_showObjects)
            drawObjects(painter, region, band);
        drawRawObjects(painter, region, band);
    }
    if (banded)
        painter.setClipping(false);
    if (m_showObjects)
        m_objectsOnTop = m_frameObjects;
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
    // The tracks are taken up once a frame, however often it is painted.
    const TracksKey tracksKey{ m_tracksSerial, m_showLiveTracks, m_paintObjects };
    if (underlayStale || !(tracksKey == m_tracksKey)) {
        layTracks();
        m_tracksKey = tracksKey;
    }
    return m_frameBaseWhole;
}

void RoadObjectsWidget::layTracks()
{
    m_trackLayer.setSize(size());
    // The colours' vector keeps its room from frame to frame.
    m_trackColors.clear();
    static const QVector<quint8> none;
    const QVector<quint8> &order = m_showLiveTracks ? m_drawOrder : none;
    for (quint8 id : order) {
        const SchemeTracks::WidgetTrack track = m_tracks.widgetTrackView(id);
        if (track.size > 0)
            m_trackLayer.setTrack(id, TrackLayer::View{ track.points, track.size, track.first,
                                                        track.identity });
        m_trackColors.append(objectColor(paletteIndex(id)).rgba());
    }
    const bool layered = m_trackLayer.update(order, m_trackColors, &m_trackChanges);
    // Tracks the layer cannot show are drawn whole with the frame picture.
    if (!layered || !m_tracksLayered)
        m_frameBaseWhole = true;
    m_tracksLayered = layered;
}

void RoadObjectsWidget::updateFrameBase()
{
    prepareFrameBase();
    m_tracksRepainted.clear();
    if (m_frameBaseWhole) {
        QPainter painter(&m_frameBase);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_underlay);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (m_tracksLayered)
            painter.drawImage(0, 0, m_trackLayer.picture());
        else if (m_showLiveTracks)
            drawTracks(painter, false);
        m_tracksRepainted.append(rect());
    } else if (!m_trackChanges.isEmpty()) {
        // Where the tracks changed: what lies beneath them, and the tracks over it.
        QPainter painter(&m_frameBase);
        for (const QRect &area : qAsConst(m_trackChanges)) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(area.topLeft(), m_underlay, area);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(area.topLeft(), m_trackLayer.picture(), area);
        }
        m_tracksRepainted = m_trackChanges;
    }
    m_trackChanges.clear();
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
    workOutFrameObjects(font());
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
