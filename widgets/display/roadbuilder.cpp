/*
 * Turns a road document into lines sampled in metres and hands them to receivers through signals.
 * setRoadConfig runs three steps in a fixed order. parseParts stacks the parts outward from the
 * median into edge offsets. buildSections walks a lead straight, the document's sections and a
 * closing lead, sampling each whole metre of distance. emitLines sorts the samples into axis,
 * border, centre and cross lines. The end point, heading and distance carry each section on from
 * where the previous one stopped.
 */
#include "roadbuilder.h"

#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace {

const QString kOriginOffsetKey = QStringLiteral("origin_offset");
const QString kPartsKey = QStringLiteral("parts");
const QString kSectionsKey = QStringLiteral("sections");
const QString kWidthKey = QStringLiteral("width");
const QString kIsLaneKey = QStringLiteral("is_lane");
const QString kIsCurvedKey = QStringLiteral("is_curved");
const QString kLengthKey = QStringLiteral("length");
const QString kRadiusKey = QStringLiteral("radius");

// A number of the document, 0 when missing, of another type or not finite.
double readNumber(const QJsonObject &object, const QString &key)
{
    const double value = object.value(key).toDouble();
    return std::isfinite(value) ? value : 0.0;
}

// The point at lateral offset `offset` across heading `heading`.
QPointF offsetPoint(const QPointF &point, double heading, double offset)
{
    // Offsets along the unit normal (-sin h, cos h): at heading 0 an offset of 2 gives (x, y + 2),
    // at heading pi/2 it gives (x - 2, y).
    return QPointF(point.x() - std::sin(heading) * offset, point.y() + std::cos(heading) * offset);
}

QPolygonF toPolygon(const QMap<int, QPointF> &points, double shiftY)
{
    QPolygonF polygon;
    polygon.reserve(points.size());
    for (const QPointF &point : points)
        polygon.append(QPointF(point.x(), point.y() + shiftY));
    return polygon;
}

} // namespace

RoadBuilder::RoadBuilder(QObject *parent) : QObject(parent) {}

RoadBuilder::~RoadBuilder() = default;

void RoadBuilder::setRoadConfig(const QJsonObject &config)
{
    m_originOffset =
        qBound(-kMaxOriginOffset, readNumber(config, kOriginOffsetKey), kMaxOriginOffset);
    // Parts must be parsed first, because addSample reads m_parts for every offset; the lines are
    // emitted only after every section has been sampled.
    parseParts(config.value(kPartsKey).toObject());
    buildSections(config.value(kSectionsKey).toArray());
    emitLines();
}

void RoadBuilder::parseParts(const QJsonObject &parts)
{
    m_parts.clear();
    const double medianWidth = qBound(
        kMinPartWidth, readNumber(parts.value(QStringLiteral("0")).toObject(), kWidthKey),
        kMaxPartWidth);
    m_parts.insert(0, RoadPart(0, -medianWidth / 2.0, medianWidth, false));

    // Positive numbers stack outward from the median's upper edge and negative ones from its lower
    // edge, each part starting where the previous one on its side ended.
    double leftEdge = m_parts.value(0).maxOffset;
    double rightEdge = m_parts.value(0).minOffset;
    // Parts beyond the roadsides that the editor writes are not read: their
    // number alone would bound nothing.
    for (int i = 1; i <= kMaxPartIndex; ++i) {
        const QJsonObject left = parts.value(QString::number(i)).toObject();
        if (!left.isEmpty()) {
            const double width =
                qBound(kMinPartWidth, readNumber(left, kWidthKey), kMaxPartWidth);
            // With median width 2 and width 3.5, part 1 spans 1 to 4.5 and leftEdge becomes 4.5.
            const RoadPart part(i, leftEdge, width, left.value(kIsLaneKey).toBool());
            m_parts.insert(i, part);
            leftEdge = part.maxOffset;
        }
        const QJsonObject right = parts.value(QString::number(-i)).toObject();
        if (!right.isEmpty()) {
            const double width =
                qBound(kMinPartWidth, readNumber(right, kWidthKey), kMaxPartWidth);
            // The negated width makes the part grow below the edge: with median width 2, part -1
            // of width 3.5 spans -4.5 to -1.
            const RoadPart part(-i, rightEdge, -width, right.value(kIsLaneKey).toBool());
            m_parts.insert(-i, part);
            rightEdge = part.minOffset;
        }
        // Reading stops at the first number absent on both sides. A gap on one side only lets the
        // next part on that side start at the last edge reached there.
        if (left.isEmpty() && right.isEmpty())
            break;
    }
}

void RoadBuilder::buildSections(const QJsonArray &sections)
{
    m_tanAngles.clear();
    m_centrePoints.clear();
    m_borderPoints.clear();
    m_boundingRect = QRectF(0, 0, 0, 0);

    // The leading straight starts kLeadLength before the origin with heading 0, so the first
    // document section starts at distance 0 at the origin.
    m_endPoint = QPointF(-kLeadLength, 0);
    m_endHeading = 0.0;
    m_endDistance = -kLeadLength;
    addStraightSection(kLeadLength, true);

    const int count = qMin(sections.size(), kMaxSections);
    for (int i = 0; i < count; ++i) {
        const QJsonObject section = sections.at(i).toObject();
        const double length =
            qBound(kMinSectionLength, readNumber(section, kLengthKey), kMaxSectionLength);
        if (section.value(kIsCurvedKey).toBool()) {
            const double radius = readNumber(section, kRadiusKey);
            addCurvedSection(length, qBound(-kMaxRadius, radius, kMaxRadius), false);
        } else {
            addStraightSection(length, false);
        }
    }

    addStraightSection(kLeadLength, true);
}

namespace {

// Whole distances sampled by a section from d0 to d1.
int firstSample(double d0)
{
    // The first whole metre at or after d0, a d0 within kSampleTolerance of a whole metre counting
    // as that metre: 2.3 gives 3, 5.0 gives 5.
    const double n = std::floor(d0);
    return int(n) + (std::abs(n - d0) > RoadBuilder::kSampleTolerance ? 1 : 0);
}

int lastSample(double d1)
{
    // The last whole metre at or before d1, with the same tolerance: 7.6 gives 7, 8.0 gives 8.
    // Adjacent sections both sample their shared metre and the later one writes last.
    const double n = std::ceil(d1);
    return int(n) - (std::abs(n - d1) > RoadBuilder::kSampleTolerance ? 1 : 0);
}

} // namespace

void RoadBuilder::addStraightSection(double length, bool isLead)
{
    const QPointF start = m_endPoint;
    const double heading = m_endHeading;
    const double d0 = m_endDistance;
    const double d1 = d0 + length;
    const QPointF direction(std::cos(heading), std::sin(heading));

    for (int n = firstSample(d0), last = lastSample(d1); n <= last; ++n)
        addSample(n, start + (n - d0) * direction, heading, isLead);

    m_endPoint = start + length * direction;
    m_endDistance = d1;
}

void RoadBuilder::addCurvedSection(double length, double radius, bool isLead)
{
    // Too tight an arc, or one turning more than half a circle, is left out
    // and the next section starts where this one would have.
    if (std::abs(radius) < kMinRadius || std::abs(length / radius) > M_PI)
        return;

    const QPointF start = m_endPoint;
    const double h0 = m_endHeading;
    const double d0 = m_endDistance;
    const double d1 = d0 + length;
    // The centre lies radius along the same normal that offsetPoint uses, so a positive radius
    // turns toward positive offsets and raises the heading.
    const QPointF centre(start.x() - radius * std::sin(h0), start.y() + radius * std::cos(h0));

    for (int n = firstSample(d0), last = lastSample(d1); n <= last; ++n) {
        // The heading grows by arc length over radius: radius 100 and 50 m of arc turn it by 0.5
        // rad.
        const double u = h0 + (n - d0) / radius;
        // At u = h0 this point equals the start, so the arc joins the previous section.
        addSample(n,
                  QPointF(centre.x() + radius * std::sin(u), centre.y() - radius * std::cos(u)),
                  u, isLead);
    }

    const double h1 = h0 + length / radius;
    m_endPoint = QPointF(centre.x() + radius * std::sin(h1), centre.y() - radius * std::cos(h1));
    m_endHeading = h1;
    m_endDistance = d1;
}

void RoadBuilder::addSample(int distance, const QPointF &point, double heading, bool isLead)
{
    QMap<int, QPointF> &borders = m_borderPoints[distance];
    QMap<int, QPointF> &centres = m_centrePoints[distance];
    // A lead sample replaces only the axis point; at the metre it shares with a document section,
    // that section's border and centre points stay.
    centres[0] = point;
    if (isLead)
        return;

    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it) {
        if (it.key() == 0)
            continue;
        borders[it.key()] = offsetPoint(point, heading, it->innerBorder());
        centres[it.key()] = offsetPoint(point, heading, it->centreOffset);
    }

    // The first and last parts carry the most negative and most positive numbers, the outermost on
    // each side; with only part 0 both give the axis point.
    extendBoundingRect(offsetPoint(point, heading, m_parts.first().outerBorder()));
    extendBoundingRect(offsetPoint(point, heading, m_parts.last().outerBorder()));

    while (heading < -M_PI)
        heading += 2.0 * M_PI;
    while (heading > M_PI)
        heading -= 2.0 * M_PI;
    m_tanAngles[distance] = heading;
}

void RoadBuilder::extendBoundingRect(const QPointF &point)
{
    if (point.x() < m_boundingRect.left())
        m_boundingRect.setLeft(point.x());
    else if (point.x() > m_boundingRect.right())
        m_boundingRect.setRight(point.x());
    if (point.y() < m_boundingRect.top())
        m_boundingRect.setTop(point.y());
    else if (point.y() > m_boundingRect.bottom())
        m_boundingRect.setBottom(point.y());
}

void RoadBuilder::emitLines()
{
    // Parts 1 and -1 store the median's edges as their inner borders, and the outermost parts
    // store the inner edges of the outermost parts; these are road borders, every other border is
    // a lane border.
    const QSet<int> roadBorderParts = {-1, 1, m_parts.firstKey(), m_parts.lastKey()};

    QMap<int, QPointF> axis;
    QMap<int, QMap<int, QPointF>> borders;
    QMap<int, QMap<int, QPointF>> centres;
    QMap<int, QPolygonF> crossLines;

    for (auto it = m_centrePoints.cbegin(); it != m_centrePoints.cend(); ++it) {
        for (auto point = it->cbegin(); point != it->cend(); ++point) {
            if (point.key() == 0)
                axis.insert(it.key(), *point);
            else if (m_parts.value(point.key()).isLane)
                centres[point.key()].insert(it.key(), *point);
        }
    }
    // Each distance's cross line runs through its border points in part-number order, most
    // negative first; lead distances have no border points and give empty lines.
    for (auto it = m_borderPoints.cbegin(); it != m_borderPoints.cend(); ++it) {
        QPolygonF crossLine;
        crossLine.reserve(it->size());
        for (auto point = it->cbegin(); point != it->cend(); ++point) {
            borders[point.key()].insert(it.key(), *point);
            crossLine.append(QPointF(point->x(), point->y() + m_originOffset));
        }
        crossLines.insert(it.key(), crossLine);
    }

    QList<QPolygonF> laneBorders;
    QList<QPolygonF> roadBorders;
    QMap<int, QPolygonF> laneCentres;
    for (const RoadPart &part : qAsConst(m_parts)) {
        if (part.number == 0)
            continue;
        const QPolygonF border = toPolygon(borders.value(part.number), m_originOffset);
        if (roadBorderParts.contains(part.number))
            roadBorders.append(border);
        else
            laneBorders.append(border);
        if (part.isLane)
            laneCentres.insert(part.number, toPolygon(centres.value(part.number), m_originOffset));
    }

    // The start signal with the shifted bounds and origin comes first, then each line set, then
    // the finished signal, so receivers can collect the lines between the two.
    emit applyingRoadStarted(m_boundingRect.translated(0, m_originOffset),
                             QPointF(0, m_originOffset));
    emit roadAxisLine(toPolygon(axis, m_originOffset));
    emit laneBorderLines(laneBorders);
    emit roadBorderLines(roadBorders);
    emit laneCenterLines(laneCentres);
    emit distanceLines(crossLines);
    emit roadTanAngles(m_tanAngles);
    emit applyingRoadFinished();
}
