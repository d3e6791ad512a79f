// Painting of the traffic scheme: the frame's objects with their speed
// labels, the raw points, the radar marker and the polygon statistics.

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


// Works out and paints the objects of the current frame. objectLook turns each object's range,
// speed and length into a turned box, an id text and a speed label placed at an anchor.
// shownObjects measures from those the areas each picture covers, and workOutFrameObjects keeps
// that list in the paint cache for the font, which preparedObjects then hands to the paint.
// drawObjects draws only the pictures the repainted region touches and widens their recorded areas
// by what was really drawn. Raw points, the radar marker and the active polygon's statistics are
// prepared and drawn in the same way, and the cache's on-top record keeps the radar and statistics
// areas for later frames.
QVector<RoadObjectsWidget::ShownObject> &
RoadObjectsWidget::preparedObjects(const QPainter &painter)
{
    // The objects worked out when the frame came, unless something they
    // depend on changed since.
    if (QVector<ShownObject> *kept = m_cache.frameObjects(painter.font()))
        return *kept;
    // When nothing is kept for this font, the list is measured afresh and stored, so the reference
    // returned always points into the cache.
    return workOutFrameObjects(painter.font());
}

void RoadObjectsWidget::drawObjects(QPainter &painter, QVector<ShownObject> &objects,
                                    const QRegion &region)
{
    // Antialiasing is on only while the objects are drawn, and the restore gives the raw points
    // that follow the painter's earlier hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (ShownObject &object : objects) {
        // Pictures outside the repainted region are left as they are on the
        // screen.
        const bool box = region.intersects(object.boxArea);
        // The box and the label are tested apart, so an object whose label alone lies in the
        // region has only its label drawn.
        const bool label = region.intersects(object.labelArea);
        if (box || label)
            drawObject(painter, object, box, label);
    }
    painter.restore();
}

// Returns false and leaves look untouched when the id has no current object, so callers skip that
// id.
bool RoadObjectsWidget::objectLook(quint8 id, ObjectLook *look) const
{
    const auto found = m_currentObjects.constFind(id);
    if (found == m_currentObjects.cend())
        return false;
    const RoadObject &object = found.value();
    // The palette entry is wrapped into the palette, and that wrapped entry is what the sprite key
    // and the colours use.
    look->paletteEntry = paletteIndex(id) % kObjectPaletteSize;

    const SchemeMapping &mapping = m_layout.mapping();
    const bool vertical = m_layout.drawVertical();
    const QSize size = objectBoxSize(object.length, m_layout.keepAspectRatio(), mapping.scaleX(),
                                     mapping.scaleY());
    // The size's width runs along the road (length) and its height across it (width); h centres
    // the box across the road.
    const int lpx = size.width();
    const int w = size.height();
    const int h = w / 2;
    // Example: lpx 30 and w 10 give h 5, so a horizontal box spans (0,-5) to (28,3), stopping two
    // pixels short on its far sides. A vertical box instead grows upwards from the point.
    look->box = vertical ? QRect(QPoint(-h, -lpx), QPoint(w - h - 2, -2))
                         : QRect(QPoint(0, -h), QPoint(lpx - 2, w - h - 2));

    // A negative speedX adds half a turn to the heading, so the box is turned the opposite way.
    double a = object.heading();
    if (object.speedX < 0)
        a += M_PI;
    // Without a kept aspect ratio the picture is stretched, so the angle goes through the same
    // stretch ratio to match it.
    if (!m_layout.keepAspectRatio())
        a = SchemeLayout::stretchedAngle(a, m_layout.scaleRatio());
    // Speeds that are not numbers give no direction: the box lies along the road.
    if (!std::isfinite(a))
        a = 0.0;

    look->point = objectPoint(mapping, object.rangeX, object.rangeY);
    // The angle is flipped in sign and converted to degrees, because QPainter turns clockwise on a
    // screen whose y grows downwards.
    look->degrees = -qRadiansToDegrees(a);
    // The id goes inside the box only when both sides exceed kObjectIdMinSize; speedLabelText
    // applies the same test to prefix the id otherwise.
    look->idInBox = w > kObjectIdMinSize && lpx > kObjectIdMinSize;
    look->idText = look->idInBox ? QString::number(id) : QString();
    // Objects whose sizes, orientation, palette entry, angle bits and id text are all equal share
    // one kept picture. Orientation takes bit 0 of the third field and the palette entry the bits
    // above it.
    look->boxKey = ObjectSprites::Key{
        kBoxSprite,  lpx, w, (vertical ? 1 : 0) + 2 * look->paletteEntry, doubleBits(look->degrees),
        look->idText
    };

    // The anchor sits just outside the turned box. wh and lh are half the width and length
    // projected by the cosine, and e adds the reach of the box's far end when the sine is
    // positive.
    const double c = std::cos(a);
    const double s = std::sin(-a);
    // Example: angle 0 gives c 1 and s 0, so e is 0. For a horizontal box with lpx 30 and w 10,
    // the anchor is (m.x+15, m.y+7), just below the middle of the box.
    const int wh = SchemeMapping::roundToInt(w * c * 0.5);
    const int lh = SchemeMapping::roundToInt(lpx * c * 0.5);
    const int e = s * lpx > 0.0 ? SchemeMapping::roundToInt(s * lpx) : 0;
    const QPoint &m = look->point;
    look->anchor = vertical ? QPoint(m.x() + wh + e + 2, m.y() - lh)
                            : QPoint(m.x() + lh, m.y() + wh + e + 2);
    look->text = speedLabelText(id, object.speedX, size);
    // The label box hangs centred below the anchor when the scheme is horizontal, and starts right
    // of it, centred in height, when vertical; the alignment matches.
    look->labelBox = vertical ? QRect(0, -LabelAnchor::kBoxHeight / 2, LabelAnchor::kBoxWidth,
                                      LabelAnchor::kBoxHeight)
                              : QRect(-LabelAnchor::kBoxWidth / 2, 0, LabelAnchor::kBoxWidth,
                                      LabelAnchor::kBoxHeight);
    look->alignment = vertical ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignTop;
    return true;
}

// Gives the picture's bounds relative to the object's point: the box, joined with the id's text
// bounds when the id is inside, turned as the painter turns it.
QRect RoadObjectsWidget::objectBoxBounds(const ObjectLook &look, const QRect &idBounds)
{
    QRect drawn = look.box;
    if (look.idInBox)
        drawn |= idBounds;
    QTransform turn;
    turn.rotate(look.degrees);
    return spriteBounds(turn.mapRect(QRectF(drawn)));
}

// The id is laid out in the box widened by one pixel to the right and below, for example a 29x9
// box becomes 30x10.
QRect RoadObjectsWidget::idBox(const ObjectLook &look)
{
    return look.box.adjusted(0, 0, 1, 1);
}

// An id that is not drawn inside measures as an empty rectangle. Otherwise its layout comes from
// the text cache, the same one drawObject draws with.
QRect RoadObjectsWidget::idBounds(const ObjectLook &look, const QFont &font)
{
    if (!look.idInBox)
        return QRect();
    return m_cache.texts().text(look.idText, idBox(look), kIdAlignment, font).bounds;
}

void RoadObjectsWidget::drawObject(QPainter &painter, ShownObject &object, bool box, bool label)
{
    const ObjectLook &look = object.look;
    const QColor &fillColor = objectColor(look.paletteEntry);
    const QColor &textColor = objectTextColor(look.paletteEntry);

    // The box, turned by the direction, with the id inside when it fits.
    // Without the paint cache the id is laid out afresh, with it its layout
    // is kept.
    ObjectSprites &sprites = m_cache.objectSprites();
    TextLayouts &texts = m_cache.texts();
    QRect drawn;
    // drawKept copies a kept picture when one exists; only otherwise is the picture drawn through
    // the lambda and kept. When box is false, drawn stays null.
    if (box && !sprites.drawKept(painter, look.point, look.boxKey, &drawn)) {
        // With the cache on, the id's bounds and its drawing use one kept layout, so the measured
        // bounds match the drawn text.
        const bool keptId = m_cache.isEnabled() && look.idInBox;
        const QRect bounds = keptId
                ? idBounds(look, painter.font())
                : painter.fontMetrics().boundingRect(idBox(look), kIdAlignment, look.idText);
        drawn = sprites.draw(
                painter, look.point, look.boxKey, objectBoxBounds(look, bounds),
                [&](QPainter &p) {
                    p.rotate(look.degrees);
                    p.setBrush(fillColor);
                    p.setPen(schemePen(fillColor, 1));
                    p.drawRect(look.box);
                    if (!look.idInBox)
                        return;
                    p.setPen(schemePen(textColor, 1));
                    if (keptId)
                        TextLayouts::draw(p, texts.text(look.idText, idBox(look),
                                                          kIdAlignment, p.font()),
                                          look.idText, kIdAlignment);
                    else
                        p.drawText(idBox(look), kIdAlignment, look.idText);
                });
    }
    // The areas only grow here, so the area recorded for the frame covers whatever pixels were
    // really drawn.
    if (!drawn.isNull())
        object.boxArea |= onTopArea(drawn);

    // The speed label: its text over a box.
    if (label)
        object.labelArea |= onTopArea(drawSpeedLabel(painter, look, fillColor));
}

// The label is drawn in one of three ways: from the label cache, directly with the painter, or as
// a picture copied in. Each returns the drawn area in widget pixels.
QRect RoadObjectsWidget::drawSpeedLabel(QPainter &painter, const ObjectLook &look,
                                        const QColor &color)
{
    const bool sprites = m_cache.objectSprites().isEnabled();
    if (m_cache.isEnabled() && sprites)
        return m_cache.speedLabels().draw(
                painter, look.anchor,
                m_cache.texts().text(look.text, look.labelBox, look.alignment, painter.font()), look.text,
                look.alignment, color);
    // The text's first drawing, in the box colour, would be covered by the
    // box: the box's bounds come from the text's layout alone.
    const SpeedLabels::Shape shape = SpeedLabels::shapeOf(
            painter.fontMetrics().boundingRect(look.labelBox, look.alignment, look.text));
    // A copied picture is used only when sprites are on and the painter has no transform;
    // otherwise the label is drawn at the anchor with the painter.
    if (!sprites || !painter.transform().isIdentity()) {
        painter.save();
        painter.translate(look.anchor);
        SpeedLabels::drawLabel(painter, shape, look.text, look.alignment, color);
        painter.restore();
    } else {
        painter.drawImage(look.anchor + shape.area.topLeft(),
                          SpeedLabels::drawnPicture(painter, shape, look.text, look.alignment,
                                                    color));
    }
    return shape.area.translated(look.anchor);
}

// Example: with id 7 and a box too small for the id, a speed whose km/h value is 36.04 reads "[7]
// 36.0 km/h"; when the id fits, the prefix is empty.
QString RoadObjectsWidget::speedLabelText(quint8 id, double speedX, const QSize &boxSize)
{
    const bool idInBox = boxSize.width() > kObjectIdMinSize && boxSize.height() > kObjectIdMinSize;
    const QString prefix = idInBox ? QString() : QStringLiteral("[%1] ").arg(id);
    return prefix + tr("%1 km/h").arg(speedX * kMpsToKmh, 0, 'f', 1);
}

// Raw points are measured fresh each paint. A kept sprite is looked up only with the cache on and
// a radius from 1 to kMaxSpriteRadius; otherwise the sprite image stays null and the point is
// drawn directly.
QVector<RoadObjectsWidget::RawShown> RoadObjectsWidget::prepareRawObjects()
{
    QVector<RawShown> points;
    points.reserve(m_rawObjects.size());
    for (const RawRoadObject &object : qAsConst(m_rawObjects)) {
        RawShown shown;
        shown.centre = objectPoint(m_layout.mapping(), object.rangeX, object.rangeY);
        shown.radius = rawPointRadius(m_rawObjectsGrowth, object.amplitude);
        shown.area = rawPointArea(shown.centre, shown.radius);
        // The whole palette index is stored for drawRawPoint, and only the sprite lookup wraps it
        // into the palette.
        shown.paletteIndex = paletteIndex(object.id);
        if (m_cache.isEnabled() && shown.radius > 0 && shown.radius <= kMaxSpriteRadius)
            shown.sprite = m_cache.rawPointSprite(shown.radius,
                                                  shown.paletteIndex % kObjectPaletteSize);
        points.append(shown);
    }
    return points;
}

void RoadObjectsWidget::drawRawObjects(QPainter &painter, const QVector<RawShown> &points,
                                       const QRegion &region)
{
    for (const RawShown &shown : points) {
        // Points outside the repainted region are left as they are on the
        // screen.
        if (!region.intersects(shown.area))
            continue;
        if (!shown.sprite.image.isNull()) {
            // The sprite's offset places its image relative to the centre.
            painter.drawImage(shown.centre + shown.sprite.offset, shown.sprite.image);
            continue;
        }
        const QPoint &c = shown.centre;
        const int r = shown.radius;
        // The point is drawn in the square of side 2r centred on c.
        drawRawPoint(painter, QRect(c.x() - r, c.y() - r, 2 * r, 2 * r), shown.paletteIndex);
    }
}

// Records the marker's area before drawing, so paintEvent knows next time where the marker lies on
// the screen. The key holds only the orientation and the angle's bits.
void RoadObjectsWidget::drawRadar(QPainter &painter)
{
    // The marker turned by the radar's angle, copied from its picture like
    // the objects, which it is drawn with.
    m_cache.onTop().radar = radarArea();
    const bool vertical = m_layout.drawVertical();
    const double angle = m_layout.radarAngle();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const ObjectSprites::Key key{ kRadarSprite, vertical ? 1 : 0, 0, 0, doubleBits(angle),
                                  QString() };
    QRect drawn;
    ObjectSprites &sprites = m_cache.objectSprites();
    if (!sprites.drawKept(painter, m_layout.radarPoint(), key, &drawn)) {
        QTransform turn;
        // This transform only measures the picture's bounds; the lambda applies the same turn to
        // the painter that draws it.
        turnRadarMarker(turn, angle, vertical);
        sprites.draw(painter, m_layout.radarPoint(), key,
                             spriteBounds(turn.mapRect(QRectF(kRadarMarker))), [&](QPainter &p) {
                                 turnRadarMarker(p, angle, vertical);
                                 p.setBrush(kRadarColor);
                                 p.setPen(schemePen(kRadarColor, 1));
                                 p.drawRect(kRadarMarker);
                             });
    }
    painter.restore();
}

// Gives no texts and no areas unless the active polygon is used, has a rectangle of nonzero size
// and has statistics. Index 0 holds the outgoing label and index 1 the oncoming one, in both
// lists.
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
    // The areas come from labelRect, the same measure that drawLabel's box follows.
    stats.areas << onTopArea(labelRect(anchors.outgoing, stats.texts.at(0), metrics))
                << onTopArea(labelRect(anchors.oncoming, stats.texts.at(1), metrics));
    return stats;
}

void RoadObjectsWidget::drawPolygonStats(QPainter &painter, const QRegion &region)
{
    // The result is stored in the cache even when it is empty, so frameChangedAreas compares the
    // next frame against what is really on the screen.
    StatsOnTop &stats = m_cache.onTop().stats;
    stats = statsOnTop(painter.fontMetrics());
    if (stats.texts.isEmpty())
        return;
    const SchemeLayout::PolygonAnchors anchors = m_layout.polygonAnchors().value(m_activePolygonId);
    const QPen boxPen = schemePen(kLabelBoxColor, 1);
    const QPen textPen = schemePen(kPolygonTextColor, 1);
    painter.setBrush(kLabelBoxColor);
    // Each label is drawn only when the repainted region reaches its area.
    if (region.intersects(stats.areas.at(0)))
        drawLabel(painter, anchors.outgoing, stats.texts.at(0), boxPen, textPen);
    if (region.intersects(stats.areas.at(1)))
        drawLabel(painter, anchors.oncoming, stats.texts.at(1), boxPen, textPen);
}

// Keeps the order of m_drawOrder, skips ids without a current object, and gives an empty list when
// objects are hidden.
QVector<RoadObjectsWidget::ShownObject>
RoadObjectsWidget::shownObjects(const QFont &font)
{
    // The bounds as drawObject measures them, or as the pictures kept have
    // them.
    QVector<ShownObject> shown;
    if (!m_showObjects)
        return shown;
    shown.reserve(m_drawOrder.size());
    for (quint8 id : m_drawOrder) {
        ShownObject object;
        object.id = id;
        ObjectLook &look = object.look;
        if (!objectLook(id, &look))
            continue;
        const ObjectSprites::Picture kept = m_cache.objectSprites().find(look.boxKey);
        // A kept picture's bounds are used as they are; otherwise they are measured the way
        // drawObject would draw them.
        const QRect box = kept.isNull() ? objectBoxBounds(look, idBounds(look, font))
                                        : kept.bounds();
        object.boxArea = onTopArea(box.translated(look.point));
        const SpeedLabels::Shape label = SpeedLabels::shapeOf(
                m_cache.texts().text(look.text, look.labelBox, look.alignment, font).bounds);
        // The label's area is measured from the cached text layout and placed at the anchor, as
        // drawSpeedLabel places it.
        object.labelArea = onTopArea(label.area.translated(look.anchor));
        shown.append(std::move(object));
    }
    return shown;
}

// Replaces the cache's list for this font and returns the list the cache now holds.
QVector<RoadObjectsWidget::ShownObject> &RoadObjectsWidget::workOutFrameObjects(const QFont &font)
{
    m_cache.setFrameObjects(shownObjects(font), font);
    return *m_cache.frameObjects(font);
}
