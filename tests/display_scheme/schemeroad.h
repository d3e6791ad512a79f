/*
 * Wires every RoadBuilder signal to the matching RoadObjectsWidget slot with string-based
 * connections, and returns true only if all seven connections succeed.
 */
#pragma once

#include "roadbuilder.h"
#include "roadobjectswidget.h"

#include <QObject>

// Connects the road builder's signals to the traffic scheme's slots as the
// main window does; false when a connection fails.
inline bool connectRoadBuilder(RoadBuilder &builder, RoadObjectsWidget &widget)
{
    // && stops at the first failed connection, so the later ones are not made. startApplyingRoad
    // takes only the QRectF, and the signal's QPointF is dropped, which string-based connections
    // allow.
    return QObject::connect(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)), &widget,
                            SLOT(startApplyingRoad(QRectF)))
            && QObject::connect(&builder, SIGNAL(roadAxisLine(QPolygonF)), &widget,
                                SLOT(setRoadAxisLine(QPolygonF)))
            && QObject::connect(&builder, SIGNAL(laneBorderLines(QList<QPolygonF>)), &widget,
                                SLOT(setLaneBorderLines(QList<QPolygonF>)))
            && QObject::connect(&builder, SIGNAL(roadBorderLines(QList<QPolygonF>)), &widget,
                                SLOT(setRoadBorderLines(QList<QPolygonF>)))
            && QObject::connect(&builder, SIGNAL(distanceLines(QMap<int, QPolygonF>)), &widget,
                                SLOT(setDistanceLines(QMap<int, QPolygonF>)))
            && QObject::connect(&builder, SIGNAL(roadTanAngles(QMap<int, double>)), &widget,
                                SLOT(setRoadTanAngles(QMap<int, double>)))
            && QObject::connect(&builder, SIGNAL(applyingRoadFinished()), &widget,
                                SLOT(finishApplyingRoad()));
}
