#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QTextOption>
#include <QVector>

#include <memory>

// Lays out one line of text as QTextLayout does, without shaping it: the
// numbers that the displays show change every frame (ranges, times, cycle
// counts), and shaping each new one costs more than anything else they do
// with text. A text is laid out from its pattern, the text with every digit
// replaced by the first digit of the same advance and right bearing, which
// Qt lays out once; the text's own digits' glyphs are then put in.
//
// That gives exactly Qt's layout where the digits behave alike wherever
// they stand. This is checked against Qt's own layout for every stretch of
// three characters of a text (for shorter texts, the text as a whole) that
// holds a replaced digit, once per stretch and font: glyphs and positions
// must be those of the stretch's pattern, one glyph per character, each the
// glyph of the character alone. Texts with other characters than printable
// ASCII and the ellipsis, with a stretch that lays out otherwise, or whose
// pattern lays out in more than one line are not laid out here (layOut is
// false); they are for QTextLayout.
class GlyphTextLayout
{
public:
    // A line laid out at (0, 0): its glyphs where QTextLayout::draw draws
    // them, and its measures as QTextLine and QTextLayout give them.
    struct Line
    {
        QGlyphRun glyphs;
        qreal naturalTextWidth = 0;
        qreal horizontalAdvance = 0;
        qreal height = 0;
        qreal ascent = 0;
        qreal descent = 0;
        QRectF boundingRect;
    };

    // Layouts of `font` with the alignment, direction, wrap mode and flags
    // of `option`. The characters that a pattern puts in place of each other
    // are the digits (or, for tests, those of `interchangeable`, all ASCII).
    GlyphTextLayout(const QFont &font, const QTextOption &option,
                    const QString &interchangeable = QStringLiteral("0123456789"));
    ~GlyphTextLayout();

    const QFont &font() const;

    // The pattern of text; null when text is not laid out here.
    QString pattern(const QString &text);
    // text as one line of lineWidth; false when it is not laid out here.
    bool layOut(const QString &text, qreal lineWidth, Line *line);
    // True when both texts are laid out here and alike: whatever Qt measures
    // of a text's layout (its size, a label's size hints) is the same.
    bool laysOutAlike(const QString &a, const QString &b);

    // Texts laid out here and their patterns laid out by Qt so far, for
    // tests and benchmarks.
    qint64 laidOutTexts() const { return m_laidOutTexts; }
    qint64 shapedPatterns() const { return m_shapedPatterns; }

    // The most pattern layouts kept.
    static constexpr int kMaxPatterns = 512;

private:
    // What a font's characters are and which stretches lay out as their
    // patterns: shared by the layouts of a font.
    class FontGlyphs;

    struct PatternKey
    {
        QString pattern;
        qreal lineWidth = 0;
        bool operator==(const PatternKey &other) const
        {
            return lineWidth == other.lineWidth && pattern == other.pattern;
        }
        friend uint qHash(const PatternKey &key, uint seed)
        {
            return qHash(key.pattern, seed) ^ qHash(key.lineWidth, seed);
        }
    };
    struct PatternLine
    {
        bool usable = false;
        Line line;
    };

    std::shared_ptr<FontGlyphs> m_glyphs;
    QTextOption m_option;
    QHash<PatternKey, PatternLine> m_patterns;
    qint64 m_laidOutTexts = 0;
    qint64 m_shapedPatterns = 0;
};
