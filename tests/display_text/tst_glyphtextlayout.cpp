// Texts laid out from their characters' glyphs: drawn and measured exactly
// as QTextLayout draws and measures them, in several fonts, alignments and
// widths; texts it cannot lay out so are refused, not laid out otherwise.

#include "glyphtextlayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

// Texts as the displays show them: numbers, times, counters, labels, and
// the same with the ellipsis of an elided text.
QStringList displayTexts(QRandomGenerator *random, int count)
{
    // Returns n digits drawn uniformly from 0 to 9; n of zero gives an empty string, which no
    // caller asks for, since every count below is at least 1.
    const auto digits = [random](int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QChar('0' + random->bounded(10));
        return text;
    };
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        // Cycles through eight shapes by index, so each of the 400 texts in asQtLaysItOut is one
        // of eight kinds and each kind appears 50 times; index 7 falls to the default of a bare
        // integer.
        switch (i % 8) {
        case 0:
            // bounded(3) yields 0 to 2, so 1 to 3 integer digits; bounded(1, 3) excludes 3, so 1
            // or 2 decimals, as in "47.3" or "105.92".
            texts << digits(1 + random->bounded(3)) + '.' + digits(random->bounded(1, 3));
            break;
        case 1: texts << '-' + digits(1 + random->bounded(2)) + '.' + digits(2); break;
        case 2: texts << digits(2) + ':' + digits(2) + ':' + digits(2) + '.' + digits(3); break;
        case 3:
            texts << digits(1 + random->bounded(3)) + QStringLiteral(" day(s) ") + digits(2) + ':'
                            + digits(2) + ':' + digits(2) + '.' + digits(3);
            break;
        case 4:
            texts << digits(1 + random->bounded(7)) + QStringLiteral(" (") + digits(2) + '.'
                            + digits(1) + QStringLiteral(" c/s)");
            break;
        case 5:
            texts << '[' + digits(2) + QStringLiteral("] ") + digits(2) + QStringLiteral(".7 km/h");
            break;
        // Ends with U+2026 in place of the last field, as an elided time would show, e.g.
        // "12:07:…".
        case 6: texts << digits(2) + ':' + digits(2) + QStringLiteral(":\u2026"); break;
        default: texts << digits(1 + random->bounded(4)); break;
        }
    }
    return texts;
}

// Builds the reference the glyph layout must match: one QTextLine of the given width at (0, 0),
// with the same font and option; caching keeps the complete layout data for the later
// measurements, draw and glyphRuns calls.
std::unique_ptr<QTextLayout> qtLayout(const QString &text, const QFont &font,
                                      const QTextOption &option, qreal width)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// Both images start from the same size and fill, so any pixel that differs afterwards comes from
// the text drawing alone.
QImage canvas()
{
    QImage image(260, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 240));
    return image;
}

} // namespace

class TestGlyphTextLayout : public QObject
{
    Q_OBJECT

private slots:
    void asQtLaysItOut_data();
    void asQtLaysItOut();
    void refusesWhatItCannotLayOut_data();
    void refusesWhatItCannotLayOut();
    void interactingCharactersAreLeftToQt_data();
    void interactingCharactersAreLeftToQt();
    void alikeTexts();
};

void TestGlyphTextLayout::asQtLaysItOut_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QPointF>("origin");

    // A family missing on the machine is replaced by Qt's substitute; the comparison still holds
    // because qtLayout gets the same QFont.
    const QFont display(QStringLiteral("Segoe UI"), 9);
    QFont bold = display;
    bold.setBold(true);
    QFont large(QStringLiteral("DejaVu Serif"));
    large.setPixelSize(23);
    QFont italic(QStringLiteral("DejaVu Sans"), 7);
    italic.setItalic(true);
    QFont spaced = display;
    // Adds 0.7 pixels after each character, so widths and positions must include the spacing
    // exactly as QTextLayout applies it.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);

    QTest::newRow("display font, left")
            << display << int(Qt::AlignLeft) << int(QTextOption::ManualWrap) << qreal(200)
            << QPointF(3, 4);
    // The huge width is offset by the origin: right-aligned text ends at -16777216 + 240.3 +
    // 16777216 = 240.3, inside the 260-wide canvas, while every glyph x must survive that
    // magnitude and the fractional part.
    QTest::newRow("display font, right, fractional origin")
            << display << int(Qt::AlignRight) << int(QTextOption::WordWrap) << qreal(0x01000000)
            << QPointF(-0x01000000 + 240.3, 5.75);
    // Centred in a cell 93 wide starting at x 17, so the text's centre falls at 17 + 46.5 = 63.5.
    QTest::newRow("display font, centred in a cell")
            << display << int(Qt::AlignHCenter) << int(QTextOption::ManualWrap) << qreal(93)
            << QPointF(17, 9);
    QTest::newRow("bold, right in a cell")
            << bold << int(Qt::AlignRight) << int(QTextOption::ManualWrap) << qreal(147)
            << QPointF(5, 2);
    QTest::newRow("large serif") << large << int(Qt::AlignLeft) << int(QTextOption::WordWrap)
                                 << qreal(400) << QPointF(0.5, 0);
    QTest::newRow("small italic") << italic << int(Qt::AlignHCenter) << int(QTextOption::NoWrap)
                                  << qreal(120) << QPointF(60, 20);
    QTest::newRow("letter spacing") << spaced << int(Qt::AlignLeft) << int(QTextOption::ManualWrap)
                                    << qreal(200) << QPointF(1, 1);
    // Rows are added only for families installed, so the set of rows depends on the machine's
    // fonts.
    for (const char *family : { "Nimbus Sans", "Nimbus Roman", "Noto Sans Mono" }) {
        if (QFontDatabase().families().contains(QLatin1String(family))) {
            QTest::addRow("%s", family)
                    << QFont(QLatin1String(family), 11) << int(Qt::AlignLeft)
                    << int(QTextOption::ManualWrap) << qreal(250) << QPointF(2, 3);
        }
    }
}

void TestGlyphTextLayout::asQtLaysItOut()
{
    QFETCH(QFont, font);
    QFETCH(int, alignment);
    QFETCH(int, wrap);
    QFETCH(qreal, width);
    QFETCH(QPointF, origin);

    QTextOption option;
    option.setAlignment(Qt::Alignment(alignment));
    option.setWrapMode(QTextOption::WrapMode(wrap));
    // Fixed to left to right: refusesWhatItCannotLayOut shows that right to left and direction
    // taken from the text are refused.
    option.setTextDirection(Qt::LeftToRight);
    GlyphTextLayout glyphs(font, option);

    // A fixed seed makes the same 400 texts on every run, so a failing text can be reproduced.
    QRandomGenerator random(17);
    const QStringList texts = displayTexts(&random, 400);
    int laidOut = 0;
    for (const QString &text : texts) {
        GlyphTextLayout::Line line;
        // A refused text is skipped, not failed; only the texts laid out are compared and counted.
        if (!glyphs.layOut(text, width, &line))
            continue;
        ++laidOut;
        const auto layout = qtLayout(text, font, option, width);
        QCOMPARE(layout->lineCount(), 1);
        const QTextLine qtLine = layout->lineAt(0);
        // Every measure of the line must equal QTextLayout's, within QCOMPARE's fuzzy comparison
        // of qreal.
        QCOMPARE(line.naturalTextWidth, qtLine.naturalTextWidth());
        QCOMPARE(line.horizontalAdvance, qtLine.horizontalAdvance());
        QCOMPARE(line.height, qtLine.height());
        // The line's rectangle is compared with the whole layout's, which with one line must be
        // the same.
        QCOMPARE(line.boundingRect, layout->boundingRect());

        QImage expected = canvas();
        QImage actual = canvas();
        {
            QPainter painter(&expected);
            // Both drawings get the same translation and pen, so the glyph run, drawn at the
            // layout's origin, must carry the alignment offset in its own positions.
            painter.translate(2, 1);
            painter.setPen(QColor(20, 40, 160));
            layout->draw(&painter, origin);
        }
        {
            QPainter painter(&actual);
            painter.translate(2, 1);
            painter.setPen(QColor(20, 40, 160));
            painter.drawGlyphRun(origin, line.glyphs);
        }
        // Exact pixel equality: any antialiasing or subpixel difference fails with the offending
        // text.
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("\"%1\" is drawn otherwise").arg(text)));
    }
    // Numbers and times in these fonts are what the layout is for: most of
    // them must take it (the rest, with digits that kern, go to Qt).
    QVERIFY2(laidOut * 2 > texts.size(), qPrintable(QString::number(laidOut)));
    // Their patterns are few: far fewer shaped than laid out.
    QVERIFY(glyphs.shapedPatterns() * 4 < glyphs.laidOutTexts());
}

void TestGlyphTextLayout::refusesWhatItCannotLayOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");

    // An empty text is refused like the others, so callers fall back to Qt for it.
    QTest::newRow("empty") << QString() << int(Qt::LeftToRight);
    QTest::newRow("degree sign") << QStringLiteral("Azimuth, \u00b0") << int(Qt::LeftToRight);
    QTest::newRow("Cyrillic") << QStringLiteral("\u043a\u043c/\u0447 12") << int(Qt::LeftToRight);
    QTest::newRow("tab") << QStringLiteral("12\t34") << int(Qt::LeftToRight);
    QTest::newRow("line break") << QStringLiteral("12\n34") << int(Qt::LeftToRight);
    QTest::newRow("right to left") << QStringLiteral("12.5") << int(Qt::RightToLeft);
    QTest::newRow("direction from the text")
            << QStringLiteral("12.5") << int(Qt::LayoutDirectionAuto);
}

void TestGlyphTextLayout::refusesWhatItCannotLayOut()
{
    QFETCH(QString, text);
    QFETCH(int, direction);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirection(direction));
    GlyphTextLayout glyphs(QFont(QStringLiteral("Segoe UI"), 9), option);
    GlyphTextLayout::Line line;
    QVERIFY(!glyphs.layOut(text, 200, &line));
    // A refused text also has no pattern, and is not alike even to itself.
    QVERIFY(glyphs.pattern(text).isNull());
    QVERIFY(!glyphs.laysOutAlike(text, text));
}

void TestGlyphTextLayout::interactingCharactersAreLeftToQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("laidOut");

    // In the display font A, V, X and Z are as wide as each other and stand
    // in patterns for each other (all for A), but V kerns before A as A does
    // not: every text whose stretches lay out as their patterns is laid out,
    // and those with a V before an A are refused.
    QTest::newRow("no pair") << QStringLiteral("Z") << true;
    QTest::newRow("pattern itself") << QStringLiteral("AX") << true;
    QTest::newRow("kerned pair") << QStringLiteral("VA") << false;
    QTest::newRow("kerned pair in a longer text") << QStringLiteral("XZ VAZ") << false;
    QTest::newRow("kerned pair at the end") << QStringLiteral("ZZZXVA") << false;
    QTest::newRow("pairs that do not kern") << QStringLiteral("XZ ZX") << true;
}

void TestGlyphTextLayout::interactingCharactersAreLeftToQt()
{
    QFETCH(QString, text);
    QFETCH(bool, laidOut);

    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    const QFont font(QStringLiteral("Segoe UI"), 9);
    // QFontInfo reports the family actually matched; only where the requested font resolves to
    // DejaVu Sans do the kerning pairs of the data hold.
    if (QFontInfo(font).family() != QLatin1String("DejaVu Sans"))
        QSKIP("the kerning pairs of this test are those of DejaVu Sans");
    // The third argument is the character set "AVXZ" that the data comment describes.
    GlyphTextLayout glyphs(font, option, QStringLiteral("AVXZ"));
    GlyphTextLayout::Line line;
    QCOMPARE(glyphs.layOut(text, 200, &line), laidOut);
    const auto layout = qtLayout(text, font, option, 200);
    if (laidOut) {
        // Compares against the first glyph run of Qt's layout: a laid-out text must give the same
        // positions and glyph indexes as that run.
        QCOMPARE(line.glyphs.positions(), layout->glyphRuns().first().positions());
        QCOMPARE(line.glyphs.glyphIndexes(), layout->glyphRuns().first().glyphIndexes());
    }
}

void TestGlyphTextLayout::alikeTexts()
{
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    GlyphTextLayout glyphs(QFont(QStringLiteral("Segoe UI"), 9), option);
    // Same shape with other digits: alike, since digits share a width here.
    QVERIFY(glyphs.laysOutAlike(QStringLiteral("12:34"), QStringLiteral("56:78")));
    QVERIFY(glyphs.laysOutAlike(QStringLiteral("0 day(s) 10:04:59.031"),
                                QStringLiteral("7 day(s) 23:59:01.999")));
    // A colon and a point differ in glyph and width, so these are not alike.
    QVERIFY(!glyphs.laysOutAlike(QStringLiteral("12:34"), QStringLiteral("12.34")));
    QVERIFY(!glyphs.laysOutAlike(QStringLiteral("12"), QStringLiteral("123")));
    // The degree sign is refused (see refusesWhatItCannotLayOut), so a text holding it is never
    // alike.
    QVERIFY(!glyphs.laysOutAlike(QStringLiteral("12"), QStringLiteral("\u00b012")));
}

QTEST_MAIN(TestGlyphTextLayout)
#include "tst_glyphtextlayout.moc"
