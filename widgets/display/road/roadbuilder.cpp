/*
 * Turns a JSON road description into sampled geometry and hands it out through signals.
 * setRoadConfig clamps an origin offset, lays the road parts out as lateral bands around a median
 * part 0, then walks a lead-in straight, the configured straight or curved sections and a lead-out
 * straight, sampling the axis at whole distances. Each non-lead sample stores the inner border and
 * centre point of every side part, a wrapped heading and growth of a bounding rectangle. emitLines
 * regroups these per-distance maps into per-part polylines, shifts them by the origin offset and
 * emits them between a start and a finish signal.
 */
#include "roadbuilder.h"

#include "roadconfigkeys.h"

#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace {

// A number of the document, 0 when missing, of another type or not finite.
double readNumber(const QJsonObject &object, const QString &key)
{
    const double value = object.value(key).toDouble();
    return std::isfinite(value) ? value : 0.0;
}

// The point at lateral offset `offset` across heading `heading`.
QPointF offsetPoint(const QPointF &point, double heading, double offset)
{
    // Moves along the left normal (-sin, cos) of the heading: at heading 0, point (5, 0) and
    // offset 2 give (5, 2), so positive offsets lie on +y.
    return QPointF(point.x() - std::sin(heading) * offset, point.y() + std::cos(heading) * offset);
}

} // namespace

RoadBuilder::RoadBuilder(QObject *parent)
    : QObject(parent)
{ }

RoadBuilder::~RoadBuilder() = default;

void RoadBuilder::setRoadConfig(const QJsonObject &config)
{
    m_originOffset = qBound(-kMaxOriginOffset, readNumber(config, RoadConfigKeys::originOffset),
                            kMaxOriginOffset);
    // Parts come first because the sections copy the side parts and place every sample from their
    // offsets; emitLines then reads what both produced.
    parseParts(config.value(RoadConfigKeys::parts).toObject());
    buildSections(config.value(RoadConfigKeys::sections).toArray());
    emitLines();
}

void RoadBuilder::parseParts(const QJsonObject &parts)
{
    m_parts.clear();
    const double medianWidth =
            qBound(kMinPartWidth,
                   readNumber(parts.value(QStringLiteral("0")).toObject(), RoadConfigKeys::width),
                   kMaxPartWidth);
    // The median is centred on the axis and exists even when part "0" is missing, with its width
    // clamped up to kMinPartWidth.
    m_parts.insert(0, RoadPart(0, -medianWidth / 2.0, medianWidth, false));

    // Left parts stack outward from the median's upper edge, and right parts, given a negative
    // width, stack from its lower edge, each one starting where the previous one on its side
    // ended.
    double leftEdge = m_parts.value(0).maxOffset;
    double rightEdge = m_parts.value(0).minOffset;
    // Only the part numbers that the editor writes (roadsides at +-11 at
    // most) are read, so that a damaged document cannot multiply the samples.
    for (int i = 1; i <= kMaxPartIndex; ++i) {
        const QJsonObject left = parts.value(QString::number(i)).toObject();
        if (!left.isEmpty()) {
            const double width =
                    qBound(kMinPartWidth, readNumber(left, RoadConfigKeys::width), kMaxPartWidth);
            const RoadPart part(i, leftEdge, width, left.value(RoadConfigKeys::isLane).toBool());
            m_parts.insert(i, part);
            leftEdge = part.maxOffset;
        }
        const QJsonObject right = parts.value(QString::number(-i)).toObject();
        if (!right.isEmpty()) {
            const double width =
                    qBound(kMinPartWidth, readNumber(right, RoadConfigKeys::width), kMaxPartWidth);
            const RoadPart part(-i, rightEdge, -width,
                                right.value(RoadConfigKeys::isLane).toBool());
            m_parts.insert(-i, part);
            rightEdge = part.minOffset;
        }
        // The first index missing on both sides ends the parse, so with parts 1 and 3 but no 2 or
        // -2, part 3 is ignored.
        if (left.isEmpty() && right.isEmpty())
            break;
    }
}

void RoadBuilder::buildSections(const QJsonArray &sections)
{
    m_sideParts.clear();
    // m_parts iterates in ascending key order, so side parts run from the outermost right part to
    // the outermost left one, and this index order is shared by every per-sample vector.
    for (const RoadPart &part : qAsConst(m_parts)) {
        if (part.number != 0)
            m_sideParts.append(part);
    }
    m_tanAngles.clear();
    m_axisPoints.clear();
    m_centrePoints.clear();
    m_borderPoints.clear();
    m_boundingRect = QRectF(0, 0, 0, 0);

    // Starting one lead length before the origin puts distance 0 at point (0, 0) once the lead-in
    // straight is sampled.
    m_endPoint = QPointF(-kLeadLength, 0);
    m_endHeading = 0.0;
    m_endDistance = -kLeadLength;
    addStraightSection(kLeadLength, true);

    const int count = qMin(sections.size(), kMaxSections);
    for (int i = 0; i < count; ++i) {
        const QJsonObject section = sections.at(i).toObject();
        const double length = qBound(kMinSectionLength, readNumber(section, RoadConfigKeys::length),
                                     kMaxSectionLength);
        if (section.value(RoadConfigKeys::isCurved).toBool()) {
            // Too tight an arc is still left out below; too wide a one would
            // lose all precision and is clamped.
            const double radius = readNumber(section, RoadConfigKeys::radius);
            // The sign of the radius picks the turning side, since the heading advances by length
            // / radius.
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
    const double n = std::floor(d0);
    // Gives the first whole distance at or after d0, but a d0 within kSampleTolerance above a
    // whole number still samples that number; lastSample mirrors this downward, so a whole
    // distance at a section joint is sampled by both sections and the later write wins.
    return int(n) + (std::abs(n - d0) > RoadBuilder::kSampleTolerance ? 1 : 0);
}

int lastSample(double d1)
{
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

    // A straight keeps its heading, so only the end point and distance advance.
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
    // The centre sits |radius| along the normal on the turning side; with start (0, 0), heading 0
    // and radius 10 it is (0, 10), and a quarter turn of length 5π ends at (10, 10) with heading
    // π/2.
    const QPointF centre(start.x() - radius * std::sin(h0), start.y() + radius * std::cos(h0));

    for (int n = firstSample(d0), last = lastSample(d1); n <= last; ++n) {
        const double u = h0 + (n - d0) / radius;
        addSample(n, QPointF(centre.x() + radius * std::sin(u), centre.y() - radius * std::cos(u)),
                  u, isLead);
    }

    const double h1 = h0 + length / radius;
    m_endPoint = QPointF(centre.x() + radius * std::sin(h1), centre.y() - radius * std::cos(h1));
    m_endHeading = h1;
    m_endDistance = d1;
}

void RoadBuilder::addSample(int distance, const QPointF &point, double heading, bool isLead)
{
    // operator[] creates empty entries even for lead samples, so both point maps carry the same
    // distance keys as the axis.
    QVector<QPointF> &borders = m_borderPoints[distance];
    QVector<QPointF> &centres = m_centrePoints[distance];
    m_axisPoints[distance] = point;
    if (isLead)
        return;

    borders.resize(m_sideParts.size());
    centres.resize(m_sideParts.size());
    for (int i = 0; i < m_sideParts.size(); ++i) {
        const RoadPart &part = m_sideParts.at(i);
        borders[i] = offsetPoint(point, heading, part.innerBorder());
        centres[i] = offsetPoint(point, heading, part.centreOffset);
    }

    // Only the outer borders of the extreme parts widen the box, and lead samples never reach
    // here.
    extendBoundingRect(offsetPoint(point, heading, m_parts.first().outerBorder()));
    extendBoundingRect(offsetPoint(point, heading, m_parts.last().outerBorder()));

    // Only the stored angle is wrapped; offsets above used the unwrapped heading, and 3π/2 is
    // stored as -π/2.
    while (heading < -M_PI)
        heading += 2.0 * M_PI;
    while (heading > M_PI)
        heading -= 2.0 * M_PI;
    m_tanAngles[distance] = heading;
}

void RoadBuilder::extendBoundingRect(const QPointF &point)
{
    // The box starts as a zero-size rectangle at the origin, so it always contains (0, 0).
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
    // Parts ±1 and the outermost parts go to the road borders, and the set removes duplicates when
    // these coincide; with no side parts both keys are 0, which matches no side part.
    const QSet<int> roadBorderParts = { -1, 1, m_parts.firstKey(), m_parts.lastKey() };
    // The shift applies only to emitted data, while the stored samples stay relative to the
    // unshifted origin.
    const QPointF shift(0, m_originOffset);
    const int count = m_sideParts.size();

    QPolygonF axis;
    axis.reserve(m_axisPoints.size());
    for (const QPointF &point : qAsConst(m_axisPoints))
        axis.append(point + shift);

    // Walked in ascending distance, so every polyline grows in distance order.
    QVector<QPolygonF> borders(count);
    QVector<QPolygonF> centres(count);
    for (int i = 0; i < count; ++i) {
        borders[i].reserve(m_borderPoints.size());
        if (m_sideParts.at(i).isLane)
            centres[i].reserve(m_centrePoints.size());
    }
    QMap<int, QPolygonF> crossLines;
    for (auto it = m_borderPoints.cbegin(); it != m_borderPoints.cend(); ++it) {
        QPolygonF crossLine;
        crossLine.reserve(it->size());
        // Lead distances hold empty vectors, so they add no border points but still yield an empty
        // cross line under their distance.
        for (int i = 0; i < it->size(); ++i) {
            const QPointF point = it->at(i) + shift;
            borders[i].append(point);
            crossLine.append(point);
        }
        // Keys arrive in ascending order, so inserting at the end hint keeps the map ordered
        // without a search.
        crossLines.insert(crossLines.cend(), it.key(), crossLine);
    }
    for (const QVector<QPointF> &points : qAsConst(m_centrePoints)) {
        for (int i = 0; i < points.size(); ++i) {
            if (m_sideParts.at(i).isLane)
                centres[i].append(points.at(i) + shift);
        }
    }

    QList<QPolygonF> laneBorders;
    QList<QPolygonF> roadBorders;
    QMap<int, QPolygonF> laneCentres;
    for (int i = 0; i < count; ++i) {
        const RoadPart &part = m_sideParts.at(i);
        if (roadBorderParts.contains(part.number))
            roadBorders.append(borders.at(i));
        else
            laneBorders.append(borders.at(i));
        if (part.isLane)
            laneCentres.insert(part.number, centres.at(i));
    }

    // Receivers get the shifted box and shift first, then every line set, and the finish signal
    // last.
    emit applyingRoadStarted(m_boundingRect.translated(shift), shift);
    emit roadAxisLine(axis);
    emit laneBorderLines(laneBorders);
    emit roadBorderLines(roadBorders);
    emit laneCenterLines(laneCentres);
    emit distanceLines(crossLines);
    emit roadTanAngles(m_tanAngles);
    emit applyingRoadFinished();
}
