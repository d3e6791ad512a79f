/*
 * Tests ObjectsHelper, which collects one frame of road objects between startFilling and
 * finishFilling and then emits sortingFinished with their ids in draw order. Road geometry arrives
 * from a RoadBuilder and gives per-lane tracks: on the default road these are lanes -1 and 1 at Y
 * ∓1.75, with 101 cells at X 0 to 100. While the radar works, each object of the frame pulls the Y
 * of its nearest track cell within 3 m, and averageTracks reports 5 m bin averages of the tracks.
 * The radar state and player mode decide when tracks reset and when raw points are placed on the
 * road.
 */
#include "connectwarnings.h"
#include "objectshelper.h"
#include "roadbuilder.h"
#include "roaddocuments.h"

#include <QJsonArray>
#include <QVector3D>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// Every object made by object() carries this instant by default, so it counts as part of the
// current frame.
const QDateTime kFrameTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
// Radar state values as passed to setRadarState; the data rows name them working, busy, no
// messages and wrong messages.
constexpr int kStateWrong = -1;
constexpr int kStateNone = 0;
constexpr int kStateBusy = 1;
constexpr int kStateWorking = 2;

RoadObject object(uchar id, double speedX, double rangeX, double rangeY,
                  const QDateTime &updated = kFrameTime)
{
    // The other constructor fields stay fixed, so tests vary only the id, speed X, range X, range
    // Y and the update time.
    return RoadObject(id, speedX, 0, rangeX, rangeY, 4, updated);
}

// An objects helper fed by a road builder as the main window wires them.
struct Fixture
{
    Fixture()
    {
        // applyingRoadStarted carries an extra QPointF that the slot does not take; Qt allows a
        // slot with fewer arguments, so only the rectangle reaches the helper.
        QObject::connect(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)), &helper,
                         SLOT(startApplyingRoad(QRectF)));
        QObject::connect(&builder, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), &helper,
                         SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
        QObject::connect(&builder, SIGNAL(applyingRoadFinished()), &helper,
                         SLOT(finishApplyingRoad()));
        // Applying the default road runs the started, centre-line and finished signals, so the
        // helper has its tracks before any test body runs.
        builder.setRoadConfig(RoadDocuments::defaultRoad());
    }

    // One frame of the client: the objects, then the frame end.
    void frame(const QList<RoadObject> &objects, quint64 cycle = 1)
    {
        helper.startFilling();
        helper.setFrameDateTimeUtc(kFrameTime);
        helper.setCycleNumber(cycle);
        for (const RoadObject &o : objects)
            helper.addObject(o);
        helper.finishFilling();
    }

    RoadBuilder builder;
    ObjectsHelper helper;
};

QPolygonF poly(const QVector<QPointF> &points)
{
    return QPolygonF(points);
}

// Converts the ids to ints so they compare against plain QList<int> literals and print readably on
// failure.
QList<int> toInts(const QVector<quint8> &ids)
{
    QList<int> result;
    for (quint8 id : ids)
        result << id;
    return result;
}

} // namespace

class tst_ObjectsHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void wiringSignatures();
    void drawOrder_data();
    void drawOrder();
    void frameStartForgetsObjects();
    void resetAndSmoothing();
    void smoothingBins_data();
    void smoothingBins();
    void pullTowardObject_data();
    void pullTowardObject();
    void pullsInTurn_data();
    void pullsInTurn();
    void pullLeavesCopiesOfTracksAlone();
    void tracksEmission_data();
    void tracksEmission();
    void radarState_data();
    void radarState();
    void rawPoints();
};

void tst_ObjectsHelper::initTestCase()
{
    ConnectWarnings::install();
}

void tst_ObjectsHelper::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_ObjectsHelper::wiringSignatures()
{
    ObjectsHelper helper;
    QObject client;
    // Every slot and signal by the signature the main window connects.
    for (const char *slot :
         { SLOT(setPosition(RadarPosition)), SLOT(setPlayerMode(bool)), SLOT(setRadarState(int)),
           SLOT(startFilling()), SLOT(setFrameDateTimeUtc(QDateTime)),
           SLOT(setCycleNumber(qulonglong)), SLOT(addObject(RoadObject)),
           SLOT(addRawObject(RawRoadObject)), SLOT(finishFilling()),
           SLOT(startApplyingRoad(QRectF)), SLOT(setLaneCenterLines(QMap<int, QPolygonF>)),
           SLOT(finishApplyingRoad()), SLOT(resetAverageTracks()) }) {
        // SLOT() prefixes the signature with a code character, which +1 skips; normalising makes
        // the text match the form indexOfSlot expects.
        const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
        QVERIFY2(helper.metaObject()->indexOfSlot(signature.constData()) >= 0, slot);
    }
    // QSignalSpy is invalid when the signal does not exist with exactly that signature.
    QVERIFY(QSignalSpy(&helper, SIGNAL(rawRoadObject(RawRoadObject))).isValid());
    QVERIFY(QSignalSpy(&helper, SIGNAL(sortingFinished(QVector<quint8>))).isValid());
    QVERIFY(QSignalSpy(&helper, SIGNAL(averageTracks(QMap<int, QPolygonF>))).isValid());
}

void tst_ObjectsHelper::drawOrder_data()
{
    // Each object as (speed X, range X); ids are the arrival positions.
    QTest::addColumn<QList<QPointF>>("objects");
    QTest::addColumn<QList<int>>("order");

    // Objects with negative speed X come first, nearest range X first; the rest follow, farthest
    // first. Here id 1 (range 10) and id 0 (range 30) come first, then id 3 (speed 0, range 50)
    // and id 2 (range 20).
    QTest::newRow("example") << QList<QPointF>{ { -5, 30 }, { -2, 10 }, { 4, 20 }, { 0, 50 } }
                             << QList<int>{ 1, 0, 3, 2 };
    // Ids 0 and 2 both approach at range 10, and ids 1 and 3 both recede at range 20; each tie
    // keeps arrival order.
    QTest::newRow("equal ranges keep arrival order")
            << QList<QPointF>{ { -1, 10 }, { 3, 20 }, { -4, 10 }, { 2, 20 }, { -3, 5 } }
            << QList<int>{ 4, 0, 2, 1, 3 };
    QTest::newRow("only receding")
            << QList<QPointF>{ { 1, 1 }, { 1, 3 }, { 1, 2 } } << QList<int>{ 1, 2, 0 };
    QTest::newRow("empty frame") << QList<QPointF>{} << QList<int>{};
}

void tst_ObjectsHelper::drawOrder()
{
    QFETCH(QList<QPointF>, objects);
    QFETCH(QList<int>, order);

    Fixture f;
    QSignalSpy spy(&f.helper, SIGNAL(sortingFinished(QVector<quint8>)));
    QList<RoadObject> frame;
    for (int i = 0; i < objects.size(); ++i)
        frame << object(uchar(i), objects.at(i).x(), objects.at(i).y(), 0);
    f.frame(frame);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(toInts(spy.at(0).at(0).value<QVector<quint8>>()), order);
}

void tst_ObjectsHelper::frameStartForgetsObjects()
{
    Fixture f;
    QSignalSpy spy(&f.helper, SIGNAL(sortingFinished(QVector<quint8>)));
    // A new startFilling drops ids 7 and 8, so the second order holds only 9.
    f.frame({ object(7, -1, 10, 0), object(8, 1, 10, 0) });
    f.frame({ object(9, 1, 10, 0) });
    QCOMPARE(spy.count(), 2);
    QCOMPARE(toInts(spy.at(1).at(0).value<QVector<quint8>>()), QList<int>{ 9 });
}

void tst_ObjectsHelper::resetAndSmoothing()
{
    RoadBuilder builder;
    ObjectsHelper helper;
    QSignalSpy spy(&helper, SIGNAL(averageTracks(QMap<int, QPolygonF>)));
    QObject::connect(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)), &helper,
                     SLOT(startApplyingRoad(QRectF)));
    QObject::connect(&builder, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), &helper,
                     SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
    QObject::connect(&builder, SIGNAL(applyingRoadFinished()), &helper, SLOT(finishApplyingRoad()));
    builder.setRoadConfig(RoadDocuments::defaultRoad());

    // Setting the road config in setup already emitted once, because the spy was created before
    // the connections.
    QCOMPARE(spy.count(), 1);
    const auto tracks = spy.at(0).at(0).value<QMap<int, QPolygonF>>();
    QCOMPARE(tracks.keys(), (QList<int>{ -1, 1 }));
    for (int lane : { -1, 1 }) {
        // Bin 20 holds only the point at X 100 and is left out.
        const QPolygonF &track = tracks.value(lane);
        // Each of the 20 kept bins averages five cells one metre apart, so its point sits at the
        // bin centre 2.5+5k with the lane's Y.
        QCOMPARE(track.size(), 20);
        for (int k = 0; k < 20; ++k)
            QCOMPARE(track.at(k), QPointF(2.5 + 5 * k, 1.75 * lane));
    }
    // The raw track keeps one cell per metre from 0 to 100, which gives 101 cells.
    QCOMPARE(helper.trackCellsCount(), 101);
    QCOMPARE(helper.tracks().value(1).size(), 101);

    // The menu's reset emits again, from the centre lines.
    helper.resetAverageTracks();
    QCOMPARE(spy.count(), 2);
    const auto again = spy.at(1).at(0).value<QMap<int, QPolygonF>>();
    // Resetting rebuilds the tracks from the stored centre lines, so the second emission equals
    // the first.
    QCOMPARE(again, tracks);
}

void tst_ObjectsHelper::smoothingBins_data()
{
    QTest::addColumn<QPolygonF>("line");
    QTest::addColumn<QRectF>("road");
    QTest::addColumn<QPolygonF>("smoothed");

    // -4 .. 4 share bin 0; -5 falls out; bins need 3 points.
    QTest::newRow("bin 0 spans -4 to 4")
            << poly({ { -5, 100 }, { -4, 1 }, { -1, 2 }, { 4, 3 }, { 5, 7 }, { 6, 7 } })
            << QRectF(0, -1, 10, 2) << poly({ { 2.5, 2 } });
    // Bin 2 (X 10 to 12) averages to Y 1 at 12.5; bin 3, from X 15, lies past the road's right
    // edge at 14.9.
    QTest::newRow("bins past the road end are dropped")
            << poly({ { 10, 1 }, { 11, 1 }, { 12, 1 }, { 15, 2 }, { 16, 2 }, { 17, 2 } })
            << QRectF(0, -1, 14.9, 2) << poly({ { 12.5, 1 } });
    // Bin 0 has two points and bin 6 has one, so lane 3 is still reported but with an empty
    // polygon.
    QTest::newRow("no full bin gives an empty track")
            << poly({ { 0, 1 }, { 1, 1 }, { 30, 1 } }) << QRectF(0, -1, 40, 2) << QPolygonF{};
}

void tst_ObjectsHelper::smoothingBins()
{
    QFETCH(QPolygonF, line);
    QFETCH(QRectF, road);
    QFETCH(QPolygonF, smoothed);

    ObjectsHelper helper;
    QSignalSpy spy(&helper, SIGNAL(averageTracks(QMap<int, QPolygonF>)));
    helper.startApplyingRoad(road);
    helper.setLaneCenterLines({ { 3, line } });
    helper.finishApplyingRoad();

    QCOMPARE(spy.count(), 1);
    const auto tracks = spy.at(0).at(0).value<QMap<int, QPolygonF>>();
    QCOMPARE(tracks.keys(), QList<int>{ 3 });
    QCOMPARE(tracks.value(3), smoothed);
}

void tst_ObjectsHelper::pullTowardObject_data()
{
    QTest::addColumn<RoadObject>("obj");
    QTest::addColumn<int>("lane");
    QTest::addColumn<int>("index");

    const double lane1 = 1.75;
    // The cell (50,1.75) is 2.9 m from the object, which is inside the 3 m reach.
    QTest::newRow("2.9 m across") << object(1, 10, 50, lane1 + 2.9) << 1 << 50;
    // The reach is strict: an object exactly 3 m away pulls nothing.
    QTest::newRow("exactly 3 m away") << object(1, 10, 50, lane1 + 3.0) << 0 << -1;
    // Cell 51 is about 0.51 m away against 0.95 m for cell 50, so cell 51 is pulled.
    QTest::newRow("nearest point wins") << object(1, 10, 50.9, lane1 + 0.5) << 1 << 51;
    // Cells 50 and 51 are equally far away, and the lower index wins.
    QTest::newRow("tie goes to the first cell") << object(1, 10, 50.5, lane1 + 1) << 1 << 50;
    // The lane comes from the nearest cell: Y -2.75 is 1 m from lane -1.
    QTest::newRow("right lane") << object(1, -10, 20, -1.75 - 1) << -1 << 20;
    // Only objects whose time is the frame instant are used. The same instant given in another
    // offset or in local time still counts, while an object 100 ms earlier, 1 ms later or with no
    // time is ignored.
    QTest::newRow("from the cache")
            << object(1, 10, 50, lane1 + 1, kFrameTime.addMSecs(-100)) << 0 << -1;
    QTest::newRow("frame instant at an offset from UTC")
            << object(1, 10, 50, lane1 + 1, kFrameTime.toOffsetFromUtc(3600)) << 1 << 50;
    QTest::newRow("frame instant in local time")
            << object(1, 10, 50, lane1 + 1, kFrameTime.toLocalTime()) << 1 << 50;
    QTest::newRow("one millisecond later")
            << object(1, 10, 50, lane1 + 1, kFrameTime.addMSecs(1)) << 0 << -1;
    QTest::newRow("no time") << object(1, 10, 50, lane1 + 1, QDateTime()) << 0 << -1;
    // Cell 0 at (0,1.75) is hypot(2.5,1) ≈ 2.69 m away, so it is pulled.
    QTest::newRow("before the road start") << object(1, 10, -2.5, lane1 + 1) << 1 << 0;
    QTest::newRow("far before the road start") << object(1, 10, -5, lane1) << 0 << -1;
    // Cell 100 is ≈ 2.69 m away; at 104.01 with the same Y the gap is 4.01 m, so nothing is
    // pulled.
    QTest::newRow("past the last cell") << object(1, 10, 102.5, lane1 + 1) << 1 << 100;
    QTest::newRow("more than 3 cells past the end") << object(1, 10, 104.01, lane1) << 0 << -1;
}

void tst_ObjectsHelper::pullTowardObject()
{
    QFETCH(RoadObject, obj);
    QFETCH(int, lane);
    QFETCH(int, index);

    Fixture f;
    f.helper.setRadarState(kStateWorking);
    const QMap<int, QPolygonF> before = f.helper.tracks();
    f.frame({ obj });
    const QMap<int, QPolygonF> after = f.helper.tracks();

    QMap<int, QPolygonF> expected = before;
    if (index >= 0) {
        QPointF &point = expected[lane][index];
        const double d = std::hypot(point.x() - obj.rangeX, point.y() - obj.rangeY);
        // Weight m falls linearly from 0.01 at distance 0 to 0 at 3 m. For d=2.9, m≈0.000333 and Y
        // moves from 1.75 to about 1.750967.
        const double m = (1 - d / 3) * 0.01;
        point.setY(obj.rangeY * m + (1 - m) * point.y());
        // Confirms the chosen cell really moved, so a row cannot pass with no pull at all.
        QVERIFY(after.value(lane).at(index) != before.value(lane).at(index));
    }
    QCOMPARE(after.keys(), expected.keys());
    for (int key : expected.keys()) {
        QCOMPARE(after.value(key).size(), expected.value(key).size());
        for (int i = 0; i < expected.value(key).size(); ++i) {
            const QPointF a = after.value(key).at(i);
            const QPointF e = expected.value(key).at(i);
            QCOMPARE(a.x(), e.x());
            // Pulls change only Y, so X must match exactly; Y is compared within 1e-12 for
            // rounding.
            QVERIFY2(std::abs(a.y() - e.y()) < 1e-12, qPrintable(QString::number(i)));
        }
    }
}

void tst_ObjectsHelper::pullsInTurn_data()
{
    // The objects of one frame in arrival order (range X, range Y, speed X)
    // and the track point each pulls (lane, index).
    QTest::addColumn<QVector<QVector3D>>("objects");
    QTest::addColumn<QList<int>>("lanes");
    QTest::addColumn<QList<int>>("indices");

    const float lane1 = 1.75f;
    // The first object (2 m away, m≈0.00333) lifts cell 50 to about 1.75667; the second object is
    // then measured from that new Y.
    QTest::newRow("one point twice")
            << QVector<QVector3D>{ { 50, lane1 + 2, 10 }, { 50, lane1 + 1.5f, 10 } }
            << QList<int>{ 1, 1 } << QList<int>{ 50, 50 };
    QTest::newRow("both lanes")
            << QVector<QVector3D>{ { 20, -lane1 - 1, -10 }, { 50, lane1 + 1, 10 },
                                   { 21, -lane1 + 0.5f, -10 } }
            << QList<int>{ -1, 1, -1 } << QList<int>{ 20, 50, 21 };
    // The third object pulls lane 1 cell 31 (1 m away rather than 2.5 m), and the fourth pulls
    // lane -1 although its speed is positive, so the nearest cell decides the lane.
    QTest::newRow("neighbouring points, lanes alternating")
            << QVector<QVector3D>{ { 30, lane1 + 1, 10 }, { 30, -lane1, -10 },
                                   { 31, lane1 - 1, 10 }, { 29, -lane1 + 0.5f, 10 } }
            << QList<int>{ 1, -1, 1, -1 } << QList<int>{ 30, 30, 31, 29 };
}

void tst_ObjectsHelper::pullsInTurn()
{
    QFETCH(QVector<QVector3D>, objects);
    QFETCH(QList<int>, lanes);
    QFETCH(QList<int>, indices);

    Fixture f;
    f.helper.setRadarState(kStateWorking);
    QMap<int, QPolygonF> expected = f.helper.tracks();
    QList<RoadObject> frame;
    for (int i = 0; i < objects.size(); ++i) {
        const QVector3D &o = objects.at(i);
        frame << object(uchar(i), o.z(), o.x(), o.y());
        // Each object pulls the point as the objects before it left it.
        QPointF &point = expected[lanes.at(i)][indices.at(i)];
        // The float values are widened to double just as object() received them, so the expected
        // values follow the same arithmetic.
        const double d = std::hypot(point.x() - double(o.x()), point.y() - double(o.y()));
        const double m = (1 - d / 3) * 0.01;
        point.setY(double(o.y()) * m + (1 - m) * point.y());
    }
    f.frame(frame);
    const QMap<int, QPolygonF> after = f.helper.tracks();

    QCOMPARE(after.keys(), expected.keys());
    for (int key : expected.keys()) {
        QCOMPARE(after.value(key).size(), expected.value(key).size());
        for (int i = 0; i < expected.value(key).size(); ++i) {
            const QPointF a = after.value(key).at(i);
            const QPointF e = expected.value(key).at(i);
            QCOMPARE(a.x(), e.x());
            QVERIFY2(std::abs(a.y() - e.y()) < 1e-12,
                     qPrintable(QStringLiteral("lane %1 point %2").arg(key).arg(i)));
        }
    }
}

void tst_ObjectsHelper::pullLeavesCopiesOfTracksAlone()
{
    Fixture f;
    f.helper.setRadarState(kStateWorking);
    // A copy shares the tracks' data until one side writes.
    const QMap<int, QPolygonF> copy = f.helper.tracks();
    QSignalSpy spy(&f.helper, SIGNAL(averageTracks(QMap<int, QPolygonF>)));
    f.frame({ object(1, 10, 30, 1.75 + 2) }, 20);
    f.frame({ object(1, 10, 30, 1.75 + 2) }, 40);

    // The copy still holds the unpulled Y while the helper's cell has risen.
    QCOMPARE(copy.value(1).at(30), QPointF(30, 1.75));
    QVERIFY(f.helper.tracks().value(1).at(30).y() > 1.75);
    QCOMPARE(spy.count(), 2);
    // The emitted smoothing sees the pulled point too.
    const auto first = spy.at(0).at(0).value<QMap<int, QPolygonF>>();
    const auto second = spy.at(1).at(0).value<QMap<int, QPolygonF>>();
    // Bin 6 covers cells 30 to 34, so it includes the pulled cell 30 and its average rises between
    // the two emissions.
    QVERIFY(second.value(1).at(6).y() > first.value(1).at(6).y());
}

void tst_ObjectsHelper::tracksEmission_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<bool>("pulled");

    // A working radar pulls on every frame; averageTracks is emitted on cycles 0 and 40 in these
    // rows, and on 20 in the test above, but not on 41.
    QTest::newRow("working, cycle 40") << kStateWorking << 40 << true << true;
    QTest::newRow("working, cycle 41") << kStateWorking << 41 << false << true;
    QTest::newRow("working, cycle 0") << kStateWorking << 0 << true << true;
    // When the radar is not working, there is no pull and no emission.
    QTest::newRow("busy, cycle 40") << kStateBusy << 40 << false << false;
    QTest::newRow("no messages, cycle 40") << kStateNone << 40 << false << false;
}

void tst_ObjectsHelper::tracksEmission()
{
    QFETCH(int, state);
    QFETCH(int, cycle);
    QFETCH(bool, emitted);
    QFETCH(bool, pulled);

    Fixture f;
    f.helper.setRadarState(state);
    QSignalSpy tracks(&f.helper, SIGNAL(averageTracks(QMap<int, QPolygonF>)));
    QSignalSpy order(&f.helper, SIGNAL(sortingFinished(QVector<quint8>)));
    f.frame({ object(1, 10, 50, 1.75 + 1) }, quint64(cycle));

    // Draw order is emitted on every frame, whatever the radar state.
    QCOMPARE(order.count(), 1);
    QCOMPARE(tracks.count(), emitted ? 1 : 0);
    QCOMPARE(f.helper.tracks().value(1).at(50).y() != 1.75, pulled);
}

void tst_ObjectsHelper::radarState_data()
{
    QTest::addColumn<bool>("playerMode");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("positionKnown");

    // Working, no messages and wrong messages reset the pulled tracks and emit once; busy keeps
    // them. In player mode the position is always known; otherwise only a working radar with a
    // position set knows it.
    QTest::newRow("working") << false << kStateWorking << true << true;
    QTest::newRow("working, player") << true << kStateWorking << true << true;
    QTest::newRow("busy") << false << kStateBusy << false << false;
    QTest::newRow("busy, player") << true << kStateBusy << false << true;
    QTest::newRow("no messages") << false << kStateNone << true << false;
    QTest::newRow("no messages, player") << true << kStateNone << true << true;
    QTest::newRow("wrong messages") << false << kStateWrong << true << false;
    QTest::newRow("wrong messages, player") << true << kStateWrong << true << true;
}

void tst_ObjectsHelper::radarState()
{
    QFETCH(bool, playerMode);
    QFETCH(int, state);
    QFETCH(bool, reset);
    QFETCH(bool, positionKnown);

    Fixture f;
    // The radar first works with a position set, so the frame pulls cell 50 and the later state
    // change has something to reset.
    f.helper.setRadarState(kStateWorking);
    f.helper.setPosition(RadarPosition(0, 1, 5, 0, 0, 0, true));
    f.frame({ object(1, 10, 50, 1.75 + 1) });
    QVERIFY(f.helper.tracks().value(1).at(50).y() != 1.75);

    QSignalSpy spy(&f.helper, SIGNAL(averageTracks(QMap<int, QPolygonF>)));
    // Player mode is set before the state so the state change sees it.
    f.helper.setPlayerMode(playerMode);
    f.helper.setRadarState(state);

    QCOMPARE(spy.count(), reset ? 1 : 0);
    QCOMPARE(f.helper.tracks().value(1).at(50).y() == 1.75, reset);
    QCOMPARE(f.helper.isPositionKnown(), positionKnown);
}

void tst_ObjectsHelper::rawPoints()
{
    ObjectsHelper helper;
    QSignalSpy spy(&helper, SIGNAL(rawRoadObject(RawRoadObject)));
    const RawRoadObject raw(17, -3, 40, 10, 500, kFrameTime);

    helper.addRawObject(raw);
    QCOMPARE(spy.count(), 1);
    RawRoadObject out = spy.at(0).at(0).value<RawRoadObject>();
    QCOMPARE(out.id, raw.id);
    // No position: the point is passed on without a place on the road.
    QVERIFY(std::isnan(out.rangeX));
    QVERIFY(std::isnan(out.rangeY));
    QCOMPARE(out.range, raw.range);
    QCOMPARE(out.azimuth, raw.azimuth);
    QCOMPARE(out.radialSpeed, raw.radialSpeed);

    // A working radar alone does not make the position known.
    helper.setRadarState(kStateWorking);
    QVERIFY(!helper.isPositionKnown());

    const RadarPosition position(0, 2, 5, -3, 1, 0, true);
    helper.setPosition(position);
    helper.addRawObject(raw);
    RawRoadObject located = raw;
    // The expected place on the road comes from the same locate call, which lands beyond range X
    // 30 for this position.
    located.locate(position);
    out = spy.at(1).at(0).value<RawRoadObject>();
    QVERIFY(located.rangeX > 30);
    QCOMPARE(out.rangeX, located.rangeX);
    QCOMPARE(out.rangeY, located.rangeY);
    QCOMPARE(out.amplitude, raw.amplitude);

    // Leaving the working state makes the position unknown again, so points go out without a
    // place.
    helper.setRadarState(kStateNone);
    helper.addRawObject(raw);
    out = spy.at(2).at(0).value<RawRoadObject>();
    QVERIFY(std::isnan(out.rangeX));
    QVERIFY(std::isnan(out.rangeY));
    QCOMPARE(out.amplitude, raw.amplitude);
}

QTEST_GUILESS_MAIN(tst_ObjectsHelper)
#include "tst_objectshelper.moc"
