// Paint benchmark of the traffic scheme: the widget at 840 x 408 px rendered
// into a QImage with a full picture (the editor's default road, 64 objects
// with 1000-point tracks, average tracks, 128 raw points, 8 polygons, lane
// bounds), every object on the road through the whole run. Prints the
// median milliseconds of: a new frame that moves every object (its tracks at
// their limit, so each also loses its oldest point; its direction changes a
// little at every frame) and its paint; the same with every object moving
// straight on (the pictures of its box and label kept from frame to frame),
// so again with the scheme shown in a window, whose backing store repaints
// only where the frame changed it, and so with tracks of half the limit,
// which still grow by a point a frame;
// a repaint with every cached layer above the static picture drawn again
// (the paint after a change of a display setting), and with the objects'
// pictures drawn afresh too; a repaint from scratch (static picture too, as
// after a change of the layout); a paint without the cache; and a repaint of
// an unchanged frame. In normal mode with raw points at their fixed size
// (the default profile) and grown, and the repaints in the other tracks
// modes. With --scene NAME [FRAMES] it runs only frames of a road scene
// (straight, flowing, jam, capacity, rush, or all of them in turn) in a
// window instead, of the full-load program's size and direction (522 x 602
// px, drawn vertically) or of the size and direction that --size WxH and
// --horizontal or --vertical give, and with --cold too, each after writing
// over more memory than the caches hold, and with --no-tracks without the
// current tracks, so that what the objects, the raw points and the labels
// cost shows alone; --full-load [FRAMES] is the straight scene, the demo
// server's full load.

#include "scenefeed.h"
#include "roadbuilder.h"
#include "roaddocuments.h"
#include "roadobjectswidget.h"
#include "schemetracks.h"
#include "tracksdisplaymode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QSize>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 840;
constexpr int kHeight = 408;
constexpr int kObjects = 64;
constexpr int kTrackPoints = SchemeTracks::kMaxTrackPoints;
constexpr int kRawPoints = 128;
constexpr int kPolygons = 8;
constexpr int kLaneBands = 20;
constexpr int kPaints = 200;
constexpr int kWarmUpPaints = 10;
constexpr qint64 kFrameMs = 50;

void applyRoad(RoadObjectsWidget &widget)
{
    RoadBuilder builder(nullptr);
    QObject::connect(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)), &widget,
                     SLOT(startApplyingRoad(QRectF)));
    QObject::connect(&builder, SIGNAL(roadAxisLine(QPolygonF)), &widget,
                     SLOT(setRoadAxisLine(QPolygonF)));
    QObject::connect(&builder, SIGNAL(laneBorderLines(QList<QPolygonF>)), &widget,
                     SLOT(setLaneBorderLines(QList<QPolygonF>)));
    QObject::connect(&builder, SIGNAL(roadBorderLines(QList<QPolygonF>)), &widget,
                     SLOT(setRoadBorderLines(QList<QPolygonF>)));
    QObject::connect(&builder, SIGNAL(distanceLines(QMap<int, QPolygonF>)), &widget,
                     SLOT(setDistanceLines(QMap<int, QPolygonF>)));
    QObject::connect(&builder, SIGNAL(roadTanAngles(QMap<int, double>)), &widget,
                     SLOT(setRoadTanAngles(QMap<int, double>)));
    QObject::connect(&builder, SIGNAL(applyingRoadFinished()), &widget, SLOT(finishApplyingRoad()));
    builder.setRoadConfig(RoadDocuments::defaultRoad());
}

void applyRadarData(RoadObjectsWidget &widget)
{
    widget.showRadarState(2);
    widget.showPosition(RadarPosition(0, -4, 6, 2, 0, 0, true));
    widget.setSight(QPointF(0, -4), QPointF(40, 0),
                    QPolygonF(QVector<QPointF>{ { 10, -8 }, { 90, -12 }, { 90, 12 }, { 10, 8 } }));
    widget.showPolygonUsage(0xff);
    for (int id = 0; id < kPolygons; ++id) {
        const double x = 5 + id * 11;
        widget.showPolygonPointParam(uchar(id), 0, x);
        widget.showPolygonPointParam(uchar(id), 2, x + 9);
        widget.showPolygonPointParam(uchar(id), 9, -3.5);
        widget.showPolygonPointParam(uchar(id), 11, 3.5);
    }
    LanesBoundsData lanes(kLaneBands);
    for (int band = 0; band < kLaneBands; ++band) {
        lanes[band].insert(0, LaneBounds{ -3.4, -0.1 });
        lanes[band].insert(1, LaneBounds{ 0.1, 3.4 });
    }
    widget.setLanesBounds(lanes);
    QMap<int, QPolygonF> average;
    for (const int lane : { -1, 1 }) {
        QPolygonF track;
        for (int bin = 0; bin < 20; ++bin)
            track.append(QPointF(bin * 5 + 2.5, lane * 1.75 + 0.2 * std::sin(bin)));
        average.insert(lane, track);
    }
    widget.setAverageTracks(average);
}

// One frame of the moving objects; objects whose id is not below `present`
// have gone. Straight on, the objects keep their direction and speed.
void sendFrame(RoadObjectsWidget &widget, const QDateTime &time, int step, int present,
               bool straight = false)
{
    widget.startFilling();
    widget.setFrameDateTimeUtc(time);
    PolygonStats stats(0, { 3, 120, 14.2 }, { 2, 98, 16.7 }, time);
    widget.setPolygonStats(stats);
    QVector<quint8> order;
    for (int id = 0; id < present; ++id) {
        const bool outgoing = id % 2 == 0;
        const double y = (outgoing ? -1.0 : 1.0) * (0.5 + (id % 8) * 0.4);
        // Slow enough to stay on the road through every frame of a run.
        const double start = (id / 2) * 1.25;
        const double x = outgoing ? start + step * 0.04 : 100 - start - step * 0.04;
        const double speed = outgoing ? 12.0 : -12.0;
        const double speedY = straight ? 0.0 : 0.1 * std::sin(step * 0.01 + id);
        const double weave = straight ? 0.0 : 0.3 * std::sin(step * 0.02 + id);
        widget.addObject(RoadObject(quint8(id), speed, speedY, x, y + weave, 2 + id % 10, time));
        order.append(quint8(id));
    }
    for (int id = 0; id < kRawPoints; ++id) {
        RawRoadObject raw(quint8(id), 10, 20 + id * 0.6, 0, 500 + id * 40, time);
        raw.rangeX = 5 + id * 0.7;
        raw.rangeY = std::sin(id * 0.7) * 5;
        widget.addRawObject(raw);
    }
    widget.finishFilling(order);
}

template <typename Step> double medianMs(Step step)
{
    std::vector<double> times;
    times.reserve(kPaints);
    for (int i = 0; i < kWarmUpPaints + kPaints; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (i >= kWarmUpPaints)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void render(RoadObjectsWidget &widget, QImage &image)
{
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Keeps the region of the last paint event of the widget it watches.
class RegionSpy : public QObject
{
public:
    QRegion region;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region = static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

// A road scene's frames fed into the scheme as the program feeds them.
class SceneFrames
{
public:
    explicit SceneFrames(RoadScene::Kind kind)
        : m_feed(kind)
    { }

    // Moves the scene on by a frame: the scene's own work, no part of the
    // program's.
    void next() { m_feed.next(); }

    // The objects of the frame.
    int objectCount() const { return m_feed.objects().size(); }

    // Feeds the frame into widget.
    void sendFrame(RoadObjectsWidget &widget)
    {
        widget.startFilling();
        widget.setFrameDateTimeUtc(m_feed.time());
        for (const RoadObject &object : m_feed.objects())
            widget.addObject(object);
        for (const RawRoadObject &raw : m_feed.rawPoints())
            widget.addRawObject(raw);
        for (const PolygonStats &stats : m_feed.polygons())
            widget.setPolygonStats(stats);
        widget.finishFilling(m_feed.drawOrder());
    }

private:
    SceneFeed m_feed;
};

struct Scheme
{
    std::unique_ptr<RoadObjectsWidget> widget;
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    int step = 0;
};

// The scheme after frames of every object, `trackPoints` of them (tracks
// that long), then one in which only `present` objects remain.
Scheme makeScheme(TracksDisplayMode mode, int rawGrowth, int present,
                  int trackPoints = kTrackPoints)
{
    Scheme scheme;
    scheme.widget = std::make_unique<RoadObjectsWidget>(nullptr);
    RoadObjectsWidget &widget = *scheme.widget;
    widget.resize(kWidth, kHeight);
    widget.show();
    QApplication::processEvents();
    applyRoad(widget);
    widget.setShowCurrentTracks(true);
    widget.setShowAverageTracks(true);
    widget.setShowLaneBounds(true);
    widget.setShowSightLine(true);
    widget.setShowSightArea(true);
    widget.setShowPolygonStats(true);
    widget.setPaintObjects(true);
    widget.setRawObjectsGrowth(rawGrowth);
    widget.setTracksDisplayMode(int(mode));
    applyRadarData(widget);
    for (; scheme.step < trackPoints; ++scheme.step) {
        scheme.time = scheme.time.addMSecs(kFrameMs);
        sendFrame(widget, scheme.time, scheme.step, kObjects);
    }
    if (present != kObjects) {
        scheme.time = scheme.time.addMSecs(kFrameMs);
        sendFrame(widget, scheme.time, scheme.step++, present);
    }
    return scheme;
}

// The scheme of the full-load program: its size and direction.
constexpr int kFullLoadWidth = 522;
constexpr int kFullLoadHeight = 602;

// How a scene's scheme is shown: its window's size and the drawing
// direction, the current tracks or none, the caches emptied before each
// frame or not.
struct SceneView
{
    QSize size{ kFullLoadWidth, kFullLoadHeight };
    bool vertical = true;
    bool tracks = true;
    bool cold = false;
};

// The scheme of the full-load program (with the current tracks, the sight
// line and eight polygons in use) in a window of the view's size, drawn in
// its direction, after enough frames of a road scene for the tracks to reach
// their limit; without tracks, the current tracks are not shown.
struct FullLoadScheme
{
    RoadObjectsWidget widget;
    SceneFrames traffic;
    RegionSpy spy;

    FullLoadScheme(RoadScene::Kind kind, const SceneView &view)
        : traffic(kind)
    {
        widget.resize(view.size);
        widget.show();
        QApplication::processEvents();
        widget.setDrawVertical(view.vertical);
        applyRoad(widget);
        widget.setShowCurrentTracks(view.tracks);
        widget.setShowSightLine(true);
        widget.setPaintObjects(true);
        widget.setTracksDisplayMode(int(TracksDisplayMode::Normal));
        widget.showRadarState(2);
        widget.showPosition(RadarPosition(0, -4.5, 6, 0, -5, 0, true));
        widget.setSight(QPointF(0, -4.5), QPointF(40, 0),
                        QPolygonF(QVector<QPointF>{ { 10, -8 }, { 90, -12 }, { 90, 12 }, { 10, 8 } }));
        widget.showPolygonUsage(0xff);
        for (int id = 0; id < kPolygons; ++id) {
            const double x = 12.5 * (id / 2);
            widget.showPolygonPointParam(uchar(id), 0, x);
            widget.showPolygonPointParam(uchar(id), 2, x + 12.5);
            widget.showPolygonPointParam(uchar(id), 9, id % 2 == 0 ? -3.5 : 0.0);
            widget.showPolygonPointParam(uchar(id), 11, id % 2 == 0 ? 0.0 : 3.5);
        }
        // The frames come faster than the repaints: the tracks pile up and
        // are drawn whole once.
        for (int frame = 0; frame < kTrackPoints + 100; ++frame) {
            traffic.next();
            sendFrame();
        }
        QApplication::processEvents();
        widget.installEventFilter(&spy);
    }

    void sendFrame() { traffic.sendFrame(widget); }
};

// One frame of the scene, taken in and repainted where it changed
// the scheme, as the program does at every frame; the frame's and the
// repaint's milliseconds, the rectangles and the pixels repainted. Under
// callgrind: --toggle-collect='*oneFullLoadFrame*'.
Q_NEVER_INLINE void oneFullLoadFrame(FullLoadScheme &scheme, std::vector<double> *both,
                                     std::vector<double> *repaints, qint64 *rects, qint64 *pixels,
                                     qint64 *objects)
{
    scheme.traffic.next();
    *objects += scheme.traffic.objectCount();
    QElapsedTimer timer;
    timer.start();
    scheme.sendFrame();
    const double frameMs = timer.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    both->push_back(ms);
    repaints->push_back(ms - frameMs);
    *rects += scheme.spy.region.rectCount();
    for (const QRect &rect : scheme.spy.region)
        *pixels += qint64(rect.width()) * rect.height();
    scheme.spy.region = QRegion();
}

// Writes over more memory than the caches hold, as the other programs of a
// busy machine do between two frames.
Q_NEVER_INLINE void evictCaches()
{
    static std::vector<char> memory(64 << 20);
    static char value = 0;
    ++value;
    for (size_t i = 0; i < memory.size(); i += 64)
        memory[i] = value;
}

// `name` is what the line calls the scene.
void runFullLoad(QTextStream &out, RoadScene::Kind kind, const QString &name, int frames,
                 const SceneView &view)
{
    FullLoadScheme scheme(kind, view);
    std::vector<double> both;
    std::vector<double> repaints;
    qint64 rects = 0;
    qint64 pixels = 0;
    qint64 objects = 0;
    for (int i = 0; i < frames; ++i) {
        if (view.cold)
            evictCaches();
        oneFullLoadFrame(scheme, &both, &repaints, &rects, &pixels, &objects);
    }
    std::sort(both.begin(), both.end());
    std::sort(repaints.begin(), repaints.end());
    const double picture = double(view.size.width()) * view.size.height();
    out << name << " scene, " << view.size.width() << " x " << view.size.height() << " px, drawn "
        << (view.vertical ? "vertically, " : "horizontally, ")
        << (view.tracks ? "" : "without tracks, ") << "in a window, "
        << QString::number(double(objects) / frames, 'f', 1) << " objects, median of " << frames
        << (view.cold ? " frames, each with the caches emptied before" : " frames")
        << ": a frame and its repaint " << QString::number(both.at(both.size() / 2), 'f', 3)
        << " ms (the repaint alone " << QString::number(repaints.at(repaints.size() / 2), 'f', 3)
        << " ms, " << QString::number(double(rects) / frames, 'f', 1) << " rectangles, "
        << QString::number(100.0 * pixels / (double(frames) * picture), 'f', 1)
        << " % of the picture)\n";
    out.flush();
}

// The size of a --size argument, WIDTHxHEIGHT; false for anything else.
bool sizeNamed(const QString &value, QSize *size)
{
    const QStringList parts = value.split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts.value(0).toInt(&widthOk);
    const int height = parts.value(1).toInt(&heightOk);
    // The scheme draws nothing below 40 x 40 px.
    if (parts.size() != 2 || !widthOk || !heightOk || width < 40 || height < 40 || width > 8192
        || height > 8192)
        return false;
    *size = QSize(width, height);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const auto ms = [](double value) { return QString::number(value, 'f', 3) + " ms"; };

    // --full-load [FRAMES] or --scene NAME [FRAMES]: only the full-load
    // scene, or only that scene, or each in turn; --size WxH, --horizontal
    // or --vertical, --cold and --no-tracks say how.
    const QStringList arguments = QCoreApplication::arguments();
    SceneView view;
    view.cold = arguments.contains(QStringLiteral("--cold"));
    view.tracks = !arguments.contains(QStringLiteral("--no-tracks"));
    const bool horizontal = arguments.contains(QStringLiteral("--horizontal"));
    const bool vertical = arguments.contains(QStringLiteral("--vertical"));
    const int sizeOption = arguments.indexOf(QStringLiteral("--size"));
    const auto usage = [] {
        QTextStream(stderr) << "usage: bench_paint [--full-load [FRAMES] | --scene "
                            << SceneFeed::sceneChoices()
                            << " [FRAMES]] [--size WIDTHxHEIGHT] [--horizontal | --vertical]"
                               " [--cold] [--no-tracks]\n";
        return 2;
    };
    if ((horizontal && vertical)
        || (sizeOption > 0 && !sizeNamed(arguments.value(sizeOption + 1), &view.size)))
        return usage();
    if (horizontal)
        view.vertical = false;
    const int fullLoadOption = arguments.indexOf(QStringLiteral("--full-load"));
    if (fullLoadOption > 0) {
        const int frames = arguments.value(fullLoadOption + 1).toInt();
        runFullLoad(out, RoadScene::Kind::Straight, QStringLiteral("full-load"),
                    frames > 0 ? frames : kPaints, view);
        return 0;
    }
    const int sceneOption = arguments.indexOf(QStringLiteral("--scene"));
    if (sceneOption > 0) {
        QVector<RoadScene::Kind> scenes;
        if (!SceneFeed::scenesNamed(arguments.value(sceneOption + 1), &scenes))
            return usage();
        const int frames = arguments.value(sceneOption + 2).toInt();
        for (const RoadScene::Kind kind : qAsConst(scenes))
            runFullLoad(out, kind, RoadScene::nameOf(kind), frames > 0 ? frames : kPaints, view);
        return 0;
    }
    out << "traffic scheme " << kWidth << " x " << kHeight << " px, " << kObjects
        << " objects with " << kTrackPoints << "-point tracks, " << kRawPoints << " raw points, "
        << kPolygons << " polygons, median of " << kPaints << " runs\n";
    for (const int growth : { 0, 100 }) {
        Scheme scheme = makeScheme(TracksDisplayMode::Normal, growth, kObjects);
        RoadObjectsWidget &widget = *scheme.widget;
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        render(widget, image);
        out << "  normal mode, raw points "
            << (growth == 0 ? "of fixed size" : "grown (growth 100)") << ":\n";
        QElapsedTimer frameOnly;
        double frameMs = 0;
        std::vector<double> paints;
        int wholeFrames = 0;
        qint64 redrawnPixels = 0;
        const double frame = medianMs([&](int) {
            frameOnly.start();
            scheme.time = scheme.time.addMSecs(kFrameMs);
            sendFrame(widget, scheme.time, scheme.step++, kObjects);
            frameMs = frameOnly.nsecsElapsed() / 1e6;
            render(widget, image);
            paints.push_back(frameOnly.nsecsElapsed() / 1e6 - frameMs);
            const QVector<QRect> &areas = widget.tracksRepainted();
            if (areas.size() == 1 && areas.first() == widget.rect())
                ++wholeFrames;
            for (const QRect &area : areas)
                redrawnPixels += qint64(area.width()) * area.height();
        });
        std::sort(paints.begin(), paints.end());
        out << "    new frame (every object moves) and its paint: " << ms(frame)
            << " (the paint alone " << ms(paints.at(paints.size() / 2)) << "; tracks redrawn on "
            << QString::number(100.0 * redrawnPixels / (double(paints.size()) * kWidth * kHeight),
                               'f', 1)
            << " % of the picture, whole in " << wholeFrames << " of " << paints.size()
            << " frames)\n";
        // Frames of objects moving straight on and their paints: the median
        // of both, and of the paints alone.
        const auto straightOn = [&frameOnly, &frameMs](Scheme &moving, QImage &picture) {
            std::vector<double> paintsAlone;
            const double both = medianMs([&](int) {
                frameOnly.start();
                moving.time = moving.time.addMSecs(kFrameMs);
                sendFrame(*moving.widget, moving.time, moving.step++, kObjects, true);
                frameMs = frameOnly.nsecsElapsed() / 1e6;
                render(*moving.widget, picture);
                paintsAlone.push_back(frameOnly.nsecsElapsed() / 1e6 - frameMs);
            });
            std::sort(paintsAlone.begin(), paintsAlone.end());
            return qMakePair(both, paintsAlone.at(paintsAlone.size() / 2));
        };
        const auto straight = straightOn(scheme, image);
        out << "    new frame, every object moving straight on, and its paint: "
            << ms(straight.first) << " (the paint alone " << ms(straight.second) << ")\n";
        {
            // Frames of objects moving straight on as the screen gets them:
            // the window's backing store repaints only the region that the
            // frame changed.
            Scheme shown = makeScheme(TracksDisplayMode::Normal, growth, kObjects);
            QApplication::processEvents();
            std::vector<double> repaints;
            qint64 rects = 0;
            qint64 pixels = 0;
            RegionSpy spy;
            shown.widget->installEventFilter(&spy);
            const double both = medianMs([&](int) {
                frameOnly.start();
                shown.time = shown.time.addMSecs(kFrameMs);
                sendFrame(*shown.widget, shown.time, shown.step++, kObjects, true);
                frameMs = frameOnly.nsecsElapsed() / 1e6;
                QApplication::processEvents();
                repaints.push_back(frameOnly.nsecsElapsed() / 1e6 - frameMs);
                rects += spy.region.rectCount();
                for (const QRect &rect : spy.region)
                    pixels += qint64(rect.width()) * rect.height();
                spy.region = QRegion();
            });
            std::sort(repaints.begin(), repaints.end());
            const double frames = double(repaints.size());
            out << "    new frame, every object moving straight on, and its repaint where it "
                   "changed, in the window: " << ms(both)
                << " (the repaint alone " << ms(repaints.at(repaints.size() / 2)) << ", "
                << QString::number(rects / frames, 'f', 1) << " rectangles, "
                << QString::number(100.0 * pixels / (frames * kWidth * kHeight), 'f', 1)
                << " % of the picture)\n";
        }
        if (growth == 0) {
            // Tracks below their cap grow by a point a frame, as they do
            // for the first minute of an object's life.
            Scheme growing = makeScheme(TracksDisplayMode::Normal, 0, kObjects, kTrackPoints / 2);
            QImage youngImage(growing.widget->size(), QImage::Format_ARGB32_Premultiplied);
            render(*growing.widget, youngImage);
            const auto grows = straightOn(growing, youngImage);
            out << "    the same with tracks still growing (from " << kTrackPoints / 2
                << " points): " << ms(grows.first) << " (the paint alone " << ms(grows.second)
                << ")\n";
        }
        out << "    full repaint above the static picture: " << ms(medianMs([&](int) {
            widget.setPaintCacheEnabled(true);
            render(widget, image);
        })) << "\n";
        out << "    full repaint, the objects' pictures drawn afresh too: " << ms(medianMs([&](int) {
            widget.setObjectSpritesEnabled(true);
            widget.setPaintCacheEnabled(true);
            render(widget, image);
        })) << "\n";
        out << "    repaint from scratch (static picture too): " << ms(medianMs([&](int) {
            widget.setActivePolygonId(0);
            render(widget, image);
        })) << "\n";
        widget.setPaintCacheEnabled(false);
        out << "    paint without the cache: " << ms(medianMs([&](int) { render(widget, image); }))
            << "\n";
        widget.setPaintCacheEnabled(true);
        render(widget, image);
        out << "    repaint of an unchanged frame: "
            << ms(medianMs([&](int) { render(widget, image); })) << "\n";
        out.flush();
    }

    const struct
    {
        const char *name;
        TracksDisplayMode mode;
    } modes[] = { { "normal", TracksDisplayMode::Normal },
                  { "statistical", TracksDisplayMode::Statistical },
                  { "mixed", TracksDisplayMode::Mixed } };
    out << "  repaints of an unchanged frame, raw points grown (growth 100):\n";
    for (const auto &mode : modes) {
        for (const int present : { kObjects, kObjects / 2 }) {
            Scheme scheme = makeScheme(mode.mode, 100, present);
            RoadObjectsWidget &widget = *scheme.widget;
            QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
            out << "    " << mode.name << ", " << present << " objects present, "
                << kObjects - present
                << " gone: " << ms(medianMs([&](int) { render(widget, image); })) << "\n";
            out.flush();
        }
    }
    return 0;
}
