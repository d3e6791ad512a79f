#include "defaultroadmapping.h"
#include "draworder.h"
#include "imagedifference.h"
#include "objectpalettes.h"
#include "roadobject.h"
#include "roadscene.h"
#include "schemetracks.h"
#include "tracklayer.h"

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QtTest>

#include <algorithm>

// The track layer fed the tracks of the road scenes as the traffic scheme keeps them, at their
// limit of points and losing the oldest at every frame, drawn either way: at every frame its
// picture is the tracks drawn afresh one over the other in the draw order, and every pixel
// that changed lies in the areas it reports.

namespace {

constexpr qint64 kFrameMs = 50;
constexpr qint64 kStartMs = 1700000000000;

// One frame of the scene: its objects by id, and the draw order (oncoming objects by ascending
// X, then the others by descending X).
struct Frame
{
    QMap<quint8, RoadObject> objects;
    QVector<quint8> order;
};

Frame frameOf(const RoadScene &scene, const QDateTime &time)
{
    Frame frame;
    QList<RoadObject> objects;
    for (const RoadScene::Object &object : scene.objects()) {
        objects.append(RoadObject(object.id, object.speedX, object.speedY, object.x, object.y,
                                  object.length, time));
        frame.objects.insert(object.id, objects.last());
    }
    frame.order = drawOrderOf(objects, [](const RoadObject &o) { return o.rangeX; });
    return frame;
}

QImage drawnAfresh(const QSize &size, const SchemeTracks &tracks, const QVector<quint8> &order)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (quint8 id : order)
        TrackLayer::drawTrack(painter, tracks.widgetTrack(id), objectColor(id));
    return image;
}

} // namespace

class tst_TrackLayerScenes : public QObject
{
    Q_OBJECT

private slots:
    void fullTracksAsDrawnAfresh_data();
    void fullTracksAsDrawnAfresh();
};

void tst_TrackLayerScenes::fullTracksAsDrawnAfresh_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("vertical");
    // Whether the scene's tracks reach their limit: those whose ids stay on the road (they come
    // back across it); the others end when their vehicles leave.
    QTest::addColumn<bool>("full");
    // The scheme of the full-load program, and the traffic scheme as it starts.
    for (const QString &name : RoadScene::loadNames()) {
        const bool full = name != QLatin1String("flowing") && name != QLatin1String("jam");
        QTest::addRow("%s, vertical", qPrintable(name)) << name << true << full;
        QTest::addRow("%s, horizontal", qPrintable(name)) << name << false << full;
    }
}

void tst_TrackLayerScenes::fullTracksAsDrawnAfresh()
{
    QFETCH(QString, scene);
    QFETCH(bool, vertical);
    QFETCH(bool, full);
    constexpr int kCompared = 25;

    RoadScene::Kind kind = RoadScene::Kind::Normal;
    QVERIFY(RoadScene::kindOf(scene, &kind));
    RoadScene traffic(kind);
    const QSize size = vertical ? QSize(522, 602) : QSize(840, 408);
    const SchemeMapping mapping = defaultRoadMapping(size, vertical);
    SchemeTracks tracks;
    TrackLayer layer;
    layer.setSize(size);
    QImage before = layer.picture();

    QDateTime time = QDateTime::fromMSecsSinceEpoch(kStartMs, Qt::UTC);
    Frame previous;
    // The tracks fill up to their limit before the layer takes them; then it follows them
    // frame by frame.
    const int fill = SchemeTracks::kMaxTrackPoints + 20;
    int longest = 0;
    for (int frame = 0; frame < fill + kCompared; ++frame) {
        traffic.advance(RoadScene::kFrameSeconds);
        time = time.addMSecs(kFrameMs);
        Frame current = frameOf(traffic, time);
        tracks.update(previous.objects, current.objects, time, &mapping);
        previous = current;
        if (frame < fill)
            continue;
        for (quint8 id : qAsConst(current.order)) {
            const SchemeTracks::WidgetTrack track = tracks.widgetTrackView(id);
            longest = std::max(longest, track.size);
            if (track.size > 0)
                layer.setTrack(id, TrackLayer::View{ track.points, track.size, track.first,
                                                     track.identity });
        }
        QVector<QRgb> colors;
        for (quint8 id : qAsConst(current.order))
            colors.append(objectColor(id).rgba());
        QVector<QRect> changed;
        QVERIFY(layer.update(current.order, colors, &changed));
        const QImage expected = drawnAfresh(size, tracks, current.order);
        const QString diff = imageDifference(layer.picture(), expected);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
        const QString outside = changeOutside(before, expected, changed);
        QVERIFY2(outside.isEmpty(),
                 qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(outside)));
        before = expected;
    }
    // Where the tracks were at their limit, they lost their oldest points at every frame.
    QVERIFY(longest <= SchemeTracks::kMaxTrackPoints);
    if (full)
        QCOMPARE(longest, SchemeTracks::kMaxTrackPoints);
    else
        QVERIFY(longest > 1);
}

QTEST_MAIN(tst_TrackLayerScenes)
#include "tst_tracklayerscenes.moc"
