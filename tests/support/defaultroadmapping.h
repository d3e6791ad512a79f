#pragma once

#include "roadbuilder.h"
#include "roaddocuments.h"
#include "schemelayout.h"
#include "schememapping.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>

// The traffic scheme's mapping of the default road in a scheme of size,
// drawn vertically or not (the road's extents alone decide it).
inline SchemeMapping defaultRoadMapping(const QSize &size, bool vertical)
{
    SchemeLayout layout;
    layout.setDrawVertical(vertical);
    RoadBuilder builder(nullptr);
    QObject::connect(&builder, &RoadBuilder::applyingRoadStarted,
                     [&layout](const QRectF &dimensions, const QPointF &) {
                         layout.setRoadExtents(dimensions);
                     });
    builder.setRoadConfig(RoadDocuments::defaultRoad());
    layout.recalculate(size.width(), size.height());
    return layout.mapping();
}
