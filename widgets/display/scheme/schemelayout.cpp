/*
 * Turns the scheme's road-metre inputs into widget pixels. The setters only store values.
 * recalculate derives the two scales, the across-axis centre and the SchemeMapping for a widget
 * size, then sets m_valid as its last step. mapRoadLines, layoutLaneBounds, mapAverageTracks and
 * relayoutPolygons reuse that mapping, and while m_valid is false they return without new results,
 * so recalculate must run before them. When the scales differ, headings are bent with atan2 so
 * that the radar marker and the distance ticks follow the stretched drawing.
 */
#include "schemelayout.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinRoadSpanX = 5.0; // m: the scheme always shows X 0 .. 5
constexpr double kMinRoadHalfY = 2.0; // m: and Y -2 .. 2
constexpr int kAlongMargin = 40; // px: lateral scale labels and far-end room
constexpr int kAcrossMargin = 8; // px
constexpr int kOriginInset = 36; // px from the left (bottom) edge to distance 0
constexpr int kAcrossCentreShift = 3; // px
constexpr int kLateralAxisInset = 4; // px short of both edges
// Below this X scale the ratio is not computed and stays 1.
constexpr double kMinScaleForRatio = 0.001;
constexpr int kMinorTickLength = 4;
constexpr int kMajorTickLength = 8;
constexpr int kLateralLabelGap = 10;
constexpr int kDistanceLabelGap = 10;
constexpr int kMajorLateralStep = 5; // m
constexpr int kDistanceLineStep = 10; // m
constexpr int kDistanceLabelStep = 20; // m
// Lateral ticks are left out for an absurdly wide road instead of looping for long.
constexpr double kMaxLateralTicks = 10000.0;
constexpr int kPolygonLabelGap = 8;
constexpr int kLaneBandLength = 5; // m
constexpr int kLaneCount = 9;
constexpr double kPolygonBoundStep = 0.1; // m: smaller moves are ignored

// Polygon bound parameters of the polygon panel.
constexpr uchar kParamXMin = 0;
constexpr uchar kParamXMax = 2;
constexpr uchar kParamYMin = 9;
constexpr uchar kParamYMax = 11;

// Every pixel count derived here from metres, sines or cosines is rounded through this.
int halfAwayFromZero(double value)
{
    return SchemeMapping::roundToInt(value);
}

// True only inside int's range, so the casts in mapLateralTicks are defined; NaN fails both
// comparisons.
bool fitsInt(double value)
{
    return value >= -2147483648.0 && value <= 2147483647.0;
}

} // namespace

// Example: 45° with ratio 2 gives atan2(1.41, 0.71) ≈ 63.4°, and 135° gives ≈ 116.6°, which is
// still in the second quadrant.
double SchemeLayout::stretchedAngle(double angle, double ratio)
{
    // The two-argument form keeps headings beyond +-90 degrees in their quadrant.
    return std::atan2(std::sin(angle) * ratio, std::cos(angle));
}

bool SchemeLayout::setRoadExtents(const QRectF &dimensions)
{
    const double x = dimensions.x();
    // X always starts at 0 or before it, so distance 0 is always in view.
    const double leadX = x < 0.0 ? x : 0.0;
    const double minY = std::min(dimensions.y(), -kMinRoadHalfY);
    // Example: x 1, width 3 gives max(4, 5) − 0 = 5 m, and y −1, height 1 gives max(0, 2) − (−2) =
    // 4 m. A NaN input passes through min and max and is caught by the check below.
    const double spanX = std::max(x + dimensions.width(), kMinRoadSpanX) - leadX;
    const double spanY = std::max(dimensions.y() + dimensions.height(), kMinRoadHalfY) - minY;
    // Extents without a finite size would leave the scales undefined: such a road is not taken.
    if (!std::isfinite(leadX) || !std::isfinite(minY) || !std::isfinite(spanX)
        || !std::isfinite(spanY))
        return false;
    m_roadMinX = leadX;
    m_roadMinY = minY;
    m_roadSpanX = spanX;
    m_roadSpanY = spanY;
    // recalculate does nothing until this has been set once.
    m_roadApplied = true;
    return true;
}

void SchemeLayout::setRadarPosition(double xOffset, double yOffset, double azimuth)
{
    m_radarXOffset = xOffset;
    m_radarYOffset = yOffset;
    m_radarAzimuth = azimuth;
}

void SchemeLayout::setSight(const QPointF &cameraPoint, const QPointF &sightCenter,
                            const QPolygonF &sightArea)
{
    m_cameraPoint = cameraPoint;
    m_sightCenter = sightCenter;
    m_sightArea = sightArea;
}

bool SchemeLayout::setPolygonBound(quint8 id, uchar param, double value)
{
    // operator[] adds an all-zero entry for a new id before param is checked, so even an ignored
    // parameter adds the polygon.
    PolygonBounds &bounds = m_polygonBounds[id];
    double *bound = nullptr;
    switch (param) {
    case kParamXMin: bound = &bounds.xMin; break;
    case kParamXMax: bound = &bounds.xMax; break;
    case kParamYMin: bound = &bounds.yMin; break;
    case kParamYMax: bound = &bounds.yMax; break;
    default: return false;
    }
    const double old = *bound;
    *bound = value;
    // Example: moving from 3.0 to 3.05 gives false and moving to 3.2 gives true. A NaN difference
    // fails the comparison and gives true.
    return !(std::abs(value - old) < kPolygonBoundStep);
}

// The road and its lines are kept, so the next recalculate still has extents.
void SchemeLayout::clearRadarData()
{
    m_radarXOffset = 0.0;
    m_radarYOffset = 0.0;
    m_radarAzimuth = 0.0;
    m_cameraPoint = QPointF();
    m_sightCenter = QPointF();
    m_sightArea.clear();
    m_polygonBounds.clear();
    m_averageTracks.clear();
}

void SchemeLayout::recalculate(int width, int height)
{
    // The layout stays invalid on every early return below, so the later mapping steps skip.
    m_valid = false;
    if (width < kMinLayoutSize || height < kMinLayoutSize || !m_roadApplied)
        return;

    const int along = (m_drawVertical ? height : width) - kAlongMargin;
    const int across = (m_drawVertical ? width : height) - kAcrossMargin;
    const int fullAcross = m_drawVertical ? width : height;

    // m_roadMinX + m_roadSpanX is the road's far X end, because pixel 0 along is distance 0.
    // Example: a horizontal 840×408 widget with a 100 m road and a 20 m span gives along 800 and
    // scales 8 and 20. With the aspect kept, both become 8.
    double scaleX = along / (m_roadMinX + m_roadSpanX);
    double scaleY = across / m_roadSpanY;
    if (m_keepAspectRatio)
        scaleX = scaleY = std::min(scaleX, scaleY);
    // Later code multiplies Y directions by this to follow the stretched Y pixels.
    m_scaleRatio = scaleX > kMinScaleForRatio ? scaleY / scaleX : 1.0;

    // Centres the road's Y band in the across room, with the positive side first. Example: Y −4 ..
    // 16 at scale 8 gives sides 32 and 128, so across 400 gives a centre of 128 + 120 + 3 = 251.
    const int negativeSide = halfAwayFromZero(std::abs(m_roadMinY) * scaleY);
    const int positiveSide = halfAwayFromZero(std::abs(m_roadMinY + m_roadSpanY) * scaleY);
    const int centre =
            positiveSide + (across - negativeSide - positiveSide) / 2 + kAcrossCentreShift;
    if (m_drawVertical)
        m_mapping = SchemeMapping(true, scaleX, scaleY, centre, height - kOriginInset);
    else
        m_mapping = SchemeMapping(false, scaleX, scaleY, kOriginInset, centre);

    m_alongAxisLine = QLine(m_mapping.toWidget(0, 0), m_mapping.toWidget(along, 0));
    // Both ends are offsets from the centre, so the lateral axis spans the full across size less 4
    // px at each edge.
    m_lateralAxisLine = QLine(m_mapping.toWidget(0, centre - kLateralAxisInset),
                              m_mapping.toWidget(0, centre + kLateralAxisInset - fullAcross));

    m_radarPoint = m_mapping.mapPoint(m_radarXOffset, m_radarYOffset);
    // With unequal scales the azimuth is stretched so that the marker points along the drawn,
    // stretched direction.
    const double radarAngle =
            m_keepAspectRatio ? m_radarAzimuth : stretchedAngle(m_radarAzimuth, m_scaleRatio);
    m_radarAngle = qRadiansToDegrees(radarAngle);

    m_mappedSightLine.clear();
    // With coincident points the line stays empty, and drawSightLine then draws nothing.
    if (m_cameraPoint != m_sightCenter) {
        m_mappedSightLine.append(m_mapping.mapPoint(m_cameraPoint));
        m_mappedSightLine.append(m_mapping.mapPoint(m_sightCenter));
    }
    m_mappedSightArea = m_mapping.mapPolygon(m_sightArea);

    // Polygons are laid out last because they need the new mapping.
    layoutPolygons();
    m_valid = true;
}

void SchemeLayout::relayoutPolygons()
{
    if (m_valid)
        layoutPolygons();
}

void SchemeLayout::layoutPolygons()
{
    m_polygonRects.clear();
    m_polygonAnchors.clear();
    for (auto it = m_polygonBounds.cbegin(); it != m_polygonBounds.cend(); ++it) {
        const PolygonBounds &bounds = it.value();
        // normalized() makes the rectangle independent of which widget direction Y or X grows in.
        const QRect rect = QRect(m_mapping.mapPoint(bounds.xMin, bounds.yMax),
                                 m_mapping.mapPoint(bounds.xMax, bounds.yMin))
                                   .normalized();
        m_polygonRects.insert(it.key(), rect);
        PolygonAnchors anchors;
        // The outgoing label sits 8 px beyond the polygon's far corner and the oncoming label
        // beyond its near corner. Each box offset makes the box grow away from the polygon.
        if (m_drawVertical) {
            anchors.outgoing = { QPoint(rect.right(), rect.top() - kPolygonLabelGap), 0.0,
                                 -LabelAnchor::kBoxWidth, -LabelAnchor::kBoxHeight,
                                 Qt::AlignRight | Qt::AlignBottom };
            anchors.oncoming = { QPoint(rect.left(), rect.bottom() + kPolygonLabelGap), 0.0, 0, 0,
                                 Qt::AlignLeft | Qt::AlignTop };
        } else {
            anchors.outgoing = { QPoint(rect.right() + kPolygonLabelGap, rect.bottom()), 0.0, 0,
                                 -LabelAnchor::kBoxHeight, Qt::AlignLeft | Qt::AlignBottom };
            anchors.oncoming = { QPoint(rect.left() - kPolygonLabelGap, rect.top()), 0.0,
                                 -LabelAnchor::kBoxWidth, 0, Qt::AlignRight | Qt::AlignTop };
        }
        m_polygonAnchors.insert(it.key(), anchors);
    }
}

void SchemeLayout::mapRoadLines()
{
    if (!m_valid)
        return;

    m_mappedAxis = m_mapping.mapPolygon(m_roadAxis);

    // Polylines that map to fewer than two points are dropped, since they cannot be drawn as
    // lines.
    const auto mapLines = [this](const QList<QPolygonF> &lines) {
        QList<QPolygon> mapped;
        for (const QPolygonF &line : lines) {
            QPolygon polygon = m_mapping.mapPolygon(line);
            if (polygon.size() > 1)
                mapped.append(polygon);
        }
        return mapped;
    };
    m_mappedLaneBorders = mapLines(m_laneBorders);
    m_mappedRoadBorders = mapLines(m_roadBorders);

    m_mappedDistanceLines.clear();
    for (auto it = m_distanceLines.cbegin(); it != m_distanceLines.cend(); ++it) {
        // Only positive multiples of 10 m are kept. Example: keys 5, 10, 15 and 20 keep 10 and 20.
        if (it.key() <= 0 || it.key() % kDistanceLineStep != 0)
            continue;
        QPolygon polygon = m_mapping.mapPolygon(it.value());
        if (polygon.size() > 1)
            m_mappedDistanceLines.append(polygon);
    }

    mapLateralTicks();
    mapDistanceTicks();
}

void SchemeLayout::mapLateralTicks()
{
    m_lateralTicks.clear();
    m_lateralLabels.clear();
    // One tick per whole metre from floor(min Y) to floor(max Y). Example: Y −2 .. 2 gives five
    // ticks, with 0 as the major tick.
    const double firstMetre = std::floor(m_roadMinY);
    const double lastMetre = std::floor(m_roadMinY + m_roadSpanY);
    if (lastMetre - firstMetre > kMaxLateralTicks || !fitsInt(firstMetre) || !fitsInt(lastMetre))
        return;
    for (int m = static_cast<int>(firstMetre); m <= static_cast<int>(lastMetre); ++m) {
        const int py = m_mapping.scalePoint(0.0, m).y();
        // C++ remainder keeps the sign, so −5 % 5 is 0 and −5 is major as well.
        const bool major = m % kMajorLateralStep == 0;
        const int len = major ? kMajorTickLength : kMinorTickLength;
        // Ticks run from the axis toward negative offsets, outside the road, and labels sit 10 px
        // further out.
        m_lateralTicks.insert(m, QLine(m_mapping.toWidget(0, py), m_mapping.toWidget(-len, py)));
        if (!major)
            continue;
        LabelAnchor anchor;
        anchor.point = m_mapping.toWidget(-kLateralLabelGap, py);
        if (m_mapping.drawVertical()) {
            anchor.boxX = -LabelAnchor::kBoxWidth / 2;
            anchor.boxY = 0;
            anchor.alignment = Qt::AlignHCenter | Qt::AlignTop;
        } else {
            anchor.boxX = -LabelAnchor::kBoxWidth;
            anchor.boxY = -LabelAnchor::kBoxHeight / 2;
            anchor.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        m_lateralLabels.insert(m, anchor);
    }
}

void SchemeLayout::mapDistanceTicks()
{
    m_firstDistanceTicks.clear();
    m_lastDistanceTicks.clear();
    m_firstDistanceLabels.clear();
    m_lastDistanceLabels.clear();
    for (auto it = m_distanceLines.cbegin(); it != m_distanceLines.cend(); ++it) {
        const int d = it.key();
        const QPolygonF &line = it.value();
        // Ticks need a cross line, a positive multiple of 10 m and a heading at that same
        // distance.
        if (line.isEmpty() || d <= 0 || d % kDistanceLineStep != 0 || !m_roadHeadings.contains(d))
            continue;
        double a = m_roadHeadings.value(d);
        if (!std::isfinite(a))
            continue;
        // The cross line's direction (sin a, -cos a) has its Y pixels stretched by the
        // scale ratio; the two-argument form keeps the quadrant of the heading.
        if (!m_keepAspectRatio)
            a = std::atan2(std::sin(a), std::cos(a) * m_scaleRatio);
        // Every 20 m the ticks are 8 px long and carry labels; every other 10 m they are 4 px.
        const bool labelled = d % kDistanceLabelStep == 0;
        const int len = labelled ? kMajorTickLength : kMinorTickLength;
        const QPoint first = m_mapping.scalePoint(line.first());
        const QPoint last = m_mapping.scalePoint(line.last());
        // Example: a = 0 gives sl 0 and cl 8, so the first tick goes to (x, y − 8) and the last
        // tick to (x, y + 8), in opposite directions.
        const int sl = halfAwayFromZero(std::sin(a) * len);
        const int cl = halfAwayFromZero(std::cos(a) * len);
        using M = SchemeMapping;
        m_firstDistanceTicks.insert(d,
                                    QLine(m_mapping.toWidget(first),
                                          m_mapping.toWidget(M::addSaturated(first.x(), sl),
                                                             M::subSaturated(first.y(), cl))));
        m_lastDistanceTicks.insert(d,
                                   QLine(m_mapping.toWidget(last),
                                         m_mapping.toWidget(M::subSaturated(last.x(), sl),
                                                            M::addSaturated(last.y(), cl))));
        if (!labelled)
            continue;
        const int s10 = halfAwayFromZero(std::sin(a) * kDistanceLabelGap);
        const int c10 = halfAwayFromZero(std::cos(a) * kDistanceLabelGap);
        LabelAnchor firstAnchor;
        LabelAnchor lastAnchor;
        firstAnchor.point = m_mapping.toWidget(M::addSaturated(first.x(), s10),
                                               M::subSaturated(first.y(), c10));
        lastAnchor.point =
                m_mapping.toWidget(M::subSaturated(last.x(), s10), M::addSaturated(last.y(), c10));
        // Headings beyond ±90° are turned by 180° so that the label text is not upside down. The
        // two ends' box sides are then swapped so that each label still lies beyond its own line
        // end.
        const bool turned = std::abs(a) > M_PI_2;
        if (turned)
            a += M_PI;
        firstAnchor.angle = lastAnchor.angle = qRadiansToDegrees(a);
        constexpr int w = LabelAnchor::kBoxWidth;
        constexpr int h = LabelAnchor::kBoxHeight;
        const int topOrLeft = m_mapping.drawVertical() ? Qt::AlignLeft | Qt::AlignVCenter
                                                       : Qt::AlignHCenter | Qt::AlignTop;
        const int bottomOrRight = m_mapping.drawVertical() ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignHCenter | Qt::AlignBottom;
        // Box offsets are relative to the anchor point and choose which side of the point the text
        // box grows to.
        const QPoint topOrLeftBox =
                m_mapping.drawVertical() ? QPoint(0, -h / 2) : QPoint(-w / 2, 0);
        const QPoint bottomOrRightBox =
                m_mapping.drawVertical() ? QPoint(-w, -h / 2) : QPoint(-w / 2, -h);
        const QPoint firstBox = turned ? bottomOrRightBox : topOrLeftBox;
        const QPoint lastBox = turned ? topOrLeftBox : bottomOrRightBox;
        firstAnchor.boxX = firstBox.x();
        firstAnchor.boxY = firstBox.y();
        firstAnchor.alignment = turned ? bottomOrRight : topOrLeft;
        lastAnchor.boxX = lastBox.x();
        lastAnchor.boxY = lastBox.y();
        lastAnchor.alignment = turned ? topOrLeft : bottomOrRight;
        m_firstDistanceLabels.insert(d, firstAnchor);
        m_lastDistanceLabels.insert(d, lastAnchor);
    }
}

void SchemeLayout::layoutLaneBounds()
{
    m_laneBoundsRects.clear();
    if (!m_valid)
        return;
    // The reserve creates entries for all nine lanes, and the erase loop below removes any lane
    // that no band filled.
    for (int lane = 0; lane < kLaneCount; ++lane)
        m_laneBoundsRects[lane].reserve(m_lanesBounds.size());
    for (int band = 0; band < m_lanesBounds.size(); ++band) {
        const LanesBoundsOnMark &mark = m_lanesBounds.at(band);
        for (auto it = mark.cbegin(); it != mark.cend(); ++it) {
            // Band b covers X from b·5 to (b + 1)·5 m. Example: band 2 covers 10 .. 15 m.
            QRect rect = QRect(m_mapping.mapPoint(band * kLaneBandLength, it.value().yMin),
                               m_mapping.mapPoint((band + 1) * kLaneBandLength, it.value().yMax))
                                 .normalized();
            // Neighbouring bands share a mapped edge point; dropping one pixel keeps their
            // rectangles from overlapping by that pixel.
            rect.setRight(rect.right() - 1);
            rect.setBottom(rect.bottom() - 1);
            m_laneBoundsRects[it.key()].append(rect);
        }
    }
    for (auto it = m_laneBoundsRects.begin(); it != m_laneBoundsRects.end();) {
        if (it.value().isEmpty())
            it = m_laneBoundsRects.erase(it);
        else
            ++it;
    }
}

void SchemeLayout::mapAverageTracks()
{
    m_mappedAverageTracks.clear();
    if (!m_valid)
        return;
    // Tracks are mapped in key order, and the keys themselves are not kept.
    for (const QPolygonF &track : qAsConst(m_averageTracks))
        m_mappedAverageTracks.append(m_mapping.mapPolygon(track));
}
