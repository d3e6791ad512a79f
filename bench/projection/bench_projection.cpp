// Paint benchmark of the camera projection: the drawer painting a 1280 x 720
// px picture with every layer on (the editor's default road, 64 objects with
// 1000-point tracks and dimensions, average tracks, lane bounds of 20 marks
// for 9 lanes, 128 raw points). Prints the median milliseconds of a paint
// after each new frame, of the frame's work, and of a repaint without one;
// then the same frames in the projection window of that size, as the
// program shows it: a frame and the window's repaint after it (the window
// system's part included), the share of the window repainted, and a repaint
// of the whole window. With --scene NAME the frames are instead those of a
// road scene (straight, flowing, jam, capacity, rush, or all of them in
// turn) as the radar client and the object helper deliver them, the same
// figures for each.

#include "ivexor17client.h"
#include "projectiondrawer.h"
#include "projectionwidget.h"
#include "roadbuilder.h"
#include "scenefeed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTextStream>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>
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

// Every layer on.
void setUp(ProjectionDrawer &drawer)
{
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
}

QString median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return QString::number(values.at(values.size() / 2), 'f', 3);
}

// The frames: the benchmark's own (no feed) or those of a road scene.
class Frames
{
public:
    Frames(ProjectionDrawer &drawer, SceneFeed *feed)
        : m_drawer(drawer), m_feed(feed), m_objects(feed ? 0 : kObjects)
    {
    }

    // The frame's time, or the scene, moves on before its work.
    void nextTime()
    {
        if (m_feed)
            m_feed->next();
        else
            m_time = m_time.addMSecs(kFrameMs);
    }
    void nextFrame()
    {
        if (m_feed) {
            sendSceneFrame(m_drawer, *m_feed);
            m_objects = std::max(m_objects, int(m_feed->objects().size()));
        } else {
            sendFrame(m_drawer, m_time, m_step);
        }
        ++m_step;
    }
    // Frames until the tracks are full.
    void fill()
    {
        while (m_step < kTrackPoints) {
            nextTime();
            nextFrame();
        }
    }
    int objects() const { return m_objects; }
    int longestTrack() const
    {
        int longest = 0;
        for (const QPolygon &track : m_drawer.screenTracks())
            longest = std::max(longest, int(track.size()));
        return longest;
    }

private:
    ProjectionDrawer &m_drawer;
    SceneFeed *m_feed;
    QDateTime m_time = QDateTime::currentDateTimeUtc().addSecs(-3600);
    int m_step = 0;
    int m_objects;
};

void run(QTextStream &out, SceneFeed *feed)
{
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ProjectionDrawer drawer(&picture);
    drawer.setEnabled(true);
    setUp(drawer);
    Frames frames(drawer, feed);
    frames.fill();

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
    std::vector<double> frameWork;
    for (int i = 0; i < kWarmUpPaints + kPaints; ++i) {
        const double repaint = paintMs();
        frames.nextTime();
        QElapsedTimer timer;
        timer.start();
        frames.nextFrame();
        const double frame = timer.nsecsElapsed() / 1e6;
        const double framePaint = paintMs();
        if (i >= kWarmUpPaints) {
            repaints.push_back(repaint);
            framePaints.push_back(framePaint);
            frameWork.push_back(frame);
        }
    }
    out << "camera projection " << kWidth << " x " << kHeight << " px, "
        << (feed ? feed->scene().name() + QStringLiteral(" scene, up to ") : QString())
        << frames.objects() << " objects with tracks of up to " << frames.longestTrack()
        << " points, " << kLaneMarks
        << " lane-bounds marks for " << kLanes << " lanes, " << kRawPoints
        << " raw points (medians of " << kPaints << "):\n"
        << "  paint after a new frame " << median(framePaints) << " ms (the frame's work before it "
        << median(frameWork) << " ms)\n"
        << "  repaint without a new frame " << median(repaints) << " ms\n";
    out.flush();
}

// Takes note of the area of each paint event of a widget.
class PaintedArea : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region()) {
                m_pixels += qint64(rect.width()) * rect.height();
                ++m_rects;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    qint64 takePixels() { return std::exchange(m_pixels, 0); }
    int takeRects() { return std::exchange(m_rects, 0); }

private:
    qint64 m_pixels = 0;
    int m_rects = 0;
};

// The same in the projection window, shown on the platform: the frame, then the window's
// repaint with the window system's part (the backing store cleared where it repaints, the
// flush to the screen), as the program's event loop does them.
void runWindow(QTextStream &out, SceneFeed *feed)
{
    ProjectionWidget window;
    window.resize(kWidth, kHeight);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed())
           && exposing.elapsed() < 5000)
        QCoreApplication::processEvents();
    ProjectionDrawer &drawer = *window.drawer();
    setUp(drawer);
    drawer.refresh();
    Frames frames(drawer, feed);
    frames.fill();
    QCoreApplication::processEvents();
    PaintedArea painted;
    window.installEventFilter(&painted);

    std::vector<double> framePaints;
    std::vector<double> repaints;
    std::vector<double> shares;
    std::vector<double> rects;
    const double pixels = double(window.width()) * window.height();
    for (int i = 0; i < kWarmUpPaints + kPaints; ++i) {
        frames.nextTime();
        QElapsedTimer timer;
        timer.start();
        frames.nextFrame();
        QCoreApplication::processEvents();
        const double framePaint = timer.nsecsElapsed() / 1e6;
        const double share = painted.takePixels() / pixels;
        const int rectangles = painted.takeRects();
        timer.restart();
        window.update();
        QCoreApplication::processEvents();
        const double repaint = timer.nsecsElapsed() / 1e6;
        painted.takePixels();
        painted.takeRects();
        if (i >= kWarmUpPaints) {
            framePaints.push_back(framePaint);
            repaints.push_back(repaint);
            shares.push_back(share * 100.0);
            rects.push_back(rectangles);
        }
    }
    out << "  in the window (" << QGuiApplication::platformName() << "): a frame and its repaint "
        << median(framePaints) << " ms, " << median(shares) << " % of the window repainted in "
        << median(rects) << " rectangles; "
        << "a repaint of the whole window " << median(repaints) << " ms\n";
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
        runWindow(out, nullptr);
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
        SceneFeed windowFeed(kind);
        runWindow(out, &windowFeed);
    }
    return 0;
}
