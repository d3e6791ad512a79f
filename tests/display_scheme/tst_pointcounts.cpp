#include "connectwarnings.h"
#include "pointcounts.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

// The point counts against a plain hash: after every change the same count
// for every point ever seen, and the same number of points counted. Points
// from a small square collide and wrap around the table, so removals shift
// the probes that ran past them.
class tst_PointCounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void asPlainHash_data();
    void asPlainHash();
    void clearKeepsNothing();
};

namespace {

quint64 keyOf(const QPoint &point)
{
    return (quint64(quint32(point.x())) << 32) | quint32(point.y());
}

} // namespace

void tst_PointCounts::initTestCase()
{
    ConnectWarnings::install();
}

void tst_PointCounts::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_PointCounts::asPlainHash_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("reserved");

    QTest::newRow("few points, many repeats") << 1u << 4 << 4000 << false;
    QTest::newRow("a track's column") << 2u << 40 << 20000 << false;
    QTest::newRow("wide, negative coordinates") << 3u << 5000 << 20000 << false;
    QTest::newRow("reserved first") << 4u << 40 << 20000 << true;
}

void tst_PointCounts::asPlainHash()
{
    QFETCH(quint32, seed);
    QFETCH(int, side);
    QFETCH(int, steps);
    QFETCH(bool, reserved);

    QRandomGenerator random(seed);
    PointCounts counts;
    if (reserved)
        counts.reserve(1000);
    QHash<quint64, int> expected;
    QVector<QPoint> seen;
    for (int step = 0; step < steps; ++step) {
        const QPoint point(random.bounded(side) - side / 2, random.bounded(side) - side / 2);
        // Mostly adds while small, then as many removals as additions.
        const int delta = random.bounded(3) - (expected.size() > 200 ? 1 : 0);
        counts.add(point, delta == 0 ? -1 : delta);
        const quint64 key = keyOf(point);
        const int count = expected.value(key) + (delta == 0 ? -1 : delta);
        if (count > 0)
            expected.insert(key, count);
        else
            expected.remove(key);
        seen.append(point);

        QCOMPARE(counts.size(), expected.size());
        // Every point now and then, else a few.
        const int checks = step % 97 == 0 ? seen.size() : 8;
        for (int i = 0; i < checks; ++i) {
            const QPoint &p = step % 97 == 0 ? seen.at(i) : seen.at(random.bounded(seen.size()));
            QCOMPARE(counts.value(p), expected.value(keyOf(p)));
        }
    }
}

void tst_PointCounts::clearKeepsNothing()
{
    PointCounts counts;
    QCOMPARE(counts.value(QPoint(1, 2)), 0);
    counts.add(QPoint(1, 2), -1);
    QCOMPARE(counts.size(), 0);
    for (int i = 0; i < 100; ++i)
        counts.add(QPoint(i, -i), i + 1);
    QCOMPARE(counts.size(), 100);
    QCOMPARE(counts.value(QPoint(41, -41)), 42);
    counts.clear();
    QCOMPARE(counts.size(), 0);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(counts.value(QPoint(i, -i)), 0);
    counts.add(QPoint(7, -7), 3);
    QCOMPARE(counts.value(QPoint(7, -7)), 3);
    QCOMPARE(counts.size(), 1);
}

QTEST_APPLESS_MAIN(tst_PointCounts)
#include "tst_pointcounts.moc"
