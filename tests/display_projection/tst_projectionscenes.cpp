// The camera projection fed the frames of the road scenes (the demo server's and the
// benchmarks' traffic): painted after every frame, as the window is, it draws what the
// projection drawn without any cache draws, with the tracks full and every object moving;
// and so does a picture kept from frame to frame and repainted only where the projection
// says a frame changed it, as the window repaints.
#include "connectwarnings.h"
#include "draworder.h"
#include "imagedifference.h"
#include "ivexor17client.h"
#include "projectiondrawer.h"
#include "roadscene.h"

#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QRegion>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr qint64 kFrameMs = 50;
// Frames before the comparisons: the longest track has reached its limit.
constexpr int kFillFrames = ProjectionDrawer::kMaxTrackPoints + 40;
constexpr int kComparedFrames = 60;

// One frame of the scene as the projection gets it: its objects and raw points, and the
// object helper's draw order (oncoming by ascending X, then the others by descending X).
void feedFrame(ProjectionDrawer &drawer, const RoadScene &scene, const QDateTime &time)
{
    drawer.startFilling();
    drawer.setFrameDateTimeUtc(time);
    QVector<RoadScene::Object> objects = scene.objects();
    for (const RoadScene::Object &o : qAsConst(objects)) {
        RoadObject object(o.id, o.speedX, o.speedY, o.x, o.y, o.length, time);
        object.setLane(o.lane);
        drawer.addObject(object);
    }
    for (const RoadScene::RawPoint &point : scene.rawPoints()) {
        RawRoadObject raw(point.id, point.radialSpeed, point.range, point.azimuthDeg,
                          point.amplitude, time);
        raw.rangeX = point.x;
        raw.rangeY = point.y;
        drawer.addRawObject(raw);
    }
    drawer.finishFilling(drawOrderOf(objects, [](const RoadScene::Object &o) { return o.x; }));
}

QImage painted(const ProjectionDrawer &drawer, bool cached)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (cached)
        drawer.paint(painter);
    else
        drawer.paintUncached(painter);
    return image;
}

// The window's repaint of a part of its picture: the rest keeps what it showed, the part is
// cleared (a window with a transparent background) and painted under a clip.
void repaint(const ProjectionDrawer &drawer, QImage *kept, const QRegion &area)
{
    QPainter painter(kept);
    painter.setClipRegion(area);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(kept->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawer.paint(painter);
}

} // namespace

class tst_ProjectionScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void framesPaintAsDrawnAfresh_data();
    void framesPaintAsDrawnAfresh();
};

void tst_ProjectionScenes::initTestCase()
{
    ConnectWarnings::install();
}

void tst_ProjectionScenes::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_ProjectionScenes::framesPaintAsDrawnAfresh_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("paintObjects");
    QTest::addColumn<bool>("changedAreas");
    for (const QString &name : RoadScene::names()) {
        QTest::addRow("%s", qPrintable(name)) << name << true << false;
        QTest::addRow("%s, one colour", qPrintable(name)) << name << false << false;
        QTest::addRow("%s, changed areas", qPrintable(name)) << name << true << true;
        QTest::addRow("%s, one colour, changed areas", qPrintable(name)) << name << false << true;
    }
}

void tst_ProjectionScenes::framesPaintAsDrawnAfresh()
{
    QFETCH(QString, scene);
    QFETCH(bool, paintObjects);
    QFETCH(bool, changedAreas);

    RoadScene::Kind kind = RoadScene::Kind::Normal;
    QVERIFY(RoadScene::kindOf(scene, &kind));
    RoadScene road(kind);
    QImage device(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ProjectionDrawer drawer(&device);
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    drawer.setClock([&time] { return time; });
    drawer.setEnabled(true);
    drawer.showRadarState(IVexor17Client::RadarWorking);
    drawer.setXoltConfig(QJsonObject{ { "z_offset", 0.0 },
                                      { "horizontal_view_angle", 40.0 },
                                      { "video_delay", 0 } });
    drawer.showPosition(RadarPosition(0.0, -4.5, 6.0, 0.0, 10.0, 0.0, true));
    drawer.setShowCurrentTracks(true);
    drawer.setShowObjectDimensions(true);
    drawer.setPaintObjects(paintObjects);

    // The tracks fill, painted now and then; then every frame is painted, as the window
    // does, and compared. The changed areas of frames that no paint followed add up, as a
    // window's pending repaints do.
    QImage kept(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    QRegion pending;
    qint64 repaintedPixels = 0;
    int longest = 0;
    for (int frame = 0; frame < kFillFrames + kComparedFrames; ++frame) {
        road.advance(RoadScene::kFrameSeconds);
        time = time.addMSecs(kFrameMs);
        feedFrame(drawer, road, time);
        pending |= drawer.takeChangedArea();
        const bool paintNow = frame >= kFillFrames || frame % 97 == 0;
        if (paintNow && changedAreas) {
            repaint(drawer, &kept, pending);
            if (frame >= kFillFrames) {
                for (const QRect &rect : pending)
                    repaintedPixels += qint64(rect.width()) * rect.height();
            }
            pending = QRegion();
        }
        if (frame < kFillFrames) {
            if (paintNow && !changedAreas)
                painted(drawer, true);
            continue;
        }
        const QImage cached = changedAreas ? kept : painted(drawer, true);
        if (frame % 5 != 0 && frame + 1 < kFillFrames + kComparedFrames)
            continue;
        const QByteArray difference = imageDifference(cached, painted(drawer, false)).toLatin1();
        QVERIFY2(difference.isEmpty(),
                 QByteArray("frame " + QByteArray::number(frame) + ", " + difference).constData());
        for (const QPolygon &track : drawer.screenTracks())
            longest = std::max(longest, int(track.size()));
    }
    if (road.isLoad())
        QVERIFY2(longest > 50, qPrintable(QString::number(longest)));
    // The frames repainted parts of the picture, not all of it every time.
    if (changedAreas)
        QVERIFY2(repaintedPixels < qint64(kWidth) * kHeight * kComparedFrames,
                 qPrintable(QString::number(repaintedPixels)));
}

QTEST_MAIN(tst_ProjectionScenes)
#include "tst_projectionscenes.moc"
