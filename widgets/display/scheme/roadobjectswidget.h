#pragma once

#include "groupedwidget.h"
#include "labelanchor.h"
#include "schemelayout.h"
#include "schemepaintcache.h"
#include "schemetracks.h"

#include "lanebounds.h"
#include "polygonstats.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class QFontMetrics;
class QPainter;

// The traffic scheme: a plan view of the road built from the road builder's
// lines, with the radar's detection polygons, the lane boundaries read from
// the radar, the camera's sight, the radar marker and every frame's objects,
// raw points and tracks. The main window makes every connection; the widget
// connects nothing itself. Its pixel geometry is a SchemeLayout, recalculated
// only when an input changes; the static layers are drawn from it into a
// picture that is redrawn only when something it shows has changed (the long
// exposure adds the finished tracks to it); a repaint copies it and draws
// the frame's layers on top. What it keeps only to paint faster is its
// SchemePaintCache.
class RoadObjectsWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(RoadObjectsWidget)

public:
    explicit RoadObjectsWidget(QWidget *parent = nullptr);
    ~RoadObjectsWidget() override;

    // Object box size in pixels: width() is the length along the object's
    // motion, height() its width across it.
    static QSize objectBoxSize(double length, bool keepAspectRatio, double scaleX, double scaleY);
    // The speed label of an object whose box has the given size; a box too
    // small for the id puts it in front of the speed.
    static QString speedLabelText(quint8 id, double speedX, const QSize &boxSize);
    // Radius of a raw point's circle, px.
    static int rawPointRadius(int rawObjectsGrowth, int amplitude);
    // The texts of the outgoing and the oncoming statistics labels.
    static QString outgoingStatsText(const PolygonDirectionStats &stats, bool drawVertical);
    static QString oncomingStatsText(const PolygonDirectionStats &stats, bool drawVertical);
    // The widget pixels that a label covers (its text and its box), drawn
    // with the given metrics.
    static QRect labelRect(const LabelAnchor &anchor, const QString &text,
                           const QFontMetrics &metrics);
    // Moves the anchor so that the whole label lies inside area; false when
    // the label is larger than the area and cannot be drawn whole.
    static bool keepLabelInside(LabelAnchor &anchor, const QString &text,
                                const QFontMetrics &metrics, const QRect &area);

    // Off, every repaint draws every layer afresh instead of keeping the
    // layers up to the current tracks in a cached frame picture; the pixels
    // are the same. On at construction.
    void setPaintCacheEnabled(bool enabled);
    bool isPaintCacheEnabled() const { return m_cache.isEnabled(); }
    // Where the last repaint drew the frame picture's tracks again (the whole picture when
    // it drew it whole), for tests and benchmarks.
    const QVector<QRect> &tracksRepainted() const { return m_cache.tracksRepainted(); }
    // Off, the objects are drawn straight onto the widget instead of
    // copied from their pictures (see ObjectSprites); on at construction.
    void setObjectSpritesEnabled(bool enabled);
    const ObjectSprites &objectSprites() const { return m_cache.objectSprites(); }

public slots:
    void setDrawVertical(bool value);
    void setKeepAspectRatio(bool value);
    void setShowSightLine(bool value);
    void setShowSightArea(bool value);
    void setShowLaneBounds(bool value);
    void setShowCurrentTracks(bool value);
    void setShowAverageTracks(bool value);
    void setTracksDisplayMode(int value);
    void setRawObjectsGrowth(int value);
    void setShowPolygonStats(bool value);
    void setPaintObjects(bool value);
    void setActivePolygonId(uchar polygonId);
    void startApplyingRoad(QRectF dimensions);
    void setRoadAxisLine(QPolygonF line);
    void setLaneBorderLines(QList<QPolygonF> lines);
    void setRoadBorderLines(QList<QPolygonF> lines);
    void setDistanceLines(QMap<int, QPolygonF> lines);
    void setRoadTanAngles(QMap<int, double> angles);
    void finishApplyingRoad();
    void setLanesBounds(LanesBoundsData lanesBoundsData);
    void setSight(QPointF cameraPoint, QPointF sightCenter, QPolygonF sightArea);
    void showRadarState(int state);
    void startFilling();
    void setFrameDateTimeUtc(QDateTime dateTime);
    void addObject(RoadObject object);
    void addRawObject(RawRoadObject object);
    void setPolygonStats(PolygonStats stats);
    void finishFilling(QVector<quint8> sortedObjectIds);
    void showPosition(RadarPosition position);
    void showPolygonUsage(uchar mask);
    void showPolygonPointParam(uchar id, uchar param, double value);
    void setAverageTracks(QMap<int, QPolygonF> tracks);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // State and layout passes (roadobjectswidget.cpp).
    void layoutPass();
    void recalculateLayout(int width, int height);
    void resetPicture();
    void applyTracksMode();
    void clearFrameData(bool withPrevious);
    // Removes the objects and statistics that the frame did not report.
    void dropUnreported();
    void updateTracks();
    bool isPolygonUsed(quint8 id) const;
    int paletteIndex(quint8 id) const;

    // Painting (roadobjectswidgetpainting.cpp).
    using ObjectLook = SchemePaintCache::ObjectLook;
    using ShownObject = SchemePaintCache::ShownObject;
    using StatsOnTop = SchemePaintCache::StatsOnTop;
    // Brings the paint cache's underlay and tracks up to date; true when
    // the frame picture is to be drawn whole.
    bool prepareFramePicture();
    bool canRepaintPartly() const;
    // Asks for the repaint of a new frame: only where it changes the picture
    // when the last repaint allows.
    void updateFrame();
    // Where the next repaint changes what the last one drew on top of the
    // frame picture.
    QVector<QRect> frameChangedAreas();
    // The tiles of a picture of size that the areas reach, as a region (or
    // as their bounds, when the tiles fill most of them),
    // with the radar's area where they reach the radar (which is drawn
    // whole) or where it moves from radarOnScreen.
    static QRegion tileRegion(const QVector<QRect> &areas, const QSize &size, const QRect &radar,
                              const QRect &radarOnScreen);
    static QRect onTopArea(const QRect &drawn);
    static QRect rawPointArea(const QPoint &centre, int radius);
    QRect radarArea() const;
    bool hasFinishedTracks() const;
    void drawUnderTracks(QPainter &painter) const;
    void drawPicture(QPainter &painter);
    void drawPolygons(QPainter &painter) const;
    void drawPolygon(QPainter &painter, quint8 id, const QRect &rect) const;
    void drawLaneBounds(QPainter &painter) const;
    void drawAxes(QPainter &painter) const;
    void drawDistanceLines(QPainter &painter) const;
    void drawTicks(QPainter &painter) const;
    void drawBorders(QPainter &painter) const;
    void drawScaleLabels(QPainter &painter) const;
    void drawTracks(QPainter &painter, bool finished) const;
    void drawTrack(QPainter &painter, quint8 id, bool finished) const;
    // The frame's objects as painter draws them: those worked out when the
    // frame came, unless they changed since.
    QVector<ShownObject> &preparedObjects(const QPainter &painter);
    // Draws the objects that reach region, the repaint's.
    void drawObjects(QPainter &painter, QVector<ShownObject> &objects, const QRegion &region);
    bool objectLook(quint8 id, ObjectLook *look) const;
    // The frame's objects in draw order, measured in font.
    QVector<ShownObject> shownObjects(const QFont &font);
    // The frame's objects measured in font, kept by the paint cache.
    QVector<ShownObject> &workOutFrameObjects(const QFont &font);
    // The box's bounds, turned, around the object's point, with the id's
    // bounds in the box (which it is drawn in) when it carries it.
    static QRect objectBoxBounds(const ObjectLook &look, const QRect &idBounds);
    static QRect idBox(const ObjectLook &look);
    QRect idBounds(const ObjectLook &look, const QFont &font);
    // Draws the object's box, its label or both.
    void drawObject(QPainter &painter, ShownObject &object, bool box, bool label);
    // Draws the object's speed label; returns the area drawn in.
    QRect drawSpeedLabel(QPainter &painter, const ObjectLook &look, const QColor &color);
    // The raw points as a repaint draws them: with a sprite of the paint
    // cache, or with a null image for a circle drawn straight.
    struct RawShown
    {
        QPoint centre;
        int radius = 0;
        int paletteIndex = 0;
        QRect area;
        SchemePaintCache::RawSprite sprite;
    };
    // Works out where the raw points are drawn, and how; notes their areas.
    QVector<RawShown> prepareRawObjects();
    // Draws the raw points that reach region, the repaint's.
    void drawRawObjects(QPainter &painter, const QVector<RawShown> &points,
                        const QRegion &region);
    void drawRadar(QPainter &painter);
    // Draws the labels that reach region, the repaint's.
    void drawPolygonStats(QPainter &painter, const QRegion &region);
    // The statistics labels of the frame: their areas and texts, measured
    // with metrics; none when they are not shown.
    StatsOnTop statsOnTop(const QFontMetrics &metrics) const;
    static void drawLabel(QPainter &painter, const LabelAnchor &anchor, const QString &text,
                          const QPen &boxPen, const QPen &textPen);

    // Settings (the drawing direction and the aspect ratio are the layout's).
    bool m_showSightLine = false;
    bool m_showSightArea = false;
    bool m_showLaneBounds = false;
    bool m_showCurrentTracks = false;
    bool m_showAverageTracks = false;
    bool m_showPolygonStats = false;
    bool m_paintObjects = false;
    int m_tracksDisplayMode = 0;
    int m_rawObjectsGrowth = 0;
    quint8 m_activePolygonId = 0;
    bool m_showObjects = false;
    bool m_showLiveTracks = false;
    bool m_accumulateTracks = false;

    // Geometry: the road, the radar data and their pixels.
    SchemeLayout m_layout;
    quint8 m_polygonUsage = 0;

    // Picture of the static layers (with the long exposure's tracks).
    QPixmap m_picture;
    bool m_pictureDirty = true;

    // What is kept only to paint faster.
    SchemePaintCache m_cache;

    // Radar state.
    bool m_radarReady = false;
    bool m_radarWorking = false;

    // Frame data. While a frame is filled, the current objects and the
    // statistics still hold those of the frame before that it has not
    // reported again.
    QMap<quint8, RoadObject> m_currentObjects;
    QMap<quint8, RoadObject> m_previousObjects;
    std::array<bool, 256> m_objectReported{};
    std::array<bool, 256> m_statsReported{};
    bool m_filling = false;
    QVector<quint8> m_drawOrder;
    QVector<RawRoadObject> m_rawObjects;
    QMap<quint8, PolygonStats> m_polygonStats;
    QDateTime m_frameDateTime;
    SchemeTracks m_tracks;
};
