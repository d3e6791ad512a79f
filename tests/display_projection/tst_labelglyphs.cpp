// The projection's label texts laid as glyph runs without a text layout: drawn, they give
// the pixels and the width that the painter's drawText and QFontMetrics give the same text,
// and a text that the font shapes otherwise (a kerned pair, a character outside the labels'
// alphabet) is left to drawText.
#include "labelglyphs.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 64;
const QPoint kBaseline(7, 46);

QFont labelFont(int pixels, int weight)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setWeight(weight);
    font.setPixelSize(pixels);
    return font;
}

QImage picture()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage drawnAsText(const QFont &font, const QString &text)
{
    QImage image = picture();
    QPainter painter(&image);
    painter.setPen(QColor(20, 40, 200));
    painter.setFont(font);
    painter.drawText(kBaseline, text);
    return image;
}

QImage drawnAsRun(const QGlyphRun &run)
{
    QImage image = picture();
    QPainter painter(&image);
    painter.setPen(QColor(20, 40, 200));
    painter.drawGlyphRun(kBaseline, run);
    return image;
}

// The texts of labels: every speed from -130.0 to 130.0 km/h in steps of 0.7, with and
// without a lane and a size class.
QStringList labelTexts()
{
    QStringList texts;
    for (int tenths = -1300; tenths <= 1300; tenths += 7) {
        const QString speed = QString::number(tenths / 10.0, 'f', 1);
        texts << speed << speed + QStringLiteral(" 1") << speed + QStringLiteral(" 12 B")
              << speed + QStringLiteral(" E") << speed + QStringLiteral(" 0 A")
              << speed + QStringLiteral(" 255 C");
    }
    return texts;
}

} // namespace

class tst_LabelGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void laidTextsDrawAsDrawText_data();
    void laidTextsDrawAsDrawText();
    void pairsTheFontShapesAreLeftToTheLayout_data();
    void pairsTheFontShapesAreLeftToTheLayout();
    void textsOutsideTheAlphabetAreNotLaid_data();
    void textsOutsideTheAlphabetAreNotLaid();
    void aNewFontLaysAnew();
};

void tst_LabelGlyphs::laidTextsDrawAsDrawText_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("weight");
    QTest::newRow("label font") << 20 << int(QFont::Bold);
    QTest::newRow("badge size") << 14 << int(QFont::Bold);
    QTest::newRow("regular, scaled") << 31 << int(QFont::Normal);
}

void tst_LabelGlyphs::laidTextsDrawAsDrawText()
{
    QFETCH(int, pixels);
    QFETCH(int, weight);
    const QFont font = labelFont(pixels, weight);
    LabelGlyphs glyphs(font);
    const QFontMetrics metrics(font);
    int laid = 0;
    const QStringList texts = labelTexts();
    for (const QString &text : texts) {
        int width = -1;
        const QGlyphRun *run = glyphs.lay(text, &width);
        if (!run)
            continue;
        ++laid;
        QCOMPARE(width, metrics.horizontalAdvance(text));
        QVERIFY2(drawnAsRun(*run) == drawnAsText(font, text), qPrintable(text));
    }
    // The labels' usual texts hold no pair a font kerns: nearly all are laid.
    QVERIFY2(laid > texts.size() * 9 / 10, qPrintable(QString::number(laid)));
}

void tst_LabelGlyphs::pairsTheFontShapesAreLeftToTheLayout_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("20 px") << 20;
    QTest::newRow("14 px") << 14;
}

void tst_LabelGlyphs::pairsTheFontShapesAreLeftToTheLayout()
{
    // Every pair of the alphabet: laid exactly where the layout's advance of the pair is the
    // sum of its characters' advances, and then drawn as drawText draws it.
    QFETCH(int, pixels);
    const QFont font = labelFont(pixels, QFont::Bold);
    LabelGlyphs glyphs(font);
    const QFontMetricsF metrics(font);
    const QString &alphabet = LabelGlyphs::alphabet();
    for (const QChar first : alphabet) {
        for (const QChar second : alphabet) {
            const QString pair = QString(first) + second;
            const bool summed = metrics.horizontalAdvance(pair)
                    == metrics.horizontalAdvance(QString(first))
                            + metrics.horizontalAdvance(QString(second));
            int width = 0;
            const QGlyphRun *run = glyphs.lay(pair, &width);
            QVERIFY2(bool(run) == summed, qPrintable(pair));
            if (run)
                QVERIFY2(drawnAsRun(*run) == drawnAsText(font, pair), qPrintable(pair));
            // Within a longer text too.
            const QString text = QStringLiteral("1") + pair + QStringLiteral("0");
            if (!summed)
                QVERIFY2(!glyphs.lay(text, &width), qPrintable(text));
        }
    }
}

void tst_LabelGlyphs::textsOutsideTheAlphabetAreNotLaid_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("not a number") << QStringLiteral("nan");
    QTest::newRow("comma") << QStringLiteral("12,5 1 B");
    QTest::newRow("letter outside") << QStringLiteral("12.5 1 X");
    QTest::newRow("minus sign") << QStringLiteral("\u221212.5");
    QTest::newRow("Cyrillic") << QStringLiteral("12.5 \u0412");
}

void tst_LabelGlyphs::textsOutsideTheAlphabetAreNotLaid()
{
    QFETCH(QString, text);
    LabelGlyphs glyphs(labelFont(20, QFont::Bold));
    int width = -1;
    QVERIFY(!glyphs.lay(text, &width));
    QCOMPARE(width, -1);
    // The glyphs of the alphabet are still laid after it.
    QVERIFY(glyphs.lay(QStringLiteral("12.5"), &width));
}

void tst_LabelGlyphs::aNewFontLaysAnew()
{
    const QString text = QStringLiteral("-87.3 2 B");
    LabelGlyphs glyphs(labelFont(20, QFont::Bold));
    int before = 0;
    QVERIFY(glyphs.lay(text, &before));
    const QFont larger = labelFont(40, QFont::Bold);
    glyphs.setFont(larger);
    QCOMPARE(glyphs.font(), larger);
    int after = 0;
    const QGlyphRun *run = glyphs.lay(text, &after);
    QVERIFY(run);
    QCOMPARE(after, QFontMetrics(larger).horizontalAdvance(text));
    QVERIFY(after > before);
    QVERIFY(drawnAsRun(*run) == drawnAsText(larger, text));
}

QTEST_MAIN(tst_LabelGlyphs)
#include "tst_labelglyphs.moc"
