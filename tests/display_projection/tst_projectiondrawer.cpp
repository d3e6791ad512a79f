// The camera projection: the model and its validity, the mapping both ways,
// the camera document, the video-delay queue, tracks, labels and painting.

#include "imagedifference.h"
#include "projectiondrawer.h"

#include "connectwarnings.h"
#include "ivexor17client.h"
#include "objectpalettes.h"
#include "roadbuilder.h"
#include "testdocuments.h"

#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Tests for ProjectionDrawer, which maps road coordinates in metres to picture pixels through a
// camera model built from a camera document (setXoltConfig) and the radar's mounting
// (showPosition). A Fixture owns a picture, a fake clock and a drawer. Its ready() enables the
// drawer, marks the radar as working and applies the document and the mounting. Its frame() feeds
// one frame through the startFilling, setFrameDateTimeUtc, addObject, finishFilling sequence. The
// tests check the model's validity limits and its worked values, that the two mappings invert each
// other, how document values are read, the video-delay queue, track bookkeeping, label text, road
// layers remapped to the screen, and that the cached painting gives the same pixels as painting
// every shape anew.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Degrees to radians; the model's fields are in radians while the helpers take degrees.
constexpr double kDeg = 3.141592653589793 / 180.0;

// A camera 6 m above the road looking 10 degrees down along +X with a 40
// degree view: wide enough to see the whole default road.
QJsonObject camera(double viewAngle = 40.0, int delay = 0)
{
    // With z_offset 0 the camera's height equals the radar height passed to mounting(). A delay of
    // 0 makes each frame due at the next frame end.
    return QJsonObject{ { "z_offset", 0.0 },
                        { "horizontal_view_angle", viewAngle },
                        { "video_delay", delay } };
}

RadarPosition mounting(double height = 6.0, double altitudeDeg = 10.0, double azimuthDeg = 0.0,
                       double yOffset = 0.0)
{
    // The altitude here is the camera's downward tilt in degrees. The azimuth turns the sight
    // centre about the vertical.
    return RadarPosition(0.0, yOffset, height, azimuthDeg, altitudeDeg, 0.0, true);
}

RoadObject object(quint8 id, double x, double y, const QDateTime &time, double speedX = 10.0,
                  double length = 4.0)
{
    // Sideways speed is 0. The object's own update time is the given time, and trackRules relies
    // on that time to decide whether a point is added.
    return RoadObject(id, speedX, 0.0, x, y, length, time);
}

// A fake clock the drawer reads; tests move it.
struct FakeClock
{
    // A fixed start time, so that delay tests can step `now` by exact milliseconds.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    ProjectionDrawer::Clock clock()
    {
        // Captures this FakeClock by pointer, so the clock must outlive the drawer and must not be
        // copied after setClock.
        return [this] { return now; };
    }
};

// The members are declared as image, clock, drawer, so the picture exists before the drawer is
// built on it. The drawer holds the clock lambda bound to this Fixture's clock, so a Fixture is
// never copied.
class Fixture
{
public:
    // Format_ARGB32_Premultiplied matches the images the paint comparisons create, so pixel
    // colours compare directly.
    explicit Fixture(int width = kWidth, int height = kHeight)
        : image(width, height, QImage::Format_ARGB32_Premultiplied),
          drawer(&image)
    {
        // A transparent start lets the paint tests use alpha 0 to mean "nothing painted here".
        image.fill(Qt::transparent);
        // The drawer reads this fake time instead of the wall clock, and the delay tests move it.
        drawer.setClock(clock.clock());
    }

    // Enables the drawer, reports the radar as working, then applies the document and the
    // position. A model is valid only after all of these, and disabledIgnoresFrames and
    // radarNotReadyResets show that losing the enable flag or the working state clears what is
    // shown.
    void ready(const QJsonObject &doc = camera(), const RadarPosition &position = mounting())
    {
        drawer.setEnabled(true);
        drawer.showRadarState(IVexor17Client::RadarWorking);
        drawer.setXoltConfig(doc);
        drawer.showPosition(position);
    }

    // One frame of objects, all updated at the frame time.
    void frame(const QDateTime &time, const QList<RoadObject> &objects)
    {
        // Every frame is bracketed by startFilling and finishFilling. The frame time set here is
        // what the delay queue compares with the clock.
        drawer.startFilling();
        drawer.setFrameDateTimeUtc(time);
        // The draw order handed to finishFilling lists the ids in the order they were added.
        QVector<quint8> order;
        for (const RoadObject &o : objects) {
            drawer.addObject(o);
            order.append(o.id);
        }
        drawer.finishFilling(order);
    }

    QImage image;
    FakeClock clock;
    ProjectionDrawer drawer;
};

// Every layer's inputs: the default road, lane bounds of 20 marks for 9
// lanes, two average tracks; the window's translucent frame as underlay.
void fullScene(Fixture &f, RoadBuilder &builder)
{
    // Connected with string signatures, so a mismatch only shows up at run time. The QVERIFY makes
    // it fail here, and cleanup also fails on any ConnectWarnings output.
    QVERIFY(QObject::connect(&builder, SIGNAL(laneBorderLines(QList<QPolygonF>)), &f.drawer,
                             SLOT(setLaneBorderLines(QList<QPolygonF>))));
    QVERIFY(QObject::connect(&builder, SIGNAL(roadBorderLines(QList<QPolygonF>)), &f.drawer,
                             SLOT(setRoadBorderLines(QList<QPolygonF>))));
    QVERIFY(QObject::connect(&builder, SIGNAL(distanceLines(QMap<int, QPolygonF>)), &f.drawer,
                             SLOT(setDistanceLines(QMap<int, QPolygonF>))));
    QVERIFY(QObject::connect(&builder, SIGNAL(applyingRoadFinished()), &f.drawer,
                             SLOT(finishApplyingRoad())));
    // The underlay paints a translucent filled rectangle with a dashed yellow border. It stops 2
    // px short of the right and bottom edges.
    f.drawer.setUnderlay([&f](QPainter &painter) {
        painter.setBrush(QColor(255, 255, 255, 31));
        painter.setPen(QPen(QColor(255, 255, 0), 1, Qt::DashLine));
        painter.drawRect(QRect(QPoint(0, 0), QPoint(f.image.width() - 2, f.image.height() - 2)));
    });
    // The same camera as workedValues: 6 m up, 10 degrees down, 40 degree view. With this camera
    // the default road is in view.
    f.ready(camera(40.0), mounting(6.0, 10.0));
    builder.setRoadConfig(TestDocuments::defaultRoad());
    // Twenty marks of lane bounds, one per 5 m band as remappedLayers counts them.
    LanesBoundsData bounds(20);
    for (int mark = 0; mark < 20; ++mark) {
        for (int lane = 0; lane < 9; ++lane) {
            // Nine lanes of 3.5 m, starting at -15.75. They cover -15.75 to 15.75 m, so lane 4 is
            // centred on Y 0. Each bound is inset by 0.1 m from its lane's edges.
            const double y = -15.75 + lane * 3.5;
            bounds[mark].insert(lane, LaneBounds{ y + 0.1, y + 3.4 });
        }
    }
    f.drawer.setLanesBounds(bounds);
    QMap<int, QPolygonF> average;
    // Lanes -1 and 1 sit at Y -1.75 and +1.75. Each gets 20 points at X 2.5, 7.5, ..., 97.5 with a
    // sideways wobble of up to 0.2 m.
    for (const int lane : { -1, 1 }) {
        QPolygonF track;
        for (int bin = 0; bin < 20; ++bin)
            track.append(QPointF(bin * 5 + 2.5, lane * 1.75 + 0.2 * std::sin(bin)));
        average.insert(lane, track);
    }
    f.drawer.setAverageTracks(average);
}

// Frame `step` of a scene whose objects spread across the picture and past
// its edges (so that labels are cut by them), with raw points.
void sceneFrame(Fixture &f, int step)
{
    // Frames are 50 ms apart from the fixed clock time. The clock itself is not moved, so with the
    // zero delay from ready() each frame is shown at its own finishFilling.
    const QDateTime time = f.clock.now.addMSecs(50 * step);
    f.drawer.startFilling();
    f.drawer.setFrameDateTimeUtc(time);
    QVector<quint8> order;
    // Forty objects on a 10 by 4 grid: X runs from 12 to 93 m and Y rows start at -26, -13, 0 and
    // 13 m, with a small per-step drift and wobble. Even ids move away from the radar and odd ids
    // come towards it.
    for (int id = 0; id < 40; ++id) {
        const double x = 12.0 + (id % 10) * 9.0 + step * 0.3 * (id % 2 == 0 ? 1 : -1);
        const double y =
                -26.0 + (id / 10) * 13.0 + (id % 7) * 0.9 + 0.4 * std::sin(step * 0.3 + id);
        RoadObject o(quint8(id), id % 2 == 0 ? 12.0 : -9.5, 0.2, x, y, 2.0 + id % 9, time);
        // Every fourth id has no lane. The others take id % 9, so lanes 1 to 8 all appear and each
        // label text form is drawn.
        o.setLane(quint8(id % 4 == 0 ? RoadObject::kNoLane : id % 9));
        f.drawer.addObject(o);
        order.append(quint8(id));
    }
    // Objects whose labels the picture's edges cut.
    const int w = f.image.width();
    const int h = f.image.height();
    // Pixels left of the picture (-40, -25), near its right edge, just below its top and on its
    // bottom row. They put objects where the labels cross the borders, which
    // cachedPaintMatchesUncached then counts.
    const QPoint edges[] = { { -40, h / 2 },        { -25, h / 3 }, { w - 50, h / 2 },
                             { w - 12, 2 * h / 3 }, { w / 3, 12 },  { w / 2, h - 4 } };
    quint8 edgeId = 40;
    for (const QPoint &edge : edges) {
        QPointF road;
        // The pixel moves by step % 4 so the cut labels shift between frames. An object is added
        // only where the pixel maps to the ground. Ids 40 to 45 are consumed either way, so the
        // ids stay fixed.
        if (f.drawer.mapToGround(edge + QPoint(step % 4, 0), &road)) {
            f.drawer.addObject(RoadObject(edgeId, 8.0, 0.0, road.x(), road.y(), 4.0, time));
            order.append(edgeId);
        }
        ++edgeId;
    }
    // Sixty-four raw points from X 10 to 91.9 m, with Y swinging within ±12 m from step to step.
    for (int id = 0; id < 64; ++id) {
        RawRoadObject raw(quint8(id), 0, 0, 0, 0, time);
        raw.rangeX = 10 + id * 1.3;
        raw.rangeY = std::sin(id * 0.7 + step) * 12;
        f.drawer.addRawObject(raw);
    }
    f.drawer.finishFilling(order);
}

} // namespace

// Each slot group covers one area: model validity and values, the two mappings, document parsing,
// the delay queue, tracks, labels, remapped layers, radar state, and cached against uncached
// painting.
class tst_ProjectionDrawer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void validity_data();
    void validity();
    void flatCameraKeepsFarEdgeBelowHorizon();
    void workedValues();
    void groundInverseWithinPixel();
    void edgeMargin();
    void pointsBehindCameraAreInvisible();
    void nonFiniteInputs();
    void documentValues_data();
    void documentValues();
    void emptyDocumentGivesInvalidModel();
    void sightArea();
    void delayQueue();
    void delayQueueClockAhead();
    void delayQueueClockBehind();
    void delayQueueIsBounded();
    void disabledIgnoresFrames();
    void trackRules();
    void trackCap();
    void cameraChangeDropsHiddenTrackPoints();
    void labelText_data();
    void labelText();
    void remappedLayers();
    void radarNotReadyResets();
    void paintLayers();
    void cachedPaintMatchesUncached_data();
    void cachedPaintMatchesUncached();
    void staticLayersRedrawnOnlyOnChange();
    void longTracksMatchUncached();
};

// Installed once, so that every failing string-based connect in any test is recorded for cleanup
// to report.
void tst_ProjectionDrawer::initTestCase()
{
    ConnectWarnings::install();
}

void tst_ProjectionDrawer::cleanup()
{
    // Runs after every test function. Any recorded connect warning fails that test, and the
    // warnings are joined into the failure message.
    const QStringList warnings = ConnectWarnings::take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_ProjectionDrawer::validity_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pictureHeight");
    QTest::addColumn<bool>("valid");

    // The elevation limit is 0.001 rad expressed in degrees. Row "elevation 0.001 rad" sits 0.01 %
    // above it, so rounding cannot make it fall below.
    const double minAltDeg = 0.001 / kDeg;
    // The rows put the limits at 1 m of camera height, 0.001 rad of downward tilt and 64 px in
    // each direction. A camera looking up is invalid, and so is a 0 by 0 picture.
    QTest::newRow("reference") << 6.0 << 10.0 << kWidth << kHeight << true;
    QTest::newRow("camera 0.99 m") << 0.99 << 10.0 << kWidth << kHeight << false;
    QTest::newRow("camera 1 m") << 1.0 << 10.0 << kWidth << kHeight << true;
    QTest::newRow("elevation 0.0009 rad") << 6.0 << 0.0009 / kDeg << kWidth << kHeight << false;
    QTest::newRow("elevation 0.001 rad") << 6.0 << minAltDeg * 1.0001 << kWidth << kHeight << true;
    QTest::newRow("looking up") << 6.0 << -5.0 << kWidth << kHeight << false;
    QTest::newRow("63 px wide") << 6.0 << 10.0 << 63 << kHeight << false;
    QTest::newRow("64 px wide") << 6.0 << 10.0 << 64 << kHeight << true;
    QTest::newRow("63 px high") << 6.0 << 10.0 << kWidth << 63 << false;
    QTest::newRow("64 px high") << 6.0 << 10.0 << kWidth << 64 << true;
    QTest::newRow("empty picture") << 6.0 << 10.0 << 0 << 0 << false;
}

void tst_ProjectionDrawer::validity()
{
    QFETCH(double, height);
    QFETCH(double, altitude);
    QFETCH(int, width);
    QFETCH(int, pictureHeight);
    QFETCH(bool, valid);

    // The picture size comes from the row, so the 63 and 64 px rows test the drawer's own limits
    // on the picture's dimensions.
    Fixture f(width, pictureHeight);
    f.ready(camera(), mounting(height, altitude));
    QCOMPARE(f.drawer.isValid(), valid);
    // An invalid model maps nothing either way.
    QPointF road;
    QPoint screen;
    // Only invalid rows are probed: for them the bottom-centre pixel must not map to the ground,
    // and the point 30 m ahead must not map to the screen.
    if (!valid) {
        QVERIFY(!f.drawer.mapToGround(QPoint(width / 2, pictureHeight - 1), &road));
        QVERIFY(!f.drawer.mapToScreen(QPointF(30, 0), &screen));
    }
}

void tst_ProjectionDrawer::flatCameraKeepsFarEdgeBelowHorizon()
{
    // 40-degree view, 720/1280: half the vertical view is 11.57 degrees, more
    // than the 5-degree tilt, so the upper edge would look above the horizon.
    Fixture f;
    // A tilt of 5 degrees against about 11.57 degrees of half vertical view, so the upper view
    // edge points upward.
    f.ready(camera(), mounting(6.0, 5.0));
    QVERIFY(f.drawer.isValid());
    const ProjectionDrawer::CameraModel &m = f.drawer.camera();
    // The model must treat the upper edge as no higher than 0.001 rad below the horizon, the same
    // limit validity uses. Otherwise the far edge would be infinite or behind the camera.
    QVERIFY(m.camAlt - m.vHalf < 0.001);
    // The far edge is compared exactly against a fixed expression in the 6 m height. Changing how
    // the far edge is clamped changes this value.
    const double expectedFar = 6.0 / 0.0009999998333333417 * 0.9999995000000417 - m.groundDist;
    QCOMPARE(m.farEdge, expectedFar);
    // The top row lies above the horizon: no ground point there.
    QPointF road;
    QVERIFY(!f.drawer.mapToGround(QPoint(kWidth / 2, 0), &road));
    QVERIFY(f.drawer.mapToGround(QPoint(kWidth / 2, kHeight - 1), &road));
}

void tst_ProjectionDrawer::workedValues()
{
    Fixture f;
    f.ready(camera(40.0), mounting(6.0, 10.0));
    const ProjectionDrawer::CameraModel &m = f.drawer.camera();
    QVERIFY(m.valid);

    // Worked case: groundDist = 6 / tan 10° = 34.028 m. vHalf = atan(720/1280 · tan 20°) =
    // atan(0.2047) ≈ 11.57°. nearEdge = 6 / tan 21.57° − 34.03 ≈ 15.17 − 34.03 = −18.85 m.
    // hwCentre = 6 / sin 10° · tan 20° ≈ 34.55 · 0.364 ≈ 12.58 m.
    const double alt = 10 * kDeg;
    const double half = 20 * kDeg;
    const double groundDist = 6.0 / std::tan(alt);
    const double vHalf = std::atan(720.0 / 1280.0 * std::tan(half));
    const double nearEdge = 6.0 / std::tan(alt + vHalf) - groundDist;
    const double hwCentre = 6.0 / std::sin(alt) * std::tan(half);
    QVERIFY(qAbs(m.groundDist - 34.0277) < 1e-3);
    QVERIFY(qAbs(m.cx - groundDist) < 1e-9);
    QCOMPARE(m.cy, 0.0);
    QVERIFY(qAbs(m.vHalf - vHalf) < 1e-12);
    QVERIFY(qAbs(m.nearEdge - nearEdge) < 1e-9);
    QVERIFY(qAbs(m.hwCentre - hwCentre) < 1e-9);
    // The picture centre is (640, 360): half of 1280 by 720.
    QCOMPARE(m.wc, 640);
    QCOMPARE(m.hc, 360);

    QPoint p;
    // The sight centre is the picture centre.
    QVERIFY(f.drawer.mapToScreen(QPointF(groundDist, 0), &p));
    QCOMPARE(p, QPoint(640, 360));
    // The lower edge on the axis is the bottom row's lower border.
    QVERIFY(f.drawer.mapToScreen(QPointF(groundDist + nearEdge, 0), &p));
    // The near edge maps to row 720, one past the last row. The bottom border of the picture is
    // the near edge, not the centre of row 719.
    QCOMPARE(p, QPoint(640, 720));
    // Half the view's width at the sight centre reaches the side borders;
    // negative Y lies to the right.
    QVERIFY(f.drawer.mapToScreen(QPointF(groundDist, -hwCentre), &p));
    // Half the width to the right (negative Y) lands on column 1280, one past the last column,
    // just as the near edge lands on row 720.
    QCOMPARE(p, QPoint(1280, 360));
    QVERIFY(f.drawer.mapToScreen(QPointF(groundDist, hwCentre), &p));
    QCOMPARE(p, QPoint(0, 360));
    // Turned by the radar's azimuth, the sight centre turns with it.
    f.drawer.showPosition(mounting(6.0, 10.0, 30.0));
    // The sight centre moves around the radar's foot on a circle of radius groundDist.
    QVERIFY(qAbs(f.drawer.camera().cx - groundDist * std::cos(30 * kDeg)) < 1e-9);
    QVERIFY(qAbs(f.drawer.camera().cy - groundDist * std::sin(30 * kDeg)) < 1e-9);
}

void tst_ProjectionDrawer::groundInverseWithinPixel()
{
    Fixture f;
    // Tilt 12°, azimuth 7°, radar 3 m to the right: the inverse must hold off the axis and with a
    // turned camera too.
    f.ready(camera(40.0), mounting(6.0, 12.0, 7.0, -3.0));
    QVERIFY(f.drawer.isValid());
    // Rows from 200 down: at this tilt the upper rows would hit the ground far away, where a pixel
    // covers many metres. The test keeps to the rows where a round trip can come back within one
    // pixel.
    for (int y = 200; y < kHeight; y += 37) {
        for (int x = 0; x < kWidth; x += 91) {
            QPointF road;
            QVERIFY(f.drawer.mapToGround(QPoint(x, y), &road));
            QPoint back;
            QVERIFY2(f.drawer.mapToScreen(road, &back), qPrintable(QString("%1,%2").arg(x).arg(y)));
            // Allows one pixel either way, because both directions round to whole pixels.
            QVERIFY2(qAbs(back.x() - x) <= 1 && qAbs(back.y() - y) <= 1,
                     qPrintable(
                             QString("%1,%2 -> %3,%4").arg(x).arg(y).arg(back.x()).arg(back.y())));
        }
    }
}

void tst_ProjectionDrawer::edgeMargin()
{
    Fixture f;
    // At 20° tilt both edges are a finite distance away, so the margin can be checked at each end.
    f.ready(camera(40.0), mounting(6.0, 20.0));
    const ProjectionDrawer::CameraModel &m = f.drawer.camera();
    QVERIFY(m.valid);
    QPoint p;
    // Points up to 5 m beyond either view edge still map, to a pixel outside the picture. At 6 m
    // they are refused. The other tests use 5.5 m as that margin.
    QVERIFY(f.drawer.mapToScreen(QPointF(m.cx + m.nearEdge - 5.0, 0), &p));
    QVERIFY(p.y() > kHeight);
    QVERIFY(!f.drawer.mapToScreen(QPointF(m.cx + m.nearEdge - 6.0, 0), &p));
    QVERIFY(f.drawer.mapToScreen(QPointF(m.cx + m.farEdge + 5.0, 0), &p));
    QVERIFY(p.y() < 0);
    QVERIFY(!f.drawer.mapToScreen(QPointF(m.cx + m.farEdge + 6.0, 0), &p));
}

void tst_ProjectionDrawer::pointsBehindCameraAreInvisible()
{
    // Looking 75 degrees down with a 90-degree view: the lower picture edge
    // lies behind the camera's foot, and the ground there is on the picture.
    Fixture f;
    // 75° down with a 45° half view: vHalf = atan(0.5625 · tan 45°) ≈ 29.4°. The lower edge looks
    // 104.4° below the horizontal, past straight down. groundDist + nearEdge = 6 / tan 104.4° ≈
    // −1.54 m.
    f.ready(camera(90.0), mounting(6.0, 75.0));
    const ProjectionDrawer::CameraModel &m = f.drawer.camera();
    QVERIFY(m.valid);
    QVERIFY(m.nearEdge + m.groundDist < -1.0);
    QPoint p;
    QVERIFY(f.drawer.mapToScreen(QPointF(m.cx + m.nearEdge, 0), &p));
    // The lower edge maps to (640, 720) even though it lies behind the camera's foot.
    QCOMPARE(p, QPoint(kWidth / 2, kHeight));
    // Points around the foot at Y 0.5 must all land on the picture's rows: straight down is inside
    // this view.
    for (const double x : { m.camX - 1.0, m.camX - 0.5, m.camX, m.camX + 1.0 }) {
        QVERIFY2(f.drawer.mapToScreen(QPointF(x, 0.5), &p), qPrintable(QString::number(x)));
        QVERIFY(p.y() >= 0 && p.y() < kHeight);
    }
    // The bottom-centre pixel sees a point behind the foot, and that point
    // comes back to it.
    QPointF road;
    QVERIFY(f.drawer.mapToGround(QPoint(kWidth / 2, kHeight - 1), &road));
    QVERIFY(road.x() < m.camX - 1.0);
    QVERIFY(f.drawer.mapToScreen(road, &p));
    QVERIFY(qAbs(p.x() - kWidth / 2) <= 1 && qAbs(p.y() - (kHeight - 1)) <= 1);
    // The cursor read-out agrees with the projection across the lower rows.
    for (int x = 0; x < kWidth; x += 160) {
        QVERIFY(f.drawer.mapToGround(QPoint(x, kHeight - 1), &road));
        QVERIFY(f.drawer.mapToScreen(road, &p));
        QVERIFY(qAbs(p.x() - x) <= 1 && qAbs(p.y() - (kHeight - 1)) <= 1);
    }

    // A camera 1 m high with a 160-degree view: the margin below the lower
    // edge reaches behind the camera itself, where nothing is visible. The
    // plane of the picture meets the road camZ * tan(camAlt) behind the foot.
    f.drawer.setXoltConfig(camera(160.0));
    f.drawer.showPosition(mounting(1.0, 75.0));
    QVERIFY(m.valid);
    const double plane = m.camX - m.camZ * std::tan(m.camAlt);
    QVERIFY(plane - m.cx > m.nearEdge - 5.5);
    // 0.2 m in front of the plane still maps, below the picture. 0.2 m behind it is refused, on
    // the axis and off it.
    QVERIFY(f.drawer.mapToScreen(QPointF(plane + 0.2, 0), &p));
    QVERIFY(p.y() > kHeight);
    QVERIFY(!f.drawer.mapToScreen(QPointF(plane - 0.2, 0), &p));
    QVERIFY(!f.drawer.mapToScreen(QPointF(plane - 0.2, 0.5), &p));
}

void tst_ProjectionDrawer::nonFiniteInputs()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Fixture f;
    f.ready();
    QVERIFY(f.drawer.isValid());
    QPoint p;
    // NaN, infinite and huge road coordinates are refused, with no pixel computed from them.
    QVERIFY(!f.drawer.mapToScreen(QPointF(nan, 0), &p));
    QVERIFY(!f.drawer.mapToScreen(QPointF(30, inf), &p));
    QVERIFY(!f.drawer.mapToScreen(QPointF(30, 1e300), &p));

    // A NaN or infinite height, a NaN first mounting value or an infinite azimuth each make the
    // model invalid.
    f.drawer.showPosition(RadarPosition(0, 0, nan, 0, 10, 0, true));
    QVERIFY(!f.drawer.isValid());
    f.drawer.showPosition(RadarPosition(0, 0, inf, 0, 10, 0, true));
    QVERIFY(!f.drawer.isValid());
    f.drawer.showPosition(RadarPosition(nan, 0, 6, 0, 10, 0, true));
    QVERIFY(!f.drawer.isValid());
    f.drawer.showPosition(RadarPosition(0, 0, 6, inf, 10, 0, true));
    QVERIFY(!f.drawer.isValid());
    // Frames and painting survive it.
    f.frame(f.clock.now, { object(1, 30, 0, f.clock.now) });
    QPainter painter(&f.image);
    f.drawer.paint(painter);
}

void tst_ProjectionDrawer::documentValues_data()
{
    QTest::addColumn<QJsonObject>("doc");
    QTest::addColumn<double>("halfAngleDeg");
    QTest::addColumn<int>("delay");
    QTest::addColumn<double>("camZ");
    QTest::addColumn<bool>("valid");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();
    // A document holding every key with value 0: the view angle is 0, so the model is invalid even
    // at a valid height.
    const QJsonObject allZero{ { "x_offset", 0 },
                               { "y_offset", 0 },
                               { "z_offset", 0 },
                               { "azimuth_misalignment", 0 },
                               { "altitude_misalignment", 0 },
                               { "horizontal_view_angle", 0 },
                               { "video_delay", 0 } };
    // Radar height 6 m: camZ is 6 plus the document's Z offset. The values
    // are taken as they are; the editor's ranges play no part.
    QTest::newRow("editor default") << TestDocuments::defaultCamera() << 6.0 << 0 << 6.1 << true;
    QTest::newRow("all zero") << allZero << 0.0 << 0 << 6.0 << false;
    // The half view angle is half the document's horizontal angle. The 0.2 and 0.1 rows put the
    // smallest accepted half angle above 0.05° and no higher than 0.1°.
    QTest::newRow("view angle 120")
            << QJsonObject{ { "horizontal_view_angle", 120 } } << 60.0 << 0 << 6.0 << true;
    QTest::newRow("view angle 0.2")
            << QJsonObject{ { "horizontal_view_angle", 0.2 } } << 0.1 << 0 << 6.0 << true;
    QTest::newRow("view angle 0.1")
            << QJsonObject{ { "horizontal_view_angle", 0.1 } } << 0.05 << 0 << 6.0 << false;
    // Text, a boolean and infinity are not read as an angle. The half angle is 0 and the model is
    // invalid.
    QTest::newRow("view angle text")
            << QJsonObject{ { "horizontal_view_angle", "wide" } } << 0.0 << 0 << 6.0 << false;
    QTest::newRow("view angle true")
            << QJsonObject{ { "horizontal_view_angle", true } } << 0.0 << 0 << 6.0 << false;
    QTest::newRow("view angle not finite")
            << QJsonObject{ { "horizontal_view_angle", inf } } << 0.0 << 0 << 6.0 << false;
    QTest::newRow("z offset 2.5") << QJsonObject{ { "z_offset", 2.5 },
                                                  { "horizontal_view_angle", 20 } }
                                  << 10.0 << 0 << 8.5 << true;
    // −5.5 m brings the camera to 0.5 m, below the 1 m limit, so the model is invalid.
    QTest::newRow("z offset -5.5") << QJsonObject{ { "z_offset", -5.5 },
                                                   { "horizontal_view_angle", 20 } }
                                   << 10.0 << 0 << 0.5 << false;
    // An array or NaN Z offset counts as 0, and the model stays valid.
    QTest::newRow("z offset array") << QJsonObject{ { "z_offset", QJsonArray{ 1 } },
                                                    { "horizontal_view_angle", 20 } }
                                    << 10.0 << 0 << 6.0 << true;
    QTest::newRow("z offset not a number") << QJsonObject{ { "z_offset", nan },
                                                           { "horizontal_view_angle", 20 } }
                                           << 10.0 << 0 << 6.0 << true;
    // The delay rows have no view angle, so the model is invalid in all of them. Only the delay
    // value is being tested.
    QTest::newRow("delay 100000")
            << QJsonObject{ { "video_delay", 100000 } } << 0.0 << 100000 << 6.0 << false;
    QTest::newRow("delay -5") << QJsonObject{ { "video_delay", -5 } } << 0.0 << -5 << 6.0 << false;
    // Fractional delays go toward zero: 12.6 becomes 12 and −12.6 becomes −12. Out-of-range values
    // clamp to the int limits, and non-finite values or text give 0.
    QTest::newRow("delay 12.6")
            << QJsonObject{ { "video_delay", 12.6 } } << 0.0 << 12 << 6.0 << false;
    QTest::newRow("delay -12.6")
            << QJsonObject{ { "video_delay", -12.6 } } << 0.0 << -12 << 6.0 << false;
    QTest::newRow("delay text")
            << QJsonObject{ { "video_delay", "1000" } } << 0.0 << 0 << 6.0 << false;
    QTest::newRow("delay 1e300")
            << QJsonObject{ { "video_delay", 1e300 } } << 0.0 << intMax << 6.0 << false;
    QTest::newRow("delay -1e300")
            << QJsonObject{ { "video_delay", -1e300 } } << 0.0 << intMin << 6.0 << false;
    QTest::newRow("delay not finite")
            << QJsonObject{ { "video_delay", -inf } } << 0.0 << 0 << 6.0 << false;
}

void tst_ProjectionDrawer::documentValues()
{
    QFETCH(QJsonObject, doc);
    QFETCH(double, halfAngleDeg);
    QFETCH(int, delay);
    QFETCH(double, camZ);
    QFETCH(bool, valid);

    Fixture f;
    f.ready(doc, mounting(6.0, 10.0));
    // halfViewAngle is in radians; the row gives degrees.
    QVERIFY(qAbs(f.drawer.halfViewAngle() - halfAngleDeg * kDeg) < 1e-12);
    QCOMPARE(f.drawer.videoDelay(), delay);
    QVERIFY(qAbs(f.drawer.camera().camZ - camZ) < 1e-12);
    QCOMPARE(f.drawer.isValid(), valid);

    // Misalignments beyond the editor's 30 degrees are used as they are.
    f.drawer.setXoltConfig(QJsonObject{ { "azimuth_misalignment", 400 },
                                        { "altitude_misalignment", 35 },
                                        { "horizontal_view_angle", 20 } });
    QVERIFY(qAbs(f.drawer.camera().camAz - 400 * kDeg) < 1e-12);
    QVERIFY(qAbs(f.drawer.camera().camAlt - (10 + 35) * kDeg) < 1e-12);
    QVERIFY(f.drawer.isValid());
    // 10 − 90 = −80°: the camera looks up, so the model becomes invalid.
    f.drawer.setXoltConfig(QJsonObject{ { "altitude_misalignment", -90 },
                                        { "horizontal_view_angle", 20 } });
    QVERIFY(qAbs(f.drawer.camera().camAlt - (10 - 90) * kDeg) < 1e-12);
    QVERIFY(!f.drawer.isValid());
}

void tst_ProjectionDrawer::emptyDocumentGivesInvalidModel()
{
    Fixture f;
    // The spy is attached before ready(), so any sight emitted while the document is applied is
    // recorded.
    QSignalSpy sight(&f.drawer, SIGNAL(sight(QPointF, QPointF, QPolygonF)));
    f.ready(QJsonObject(), mounting());
    QVERIFY(!f.drawer.isValid());
    QVERIFY(!sight.isEmpty());
    // An invalid model still reports a sight, but with an empty area polygon.
    QVERIFY(sight.constLast().at(2).value<QPolygonF>().isEmpty());
    QPointF road;
    QVERIFY(!f.drawer.mapToGround(QPoint(640, 700), &road));

    // Only the centre cross is painted.
    QPainter painter(&f.image);
    f.drawer.paint(painter);
    painter.end();
    QCOMPARE(f.image.pixelColor(640, 360), QColor(Qt::white));
    QCOMPARE(f.image.pixelColor(640 + 8, 360).alpha(), 255);
    QCOMPARE(f.image.pixelColor(640 + 12, 360).alpha(), 0);
    QCOMPARE(f.image.pixelColor(640, 360 + 12).alpha(), 0);
}

void tst_ProjectionDrawer::sightArea()
{
    Fixture f;
    QSignalSpy sight(&f.drawer, SIGNAL(sight(QPointF, QPointF, QPolygonF)));
    // Radar 2 m to the right (Y −2). The first sight argument is the radar's foot and the second
    // is the sight centre.
    f.ready(camera(40.0), mounting(6.0, 20.0, 0.0, -2.0));
    QVERIFY(!sight.isEmpty());
    const QList<QVariant> last = sight.constLast();
    const ProjectionDrawer::CameraModel &m = f.drawer.camera();
    QCOMPARE(last.at(0).toPointF(), QPointF(0.0, -2.0));
    QCOMPARE(last.at(1).toPointF(), QPointF(m.cx, m.cy));
    const QPolygonF area = last.at(2).value<QPolygonF>();
    QCOMPARE(area.size(), 4);
    // Near left, far left, far right, near right (positive Y is left).
    QVERIFY(qAbs(area.at(0).x() - (m.cx + m.nearEdge)) < 1e-9);
    QVERIFY(qAbs(area.at(0).y() - (m.cy + m.hwNear)) < 1e-9);
    QVERIFY(qAbs(area.at(1).x() - (m.cx + m.farEdge)) < 1e-9);
    QVERIFY(qAbs(area.at(1).y() - (m.cy + m.hwFar)) < 1e-9);
    QVERIFY(qAbs(area.at(2).y() - (m.cy - m.hwFar)) < 1e-9);
    QVERIFY(qAbs(area.at(3).y() - (m.cy - m.hwNear)) < 1e-9);

    // The pick-up's candidates change the model without reporting a sight.
    sight.clear();
    // The false second argument is for trial positions: the model follows them, but no sight is
    // emitted.
    f.drawer.showPosition(mounting(7.0, 20.0), false);
    QVERIFY(sight.isEmpty());
    QVERIFY(qAbs(f.drawer.camera().camZ - 7.0) < 1e-12);
}

void tst_ProjectionDrawer::delayQueue()
{
    Fixture f;
    // A delay of 500 ms. The clock starts at the first frame's time, so frame age equals clock
    // minus frame time.
    f.ready(camera(40.0, 500));
    QSignalSpy updated(&f.drawer, SIGNAL(updated()));
    const QDateTime t0 = f.clock.now;

    f.frame(t0, { object(1, 30, 0, t0) });
    QCOMPARE(int(f.drawer.pendingFrames().size()), 1);
    QVERIFY(f.drawer.shownFrame().objects.isEmpty());
    // Every accepted frame end emits updated once, even when nothing becomes due.
    QCOMPARE(updated.count(), 1);

    f.clock.now = t0.addMSecs(499);
    f.frame(t0.addMSecs(499), { object(1, 31, 0, t0.addMSecs(499)) });
    QCOMPARE(int(f.drawer.pendingFrames().size()), 2);

    // At exactly 500 ms the t0 frame is due: the limit is inclusive. The new frame replaces it in
    // the queue, which stays at 2.
    f.clock.now = t0.addMSecs(500);
    f.frame(t0.addMSecs(500), { object(1, 32, 0, t0.addMSecs(500)) });
    QCOMPARE(int(f.drawer.pendingFrames().size()), 2);
    QCOMPARE(f.drawer.shownFrame().time, t0);
    QCOMPARE(f.drawer.shownFrame().objects.value(1).rangeX, 30.0);

    // Two more are due at once, in order.
    f.clock.now = t0.addMSecs(1100);
    f.frame(t0.addMSecs(1100), {});
    QCOMPARE(int(f.drawer.pendingFrames().size()), 1);
    QCOMPARE(f.drawer.shownFrame().time, t0.addMSecs(500));
    QCOMPARE(f.drawer.previousObjects().value(1).rangeX, 31.0);

    // With no delay every pending frame goes at the next frame end.
    f.drawer.setXoltConfig(camera(40.0, 0));
    f.frame(t0.addMSecs(1150), { object(2, 40, 0, t0.addMSecs(1150)) });
    QVERIFY(f.drawer.pendingFrames().empty());
    QCOMPARE(f.drawer.shownFrame().time, t0.addMSecs(1150));
}

void tst_ProjectionDrawer::delayQueueClockAhead()
{
    // The server's clock runs an hour ahead: by frame time nothing would
    // ever be due, so frames go once they have waited the delay plus 1 s.
    Fixture f;
    f.ready(camera(40.0, 500));
    const QDateTime start = f.clock.now;
    std::size_t maxPending = 0;
    for (int i = 0; i <= 200; ++i) {
        f.clock.now = start.addMSecs(50 * i);
        const QDateTime serverTime = f.clock.now.addSecs(3600);
        f.frame(serverTime, { object(1, 30, 0, serverTime) });
        maxPending = std::max(maxPending, f.drawer.pendingFrames().size());
        if (i == 30) {
            // 1500 ms since the first arrived: not yet more than delay + 1 s.
            QVERIFY(f.drawer.shownFrame().objects.isEmpty());
        }
        if (i == 31)
            QCOMPARE(f.drawer.shownFrame().time, start.addSecs(3600));
    }
    // In the steady state, frames that arrived within the last 1500 ms remain: i − 30 to i, which
    // is 31 frames.
    QCOMPARE(int(maxPending), 31);
    QCOMPARE(int(f.drawer.pendingFrames().size()), 31);
}

void tst_ProjectionDrawer::delayQueueClockBehind()
{
    Fixture f;
    // The frame time is an hour before the clock, so even the 5 s delay has passed and the frame
    // is shown at its own finishFilling.
    f.ready(camera(40.0, 5000));
    const QDateTime serverTime = f.clock.now.addSecs(-3600);
    f.frame(serverTime, { object(1, 30, 0, serverTime) });
    QVERIFY(f.drawer.pendingFrames().empty());
    QCOMPARE(f.drawer.shownFrame().time, serverTime);
}

void tst_ProjectionDrawer::delayQueueIsBounded()
{
    // A document's delay of days: the frames held back are bounded, the
    // oldest go first.
    Fixture f;
    // A delay of 1e9 ms, about 11.6 days: none of the frames becomes due during the test.
    f.ready(camera(40.0, 1000000000));
    QCOMPARE(f.drawer.videoDelay(), 1000000000);
    const int extra = 5;
    // Five frames more than the cap: the five oldest are dropped, so the queue starts at t0 + 5
    // ms.
    const int count = int(ProjectionDrawer::kMaxPendingFrames) + extra;
    const QDateTime t0 = f.clock.now;
    for (int i = 0; i < count; ++i) {
        f.clock.now = t0.addMSecs(i);
        f.frame(t0.addMSecs(i), { object(1, 30, 0, t0.addMSecs(i)) });
    }
    QCOMPARE(f.drawer.pendingFrames().size(), ProjectionDrawer::kMaxPendingFrames);
    QCOMPARE(f.drawer.pendingFrames().front().time, t0.addMSecs(extra));
    QCOMPARE(f.drawer.pendingFrames().back().time, t0.addMSecs(count - 1));
    QVERIFY(f.drawer.shownFrame().objects.isEmpty());
}

void tst_ProjectionDrawer::disabledIgnoresFrames()
{
    Fixture f;
    f.ready();
    f.frame(f.clock.now, { object(1, 30, 0, f.clock.now) });
    QCOMPARE(f.drawer.shownFrame().objects.size(), 1);
    // One frame gives one track point for an object inside the view.
    QCOMPARE(f.drawer.roadTracks().value(1).size(), 1);

    QSignalSpy updated(&f.drawer, SIGNAL(updated()));
    // Disabling clears the shown frame and the tracks at once. Later frames are dropped without a
    // repaint request.
    f.drawer.setEnabled(false);
    QVERIFY(f.drawer.shownFrame().objects.isEmpty());
    QVERIFY(f.drawer.roadTracks().isEmpty());
    f.frame(f.clock.now, { object(1, 31, 0, f.clock.now) });
    QVERIFY(f.drawer.shownFrame().objects.isEmpty());
    QVERIFY(f.drawer.pendingFrames().empty());
    QCOMPARE(updated.count(), 0);

    // Invalid but enabled: no frame is queued, but a repaint is asked for.
    f.drawer.setEnabled(true);
    // A height of 0.5 m is below the 1 m limit, so the model is invalid while the drawer is
    // enabled.
    f.drawer.showPosition(mounting(0.5));
    updated.clear();
    f.frame(f.clock.now, { object(1, 31, 0, f.clock.now) });
    QVERIFY(f.drawer.pendingFrames().empty());
    QCOMPARE(updated.count(), 1);
}

void tst_ProjectionDrawer::trackRules()
{
    Fixture f;
    f.ready();
    QDateTime t = f.clock.now;
    // Object 1 every frame; object 2 updated only in the first frame, so
    // later frames re-send it with its old time and add no point.
    const RoadObject stale = object(2, 50, 2, t);
    for (int i = 0; i < 3; ++i) {
        f.frame(t, { object(1, 30 + i, 0, t), stale });
        t = t.addMSecs(50);
    }
    // Three fresh updates of object 1 give three points on the road and three on the screen.
    // Object 2 has one point from its only real update.
    QCOMPARE(f.drawer.roadTracks().value(1).size(), 3);
    QCOMPARE(f.drawer.screenTracks().value(1).size(), 3);
    QCOMPARE(f.drawer.roadTracks().value(2).size(), 1);

    // Object 1 misses a frame: its track goes with the next one.
    f.frame(t, { stale });
    t = t.addMSecs(50);
    QCOMPARE(f.drawer.roadTracks().value(1).size(), 3);
    f.frame(t, { object(1, 40, 0, t), stale });
    QCOMPARE(f.drawer.roadTracks().value(1).size(), 1);
    QCOMPARE(f.drawer.roadTracks().value(1).constFirst(), QPointF(40, 0));

    // A point out of view adds nothing.
    t = t.addMSecs(50);
    // X −50 m is behind the camera, so no point is added and the track stays at one.
    f.frame(t, { object(1, -50, 0, t), stale });
    QCOMPARE(f.drawer.roadTracks().value(1).size(), 1);
}

void tst_ProjectionDrawer::trackCap()
{
    Fixture f;
    f.ready();
    QDateTime t = f.clock.now;
    // Five frames past the cap: the five oldest points are dropped, so the first left is at 20 + 5
    // · 0.05 m.
    for (int i = 0; i < ProjectionDrawer::kMaxTrackPoints + 5; ++i) {
        f.frame(t, { object(1, 20 + i * 0.05, 0, t) });
        t = t.addMSecs(50);
    }
    QCOMPARE(f.drawer.roadTracks().value(1).size(), ProjectionDrawer::kMaxTrackPoints);
    QCOMPARE(f.drawer.screenTracks().value(1).size(), ProjectionDrawer::kMaxTrackPoints);
    QCOMPARE(f.drawer.roadTracks().value(1).constFirst().x(), 20 + 5 * 0.05);
}

void tst_ProjectionDrawer::cameraChangeDropsHiddenTrackPoints()
{
    Fixture f;
    f.ready(camera(40.0), mounting(6.0, 10.0));
    QDateTime t = f.clock.now;
    for (int i = 0; i < 10; ++i) {
        // Points from 20 to 110 m, all inside the view at 10° tilt.
        f.frame(t, { object(1, 20 + 10 * i, 0, t) });
        t = t.addMSecs(50);
    }
    QCOMPARE(f.drawer.roadTracks().value(1).size(), 10);
    // Looking further down, the view ends at about 46 m.
    f.drawer.showPosition(mounting(6.0, 20.0));
    // Right after the camera change the screen track is empty, while the road track is not yet
    // checked.
    QVERIFY(f.drawer.screenTracks().value(1).isEmpty());
    const double farX = f.drawer.camera().cx + f.drawer.camera().farEdge + 5.5;
    f.frame(t, { object(1, 21, 0, t) });
    const QPolygonF road = f.drawer.roadTracks().value(1);
    QCOMPARE(road.size(), f.drawer.screenTracks().value(1).size());
    // After the next frame, 20, 30 and 40 m remain from the old track, 50 m and beyond are
    // dropped, and 21 m is added. The road and screen tracks stay the same length.
    QCOMPARE(road, QPolygonF(QVector<QPointF>{ { 20, 0 }, { 30, 0 }, { 40, 0 }, { 21, 0 } }));
    for (const QPointF &point : road)
        QVERIFY(point.x() <= farX);
}

void tst_ProjectionDrawer::labelText_data()
{
    QTest::addColumn<double>("speedX");
    QTest::addColumn<int>("lane");
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("text");

    // Speed in km/h is speedX · 3.6 with one decimal, e.g. 20 m/s gives 72.0. Lane 255 leaves out
    // the lane field, and lane 0 is shown. A length of 7 m gives class C and 12 m gives E; 0 m
    // gives no class.
    QTest::newRow("speed only") << 10.0 << 255 << 0.0 << "36.0";
    QTest::newRow("oncoming") << -15.0 << 255 << 0.0 << "-54.0";
    QTest::newRow("lane and class") << 20.0 << 3 << 7.0 << "72.0 3 C";
    QTest::newRow("class only") << 1.0 << 255 << 12.0 << "3.6 E";
    QTest::newRow("lane 0") << 0.0 << 0 << 0.0 << "0.0 0";
}

void tst_ProjectionDrawer::labelText()
{
    QFETCH(double, speedX);
    QFETCH(int, lane);
    QFETCH(double, length);
    QFETCH(QString, text);
    RoadObject o(1, speedX, 0, 30, 0, length, QDateTime());
    o.setLane(uchar(lane));
    QCOMPARE(ProjectionDrawer::labelText(o), text);
}

void tst_ProjectionDrawer::remappedLayers()
{
    Fixture f;
    RoadBuilder builder(nullptr);
    QVERIFY(QObject::connect(&builder, SIGNAL(roadAxisLine(QPolygonF)), &f.drawer,
                             SLOT(setRoadAxisLine(QPolygonF))));
    QVERIFY(QObject::connect(&builder, SIGNAL(laneBorderLines(QList<QPolygonF>)), &f.drawer,
                             SLOT(setLaneBorderLines(QList<QPolygonF>))));
    QVERIFY(QObject::connect(&builder, SIGNAL(roadBorderLines(QList<QPolygonF>)), &f.drawer,
                             SLOT(setRoadBorderLines(QList<QPolygonF>))));
    QVERIFY(QObject::connect(&builder, SIGNAL(distanceLines(QMap<int, QPolygonF>)), &f.drawer,
                             SLOT(setDistanceLines(QMap<int, QPolygonF>))));
    QVERIFY(QObject::connect(&builder, SIGNAL(applyingRoadFinished()), &f.drawer,
                             SLOT(finishApplyingRoad())));
    QSignalSpy laneBorders(&builder, SIGNAL(laneBorderLines(QList<QPolygonF>)));
    QSignalSpy roadBorders(&builder, SIGNAL(roadBorderLines(QList<QPolygonF>)));
    // At 8° tilt the far edge lies further away than at 10°, so more of the default road is in
    // view.
    f.ready(camera(40.0), mounting(6.0, 8.0));
    builder.setRoadConfig(TestDocuments::defaultRoad());
    // Every border reaches into the view; distance lines every 10 m in view.
    QCOMPARE(laneBorders.size(), 1);
    QCOMPARE(f.drawer.screenLaneBorders().size(),
             laneBorders.constFirst().constFirst().value<QList<QPolygonF>>().size());
    QCOMPARE(f.drawer.screenRoadBorders().size(),
             roadBorders.constFirst().constFirst().value<QList<QPolygonF>>().size());
    QVERIFY(!f.drawer.screenRoadBorders().isEmpty());
    // Between 8 and 11 distance lines, which depends on how much of the default road this camera
    // sees.
    QVERIFY(f.drawer.screenDistanceLines().size() >= 8);
    QVERIFY(f.drawer.screenDistanceLines().size() <= 11);

    // Lane bounds: every 5-m band whose four corners are in view.
    LanesBoundsData bounds(20);
    for (int i = 0; i < 20; ++i) {
        bounds[i].insert(0, LaneBounds{ -3.5, 0.0 });
        bounds[i].insert(1, LaneBounds{ 0.0, 3.5 });
    }
    f.drawer.setLanesBounds(bounds);
    const QMap<int, QVector<QPolygon>> &screen = f.drawer.screenLanesBounds();
    QCOMPARE(screen.keys(), QList<int>({ 0, 1 }));
    // A band counts when its near end i · 5 is within the view plus the 5.5 m margin. Each counted
    // band becomes a four-corner polygon.
    const double nearX = f.drawer.camera().cx + f.drawer.camera().nearEdge - 5.5;
    int expected = 0;
    for (int i = 0; i < 20; ++i)
        expected += i * 5 >= nearX ? 1 : 0;
    QCOMPARE(screen.value(0).size(), expected);
    QCOMPARE(screen.value(0).constFirst().size(), 4);

    // Average tracks: all kept, points out of view dropped.
    f.drawer.setAverageTracks(
            { { 1, QPolygonF(QVector<QPointF>{ { -20, 1.75 }, { 30, 1.75 }, { 60, 1.75 } }) } });
    QCOMPARE(f.drawer.screenAverageTracks().size(), 1);
    QCOMPARE(f.drawer.screenAverageTracks().constFirst().size(), 2);

    // An invalid model leaves nothing to draw.
    f.drawer.showPosition(mounting(0.5));
    QVERIFY(f.drawer.screenLaneBorders().isEmpty());
    QVERIFY(f.drawer.screenLanesBounds().isEmpty());
}

void tst_ProjectionDrawer::radarNotReadyResets()
{
    Fixture f;
    f.ready();
    f.drawer.setAverageTracks({ { 1, QPolygonF(QVector<QPointF>{ { 30, 1.75 }, { 60, 1.75 } }) } });
    f.frame(f.clock.now, { object(1, 30, 0, f.clock.now) });
    QSignalSpy updated(&f.drawer, SIGNAL(updated()));
    // A busy radar keeps the model and emits one update.
    f.drawer.showRadarState(IVexor17Client::RadarBusy);
    QVERIFY(f.drawer.isValid());
    QCOMPARE(updated.count(), 1);
    // No messages means the radar is gone. Its position is reset to height 0, which invalidates
    // the model and clears frames, tracks and average tracks.
    f.drawer.showRadarState(IVexor17Client::RadarNoMessages);
    QCOMPARE(updated.count(), 2);
    QCOMPARE(f.drawer.radarPosition().height, 0.0);
    QVERIFY(!f.drawer.isValid());
    QVERIFY(f.drawer.shownFrame().objects.isEmpty());
    QVERIFY(f.drawer.roadTracks().isEmpty());
    QVERIFY(f.drawer.screenAverageTracks().isEmpty());
}

void tst_ProjectionDrawer::paintLayers()
{
    Fixture f;
    f.ready(camera(40.0), mounting(6.0, 10.0));
    // The paint-objects flag gives each object its own palette entry; paintLayers checks both
    // settings.
    f.drawer.setPaintObjects(true);
    const QDateTime t = f.clock.now;
    f.drawer.startFilling();
    f.drawer.setFrameDateTimeUtc(t);
    f.drawer.addObject(object(3, 40, 0, t));
    // A raw point 60 m ahead, 3 m to the right. Its id 7 picks its colour.
    RawRoadObject raw(7, 0, 0, 0, 0, t);
    raw.rangeX = 60;
    raw.rangeY = -3;
    f.drawer.addRawObject(raw);
    f.drawer.finishFilling({ 3 });

    QPainter painter(&f.image);
    f.drawer.paint(painter);
    painter.end();
    QPoint p;
    QVERIFY(f.drawer.mapToScreen(QPointF(40, 0), &p));
    // The badge in object 3's colour around the object's point.
    const QColor badgeColor = f.image.pixelColor(p + QPoint(-8, 0));
    QCOMPARE(badgeColor, objectColor(3));
    QVERIFY(f.drawer.mapToScreen(QPointF(60, -3), &p));
    QCOMPARE(f.image.pixelColor(p + QPoint(-3, -3)), objectColor(7));

    // Without the paint-objects flag every object takes entry 0; disabled,
    // nothing is painted at all.
    f.image.fill(Qt::transparent);
    f.drawer.setPaintObjects(false);
    painter.begin(&f.image);
    f.drawer.paint(painter);
    painter.end();
    // Without the flag the raw point's pixel takes palette entry 0.
    QCOMPARE(f.image.pixelColor(p + QPoint(-3, -3)), objectColor(0));
    f.image.fill(Qt::transparent);
    f.drawer.setEnabled(false);
    painter.begin(&f.image);
    f.drawer.paint(painter);
    painter.end();
    // Disabled: even the centre cross is gone, unlike the invalid-model case in
    // emptyDocumentGivesInvalidModel.
    QCOMPARE(f.image.pixelColor(640, 360).alpha(), 0);
}

void tst_ProjectionDrawer::cachedPaintMatchesUncached_data()
{
    // Static layers are lane bounds, lane lines, distance lines and average tracks. Moving layers
    // are current tracks and object dimensions.
    QTest::addColumn<bool>("staticLayers");
    QTest::addColumn<bool>("movingLayers");
    QTest::addColumn<bool>("paintObjects");
    QTest::newRow("every layer") << true << true << true;
    QTest::newRow("every layer, one palette entry") << true << true << false;
    QTest::newRow("static layers only") << true << false << true;
    QTest::newRow("objects and tracks only") << false << true << true;
    QTest::newRow("no optional layer") << false << false << false;
}

// The cached picture against every shape drawn anew, for the same frames,
// across flag changes, a camera change and a new picture size.
void tst_ProjectionDrawer::cachedPaintMatchesUncached()
{
    QFETCH(bool, staticLayers);
    QFETCH(bool, movingLayers);
    QFETCH(bool, paintObjects);
    Fixture f;
    RoadBuilder builder(nullptr);
    // fullScene gives every layer some content, so every flag has something to switch.
    fullScene(f, builder);
    f.drawer.setShowLaneBounds(staticLayers);
    f.drawer.setShowLaneLines(staticLayers);
    f.drawer.setShowDistLines(staticLayers);
    f.drawer.setShowAverageTracks(staticLayers);
    f.drawer.setShowCurrentTracks(movingLayers);
    f.drawer.setShowObjectDimensions(movingLayers);
    f.drawer.setPaintObjects(paintObjects);

    int compared = 0;
    // Thirty-six frames with a change at steps 12, 18, 24 and 30. The comparison runs every third
    // step, before and after each change.
    for (int step = 0; step < 36; ++step) {
        sceneFrame(f, step);
        if (step == 12)
            f.drawer.setShowLaneLines(!staticLayers);
        if (step == 18)
            f.drawer.setShowAverageTracks(!staticLayers);
        if (step == 24)
            f.drawer.showPosition(mounting(7.0, 12.0, 3.0, 0.5));
        if (step == 30) {
            // A new picture of odd size. refresh() makes the drawer pick up the new picture.
            f.image = QImage(977, 541, QImage::Format_ARGB32_Premultiplied);
            f.drawer.refresh();
        }
        // Steps 0, 3, ..., 33 compare: 12 times.
        if (step % 3 != 0)
            continue;
        // Both images start transparent, so any pixel one path paints and the other does not shows
        // up in imageDifference.
        QImage cached(f.image.size(), QImage::Format_ARGB32_Premultiplied);
        QImage uncached = cached;
        cached.fill(Qt::transparent);
        uncached.fill(Qt::transparent);
        QPainter painter(&cached);
        f.drawer.paint(painter);
        painter.end();
        painter.begin(&uncached);
        f.drawer.paintUncached(painter);
        painter.end();
        const QByteArray difference = imageDifference(cached, uncached).toLatin1();
        QVERIFY2(difference.isEmpty(),
                 QByteArray("step " + QByteArray::number(step) + ", " + difference).constData());
        ++compared;
    }
    QCOMPARE(compared, 12);
    // The frames had labels cut by the left and the right picture edge.
    int cutLeft = 0;
    int cutRight = 0;
    for (const RoadObject &o : f.drawer.shownFrame().objects) {
        QPoint p;
        if (!f.drawer.mapToScreen(QPointF(o.rangeX, o.rangeY), &p))
            continue;
        // The test takes a label to span 18 to 60 px right of its object's point, and counts the
        // labels that cross each side of the picture.
        cutLeft += p.x() + 18 < 0 && p.x() + 60 > 0 ? 1 : 0;
        cutRight += p.x() + 18 < f.image.width() && p.x() + 60 > f.image.width() ? 1 : 0;
    }
    QVERIFY(cutLeft > 0);
    QVERIFY(cutRight > 0);
}

// The cached layers are drawn again only when what they show changes.
void tst_ProjectionDrawer::staticLayersRedrawnOnlyOnChange()
{
    Fixture f;
    RoadBuilder builder(nullptr);
    fullScene(f, builder);
    int underlays = 0;
    // The underlay replaces the one from fullScene. Each call means the cached static layers were
    // painted again.
    f.drawer.setUnderlay([&underlays](QPainter &) { ++underlays; });
    f.drawer.setShowLaneLines(true);
    auto paintOnce = [&f]() {
        QPainter painter(&f.image);
        f.drawer.paint(painter);
    };
    paintOnce();
    QCOMPARE(underlays, 1);
    // Frames, object flags and repeated values of the layer flags keep it.
    for (int step = 0; step < 3; ++step) {
        sceneFrame(f, step);
        paintOnce();
    }
    f.drawer.setShowLaneLines(true);
    f.drawer.setShowCurrentTracks(true);
    f.drawer.setShowObjectDimensions(true);
    f.drawer.setPaintObjects(true);
    paintOnce();
    QCOMPARE(underlays, 1);

    // A layer flag, the road, the lane bounds, the average tracks, the
    // camera and the picture size each draw it again, once.
    const std::vector<std::function<void()>> changes{
        [&f] { f.drawer.setShowDistLines(true); },
        [&builder] { builder.setRoadConfig(TestDocuments::defaultRoad()); },
        [&f] { f.drawer.setLanesBounds(LanesBoundsData(3)); },
        [&f] { f.drawer.setAverageTracks({}); },
        [&f] { f.drawer.setXoltConfig(camera(35.0)); },
        [&f] { f.drawer.showPosition(mounting(6.5)); },
        [&f] { f.image = QImage(800, 600, QImage::Format_ARGB32_Premultiplied); },
    };
    int expected = 1;
    for (const auto &change : changes) {
        change();
        paintOnce();
        paintOnce();
        QCOMPARE(underlays, ++expected);
    }
    // Disabled, nothing is painted and the cache is let go.
    f.drawer.setEnabled(false);
    paintOnce();
    QCOMPARE(underlays, expected);
}

// Tracks at their 1000-point cap that loop over their own pixels, crawl
// (repeating points) or run straight, through a camera change: the cached
// track shapes give the same pixels as the tracks drawn whole.
void tst_ProjectionDrawer::longTracksMatchUncached()
{
    // A smaller picture, so a pixel covers more road and tracks pile many points onto one pixel.
    Fixture f(640, 360);
    f.ready(camera(40.0), mounting(6.0, 10.0));
    f.drawer.setShowCurrentTracks(true);
    f.drawer.setPaintObjects(true);
    // 1300 frames, so tracks pass the 1000-point cap and then drop points at the front.
    constexpr int kSteps = 1300;
    int compared = 0;
    for (int step = 0; step < kSteps; ++step) {
        const QDateTime time = f.clock.now.addMSecs(50 * step);
        f.drawer.startFilling();
        f.drawer.setFrameDateTimeUtc(time);
        QVector<quint8> order;
        for (int id = 0; id < 18; ++id) {
            double x = 0.0;
            double y = 0.0;
            // Ids 0–5 circle, 6–8 crawl, 9–11 go back and forth, and 12–17 go straight on.
            if (id < 6) {
                // Circles, each loop over the pixels of the one before.
                const double t = step * (0.03 + 0.01 * id);
                x = 30.0 + id * 6.0 + (3.0 + id) * std::cos(t);
                y = -6.0 + id * 2.0 + 2.5 * std::sin(t);
            } else if (id < 9) {
                // Crawling: many points on one pixel.
                x = 25.0 + id * 4.0 + step * 0.002 * id;
                y = -4.0 + (id - 6) * 3.0 + 0.3 * std::sin(step * 0.01);
            } else if (id >= 12) {
                // Straight on at walking pace: long runs of repeats that
                // move on by one pixel, and no pixel visited twice.
                x = 12.0 + step * (0.01 + 0.008 * (id - 12));
                y = -9.0 + (id - 12) * 3.1 + step * 0.0007 * (id - 14);
            } else {
                // Straight on, back and forth.
                const double phase = std::fmod(step * 0.05 * (id - 7), 60.0);
                x = 15.0 + (phase < 30.0 ? phase : 60.0 - phase) * 2.0;
                y = -7.0 + (id - 9) * 5.0;
            }
            f.drawer.addObject(RoadObject(quint8(id), 5.0, 0.0, x, y, 4.0, time));
            order.append(quint8(id));
        }
        // The draw order changes from frame to frame.
        std::rotate(order.begin(), order.begin() + step % order.size(), order.end());
        f.drawer.finishFilling(order);
        // The camera changes at step 1150, after the tracks reached their cap, so the cached
        // shapes must be rebuilt from capped tracks.
        if (step == 1150)
            f.drawer.showPosition(mounting(6.5, 11.0, 1.0));
        // Painted after every frame, as the window is.
        QImage cached(f.image.size(), QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::transparent);
        QPainter painter(&cached);
        f.drawer.paint(painter);
        painter.end();
        // Comparisons at steps 99, 199, ..., 1299 (13, with the last step among them) and at 1150:
        // 14 in all. Every step is still painted, so the cache is updated as it would be in the
        // window.
        if (step % 100 != 99 && step != 1150 && step != kSteps - 1)
            continue;
        QImage uncached(f.image.size(), QImage::Format_ARGB32_Premultiplied);
        uncached.fill(Qt::transparent);
        painter.begin(&uncached);
        f.drawer.paintUncached(painter);
        painter.end();
        const QByteArray difference = imageDifference(cached, uncached).toLatin1();
        QVERIFY2(difference.isEmpty(),
                 QByteArray("step " + QByteArray::number(step) + ", " + difference).constData());
        ++compared;
    }
    QCOMPARE(compared, 14);
    int capped = 0;
    // At least 12 of the 18 tracks must be at the cap by the end, so the capped case is really
    // covered.
    for (const QPolygon &track : f.drawer.screenTracks())
        capped += track.size() == ProjectionDrawer::kMaxTrackPoints ? 1 : 0;
    QVERIFY(capped >= 12);
}

QTEST_MAIN(tst_ProjectionDrawer)
#include "tst_projectiondrawer.moc"
