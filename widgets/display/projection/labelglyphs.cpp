/*
 * Turns the short label texts into glyph runs by adding up per-glyph advances instead of running a
 * text layout on every frame. setFont fills a table from character code to alphabet entry, with
 * each entry's glyph index and its advance in 64ths of a pixel. lay then places a text's glyphs
 * one after another. Before trusting the sum, each character and each ordered pair of neighbours
 * is checked once against a real QTextLayout, and the result is cached per font. The returned run
 * points into member arrays, so the next call to lay overwrites it.
 */
#include "labelglyphs.h"

#include <QList>
#include <QTextLayout>

#include <cmath>

namespace {

// Advances are kept in 64ths of a pixel, as the text layout keeps them.
constexpr int kFixedOne = 64;

} // namespace

const QString &LabelGlyphs::alphabet()
{
    // The position of a character in this string is its entry index in every per-entry table, so
    // reordering it changes all of them; setFont asserts it fits kMaxLetters.
    static const QString characters = QStringLiteral("0123456789-. ABCE");
    return characters;
}

LabelGlyphs::LabelGlyphs()
{
    // Codes outside the alphabet keep kNoEntry, which is how lay rejects them.
    m_entry.fill(kNoEntry);
}

LabelGlyphs::LabelGlyphs(const QFont &font)
    : LabelGlyphs()
{
    setFont(font);
}

void LabelGlyphs::setFont(const QFont &font)
{
    m_font = font;
    m_rawFont = QRawFont::fromFont(font);
    // Every cache is reset because the glyphs, the advances and the kerning all depend on the
    // font.
    m_entry.fill(kNoEntry);
    m_glyphs.clear();
    m_advances.clear();
    m_singles.fill(Pair::Unknown);
    for (auto &row : m_pairs)
        row.fill(Pair::Unknown);
    m_usable = m_rawFont.isValid();
    const QString &characters = alphabet();
    Q_ASSERT(characters.size() <= kMaxLetters);
    // The first character that fails stops the loop and clears m_usable, so lay returns null for
    // every text in this font.
    for (int i = 0; m_usable && i < characters.size(); ++i) {
        const QChar character = characters.at(i);
        const QVector<quint32> glyphs = m_rawFont.glyphIndexesForString(QString(character));
        if (!m_rawFont.supportsCharacter(character) || glyphs.size() != 1) {
            m_usable = false;
            break;
        }
        const QVector<QPointF> advances = m_rawFont.advancesForGlyphIndexes(glyphs);
        // The layout positions glyphs in 64ths of a pixel: an advance that is not a whole
        // number of them would be rounded there, and is not added up here.
        const double fixed = advances.value(0).x() * kFixedOne;
        // value(0) gives a zero point when the list is empty, so the product is read safely before
        // the size check. For example, an advance of 7.5 px gives 480 and is kept, while 7.51 px
        // gives 480.64 and makes the font unusable.
        if (advances.size() != 1 || advances.at(0).y() != 0.0 || fixed != std::round(fixed)
            || fixed < 0.0) {
            m_usable = false;
            break;
        }
        // The entry fits a qint8 because the alphabet holds at most kMaxLetters (32) characters.
        m_entry[std::size_t(character.unicode())] = qint8(i);
        m_glyphs.append(glyphs.at(0));
        m_advances.append(int(fixed));
    }
}

bool LabelGlyphs::laidAsAdded(const QString &text, const int *entries, int count) const
{
    // The text is laid out on a single unwrapped line. Any fallback font, missing glyph or merged
    // glyph changes the run count, the raw font or the glyph count and makes the check fail.
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.at(0).rawFont() != m_rawFont)
        return false;
    const QVector<quint32> glyphs = runs.at(0).glyphIndexes();
    const QVector<QPointF> positions = runs.at(0).positions();
    if (glyphs.size() != count || positions.size() != count)
        return false;
    // x sums the fixed advances, so the entries "1" and "0", each 448, must sit at 0.0 and 7.0 px.
    int x = 0;
    for (int i = 0; i < count; ++i) {
        if (glyphs.at(i) != m_glyphs.at(entries[i])
            || positions.at(i).x() != double(x) / kFixedOne
            || positions.at(i).y() != positions.at(0).y())
            return false;
        x += m_advances.at(entries[i]);
    }
    return true;
}

bool LabelGlyphs::plain(int entry)
{
    Pair &known = m_singles[std::size_t(entry)];
    if (known == Pair::Unknown) {
        // The verdict is computed once per entry and font; Unknown is only ever replaced, never
        // restored, until setFont runs again.
        known = laidAsAdded(alphabet().mid(entry, 1), &entry, 1) ? Pair::Additive
                                                                 : Pair::Shaped;
    }
    return known == Pair::Additive;
}

bool LabelGlyphs::additive(int first, int second)
{
    // The pair is ordered: "1A" and "A1" are cached and checked separately.
    Pair &known = m_pairs[std::size_t(first)][std::size_t(second)];
    if (known == Pair::Unknown) {
        const int entries[] = { first, second };
        const QString text = alphabet().mid(first, 1) + alphabet().mid(second, 1);
        known = laidAsAdded(text, entries, 2) ? Pair::Additive : Pair::Shaped;
    }
    return known == Pair::Additive;
}

const QGlyphRun *LabelGlyphs::lay(const QString &text, int *width)
{
    const int count = text.size();
    if (!m_usable || count == 0)
        return nullptr;
    m_runGlyphs.resize(count);
    m_runPositions.resize(count);
    int x = 0;
    int previous = kNoEntry;
    for (int i = 0; i < count; ++i) {
        const ushort code = text.at(i).unicode();
        // Codes of 128 and above are rejected before they can index the table.
        const int entry = code < kCharacters ? m_entry[code] : kNoEntry;
        // Each character must lay out plainly, and each one after the first must also be additive
        // with its left neighbour.
        if (entry == kNoEntry || !plain(entry)
            || (previous != kNoEntry && !additive(previous, entry)))
            return nullptr;
        m_runGlyphs[i] = m_glyphs.at(entry);
        m_runPositions[i] = QPointF(double(x) / kFixedOne, 0.0);
        x += m_advances.at(entry);
        previous = entry;
    }
    m_run.setRawFont(m_rawFont);
    // The run keeps pointers into m_runGlyphs and m_runPositions, which the next call resizes and
    // rewrites.
    m_run.setRawData(m_runGlyphs.constData(), m_runPositions.constData(), count);
    if (width)
        *width = (x + kFixedOne / 2) / kFixedOne;
    return &m_run;
}
