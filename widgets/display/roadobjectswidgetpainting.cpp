// Painting of the traffic scheme: the cached picture of the static layers and
// the frame's layers drawn on top of it at every repaint.

#include "roadobjectswidget.h"

#include "objectpalettes.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBackgroundColor(0, 0, 0, 255);
const QColor kRoadGreyColor(127, 127, 127, 255);
const QColor kBorderWhiteColor(255, 255, 255, 255);
const QColor kLabelBoxColor(0, 0, 0, 191);
const QColor kPolygonTextColor(0, 0, 255, 255);
const QColor kSightAreaColor(0, 255, 255, 63);
const QColor kSightLineColor(0, 191, 191, 255);
const QColor kAverageTrackColor(255, 0, 0, 255);
// Finished tracks pile up in the cached picture while tracks accumulate; at alpha 15, paths driven
// often show brighter than rare ones.
const QColor kFinishedTrackColor(255, 255, 0, 15);
const QColor kRadarColor(255, 0, 255, 255);

constexpr int kActiveOutlineAlpha = 191;
constexpr int kActiveFillAlpha = 95;
constexpr int kUsedPolygonPenWidth = 1;
constexpr int kUnusedPolygonPenWidth = 3;
constexpr int kLaneBoundsAlpha = 63;
constexpr int kTrackPenWidth = 2;
constexpr int kSightPenWidth = 2;
constexpr int kAveragePenWidth = 2;
constexpr int kTrackMarkSize = 4;   // px covered by a track point's 1-px framed mark
constexpr int kTrackMarkOffset = 2; // px from the mark's corner to its point
constexpr int kNormalWeight = 50;
constexpr double kMinLabelTurn = 1.0; // degrees
constexpr int kObjectIdMinSize = 15;  // px: smaller boxes carry the id in the label
constexpr double kMpsToKmh = 3.6;

// Every scheme line uses square caps and bevel joins; drawOpaqueWidePolyline relies on the square
// cap when it replaces the pen with rectangles.
QPen schemePen(const QColor &color, int width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(color), width, style, Qt::SquareCap, Qt::BevelJoin);
}

// The dash is repeated `repeats` times into one pattern; at width 1 its entries are pixels, so
// {16, 7, 2, 7} repeated 3 times gives twelve entries.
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

// The points of a polyline without those that change nothing of its outline:
// repeats of the previous point and points that lie on the straight line
// between their neighbours, in between them.
QPolygon essentialPoints(const QPolygon &line)
{
    QPolygon result;
    result.reserve(line.size());
    for (const QPoint &point : line) {
        // Repeats are dropped first so that a zero-length segment never reaches the collinearity
        // test.
        if (!result.isEmpty() && result.last() == point)
            continue;
        if (result.size() >= 2) {
            const QPoint a = result.at(result.size() - 2);
            const QPoint b = result.last();
            // The cross and dot products below are taken in 64-bit integers.
            const qint64 abx = b.x() - a.x();
            const qint64 aby = b.y() - a.y();
            const qint64 bcx = point.x() - b.x();
            const qint64 bcy = point.y() - b.y();
            // A zero cross product means the points are collinear and a positive dot product means
            // the direction holds, so b lies between and is replaced: (0,0), (1,0), (3,0) become
            // (0,0), (3,0). A reversal such as (0,0), (2,0), (1,0) keeps all three.
            if (abx * bcy == aby * bcx && abx * bcx + aby * bcy > 0) {
                result.last() = point;
                continue;
            }
        }
        result.append(point);
    }
    return result;
}

// An opaque polyline with the 2-px square-cap pen. Its axis-parallel
// segments and one-pixel diagonal steps, the bulk of a dense track, are the
// rectangles that the pen covers (2 x 2 px around each end of a step) and go
// to one drawRects call; only longer slanted runs are outlined by the wide
// pen. At a sharp reversal a rectangle may cover a pixel that the pen's
// bevel join leaves out.
void drawOpaqueWidePolyline(QPainter &painter, const QPolygon &line, const QColor &color)
{
    // The 2 x 2 px block that the 2-px square-cap pen covers around a point: for (5, 3) it spans x
    // 4..5 and y 2..3.
    const auto block = [](const QPoint &point) {
        return QRect(point.x() - 1, point.y() - 1, 2, 2);
    };
    QVector<QRect> rects;
    rects.reserve(line.size());
    QVector<QPolygon> slanted;
    QPolygon run;
    for (int i = 1; i < line.size(); ++i) {
        const QPoint p = line.at(i - 1);
        const QPoint q = line.at(i);
        const int dx = q.x() - p.x();
        const int dy = q.y() - p.y();
        const bool axisParallel = dx == 0 || dy == 0;
        const bool step = std::abs(dx) <= 1 && std::abs(dy) <= 1;
        // Consecutive slanted segments form one run so that the pen draws the joins between them.
        if (!axisParallel && !step) {
            if (run.isEmpty())
                run.append(p);
            run.append(q);
            continue;
        }
        if (!run.isEmpty()) {
            slanted.append(run);
            run.clear();
        }
        if (axisParallel) {
            // The segment padded by one pixel on its low side: (5, 3) to (9, 3) becomes x 4..9, y
            // 2..3, a 6 x 2 px block.
            rects.append(QRect(QPoint(std::min(p.x(), q.x()) - 1, std::min(p.y(), q.y()) - 1),
                               QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y()))));
        } else {
            rects.append(block(p));
            rects.append(block(q));
        }
    }
    if (!run.isEmpty())
        slanted.append(run);
    // The rectangles are filled with the painter's current brush, which drawTrack sets to the
    // track colour before calling.
    painter.setPen(Qt::NoPen);
    painter.drawRects(rects);
    painter.setPen(schemePen(color, kTrackPenWidth));
    for (const QPolygon &polyline : qAsConst(slanted))
        painter.drawPolyline(polyline);
}

// Track marks as filled rectangles; marks that touch or overlap along one
// row or one column of marks merge into one rectangle covering the same pixels.
QVector<QRect> trackMarks(const QPolygon &track)
{
    QVector<QRect> marks;
    if (track.isEmpty())
        return marks;
    const QPoint last = track.last();
    QRect run;
    for (const QPoint &point : track) {
        // Every point at the final position is skipped, not only the last one, so an object that
        // stood still keeps no mark where it is.
        if (point == last)
            continue;
        const QRect mark(point.x() - kTrackMarkOffset, point.y() - kTrackMarkOffset,
                         kTrackMarkSize, kTrackMarkSize);
        // A 4 x 4 mark is never null, so a null rectangle means that no run has started.
        if (run.isNull()) {
            run = mark;
            continue;
        }
        const bool sameRows = mark.top() == run.top() && mark.bottom() == run.bottom();
        const bool sameColumns = mark.left() == run.left() && mark.right() == run.right();
        const bool touchX = mark.left() <= run.right() + 1 && mark.right() >= run.left() - 1;
        const bool touchY = mark.top() <= run.bottom() + 1 && mark.bottom() >= run.top() - 1;
        // Marks at (10, 10) and (12, 10) give (8, 8, 4, 4) and (10, 8, 4, 4); they share rows and
        // overlap, so they merge into (8, 8, 6, 4).
        if ((sameRows && touchX) || (sameColumns && touchY)) {
            run = run.united(mark);
            continue;
        }
        marks.append(run);
        run = mark;
    }
    if (!run.isNull())
        marks.append(run);
    return marks;
}

// Widget point one pixel before the scaled road point, along the road.
QPoint objectPoint(const SchemeMapping &mapping, double x, double y)
{
    const QPoint offsets = mapping.scalePoint(x, y);
    return mapping.toWidget(SchemeMapping::subSaturated(offsets.x(), 1), offsets.y());
}

} // namespace

void RoadObjectsWidget::paintEvent(QPaintEvent *event)
{
    // Nothing is painted until a layout has been computed.
    Q_UNUSED(event)
    if (!m_layoutValid)
        return;
    // The cached picture follows the widget's size; resetPicture runs whenever the two differ.
    if (m_picture.size() != size())
        resetPicture();

    // The picture is also opened while tracks accumulate. Finished tracks drawn into it stay on
    // screen across repaints until the picture is redrawn from its background.
    if (m_pictureDirty || m_accumulateTracks) {
        QPainter painter(&m_picture);
        QFont pictureFont = font();
        pictureFont.setWeight(kNormalWeight);
        painter.setFont(pictureFont);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        if (m_pictureDirty) {
            m_pictureDirty = false;
            drawPicture(painter);
        }
        // After a redraw, the finished tracks go onto the fresh picture in the same pass.
        if (m_radarWorking && m_accumulateTracks)
            drawTracks(painter, true);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The frame's layers follow from bottom to top: sight area, sight line, average tracks, live
    // tracks, objects, raw points, radar, then statistics labels.
    painter.drawPixmap(0, 0, m_picture);
    // Before the radar is ready, only the cached picture shows.
    if (!m_radarReady)
        return;
    if (m_showSightLine) {
        if (m_showSightArea)
            drawSightArea(painter);
        drawSightLine(painter);
    }
    if (m_showAverageTracks)
        drawAverageTracks(painter);
    if (m_showLiveTracks)
        drawTracks(painter, false);
    if (m_showObjects)
        drawObjects(painter);
    drawRawObjects(painter);
    drawRadar(painter);
    if (m_showPolygonStats)
        drawPolygonStats(painter);
}

void RoadObjectsWidget::drawPicture(QPainter &painter)
{
    // The fill clears the whole picture, accumulated finished tracks included; polygons appear
    // only once the radar is ready.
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
    for (auto it = m_polygonRects.cbegin(); it != m_polygonRects.cend(); ++it) {
        // The active polygon is skipped here and drawn last so it lies over the others; rectangles
        // with zero width or height are never drawn.
        if (it.key() != m_activePolygonId && isDrawn(it.value()))
            drawPolygon(painter, it.key(), it.value());
    }
    const auto active = m_polygonRects.constFind(m_activePolygonId);
    if (active != m_polygonRects.cend() && isDrawn(active.value()))
        drawPolygon(painter, active.key(), active.value());
}

void RoadObjectsWidget::drawPolygon(QPainter &painter, quint8 id, const QRect &rect) const
{
    const bool active = id == m_activePolygonId;
    const bool used = isPolygonUsed(id);
    // Non-active polygons use half the alpha: 95 for the outline and 47 for the fill, instead of
    // 191 and 95.
    const int outlineAlpha = active ? kActiveOutlineAlpha : kActiveOutlineAlpha / 2;
    const int fillAlpha = active ? kActiveFillAlpha : kActiveFillAlpha / 2;
    // A used polygon gets a 1-px outline and a fill; an unused one gets only a 3-px outline.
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
    for (auto it = m_laneBoundsRects.cbegin(); it != m_laneBoundsRects.cend(); ++it) {
        // Each lane's rectangles take the palette colour indexed by the lane number, at alpha 63
        // and without an outline.
        painter.setBrush(withAlpha(objectColor(static_cast<quint8>(it.key())), kLaneBoundsAlpha));
        painter.drawRects(it.value());
    }
}

void RoadObjectsWidget::drawAxes(QPainter &painter) const
{
    // The axis polyline and the along-axis line share one dash-dot pattern; the lateral axis is
    // solid.
    painter.setPen(dashedPen(kRoadGreyColor, {16, 7, 2, 7}, 3));
    painter.drawPolyline(m_mappedAxis);
    painter.drawLine(m_alongAxisLine);
    painter.setPen(schemePen(kRoadGreyColor, 1));
    painter.drawLine(m_lateralAxisLine);
}

void RoadObjectsWidget::drawDistanceLines(QPainter &painter) const
{
    painter.setPen(schemePen(kRoadGreyColor, 1, Qt::DotLine));
    for (const QPolygon &line : m_mappedDistanceLines)
        painter.drawPolyline(line);
}

void RoadObjectsWidget::drawTicks(QPainter &painter) const
{
    painter.setPen(schemePen(kRoadGreyColor, 1));
    // All three tick lists go to a single drawLines call.
    QVector<QLine> ticks;
    ticks.reserve(m_lateralTicks.size() + m_firstDistanceTicks.size()
                  + m_lastDistanceTicks.size());
    for (const QLine &tick : m_lateralTicks)
        ticks.append(tick);
    for (const QLine &tick : m_firstDistanceTicks)
        ticks.append(tick);
    for (const QLine &tick : m_lastDistanceTicks)
        ticks.append(tick);
    painter.drawLines(ticks);
}

void RoadObjectsWidget::drawBorders(QPainter &painter) const
{
    // Lane borders are dashed, 16 px drawn and 32 px left out; road borders are solid.
    painter.setPen(dashedPen(kBorderWhiteColor, {16, 32}, 6));
    for (const QPolygon &line : m_mappedLaneBorders)
        painter.drawPolyline(line);
    painter.setPen(schemePen(kBorderWhiteColor, 1));
    for (const QPolygon &line : m_mappedRoadBorders)
        painter.drawPolyline(line);
}

void RoadObjectsWidget::drawScaleLabels(QPainter &painter) const
{
    const QPen boxPen = schemePen(kLabelBoxColor, 1);
    const QPen textPen = schemePen(kBorderWhiteColor, 1);
    painter.setBrush(kLabelBoxColor);
    // Each label shows its map key as text.
    for (auto it = m_lateralLabels.cbegin(); it != m_lateralLabels.cend(); ++it)
        drawLabel(painter, it.value(), QString::number(it.key()), boxPen, textPen);
    for (auto it = m_firstDistanceLabels.cbegin(); it != m_firstDistanceLabels.cend(); ++it)
        drawLabel(painter, it.value(), QString::number(it.key()), boxPen, textPen);
    for (auto it = m_lastDistanceLabels.cbegin(); it != m_lastDistanceLabels.cend(); ++it)
        drawLabel(painter, it.value(), QString::number(it.key()), boxPen, textPen);
}

void RoadObjectsWidget::drawLabel(QPainter &painter, const LabelAnchor &anchor,
                                  const QString &text, const QPen &boxPen, const QPen &textPen)
{
    painter.save();
    painter.translate(anchor.point);
    // Turns of up to one degree are not applied, so such labels stay level.
    if (std::abs(anchor.angle) > kMinLabelTurn)
        painter.rotate(-anchor.angle);
    const QRect box(anchor.boxX, anchor.boxY, LabelAnchor::kBoxWidth, LabelAnchor::kBoxHeight);
    painter.setPen(boxPen);
    QRect bounds;
    // This pass draws the text in the box colour to learn its bounds. The box drawn next with the
    // caller's brush goes over it, and the second pass writes the visible text.
    painter.drawText(box, anchor.alignment, text, &bounds);
    // The box reaches 3 px before and 2 px past the text and lies 1 px inside its top and bottom.
    painter.drawRect(QRect(QPoint(bounds.left() - 3, bounds.top() + 1),
                           QPoint(bounds.right() + 2, bounds.bottom() - 1)));
    painter.setPen(textPen);
    painter.drawText(box, anchor.alignment, text);
    // restore undoes the translation, rotation and pen before the next label.
    painter.restore();
}

void RoadObjectsWidget::drawSightArea(QPainter &painter) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSightAreaColor);
    // With odd-even fill, parts of the area covered twice stay unfilled.
    painter.drawPolygon(m_mappedSightArea, Qt::OddEvenFill);
}

void RoadObjectsWidget::drawSightLine(QPainter &painter) const
{
    if (m_mappedSightLine.isEmpty())
        return;
    painter.setBrush(kSightLineColor);
    painter.setPen(schemePen(kSightLineColor, kSightPenWidth));
    painter.drawPolyline(m_mappedSightLine);
    // The last point is the sight centre, marked by a filled 5 x 5 px circle that spans from 3 px
    // before it to 1 px after it.
    const QPoint centre = m_mappedSightLine.last();
    painter.drawEllipse(QRect(QPoint(centre.x() - 3, centre.y() - 3),
                              QPoint(centre.x() + 1, centre.y() + 1)));
}

void RoadObjectsWidget::drawAverageTracks(QPainter &painter) const
{
    painter.setPen(schemePen(kAverageTrackColor, kAveragePenWidth, Qt::DashLine));
    for (const QPolygon &track : m_mappedAverageTracks)
        painter.drawPolyline(track);
}

void RoadObjectsWidget::drawTracks(QPainter &painter, bool finished) const
{
    // Finished tracks belong to objects that were in the previous frame but are absent from the
    // current one.
    if (finished) {
        for (auto it = m_previousObjects.cbegin(); it != m_previousObjects.cend(); ++it) {
            if (!m_currentObjects.contains(it.key()))
                drawTrack(painter, it.key(), true);
        }
        return;
    }
    // Live tracks follow the draw order, so later ids lie on top.
    for (quint8 id : m_drawOrder)
        drawTrack(painter, id, false);
}

void RoadObjectsWidget::drawTrack(QPainter &painter, quint8 id, bool finished) const
{
    const auto found = m_widgetTracks.constFind(id);
    // At least two points are needed to draw a line.
    if (found == m_widgetTracks.cend() || found.value().size() < 2)
        return;
    const QPolygon &track = found.value();
    const QColor color = finished ? kFinishedTrackColor : objectColor(paletteIndex(id));
    painter.setBrush(color);
    const QPolygon line = essentialPoints(track);
    // The rectangle shortcut reproduces exact pixels, so it is used only for opaque colours
    // without antialiasing.
    if (finished || color.alpha() != 255 || painter.testRenderHint(QPainter::Antialiasing)) {
        // Translucent rectangles would darken where they overlap: the pen covers each pixel once.
        painter.setPen(schemePen(color, kTrackPenWidth));
        painter.drawPolyline(line);
    } else {
        drawOpaqueWidePolyline(painter, line, color);
    }
    if (finished)
        return;
    // A point's mark is a 3 x 3 px rectangle ending at the point, framed by a
    // 1-px pen and filled in the same colour: the 4 x 4 px block filled here
    // without a pen. The last point, where the object is, has none.
    painter.setPen(Qt::NoPen);
    // Marks come from the full track rather than the reduced line, so points dropped as collinear
    // still get theirs.
    painter.drawRects(trackMarks(track));
}

void RoadObjectsWidget::drawObjects(QPainter &painter) const
{
    painter.save();
    // Antialiasing smooths the rotated boxes; restore turns it off again before the raw points and
    // the radar.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (quint8 id : m_drawOrder)
        drawObject(painter, id);
    painter.restore();
}

void RoadObjectsWidget::drawObject(QPainter &painter, quint8 id) const
{
    const auto found = m_currentObjects.constFind(id);
    if (found == m_currentObjects.cend())
        return;
    const RoadObject &object = found.value();
    const QColor &fillColor = objectColor(paletteIndex(id));
    const QColor &textColor = objectTextColor(paletteIndex(id));

    const QSize size = objectBoxSize(object.length, m_keepAspectRatio, m_mapping.scaleX(),
                                     m_mapping.scaleY());
    const int lpx = size.width();
    const int w = size.height();
    const int h = w / 2;
    // With the 1-px pen, a rect of lpx - 1 by w - 1 covers lpx by w pixels, centred across the
    // motion by h: w = 10 spans -5 to 4. Horizontally the box runs forward from the object's
    // point, vertically upward from it.
    QRect box = m_drawVertical ? QRect(QPoint(-h, -lpx), QPoint(w - h - 2, -2))
                               : QRect(QPoint(0, -h), QPoint(lpx - 2, w - h - 2));

    double a = object.heading();
    // A negative speedX turns the box half a circle.
    if (object.speedX < 0)
        a += M_PI;
    if (!m_keepAspectRatio)
        a = stretchedAngle(a, m_scaleRatio);
    // Speeds that are not numbers give no direction: the box lies along the road.
    if (!std::isfinite(a))
        a = 0.0;

    const QPoint m = objectPoint(m_mapping, object.rangeX, object.rangeY);

    painter.save();
    painter.translate(m);
    painter.rotate(-qRadiansToDegrees(a));
    painter.setBrush(fillColor);
    painter.setPen(schemePen(fillColor, 1));
    painter.drawRect(box);
    // The text box grows by the pen's extra pixel so that the id is centred on the painted box.
    box.adjust(0, 0, 1, 1);
    // This is the same size test that speedLabelText uses, so the id shows either in the box or in
    // the label.
    if (w > kObjectIdMinSize && lpx > kObjectIdMinSize) {
        painter.setPen(schemePen(textColor, 1));
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(id));
    }
    painter.restore();

    // wh and lh are the half width and half length shortened by cos a. e pushes the label past the
    // box's length when the rotation swings the box toward the label's side.
    const double c = std::cos(a);
    const double s = std::sin(-a);
    const int wh = SchemeMapping::roundToInt(w * c * 0.5);
    const int lh = SchemeMapping::roundToInt(lpx * c * 0.5);
    const int e = s * lpx > 0.0 ? SchemeMapping::roundToInt(s * lpx) : 0;
    // At a = 0 the label sits centred under the box, 2 px past its half width (lh = lpx / 2, wh =
    // w / 2, e = 0). At a = -pi/2 in the horizontal layout, s = 1 and e = lpx, so the label moves
    // below the box, which now points down.
    const QPoint anchor = m_drawVertical ? QPoint(m.x() + wh + e + 2, m.y() - lh)
                                         : QPoint(m.x() + lh, m.y() + wh + e + 2);
    const QString text = speedLabelText(id, object.speedX, size);

    painter.save();
    painter.translate(anchor);
    const QRect textBox = m_drawVertical
                              ? QRect(0, -LabelAnchor::kBoxHeight / 2, LabelAnchor::kBoxWidth,
                                      LabelAnchor::kBoxHeight)
                              : QRect(-LabelAnchor::kBoxWidth / 2, 0, LabelAnchor::kBoxWidth,
                                      LabelAnchor::kBoxHeight);
    const int alignment = m_drawVertical ? Qt::AlignLeft | Qt::AlignVCenter
                                         : Qt::AlignHCenter | Qt::AlignTop;
    painter.setPen(schemePen(kLabelBoxColor, 1));
    // The text is drawn once, over its box: the box's bounds come from the layout alone.
    const QRect bounds = painter.boundingRect(textBox, alignment, text);
    painter.setBrush(kLabelBoxColor);
    // The box is filled first, and the text is drawn over it in the object's fill colour.
    painter.drawRect(QRect(QPoint(bounds.left() - 2, bounds.top() - 1),
                           QPoint(bounds.right() + 2, bounds.bottom() + 1)));
    painter.setPen(schemePen(fillColor, 1));
    painter.drawText(bounds, alignment, text);
    painter.restore();
}

QString RoadObjectsWidget::speedLabelText(quint8 id, double speedX, const QSize &boxSize)
{
    // For example, id 7 at 10 m/s with a 12 x 8 px box gives "[7] 36.0 km/h", while a 20 x 20 px
    // box gives "36.0 km/h".
    const bool idInBox = boxSize.width() > kObjectIdMinSize && boxSize.height() > kObjectIdMinSize;
    const QString prefix = idInBox ? QString() : QStringLiteral("[%1] ").arg(id);
    return prefix + tr("%1 km/h").arg(speedX * kMpsToKmh, 0, 'f', 1);
}

void RoadObjectsWidget::drawRawObjects(QPainter &painter) const
{
    for (const RawRoadObject &object : m_rawObjects) {
        const QPoint c = objectPoint(m_mapping, object.rangeX, object.rangeY);
        // The circle's bounding square is 2r wide and centred on the point.
        const int r = rawPointRadius(m_rawObjectsGrowth, object.amplitude);
        const int index = paletteIndex(object.id);
        // Fill and outline both come from the palette entry of the object's id.
        painter.setBrush(objectColor(index));
        painter.setPen(schemePen(objectTextColor(index), 1));
        painter.drawEllipse(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r));
    }
}

void RoadObjectsWidget::drawRadar(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(m_radarPoint);
    // The marker turns with the radar angle, plus a further quarter turn in the vertical layout.
    painter.rotate(-m_radarAngle);
    if (m_drawVertical)
        painter.rotate(-90.0);
    painter.setBrush(kRadarColor);
    painter.setPen(schemePen(kRadarColor, 1));
    // A bar from (-6, -12) to (-1, 11) lies just behind the point along the turned X axis.
    painter.drawRect(QRect(QPoint(-6, -12), QPoint(-1, 11)));
    painter.restore();
}

void RoadObjectsWidget::drawPolygonStats(QPainter &painter) const
{
    // Statistics show only for the active polygon, and only when it is used, has a non-empty
    // rectangle and has statistics.
    if (!isPolygonUsed(m_activePolygonId))
        return;
    const auto rect = m_polygonRects.constFind(m_activePolygonId);
    if (rect == m_polygonRects.cend() || rect.value().width() == 0 || rect.value().height() == 0)
        return;
    const auto stats = m_polygonStats.constFind(m_activePolygonId);
    if (stats == m_polygonStats.cend())
        return;
    // value() gives default anchors for a polygon that has none stored.
    const PolygonAnchors anchors = m_polygonAnchors.value(m_activePolygonId);
    const QPen boxPen = schemePen(kLabelBoxColor, 1);
    const QPen textPen = schemePen(kPolygonTextColor, 1);
    painter.setBrush(kLabelBoxColor);
    drawLabel(painter, anchors.outgoing, outgoingStatsText(stats.value().outgoing, m_drawVertical),
              boxPen, textPen);
    drawLabel(painter, anchors.oncoming, oncomingStatsText(stats.value().oncoming, m_drawVertical),
              boxPen, textPen);
}
