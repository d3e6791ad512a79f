/*
 * Checks TileMask against PlainGrid, a reference that keeps one bool per tile and answers each
 * query by visiting tiles one at a time. Each round marks the same random rectangles in both, then
 * compares counts, touches, covers and the runs that appendClipped cuts to a rectangle. It also
 * checks that rects() lists the same runs, in an order QRegion::setRects accepts as banded.
 * emptyPicture covers a picture with no tiles at all.
 */
#include "connectwarnings.h"
#include "tilemask.h"

#include <QRandomGenerator>
#include <QRegion>
#include <QtTest>

#include <vector>

// The tile mask against a plain grid of tiles marked one by one: the same
// tiles marked, touched and covered, the same parts of rectangles cut to
// them and the same rectangles for a region.
class tst_TileMask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void asPlainGrid_data();
    void asPlainGrid();
    void emptyPicture();
};

namespace {

constexpr int kTile = TileMask::kTileSize;

class PlainGrid
{
public:
    // Rounded up, so a partial tile at the right or bottom edge still counts: a width of kTile + 1
    // gives two columns.
    explicit PlainGrid(const QSize &size)
        : m_size(size),
          m_columns((size.width() + kTile - 1) / kTile),
          m_rows((size.height() + kTile - 1) / kTile),
          m_tiles(size_t(m_columns * m_rows), false)
    { }

    void mark(const QRect &rect)
    {
        // The lambda always returns true, so every tile the rectangle reaches gets marked.
        forTiles(rect, [this](int row, int column) {
            m_tiles[size_t(row * m_columns + column)] = true;
            return true;
        });
    }
    int count() const { return int(std::count(m_tiles.begin(), m_tiles.end(), true)); }
    bool touches(const QRect &rect) const
    {
        // forTiles stops with false at the first marked tile, so touches is true only when some
        // reached tile is marked; an area that misses the picture gives false.
        return !forTiles(rect, [this](int row, int column) { return !marked(row, column); });
    }
    bool covers(const QRect &rect) const
    {
        // An area that misses the picture reaches no tiles and so counts as covered, as
        // emptyPicture expects of the mask.
        return forTiles(rect, [this](int row, int column) { return marked(row, column); });
    }
    // Runs of marked tiles in each row of tiles, cut to clip.
    QVector<QRect> runs(const QRect &rect, const QRect &clip) const
    {
        QVector<QRect> result;
        // Clipping first keeps coordinates non-negative, so dividing by kTile gives the right tile
        // index.
        const QRect area = rect & QRect(QPoint(0, 0), m_size);
        if (area.isEmpty())
            return result;
        for (int row = area.top() / kTile; row <= area.bottom() / kTile; ++row) {
            int column = area.left() / kTile;
            while (column <= area.right() / kTile) {
                if (!marked(row, column)) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column <= area.right() / kTile && marked(row, column))
                    ++column;
                // A run spans whole tiles and is then cut to clip; rects() is compared using the
                // picture's own rectangle, which trims the last column to the picture's width.
                result.append(clip
                              & QRect(start * kTile, row * kTile, (column - start) * kTile, kTile));
            }
        }
        return result;
    }

private:
    bool marked(int row, int column) const { return m_tiles[size_t(row * m_columns + column)]; }
    // Calls f for each tile that rect reaches, until it is false.
    template <typename F>
    bool forTiles(const QRect &rect, F f) const
    {
        const QRect area = rect & QRect(QPoint(0, 0), m_size);
        if (area.isEmpty())
            return true;
        for (int row = area.top() / kTile; row <= area.bottom() / kTile; ++row) {
            for (int column = area.left() / kTile; column <= area.right() / kTile; ++column) {
                if (!f(row, column))
                    return false;
            }
        }
        return true;
    }

    QSize m_size;
    int m_columns;
    int m_rows;
    std::vector<bool> m_tiles;
};

QRect randomRect(QRandomGenerator &random, const QSize &size, int maxSide)
{
    // Some reach beyond the picture, some are empty.
    const int x = random.bounded(-maxSide, size.width() + maxSide);
    const int y = random.bounded(-maxSide, size.height() + maxSide);
    // Sides run from 0 up to maxSide - 1, so zero-width or zero-height rectangles occur.
    return QRect(x, y, random.bounded(0, maxSide), random.bounded(0, maxSide));
}

} // namespace

void tst_TileMask::initTestCase()
{
    ConnectWarnings::install();
}

void tst_TileMask::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_TileMask::asPlainGrid_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxSide");
    QTest::newRow("scheme") << QSize(840, 408) << 60;
    QTest::newRow("scheme, large areas") << QSize(840, 408) << 400;
    // Rows of more than one word of tiles, and one ending inside a word.
    QTest::newRow("wide") << QSize(64 * kTile * 2 + 5, 90) << 300;
    QTest::newRow("a word wide") << QSize(64 * kTile, 50) << 200;
    QTest::newRow("one tile") << QSize(kTile - 3, kTile) << 20;
    QTest::newRow("thin column") << QSize(3, 700) << 50;
}

void tst_TileMask::asPlainGrid()
{
    QFETCH(QSize, size);
    QFETCH(int, maxSide);

    // A fixed seed makes every run draw the same rectangles.
    QRandomGenerator random(0x711e);
    for (int round = 0; round < 20; ++round) {
        TileMask mask(size);
        PlainGrid grid(size);
        QCOMPARE(mask.total(), ((size.width() + kTile - 1) / kTile)
                                       * ((size.height() + kTile - 1) / kTile));
        const int marks = random.bounded(1, 12);
        for (int i = 0; i < marks; ++i) {
            const QRect rect = randomRect(random, size, maxSide);
            mask.mark(rect);
            grid.mark(rect);
            QCOMPARE(mask.count(), grid.count());
        }
        for (int i = 0; i < 200; ++i) {
            const QRect rect = randomRect(random, size, maxSide);
            QCOMPARE(mask.touches(rect), grid.touches(rect));
            QCOMPARE(mask.covers(rect), grid.covers(rect));
            // The first rectangle is already in the list, so appendClipped has to add to what is
            // there and not replace it.
            QVector<QRect> parts{ QRect(1, 2, 3, 4) };
            mask.appendClipped(rect, &parts);
            QCOMPARE(parts, QVector<QRect>{ QRect(1, 2, 3, 4) } + grid.runs(rect, rect));
        }
        const QVector<QRect> rects = mask.rects();
        QCOMPARE(rects, grid.runs(QRect(QPoint(0, 0), size), QRect(QPoint(0, 0), size)));
        // Banded as QRegion::setRects takes them: the same pixels as united.
        QRegion united;
        for (const QRect &rect : rects)
            united += rect;
        QRegion set;
        set.setRects(rects.constData(), rects.size());
        // An empty xor means the same pixels as uniting the rectangles, and an equal rectCount
        // means setRects kept them as given.
        QVERIFY(set.xored(united).isEmpty());
        QCOMPARE(set.rectCount(), rects.size());
    }
}

void tst_TileMask::emptyPicture()
{
    // A zero-sized picture has no tiles: marking changes nothing, nothing is touched, and covers
    // is true because there is nothing to cover.
    TileMask mask{ QSize(0, 0) };
    mask.mark(QRect(0, 0, 10, 10));
    QCOMPARE(mask.count(), 0);
    QCOMPARE(mask.total(), 0);
    QVERIFY(!mask.touches(QRect(0, 0, 10, 10)));
    QVERIFY(mask.covers(QRect(0, 0, 10, 10)));
    QVERIFY(mask.rects().isEmpty());
}

QTEST_APPLESS_MAIN(tst_TileMask)
#include "tst_tilemask.moc"
