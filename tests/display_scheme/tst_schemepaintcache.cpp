#include "builtlayout.h"
#include "connectwarnings.h"
#include "draworder.h"
#include "imagedifference.h"
#include "objectsprites.h"
#include "roadobjectswidget.h"
#include "schemepaintcache.h"
#include "schemeroad.h"
#include "schemetracks.h"
#include "speedlabels.h"
#include "textlayouts.h"
#include "tracksdisplaymode.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

// The traffic scheme with its paint cache against the same scheme drawing
// every layer afresh: fed the same frames, both must paint the same picture,
// pixel for pixel, after every frame.

namespace {

constexpr int kCacheWidth = 640;
constexpr int kCacheHeight = 320;
constexpr qint64 kFrameMs = 50;

QImage render(RoadObjectsWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(12, 34, 56));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The largest difference of a colour channel between the images, and how
// many pixels differ at all.
QPair<int, int> channelDifference(const QImage &expected, const QImage &actual)
{
    int largest = 0;
    int count = 0;
    for (int y = 0; y < expected.height(); ++y) {
        const QRgb *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        const QRgb *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            if (e[x] == a[x])
                continue;
            ++count;
            largest = std::max({ largest, std::abs(qRed(e[x]) - qRed(a[x])),
                                 std::abs(qGreen(e[x]) - qGreen(a[x])),
                                 std::abs(qBlue(e[x]) - qBlue(a[x])),
                                 std::abs(qAlpha(e[x]) - qAlpha(a[x])) });
        }
    }
    return qMakePair(largest, count);
}

// Vehicles that drive, stop, turn back, change lanes, leave the road and
// come back, in a repeatable way.
class Traffic
{
public:
    // Pace below 1 moves the vehicles that much slower than their speeds say:
    // most of them then stay on the same pixels from one frame to the next.
    explicit Traffic(quint32 seed, int count, double pace = 1.0)
        : m_random(seed),
          m_pace(pace)
    {
        for (int id = 0; id < count; ++id) {
            Vehicle vehicle;
            vehicle.id = quint8(id * 7 % 251);
            vehicle.x = m_random.bounded(90.0);
            vehicle.y = -5.0 + m_random.bounded(10.0);
            vehicle.vx = (id % 2 == 0 ? 1 : -1) * (0.5 + m_random.bounded(15.0));
            vehicle.vy = 0.0;
            vehicle.length = id % 5 == 0 ? 0.0 : 0.5 + m_random.bounded(12.0);
            m_vehicles.push_back(vehicle);
        }
    }

    // The objects of the next frame at time; some repeat an older time.
    QList<RoadObject> step(const QDateTime &time)
    {
        const double seconds = kFrameMs / 1000.0;
        QList<RoadObject> objects;
        for (Vehicle &vehicle : m_vehicles) {
            if (vehicle.hidden > 0) {
                --vehicle.hidden;
                continue;
            }
            const quint32 event = m_random.bounded(1000);
            if (event < 8)
                vehicle.vy = m_random.bounded(4.0) - 2.0; // changes lanes
            else if (event < 40)
                vehicle.vy = 0.0;
            else if (event < 44)
                vehicle.vx = -vehicle.vx; // turns back
            else if (event < 47)
                vehicle.vx = 0.0; // stops
            else if (event < 50)
                vehicle.vx = m_random.bounded(30.0) - 15.0; // drives off again
            vehicle.x += vehicle.vx * seconds * m_pace;
            vehicle.y = qBound(-6.0, vehicle.y + vehicle.vy * seconds * m_pace, 6.0);
            if (vehicle.x < -2.0 || vehicle.x > 102.0) {
                vehicle.x = vehicle.vx < 0 ? 100.0 : 0.0;
                vehicle.hidden = 1 + int(m_random.bounded(4));
                continue;
            }
            const bool repeated = m_random.bounded(100) < 3 && vehicle.seen;
            vehicle.seen = true;
            objects.append(RoadObject(vehicle.id, vehicle.vx, vehicle.vy, vehicle.x, vehicle.y,
                                      vehicle.length, repeated ? time.addMSecs(-kFrameMs) : time));
        }
        return objects;
    }

    QList<RawRoadObject> raw(const QDateTime &time)
    {
        QList<RawRoadObject> points;
        const int count = int(m_random.bounded(40));
        for (int i = 0; i < count; ++i) {
            RawRoadObject point(quint8(m_random.bounded(256)), 1.0, 10.0, 0.0,
                                int(m_random.bounded(6000)) - 500, time);
            point.rangeX = m_random.bounded(110.0) - 5.0;
            point.rangeY = m_random.bounded(16.0) - 8.0;
            points.append(point);
        }
        return points;
    }

private:
    struct Vehicle
    {
        quint8 id = 0;
        double x = 0.0;
        double y = 0.0;
        double vx = 0.0;
        double vy = 0.0;
        double length = 0.0;
        int hidden = 0;
        bool seen = false;
    };

    QRandomGenerator m_random;
    double m_pace = 1.0;
    std::vector<Vehicle> m_vehicles;
};

// The draw order of the object helper.
QVector<quint8> drawOrder(const QList<RoadObject> &objects)
{
    return drawOrderOf(objects, [](const RoadObject &o) { return o.rangeX; });
}

// One frame of objects and raw points into a scheme.
void feedFrame(RoadObjectsWidget &w, const QDateTime &time, const QList<RoadObject> &objects,
               const QList<RawRoadObject> &raw = QList<RawRoadObject>())
{
    w.startFilling();
    w.setFrameDateTimeUtc(time);
    for (const RoadObject &object : objects)
        w.addObject(object);
    for (const RawRoadObject &point : raw)
        w.addRawObject(point);
}

// What the screen shows of w once its repaints are done: the window's
// backing store. A repaint of a part may ask for a whole one.
QImage shownOnScreen(RoadObjectsWidget &w)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return w.screen()->grabWindow(w.winId()).toImage();
}

// The whole scheme drawn afresh in the screen's format, as the screen's
// repaints draw it (another format would draw the cached pictures again).
QImage drawnWhole(RoadObjectsWidget &w, QImage::Format format)
{
    QImage image(w.size(), format);
    image.fill(QColor(12, 34, 56));
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Records the regions of the paint events of the watched widget.
class PaintRegions : public QObject
{
public:
    explicit PaintRegions(QVector<QRegion> *regions)
        : m_regions(regions)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_regions->append(static_cast<QPaintEvent *>(event)->region());
        return QObject::eventFilter(watched, event);
    }

private:
    QVector<QRegion> *m_regions;
};

} // namespace

class tst_SchemePaintCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sameFrames_data();
    void sameFrames();
    void layerRedrawsOnlyChanges();
    void objectPicturesAsDrawn_data();
    void objectPicturesAsDrawn();
    void keptPictureBounds_data();
    void keptPictureBounds();
    void keptTextsAsDrawn_data();
    void keptTextsAsDrawn();
    void speedLabelsAsDrawn_data();
    void speedLabelsAsDrawn();
    void framesRepaintWhatChanged_data();
    void framesRepaintWhatChanged();
    void standingObjectsChangeOrder();
    void polygonChangesShowAtOnce();
    void cacheStaleByNotice_data();
    void cacheStaleByNotice();
    void frameObjectsStaleByNotice();

private:
    void both(const std::function<void(RoadObjectsWidget &)> &call);
    void setUpPair(bool vertical);
    // The cached scheme alone, drawn horizontally, with objects and their
    // tracks, and the radar working at its place.
    void setUpShown();

    std::unique_ptr<RoadObjectsWidget> m_cached;
    std::unique_ptr<RoadObjectsWidget> m_plain;
    std::unique_ptr<RoadBuilder> m_builder;
};

void tst_SchemePaintCache::initTestCase()
{
    ConnectWarnings::install();
}

void tst_SchemePaintCache::cleanup()
{
    m_cached.reset();
    m_plain.reset();
    m_builder.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_SchemePaintCache::both(const std::function<void(RoadObjectsWidget &)> &call)
{
    call(*m_cached);
    call(*m_plain);
}

void tst_SchemePaintCache::setUpPair(bool vertical)
{
    m_cached = std::make_unique<RoadObjectsWidget>(nullptr);
    m_plain = std::make_unique<RoadObjectsWidget>(nullptr);
    m_plain->setPaintCacheEnabled(false);
    QVERIFY(m_cached->isPaintCacheEnabled());
    QVERIFY(!m_plain->isPaintCacheEnabled());
    m_builder = std::make_unique<RoadBuilder>(nullptr);
    for (RoadObjectsWidget *widget : { m_cached.get(), m_plain.get() }) {
        QVERIFY(connectRoadBuilder(*m_builder, *widget));
        widget->setDrawVertical(vertical);
        widget->resize(kCacheWidth, kCacheHeight);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
    }
    m_builder->setRoadConfig(RoadDocuments::defaultRoad());
}

void tst_SchemePaintCache::setUpShown()
{
    setUpPair(false);
    m_plain.reset();
    m_cached->setPaintObjects(true);
    m_cached->setShowCurrentTracks(true);
    m_cached->showRadarState(2);
    m_cached->showPosition(RadarPosition(0, -4, 6, 2, 0, 0, true));
}

void tst_SchemePaintCache::sameFrames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("paintObjects");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("extras");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("pace");

    // Long enough for the tracks to reach their limit and lose their oldest points.
    const int full = SchemeTracks::kMaxTrackPoints + 60;
    QTest::newRow("normal, colours") << 0 << true << false << false << full << 1.0;
    QTest::newRow("normal, one colour") << 0 << false << false << false << 300 << 1.0;
    QTest::newRow("normal, vertical, sight and averages")
            << 0 << true << true << true << 300 << 1.0;
    QTest::newRow("mixed") << 2 << true << false << true << 300 << 1.0;
    QTest::newRow("statistical") << 1 << true << false << false << 200 << 1.0;
    // Slow vehicles repeat their pixels for frames and give long runs of
    // marks, whose oldest points go once the tracks are full.
    QTest::newRow("normal, vertical, slow, to the limit")
            << 0 << true << true << false << full << 0.1;
}

void tst_SchemePaintCache::sameFrames()
{
    QFETCH(int, mode);
    QFETCH(bool, paintObjects);
    QFETCH(bool, vertical);
    QFETCH(bool, extras);
    QFETCH(int, frames);
    QFETCH(double, pace);

    setUpPair(vertical);
    both([&](RoadObjectsWidget &w) {
        w.setPaintObjects(paintObjects);
        w.setShowCurrentTracks(true);
        w.setTracksDisplayMode(mode);
        w.setRawObjectsGrowth(extras ? 60 : 0);
        w.setShowSightLine(extras);
        w.setShowSightArea(extras);
        w.setShowAverageTracks(extras);
        w.setShowPolygonStats(true);
        w.showRadarState(2);
        w.showPosition(RadarPosition(0, -4, 6, 2, 0, 0, true));
        w.setSight(QPointF(0, -4), QPointF(40, 0),
                   QPolygonF(QVector<QPointF>{ { 10, -8 }, { 90, -12 }, { 90, 12 }, { 10, 8 } }));
        w.showPolygonUsage(0x05);
        w.showPolygonPointParam(0, 0, 20);
        w.showPolygonPointParam(0, 2, 35);
        w.showPolygonPointParam(0, 9, -3.5);
        w.showPolygonPointParam(0, 11, 3.5);
    });

    Traffic traffic(0x5eed + quint32(mode), 40, pace);
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    for (int frame = 0; frame < frames; ++frame) {
        time = time.addMSecs(kFrameMs);
        const QList<RoadObject> objects = traffic.step(time);
        const QList<RawRoadObject> raw = traffic.raw(time);
        const QVector<quint8> order = drawOrder(objects);
        both([&](RoadObjectsWidget &w) {
            w.startFilling();
            w.setFrameDateTimeUtc(time);
            for (const RoadObject &object : objects)
                w.addObject(object);
            for (const RawRoadObject &point : raw)
                w.addRawObject(point);
            w.setPolygonStats(PolygonStats(0, { 3, 120, 14.2 }, { 2, 98, 16.7 }, time));
            w.finishFilling(order);
        });
        // Now and then what changes the layers beneath the tracks.
        if (frame == 120 && extras) {
            QMap<int, QPolygonF> average;
            average.insert(1, QPolygonF(QVector<QPointF>{ { 2, 1.5 }, { 50, 2.2 }, { 98, 1.0 } }));
            both([&](RoadObjectsWidget &w) { w.setAverageTracks(average); });
        }
        if (frame == 150)
            both([](RoadObjectsWidget &w) { w.showPolygonPointParam(0, 2, 45); });
        if (frame == 180)
            both([](RoadObjectsWidget &w) { w.showRadarState(1); });
        if (frame == 185)
            both([](RoadObjectsWidget &w) { w.showRadarState(2); });

        // The cached scheme paints every frame; the plain one is compared
        // with it at every frame at first and then now and then.
        const QImage cached = render(*m_cached);
        if (frame < 200 || frame % 7 == 0 || frame >= frames - 30) {
            const QString diff = imageDifference(cached, render(*m_plain));
            QVERIFY2(diff.isEmpty(),
                     qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
        } else if (mode != 0) {
            // The long exposure grows with every paint: both paint alike.
            render(*m_plain);
        }
        // A second paint of the same frame changes nothing either.
        if (frame % 50 == 0) {
            const QString diff = imageDifference(render(*m_cached), render(*m_plain));
            QVERIFY2(diff.isEmpty(),
                     qPrintable(QStringLiteral("repaint %1: %2").arg(frame).arg(diff)));
        }
    }

    // A new size lays out and draws everything again, alike.
    both([](RoadObjectsWidget &w) { w.resize(kCacheWidth + 17, kCacheHeight - 9); });
    QTRY_COMPARE(m_cached->size(), QSize(kCacheWidth + 17, kCacheHeight - 9));
    QTRY_COMPARE(m_plain->size(), QSize(kCacheWidth + 17, kCacheHeight - 9));
    for (int frame = 0; frame < 20; ++frame) {
        time = time.addMSecs(kFrameMs);
        const QList<RoadObject> objects = traffic.step(time);
        const QVector<quint8> order = drawOrder(objects);
        both([&](RoadObjectsWidget &w) {
            w.startFilling();
            w.setFrameDateTimeUtc(time);
            for (const RoadObject &object : objects)
                w.addObject(object);
            w.finishFilling(order);
        });
        const QImage cached = render(*m_cached);
        const QString diff = imageDifference(cached, render(*m_plain));
        QVERIFY2(diff.isEmpty(),
                 qPrintable(QStringLiteral("resized, frame %1: %2").arg(frame).arg(diff)));
    }
}

void tst_SchemePaintCache::layerRedrawsOnlyChanges()
{
    setUpPair(false);
    both([](RoadObjectsWidget &w) {
        w.setShowCurrentTracks(true);
        w.setTracksDisplayMode(0);
        w.showRadarState(2);
    });
    // Two objects far apart, each a step further at every frame.
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    const auto frame = [&](int step) {
        time = time.addMSecs(kFrameMs);
        const QList<RoadObject> objects{ RoadObject(1, 5, 0, 10 + step * 0.25, -2, 4, time),
                                         RoadObject(2, 5, 0, 60 + step * 0.25, 2, 4, time) };
        both([&](RoadObjectsWidget &w) {
            w.startFilling();
            w.setFrameDateTimeUtc(time);
            for (const RoadObject &object : objects)
                w.addObject(object);
            w.finishFilling(drawOrder(objects));
        });
    };
    for (int step = 0; step < 10; ++step) {
        frame(step);
        render(*m_cached);
    }
    frame(10);
    const QImage cached = render(*m_cached);
    QVERIFY(imageDifference(cached, render(*m_plain)).isEmpty());

    // Only the squares about the two tracks' ends were drawn again.
    const QVector<QRect> painted = m_cached->tracksRepainted();
    QVERIFY(!painted.isEmpty());
    int area = 0;
    for (const QRect &rect : painted)
        area += rect.width() * rect.height();
    constexpr int tile = 16;
    QVERIFY2(area <= 8 * tile * tile, qPrintable(QString::number(area)));

    // A repaint without a new frame draws nothing again.
    render(*m_cached);
    QVERIFY(m_cached->tracksRepainted().isEmpty());

    // A setting beneath the tracks draws the whole picture.
    both([](RoadObjectsWidget &w) { w.setShowSightLine(true); });
    const QImage withSight = render(*m_cached);
    QCOMPARE(m_cached->tracksRepainted(), QVector<QRect>{ m_cached->rect() });
    QVERIFY(imageDifference(withSight, render(*m_plain)).isEmpty());
}

void tst_SchemePaintCache::objectPicturesAsDrawn_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("keepAspectRatio");
    QTest::addColumn<double>("azimuth");
    QTest::newRow("horizontal") << false << true << 0.0;
    QTest::newRow("vertical") << true << true << 0.0;
    QTest::newRow("vertical, stretched") << true << false << 0.0;
    // The radar's marker turned by its azimuth.
    QTest::newRow("horizontal, radar turned") << false << true << 23.5;
    QTest::newRow("vertical, radar turned") << true << true << -40.0;
}

// The objects copied from their pictures look as drawn straight onto the
// scheme: the same pixels but for the rounding (a few levels of 255) where
// anti-aliased edges of a picture's layers meet; and a new font draws new
// pictures.
void tst_SchemePaintCache::objectPicturesAsDrawn()
{
    QFETCH(bool, vertical);
    QFETCH(bool, keepAspectRatio);
    QFETCH(double, azimuth);

    setUpPair(vertical);
    m_plain->setPaintCacheEnabled(true);
    m_plain->setObjectSpritesEnabled(false);
    both([&](RoadObjectsWidget &w) {
        w.showPosition(RadarPosition(0, 0, 5, azimuth, 0, 0, true));
        w.setKeepAspectRatio(keepAspectRatio);
        w.setPaintObjects(true);
        w.setShowCurrentTracks(true);
        w.setShowPolygonStats(false);
        w.showRadarState(2);
    });

    Traffic traffic(0xface, 40);
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    int differing = 0;
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 30) {
            both([](RoadObjectsWidget &w) {
                QFont font = w.font();
                font.setPixelSize(font.pixelSize() + 3);
                w.setFont(font);
            });
        }
        time = time.addMSecs(kFrameMs);
        const QList<RoadObject> objects = traffic.step(time);
        both([&](RoadObjectsWidget &w) {
            feedFrame(w, time, objects);
            w.finishFilling(drawOrder(objects));
        });
        const QImage copied = render(*m_cached);
        const QImage drawn = render(*m_plain);
        const QPair<int, int> diff = channelDifference(drawn, copied);
        QVERIFY2(diff.first <= 4,
                 qPrintable(QStringLiteral("frame %1: a channel differs by %2")
                                    .arg(frame)
                                    .arg(diff.first)));
        differing += diff.second;
    }
    QVERIFY(m_cached->objectSprites().count() > 0);
    // Only edge pixels differ: far fewer than the objects cover.
    QVERIFY2(differing < 60 * kCacheWidth * kCacheHeight / 100,
             qPrintable(QString::number(differing)));
}

void tst_SchemePaintCache::keptPictureBounds_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QVector<QPoint>>("shown");
    QTest::addColumn<QRect>("expected");

    // In a picture of 9 x 7 pixels: the pixels of area that show.
    const QRect whole(0, 0, 9, 7);
    QTest::newRow("nothing shows") << whole << QVector<QPoint>() << QRect();
    QTest::newRow("one pixel") << whole << QVector<QPoint>{ { 4, 3 } } << QRect(4, 3, 1, 1);
    QTest::newRow("the corners") << whole
                                 << QVector<QPoint>{ { 0, 0 }, { 8, 0 }, { 0, 6 }, { 8, 6 } }
                                 << whole;
    QTest::newRow("a slanted line")
            << whole << QVector<QPoint>{ { 2, 5 }, { 3, 4 }, { 4, 3 }, { 5, 2 } } << QRect(2, 2, 4, 4);
    QTest::newRow("the last row and column")
            << whole << QVector<QPoint>{ { 8, 1 }, { 3, 6 } } << QRect(3, 1, 6, 6);
    // What lies outside the area does not count.
    QTest::newRow("part of the picture")
            << QRect(2, 1, 5, 4) << QVector<QPoint>{ { 0, 0 }, { 3, 2 }, { 8, 6 }, { 6, 4 } }
            << QRect(3, 2, 4, 3);
    QTest::newRow("only outside the area")
            << QRect(2, 1, 5, 4) << QVector<QPoint>{ { 1, 1 }, { 7, 6 } } << QRect();
    QTest::newRow("an area beyond the picture")
            << QRect(-3, 4, 20, 10) << QVector<QPoint>{ { 0, 3 }, { 1, 4 }, { 8, 6 } }
            << QRect(1, 4, 8, 3);
}

// A kept picture keeps the rectangle of its pixels that are not fully
// transparent, faint ones too.
void tst_SchemePaintCache::keptPictureBounds()
{
    QFETCH(QRect, area);
    QFETCH(QVector<QPoint>, shown);
    QFETCH(QRect, expected);

    QImage image(9, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (const QPoint &point : shown)
        image.setPixel(point, qRgba(0, 0, 0, 1));
    QCOMPARE(ObjectSprites::shownBounds(image, area), expected);
}

void tst_SchemePaintCache::framesRepaintWhatChanged_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("extras");
    QTest::addColumn<double>("pace");
    QTest::newRow("horizontal") << false << false << 1.0;
    QTest::newRow("vertical, grown raw points, sight and averages") << true << true << 1.0;
    // Most objects keep their pictures from frame to frame; the repaints
    // leave them on the screen where nothing else changes.
    QTest::newRow("slow traffic") << false << false << 0.05;
    QTest::newRow("slow traffic, vertical, with extras") << true << true << 0.05;
}

// A frame repaints only where it changes the picture: what the screen shows
// after the repaints of the frames (the window's backing store) is at every
// frame what a repaint of the whole scheme draws.
void tst_SchemePaintCache::framesRepaintWhatChanged()
{
    QFETCH(bool, vertical);
    QFETCH(bool, extras);
    QFETCH(double, pace);

    setUpPair(vertical);
    m_plain.reset();
    RoadObjectsWidget &w = *m_cached;
    w.setPaintObjects(true);
    w.setShowCurrentTracks(true);
    w.setRawObjectsGrowth(extras ? 60 : 0);
    w.setShowSightLine(extras);
    w.setShowSightArea(extras);
    w.setShowAverageTracks(extras);
    w.setShowPolygonStats(true);
    w.showRadarState(2);
    w.showPosition(RadarPosition(0, -4, 6, 2, 0, 0, true));
    w.showPolygonUsage(0x01);
    w.showPolygonPointParam(0, 0, 20);
    w.showPolygonPointParam(0, 2, 35);
    w.showPolygonPointParam(0, 9, -3.5);
    w.showPolygonPointParam(0, 11, 3.5);

    QVector<QRegion> painted;
    PaintRegions spy(&painted);
    w.installEventFilter(&spy);
    const QImage::Format format = shownOnScreen(w).format();

    Traffic traffic(0xbeef, 40, pace);
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    int partial = 0;
    for (int frame = 0; frame < 120; ++frame) {
        time = time.addMSecs(kFrameMs);
        const QList<RoadObject> objects = traffic.step(time);
        feedFrame(w, time, objects, traffic.raw(time));
        w.setPolygonStats(PolygonStats(0, { 3, ushort(120 + frame), 14.2 }, { 2, 98, 16.7 }, time));
        w.finishFilling(drawOrder(objects));
        if (frame == 60)
            w.showPolygonPointParam(0, 2, 40);
        painted.clear();
        const QImage shown = shownOnScreen(w);
        QVERIFY(!painted.isEmpty());
        if (painted.constFirst() != QRegion(w.rect()))
            ++partial;
        const QString diff = imageDifference(shown, drawnWhole(w, format));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
    }
    // Most frames repaint a part of the scheme only.
    QVERIFY2(partial > 100, qPrintable(QString::number(partial)));
}

// Objects that keep their pictures but change their order, or their ids at
// a place in the order, are drawn again: overlapping, the one on top
// changes.
void tst_SchemePaintCache::standingObjectsChangeOrder()
{
    setUpShown();
    RoadObjectsWidget &w = *m_cached;
    const QImage::Format format = shownOnScreen(w).format();

    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    const RoadObject first(3, 5.0, 0.0, 40.0, -1.0, 4.5, time);
    const RoadObject second(8, 5.0, 0.0, 40.4, -1.2, 4.5, time);
    const RoadObject third(9, 5.0, 0.0, 40.4, -1.2, 4.5, time);
    const QVector<QList<RoadObject>> frames{ { first, second }, { first, second },
                                             { second, first }, { first, second },
                                             { first, third },  { third, first } };
    for (int frame = 0; frame < frames.size(); ++frame) {
        time = time.addMSecs(kFrameMs);
        feedFrame(w, time, frames.at(frame));
        QVector<quint8> order;
        for (const RoadObject &object : frames.at(frame))
            order.append(object.id);
        w.finishFilling(order);
        const QImage shown = shownOnScreen(w);
        const QString diff = imageDifference(shown, drawnWhole(w, format));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
    }
}

// A polygon's use or bounds, read from the radar while no frame comes, show
// on the screen at once, over the tracks and objects as they stand.
void tst_SchemePaintCache::polygonChangesShowAtOnce()
{
    setUpShown();
    RoadObjectsWidget &w = *m_cached;
    const QImage::Format format = shownOnScreen(w).format();

    Traffic traffic(0x5eed, 24, 1.0);
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    for (int frame = 0; frame < 20; ++frame) {
        time = time.addMSecs(kFrameMs);
        const QList<RoadObject> objects = traffic.step(time);
        feedFrame(w, time, objects);
        w.finishFilling(drawOrder(objects));
    }
    QImage before = shownOnScreen(w);
    const std::function<void()> changes[] = {
        [&w]() {
            w.showPolygonPointParam(1, 0, 30);
            w.showPolygonPointParam(1, 2, 45);
            w.showPolygonPointParam(1, 9, -3.5);
            w.showPolygonPointParam(1, 11, 3.5);
        },
        [&w]() { w.showPolygonUsage(0x02); },
        [&w]() { w.showPolygonPointParam(1, 2, 60); },
        [&w]() { w.showPolygonUsage(0x00); },
    };
    for (int i = 0; i < int(std::size(changes)); ++i) {
        changes[i]();
        const QImage shown = shownOnScreen(w);
        QVERIFY2(shown != before, qPrintable(QStringLiteral("change %1 not shown").arg(i)));
        const QString diff = imageDifference(shown, drawnWhole(w, format));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("change %1: %2").arg(i).arg(diff)));
        before = shown;
    }
}

namespace {

// The texts of the speed labels and the ids: speeds of both signs with one
// decimal, with and without an id in front, the ids alone, and texts that
// drawText() does not lay out as one line.
QStringList schemeTexts()
{
    QStringList texts;
    for (int tenths = -1500; tenths <= 2500; tenths += 37) {
        const QString speed = QStringLiteral("%1 km/h").arg(tenths / 10.0, 0, 'f', 1);
        texts << speed << QStringLiteral("[%1] ").arg(tenths % 64 < 0 ? -tenths % 64 : tenths % 64)
                        + speed;
    }
    for (int id = 0; id < 64; ++id)
        texts << QString::number(id);
    // Spaces at either end, and translations that run right to left.
    texts << QStringLiteral(" 5.0 km/h ") << QStringLiteral("36.0 \u05E7\u05DE\u05F4\u05E9")
          << QStringLiteral("\u0663\u0666\u066B\u0660 \u0643\u0645/\u0633");
    texts << QString() << QStringLiteral("12\n34 km/h") << QStringLiteral("\t5.0 km/h")
          << QStringLiteral("1%1 2").arg(QChar(QChar::LineSeparator))
          << QStringLiteral("[63] 1234567.9 km/h and more than the box holds");
    return texts;
}

QImage textBackground(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 11) & 0xff, ((x + y) * 5) & 0xff));
    }
    return image;
}

} // namespace

void tst_SchemePaintCache::keptTextsAsDrawn_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<double>("degrees");

    const int labelHorizontal = Qt::AlignHCenter | Qt::AlignTop;
    const int labelVertical = Qt::AlignLeft | Qt::AlignVCenter;
    const int id = Qt::AlignHCenter | Qt::AlignVCenter;
    // The speed labels' boxes of both directions, and boxes of objects.
    QTest::newRow("label, horizontal") << 12 << true << labelHorizontal << QRect(-48, 0, 96, 48) << 0.0;
    QTest::newRow("label, vertical") << 12 << true << labelVertical << QRect(0, -24, 96, 48) << 0.0;
    QTest::newRow("label, larger font") << 15 << true << labelHorizontal << QRect(-48, 0, 96, 48) << 0.0;
    QTest::newRow("label, normal weight") << 12 << false << labelVertical << QRect(0, -24, 96, 48) << 0.0;
    QTest::newRow("id, along the road") << 12 << true << id << QRect(0, -8, 36, 16) << 0.0;
    QTest::newRow("id, turned") << 12 << true << id << QRect(0, -8, 36, 16) << -7.3;
    QTest::newRow("id, turned back") << 12 << true << id << QRect(-8, -40, 16, 38) << 183.25;
    QTest::newRow("id, turned, odd box") << 15 << true << id << QRect(0, -9, 27, 17) << 61.9;
}

// A text drawn from its kept layout takes the pixels that drawText() gives
// it in its box, in the same painter state; a text drawText() lays out
// otherwise is drawn by drawText() itself.
void tst_SchemePaintCache::keptTextsAsDrawn()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(int, alignment);
    QFETCH(QRect, box);
    QFETCH(double, degrees);

    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    const QImage background = textBackground(QSize(240, 160));
    TextLayouts texts;
    int laidOut = 0;
    for (const QString &string : schemeTexts()) {
        const TextLayouts::Text &text = texts.text(string, box, alignment, font);
        QCOMPARE(text.bounds, QFontMetrics(font).boundingRect(box, alignment, string));
        if (text.layout)
            ++laidOut;
        QImage expected = background;
        QImage actual = background;
        for (QImage *image : { &expected, &actual }) {
            QPainter painter(image);
            painter.setFont(font);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.translate(117, 63);
            painter.rotate(degrees);
            painter.setPen(QPen(QColor(250, 240, 10), 1));
            if (image == &expected)
                painter.drawText(text.bounds, alignment, string);
            else
                TextLayouts::draw(painter, text, string, alignment);
        }
        const QString diff = imageDifference(actual, expected);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("\"%1\": %2").arg(string, diff)));
    }
    // Every text of one line is drawn from its layout.
    QCOMPARE(laidOut, schemeTexts().size() - 3);
    QCOMPARE(texts.count(), schemeTexts().size());
    // Another font lays the texts out again.
    font.setPixelSize(pixelSize + 1);
    QCOMPARE(texts.text(schemeTexts().first(), box, alignment, font).bounds,
             QFontMetrics(font).boundingRect(box, alignment, schemeTexts().first()));
    QCOMPARE(texts.count(), 1);
}

void tst_SchemePaintCache::speedLabelsAsDrawn_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<double>("scale");
    QTest::newRow("horizontal") << int(Qt::AlignHCenter | Qt::AlignTop) << QRect(-48, 0, 96, 48) << 1.0;
    QTest::newRow("vertical") << int(Qt::AlignLeft | Qt::AlignVCenter) << QRect(0, -24, 96, 48) << 1.0;
    // A high-density screen's painter draws the labels where they stand.
    QTest::newRow("scaled painter") << int(Qt::AlignHCenter | Qt::AlignTop) << QRect(-48, 0, 96, 48)
                                    << 2.0;
}

// A speed label copied from its picture, composed of its frame's kept
// picture and its text's layout, is its picture drawn afresh with the
// painter's own drawing of the frame and the text, pixel for pixel, over
// any pixels beneath.
void tst_SchemePaintCache::speedLabelsAsDrawn()
{
    QFETCH(int, alignment);
    QFETCH(QRect, box);
    QFETCH(double, scale);

    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    const QImage background = textBackground(QSize(400, 200));
    TextLayouts texts;
    SpeedLabels labels;
    int index = 0;
    for (const QString &string : schemeTexts()) {
        const QColor color = QColor::fromHsv((index * 37) % 360, 255, 255);
        const QPoint anchor(60 + (index * 53) % 200, 30 + (index * 29) % 100);
        ++index;
        QImage expected = background;
        QImage actual = background;
        QRect drawn;
        for (QImage *image : { &expected, &actual }) {
            QPainter painter(image);
            painter.setFont(font);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.scale(scale, scale);
            const SpeedLabels::Shape shape = SpeedLabels::shapeOf(
                    QFontMetrics(font).boundingRect(box, alignment, string));
            if (image == &actual) {
                drawn = labels.draw(painter, anchor, texts.text(string, box, alignment, font),
                                    string, alignment, color);
                QCOMPARE(drawn, shape.area.translated(anchor));
            } else if (scale == 1.0) {
                painter.drawImage(anchor + shape.area.topLeft(),
                                  SpeedLabels::drawnPicture(painter, shape, string, alignment,
                                                            color));
            } else {
                painter.translate(anchor);
                SpeedLabels::drawLabel(painter, shape, string, alignment, color);
            }
        }
        const QString diff = imageDifference(actual, expected);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("\"%1\": %2").arg(string, diff)));
        // Nothing lies outside the area said to be drawn.
        if (scale == 1.0) {
            QImage outside = actual;
            QPainter(&outside).drawImage(drawn.topLeft(), background, drawn);
            QVERIFY2(outside == background, qPrintable(string));
        }
    }
}

void tst_SchemePaintCache::cacheStaleByNotice_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("drawnAgain");

    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("the tracks") << QStringLiteral("tracks") << false;
    QTest::newRow("the objects") << QStringLiteral("objects") << false;
    QTest::newRow("the underlay") << QStringLiteral("underlay") << true;
    QTest::newRow("the size") << QStringLiteral("size") << true;
    QTest::newRow("the format") << QStringLiteral("format") << true;
    QTest::newRow("switched off and on") << QStringLiteral("enabled") << true;
}

// The paint cache draws its underlay again only after a notice of a change
// of it (or for another size or pixel format), and then the whole frame
// picture shows the underlay as drawn now; otherwise a frame picture is
// brought up to date without drawing anything again.
void tst_SchemePaintCache::cacheStaleByNotice()
{
    QFETCH(QString, change);
    QFETCH(bool, drawnAgain);

    SchemePaintCache cache;
    cache.setFormat(QImage::Format_RGB32);
    const SchemeTracks tracks;
    const QVector<quint8> order;
    const SchemePaintCache::TrackSource source{ order, tracks,
                                                [](quint8) { return qRgb(255, 0, 0); } };
    int drawings = 0;
    QColor underlay(Qt::darkGreen);
    const auto drawUnderlay = [&](QPainter &painter) {
        ++drawings;
        painter.fillRect(QRect(0, 0, painter.device()->width(), painter.device()->height()),
                         underlay);
    };
    int trackDrawings = 0;
    const auto drawTracks = [&](QPainter &) { ++trackDrawings; };

    QSize size(64, 48);
    QVERIFY(cache.prepare(size, drawUnderlay, source));
    cache.updateFramePicture(drawTracks);
    QCOMPARE(drawings, 1);
    QCOMPARE(cache.tracksRepainted(), QVector<QRect>{ QRect(QPoint(0, 0), size) });
    QCOMPARE(cache.framePicture().pixelColor(10, 10), underlay);

    underlay = Qt::darkBlue;
    if (change == QLatin1String("tracks"))
        cache.invalidate(SchemePaintCache::Tracks);
    else if (change == QLatin1String("objects"))
        cache.invalidate(SchemePaintCache::Objects);
    else if (change == QLatin1String("underlay"))
        cache.invalidate(SchemePaintCache::Underlay);
    else if (change == QLatin1String("size"))
        size = QSize(80, 40);
    else if (change == QLatin1String("format"))
        cache.setFormat(QImage::Format_ARGB32_Premultiplied);
    else if (change == QLatin1String("enabled")) {
        cache.setEnabled(false);
        cache.setEnabled(true);
    }
    QCOMPARE(cache.prepare(size, drawUnderlay, source), drawnAgain);
    cache.updateFramePicture(drawTracks);
    QCOMPARE(drawings, drawnAgain ? 2 : 1);
    QCOMPARE(cache.framePicture().size(), size);
    QCOMPARE(cache.framePicture().format(), cache.format());
    QCOMPARE(cache.framePicture().pixelColor(10, 10),
             drawnAgain ? QColor(Qt::darkBlue) : QColor(Qt::darkGreen));
    QCOMPARE(cache.tracksRepainted().isEmpty(), !drawnAgain);

    // Nothing changed since: nothing is drawn again, however often.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!cache.prepare(size, drawUnderlay, source));
        cache.updateFramePicture(drawTracks);
    }
    QCOMPARE(drawings, drawnAgain ? 2 : 1);
    QVERIFY(cache.tracksRepainted().isEmpty());
    // The layer shows the tracks (none here): they are never drawn whole.
    QCOMPARE(trackDrawings, 0);
}

// The frame's objects, worked out when the frame comes, are given to its
// repaints until a notice of a change of the objects, and only in the font
// they were worked out in.
void tst_SchemePaintCache::frameObjectsStaleByNotice()
{
    SchemePaintCache cache;
    QFont font;
    font.setPixelSize(12);
    QFont larger = font;
    larger.setPixelSize(15);
    QVERIFY(!cache.frameObjects(font));

    SchemePaintCache::ShownObject object;
    object.id = 7;
    object.boxArea = QRect(10, 20, 30, 12);
    cache.setFrameObjects({ object }, font);
    QVERIFY(cache.frameObjects(font));
    QCOMPARE(cache.frameObjects(font)->size(), 1);
    QCOMPARE(cache.frameObjects(font)->first().boxArea, object.boxArea);
    QVERIFY(!cache.frameObjects(larger));

    // Notices of other layers leave them.
    cache.invalidate(SchemePaintCache::Tracks | SchemePaintCache::Underlay);
    QVERIFY(cache.frameObjects(font));
    cache.invalidate(SchemePaintCache::Objects);
    QVERIFY(!cache.frameObjects(font));
    cache.setFrameObjects({}, larger);
    QVERIFY(cache.frameObjects(larger));
    QVERIFY(cache.frameObjects(larger)->isEmpty());
}

QTEST_MAIN(tst_SchemePaintCache)
#include "tst_schemepaintcache.moc"
