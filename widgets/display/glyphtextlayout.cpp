#include "glyphtextlayout.h"

#include <QRawFont>
#include <QTextLayout>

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
    enum class Known : quint8 { Unknown, Usable, Unusable };
    struct Character
    {
        Known known = Known::Unknown;
        quint32 glyph = 0;
        // The character laid out in its place in patterns (itself for all
        // but the interchangeable characters).
        QChar patternCharacter;
        // Its measures laid out alone.
        qreal advance = 0;
        qreal naturalWidth = 0;
        qreal height = 0;
    };
    const Character &character(int index);
    bool stretchLaysOutAlike(const QString &text, int from, int length);

    QFont m_font;
    // What the font resolves to: fonts that compare equal but are laid out
    // for other resolutions resolve otherwise.
    QRawFont m_resolved;
    QString m_interchangeable;
    // Single characters and stretches are laid out from the left, without
    // wrapping: shaping depends on neither.
    QTextOption m_option;
    // The font that draws the characters of texts with a pattern.
    QRawFont m_rawFont;
    std::array<Character, kCharacters> m_characters;
    QHash<quint32, bool> m_stretches;
};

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

const GlyphTextLayout::FontGlyphs::Character &GlyphTextLayout::FontGlyphs::character(int index)
{
    Character &entry = m_characters[size_t(index)];
    if (entry.known != Known::Unknown)
        return entry;
    const QChar c = characterAt(index);
    entry.known = Known::Unusable;
    entry.patternCharacter = c;
    // The characters of a text must come from one font: the one that
    // draws the first of the interchangeable characters.
    const int first = characterIndex(m_interchangeable.isEmpty() ? QLatin1Char('0')
                                                                 : m_interchangeable.at(0));
    if (first < 0)
        return entry;
    if (index != first)
        character(first);
    Line line;
    QVector<quint32> glyphs;
    if (!layOutWithQt(QString(c), m_font, m_option, kUnlimitedWidth, &line, &glyphs)
        || glyphs.size() != 1)
        return entry;
    if (index == first)
        m_rawFont = line.glyphs.rawFont();
    if (!m_rawFont.isValid() || !(line.glyphs.rawFont() == m_rawFont))
        return entry;
    entry.glyph = glyphs.first();
    entry.advance = line.horizontalAdvance;
    entry.naturalWidth = line.naturalTextWidth;
    entry.height = line.height;
    entry.known = Known::Usable;
    // The first interchangeable character with the same measures stands for
    // this one.
    const int place = m_interchangeable.indexOf(c);
    for (int i = 0; i < place; ++i) {
        const QChar standIn = m_interchangeable.at(i);
        const int standInIndex = characterIndex(standIn);
        if (standInIndex < 0)
            continue;
        const Character &other = character(standInIndex);
        if (other.known == Known::Usable && other.patternCharacter == standIn
            && other.advance == entry.advance && other.naturalWidth == entry.naturalWidth
            && other.height == entry.height) {
            entry.patternCharacter = standIn;
            break;
        }
    }
    return entry;
}

bool GlyphTextLayout::FontGlyphs::ownGlyphs(const QString &text, const QVector<quint32> &glyphs)
{
    if (glyphs.size() != text.size())
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const int index = characterIndex(text.at(i));
        if (index < 0)
            return false;
        const Character &entry = character(index);
        if (entry.known != Known::Usable || entry.glyph != glyphs.at(i))
            return false;
    }
    return true;
}

bool GlyphTextLayout::FontGlyphs::stretchLaysOutAlike(const QString &text, int from, int length)
{
    quint32 key = quint32(length);
    for (int i = from; i < from + length; ++i)
        key = (key << kIndexBits) | quint32(characterIndex(text.at(i)));
    const auto found = m_stretches.constFind(key);
    if (found != m_stretches.cend())
        return found.value();

    const QString stretch = text.mid(from, length);
    QString pattern = stretch;
    for (QChar &c : pattern)
        c = character(characterIndex(c)).patternCharacter;
    Line own;
    Line patterned;
    QVector<quint32> ownIndexes;
    QVector<quint32> patternIndexes;
    const bool alike = layOutWithQt(stretch, m_font, m_option, kUnlimitedWidth, &own, &ownIndexes)
            && layOutWithQt(pattern, m_font, m_option, kUnlimitedWidth, &patterned, &patternIndexes)
            && ownGlyphs(stretch, ownIndexes) && ownGlyphs(pattern, patternIndexes)
            && own.glyphs.rawFont() == patterned.glyphs.rawFont()
            && own.glyphs.positions() == patterned.glyphs.positions()
            && own.naturalTextWidth == patterned.naturalTextWidth
            && own.horizontalAdvance == patterned.horizontalAdvance
            && own.height == patterned.height && own.ascent == patterned.ascent
            && own.descent == patterned.descent && own.boundingRect == patterned.boundingRect;
    if (m_stretches.size() >= kMaxStretches)
        m_stretches.clear();
    m_stretches.insert(key, alike);
    return alike;
}

QString GlyphTextLayout::FontGlyphs::pattern(const QString &text)
{
    const int length = text.size();
    if (length == 0)
        return QString();
    QString pattern(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        const int index = characterIndex(text.at(i));
        if (index < 0)
            return QString();
        const Character &entry = character(index);
        if (entry.known != Known::Usable)
            return QString();
        pattern[i] = entry.patternCharacter;
    }
    // Every stretch around a replaced character must lay out as its pattern.
    int checkedUpTo = -1; // stretches starting up to here are checked
    for (int i = 0; i < length; ++i) {
        if (pattern.at(i) == text.at(i))
            continue;
        if (length <= kStretch) {
            if (!stretchLaysOutAlike(text, 0, length))
                return QString();
            break;
        }
        const int first = std::max(i - (kStretch - 1), checkedUpTo + 1);
        const int last = std::min(i, length - kStretch);
        for (int from = first; from <= last; ++from) {
            if (!stretchLaysOutAlike(text, from, kStretch))
                return QString();
        }
        checkedUpTo = std::max(checkedUpTo, last);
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
