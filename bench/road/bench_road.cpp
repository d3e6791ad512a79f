/*
 * Qt Test benchmarks of the road builder and the object helper on a large road: building it from
 * its config, resetting the average tracks, and taking one frame of 64 objects. Each benchmark
 * makes its own builder and helper. The helper gets the road only through the builder's signals,
 * so those connections are made before `setRoadConfig`.
 */
#include "objectshelper.h"
#include "roadbuilder.h"

#include <QJsonArray>
#include <QtTest>

namespace {

constexpr int kLanesEachSide = 10;
constexpr int kSections = 20;
constexpr double kSectionLength = 500.0;
constexpr int kObjectsPerFrame = 64;

// 10 lanes each side, 20 sections of 500 m alternating straight and wide arcs.
QJsonObject largestRoad()
{
    QJsonObject parts;
    for (int i = 1; i <= kLanesEachSide; ++i) {
        parts[QString::number(i)] = QJsonObject{ { "width", 3.5 }, { "is_lane", true } };
        parts[QString::number(-i)] = QJsonObject{ { "width", 3.5 }, { "is_lane", true } };
    }
    // Beyond lane 10 on each side is a 2 m part that is not a lane, and "0" is a 1 m middle part.
    parts[QString::number(kLanesEachSide + 1)] =
            QJsonObject{ { "width", 2 }, { "is_lane", false } };
    parts[QString::number(-kLanesEachSide - 1)] =
            QJsonObject{ { "width", 2 }, { "is_lane", false } };
    parts["0"] = QJsonObject{ { "width", 1 }, { "is_lane", false } };

    QJsonArray sections;
    for (int i = 0; i < kSections; ++i) {
        // Odd sections are arcs, and the sign of the radius alternates between them: section 1
        // gets 2000 and section 3 gets -2000. The road is 20 × 500 = 10 km long.
        const bool curved = i % 2 == 1;
        sections.append(QJsonObject{ { "is_curved", curved },
                                     { "radius", curved ? (i % 4 == 1 ? 2000 : -2000) : 0 },
                                     { "length", kSectionLength } });
    }
    return QJsonObject{ { "origin_offset", 0 }, { "parts", parts }, { "sections", sections } };
}

} // namespace

class bench_Road : public QObject
{
    Q_OBJECT

private slots:
    void buildLargestRoad();
    void resetTracksOnLargestRoad();
    void frameOnLargestRoad();
};

void bench_Road::buildLargestRoad()
{
    // The builder has no receivers here, so only its own work is timed, on the same config each
    // iteration.
    RoadBuilder builder;
    const QJsonObject config = largestRoad();
    QBENCHMARK
    {
        builder.setRoadConfig(config);
    }
}

void bench_Road::resetTracksOnLargestRoad()
{
    RoadBuilder builder;
    ObjectsHelper helper;
    // The slot takes only the rectangle, and Qt drops the signal's extra point argument.
    connect(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)), &helper,
            SLOT(startApplyingRoad(QRectF)));
    connect(&builder, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), &helper,
            SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
    // The road is built once, outside the measured block, so the helper already holds the lane
    // center lines.
    builder.setRoadConfig(largestRoad());
    QBENCHMARK
    {
        helper.resetAverageTracks();
    }
}

void bench_Road::frameOnLargestRoad()
{
    RoadBuilder builder;
    ObjectsHelper helper;
    connect(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)), &helper,
            SLOT(startApplyingRoad(QRectF)));
    connect(&builder, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), &helper,
            SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
    // This benchmark also connects `finishApplyingRoad`, which the reset benchmark does not.
    connect(&builder, SIGNAL(applyingRoadFinished()), &helper, SLOT(finishApplyingRoad()));
    builder.setRoadConfig(largestRoad());
    helper.setRadarState(2);

    // A fixed time keeps every measured frame alike.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    QList<RoadObject> objects;
    // The objects alternate speeds of 20 and -20. They are spaced 3 m apart from x = 10 to 199 and
    // spread over seven lateral offsets from -10.5 to 10.5 m.
    for (int i = 0; i < kObjectsPerFrame; ++i)
        objects << RoadObject(uchar(i), i % 2 ? 20 : -20, 0, 10 + i * 3.0, (i % 7 - 3) * 3.5, 4,
                              time);
    // Each iteration sends a new cycle number.
    quint64 cycle = 1;
    QBENCHMARK
    {
        helper.startFilling();
        helper.setFrameDateTimeUtc(time);
        helper.setCycleNumber(cycle++);
        for (const RoadObject &object : qAsConst(objects))
            helper.addObject(object);
        helper.finishFilling();
    }
}

QTEST_GUILESS_MAIN(bench_Road)
#include "bench_road.moc"
