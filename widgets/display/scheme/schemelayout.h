#pragma once

#include "labelanchor.h"
#include "schememapping.h"

#include "lanebounds.h"

#include <QLine>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QVector>

// The pixel geometry of the traffic scheme: from the road builder's lines,
// the lane boundaries, the radar position, the camera's sight, the detection
// polygons and the average tracks, all in road metres, it lays out the scales
// and the origin for a widget size and maps everything to widget pixels once,
// when its inputs change; the painting only reads the results. The setters
// store and never recalculate: the owner runs the recalculations that a
// change needs, in the order recalculate, mapRoadLines, layoutLaneBounds,
// mapAverageTracks.
class SchemeLayout
{
public:
    // The smallest width and height that is laid out, px.
    static constexpr int kMinLayoutSize = 40;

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

    // A heading turned by the unequal scales: X pixels stay, Y pixels are
    // multiplied by ratio. Keeps the quadrant.
    static double stretchedAngle(double angle, double ratio);

    // Settings.
    bool drawVertical() const { return m_drawVertical; }
    void setDrawVertical(bool value) { m_drawVertical = value; }
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool value) { m_keepAspectRatio = value; }

    // Road. The extents always cover X 0 .. 5 m and Y -2 .. 2 m; extents of
    // no finite size are not taken (false). Nothing is laid out before the
    // first extents are taken.
    bool setRoadExtents(const QRectF &dimensions);
    bool hasRoad() const { return m_roadApplied; }
    double roadMinX() const { return m_roadMinX; }
    double roadMinY() const { return m_roadMinY; }
    double roadSpanX() const { return m_roadSpanX; }
    double roadSpanY() const { return m_roadSpanY; }
    void setRoadAxis(const QPolygonF &line) { m_roadAxis = line; }
    void setLaneBorders(const QList<QPolygonF> &lines) { m_laneBorders = lines; }
    void setRoadBorders(const QList<QPolygonF> &lines) { m_roadBorders = lines; }
    void setDistanceLines(const QMap<int, QPolygonF> &lines) { m_distanceLines = lines; }
    void setRoadHeadings(const QMap<int, double> &headings) { m_roadHeadings = headings; }
    void setLanesBounds(const LanesBoundsData &bounds) { m_lanesBounds = bounds; }

    // Radar data.
    void setRadarPosition(double xOffset, double yOffset, double azimuth);
    void setSight(const QPointF &cameraPoint, const QPointF &sightCenter,
                  const QPolygonF &sightArea);
    // Sets the bound that the polygon panel's parameter param names (X min,
    // X max, Y min, Y max); other parameters are ignored. True when the bound
    // moved by 0.1 m or more, which needs a new layout.
    bool setPolygonBound(quint8 id, uchar param, double value);
    const QMap<quint8, PolygonBounds> &polygonBounds() const { return m_polygonBounds; }
    void setAverageTracks(const QMap<int, QPolygonF> &tracks) { m_averageTracks = tracks; }
    // Forgets the radar position, the sight, the polygons and the average
    // tracks; the road, the lane boundaries and the settings stay.
    void clearRadarData();

    // Scales, origin, axes, radar marker, sight and polygons for the widget size.
    void recalculate(int width, int height);
    // The road's lines, ticks and scale labels; nothing without a valid layout.
    void mapRoadLines();
    // The lane boundaries' rectangles; none without a valid layout.
    void layoutLaneBounds();
    // The average tracks; none without a valid layout.
    void mapAverageTracks();
    // The polygons' rectangles and label anchors for their bounds now, in
    // the mapping of the layout; nothing without a valid layout (the next
    // recalculate lays them out).
    void relayoutPolygons();

    // Results.
    bool isValid() const { return m_valid; }
    const SchemeMapping &mapping() const { return m_mapping; }
    double scaleRatio() const { return m_scaleRatio; }
    QLine alongAxisLine() const { return m_alongAxisLine; }
    QLine lateralAxisLine() const { return m_lateralAxisLine; }
    QPoint radarPoint() const { return m_radarPoint; }
    double radarAngle() const { return m_radarAngle; }
    const QPolygon &mappedSightLine() const { return m_mappedSightLine; }
    const QPolygon &mappedSightArea() const { return m_mappedSightArea; }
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

private:
    void layoutPolygons();
    void mapLateralTicks();
    void mapDistanceTicks();

    // Settings.
    bool m_drawVertical = false;
    bool m_keepAspectRatio = true;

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

    // Radar, camera, polygons and average tracks.
    double m_radarXOffset = 0.0;
    double m_radarYOffset = 0.0;
    double m_radarAzimuth = 0.0;
    QPointF m_cameraPoint;
    QPointF m_sightCenter;
    QPolygonF m_sightArea;
    QMap<quint8, PolygonBounds> m_polygonBounds;
    QMap<int, QPolygonF> m_averageTracks;

    // Layout.
    bool m_valid = false;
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

    // Mapped road, lane boundaries and average tracks.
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
    QList<QPolygon> m_mappedAverageTracks;
};
