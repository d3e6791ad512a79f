#include "connectwarnings.h"
#include "trackpainter.h"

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

bool sameShape(const TrackPainter::Shape &a, const TrackPainter::Shape &b)
{
    return a.essential == b.essential && a.lineRects == b.lineRects && a.slanted == b.slanted
            && a.marks == b.marks && a.bounds == b.bounds;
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
    void extendShapeMatchesShape_data();
    void extendShapeMatchesShape();
    void extendShapeRefuses_data();
    void extendShapeRefuses();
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

void tst_TrackPainter::extendShapeMatchesShape_data()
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
}

void tst_TrackPainter::extendShapeMatchesShape()
{
    // Every track cut anywhere, grown by a few points and short of a few of
    // its oldest: taken up from the other one's shape, it has the pieces of
    // its own shape, or it is refused (and left to shape). A track that only
    // grew is always taken up; one that lost points while its oldest ones
    // lie on its first straight piece.
    QFETCH(int, maxStep);
    QFETCH(bool, reversals);
    QFETCH(bool, repeats);
    QRandomGenerator random(quint32(maxStep * 4 + reversals * 2 + repeats));
    int grown = 0;
    int shortened = 0;
    int refused = 0;
    for (int trial = 0; trial < 40; ++trial) {
        QPolygon track = maxStep == 0 ? laneTrack(random) : randomTrack(random, maxStep, reversals);
        if (repeats)
            track = withRepeats(random, track);
        for (int cut = 2; cut < track.size(); ++cut) {
            const QPolygon before(track.mid(0, cut));
            // The oldest points dropped, as at the cap, and new ones added.
            const int dropped = random.bounded(3);
            const int end = std::min(track.size(), cut + random.bounded(4));
            if (dropped == 0 && end == cut)
                continue;
            const QPolygon after(track.mid(dropped, end - dropped));
            const TrackPainter::Shape shape = TrackPainter::shape(before);
            TrackPainter::Shape result;
            const QString where =
                    QStringLiteral("trial %1, cut %2, dropped %3").arg(trial).arg(cut).arg(dropped);
            if (!TrackPainter::extendShape(shape, before, after,
                                           TrackPainter::droppedPoints(before, after), &result)) {
                QVERIFY2(dropped > 0, qPrintable(where));
                ++refused;
                continue;
            }
            ++(dropped > 0 ? shortened : grown);
            QVERIFY2(sameShape(result, TrackPainter::shape(after)), qPrintable(where));
        }
    }
    QVERIFY(grown > 0);
    // Random turns at every point leave a short first piece, lanes long ones.
    if (maxStep == 0)
        QVERIFY(shortened > refused);
}

void tst_TrackPainter::extendShapeRefuses_data()
{
    QTest::addColumn<QPolygon>("before");
    QTest::addColumn<QPolygon>("after");

    const QPolygon line = polygon({ { 10, 10 }, { 12, 10 }, { 14, 10 } });
    QTest::newRow("the same track") << line << line;
    QTest::newRow("shorter") << line << QPolygon(line.mid(0, 2));
    QTest::newRow("another start")
            << line << polygon({ { 10, 11 }, { 12, 10 }, { 14, 10 }, { 16, 10 } });
    QTest::newRow("one point") << polygon({ { 10, 10 } }) << line;
    // The first essential point would go, not just move along its piece.
    const QPolygon corner = polygon({ { 10, 10 }, { 12, 10 }, { 12, 12 }, { 12, 14 } });
    QTest::newRow("dropped up to a corner") << corner << QPolygon(corner.mid(1));
    QTest::newRow("dropped past a corner")
            << corner << polygon({ { 12, 12 }, { 12, 14 }, { 12, 16 } });
    QPolygon long_;
    for (int x = 0; x < 40; x += 2)
        long_ << QPoint(x, 10);
    QTest::newRow("more dropped than looked for")
            << long_ << QPolygon(long_.mid(TrackPainter::kMaxDroppedPoints + 1));
}

void tst_TrackPainter::extendShapeRefuses()
{
    QFETCH(QPolygon, before);
    QFETCH(QPolygon, after);
    const TrackPainter::Shape shape = TrackPainter::shape(before);
    TrackPainter::Shape result;
    result.bounds = QRect(1, 2, 3, 4);
    QVERIFY(!TrackPainter::extendShape(shape, before, after,
                                       TrackPainter::droppedPoints(before, after), &result));
    QCOMPARE(result.bounds, QRect(1, 2, 3, 4));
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
