#include "objectstablewidget.h"

#include "ivexor17client.h"

#include <QTableWidget>
#include <QtTest>

#include <cmath>

namespace {

// The most the radar reports in one frame.
constexpr int kObjectsPerFrame = 64;
constexpr int kRawPointsPerFrame = 128;

QVector<RoadObject> objects(const QDateTime &time, int frame)
{
    QVector<RoadObject> result;
    for (int i = 0; i < kObjectsPerFrame; ++i) {
        RoadObject o(uchar(i), 15.0 + 0.1 * frame, 0.2 * std::sin(i), 10.0 + 3.0 * i + frame,
                     -5.0 + 0.15 * i, 4.5, time);
        o.setLane(uchar(i % 4));
        result.append(o);
    }
    return result;
}

QVector<RawRoadObject> rawPoints(const QDateTime &time, int frame)
{
    QVector<RawRoadObject> result;
    for (int i = 0; i < kRawPointsPerFrame; ++i)
        result.append(RawRoadObject(uchar(i), -12.0 - 0.01 * frame, 20.0 + i, -10.0 + 0.15 * i,
                                    200 + i, time));
    return result;
}

} // namespace

class bench_ObjectsTable : public QObject
{
    Q_OBJECT

private slots:
    void fullFrameRowsReused();
};

// One frame as the client and the object helper deliver it, into a shown
// table whose rows exist from the frame before: every text changes, no row
// is added or removed.
void bench_ObjectsTable::fullFrameRowsReused()
{
    ObjectsTableWidget table(nullptr);
    table.resize(900, 700);
    table.setPaintObjects(true);
    table.showRadarState(IVexor17Client::RadarWorking);
    table.showObjectsMode(2);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    constexpr int kFrames = 2;
    QVector<QVector<RoadObject>> objectFrames;
    QVector<QVector<RawRoadObject>> rawFrames;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int f = 0; f < kFrames; ++f) {
        const QDateTime time = start.addMSecs(50 * f);
        objectFrames.append(objects(time, f));
        rawFrames.append(rawPoints(time, f));
    }

    int frame = 0;
    const auto fill = [&]() {
        const int f = frame++ % kFrames;
        table.startFilling();
        for (const RoadObject &o : qAsConst(objectFrames[f]))
            table.addObject(o);
        for (const RawRoadObject &p : qAsConst(rawFrames[f]))
            table.addRawObject(p);
        table.finishFilling();
    };
    fill();
    QCOMPARE(table.objectsTable()->rowCount(), kObjectsPerFrame);
    QCOMPARE(table.rawObjectsTable()->rowCount(), kRawPointsPerFrame);

    QBENCHMARK {
        fill();
    }
}

QTEST_MAIN(bench_ObjectsTable)
#include "bench_objectstable.moc"
