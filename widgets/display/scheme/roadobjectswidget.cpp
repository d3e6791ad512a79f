#include "roadobjectswidget.h"

#include "ivexor17client.h"
#include "tilemask.h"
#include "tracksdisplaymode.h"

#include <QEvent>
#include <QFont>
#include <QRegion>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPolygonCount = 8;
constexpr int kFontPixelSize = 12;
// A repaint takes the bounds of its tiles while they are at most this many
// times the tiles' area.
constexpr qint64 kMaxBoundsGrowth = 2;

// Removes the entries of map whose ids reported does not mark.
template <typename Map> void eraseUnreported(Map *map, const std::array<bool, 256> &reported)
{
    for (auto it = map->begin(); it != map->end();) {
        if (reported[it.key()])
            ++it;
        else
            it = map->erase(it);
    }
}

} // namespace

RoadObjectsWidget::RoadObjectsWidget(QWidget *parent)
    : GroupedWidget(parent)
{
    showRadarState(0);
}

RoadObjectsWidget::~RoadObjectsWidget() = default;

void RoadObjectsWidget::setPaintCacheEnabled(bool enabled)
{
    m_cache.setEnabled(enabled);
    update();
}

void RoadObjectsWidget::setObjectSpritesEnabled(bool enabled)
{
    m_cache.objectSprites().setEnabled(enabled);
    m_cache.objectSprites().clear();
    m_cache.invalidate(SchemePaintCache::Objects);
    update();
}

void RoadObjectsWidget::setDrawVertical(bool value)
{
    m_layout.setDrawVertical(value);
    layoutPass();
}

void RoadObjectsWidget::setKeepAspectRatio(bool value)
{
    m_layout.setKeepAspectRatio(value);
    layoutPass();
}

void RoadObjectsWidget::setShowSightLine(bool value)
{
    if (value == m_showSightLine)
        return;
    m_showSightLine = value;
    m_cache.invalidate(SchemePaintCache::Underlay);
}

void RoadObjectsWidget::setShowSightArea(bool value)
{
    if (value == m_showSightArea)
        return;
    m_showSightArea = value;
    m_cache.invalidate(SchemePaintCache::Underlay);
}

void RoadObjectsWidget::setShowLaneBounds(bool value)
{
    m_showLaneBounds = value;
    resetPicture();
    update();
}

void RoadObjectsWidget::setShowCurrentTracks(bool value)
{
    m_showCurrentTracks = value;
    applyTracksMode();
}

void RoadObjectsWidget::setShowAverageTracks(bool value)
{
    if (value == m_showAverageTracks)
        return;
    m_showAverageTracks = value;
    m_cache.invalidate(SchemePaintCache::Underlay);
}

void RoadObjectsWidget::setTracksDisplayMode(int value)
{
    m_tracksDisplayMode = value;
    applyTracksMode();
}

void RoadObjectsWidget::setRawObjectsGrowth(int value)
{
    m_rawObjectsGrowth = std::max(value, 0);
}

void RoadObjectsWidget::setShowPolygonStats(bool value)
{
    m_showPolygonStats = value;
}

void RoadObjectsWidget::setPaintObjects(bool value)
{
    m_paintObjects = value;
    // The colours of the tracks and of the objects.
    m_cache.invalidate(SchemePaintCache::Tracks | SchemePaintCache::Objects);
}

void RoadObjectsWidget::setActivePolygonId(uchar polygonId)
{
    m_activePolygonId = polygonId;
    resetPicture();
}

void RoadObjectsWidget::startApplyingRoad(QRectF dimensions)
{
    m_layout.setRoadExtents(dimensions);
}

void RoadObjectsWidget::setRoadAxisLine(QPolygonF line)
{
    m_layout.setRoadAxis(line);
}

void RoadObjectsWidget::setLaneBorderLines(QList<QPolygonF> lines)
{
    m_layout.setLaneBorders(lines);
}

void RoadObjectsWidget::setRoadBorderLines(QList<QPolygonF> lines)
{
    m_layout.setRoadBorders(lines);
}

void RoadObjectsWidget::setDistanceLines(QMap<int, QPolygonF> lines)
{
    m_layout.setDistanceLines(lines);
}

void RoadObjectsWidget::setRoadTanAngles(QMap<int, double> angles)
{
    m_layout.setRoadHeadings(angles);
}

void RoadObjectsWidget::finishApplyingRoad()
{
    resetPicture();
    recalculateLayout(width(), height());
    m_layout.mapRoadLines();
    m_layout.layoutLaneBounds();
    update();
}

void RoadObjectsWidget::setLanesBounds(LanesBoundsData lanesBoundsData)
{
    m_layout.setLanesBounds(lanesBoundsData);
    resetPicture();
    recalculateLayout(width(), height());
    m_layout.layoutLaneBounds();
    update();
}

void RoadObjectsWidget::setSight(QPointF cameraPoint, QPointF sightCenter, QPolygonF sightArea)
{
    m_layout.setSight(cameraPoint, sightCenter, sightArea);
    recalculateLayout(width(), height());
}

void RoadObjectsWidget::showRadarState(int state)
{
    m_radarReady = IVexor17Client::isReady(state);
    m_radarWorking = IVexor17Client::isWorking(state);
    if (m_radarReady && !m_radarWorking) {
        GroupedWidget::setEnabled(true);
        update();
        return;
    }
    resetPicture();
    if (!m_radarReady) {
        m_layout.clearRadarData();
        m_polygonUsage = 0;
        m_tracks.clear();
        clearFrameData(true);
        recalculateLayout(width(), height());
        m_layout.mapAverageTracks();
    }
    GroupedWidget::setEnabled(m_radarReady);
    update();
}

void RoadObjectsWidget::startFilling()
{
    // A frame that never finished leaves its own entries only.
    if (m_filling)
        dropUnreported();
    clearFrameData(false);
    m_filling = true;
}

void RoadObjectsWidget::setFrameDateTimeUtc(QDateTime dateTime)
{
    m_frameDateTime = dateTime;
}

void RoadObjectsWidget::addObject(RoadObject object)
{
    m_cache.invalidate(SchemePaintCache::Objects);
    // The entry of an id that the last frame but one reported too is taken
    // again, not made anew.
    m_currentObjects.insert(object.id, object);
    m_objectReported[object.id] = true;
}

void RoadObjectsWidget::addRawObject(RawRoadObject object)
{
    // A point whose place on the road is unknown (the radar position is not
    // known yet) is not drawn anywhere.
    if (!std::isfinite(object.rangeX) || !std::isfinite(object.rangeY))
        return;
    m_rawObjects.append(object);
}

void RoadObjectsWidget::setPolygonStats(PolygonStats stats)
{
    m_polygonStats.insert(stats.polygonId, stats);
    m_statsReported[stats.polygonId] = true;
}

void RoadObjectsWidget::finishFilling(QVector<quint8> sortedObjectIds)
{
    dropUnreported();
    m_filling = false;
    m_drawOrder = sortedObjectIds;
    m_cache.invalidate(SchemePaintCache::Objects);
    updateTracks();
    updateFrame();
}

bool RoadObjectsWidget::canRepaintPartly() const
{
    // The last repaint drew the frame picture and everything on top of it
    // as the next one will, but for the frame's data.
    return m_cache.isEnabled() && m_radarReady && m_layout.isValid() && isVisible()
            && m_cache.onTop().known && m_cache.format() != QImage::Format_Invalid
            && !m_pictureDirty && !m_accumulateTracks && m_picture.size() == size();
}

void RoadObjectsWidget::updateFrame()
{
    // A frame changes the picture where the last repaint drew on top of the
    // frame picture, where the tracks changed and where the frame is drawn
    // on top now.
    if (!canRepaintPartly() || prepareFramePicture()) {
        update();
        return;
    }
    QVector<QRect> areas = frameChangedAreas();
    areas += m_cache.trackChanges();
    update(tileRegion(areas, size(), radarArea(), m_cache.onTop().radar));
}

QRegion RoadObjectsWidget::tileRegion(const QVector<QRect> &areas, const QSize &size,
                                      const QRect &radar, const QRect &radarOnScreen)
{
    // A region of a few hundred rectangles costs more to unite, and to clip
    // the repaint to, than repainting the tiles they reach.
    TileMask mask(size);
    for (const QRect &area : areas)
        mask.mark(area);
    // An antialiased marker cut by the repaint can take other edge pixels
    // than drawn whole: it is repainted whole or not at all.
    if (radar != radarOnScreen) {
        mask.mark(radarOnScreen);
        mask.mark(radar);
    } else if (mask.touches(radar)) {
        mask.mark(radar);
    }
    const QVector<QRect> rects = mask.rects();
    // Every drawing of the repaint is cut to each rectangle of its region,
    // and so is the copy to the screen: tiles that fill most of their
    // bounds are repainted as those bounds, one rectangle.
    QRect bounds;
    qint64 tiled = 0;
    for (const QRect &rect : rects) {
        bounds |= rect;
        tiled += qint64(rect.width()) * rect.height();
    }
    if (rects.size() > 1 && qint64(bounds.width()) * bounds.height() <= kMaxBoundsGrowth * tiled) {
        if (bounds.intersects(radar))
            bounds |= radar;
        return QRegion(bounds);
    }
    QRegion region;
    region.setRects(rects.constData(), rects.size());
    return region;
}

void RoadObjectsWidget::showPosition(RadarPosition position)
{
    m_layout.setRadarPosition(position.xOffset, position.yOffset, position.azimuth);
    recalculateLayout(width(), height());
}

void RoadObjectsWidget::showPolygonUsage(uchar mask)
{
    // The polygons are drawn in the static picture only: the mapping, and
    // the tracks and objects with it, stay as they are.
    if (mask == m_polygonUsage)
        return;
    m_polygonUsage = mask;
    resetPicture();
    update();
}

void RoadObjectsWidget::showPolygonPointParam(uchar id, uchar param, double value)
{
    if (!m_layout.setPolygonBound(id, param, value))
        return;
    m_layout.relayoutPolygons();
    resetPicture();
    update();
}

void RoadObjectsWidget::setAverageTracks(QMap<int, QPolygonF> tracks)
{
    m_layout.setAverageTracks(tracks);
    m_layout.mapAverageTracks();
    // Hidden, they change nothing beneath the tracks; showing them draws
    // that picture again.
    if (m_showAverageTracks)
        m_cache.invalidate(SchemePaintCache::Underlay);
}

void RoadObjectsWidget::resizeEvent(QResizeEvent *event)
{
    GroupedWidget::resizeEvent(event);
    resetPicture();
    recalculateLayout(event->size().width(), event->size().height());
    m_layout.mapRoadLines();
    m_layout.layoutLaneBounds();
    m_layout.mapAverageTracks();
    update();
}

void RoadObjectsWidget::showEvent(QShowEvent *event)
{
    GroupedWidget::showEvent(event);
    QFont schemeFont = font();
    schemeFont.setPixelSize(kFontPixelSize);
    schemeFont.setWeight(QFont::Bold);
    setFont(schemeFont);
}

void RoadObjectsWidget::changeEvent(QEvent *event)
{
    GroupedWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The speed labels carry a translated unit: they are made again.
        m_cache.invalidate(SchemePaintCache::Objects);
        update();
    }
}

void RoadObjectsWidget::layoutPass()
{
    resetPicture();
    recalculateLayout(width(), height());
    m_layout.mapRoadLines();
    m_layout.layoutLaneBounds();
    m_layout.mapAverageTracks();
    update();
}

void RoadObjectsWidget::recalculateLayout(int width, int height)
{
    // A new layout maps every track afresh at the next frame.
    m_tracks.clearMapped();
    m_layout.recalculate(width, height);
    m_cache.invalidate(SchemePaintCache::Underlay | SchemePaintCache::Objects);
    // A laid-out scheme covers itself whole with its picture.
    setAttribute(Qt::WA_OpaquePaintEvent, m_layout.isValid());
}

void RoadObjectsWidget::resetPicture()
{
    // Drawn whole again before it is shown: one of the size is kept, not
    // made anew.
    if (m_picture.size() != size())
        m_picture = QPixmap(width(), height());
    m_pictureDirty = true;
    m_cache.invalidate(SchemePaintCache::Underlay);
}

void RoadObjectsWidget::applyTracksMode()
{
    const bool wasAccumulating = m_accumulateTracks;
    switch (static_cast<TracksDisplayMode>(m_tracksDisplayMode)) {
    case TracksDisplayMode::Normal:
        m_showObjects = true;
        m_showLiveTracks = m_showCurrentTracks;
        m_accumulateTracks = false;
        break;
    case TracksDisplayMode::Statistical:
        m_showObjects = false;
        m_showLiveTracks = false;
        m_accumulateTracks = true;
        break;
    case TracksDisplayMode::Mixed:
        m_showObjects = true;
        m_showLiveTracks = m_showCurrentTracks;
        m_accumulateTracks = true;
        break;
    default: break;
    }
    m_cache.invalidate(SchemePaintCache::Tracks | SchemePaintCache::Objects);
    if (m_accumulateTracks != wasAccumulating)
        resetPicture();
}

void RoadObjectsWidget::clearFrameData(bool withPrevious)
{
    // The current objects (once swapped, those of the last frame but one)
    // and the statistics stay in their maps until the frame ends, when those
    // it did not report go: the entries of the ids that come again are
    // reused.
    if (withPrevious) {
        m_previousObjects.clear();
        m_currentObjects.clear();
        m_polygonStats.clear();
    } else {
        m_previousObjects.swap(m_currentObjects);
    }
    m_objectReported.fill(false);
    m_statsReported.fill(false);
    m_drawOrder.clear();
    m_cache.invalidate(SchemePaintCache::Tracks | SchemePaintCache::Objects);
    m_rawObjects.clear();
}

void RoadObjectsWidget::dropUnreported()
{
    eraseUnreported(&m_currentObjects, m_objectReported);
    eraseUnreported(&m_polygonStats, m_statsReported);
}

void RoadObjectsWidget::updateTracks()
{
    m_cache.invalidate(SchemePaintCache::Tracks);
    // Without a layout there is nothing to map to: the widget tracks stay
    // empty until the next layout, after which they are mapped whole.
    m_tracks.update(m_previousObjects, m_currentObjects, m_frameDateTime,
                    m_layout.isValid() ? &m_layout.mapping() : nullptr);
}

bool RoadObjectsWidget::isPolygonUsed(quint8 id) const
{
    return id < kPolygonCount && ((m_polygonUsage >> id) & 1u) != 0;
}

int RoadObjectsWidget::paletteIndex(quint8 id) const
{
    return m_paintObjects ? id : 0;
}
