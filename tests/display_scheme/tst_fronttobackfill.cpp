#include "connectwarnings.h"
#include "fronttobackfill.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>
#include <QtTest>

// Rectangles filled front to back against a painter filling them in the
// other order, clipped to the open areas: the same pixels, in both formats,
// for rectangles across word boundaries and the image's edges.
class tst_FrontToBackFill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void asPainterInReverse_data();
    void asPainterInReverse();
    void fullStopsFilling();
    void otherFormatsAreNull();
};

void tst_FrontToBackFill::initTestCase()
{
    ConnectWarnings::install();
}

void tst_FrontToBackFill::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_FrontToBackFill::asPainterInReverse_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<quint32>("seed");
    // The pixels left open are filled from another picture at last.
    QTest::addColumn<bool>("fromSource");

    QTest::newRow("RGB32, small pieces")
            << int(QImage::Format_RGB32) << QSize(200, 90) << 6 << 1u << false;
    QTest::newRow("RGB32, long runs")
            << int(QImage::Format_RGB32) << QSize(300, 70) << 140 << 2u << false;
    QTest::newRow("ARGB32 premultiplied")
            << int(QImage::Format_ARGB32_Premultiplied) << QSize(129, 65) << 40 << 3u << false;
    QTest::newRow("narrower than a square")
            << int(QImage::Format_RGB32) << QSize(13, 40) << 20 << 4u << false;
    // Columns of squares with rows in more than one word.
    QTest::newRow("taller than a word of squares")
            << int(QImage::Format_RGB32) << QSize(90, 1100) << 300 << 5u << false;
    QTest::newRow("RGB32, the rest from a picture")
            << int(QImage::Format_RGB32) << QSize(200, 90) << 12 << 6u << true;
    QTest::newRow("ARGB32 premultiplied, the rest from a picture")
            << int(QImage::Format_ARGB32_Premultiplied) << QSize(131, 1090) << 90 << 7u << true;
}

void tst_FrontToBackFill::asPainterInReverse()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, maxSide);
    QFETCH(quint32, seed);
    QFETCH(bool, fromSource);

    QRandomGenerator random(seed);
    QImage background(size, QImage::Format(format));
    background.fill(QColor(10, 20, 30));
    {
        QPainter painter(&background);
        painter.fillRect(QRect(0, 0, size.width() / 2, size.height() / 3), QColor(200, 0, 90));
    }
    const auto randomRect = [&](int side) {
        const int x = random.bounded(-10, size.width() + 5);
        const int y = random.bounded(-10, size.height() + 5);
        return QRect(x, y, random.bounded(1, side + 1), random.bounded(1, side + 1));
    };
    QVector<QRect> openAreas;
    for (int i = 0; i < 6; ++i)
        openAreas.append(randomRect(std::max(size.width(), size.height()) / 2));
    // In runs of one colour, front first: one piece, then four.
    QVector<QVector<QRect>> runs;
    QVector<QColor> colors;
    QVector<QPair<QRect, QColor>> pieces;
    for (int i = 0; pieces.size() < 400; ++i) {
        runs.append(QVector<QRect>());
        colors.append(QColor::fromRgb(random.generate() | 0xff000000u));
        for (int k = 0; k < (i % 2 == 0 ? 1 : 4); ++k) {
            runs.last().append(randomRect(maxSide));
            pieces.append({ runs.last().last(), colors.last() });
        }
    }

    QImage source(size, QImage::Format(format));
    source.fill(QColor(90, 160, 40));
    {
        QPainter painter(&source);
        painter.setPen(QColor(250, 250, 250));
        for (int y = 0; y < size.height(); y += 7)
            painter.drawLine(0, y, size.width(), y + 5);
    }

    QImage expected = background;
    {
        QPainter painter(&expected);
        QRegion open;
        for (const QRect &area : openAreas)
            open += area;
        painter.setClipRegion(open);
        if (fromSource) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, source);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        painter.setPen(Qt::NoPen);
        for (int i = pieces.size() - 1; i >= 0; --i) {
            painter.setBrush(pieces.at(i).second);
            painter.drawRect(pieces.at(i).first);
        }
    }
    // A fill restarted on another picture fills it as a new one: the fill
    // is left half done on pictures of another size and of the same size
    // first, then restarted on the picture itself.
    QImage larger(size + QSize(40, 17), QImage::Format(format));
    QImage same(size, QImage::Format(format));
    FrontToBackFill fill(&larger);
    for (QImage *before : { &larger, &same }) {
        before->fill(Qt::black);
        fill.restart(before);
        for (const QRect &area : qAsConst(openAreas))
            fill.open(area.translated(3, 5));
        fill.fill(runs.first().first(), colors.first().rgba());
    }
    QImage filled = background;
    fill.restart(&filled);
    QVERIFY(!fill.isNull());
    QVERIFY(fill.isFull());
    for (const QRect &area : qAsConst(openAreas))
        fill.open(area);
    // A run's front piece is its last one for fillBackwards.
    for (int i = 0; i < runs.size(); ++i) {
        if (runs.at(i).size() == 1) {
            fill.fill(runs.at(i).first(), colors.at(i).rgba());
            continue;
        }
        QVector<QRect> backwards(runs.at(i).crbegin(), runs.at(i).crend());
        fill.fillBackwards(backwards.constData(), backwards.size(), colors.at(i).rgba());
    }
    if (fromSource) {
        QVERIFY(fill.fillFrom(source));
        QVERIFY(fill.isFull());
    }
    QCOMPARE(filled, expected);
    // The background itself was left alone: the fill detached its copy.
    QCOMPARE(background.pixel(size.width() - 1, size.height() - 1), QColor(10, 20, 30).rgb());
}

void tst_FrontToBackFill::fullStopsFilling()
{
    QImage image(70, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    FrontToBackFill fill(&image);
    QVERIFY(fill.isFull());
    fill.open(QRect(60, 1, 10, 1));
    fill.open(QRect(62, 1, 2, 1));
    QVERIFY(!fill.isFull());
    fill.fill(QRect(0, 0, 66, 3), qRgb(255, 0, 0));
    QVERIFY(!fill.isFull());
    fill.fill(QRect(60, 1, 10, 1), qRgb(0, 255, 0));
    QVERIFY(fill.isFull());
    for (int x = 0; x < 70; ++x) {
        const QRgb expected =
                x < 60 ? qRgb(0, 0, 0) : (x < 66 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        QCOMPARE(image.pixel(x, 1), expected);
        QCOMPARE(image.pixel(x, 0), qRgb(0, 0, 0));
    }
}

void tst_FrontToBackFill::otherFormatsAreNull()
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    FrontToBackFill fill(&image);
    QVERIFY(fill.isNull());
    fill.open(image.rect());
    fill.fill(image.rect(), qRgb(1, 2, 3));
    QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));
    QVERIFY(FrontToBackFill(nullptr).isNull());

    // The rest is copied only from a picture of the same size and format.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    FrontToBackFill rest(&picture);
    rest.open(picture.rect());
    QImage other(10, 10, QImage::Format_ARGB32_Premultiplied);
    other.fill(Qt::black);
    QVERIFY(!rest.fillFrom(other));
    QVERIFY(!rest.fillFrom(QImage(11, 10, QImage::Format_RGB32)));
    QVERIFY(!rest.isFull());
    QCOMPARE(picture.pixel(5, 5), qRgb(255, 255, 255));
}

QTEST_MAIN(tst_FrontToBackFill)
#include "tst_fronttobackfill.moc"
