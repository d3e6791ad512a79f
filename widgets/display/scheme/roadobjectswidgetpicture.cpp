// Painting of the traffic scheme: the static layers of its cached picture
// (polygons, lane bounds, axes, distance lines, ticks, borders, scale labels).

#include "roadobjectswidget.h"

#include "schemedrawing.h"
#include "objectpalettes.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace SchemeDrawing;

// Draws the static layers into the cached picture, each later layer over the earlier ones:
// background, polygons once the radar is ready, optional lane bounds, axes, distance lines, ticks,
// borders and scale labels. Each layer takes geometry the layout has already mapped to pixels and
// only chooses pens and brushes. labelRect, keepLabelInside and drawLabel share one measure of a
// label's box, so a label moved inside the widget is drawn where it was measured; statsOnTop
// relies on labelRect in the same way.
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
    // Rectangles with zero width or height are not drawn.
    const auto isDrawn = [](const QRect &rect) { return rect.width() != 0 && rect.height() != 0; };
    const QMap<quint8, QRect> &rects = m_layout.polygonRects();
    // The active polygon is skipped in this pass and drawn last, so it lies over the others.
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
    // Inactive polygons use half the active alpha for both outline and fill; only used ones are
    // filled and get the used pen width.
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
        // Each lane's int key is cast to an id to take its object colour.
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
    // All ticks are gathered into one vector and drawn with a single drawLines call.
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
    // The picture's own rectangle bounds where labels may go.
    const QRect area(QPoint(0, 0), m_picture.size());
    // The anchor is taken by value, so moving it inside the widget never changes the layout's
    // stored anchor.
    const auto drawScaleLabel = [&](LabelAnchor anchor, int value) {
        const QString text = QString::number(value);
        if (keepLabelInside(anchor, text, metrics, area))
            drawLabel(painter, anchor, text, boxPen, textPen);
    };
    for (const QMap<int, LabelAnchor> *labels :
         { &m_layout.lateralLabels(), &m_layout.firstDistanceLabels(),
           &m_layout.lastDistanceLabels() }) {
        // The map key is the number shown.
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
    // Turns smaller than kMinLabelTurn are ignored here as in drawLabel, so measure and drawing
    // agree.
    if (std::abs(anchor.angle) > kMinLabelTurn)
        transform.rotate(-anchor.angle);
    return transform.mapRect(bounds.united(frame));
}

bool RoadObjectsWidget::keepLabelInside(LabelAnchor &anchor, const QString &text,
                                        const QFontMetrics &metrics, const QRect &area)
{
    const QRect rect = labelRect(anchor, text, metrics);
    // A label larger than the area cannot fit and is left out.
    if (rect.width() > area.width() || rect.height() > area.height())
        return false;
    int dx = 0;
    // Example: a rect whose left edge is at -4 gets dx 4 and moves right until it touches the
    // edge.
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
    // This first drawing only finds the text's bounds; it is in the box pen and lies under the
    // filled box drawn next.
    painter.drawText(box, anchor.alignment, text, &bounds);
    painter.drawRect(QRect(QPoint(bounds.left() - 3, bounds.top() + 1),
                           QPoint(bounds.right() + 2, bounds.bottom() - 1)));
    painter.setPen(textPen);
    // The text is then drawn again over the box, in the text pen.
    painter.drawText(box, anchor.alignment, text);
    painter.restore();
}
