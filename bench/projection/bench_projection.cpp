// Paint benchmark of the camera projection: the drawer painting a 1280 x 720
// px picture with every layer on (the editor's default road, 64 objects with
// 1000-point tracks and dimensions, average tracks, lane bounds of 20 marks
// for 9 lanes, 128 raw points). Prints the median milliseconds of a paint
// after each new frame, of the frame's work, and of a repaint without one.
// With --scene NAME the frames are instead those of a road scene
// (straight, flowing, jam, capacity, rush, or all of them in turn) as the
// radar client and the object helper deliver them, the same figures for
// each.

#include "ivexor17client.h"
#include "projectiondrawer.h"
#include "roadbuilder.h"
#include "scenefeed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kObjects = 64;
constexpr int kTrackPoints = ProjectionDrawer::kMaxTrackPoints;
constexpr int kRawPoints = 128;
constexpr int kLaneMarks = 20;
constexpr int kLanes = 9;
constexpr int kPaints = 200;
constexpr int kWarmUpPaints = 10;
constexpr qint64 kFrameMs = 50;

QJsonObject part(double width, bool isLane)
{
    return QJsonObject{ { "width", width }, { "is_lane", isLane } };
}

QJsonObject defaultRoad()
{
    const QJsonObject parts{ { "-2", part(2, false) },
                             { "-1", part(3.5, true) },
                             { "0", part(0, false) },
                             { "1", part(3.5, true) },
                             { "2", part(2, false) } };
    const QJsonArray sections{ QJsonObject{
            { "is_curved", false }, { "length", 100 }, { "radius", 0 } } };
    return QJsonObject{ { "origin_offset", 0 }, { "parts", parts }, { "sections", sections } };
}

void applyRoad(ProjectionDrawer &drawer)
{
    RoadBuilder builder(nullptr);
    QObject::connect(&builder, SIGNAL(roadAxisLine(QPolygonF)), &drawer,
                     SLOT(setRoadAxisLine(QPolygonF)));
    QObject::connect(&builder, SIGNAL(laneBorderLines(QList<QPolygonF>)), &drawer,
                     SLOT(setLaneBorderLines(QList<QPolygonF>)));
    QObject::connect(&builder, SIGNAL(roadBorderLines(QList<QPolygonF>)), &drawer,
                     SLOT(setRoadBorderLines(QList<QPolygonF>)));
    QObject::connect(&builder, SIGNAL(distanceLines(QMap<int, QPolygonF>)), &drawer,
                     SLOT(setDistanceLines(QMap<int, QPolygonF>)));
    QObject::connect(&builder, SIGNAL(applyingRoadFinished()), &drawer, SLOT(finishApplyingRoad()));
    builder.setRoadConfig(defaultRoad());
}

void sendFrame(ProjectionDrawer &drawer, const QDateTime &time, int step)
{
    drawer.startFilling();
    drawer.setFrameDateTimeUtc(time);
    QVector<quint8> order;
    for (int id = 0; id < kObjects; ++id) {
        const bool outgoing = id % 2 == 0;
        const double y = (outgoing ? -1.0 : 1.0) * (0.5 + (id % 8) * 0.9);
        const double start = 20 + (id / 2) * 2.0;
        const double x = outgoing ? start + step * 0.04 : 100 - (id / 2) * 2.0 - step * 0.04;
        RoadObject object(quint8(id), outgoing ? 12.0 : -12.0, 0.1 * std::sin(step * 0.01 + id), x,
                          y + 0.3 * std::sin(step * 0.02 + id), 2 + id % 10, time);
        object.setLane(quint8(id % kLanes));
        drawer.addObject(object);
        order.append(quint8(id));
    }
    for (int id = 0; id < kRawPoints; ++id) {
        RawRoadObject raw(quint8(id), 10, 20 + id * 0.6, 0, 500 + id * 40, time);
        raw.rangeX = 20 + id * 0.6;
        raw.rangeY = std::sin(id * 0.7) * 8;
        drawer.addRawObject(raw);
    }
    drawer.finishFilling(order);
}

// The scene's frame.
void sendSceneFrame(ProjectionDrawer &drawer, const SceneFeed &feed)
{
    drawer.startFilling();
    drawer.setFrameDateTimeUtc(feed.time());
    for (const RoadObject &object : feed.objects())
        drawer.addObject(object);
    for (const RawRoadObject &raw : feed.rawPoints())
        drawer.addRawObject(raw);
    drawer.finishFilling(feed.drawOrder());
}

} // namespace

namespace {

// The drawer with every layer on, then the frames: the benchmark's own
// (no feed) or those of a road scene.
void run(QTextStream &out, SceneFeed *feed)
{
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ProjectionDrawer drawer(&picture);
    drawer.setEnabled(true);
    drawer.showRadarState(IVexor17Client::RadarWorking);
    drawer.setXoltConfig(QJsonObject{ { "z_offset", 0.1 }, { "horizontal_view_angle", 40 } });
    drawer.showPosition(RadarPosition(0, 0, 6, 0, 8, 0, true));
    applyRoad(drawer);
    drawer.setShowLaneBounds(true);
    drawer.setShowLaneLines(true);
    drawer.setShowDistLines(true);
    drawer.setShowObjectDimensions(true);
    drawer.setShowCurrentTracks(true);
    drawer.setShowAverageTracks(true);
    drawer.setPaintObjects(true);
    LanesBoundsData bounds(kLaneMarks);
    for (int mark = 0; mark < kLaneMarks; ++mark) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const double y = -15.75 + lane * 3.5;
            bounds[mark].insert(lane, LaneBounds{ y + 0.1, y + 3.4 });
        }
    }
    drawer.setLanesBounds(bounds);
    QMap<int, QPolygonF> average;
    for (const int lane : { -1, 1 }) {
        QPolygonF track;
        for (int bin = 0; bin < 20; ++bin)
            track.append(QPointF(bin * 5 + 2.5, lane * 1.75 + 0.2 * std::sin(bin)));
        average.insert(lane, track);
    }
    drawer.setAverageTracks(average);

    QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-3600);
    int step = 0;
    int objects = kObjects;
    // The frame's time, or the scene, moves on before its work.
    const auto nextTime = [&] {
        if (feed)
            feed->next();
        else
            time = time.addMSecs(kFrameMs);
    };
    const auto nextFrame = [&] {
        if (feed) {
            sendSceneFrame(drawer, *feed);
            objects = std::max(objects, int(feed->objects().size()));
        } else {
            sendFrame(drawer, time, step);
        }
        ++step;
    };
    if (feed)
        objects = 0;
    while (step < kTrackPoints) {
        nextTime();
        nextFrame();
    }
    int longest = 0;
    for (const QPolygon &track : drawer.screenTracks())
        longest = std::max(longest, int(track.size()));

    // A repaint without a new frame (an expose), a paint after each new
    // frame as at 20 frames a second, and the frame's own work before it.
    auto paintMs = [&]() {
        picture.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&picture);
        drawer.paint(painter);
        painter.end();
        return timer.nsecsElapsed() / 1e6;
    };
    std::vector<double> repaints;
    std::vector<double> framePaints;
    std::vector<double> frames;
    for (int i = 0; i < kWarmUpPaints + kPaints; ++i) {
        const double repaint = paintMs();
        nextTime();
        QElapsedTimer timer;
        timer.start();
        nextFrame();
        const double frame = timer.nsecsElapsed() / 1e6;
        const double framePaint = paintMs();
        if (i >= kWarmUpPaints) {
            repaints.push_back(repaint);
            framePaints.push_back(framePaint);
            frames.push_back(frame);
        }
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return QString::number(values.at(values.size() / 2), 'f', 3);
    };
    out << "camera projection " << kWidth << " x " << kHeight << " px, "
        << (feed ? feed->scene().name() + QStringLiteral(" scene, up to ") : QString()) << objects
        << " objects with tracks of up to " << longest << " points, " << kLaneMarks
        << " lane-bounds marks for " << kLanes << " lanes, " << kRawPoints
        << " raw points (medians of " << kPaints << "):\n"
        << "  paint after a new frame " << median(framePaints) << " ms (the frame's work before it "
        << median(frames) << " ms)\n"
        << "  repaint without a new frame " << median(repaints) << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    const QStringList arguments = app.arguments();
    const int sceneOption = arguments.indexOf(QStringLiteral("--scene"));
    if (sceneOption < 0) {
        run(out, nullptr);
        return 0;
    }
    QVector<RoadScene::Kind> scenes;
    if (!SceneFeed::scenesNamed(arguments.value(sceneOption + 1), &scenes)) {
        QTextStream(stderr) << "usage: bench_projection [--scene " << SceneFeed::sceneChoices()
                            << "]\n";
        return 2;
    }
    for (const RoadScene::Kind kind : qAsConst(scenes)) {
        SceneFeed feed(kind);
        run(out, &feed);
    }
    return 0;
}
