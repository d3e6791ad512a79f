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

    QTest::newRow("RGB32, small pieces") << int(QImage::Format_RGB32) << QSize(200, 90) << 6 << 1u;
    QTest::newRow("RGB32, long runs") << int(QImage::Format_RGB32) << QSize(300, 70) << 140 << 2u;
    QTest::newRow("ARGB32 premultiplied")
            << int(QImage::Format_ARGB32_Premultiplied) << QSize(129, 65) << 40 << 3u;
    QTest::newRow("narrower than a word") << int(QImage::Format_RGB32) << QSize(37, 40) << 20 << 4u;
}

void tst_FrontToBackFill::asPainterInReverse()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, maxSide);
    QFETCH(quint32, seed);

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
    QVector<QPair<QRect, QColor>> pieces;
    for (int i = 0; i < 400; ++i)
        pieces.append({ randomRect(maxSide), QColor::fromRgb(random.generate() | 0xff000000u) });

    QImage expected = background;
    {
        QPainter painter(&expected);
        QRegion open;
        for (const QRect &area : openAreas)
            open += area;
        painter.setClipRegion(open);
        painter.setPen(Qt::NoPen);
        for (int i = pieces.size() - 1; i >= 0; --i) {
            painter.setBrush(pieces.at(i).second);
            painter.drawRect(pieces.at(i).first);
        }
    }
    QImage filled = background;
    FrontToBackFill fill(&filled);
    QVERIFY(!fill.isNull());
    for (const QRect &area : qAsConst(openAreas))
        fill.open(area);
    for (const auto &piece : qAsConst(pieces))
        fill.fill(piece.first, piece.second.rgba());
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
}

QTEST_MAIN(tst_FrontToBackFill)
#include "tst_fronttobackfill.moc"
