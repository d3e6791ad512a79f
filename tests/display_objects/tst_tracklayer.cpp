#include "imagedifference.h"
#include "tracklayer.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRandomGenerator>
#include <QRegion>
#include <QtTest>

#include <map>

namespace {

const QSize kSize(160, 120);

// Tracks as an owner keeps them: points lost at the front, points added at the back, an
// identity that changes when a track is made anew.
struct OwnedTrack
{
    QVector<QPoint> points;
    qint64 first = 0;
    quint64 identity = 0;
};

TrackLayer::View viewOf(const OwnedTrack &track)
{
    return TrackLayer::View{ track.points.constData(), track.points.size(), track.first,
                             track.identity };
}

QImage drawnAfresh(const QSize &size, const std::map<quint8, OwnedTrack> &tracks,
                   const QVector<quint8> &order, const QVector<QRgb> &colors)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < order.size(); ++i) {
        const auto found = tracks.find(order.at(i));
        if (found == tracks.end())
            continue;
        TrackLayer::drawTrack(painter, QPolygon(found->second.points),
                              QColor::fromRgba(colors.at(i)));
    }
    return image;
}

// The next point of a track: a step of up to reach pixels in each direction from the last
// one, sometimes the same point again, now and then a jump.
QPoint nextPoint(QRandomGenerator &random, const QPoint &last, int reach, const QRect &area)
{
    if (random.bounded(10) == 0)
        return last;
    if (random.bounded(40) == 0)
        return QPoint(area.left() + random.bounded(area.width()),
                      area.top() + random.bounded(area.height()));
    return last + QPoint(random.bounded(-reach, reach + 1), random.bounded(-reach, reach + 1));
}

QRgb colorOf(int id, int variant)
{
    return QColor::fromHsv((id * 37 + variant * 101) % 360, 200, 230).rgba();
}

} // namespace

class tst_TrackLayer : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsThePainter_data();
    void drawsAsThePainter();
    void followsTracksFrameByFrame_data();
    void followsTracksFrameByFrame();
    void leavesWhatItCannotShow_data();
    void leavesWhatItCannotShow();
    void keepsPiecesByForm_data();
    void keepsPiecesByForm();
    void newSizeForgetsTheTracks();
    void showsTheLastPointsOfALongTrack();
};

void tst_TrackLayer::drawsAsThePainter_data()
{
    QTest::addColumn<QVector<QPoint>>("points");

    QTest::newRow("one point") << QVector<QPoint>{ { 20, 20 } };
    QTest::newRow("one point twice") << QVector<QPoint>{ { 20, 20 }, { 20, 20 } };
    QTest::newRow("two points") << QVector<QPoint>{ { 20, 20 }, { 60, 35 } };
    QTest::newRow("repeats") << QVector<QPoint>{ { 20, 20 }, { 20, 20 }, { 40, 20 },
                                                 { 40, 20 }, { 40, 20 }, { 40, 50 } };
    QTest::newRow("back and forth") << QVector<QPoint>{ { 20, 20 }, { 50, 30 }, { 20, 20 },
                                                        { 50, 30 }, { 51, 30 }, { 50, 30 } };
    QTest::newRow("sharp turns") << QVector<QPoint>{ { 10, 10 }, { 100, 12 }, { 12, 14 },
                                                     { 100, 16 }, { 14, 60 } };
    QTest::newRow("axis and diagonal steps")
            << QVector<QPoint>{ { 10, 10 }, { 11, 10 }, { 12, 11 }, { 12, 12 }, { 13, 13 },
                                { 13, 14 }, { 12, 14 } };
    QTest::newRow("over the edges") << QVector<QPoint>{ { -5, 30 }, { 40, -1 }, { 165, 50 },
                                                        { 159, 119 }, { 80, 125 } };
    QTest::newRow("far outside") << QVector<QPoint>{ { -100000, 60 }, { 80, 60 },
                                                     { 80, 500000 }, { 90, 70 },
                                                     { 5000000, -5000000 } };
    QTest::newRow("outside only") << QVector<QPoint>{ { -50, -50 }, { -10, -40 }, { 400, -10 } };

    QRandomGenerator random(17);
    for (int reach : { 1, 2, 4, 12, 40 }) {
        for (int n = 0; n < 6; ++n) {
            QVector<QPoint> points{ QPoint(random.bounded(kSize.width()),
                                           random.bounded(kSize.height())) };
            const int size = 2 + random.bounded(150);
            while (points.size() < size)
                points.append(nextPoint(random, points.last(), reach,
                                        QRect(QPoint(-10, -10), kSize + QSize(20, 20))));
            QTest::addRow("random walk of %d px, %d", reach, n) << points;
        }
    }
}

void tst_TrackLayer::drawsAsThePainter()
{
    QFETCH(QVector<QPoint>, points);

    std::map<quint8, OwnedTrack> tracks;
    tracks[5] = OwnedTrack{ points, 0, 1 };
    const QVector<quint8> order{ 5 };
    const QVector<QRgb> colors{ qRgb(250, 40, 10) };

    TrackLayer layer;
    layer.setSize(kSize);
    layer.setTrack(5, viewOf(tracks[5]));
    QVector<QRect> changed;
    QVERIFY(layer.update(order, colors, &changed));
    const QImage expected = drawnAfresh(kSize, tracks, order, colors);
    QVERIFY2(layer.picture() == expected, qPrintable(imageDifference(layer.picture(), expected)));
    // What changed from the transparent picture lies in the areas reported.
    QRegion reported;
    reported.setRects(changed.constData(), changed.size());
    for (int y = 0; y < kSize.height(); ++y) {
        for (int x = 0; x < kSize.width(); ++x) {
            if (qAlpha(expected.pixel(x, y)))
                QVERIFY2(reported.contains(QPoint(x, y)), qPrintable(QStringLiteral("(%1, %2)")
                                                                            .arg(x)
                                                                            .arg(y)));
        }
    }

    // Grown point by point, it ends the same.
    TrackLayer grown;
    grown.setSize(kSize);
    OwnedTrack growing{ {}, 0, 1 };
    for (const QPoint &point : points) {
        growing.points.append(point);
        grown.setTrack(5, viewOf(growing));
        QVERIFY(grown.update(order, colors, nullptr));
    }
    QVERIFY2(grown.picture() == expected, qPrintable(imageDifference(grown.picture(), expected)));

    // Losing its points from the front one by one, it is at every step the rest drawn afresh.
    OwnedTrack shrinking{ points, 0, 1 };
    while (!shrinking.points.isEmpty()) {
        shrinking.points.removeFirst();
        ++shrinking.first;
        grown.setTrack(5, viewOf(shrinking));
        QVERIFY(grown.update(order, colors, nullptr));
        std::map<quint8, OwnedTrack> rest{ { 5, shrinking } };
        const QImage afresh = drawnAfresh(kSize, rest, order, colors);
        QVERIFY2(grown.picture() == afresh,
                 qPrintable(QStringLiteral("%1 points left: %2")
                                    .arg(shrinking.points.size())
                                    .arg(imageDifference(grown.picture(), afresh))));
    }
}

void tst_TrackLayer::followsTracksFrameByFrame_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("tracks");
    QTest::addColumn<int>("reach");
    QTest::addColumn<int>("limit");
    // Tracks that change places in the draw order at every frame, beyond a few neighbours.
    QTest::addColumn<int>("moves");
    // One in this many tracks a frame leaves at one side and comes back at the other at once
    // (0: none): the same track jumping across, or a new one under the same id, and its place
    // in the draw order from one end to the other.
    QTest::addColumn<int>("reentries");

    QTest::newRow("few slow tracks") << 1 << 4 << 2 << 60 << 0 << 0;
    QTest::newRow("many crossing tracks") << 2 << 24 << 6 << 40 << 0 << 0;
    QTest::newRow("every slot, short tracks") << 3 << 64 << 3 << 12 << 0 << 0;
    QTest::newRow("fast tracks, long") << 4 << 16 << 25 << 200 << 0 << 0;
    QTest::newRow("every slot, all changing places") << 5 << 64 << 4 << 30 << 40 << 0;
    QTest::newRow("files of tracks coming back across") << 6 << 40 << 5 << 80 << 6 << 25;
    QTest::newRow("every slot coming back at once") << 7 << 64 << 8 << 50 << 10 << 8;
}

void tst_TrackLayer::followsTracksFrameByFrame()
{
    QFETCH(int, seed);
    QFETCH(int, tracks);
    QFETCH(int, reach);
    QFETCH(int, limit);
    QFETCH(int, moves);
    QFETCH(int, reentries);

    QRandomGenerator random{ quint32(seed) };
    const QRect area(QPoint(-8, -8), kSize + QSize(16, 16));
    std::map<quint8, OwnedTrack> owned;
    quint64 identities = 0;
    QVector<quint8> order;
    std::map<quint8, int> variants;
    TrackLayer layer;
    layer.setSize(kSize);
    QImage before = layer.picture();

    for (int frame = 0; frame < 120; ++frame) {
        // Tracks come and go; the rest gain a point or several and lose their oldest beyond
        // the limit; now and then one is made anew under the same id.
        for (int t = 0; t < tracks; ++t) {
            const quint8 id = quint8(t * 3);
            auto found = owned.find(id);
            if (found == owned.end()) {
                if (random.bounded(4) == 0) {
                    OwnedTrack track{ { QPoint(area.left() + random.bounded(area.width()),
                                               area.top() + random.bounded(area.height())) },
                                      qint64(random.bounded(1000)), ++identities };
                    owned[id] = track;
                }
                continue;
            }
            if (random.bounded(60) == 0) {
                owned.erase(found);
                continue;
            }
            OwnedTrack &track = found->second;
            if (reentries && random.bounded(reentries) == 0) {
                const QPoint across(area.right() - (track.points.last().x() - area.left()),
                                    track.points.last().y());
                if (random.bounded(2))
                    track.points.append(across);
                else
                    track = OwnedTrack{ { across }, qint64(random.bounded(1000)), ++identities };
                order.removeAll(id);
                if (random.bounded(2))
                    order.prepend(id);
                else
                    order.append(id);
                continue;
            }
            if (random.bounded(50) == 0) {
                track.identity = ++identities;
                track.first = 0;
                track.points = { track.points.last() };
            }
            const int steps = random.bounded(20) == 0 ? 1 + random.bounded(8) : 1;
            for (int s = 0; s < steps; ++s)
                track.points.append(nextPoint(random, track.points.last(), reach, area));
            const int excess = track.points.size() - limit;
            if (excess > 0) {
                track.points.remove(0, excess);
                track.first += excess;
            }
        }
        // The draw order: every id with a track, shuffled a little each frame, with some ids
        // that have none and an id twice now and then; colours change now and then.
        QVector<quint8> ids;
        for (const auto &entry : owned)
            ids.append(entry.first);
        QVector<quint8> next;
        for (quint8 id : qAsConst(order)) {
            if (owned.count(id) && !next.contains(id))
                next.append(id);
        }
        for (quint8 id : qAsConst(ids)) {
            if (!next.contains(id))
                next.insert(random.bounded(next.size() + 1), id);
        }
        for (int swaps = random.bounded(3); swaps > 0 && next.size() > 1; --swaps) {
            const int i = random.bounded(next.size() - 1);
            std::swap(next[i], next[i + 1]);
        }
        if (random.bounded(10) == 0 && !next.isEmpty())
            next.move(random.bounded(next.size()), random.bounded(next.size()));
        for (int m = 0; m < moves && next.size() > 1; ++m)
            next.move(random.bounded(next.size()), random.bounded(next.size()));
        order = next;
        QVector<quint8> shown = order;
        if (random.bounded(8) == 0)
            shown.insert(random.bounded(shown.size() + 1), quint8(250));
        if (random.bounded(8) == 0 && !order.isEmpty())
            shown.insert(random.bounded(shown.size() + 1), order.at(random.bounded(order.size())));
        if (random.bounded(15) == 0 && !order.isEmpty())
            shown.removeAt(random.bounded(shown.size()));
        if (random.bounded(20) == 0 && !order.isEmpty())
            ++variants[order.at(random.bounded(order.size()))];
        QVector<QRgb> colors;
        for (quint8 id : qAsConst(shown))
            colors.append(colorOf(id, variants[id]));

        for (const auto &entry : owned)
            layer.setTrack(entry.first, viewOf(entry.second));
        QVector<QRect> changed;
        QVERIFY(layer.update(shown, colors, &changed));
        const QImage expected = drawnAfresh(kSize, owned, shown, colors);
        QVERIFY2(layer.picture() == expected,
                 qPrintable(QStringLiteral("frame %1: %2")
                                    .arg(frame)
                                    .arg(imageDifference(layer.picture(), expected))));
        const QString outside = changeOutside(before, expected, changed);
        QVERIFY2(outside.isEmpty(),
                 qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(outside)));
        before = expected;
    }
}

void tst_TrackLayer::leavesWhatItCannotShow_data()
{
    QTest::addColumn<int>("tracks");
    QTest::addColumn<int>("alpha");

    QTest::newRow("a colour not opaque") << 3 << 200;
    QTest::newRow("more tracks than slots") << TrackLayer::kMaxTracks + 1 << 255;
}

void tst_TrackLayer::leavesWhatItCannotShow()
{
    QFETCH(int, tracks);
    QFETCH(int, alpha);

    std::map<quint8, OwnedTrack> owned;
    QVector<quint8> order;
    QVector<QRgb> colors;
    for (int t = 0; t < tracks; ++t) {
        const quint8 id = quint8(t);
        owned[id] = OwnedTrack{ { QPoint(t * 2, 10), QPoint(t * 2 + 5, 90) }, 0, quint64(t + 1) };
        order.append(id);
        colors.append(qRgba(10, 200, 40, t == 1 ? alpha : 255));
    }
    TrackLayer layer;
    layer.setSize(kSize);
    for (const auto &entry : owned)
        layer.setTrack(entry.first, viewOf(entry.second));
    QVector<QRect> changed;
    QVERIFY(!layer.update(order, colors, &changed));
    QImage transparent(kSize, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    QCOMPARE(layer.picture(), transparent);

    // With what it can show it takes the tracks up again.
    owned.erase(owned.begin(), std::next(owned.begin(), owned.size() - 3));
    order = { owned.begin()->first, std::next(owned.begin())->first,
              std::next(owned.begin(), 2)->first };
    colors = { qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200) };
    for (const auto &entry : owned)
        layer.setTrack(entry.first, viewOf(entry.second));
    QVERIFY(layer.update(order, colors, &changed));
    QCOMPARE(layer.picture(), drawnAfresh(kSize, owned, order, colors));
}

void tst_TrackLayer::keepsPiecesByForm_data()
{
    QTest::addColumn<QVector<QPoint>>("points");

    // A zigzag of one form over the whole picture, its rows in and out over every edge.
    QVector<QPoint> zigzag;
    for (int row = -3; row * 9 < kSize.height() + 12; ++row) {
        for (int x = -12; x < kSize.width() + 12; x += 7)
            zigzag.append(QPoint(row % 2 ? kSize.width() - x : x, row * 9 + (x / 7 % 2) * 4));
    }
    QTest::newRow("one form over the edges") << zigzag;

    // Steps at the longest kept and one pixel longer, so that forms kept and forms drawn each
    // time alternate.
    const int most = TrackLayer::kMostKeptStep;
    QVector<QPoint> limit{ QPoint(5, 5) };
    const QPoint steps[] = { { most, 1 }, { -most, most }, { most + 1, 0 }, { 0, -most - 1 },
                             { most, -most }, { -most - 1, most + 1 }, { 1, most } };
    for (int i = 0; i < 60; ++i) {
        const QPoint step = steps[i % 7];
        QPoint next = limit.last() + step;
        if (!QRect(QPoint(-20, -20), kSize + QSize(40, 40)).contains(next))
            next = limit.last() - step;
        limit.append(next);
    }
    QTest::newRow("steps at the longest kept") << limit;

    // More forms than the layer keeps, in one track: the forms are let go while pieces still
    // show them.
    QRandomGenerator random(23);
    QVector<QPoint> many{ QPoint(80, 60) };
    const QRect area(QPoint(0, 0), kSize);
    while (many.size() < 2 * TrackLayer::kKeptForms) {
        const QPoint step(random.bounded(-40, 41), random.bounded(-40, 41));
        many.append(area.contains(many.last() + step) ? many.last() + step : many.last() - step);
    }
    QTest::newRow("more forms than kept") << many;
}

void tst_TrackLayer::keepsPiecesByForm()
{
    QFETCH(QVector<QPoint>, points);

    // Taken up whole, the track shows as drawn afresh; then it loses its front and grows
    // again by steps, pieces coming and going under forms kept, let go and kept again.
    const QVector<quint8> order{ 9, 4 };
    const QVector<QRgb> colors{ qRgb(20, 220, 90), qRgb(240, 30, 200) };
    std::map<quint8, OwnedTrack> owned;
    owned[9] = OwnedTrack{ points, 0, 1 };
    // A second track of the same forms a few pixels off, drawn over the first: its last
    // points, and those the first loses.
    QVector<QPoint> moved = points.mid(std::max(0, points.size() - 40));
    for (QPoint &point : moved)
        point += QPoint(3, -2);
    owned[4] = OwnedTrack{ moved, 0, 2 };
    TrackLayer layer;
    layer.setSize(kSize);
    for (int step = 0; !owned[9].points.isEmpty(); ++step) {
        for (const auto &entry : owned)
            layer.setTrack(entry.first, viewOf(entry.second));
        QVERIFY(layer.update(order, colors, nullptr));
        const QImage expected = drawnAfresh(kSize, owned, order, colors);
        QVERIFY2(layer.picture() == expected,
                 qPrintable(QStringLiteral("step %1: %2")
                                    .arg(step)
                                    .arg(imageDifference(layer.picture(), expected))));
        // The first track loses up to a few hundred points at its front, the second gains
        // them at its back.
        OwnedTrack &first = owned[9];
        const int lost = std::min<int>(first.points.size(), 1 + step * 37 % 250);
        OwnedTrack &second = owned[4];
        for (int i = 0; i < lost; ++i)
            second.points.append(first.points.at(i) + QPoint(3, -2));
        first.points.remove(0, lost);
        first.first += lost;
    }
}

void tst_TrackLayer::newSizeForgetsTheTracks()
{
    std::map<quint8, OwnedTrack> owned;
    owned[1] = OwnedTrack{ { QPoint(5, 5), QPoint(60, 70), QPoint(100, 20) }, 0, 1 };
    const QVector<quint8> order{ 1 };
    const QVector<QRgb> colors{ qRgb(0, 0, 255) };
    TrackLayer layer;
    layer.setSize(kSize);
    layer.setTrack(1, viewOf(owned[1]));
    QVERIFY(layer.update(order, colors, nullptr));

    const QSize larger(200, 150);
    layer.setSize(larger);
    QImage transparent(larger, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    QCOMPARE(layer.picture(), transparent);
    // The same track under the same identity is taken up whole again.
    layer.setTrack(1, viewOf(owned[1]));
    QVERIFY(layer.update(order, colors, nullptr));
    QCOMPARE(layer.picture(), drawnAfresh(larger, owned, order, colors));
}

void tst_TrackLayer::showsTheLastPointsOfALongTrack()
{
    // A standing object's track: every point on a few pixels, each covered by many pieces.
    QRandomGenerator random(5);
    OwnedTrack track{ {}, 0, 1 };
    for (int i = 0; i < TrackLayer::kMaxPoints + 300; ++i)
        track.points.append(QPoint(40 + random.bounded(3), 50 + random.bounded(3)));
    // A way off, a line that only the points beyond the limit draw.
    for (int i = 0; i < 4; ++i)
        track.points[i] = QPoint(120, 10 + 20 * i);
    const QVector<quint8> order{ 2 };
    const QVector<QRgb> colors{ qRgb(90, 90, 250) };
    TrackLayer layer;
    layer.setSize(kSize);
    layer.setTrack(2, viewOf(track));
    QVERIFY(layer.update(order, colors, nullptr));

    std::map<quint8, OwnedTrack> last;
    last[2] = OwnedTrack{ track.points.mid(track.points.size() - TrackLayer::kMaxPoints), 0, 1 };
    const QImage expected = drawnAfresh(kSize, last, order, colors);
    QVERIFY2(layer.picture() == expected, qPrintable(imageDifference(layer.picture(), expected)));
    QCOMPARE(layer.picture().pixel(120, 20), 0u);
}

QTEST_MAIN(tst_TrackLayer)
#include "tst_tracklayer.moc"
