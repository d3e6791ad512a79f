/*
 * Checks that SpriteCanvas draws exactly as QPainter::drawImage does. spritePicture, labelPicture
 * and spotPicture make premultiplied sprites, and background makes the image they land on. paint()
 * sets a QPainter up from a Painting, then draws every sprite either through a canvas (as images
 * or as prepared pictures) or with the painter itself, and reports whether the canvas chose to
 * write straight. firstDifference names the first pixel that differs. The tests compare the raw
 * blendRows routine, whole copies under many painter states, and a widget's repaint into its
 * window's backing store. cleanup turns both static canvas switches back on after each test.
 */
#include "spritecanvas.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>
#include <QWidget>
#include <QtTest>

#include <vector>

// Pictures copied through a sprite canvas against the same pictures drawn
// with QPainter::drawImage: pixel for pixel the same, for the formats the
// canvas writes straight and for the painters it leaves to Qt.

namespace {

// A premultiplied picture with every alpha, each with colours at random up
// to it: fully transparent and fully opaque pixels among the others, in
// runs of both too.
QImage spritePicture(const QSize &size, quint32 seed)
{
    // Seeded, so the same seed gives the same picture to the expected and the actual image.
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    int next = 0;
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int kind = random.bounded(8);
            // Alpha steps through 0 to 255 in pixel order, so a width × 256 picture holds every
            // alpha width times, apart from the pixels that kinds 0 and 1 (one in eight each)
            // force to 0 or 255.
            int alpha = next++ % 256;
            if (kind == 0)
                alpha = 0;
            else if (kind == 1)
                alpha = 255;
            // Channels are drawn from 0 to alpha, which keeps the premultiplied rule that no
            // channel exceeds alpha; an alpha of 0 gives an all-zero pixel.
            const auto channel = [&]() { return int(random.bounded(alpha + 1)); };
            line[x] = qRgba(channel(), channel(), channel(), alpha);
        }
    }
    // A row of each: nothing to copy, and only opaque pixels.
    if (size.height() > 2) {
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(0)), size.width(), 0u);
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(1)), size.width(),
                    qRgba(10, 200, 30, 255));
    }
    return image;
}

// A speed label as the scheme draws it: text over a half-transparent box.
QImage labelPicture()
{
    QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QColor(0, 0, 0, 191));
    painter.setBrush(QColor(0, 0, 0, 191));
    painter.drawRect(QRect(1, 1, 61, 13));
    painter.setPen(QColor(250, 120, 40));
    painter.drawText(QRect(2, 1, 60, 14), Qt::AlignCenter, QStringLiteral("[5] 3.6 km/h"));
    return image;
}

// A raw point as the scheme draws it: a round spot, transparent around it.
QImage spotPicture()
{
    QImage image(23, 19, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 220, 90, 230));
    painter.drawEllipse(QRectF(3.5, 2.5, 15, 13));
    return image;
}

// RGB32 pixels are all opaque; the other formats get random alpha with channels no higher than it,
// the same bound the sprites use.
QImage background(const QSize &size, QImage::Format format, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = format == QImage::Format_RGB32 ? 255 : int(random.bounded(256));
            const auto channel = [&]() { return int(random.bounded(alpha + 1)); };
            line[x] = qRgba(channel(), channel(), channel(), alpha);
        }
    }
    return image;
}

// Where the pictures go: overlapping each other, across the image's edges
// and the clips'.
std::vector<QPoint> spritePlaces(const QSize &area, const QSize &sprite)
{
    std::vector<QPoint> places;
    // Starting half a sprite before the edges and stepping by about 3/4 of the width and 2/3 of
    // the height makes neighbours overlap; for 40×17 the places start at (-20, -8) and step by 31
    // and 12. The +1 keeps a 1-pixel sprite's step at 1 rather than 0, which would never end the
    // loop.
    for (int y = -sprite.height() / 2; y < area.height(); y += sprite.height() * 2 / 3 + 1) {
        for (int x = -sprite.width() / 2; x < area.width(); x += sprite.width() * 3 / 4 + 1)
            places.emplace_back(x, y);
    }
    return places;
}

// One case's painter state: a null clip sets no clip rect, an empty systemClip sets no system
// clip, and scale applies after translation.
struct Painting
{
    QPointF translation;
    QRect clip;
    QRegion systemClip;
    qreal opacity = 1.0;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    qreal scale = 1.0;
};

Painting makePainting(const QPointF &translation = QPointF(), const QRect &clip = QRect(),
                      const QRegion &systemClip = QRegion(), qreal opacity = 1.0,
                      QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver,
                      qreal scale = 1.0)
{
    return Painting{ translation, clip, systemClip, opacity, mode, scale };
}

// How paint() draws: with the painter alone, through the canvas from QImages, or through the
// canvas from pictures made beforehand.
enum class Copy { WithPainter, ImagesThroughCanvas, PicturesThroughCanvas };

// The canvas's pictures of images.
std::vector<SpriteCanvas::Picture> canvasPictures(const std::vector<QImage> &images)
{
    std::vector<SpriteCanvas::Picture> pictures;
    for (const QImage &image : images)
        pictures.push_back(SpriteCanvas::picture(image));
    return pictures;
}

// Draws the pictures at their places onto a copy of base, through a canvas
// (as images or as the canvas's pictures) or with the painter itself;
// notes whether the canvas wrote straight.
QImage paint(const QImage &base, const std::vector<QImage> &pictures, const Painting &painting,
             Copy copy, bool *direct)
{
    // Made before the drawing and indexed like pictures, so drawPicture gets each image together
    // with its own prepared picture.
    const std::vector<SpriteCanvas::Picture> kept = canvasPictures(pictures);
    QImage image = base.copy();
    // The system clip goes on the image's paint engine before the QPainter begins, so the painter
    // picks it up.
    if (!painting.systemClip.isEmpty())
        image.paintEngine()->setSystemClip(painting.systemClip);
    {
        QPainter painter(&image);
        painter.translate(painting.translation);
        painter.scale(painting.scale, painting.scale);
        if (!painting.clip.isNull())
            painter.setClipRect(painting.clip);
        painter.setOpacity(painting.opacity);
        painter.setCompositionMode(painting.mode);
        // The canvas is made only after translation, scale, clip, opacity and composition mode are
        // set, so isDirect sees the final state; it also gets the clip rect itself.
        SpriteCanvas canvas(painter, painting.clip);
        *direct = canvas.isDirect();
        size_t next = 0;
        // Places come from the first picture's size, and the pictures take turns at them; the
        // label and the spot differ in size from it, so overlaps vary too.
        for (const QPoint &place : spritePlaces(image.size(), pictures.front().size())) {
            const size_t index = next++ % pictures.size();
            const QImage &picture = pictures.at(index);
            if (copy == Copy::ImagesThroughCanvas)
                canvas.drawImage(place, picture);
            else if (copy == Copy::PicturesThroughCanvas)
                canvas.drawPicture(place, picture, kept.at(index));
            else
                painter.drawImage(place, picture);
        }
    }
    // The painter has ended with its block, and the engine's system clip is cleared before the
    // image is returned.
    image.paintEngine()->setSystemClip(QRegion());
    return image;
}

// Returns an empty string when size, format and every pixel agree; otherwise it describes the
// first mismatch in row order, with the actual value before the expected one.
QString firstDifference(const QImage &expected, const QImage &actual)
{
    if (expected.size() != actual.size() || expected.format() != actual.format())
        return QStringLiteral("sizes or formats differ");
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // pixel() gives both images' pixels as QRgb, so any difference in any channel counts.
            const QRgb e = expected.pixel(x, y);
            const QRgb a = actual.pixel(x, y);
            if (e != a)
                return QStringLiteral("at %1, %2: %3 instead of %4")
                        .arg(x)
                        .arg(y)
                        .arg(a, 8, 16, QLatin1Char('0'))
                        .arg(e, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

// A window's child that fills itself and copies the pictures over it
// through a canvas at every repaint, clipped to clip when it is not null:
// as images and as the canvas's pictures, in turn.
class SpriteWidget : public QWidget
{
public:
    explicit SpriteWidget(QWidget *parent)
        : QWidget(parent)
    { }
    std::vector<QImage> pictures;
    QRect clip;
    int repaints = 0;
    int directRepaints = 0;

protected:
    // Each repaint counts itself, and counts again when the canvas writes straight, so the test
    // can tell which path ran.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(30, 90, 160));
        if (!clip.isNull())
            painter.setClipRect(clip);
        SpriteCanvas canvas(painter, clip);
        ++repaints;
        if (canvas.isDirect())
            ++directRepaints;
        const std::vector<SpriteCanvas::Picture> kept = canvasPictures(pictures);
        size_t next = 0;
        for (const QPoint &place : spritePlaces(size(), pictures.front().size())) {
            const size_t index = next % pictures.size();
            // Sprites go through whole cycles of pictures in turn: with three pictures, places 0
            // to 2 use drawImage, 3 to 5 use drawPicture, 6 to 8 use drawImage again.
            if (next++ / pictures.size() % 2 == 0)
                canvas.drawImage(place, pictures.at(index));
            else
                canvas.drawPicture(place, pictures.at(index), kept.at(index));
        }
    }
};

// The window's pixels as its backing store holds them.
QImage backingStoreImage(QWidget &window)
{
    // A window with no backing store, or one whose device is not a QImage, gives a null image,
    // which the test rejects.
    QPaintDevice *device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    return static_cast<QImage *>(device)->copy();
}

} // namespace

// Lets Painting serve as a QTest data column for QFETCH.
Q_DECLARE_METATYPE(Painting)

class TestSpriteCanvas : public QObject
{
    Q_OBJECT

private slots:
    // The switches are static, so they are restored after every row, even one that fails, before
    // the next row runs.
    void cleanup()
    {
        SpriteCanvas::setDirectEnabled(true);
        SpriteCanvas::setVectorsEnabled(true);
    }

    void blendRowsMatchesPainter_data();
    void blendRowsMatchesPainter();
    void copiesLikePainter_data();
    void copiesLikePainter();
    void widgetRepaintLikePainter_data();
    void widgetRepaintLikePainter();
};

void TestSpriteCanvas::blendRowsMatchesPainter_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("vectors");
    for (const QImage::Format format :
         { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied }) {
        // Widths from a single pixel up to 257, including 7, 8, 9, 16 and 23, so rows have
        // different lengths; each is run with the vector switch on and off.
        for (const int width : { 1, 7, 8, 9, 16, 23, 64, 257 }) {
            for (const bool vectors : { true, false }) {
                QTest::addRow("%s, %d pixels, %s",
                              format == QImage::Format_RGB32 ? "rgb32" : "argb32pm", width,
                              vectors ? "vectors" : "one by one")
                        << int(format) << width << vectors;
            }
        }
    }
}

// Every alpha over every level of every channel, as Qt blends it.
void TestSpriteCanvas::blendRowsMatchesPainter()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(bool, vectors);
    // With vectors off, blendRows has to give the same pixels pixel by pixel.
    SpriteCanvas::setVectorsEnabled(vectors);
    const QSize size(width, 256);
    const QImage picture = spritePicture(size, 7 + width);
    QImage expected = background(size, QImage::Format(format), 11 + width);
    QImage actual = expected.copy();
    {
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 0), picture);
    }
    // blendRows works on raw bits with each image's own stride; it has to match the painter's
    // default source-over drawImage on every pixel.
    SpriteCanvas::blendRows(actual.bits(), actual.bytesPerLine(), picture.constBits(),
                            picture.bytesPerLine(), width, size.height());
    QCOMPARE(firstDifference(expected, actual), QString());
}

void TestSpriteCanvas::copiesLikePainter_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("spriteSize");
    QTest::addColumn<Painting>("painting");
    QTest::addColumn<bool>("direct");

    // A rectangle with a hole, plus two separate bands, make a system clip of several disjoint
    // parts.
    const QRegion rings = QRegion(QRect(5, 4, 60, 40)).subtracted(QRegion(QRect(20, 15, 25, 12)))
            + QRegion(QRect(70, 50, 31, 9)) + QRegion(QRect(0, 70, 120, 3));
    const QRegion round(QRect(10, 10, 90, 60), QRegion::Ellipse);
    // The direct flag is the canvas path expected for each painter state: whole-pixel translations
    // and any kind of clip keep it, while a half-pixel move, opacity below 1, Plus composition or
    // a scale send drawing to the painter.
    const struct
    {
        const char *name;
        Painting painting;
        bool direct;
    } paintings[] = {
        { "unclipped", makePainting(), true },
        { "clipped", makePainting(QPointF(), QRect(13, 9, 70, 41)), true },
        { "moved", makePainting(QPointF(17, -6), QRect()), true },
        { "moved and clipped", makePainting(QPointF(-9, 12), QRect(3, -5, 50, 60)), true },
        { "system clip of rings", makePainting(QPointF(), QRect(), rings), true },
        { "round system clip, moved and clipped",
          makePainting(QPointF(4, 3), QRect(0, 5, 80, 50), round), true },
        { "empty clip", makePainting(QPointF(), QRect(30, 30, 0, 5)), true },
        { "half a pixel moved", makePainting(QPointF(0.5, 2), QRect()), false },
        { "half opaque", makePainting(QPointF(), QRect(), QRegion(), 0.5), false },
        { "plus", makePainting(QPointF(), QRect(), QRegion(), 1.0, QPainter::CompositionMode_Plus),
          false },
        { "scaled",
          makePainting(QPointF(), QRect(), QRegion(), 1.0, QPainter::CompositionMode_SourceOver,
                       2.0),
          false },
    };
    for (const QImage::Format format :
         { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32 }) {
        const char *formatName = format == QImage::Format_RGB32 ? "rgb32"
                : format == QImage::Format_ARGB32               ? "argb32"
                                                                : "argb32pm";
        for (const QSize &spriteSize : { QSize(1, 1), QSize(13, 5), QSize(40, 17) }) {
            for (const auto &case_ : paintings) {
                QTest::addRow("%s, %dx%d, %s", formatName, spriteSize.width(), spriteSize.height(),
                              case_.name)
                        << int(format) << spriteSize << case_.painting
                        << (case_.direct && format != QImage::Format_ARGB32);
            }
        }
    }
}

void TestSpriteCanvas::copiesLikePainter()
{
    QFETCH(int, format);
    QFETCH(QSize, spriteSize);
    QFETCH(Painting, painting);
    QFETCH(bool, direct);
    const QImage base = background(QSize(120, 80), QImage::Format(format), 3);
    // The last, not premultiplied, is left to the painter.
    const std::vector<QImage> pictures{
        spritePicture(spriteSize, 1), spritePicture(spriteSize, 2), labelPicture(), spotPicture(),
        spritePicture(spriteSize, 3).convertToFormat(QImage::Format_ARGB32)
    };
    bool painterDirect = false;
    const QImage expected = paint(base, pictures, painting, Copy::WithPainter, &painterDirect);
    // An empty clip lets nothing through.
    if (painting.clip.isNull() || !painting.clip.isEmpty())
        QVERIFY(expected != base);
    for (const Copy copy : { Copy::ImagesThroughCanvas, Copy::PicturesThroughCanvas }) {
        bool canvasDirect = false;
        const QImage actual = paint(base, pictures, painting, copy, &canvasDirect);
        // Both canvas modes have to choose the path the row expects and match the painter pixel
        // for pixel.
        QCOMPARE(canvasDirect, direct);
        QCOMPARE(firstDifference(expected, actual), QString());
    }
}

void TestSpriteCanvas::widgetRepaintLikePainter_data()
{
    QTest::addColumn<QRect>("clip");
    QTest::addColumn<QRegion>("repainted");
    QTest::newRow("whole, unclipped") << QRect() << QRegion(0, 0, 150, 100);
    QTest::newRow("two parts, unclipped")
            << QRect() << (QRegion(5, 5, 40, 30) + QRegion(60, 50, 70, 33));
    QTest::newRow("a round part, clipped")
            << QRect(10, 20, 120, 40) << QRegion(20, 10, 110, 80, QRegion::Ellipse);
}

// A widget inside a window, repainted into the window's backing store
// where it was asked to, copies as the painter does.
void TestSpriteCanvas::widgetRepaintLikePainter()
{
    QFETCH(QRect, clip);
    QFETCH(QRegion, repainted);
    // Index 0 holds the result with direct writing off, so the painter draws everything; index 1
    // holds it with direct writing on.
    QImage results[2];
    for (const bool direct : { false, true }) {
        SpriteCanvas::setDirectEnabled(direct);
        QWidget window;
        window.resize(200, 140);
        SpriteWidget *widget = new SpriteWidget(&window);
        widget->setGeometry(13, 7, 150, 100);
        widget->pictures = { labelPicture(), spritePicture(QSize(21, 9), 5), spotPicture() };
        widget->clip = clip;
        window.show();
        // Waiting for exposure and the first paint keeps those paints out of the single repaint
        // counted below.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(widget->repaints > 0);
        const int before = widget->repaints;
        // repaint() paints at once, so exactly one paint event has to follow, limited to the
        // requested region.
        widget->repaint(repainted);
        QCOMPARE(widget->repaints, before + 1);
        // Direct repaints happen only while direct writing is enabled, so the first pass is
        // painted by the painter alone.
        QCOMPARE(widget->directRepaints > 0, direct);
        results[direct ? 1 : 0] = backingStoreImage(window);
        QVERIFY(!results[direct ? 1 : 0].isNull());
    }
    QCOMPARE(firstDifference(results[0], results[1]), QString());
}

QTEST_MAIN(TestSpriteCanvas)
#include "tst_spritecanvas.moc"
