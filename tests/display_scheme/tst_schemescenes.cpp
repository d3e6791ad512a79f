#include "builtlayout.h"
#include "connectwarnings.h"
#include "draworder.h"
#include "imagedifference.h"
#include "paintcounter.h"
#include "roadobjectswidget.h"
#include "roadscene.h"
#include "schemeroad.h"
#include "schemetracks.h"
#include "tracksdisplaymode.h"

#include <QImage>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <memory>

// The traffic scheme fed the frames of the road scenes (the demo server's
// and the benchmarks' traffic) as the full-load program shows them: what the
// screen shows after each frame's repaint, where the frame changed the
// picture, is the picture drawn afresh, every layer and every object's
// picture drawn anew.

namespace {

constexpr qint64 kFrameMs = 50;
constexpr qint64 kStartMs = 1700000000000;

// One frame of a scene as the scheme gets it: the objects, the raw points,
// the polygons' statistics and the draw order (oncoming objects by
// ascending X, then the others by descending X).
void feedScene(RoadObjectsWidget &w, const RoadScene &scene, const QDateTime &time)
{
    w.startFilling();
    w.setFrameDateTimeUtc(time);
    QList<RoadObject> objects;
    for (const RoadScene::Object &object : scene.objects()) {
        objects.append(RoadObject(object.id, object.speedX, object.speedY, object.x, object.y,
                                  object.length, time));
        w.addObject(objects.last());
    }
    for (const RoadScene::RawPoint &point : scene.rawPoints()) {
        RawRoadObject raw(point.id, point.radialSpeed, point.range, point.azimuthDeg,
                          point.amplitude, time);
        raw.rangeX = point.x;
        raw.rangeY = point.y;
        w.addRawObject(raw);
    }
    const quint16 mask = scene.polygonMask();
    for (int id = 0; id < RoadScene::kPolygonCount; ++id) {
        if (!((mask >> id) & 1u))
            continue;
        const RoadScene::PolygonCounts counts = scene.polygonCounts(id);
        const auto direction = [](const RoadScene::DirectionCounts &side) {
            return PolygonDirectionStats{ uchar(std::clamp(side.present, 0, 63)),
                                          ushort(side.passed & 0xFFFF), side.averageSpeed };
        };
        w.setPolygonStats(PolygonStats(uchar(id), direction(counts.outgoing),
                                       direction(counts.oncoming), time));
    }
    w.finishFilling(drawOrderOf(objects, [](const RoadObject &o) { return o.rangeX; }));
}

// What the screen shows of w once its repaints are done: the window's
// backing store. A repaint of a part may ask for a whole one.
QImage shownOnScreen(RoadObjectsWidget &w)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return w.screen()->grabWindow(w.winId()).toImage();
}

QImage drawnWhole(RoadObjectsWidget &w, QImage::Format format)
{
    QImage image(w.size(), format);
    image.fill(QColor(12, 34, 56));
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_SchemeScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void framesAsDrawnAfresh_data();
    void framesAsDrawnAfresh();

private:
    std::unique_ptr<RoadObjectsWidget> m_shown;
    std::unique_ptr<RoadObjectsWidget> m_afresh;
    std::unique_ptr<RoadBuilder> m_builder;
};

void tst_SchemeScenes::initTestCase()
{
    ConnectWarnings::install();
}

void tst_SchemeScenes::cleanup()
{
    m_shown.reset();
    m_afresh.reset();
    m_builder.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_SchemeScenes::framesAsDrawnAfresh_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("rawGrowth");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("frames");

    const int normal = int(TracksDisplayMode::Normal);
    // The full-load program's scheme: drawn vertically, raw points at their
    // fixed size.
    for (const QString &name : RoadScene::names())
        QTest::newRow(qPrintable(name)) << name << true << 0 << normal << 0 << 160;
    // With the tracks at their limit, losing their oldest points.
    for (const QString &name : RoadScene::loadNames()) {
        QTest::addRow("%s, full tracks", qPrintable(name))
                << name << true << 0 << normal << SchemeTracks::kMaxTrackPoints << 30;
    }
    // The long exposure, alone and under the objects, drawn horizontally.
    for (const QString &name : RoadScene::names()) {
        QTest::addRow("%s, horizontal, mixed", qPrintable(name))
                << name << false << 0 << int(TracksDisplayMode::Mixed) << 0 << 60;
        QTest::addRow("%s, horizontal, statistical", qPrintable(name))
                << name << false << 0 << int(TracksDisplayMode::Statistical) << 0 << 40;
    }
    // Every other scene drawn horizontally in normal mode, and the long
    // exposure drawn vertically, so that each scene is compared in every
    // mode and both directions.
    for (const QString &name : RoadScene::names()) {
        if (name != QLatin1String("flowing") && name != QLatin1String("jam")
            && name != QLatin1String("capacity")) {
            QTest::addRow("%s, horizontal", qPrintable(name))
                    << name << false << 0 << normal << 0 << 60;
        }
        QTest::addRow("%s, mixed", qPrintable(name))
                << name << true << 0 << int(TracksDisplayMode::Mixed) << 0 << 30;
        QTest::addRow("%s, statistical", qPrintable(name))
                << name << true << 0 << int(TracksDisplayMode::Statistical) << 0 << 30;
    }
    QTest::newRow("flowing, horizontal, grown raw points")
            << QStringLiteral("flowing") << false << 40 << normal << 0 << 120;
    QTest::newRow("jam, horizontal") << QStringLiteral("jam") << false << 0 << normal << 0 << 120;
    QTest::newRow("capacity, horizontal, grown raw points")
            << QStringLiteral("capacity") << false << 40 << normal << 0 << 120;
}

// Each frame is repainted on the screen where it changed the picture, with
// the objects' pictures kept from frame to frame; a twin scheme without the
// paint cache, fed the same frames, draws every layer and every picture
// afresh: both show the same pixels at every frame.
void tst_SchemeScenes::framesAsDrawnAfresh()
{
    QFETCH(QString, scene);
    QFETCH(bool, vertical);
    QFETCH(int, rawGrowth);
    QFETCH(int, mode);
    QFETCH(int, fill);
    QFETCH(int, frames);

    RoadScene::Kind kind = RoadScene::Kind::Normal;
    QVERIFY(RoadScene::kindOf(scene, &kind));
    RoadScene traffic(kind);

    m_shown = std::make_unique<RoadObjectsWidget>(nullptr);
    m_afresh = std::make_unique<RoadObjectsWidget>(nullptr);
    m_afresh->setPaintCacheEnabled(false);
    m_builder = std::make_unique<RoadBuilder>(nullptr);
    for (RoadObjectsWidget *w : { m_shown.get(), m_afresh.get() }) {
        QVERIFY(connectRoadBuilder(*m_builder, *w));
        w->setDrawVertical(vertical);
        w->resize(vertical ? QSize(522, 602) : QSize(840, 408));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setPaintObjects(true);
        w->setShowCurrentTracks(true);
        w->setShowSightLine(true);
        w->setShowPolygonStats(true);
        w->setRawObjectsGrowth(rawGrowth);
        w->setTracksDisplayMode(mode);
        w->showRadarState(2);
        w->showPosition(RadarPosition(0, -4.5, 6, 0, -5, 0, true));
        w->setSight(QPointF(0, -4.5), QPointF(40, 0),
                    QPolygonF(QVector<QPointF>{ { 10, -8 }, { 90, -12 }, { 90, 12 }, { 10, 8 } }));
        w->showPolygonUsage(0xff);
        for (int id = 0; id < 8; ++id) {
            const double x = 12.5 * (id / 2);
            w->showPolygonPointParam(uchar(id), 0, x);
            w->showPolygonPointParam(uchar(id), 2, x + 12.5);
            w->showPolygonPointParam(uchar(id), 9, id % 2 == 0 ? -3.5 : 0.0);
            w->showPolygonPointParam(uchar(id), 11, id % 2 == 0 ? 0.0 : 3.5);
        }
    }
    m_builder->setRoadConfig(RoadDocuments::defaultRoad());
    const QImage::Format format = shownOnScreen(*m_shown).format();

    QDateTime time = QDateTime::fromMSecsSinceEpoch(kStartMs, Qt::UTC);
    // The frames that fill the tracks come faster than the repaints.
    for (int frame = 0; frame < fill; ++frame) {
        traffic.advance(RoadScene::kFrameSeconds);
        time = time.addMSecs(kFrameMs);
        feedScene(*m_shown, traffic, time);
        feedScene(*m_afresh, traffic, time);
    }
    // The long exposure takes the finished tracks at every paint: there the fresh scheme is
    // painted on the screen as often as the shown one and compared as shown.
    const bool exposure = mode != int(TracksDisplayMode::Normal);
    PaintCounter shownPaints(m_shown.get());
    PaintCounter afreshPaints(m_afresh.get());
    int partial = 0;
    for (int frame = 0; frame < frames; ++frame) {
        traffic.advance(RoadScene::kFrameSeconds);
        time = time.addMSecs(kFrameMs);
        feedScene(*m_shown, traffic, time);
        feedScene(*m_afresh, traffic, time);
        // The active polygon's statistics come and go with the traffic.
        if (frame == frames / 2) {
            m_shown->setActivePolygonId(2);
            m_afresh->setActivePolygonId(2);
        }
        const QImage shown = shownOnScreen(*m_shown);
        const QImage afresh = exposure ? shownOnScreen(*m_afresh) : drawnWhole(*m_afresh, format);
        if (exposure)
            QCOMPARE(afreshPaints.paints, shownPaints.paints);
        const QString diff = imageDifference(shown, afresh);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
        if (m_shown->tracksRepainted() != QVector<QRect>{ m_shown->rect() })
            ++partial;
    }
    // The frames are shown by repaints of parts, not of the whole scheme (the long exposure
    // repaints it whole).
    if (!exposure)
        QVERIFY2(partial > frames / 2, qPrintable(QString::number(partial)));
}

QTEST_MAIN(tst_SchemeScenes)
#include "tst_schemescenes.moc"
