#pragma once

#include "groupedwidget.h"
#include "labelanchor.h"
#include "schememapping.h"

#include "lanebounds.h"
#include "polygonstats.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QDateTime>
#include <QLine>
#include <QList>
#include <QMap>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

class QFontMetrics;
class QPainter;

// The traffic scheme: a plan view of the road built from the road builder's
// lines, with the radar's detection polygons, the lane boundaries read from
// the radar, the camera's sight, the radar marker and every frame's objects,
// raw points and tracks. The main window makes every connection; the widget
// connects nothing itself. Static layers are drawn into a cached picture that
// is redrawn only when something it shows has changed; a repaint copies it
// and draws the frame's layers on top.
class RoadObjectsWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(RoadObjectsWidget)

public:
    // The smallest width and height that is laid out and painted, px.
    static constexpr int kMinLayoutSize = 40;
    // The most points a track keeps; the oldest go first.
    static constexpr int kMaxTrackPoints = 1000;

    // The four bounds of one detection polygon, metres.
    struct PolygonBounds
    {
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
    };

    // The two statistics labels of one polygon.
    struct PolygonAnchors
    {
        LabelAnchor outgoing;
        LabelAnchor oncoming;
    };

    explicit RoadObjectsWidget(QWidget *parent = nullptr);
    ~RoadObjectsWidget() override;

    // Object box size in pixels: width() is the length along the object's
    // motion, height() its width across it.
    static QSize objectBoxSize(double length, bool keepAspectRatio, double scaleX,
                               double scaleY);
    // The speed label of an object whose box has the given size; a box too
    // small for the id puts it in front of the speed.
    static QString speedLabelText(quint8 id, double speedX, const QSize &boxSize);
    // Radius of a raw point's circle, px.
    static int rawPointRadius(int rawObjectsGrowth, int amplitude);
    // The texts of the outgoing and the oncoming statistics labels.
    static QString outgoingStatsText(const PolygonDirectionStats &stats, bool drawVertical);
    static QString oncomingStatsText(const PolygonDirectionStats &stats, bool drawVertical);
    // A heading turned by the unequal scales: X pixels stay, Y pixels are
    // multiplied by ratio. Keeps the quadrant.
    static double stretchedAngle(double angle, double ratio);
    // The widget pixels that a label covers (its text and its box), drawn
    // with the given metrics.
    static QRect labelRect(const LabelAnchor &anchor, const QString &text,
                           const QFontMetrics &metrics);
    // Moves the anchor so that the whole label lies inside area; false when
    // the label is larger than the area and cannot be drawn whole.
    static bool keepLabelInside(LabelAnchor &anchor, const QString &text,
                                const QFontMetrics &metrics, const QRect &area);

    // Read-only view of the state, for the displays' tests and benchmarks.
    bool drawVertical() const { return m_drawVertical; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    bool showObjects() const { return m_showObjects; }
    bool showLiveTracks() const { return m_showLiveTracks; }
    bool accumulateTracks() const { return m_accumulateTracks; }
    int tracksDisplayMode() const { return m_tracksDisplayMode; }
    int rawObjectsGrowth() const { return m_rawObjectsGrowth; }
    bool radarReady() const { return m_radarReady; }
    bool radarWorking() const { return m_radarWorking; }
    bool layoutValid() const { return m_layoutValid; }
    bool pictureDirty() const { return m_pictureDirty; }
    const QPixmap &picture() const { return m_picture; }
    double roadMinX() const { return m_roadMinX; }
    double roadMinY() const { return m_roadMinY; }
    double roadSpanX() const { return m_roadSpanX; }
    double roadSpanY() const { return m_roadSpanY; }
    const SchemeMapping &mapping() const { return m_mapping; }
    double scaleRatio() const { return m_scaleRatio; }
    QLine alongAxisLine() const { return m_alongAxisLine; }
    QLine lateralAxisLine() const { return m_lateralAxisLine; }
    QPoint radarPoint() const { return m_radarPoint; }
    double radarAngle() const { return m_radarAngle; }
    const QPolygon &mappedSightLine() const { return m_mappedSightLine; }
    const QPolygon &mappedSightArea() const { return m_mappedSightArea; }
    quint8 polygonUsage() const { return m_polygonUsage; }
    const QMap<quint8, PolygonBounds> &polygonBounds() const { return m_polygonBounds; }
    const QMap<quint8, QRect> &polygonRects() const { return m_polygonRects; }
    const QMap<quint8, PolygonAnchors> &polygonAnchors() const { return m_polygonAnchors; }
    const QPolygon &mappedAxis() const { return m_mappedAxis; }
    const QList<QPolygon> &mappedLaneBorders() const { return m_mappedLaneBorders; }
    const QList<QPolygon> &mappedRoadBorders() const { return m_mappedRoadBorders; }
    const QList<QPolygon> &mappedDistanceLines() const { return m_mappedDistanceLines; }
    const QMap<int, QLine> &lateralTicks() const { return m_lateralTicks; }
    const QMap<int, LabelAnchor> &lateralLabels() const { return m_lateralLabels; }
    const QMap<int, QLine> &firstDistanceTicks() const { return m_firstDistanceTicks; }
    const QMap<int, QLine> &lastDistanceTicks() const { return m_lastDistanceTicks; }
    const QMap<int, LabelAnchor> &firstDistanceLabels() const { return m_firstDistanceLabels; }
    const QMap<int, LabelAnchor> &lastDistanceLabels() const { return m_lastDistanceLabels; }
    const QMap<int, QVector<QRect>> &laneBoundsRects() const { return m_laneBoundsRects; }
    const QList<QPolygon> &mappedAverageTracks() const { return m_mappedAverageTracks; }
    const QMap<quint8, RoadObject> &currentObjects() const { return m_currentObjects; }
    const QMap<quint8, RoadObject> &previousObjects() const { return m_previousObjects; }
    const QVector<quint8> &drawOrder() const { return m_drawOrder; }
    const QList<RawRoadObject> &rawObjects() const { return m_rawObjects; }
    const QMap<quint8, PolygonStats> &polygonStats() const { return m_polygonStats; }
    const QMap<quint8, QPolygonF> &roadTracks() const { return m_roadTracks; }
    const QMap<quint8, QPolygon> &widgetTracks() const { return m_widgetTracks; }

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
    void setDistanceLines(QMap<int,QPolygonF> lines);
    void setRoadTanAngles(QMap<int,double> angles);
    void finishApplyingRoad();
    void setLanesBounds(LanesBoundsData lanesBoundsData);
    void setSight(QPointF cameraPoint,QPointF sightCenter,QPolygonF sightArea);
    void showRadarState(int state);
    void startFilling();
    void setFrameDateTimeUtc(QDateTime dateTime);
    void addObject(RoadObject object);
    void addRawObject(RawRoadObject object);
    void setPolygonStats(PolygonStats stats);
    void finishFilling(QVector<quint8> sortedObjectIds);
    void showPosition(RadarPosition position);
    void showPolygonUsage(uchar mask);
    void showPolygonPointParam(uchar id,uchar param,double value);
    void setAverageTracks(QMap<int,QPolygonF> tracks);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Layout and mapping (roadobjectswidget.cpp).
    void layoutPass();
    void recalculateLayout(int width, int height);
    void mapRoadLines();
    void layoutLaneBounds();
    void mapAverageTracks();
    void resetPicture();
    void applyTracksMode();
    void clearFrameData(bool withPrevious);
    void updateTracks();
    bool isPolygonUsed(quint8 id) const;
    int paletteIndex(quint8 id) const;

    // Painting (roadobjectswidgetpainting.cpp).
    void drawPicture(QPainter &painter);
    void drawPolygons(QPainter &painter) const;
    void drawPolygon(QPainter &painter, quint8 id, const QRect &rect) const;
    void drawLaneBounds(QPainter &painter) const;
    void drawAxes(QPainter &painter) const;
    void drawDistanceLines(QPainter &painter) const;
    void drawTicks(QPainter &painter) const;
    void drawBorders(QPainter &painter) const;
    void drawScaleLabels(QPainter &painter) const;
    void drawSightArea(QPainter &painter) const;
    void drawSightLine(QPainter &painter) const;
    void drawAverageTracks(QPainter &painter) const;
    void drawTracks(QPainter &painter, bool finished) const;
    void drawTrack(QPainter &painter, quint8 id, bool finished) const;
    void drawObjects(QPainter &painter) const;
    void drawObject(QPainter &painter, quint8 id) const;
    void drawRawObjects(QPainter &painter) const;
    void drawRadar(QPainter &painter) const;
    void drawPolygonStats(QPainter &painter) const;
    static void drawLabel(QPainter &painter, const LabelAnchor &anchor, const QString &text,
                          const QPen &boxPen, const QPen &textPen);

    // Settings.
    bool m_drawVertical = false;
    bool m_keepAspectRatio = true;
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

    // Road.
    bool m_roadApplied = false;
    double m_roadMinX = 0.0;
    double m_roadMinY = 0.0;
    double m_roadSpanX = 0.0;
    double m_roadSpanY = 0.0;
    QPolygonF m_roadAxis;
    QList<QPolygonF> m_laneBorders;
    QList<QPolygonF> m_roadBorders;
    QMap<int, QPolygonF> m_distanceLines;
    QMap<int, double> m_roadHeadings;
    LanesBoundsData m_lanesBounds;

    // Radar, camera and polygons.
    double m_radarXOffset = 0.0;
    double m_radarYOffset = 0.0;
    double m_radarAzimuth = 0.0;
    QPointF m_cameraPoint;
    QPointF m_sightCenter;
    QPolygonF m_sightArea;
    quint8 m_polygonUsage = 0;
    QMap<quint8, PolygonBounds> m_polygonBounds;

    // Layout.
    bool m_layoutValid = false;
    SchemeMapping m_mapping;
    double m_scaleRatio = 1.0;
    QLine m_alongAxisLine;
    QLine m_lateralAxisLine;
    QPoint m_radarPoint;
    double m_radarAngle = 0.0;
    QPolygon m_mappedSightLine;
    QPolygon m_mappedSightArea;
    QMap<quint8, QRect> m_polygonRects;
    QMap<quint8, PolygonAnchors> m_polygonAnchors;

    // Mapped road.
    QPolygon m_mappedAxis;
    QList<QPolygon> m_mappedLaneBorders;
    QList<QPolygon> m_mappedRoadBorders;
    QList<QPolygon> m_mappedDistanceLines;
    QMap<int, QLine> m_lateralTicks;
    QMap<int, LabelAnchor> m_lateralLabels;
    QMap<int, QLine> m_firstDistanceTicks;
    QMap<int, QLine> m_lastDistanceTicks;
    QMap<int, LabelAnchor> m_firstDistanceLabels;
    QMap<int, LabelAnchor> m_lastDistanceLabels;
    QMap<int, QVector<QRect>> m_laneBoundsRects;

    // Cached picture of the static layers.
    QPixmap m_picture;
    bool m_pictureDirty = true;

    // Radar state.
    bool m_radarReady = false;
    bool m_radarWorking = false;

    // Frame data.
    QMap<quint8, RoadObject> m_currentObjects;
    QMap<quint8, RoadObject> m_previousObjects;
    QVector<quint8> m_drawOrder;
    QList<RawRoadObject> m_rawObjects;
    QMap<quint8, PolygonStats> m_polygonStats;
    QDateTime m_frameDateTime;

    // Tracks.
    QMap<quint8, QPolygonF> m_roadTracks;
    QMap<quint8, QPolygon> m_widgetTracks;
    QMap<int, QPolygonF> m_averageTracks;
    QList<QPolygon> m_mappedAverageTracks;
};
