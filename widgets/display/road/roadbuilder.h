#pragma once

#include "roadpart.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

// Turns a road document ("origin_offset", "parts", "sections") into the
// polylines that the traffic scheme, the camera projection, the objects
// helper and the lane-configuration procedure draw or use. Everything is
// sampled at every whole metre along the road axis, in road coordinates
// (metres, X along the road, Y to the left). The main window feeds it from
// the work-profile store; every setRoadConfig emits all eight signals
// synchronously, in declaration order.
class RoadBuilder : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RoadBuilder)

public:
    // Limits of what the road editor writes; the builder clamps to them so
    // that a damaged document cannot make it sample without end.
    static constexpr int kMaxSections = 20;
    static constexpr int kMaxPartIndex = 11;
    static constexpr double kMinSectionLength = 0.1;
    static constexpr double kMaxSectionLength = 500.0;
    static constexpr double kMinRadius = 10.0;
    static constexpr double kMaxRadius = 10000.0;
    static constexpr double kMinPartWidth = 0.0;
    static constexpr double kMaxPartWidth = 10.0;
    static constexpr double kMaxOriginOffset = 50.0;
    // Straight run before distance 0 and after the last section.
    static constexpr double kLeadLength = 2.0;
    // A whole distance this close outside a section still belongs to it.
    static constexpr double kSampleTolerance = 0.01;

    explicit RoadBuilder(QObject *parent = nullptr);
    ~RoadBuilder() override;

    double originOffset() const { return m_originOffset; }
    const QMap<int, RoadPart> &parts() const { return m_parts; }
    QRectF boundingRect() const { return m_boundingRect; }

public slots:
    // Rebuilds the whole road from the document and emits the signals below.
    void setRoadConfig(const QJsonObject &config);

signals:
    // Bounding rectangle of the road and the shift (0, origin_offset) that
    // was applied to it and to every line below.
    void applyingRoadStarted(const QRectF &dimensions, const QPointF &offset);
    // The axis, from distance -2 to 2 m past the last section.
    void roadAxisLine(const QPolygonF &line);
    // Borders between adjacent lanes, ascending part number.
    void laneBorderLines(const QList<QPolygonF> &lines);
    // Edges of the median strip and inner edges of the roadsides.
    void roadBorderLines(const QList<QPolygonF> &lines);
    // Lane part number to the lane's centre line.
    void laneCenterLines(const QMap<int, QPolygonF> &lines);
    // Whole metres of distance to the cross line of part borders there.
    void distanceLines(const QMap<int, QPolygonF> &lines);
    // Whole metres of distance to the axis heading, radians in [-pi, pi].
    void roadTanAngles(const QMap<int, double> &angles);
    void applyingRoadFinished();

private:
    void parseParts(const QJsonObject &parts);
    void buildSections(const QJsonArray &sections);
    void emitLines();

    // Each section starts at the end of the previous one; these advance
    // m_end* and add one sample per whole metre of distance.
    void addStraightSection(double length, bool isLead);
    void addCurvedSection(double length, double radius, bool isLead);
    void addSample(int distance, const QPointF &point, double heading, bool isLead);
    void extendBoundingRect(const QPointF &point);

    double m_originOffset = 0.0;
    QMap<int, RoadPart> m_parts;
    // The parts other than 0 in ascending number; the samples below list
    // their points in this order.
    QVector<RoadPart> m_sideParts;
    // Distance in whole metres to the axis point there.
    QMap<int, QPointF> m_axisPoints;
    // Distance to the inner border point of every side part; empty where
    // only the straight lead-in or lead-out passes.
    QMap<int, QVector<QPointF>> m_borderPoints;
    // Distance to the centre point of every side part, likewise.
    QMap<int, QVector<QPointF>> m_centrePoints;
    QMap<int, double> m_tanAngles;
    QRectF m_boundingRect;

    QPointF m_endPoint;
    double m_endHeading = 0.0;
    double m_endDistance = 0.0;
};
