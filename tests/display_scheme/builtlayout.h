#pragma once

#include "roadbuilder.h"
#include "roaddocuments.h"
#include "schemelayout.h"

#include <QSize>

// The traffic scheme's size in its tests: 800 x 400 px of road.
constexpr int kWidth = 840;
constexpr int kHeight = 408;

// A scheme layout fed by a road builder as the traffic scheme is fed: the
// road's lines are stored, and its end lays the road out for the size.
class BuiltLayout
{
public:
    explicit BuiltLayout(QSize size = QSize(kWidth, kHeight))
        : m_size(size)
    {
        QObject::connect(&m_builder, &RoadBuilder::applyingRoadStarted,
                         [this](QRectF dimensions) { layout.setRoadExtents(dimensions); });
        QObject::connect(&m_builder, &RoadBuilder::roadAxisLine,
                         [this](QPolygonF line) { layout.setRoadAxis(line); });
        QObject::connect(&m_builder, &RoadBuilder::laneBorderLines,
                         [this](QList<QPolygonF> lines) { layout.setLaneBorders(lines); });
        QObject::connect(&m_builder, &RoadBuilder::roadBorderLines,
                         [this](QList<QPolygonF> lines) { layout.setRoadBorders(lines); });
        QObject::connect(&m_builder, &RoadBuilder::distanceLines,
                         [this](QMap<int, QPolygonF> lines) { layout.setDistanceLines(lines); });
        QObject::connect(&m_builder, &RoadBuilder::roadTanAngles,
                         [this](QMap<int, double> angles) { layout.setRoadHeadings(angles); });
        QObject::connect(&m_builder, &RoadBuilder::applyingRoadFinished, [this] { relayout(); });
    }

    void apply(const QJsonObject &document = RoadDocuments::defaultRoad())
    {
        m_builder.setRoadConfig(document);
    }

    // Every layout step, as a change of size or of a drawing setting runs them.
    void relayout()
    {
        layout.recalculate(m_size.width(), m_size.height());
        layout.mapRoadLines();
        layout.layoutLaneBounds();
        layout.mapAverageTracks();
    }

    SchemeLayout layout;

private:
    QSize m_size;
    RoadBuilder m_builder{ nullptr };
};
