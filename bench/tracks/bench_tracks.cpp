// Frame benchmark of the traffic scheme's current tracks under the load of
// a road scene (by default the straight one, the demo radar server's
// --full-load: 64 vehicles in eight files of eight, four files each way
// along the default road, at 1.0 to 1.7 m/s, swaying slowly; a vehicle past
// the road's end is out of sight for a second and comes back under its
// id), its objects as the radar client re-emits them, ranges in the
// radar's 0.064-m steps. The scheme is drawn vertically at 522 x 602 px, as
// in the full-load benchmark of the whole program, unless told otherwise. Once the tracks have
// filled, every frame runs the scheme's three track steps: the tracks take
// the frame's objects (SchemeTracks::update), the track layer takes the
// tracks and the draw order (TrackLayer::setTrack, TrackLayer::update), and
// the frame picture is brought up to date where the layer changed: the
// underlay copied there and the layer's picture drawn over it. Prints the
// median microseconds of each step and what the paints drew again.
//
//   bench_tracks [--scene NAME|all] [--size WxH] [--horizontal] [--frames N]
//                [--cold MB] [--changed-tiles]
//     --scene NAME       the road scene: straight (the default), flowing, jam,
//                        capacity, rush, or all of them in turn
//     --size WxH         the scheme's size in pixels (default 522x602; the paint
//                        benchmark's scheme is 840x408)
//     --horizontal       the road drawn horizontally, as the scheme draws it by
//                        default
//     --frames N         measured frames (default 400)
//     --cold MB          between frames, writes a buffer of MB megabytes (default
//                        8), so that every frame starts with the caches holding
//                        other work, as the live program's frames do
//     --changed-tiles    also counts the 16 x 16 squares whose pixels a paint
//                        changed, against those it drew in
//
// Each step is a function of its own, for valgrind, e.g.
//   valgrind --tool=callgrind --toggle-collect='*layerPaintStep*' bench_tracks --frames 100

#include "defaultroadmapping.h"
#include "scenefeed.h"
#include "schemetracks.h"
#include "tracklayer.h"

#include "objectpalettes.h"
#include "roadobject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kDefaultWidth = 522;
constexpr int kDefaultHeight = 602;
constexpr int kDefaultFrames = 400;
constexpr int kDefaultColdMegabytes = 8;
// Frames before the measurement: the longest track has reached its limit.
constexpr int kFillFrames = SchemeTracks::kMaxTrackPoints + 100;
// Of those, the last ones also go through the layer.
constexpr int kLayerWarmUpFrames = 20;

// The layers beneath the tracks: an opaque picture with some detail.
QImage underlayImage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 44, 52));
    QPainter painter(&image);
    painter.setPen(QColor(200, 200, 200));
    for (int y = 0; y < size.height(); y += 37)
        painter.drawLine(0, y, size.width(), y);
    painter.drawLine(size.width() / 2, 0, size.width() / 2, size.height());
    return image;
}

struct Frame
{
    explicit Frame(RoadScene::Kind kind)
        : feed(kind)
    { }

    SceneFeed feed;
    QDateTime time;
    QMap<quint8, RoadObject> previous;
    QMap<quint8, RoadObject> current;
    QVector<quint8> order;
    QVector<QRgb> colors;

    void next()
    {
        feed.next();
        time = feed.time();
        previous.swap(current);
        current.clear();
        for (const RoadObject &object : feed.objects())
            current.insert(object.id, object);
        order = feed.drawOrder();
        colors.clear();
        for (quint8 id : qAsConst(order))
            colors.append(objectColor(id).rgba());
    }
};

Q_NEVER_INLINE void tracksStep(SchemeTracks &tracks, const Frame &frame,
                                const SchemeMapping &mapping)
{
    tracks.update(frame.previous, frame.current, frame.time, &mapping);
}

Q_NEVER_INLINE void layerTracksStep(TrackLayer &layer, const SchemeTracks &tracks,
                                     const Frame &frame, QVector<QRect> *changed)
{
    for (quint8 id : frame.order) {
        const SchemeTracks::WidgetTrack track = tracks.widgetTrackView(id);
        if (track.size > 0)
            layer.setTrack(id, TrackLayer::View{ track.points, track.size, track.first,
                                                 track.identity });
    }
    changed->clear();
    layer.update(frame.order, frame.colors, changed);
}

Q_NEVER_INLINE void layerPaintStep(const TrackLayer &layer, QImage &picture,
                                    const QImage &underlay, const QVector<QRect> &changed)
{
    QPainter painter(&picture);
    for (const QRect &area : changed) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), underlay, area);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(area.topLeft(), layer.picture(), area);
    }
}

// Writes over a buffer larger than the caches that a frame uses.
Q_NEVER_INLINE void coolDown(std::vector<quint64> &buffer)
{
    for (size_t i = 0; i < buffer.size(); i += 8)
        buffer[i] += i;
}

// The tiles of the layer in which a pixel differs between the pictures.
int tilesChanged(const QImage &before, const QImage &after)
{
    constexpr int tile = 16;
    int count = 0;
    for (int top = 0; top < after.height(); top += tile) {
        for (int left = 0; left < after.width(); left += tile) {
            const int width = std::min(tile, after.width() - left);
            bool differs = false;
            for (int y = top; y < std::min(top + tile, after.height()) && !differs; ++y) {
                const QRgb *a = reinterpret_cast<const QRgb *>(before.constScanLine(y)) + left;
                const QRgb *b = reinterpret_cast<const QRgb *>(after.constScanLine(y)) + left;
                differs = !std::equal(a, a + width, b);
            }
            count += differs;
        }
    }
    return count;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values.at(values.size() / 2);
}

struct Options
{
    int frames = kDefaultFrames;
    QSize size{ kDefaultWidth, kDefaultHeight };
    bool vertical = true;
    int coldMegabytes = 0;
    bool checkTiles = false;
};

// A size written as WxH, e.g. 840x408.
bool sizeOf(const QString &text, QSize *size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize parsed(parts.size() == 2 ? parts.at(0).toInt(&wide) : 0,
                       parts.size() == 2 ? parts.at(1).toInt(&high) : 0);
    if (!wide || !high || parsed.width() < 1 || parsed.height() < 1 || parsed.width() > 8192
        || parsed.height() > 8192)
        return false;
    *size = parsed;
    return true;
}

// The measurement of one scene; `name` is what the first line calls it.
void run(QTextStream &out, RoadScene::Kind kind, const QString &name, const Options &options)
{
    const int frames = options.frames;
    std::vector<quint64> coldBuffer(size_t(options.coldMegabytes) * 1024 * 1024 / sizeof(quint64));

    const SchemeMapping mapping = defaultRoadMapping(options.size, options.vertical);
    const QImage underlay = underlayImage(options.size);
    QImage picture(underlay.size(), underlay.format());
    SchemeTracks tracks;
    TrackLayer layer;
    layer.setSize(picture.size());
    QVector<QRect> changed;
    Frame frame(kind);
    for (int i = 0; i < kFillFrames; ++i) {
        frame.next();
        tracks.update(frame.previous, frame.current, frame.time, &mapping);
        if (i >= kFillFrames - kLayerWarmUpFrames) {
            layerTracksStep(layer, tracks, frame, &changed);
            layerPaintStep(layer, picture, underlay, { picture.rect() });
        }
    }

    std::vector<double> tracksUs, piecesUs, paintUs;
    qint64 pixels = 0;
    qint64 changedTiles = 0;
    qint64 drawnTiles = 0;
    QImage before;
    qint64 rects = 0;
    int whole = 0;
    int points = 0;
    QElapsedTimer timer;
    for (int i = 0; i < frames; ++i) {
        frame.next();
        if (!coldBuffer.empty())
            coolDown(coldBuffer);
        // A copy of its own, so that the paint does not copy the picture.
        if (options.checkTiles)
            before = picture.copy();
        timer.start();
        tracksStep(tracks, frame, mapping);
        const qint64 afterTracks = timer.nsecsElapsed();
        layerTracksStep(layer, tracks, frame, &changed);
        const qint64 afterPieces = timer.nsecsElapsed();
        layerPaintStep(layer, picture, underlay, changed);
        const qint64 afterPaint = timer.nsecsElapsed();
        if (options.checkTiles)
            changedTiles += tilesChanged(before, picture);
        tracksUs.push_back(afterTracks / 1e3);
        piecesUs.push_back((afterPieces - afterTracks) / 1e3);
        paintUs.push_back((afterPaint - afterPieces) / 1e3);
        if (changed.size() == 1 && changed.first() == picture.rect())
            ++whole;
        rects += changed.size();
        for (const QRect &area : qAsConst(changed)) {
            pixels += qint64(area.width()) * area.height();
            drawnTiles += qint64((area.width() + 15) / 16) * ((area.height() + 15) / 16);
        }
    }
    for (quint8 id : qAsConst(frame.order))
        points += tracks.widgetTrackSize(id);

    const auto us = [](double value) { return QString::number(value, 'f', 1) + " us"; };
    const int width = options.size.width();
    const int height = options.size.height();
    out << "tracks of the " << name << " scene, " << width << " x " << height << " px drawn "
        << (options.vertical ? "vertically, " : "horizontally, ")
        << frame.order.size() << " tracks of " << points << " points in all, "
        << frames << " frames"
        << (options.coldMegabytes > 0 ? QStringLiteral(", cold caches") : QString()) << "\n";
    out << "  tracks take the objects: " << us(median(tracksUs)) << "\n";
    out << "  layer takes the tracks and the order: " << us(median(piecesUs)) << "\n";
    out << "  frame picture drawn where the layer changed: " << us(median(paintUs)) << " (drawn again: "
        << QString::number(100.0 * pixels / (double(frames) * width * height), 'f', 1)
        << " % of the picture in " << QString::number(double(rects) / frames, 'f', 1)
        << " rectangles a frame, whole in " << whole << " frames)\n";
    if (options.checkTiles) {
        out << "  squares a frame drawn in: " << QString::number(double(drawnTiles) / frames, 'f', 1)
            << ", changed: " << QString::number(double(changedTiles) / frames, 'f', 1) << "\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    Options options;
    QVector<RoadScene::Kind> scenes;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--frames") && i + 1 < arguments.size()) {
            options.frames = std::max(1, arguments.at(++i).toInt());
        } else if (arguments.at(i) == QLatin1String("--size") && i + 1 < arguments.size()
                   && sizeOf(arguments.at(i + 1), &options.size)) {
            ++i;
        } else if (arguments.at(i) == QLatin1String("--horizontal")) {
            options.vertical = false;
        } else if (arguments.at(i) == QLatin1String("--changed-tiles")) {
            options.checkTiles = true;
        } else if (arguments.at(i) == QLatin1String("--cold")) {
            options.coldMegabytes = kDefaultColdMegabytes;
            if (i + 1 < arguments.size() && arguments.at(i + 1).toInt() > 0)
                options.coldMegabytes = arguments.at(++i).toInt();
        } else if (arguments.at(i) == QLatin1String("--scene") && i + 1 < arguments.size()
                   && SceneFeed::scenesNamed(arguments.at(i + 1), &scenes)) {
            ++i;
        } else {
            QTextStream(stderr) << "usage: bench_tracks [--scene " << SceneFeed::sceneChoices()
                                << "] [--size WxH] [--horizontal] [--frames N] [--cold MB]"
                                   " [--changed-tiles]\n";
            return 2;
        }
    }
    // Without --scene, the demo server's full-load scene under its old name.
    if (scenes.isEmpty()) {
        run(out, RoadScene::Kind::Straight, QStringLiteral("full-load"), options);
        return 0;
    }
    for (const RoadScene::Kind kind : qAsConst(scenes))
        run(out, kind, RoadScene::nameOf(kind), options);
    return 0;
}
