#include "connectwarnings.h"
#include "trackpainter.h"
#include "trackpieces.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr int kImageSize = 160;

QPolygon polygon(std::initializer_list<QPoint> points)
{
    return QPolygon(QVector<QPoint>(points));
}

QImage blank()
{
    QImage image(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

QImage withPen(const QPolygon &line)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setPen(QPen(QBrush(Qt::yellow), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPolyline(line);
    return image;
}

QImage withTrackPainter(const QPolygon &line)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setBrush(QColor(Qt::yellow));
    TrackPainter::drawLine(painter, line, QColor(Qt::yellow), 2);
    return image;
}

// Pixels lit in `actual` but not in `expected`, and the other way round.
QPair<int, int> difference(const QImage &expected, const QImage &actual)
{
    int extra = 0;
    int missing = 0;
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            const bool e = qRed(expected.pixel(x, y)) > 0;
            const bool a = qRed(actual.pixel(x, y)) > 0;
            extra += a && !e;
            missing += e && !a;
        }
    }
    return { extra, missing };
}

// A dense track: steps of up to `maxStep` px, turning by less than 90 degrees
// at every point unless reversals are allowed.
QPolygon randomTrack(QRandomGenerator &random, int maxStep, bool allowReversals)
{
    QPolygon line;
    QPoint point(40 + random.bounded(80), 40 + random.bounded(80));
    line.append(point);
    QPoint direction;
    // A track driven into a corner ends there.
    for (int attempt = 0; line.size() < 40 && attempt < 2000; ++attempt) {
        const QPoint step(random.bounded(-maxStep, maxStep + 1),
                          random.bounded(-maxStep, maxStep + 1));
        if (step.isNull())
            continue;
        if (!allowReversals && !direction.isNull() && QPoint::dotProduct(step, direction) <= 0)
            continue;
        const QPoint next = point + step;
        if (next.x() < 8 || next.y() < 8 || next.x() > kImageSize - 8 || next.y() > kImageSize - 8)
            continue;
        point = next;
        direction = step;
        line.append(point);
    }
    return line;
}

// A track along lanes: steps of one or two units in one of a few directions,
// turning now and then, as objects on a road give them.
QPolygon laneTrack(QRandomGenerator &random)
{
    static const QPoint kDirections[] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { -1, 2 } };
    QPolygon line;
    QPoint point(20 + random.bounded(40), 20 + random.bounded(40));
    QPoint direction = kDirections[random.bounded(5)];
    line.append(point);
    while (line.size() < 40) {
        if (random.bounded(10) == 0)
            direction = kDirections[random.bounded(5)];
        point += direction * (1 + random.bounded(2));
        line.append(point);
    }
    return line;
}

// The same track with some points repeated in place, as frames in which
// the object stood still give them.
QPolygon withRepeats(QRandomGenerator &random, const QPolygon &track)
{
    QPolygon repeated;
    for (const QPoint &point : track) {
        repeated.append(point);
        while (random.bounded(4) == 0)
            repeated.append(point);
    }
    return repeated;
}

QVector<QRect> rectsOf(const SlidingVector<QRect> &rects)
{
    return rects.toVector();
}

// The pieces drawn as the scheme's track layer draws them.
QImage withPieces(const TrackPieces &pieces, const QColor &color = QColor(Qt::yellow))
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(pieces.lineRects().constData(), pieces.lineRects().size());
    painter.setPen(TrackPainter::linePen(color, 2));
    for (const QPolygon &polyline : pieces.slanted())
        painter.drawPolyline(polyline);
    painter.setPen(Qt::NoPen);
    painter.drawRects(pieces.marks().constData(), pieces.marks().size());
    return image;
}

// A faint colour: a pixel's shade tells how many pieces cover it.
const QColor kFaint(255, 255, 0, 40);

QImage withLineAndMarks(const QPolygon &track)
{
    QImage image = withTrackPainter(track);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::yellow));
    painter.drawRects(TrackPainter::marks(track));
    return image;
}

// Every run's bounds hold its rectangles.
bool chunksHold(const SlidingVector<QRect> &rects, const SlidingVector<QRect> &chunks)
{
    for (qint64 i = rects.firstIndex(); i < rects.endIndex(); ++i) {
        const qint64 chunk = i / TrackPieces::kChunk - chunks.firstIndex();
        if (chunk < 0 || chunk >= chunks.size()
            || !chunks.at(int(chunk)).contains(rects.at(int(i - rects.firstIndex()))))
            return false;
    }
    return true;
}

} // namespace

class tst_TrackPainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void essentialPoints_data();
    void essentialPoints();
    void marks_data();
    void marks();
    void marksCoverEveryPoint();
    void piecesFollowTheTrack_data();
    void piecesFollowTheTrack();
    void piecesDrawAsTheTrack();
    void slidingTrackChangesAtItsEnds_data();
    void slidingTrackChangesAtItsEnds();
    void drawLineMatchesWidePen_data();
    void drawLineMatchesWidePen();
    void reversalsOnlyAddPixels();
    void translucentLineKeepsPen();
    void farDiagonalStaysCheap();
};

void tst_TrackPainter::initTestCase()
{
    ConnectWarnings::install();
}

void tst_TrackPainter::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_TrackPainter::essentialPoints_data()
{
    QTest::addColumn<QPolygon>("line");
    QTest::addColumn<QPolygon>("essential");

    QTest::newRow("repeats") << polygon({ { 1, 1 }, { 1, 1 }, { 2, 1 }, { 2, 1 } })
                             << polygon({ { 1, 1 }, { 2, 1 } });
    QTest::newRow("straight run") << polygon({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 5, 0 } })
                                  << polygon({ { 0, 0 }, { 5, 0 } });
    QTest::newRow("diagonal run") << polygon({ { 0, 0 }, { 1, 1 }, { 2, 2 }, { 2, 3 } })
                                  << polygon({ { 0, 0 }, { 2, 2 }, { 2, 3 } });
    QTest::newRow("reversal kept") << polygon({ { 0, 0 }, { 3, 0 }, { 1, 0 } })
                                   << polygon({ { 0, 0 }, { 3, 0 }, { 1, 0 } });
    QTest::newRow("turn kept") << polygon({ { 0, 0 }, { 2, 0 }, { 3, 1 }, { 4, 2 } })
                               << polygon({ { 0, 0 }, { 2, 0 }, { 4, 2 } });
    QTest::newRow("one point") << polygon({ { 4, 4 }, { 4, 4 } }) << polygon({ { 4, 4 } });
    QTest::newRow("none") << QPolygon() << QPolygon();
    QTest::newRow("repeat of an extended point")
            << polygon({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 0 }, { 3, 0 }, { 3, 1 } })
            << polygon({ { 0, 0 }, { 3, 0 }, { 3, 1 } });
}

void tst_TrackPainter::essentialPoints()
{
    QFETCH(QPolygon, line);
    QFETCH(QPolygon, essential);
    QCOMPARE(TrackPainter::essentialPoints(line), essential);
}

void tst_TrackPainter::marks_data()
{
    QTest::addColumn<QPolygon>("track");
    QTest::addColumn<QVector<QRect>>("marks");

    QTest::newRow("last point has none")
            << polygon({ { 10, 10 }, { 20, 10 } }) << QVector<QRect>{ QRect(8, 8, 4, 4) };
    QTest::newRow("row merges") << polygon({ { 10, 10 }, { 12, 10 }, { 16, 10 }, { 30, 30 } })
                                << QVector<QRect>{ QRect(8, 8, 10, 4) };
    QTest::newRow("gap keeps apart") << polygon({ { 10, 10 }, { 15, 10 }, { 30, 30 } })
                                     << QVector<QRect>{ QRect(8, 8, 4, 4), QRect(13, 8, 4, 4) };
    QTest::newRow("column merges") << polygon({ { 10, 10 }, { 10, 13 }, { 30, 30 } })
                                   << QVector<QRect>{ QRect(8, 8, 4, 7) };
    QTest::newRow("step does not merge") << polygon({ { 10, 10 }, { 11, 11 }, { 30, 30 } })
                                         << QVector<QRect>{ QRect(8, 8, 4, 4), QRect(9, 9, 4, 4) };
    QTest::newRow("points on the last one") << polygon({ { 5, 5 }, { 5, 5 } }) << QVector<QRect>{};
}

void tst_TrackPainter::marks()
{
    QFETCH(QPolygon, track);
    QFETCH(QVector<QRect>, marks);
    QCOMPARE(TrackPainter::marks(track), marks);
}

void tst_TrackPainter::marksCoverEveryPoint()
{
    QRandomGenerator random(17);
    for (int trial = 0; trial < 50; ++trial) {
        const QPolygon track = randomTrack(random, 2, true);
        QImage merged = blank();
        QImage single = blank();
        {
            QPainter painter(&merged);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(Qt::yellow));
            painter.drawRects(TrackPainter::marks(track));
        }
        {
            // Each mark as a framed 3 x 3 px rectangle ending at its point.
            QPainter painter(&single);
            painter.setPen(
                    QPen(QBrush(Qt::yellow), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(QColor(Qt::yellow));
            for (const QPoint &point : track) {
                if (point != track.last())
                    painter.drawRect(QRect(point - QPoint(2, 2), point));
            }
        }
        QCOMPARE(difference(single, merged), qMakePair(0, 0));
    }
}

void tst_TrackPainter::piecesFollowTheTrack_data()
{
    // A maximum step of 0 makes lane tracks.
    QTest::addColumn<int>("maxStep");
    QTest::addColumn<bool>("reversals");
    QTest::addColumn<bool>("repeats");

    QTest::newRow("lanes") << 0 << false << false;
    QTest::newRow("lanes, standing still") << 0 << false << true;
    QTest::newRow("pixel steps") << 1 << false << false;
    QTest::newRow("long steps") << 12 << false << false;
    QTest::newRow("reversals") << 2 << true << false;
    QTest::newRow("standing still") << 2 << false << true;
    QTest::newRow("standing still and reversing") << 1 << true << true;
    // Runs of marks along a row or a column, of points repeated in place.
    QTest::newRow("pixel steps, standing still") << 1 << false << true;
}

void tst_TrackPainter::piecesFollowTheTrack()
{
    // A window slides along every track, losing a few of its oldest points
    // and gaining a few new ones at each step: the pieces taken up are those
    // made afresh from the window, and what they draw differs from what the
    // step before drew only within the areas reported changed, in a faint
    // colour too (where a pixel is covered as often as before).
    QFETCH(int, maxStep);
    QFETCH(bool, reversals);
    QFETCH(bool, repeats);
    QRandomGenerator random(quint32(maxStep * 4 + reversals * 2 + repeats));
    int takenUp = 0;
    int remade = 0;
    for (int trial = 0; trial < 30; ++trial) {
        QPolygon track = maxStep == 0 ? laneTrack(random) : randomTrack(random, maxStep, reversals);
        if (repeats)
            track = withRepeats(random, track);
        int first = 0;
        int end = 1 + random.bounded(3);
        TrackPieces pieces;
        pieces.reset(track.constData(), end, first);
        QImage before = withPieces(pieces, kFaint);
        while (end < track.size()) {
            end = std::min(track.size(), end + random.bounded(4));
            // Points go once the window holds a few, as at the cap.
            if (end - first > 8)
                first = std::min(end - 1, first + random.bounded(3));
            const QString where =
                    QStringLiteral("trial %1, points %2 to %3").arg(trial).arg(first).arg(end);
            QVector<QRect> changed;
            ++(pieces.update(track.constData() + first, end - first, first, &changed) ? takenUp
                                                                                     : remade);
            TrackPieces fresh;
            fresh.reset(track.constData() + first, end - first, first);
            QCOMPARE(rectsOf(pieces.lineRects()), rectsOf(fresh.lineRects()));
            QCOMPARE(pieces.slanted().toVector(), fresh.slanted().toVector());
            QCOMPARE(rectsOf(pieces.slantedBounds()), rectsOf(fresh.slantedBounds()));
            QCOMPARE(rectsOf(pieces.marks()), rectsOf(fresh.marks()));
            const QPolygon window(QVector<QPoint>(track.cbegin() + first, track.cbegin() + end));
            QCOMPARE(rectsOf(pieces.marks()), TrackPainter::marks(window));
            QVERIFY2(pieces.bounds().contains(fresh.bounds()) || fresh.bounds().isEmpty(),
                     qPrintable(where));
            QVERIFY2(chunksHold(pieces.lineRects(), pieces.lineChunks()), qPrintable(where));
            QVERIFY2(chunksHold(pieces.marks(), pieces.markChunks()), qPrintable(where));

            const QImage after = withPieces(pieces, kFaint);
            QRegion region;
            for (const QRect &rect : qAsConst(changed))
                region += rect;
            for (int y = 0; y < kImageSize; ++y) {
                for (int x = 0; x < kImageSize; ++x) {
                    if (before.pixel(x, y) != after.pixel(x, y) && !region.contains(QPoint(x, y)))
                        QFAIL(qPrintable(where + QStringLiteral(": (%1, %2) changed unreported")
                                                         .arg(x)
                                                         .arg(y)));
                }
            }
            before = after;
        }
    }
    // Tracks that come back to a point are made anew now and then; lanes
    // almost never are.
    QVERIFY(takenUp > 0);
    if (maxStep == 0 && !repeats)
        QVERIFY2(remade * 20 < takenUp, qPrintable(QString::number(remade)));
}

void tst_TrackPainter::piecesDrawAsTheTrack()
{
    // The pieces of a track draw its line and its marks pixel for pixel.
    QRandomGenerator random(23);
    for (int trial = 0; trial < 60; ++trial) {
        QPolygon track = trial % 3 == 0 ? laneTrack(random)
                                        : randomTrack(random, 1 + trial % 7, trial % 2 == 0);
        if (trial % 4 == 0)
            track = withRepeats(random, track);
        TrackPieces pieces;
        pieces.reset(track.constData(), track.size(), 0);
        QCOMPARE(withPieces(pieces), withLineAndMarks(track));
    }
}

void tst_TrackPainter::slidingTrackChangesAtItsEnds_data()
{
    // Tracks of a slow vehicle: on for a pixel every few points, sideways
    // by a pixel now and then.
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<int>("sidewaysEvery");
    QTest::addColumn<int>("repeats");

    QTest::newRow("straight down") << QPoint(0, 1) << 0 << 3;
    QTest::newRow("down, swaying") << QPoint(0, 1) << 17 << 4;
    QTest::newRow("up, swaying") << QPoint(0, -1) << 11 << 2;
    QTest::newRow("to the right, swaying") << QPoint(1, 0) << 13 << 3;
    QTest::newRow("diagonal") << QPoint(1, 1) << 0 << 3;
}

void tst_TrackPainter::slidingTrackChangesAtItsEnds()
{
    // As the oldest point goes and a new one comes at every frame, what is
    // reported changed is the little that moved at either end, not the
    // long pieces those ends belong to.
    QFETCH(QPoint, step);
    QFETCH(int, sidewaysEvery);
    QFETCH(int, repeats);
    constexpr int kWindow = 150;
    const QPoint sideways(step.y() != 0 ? 1 : 0, step.x() != 0 && step.y() == 0 ? 1 : 0);
    QPolygon track;
    QPoint point(kImageSize / 2 - step.x() * 60, kImageSize / 2 - step.y() * 60);
    for (int i = 0; track.size() < 3 * kWindow; ++i) {
        for (int k = 0; k < repeats; ++k)
            track.append(point);
        point += step;
        if (sidewaysEvery > 0 && i % sidewaysEvery == sidewaysEvery - 1)
            point += (i / sidewaysEvery) % 2 == 0 ? sideways : -sideways;
    }
    // Two marks' worth of pixels at most: a mark and a line's end at each end.
    constexpr int kMostChanged = 2 * TrackPainter::kMarkSize * TrackPainter::kMarkSize;
    TrackPieces pieces;
    pieces.reset(track.constData(), kWindow, 0);
    for (int first = 1; first + kWindow <= track.size(); ++first) {
        QVector<QRect> changed;
        QVERIFY(pieces.update(track.constData() + first, kWindow, first, &changed));
        QRegion region;
        for (const QRect &rect : qAsConst(changed))
            region += rect;
        int area = 0;
        for (const QRect &rect : region)
            area += rect.width() * rect.height();
        QVERIFY2(area <= kMostChanged,
                 qPrintable(QStringLiteral("points %1 on: %2 px").arg(first).arg(area)));
    }
}

void tst_TrackPainter::drawLineMatchesWidePen_data()
{
    QTest::addColumn<int>("maxStep");
    QTest::newRow("pixel steps") << 1;
    QTest::newRow("short steps") << 3;
    QTest::newRow("long steps") << 12;
}

void tst_TrackPainter::drawLineMatchesWidePen()
{
    QFETCH(int, maxStep);
    QRandomGenerator random(static_cast<quint32>(maxStep));
    for (int trial = 0; trial < 60; ++trial) {
        const QPolygon line = randomTrack(random, maxStep, false);
        QCOMPARE(difference(withPen(line), withTrackPainter(line)), qMakePair(0, 0));
    }
}

void tst_TrackPainter::reversalsOnlyAddPixels()
{
    QRandomGenerator random(5);
    for (int trial = 0; trial < 60; ++trial) {
        const QPolygon line = randomTrack(random, 2, true);
        const QPair<int, int> diff = difference(withPen(line), withTrackPainter(line));
        QCOMPARE(diff.second, 0);
        QVERIFY2(diff.first <= line.size(), qPrintable(QString::number(diff.first)));
    }
}

void tst_TrackPainter::translucentLineKeepsPen()
{
    const QPolygon line = polygon({ { 10, 10 }, { 20, 10 }, { 20, 20 }, { 30, 30 } });
    const QColor translucent(255, 255, 0, 15);
    QImage expected = blank();
    QImage actual = blank();
    {
        QPainter painter(&expected);
        painter.setPen(QPen(QBrush(translucent), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPolyline(line);
    }
    {
        QPainter painter(&actual);
        painter.setBrush(translucent);
        TrackPainter::drawLine(painter, line, translucent, 2);
    }
    // Every pixel blended once: the corner at (20, 10) is as faint as the rest.
    QCOMPARE(actual, expected);
    QCOMPARE(actual.pixelColor(20, 10), actual.pixelColor(15, 10));
}

void tst_TrackPainter::farDiagonalStaysCheap()
{
    // A 45-degree segment across the whole coordinate range is outlined, not filled block by block.
    const int far = 1 << 24;
    const QPolygon line = polygon({ { -far, -far }, { far, far } });
    QImage image = blank();
    QPainter painter(&image);
    painter.setBrush(QColor(Qt::yellow));
    TrackPainter::drawLine(painter, line, QColor(Qt::yellow), 2);
    painter.end();
    QVERIFY(qRed(image.pixel(80, 80)) > 0);
}

QTEST_MAIN(tst_TrackPainter)
#include "tst_trackpainter.moc"
