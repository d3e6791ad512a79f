#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

#include <array>

// The glyphs of the projection's label texts (a speed, a lane number, a size class), put
// side by side without a text layout. A label is drawn again at every frame with another
// speed, and the painter's drawText lays every text out afresh, which costs the most of a
// label; here each character of the labels' alphabet is looked up once, and a text is its
// characters' glyphs at their advances, which is what the layout makes of it where the
// font neither kerns nor joins two neighbouring characters. Each pair of characters is
// checked once against the painter's own layout the first time it occurs: a text with a
// pair the font kerns or joins, or with a character outside the alphabet or the font, is
// not laid here, and its owner draws it with drawText.
class LabelGlyphs
{
public:
    // The characters the labels are made of: the digits, the sign, the decimal point, the
    // blank and the size classes' letters.
    static const QString &alphabet();

    LabelGlyphs();
    explicit LabelGlyphs(const QFont &font);

    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }

    // Lays text out as a run of glyphs from the origin of its baseline, which
    // QPainter::drawGlyphRun draws in the pen's colour as drawText draws the text, and gives
    // the width QFontMetrics::horizontalAdvance gives it; null when the text is not laid
    // here. The run stays valid until the next call.
    const QGlyphRun *lay(const QString &text, int *width);

private:
    static constexpr int kNoEntry = -1;
    static constexpr int kCharacters = 128;
    static constexpr int kMaxLetters = 32;
    enum class Pair : quint8 { Unknown, Additive, Shaped };

    // Whether the layout of the character (an entry of the alphabet) alone is its glyph, and
    // that of the two characters their glyphs side by side at the first one's advance.
    bool plain(int entry);
    bool additive(int first, int second);
    // Whether the painter's layout of text is glyphs of the entries at their advances.
    bool laidAsAdded(const QString &text, const int *entries, int count) const;

    QFont m_font;
    QRawFont m_rawFont;
    bool m_usable = false;
    // Per character code, its entry in the alphabet, or kNoEntry.
    std::array<qint8, kCharacters> m_entry{};
    // Per entry, its glyph and its advance in 64ths of a pixel.
    QVector<quint32> m_glyphs;
    QVector<int> m_advances;
    std::array<Pair, kMaxLetters> m_singles{};
    std::array<std::array<Pair, kMaxLetters>, kMaxLetters> m_pairs{};
    // The last run and its glyphs and positions, which it refers to.
    QGlyphRun m_run;
    QVarLengthArray<quint32, 16> m_runGlyphs;
    QVarLengthArray<QPointF, 16> m_runPositions;
};
