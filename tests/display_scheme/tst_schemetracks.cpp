#include "connectwarnings.h"
#include "schemetracks.h"

#include <QtTest>

namespace {

// The default road's horizontal layout: 8 px/m, distance 0 at (36, 203).
const SchemeMapping kMapping(false, 8.0, 8.0, 36, 203);
const QDateTime kT0 = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);

QPolygonF polygonF(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

QPolygon polygon(std::initializer_list<QPoint> points)
{
    return QPolygon(QVector<QPoint>(points));
}

RoadObject makeObject(quint8 id, double x, double y, const QDateTime &time)
{
    return RoadObject(id, 5.0, 0.0, x, y, 4.0, time);
}

// The frames of one object stream, kept as the traffic scheme keeps them:
// each frame's objects become the previous ones at the next.
class Frames
{
public:
    void frame(const QDateTime &time, const QList<RoadObject> &objects,
               const SchemeMapping *mapping = &kMapping)
    {
        m_previous.swap(m_current);
        m_current.clear();
        for (const RoadObject &object : objects)
            m_current.insert(object.id, object);
        tracks.update(m_previous, m_current, time, mapping);
    }

    SchemeTracks tracks;

private:
    QMap<quint8, RoadObject> m_previous;
    QMap<quint8, RoadObject> m_current;
};

} // namespace

class tst_SchemeTracks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pointsOnlyForFreshObjects();
    void remappedAfterNewLayout();
    void unmappedWithoutLayout();
    void capAndRemoval_data();
    void capAndRemoval();
};

void tst_SchemeTracks::initTestCase()
{
    ConnectWarnings::install();
}

void tst_SchemeTracks::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_SchemeTracks::pointsOnlyForFreshObjects()
{
    Frames frames;
    const QDateTime t1 = kT0.addMSecs(100);
    const QDateTime t2 = t1.addMSecs(100);
    frames.frame(kT0, { makeObject(4, 10, 1, kT0) });
    frames.frame(t1, { makeObject(4, 11, 1, t1), makeObject(9, 20, -1, t1) });
    // Object 4 is repeated from the cache with its older time.
    frames.frame(t2, { makeObject(4, 11, 1, t1), makeObject(9, 19, -1, t2) });

    const SchemeTracks &tracks = frames.tracks;
    QCOMPARE(tracks.roadTrack(4), polygonF({ QPointF(10, 1), QPointF(11, 1) }));
    QCOMPARE(tracks.roadTrack(9), polygonF({ QPointF(20, -1), QPointF(19, -1) }));
    QCOMPARE(tracks.widgetTrack(4), polygon({ QPoint(116, 195), QPoint(124, 195) }));
}

void tst_SchemeTracks::remappedAfterNewLayout()
{
    Frames frames;
    frames.frame(kT0, { makeObject(4, 10, 1, kT0) });
    frames.frame(kT0.addMSecs(100), { makeObject(4, 11, 1, kT0.addMSecs(100)) });
    // A layout change remaps the whole track at the next frame.
    frames.tracks.clearMapped();
    QVERIFY(frames.tracks.widgetTrack(4).isEmpty());
    QCOMPARE(frames.tracks.roadTrack(4).size(), 2);
    const SchemeMapping vertical(true, 3.68, 3.68, 419, 372);
    const QDateTime t2 = kT0.addMSecs(200);
    frames.frame(t2, { makeObject(4, 12, 1, t2) }, &vertical);
    const QPolygonF road = frames.tracks.roadTrack(4);
    QCOMPARE(road.size(), 3);
    QCOMPARE(frames.tracks.widgetTrack(4), vertical.mapPolygon(road));
}

void tst_SchemeTracks::unmappedWithoutLayout()
{
    Frames frames;
    frames.frame(kT0, { makeObject(1, 10, 1, kT0) }, nullptr);
    QCOMPARE(frames.tracks.roadTrack(1).size(), 1);
    QVERIFY(frames.tracks.widgetTrack(1).isEmpty());
    // The first frame with a layout maps the whole track.
    const QDateTime later = kT0.addMSecs(100);
    frames.frame(later, { makeObject(1, 11, 1, later) });
    QCOMPARE(frames.tracks.widgetTrack(1), polygon({ { 116, 195 }, { 124, 195 } }));
}

void tst_SchemeTracks::capAndRemoval_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("unmappedFrom");
    QTest::addColumn<int>("unmappedTo");

    const int cap = SchemeTracks::kMaxTrackPoints;
    QTest::newRow("alone") << false << -1 << -1;
    // The scheme's picture takes the widget track up from where it looked last.
    QTest::newRow("held") << true << -1 << -1;
    // Without a layout the widget track lags behind the road track.
    QTest::newRow("lagging past the cap") << true << cap - 3 << cap + 2;
    QTest::newRow("unmapped from the start") << false << 0 << cap + 2;
}

void tst_SchemeTracks::capAndRemoval()
{
    QFETCH(bool, held);
    QFETCH(int, unmappedFrom);
    QFETCH(int, unmappedTo);

    Frames frames;
    QDateTime time = kT0;
    for (int i = 0; i < SchemeTracks::kMaxTrackPoints + 5; ++i) {
        time = time.addMSecs(50);
        const SchemeTracks::WidgetTrack seen = frames.tracks.widgetTrackView(2);
        const QVector<QPoint> seenPoints(seen.points, seen.points + seen.size);
        const bool mapped = i < unmappedFrom || i >= unmappedTo;
        frames.frame(time, { makeObject(2, i * 0.05, 0, time) }, mapped ? &kMapping : nullptr);
        // The same identity: the same points at the same absolute indices,
        // less some oldest ones and with new ones after them.
        const SchemeTracks::WidgetTrack now = frames.tracks.widgetTrackView(2);
        if (held && seen.size > 0 && now.identity == seen.identity) {
            QVERIFY(now.first >= seen.first);
            QVERIFY(now.first + now.size >= seen.first + seen.size);
            for (qint64 i = now.first; i < seen.first + seen.size; ++i)
                QCOMPARE(now.points[i - now.first], seenPoints.at(int(i - seen.first)));
        }
        const QPolygonF road = frames.tracks.roadTrack(2);
        const QPolygon widget = frames.tracks.widgetTrack(2);
        // Point for point, as far as the widget track goes.
        QVERIFY(widget.size() <= road.size());
        if (!widget.isEmpty())
            QCOMPARE(widget.last(), kMapping.mapPoint(road.at(widget.size() - 1)));
        if (!widget.isEmpty())
            QCOMPARE(widget.first(), kMapping.mapPoint(road.first()));
    }
    const SchemeTracks &tracks = frames.tracks;
    const QPolygonF road = tracks.roadTrack(2);
    QCOMPARE(road.size(), SchemeTracks::kMaxTrackPoints);
    QCOMPARE(road.first(), QPointF(5 * 0.05, 0));
    QCOMPARE(road.last(), QPointF((SchemeTracks::kMaxTrackPoints + 4) * 0.05, 0));
    QCOMPARE(tracks.widgetTrack(2), kMapping.mapPolygon(road));

    // The track outlives its object by one frame.
    time = time.addMSecs(50);
    frames.frame(time, {});
    QVERIFY(tracks.contains(2));
    time = time.addMSecs(50);
    frames.frame(time, {});
    QVERIFY(!tracks.contains(2));
    QCOMPARE(tracks.widgetTrackSize(2), 0);

    frames.frame(time.addMSecs(50), { makeObject(3, 1, 1, time.addMSecs(50)) });
    frames.tracks.clear();
    QVERIFY(tracks.isEmpty());
}

QTEST_MAIN(tst_SchemeTracks)
#include "tst_schemetracks.moc"
