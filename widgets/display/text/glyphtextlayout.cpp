#include "glyphtextlayout.h"

#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// As wide as a line that never wraps (the width QPainter::drawText gives
// a line that does not wrap).
constexpr qreal kUnlimitedWidth = 0x01000000;
constexpr int kStretch = 3;
constexpr ushort kEllipsis = 0x2026;
// Printable ASCII and the ellipsis, a character's index in 7 bits.
constexpr int kCharacters = 96;
constexpr int kIndexBits = 7;
// Stretches checked in one layout, two lines each.
constexpr int kStretchesALayout = 500;

int characterIndex(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0x20 && u <= 0x7e)
        return u - 0x20;
    return u == kEllipsis ? kCharacters - 1 : -1;
}

QChar characterAt(int index)
{
    return index == kCharacters - 1 ? QChar(kEllipsis) : QChar(ushort(0x20 + index));
}

// Qt's layout of text on one line of lineWidth: false when it takes more
// lines or its glyphs are not one run in one font in the text's order.
bool layOutWithQt(const QString &text, const QFont &font, const QTextOption &option,
                  qreal lineWidth, GlyphTextLayout::Line *line, QVector<quint32> *glyphs)
{
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    if (!textLine.isValid()) {
        layout.endLayout();
        return false;
    }
    textLine.setLineWidth(lineWidth);
    textLine.setPosition(QPointF(0, 0));
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more)
        return false;
    line->naturalTextWidth = textLine.naturalTextWidth();
    line->horizontalAdvance = textLine.horizontalAdvance();
    line->height = textLine.height();
    line->ascent = textLine.ascent();
    line->descent = textLine.descent();
    line->boundingRect = layout.boundingRect();

    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return false;
    QVector<quint32> indexes;
    QVector<QPointF> positions;
    for (const QGlyphRun &run : runs) {
        if (!(run.rawFont() == runs.first().rawFont()))
            return false;
        indexes += run.glyphIndexes();
        positions += run.positions();
    }
    for (int i = 1; i < positions.size(); ++i) {
        if (positions.at(i).x() < positions.at(i - 1).x())
            return false;
    }
    line->glyphs = runs.first();
    line->glyphs.setGlyphIndexes(indexes);
    line->glyphs.setPositions(positions);
    *glyphs = indexes;
    return true;
}

} // namespace

class GlyphTextLayout::FontGlyphs
{
public:
    FontGlyphs(const QFont &font, const QRawFont &resolved, const QString &interchangeable);

    // The glyphs of font, made once for all layouts of the font alive.
    static std::shared_ptr<FontGlyphs> of(const QFont &font, const QString &interchangeable);

    const QFont &font() const { return m_font; }
    const QRawFont &rawFont() const { return m_rawFont; }
    QString pattern(const QString &text);
    // The glyph of a character of a text that has a pattern.
    quint32 glyph(QChar c) const { return m_characters[size_t(characterIndex(c))].glyph; }
    // True when glyphs are text's own, one for each character.
    bool ownGlyphs(const QString &text, const QVector<quint32> &glyphs);

    // The most checked stretches kept.
    static constexpr int kMaxStretches = 1 << 16;

private:
    struct Character
    {
        bool usable = false;
        quint32 glyph = 0;
        // The character laid out in its place in patterns (itself for all
        // but the interchangeable characters).
        QChar patternCharacter;
    };
    // A line of a layout of lines that Qt shapes each apart: its measures,
    // glyphs and their places.
    struct ShapedLine
    {
        qreal naturalTextWidth = 0;
        qreal horizontalAdvance = 0;
        qreal ascent = 0;
        qreal descent = 0;
        QVector<quint32> glyphs;
        QVector<qreal> positions;
        bool oneFont = false;
        bool operator==(const ShapedLine &other) const;
    };
    // Qt's layout of texts, each on a line of its own, shaped apart; with
    // latin, in the script of a text with Latin letters.
    QVector<ShapedLine> shapeApart(const QStringList &texts, bool latin);
    void learnCharacters();
    // Checks the stretches and their families.
    void checkStretches(const QStringList &stretches, bool latin);
    quint32 stretchKey(const QString &text, int from, int length, bool latin) const;
    // A stretch with each character replaced by its pattern character.
    QString patternOf(const QString &stretch) const;

    QFont m_font;
    // What the font resolves to: fonts that compare equal but are laid out
    // for other resolutions resolve otherwise.
    QRawFont m_resolved;
    QString m_interchangeable;
    // Lines laid out from the left, without wrapping: shaping depends on
    // neither.
    QTextOption m_option;
    // The font that draws the characters of texts with a pattern.
    QRawFont m_rawFont;
    bool m_charactersKnown = false;
    std::array<Character, kCharacters> m_characters;
    // The interchangeable characters of each one's kind (those with the same
    // pattern character), empty for the others.
    std::array<QString, kCharacters> m_kinds;
    QHash<quint32, bool> m_stretches;
    // By the key of a stretch's pattern, whether every stretch of that
    // pattern (its family) lays out as the pattern: a few entries that stand
    // for the many stretches of the texts a display shows.
    QHash<quint32, bool> m_families;
};

bool GlyphTextLayout::FontGlyphs::ShapedLine::operator==(const ShapedLine &other) const
{
    return oneFont && other.oneFont && naturalTextWidth == other.naturalTextWidth
            && horizontalAdvance == other.horizontalAdvance && ascent == other.ascent
            && descent == other.descent && positions == other.positions;
}

GlyphTextLayout::FontGlyphs::FontGlyphs(const QFont &font, const QRawFont &resolved,
                                        const QString &interchangeable)
    : m_font(font),
      m_resolved(resolved),
      m_interchangeable(interchangeable)
{
    m_option.setTextDirection(Qt::LeftToRight);
    m_option.setAlignment(Qt::AlignLeft);
}

std::shared_ptr<GlyphTextLayout::FontGlyphs>
GlyphTextLayout::FontGlyphs::of(const QFont &font, const QString &interchangeable)
{
    // The GUI thread's layouts only.
    static std::vector<std::weak_ptr<FontGlyphs>> alive;
    alive.erase(std::remove_if(
                        alive.begin(), alive.end(),
                        [](const std::weak_ptr<FontGlyphs> &glyphs) { return glyphs.expired(); }),
                alive.end());
    const QRawFont resolved = QRawFont::fromFont(font);
    for (const std::weak_ptr<FontGlyphs> &entry : alive) {
        const std::shared_ptr<FontGlyphs> glyphs = entry.lock();
        if (glyphs->m_font == font && glyphs->m_resolved == resolved
            && glyphs->m_interchangeable == interchangeable)
            return glyphs;
    }
    auto glyphs = std::make_shared<FontGlyphs>(font, resolved, interchangeable);
    alive.push_back(glyphs);
    return glyphs;
}

QVector<GlyphTextLayout::FontGlyphs::ShapedLine>
GlyphTextLayout::FontGlyphs::shapeApart(const QStringList &texts, bool latin)
{
    // A line separator ends a line and an item: what it separates is shaped
    // apart. The script of common characters (digits, signs) follows the
    // letters of the whole text: a first line of a letter gives them the
    // Latin script, as they have in a text with letters.
    const QChar separator(QChar::LineSeparator);
    QString batch;
    if (latin)
        batch += QLatin1Char('x') + separator;
    batch += texts.join(separator);
    QTextLayout layout(batch, m_font);
    layout.setCacheEnabled(true);
    layout.setTextOption(m_option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kUnlimitedWidth);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();

    QVector<ShapedLine> shaped(texts.size());
    const int first = latin ? 1 : 0;
    if (layout.lineCount() != first + texts.size())
        return shaped;
    for (int i = 0; i < texts.size(); ++i) {
        const QTextLine line = layout.lineAt(first + i);
        ShapedLine &result = shaped[i];
        result.naturalTextWidth = line.naturalTextWidth();
        result.horizontalAdvance = line.horizontalAdvance();
        result.ascent = line.ascent();
        result.descent = line.descent();
        const QList<QGlyphRun> runs = line.glyphRuns(line.textStart(), texts.at(i).size());
        result.oneFont = !runs.isEmpty();
        for (const QGlyphRun &run : runs) {
            if (!(run.rawFont() == m_rawFont))
                result.oneFont = false;
            result.glyphs += run.glyphIndexes();
            for (const QPointF &position : run.positions())
                result.positions.append(position.x());
        }
        for (int k = 1; k < result.positions.size(); ++k) {
            if (result.positions.at(k) < result.positions.at(k - 1))
                result.oneFont = false;
        }
    }
    return shaped;
}

void GlyphTextLayout::FontGlyphs::learnCharacters()
{
    // Every character alone, in one layout: its glyph, and the measures
    // that tell which interchangeable characters stand for each other.
    m_charactersKnown = true;
    const QChar first = m_interchangeable.isEmpty() ? QLatin1Char('0') : m_interchangeable.at(0);
    if (characterIndex(first) < 0)
        return;
    GlyphTextLayout::Line line;
    QVector<quint32> firstGlyph;
    if (!layOutWithQt(QString(first), m_font, m_option, kUnlimitedWidth, &line, &firstGlyph))
        return;
    // The characters of a text must come from one font: the one that draws
    // the first of the interchangeable characters.
    m_rawFont = line.glyphs.rawFont();
    QStringList characters;
    for (int index = 0; index < kCharacters; ++index)
        characters.append(QString(characterAt(index)));
    const QVector<ShapedLine> alone = shapeApart(characters, false);
    for (int index = 0; index < kCharacters; ++index) {
        Character &entry = m_characters[size_t(index)];
        const QChar c = characterAt(index);
        entry.patternCharacter = c;
        entry.usable = alone.at(index).oneFont && alone.at(index).glyphs.size() == 1;
        if (!entry.usable)
            continue;
        entry.glyph = alone.at(index).glyphs.first();
        // The first interchangeable character with the same measures stands
        // for this one.
        const int place = m_interchangeable.indexOf(c);
        for (int i = 0; i < place; ++i) {
            const int other = characterIndex(m_interchangeable.at(i));
            if (other >= 0 && m_characters[size_t(other)].usable
                && m_characters[size_t(other)].patternCharacter == m_interchangeable.at(i)
                && alone.at(other).naturalTextWidth == alone.at(index).naturalTextWidth
                && alone.at(other).horizontalAdvance == alone.at(index).horizontalAdvance
                && alone.at(other).ascent == alone.at(index).ascent
                && alone.at(other).descent == alone.at(index).descent) {
                entry.patternCharacter = m_interchangeable.at(i);
                break;
            }
        }
    }
    for (const QChar c : qAsConst(m_interchangeable)) {
        const int index = characterIndex(c);
        if (index < 0 || !m_characters[size_t(index)].usable)
            continue;
        for (const QChar other : qAsConst(m_interchangeable)) {
            const int otherIndex = characterIndex(other);
            if (otherIndex >= 0 && m_characters[size_t(otherIndex)].usable
                && m_characters[size_t(otherIndex)].patternCharacter
                        == m_characters[size_t(index)].patternCharacter)
                m_kinds[size_t(index)] += other;
        }
    }
}

bool GlyphTextLayout::FontGlyphs::ownGlyphs(const QString &text, const QVector<quint32> &glyphs)
{
    if (glyphs.size() != text.size())
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const int index = characterIndex(text.at(i));
        if (index < 0 || !m_characters[size_t(index)].usable
            || m_characters[size_t(index)].glyph != glyphs.at(i))
            return false;
    }
    return true;
}

quint32 GlyphTextLayout::FontGlyphs::stretchKey(const QString &text, int from, int length,
                                                bool latin) const
{
    quint32 key = (latin ? 4u : 0u) | quint32(length);
    for (int i = from; i < from + length; ++i)
        key = (key << kIndexBits) | quint32(characterIndex(text.at(i)));
    return key;
}

QString GlyphTextLayout::FontGlyphs::patternOf(const QString &stretch) const
{
    QString pattern = stretch;
    for (QChar &c : pattern)
        c = m_characters[size_t(characterIndex(c))].patternCharacter;
    return pattern;
}

void GlyphTextLayout::FontGlyphs::checkStretches(const QStringList &stretches, bool latin)
{
    // With each stretch, its family: every stretch that has, in the places
    // of its interchangeable characters, any characters of their kinds.
    // Texts of the same kind bring them soon, and a few large layouts cost
    // far less than many small ones.
    QStringList unknown;
    QSet<quint32> listed;
    QVector<QVector<quint32>> families;
    families.reserve(stretches.size());
    for (const QString &stretch : stretches) {
        families.append(QVector<quint32>());
        QVector<quint32> &family = families.last();
        QVector<int> places;
        QVector<QString> kinds;
        for (int i = 0; i < stretch.size(); ++i) {
            const QString &kind = m_kinds[size_t(characterIndex(stretch.at(i)))];
            if (kind.size() > 1) {
                places.append(i);
                kinds.append(kind);
            }
        }
        QString member = stretch;
        QVector<int> choice(places.size(), 0);
        while (true) {
            for (int k = 0; k < places.size(); ++k)
                member[places.at(k)] = kinds.at(k).at(choice.at(k));
            const quint32 key = stretchKey(member, 0, member.size(), latin);
            family.append(key);
            if (!m_stretches.contains(key) && !listed.contains(key)) {
                listed.insert(key);
                unknown.append(member);
            }
            int k = 0;
            while (k < choice.size() && ++choice[k] == kinds.at(k).size()) {
                choice[k] = 0;
                ++k;
            }
            if (k == choice.size())
                break;
        }
    }
    if (m_stretches.size() + unknown.size() > kMaxStretches) {
        m_stretches.clear();
        m_families.clear();
    }

    // Each stretch and its pattern, a line each.
    for (int first = 0; first < unknown.size(); first += kStretchesALayout) {
        const int count = std::min(kStretchesALayout, int(unknown.size()) - first);
        QStringList lines;
        for (int k = first; k < first + count; ++k)
            lines << unknown.at(k) << patternOf(unknown.at(k));
        const QVector<ShapedLine> shaped = shapeApart(lines, latin);
        for (int k = 0; k < count; ++k) {
            const ShapedLine &own = shaped.at(2 * k);
            const ShapedLine &patterned = shaped.at(2 * k + 1);
            const bool alike = own == patterned && ownGlyphs(lines.at(2 * k), own.glyphs)
                    && ownGlyphs(lines.at(2 * k + 1), patterned.glyphs);
            const QString &stretch = unknown.at(first + k);
            m_stretches.insert(stretchKey(stretch, 0, stretch.size(), latin), alike);
        }
    }
    for (int k = 0; k < stretches.size(); ++k) {
        bool alike = true;
        for (const quint32 key : qAsConst(families.at(k)))
            alike = alike && m_stretches.value(key, false);
        const QString pattern = patternOf(stretches.at(k));
        m_families.insert(stretchKey(pattern, 0, pattern.size(), latin), alike);
    }
}

QString GlyphTextLayout::FontGlyphs::pattern(const QString &text)
{
    const int length = text.size();
    if (length == 0)
        return QString();
    if (!m_charactersKnown)
        learnCharacters();
    QString pattern(length, Qt::Uninitialized);
    bool latin = false;
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        const int index = characterIndex(c);
        if (index < 0 || !m_characters[size_t(index)].usable)
            return QString();
        pattern[i] = m_characters[size_t(index)].patternCharacter;
        const ushort folded = c.unicode() | 0x20;
        latin = latin || (folded >= 'a' && folded <= 'z');
    }

    // Every stretch around a replaced character must lay out as its pattern:
    // those not known yet are checked together.
    const int stretch = std::min(kStretch, length);
    QVarLengthArray<int, 32> froms;
    int checkedUpTo = -1; // stretches starting up to here are listed
    for (int i = 0; i < length; ++i) {
        if (pattern.at(i) == text.at(i))
            continue;
        const int first = std::max(i - (stretch - 1), checkedUpTo + 1);
        const int last = std::min(i, length - stretch);
        for (int from = first; from <= last; ++from)
            froms.append(from);
        checkedUpTo = std::max(checkedUpTo, last);
    }
    QStringList unknown;
    for (const int from : qAsConst(froms)) {
        if (m_families.value(stretchKey(pattern, from, stretch, latin), false))
            continue;
        const auto found = m_stretches.constFind(stretchKey(text, from, stretch, latin));
        if (found == m_stretches.cend())
            unknown.append(text.mid(from, stretch));
        else if (!found.value())
            return QString();
    }
    if (!unknown.isEmpty()) {
        checkStretches(unknown, latin);
        for (const int from : qAsConst(froms)) {
            if (!m_families.value(stretchKey(pattern, from, stretch, latin), false)
                && !m_stretches.value(stretchKey(text, from, stretch, latin)))
                return QString();
        }
    }
    return pattern;
}

GlyphTextLayout::GlyphTextLayout(const QFont &font, const QTextOption &option,
                                 const QString &interchangeable)
    : m_glyphs(FontGlyphs::of(font, interchangeable)),
      m_option(option)
{ }

GlyphTextLayout::~GlyphTextLayout() = default;

const QFont &GlyphTextLayout::font() const
{
    return m_glyphs->font();
}

QString GlyphTextLayout::pattern(const QString &text)
{
    // Neutral characters are placed by the text around them in a line
    // from the right: left to right only.
    if (m_option.textDirection() != Qt::LeftToRight)
        return QString();
    return m_glyphs->pattern(text);
}

bool GlyphTextLayout::layOut(const QString &text, qreal lineWidth, Line *line)
{
    const QString patternText = pattern(text);
    if (patternText.isNull())
        return false;
    const PatternKey key{ patternText, lineWidth };
    auto found = m_patterns.find(key);
    if (found == m_patterns.end()) {
        if (m_patterns.size() >= kMaxPatterns)
            m_patterns.clear();
        PatternLine laidOut;
        QVector<quint32> glyphs;
        laidOut.usable = layOutWithQt(patternText, m_glyphs->font(), m_option, lineWidth,
                                      &laidOut.line, &glyphs)
                && laidOut.line.glyphs.rawFont() == m_glyphs->rawFont()
                && m_glyphs->ownGlyphs(patternText, glyphs);
        ++m_shapedPatterns;
        found = m_patterns.insert(key, laidOut);
    }
    if (!found.value().usable)
        return false;
    *line = found.value().line;
    QVector<quint32> glyphs(text.size());
    for (int i = 0; i < text.size(); ++i)
        glyphs[i] = m_glyphs->glyph(text.at(i));
    line->glyphs.setGlyphIndexes(glyphs);
    ++m_laidOutTexts;
    return true;
}

bool GlyphTextLayout::laysOutAlike(const QString &a, const QString &b)
{
    const QString patternA = pattern(a);
    return !patternA.isNull() && patternA == pattern(b);
}
