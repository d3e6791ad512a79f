#include "textlayouts.h"

#include <QFontMetrics>
#include <QHashFunctions>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// The texts of a few hundred speeds with the ids in front where the boxes
// are too small for them, and the ids in boxes of a few sizes.
constexpr int kMaxTexts = 2048;
// The width drawText() lays a line of unwrapped text out in.
constexpr qreal kUnboundedWidth = 0x01000000;

// Texts that drawText() lays out otherwise than as one line of plain text.
bool isOneLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\t'))
            && !text.contains(QChar::LineSeparator);
}

// Mixes the hash of a part into seed.
inline uint combined(uint seed, uint part)
{
    return seed ^ (part + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

// Where drawText() puts the top left of a line of width and height in area
// by alignment (but right alignment).
QPointF placed(const QRectF &area, qreal width, qreal height, int alignment)
{
    QPointF topLeft = area.topLeft();
    if (alignment & Qt::AlignHCenter)
        topLeft.rx() += (area.width() - width) / 2;
    if (alignment & Qt::AlignBottom)
        topLeft.ry() += area.height() - height;
    else if (alignment & Qt::AlignVCenter)
        topLeft.ry() += (area.height() - height) / 2;
    return topLeft;
}

} // namespace

uint qHash(const TextLayouts::Key &key, uint seed)
{
    for (const int part : { key.box.x(), key.box.y(), key.box.width(), key.box.height(),
                            key.alignment })
        seed = combined(seed, qHash(part));
    return combined(seed, qHash(key.text));
}

TextLayouts::TextLayouts()
    : m_texts(kMaxTexts)
{ }

TextLayouts::~TextLayouts() = default;

void TextLayouts::clear()
{
    m_texts.clear();
}

const TextLayouts::Text &TextLayouts::text(const QString &text, const QRect &box, int alignment,
                                           const QFont &font)
{
    if (!(font == m_font)) {
        m_texts.clear();
        m_font = font;
    }
    Key key{ text, box, alignment };
    if (const Text *kept = m_texts.object(key))
        return *kept;
    auto made = std::make_unique<Text>();
    // Right-aligned lines drawText() moves by their leading spaces: those
    // texts it draws itself.
    if (isOneLine(text) && !(alignment & Qt::AlignRight)) {
        // One shaping gives both the bounds and the layout. drawText() lays
        // one line of plain text out unbounded, which also starts the line
        // at its left whatever its direction. Its bounds are the line's
        // natural width and its ascent and descent placed in the box by the
        // alignment, out to whole pixels; drawn in those bounds, the line's
        // advance and the same height are placed in them alike.
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(kUnboundedWidth);
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        if (layout->lineCount() == 1) {
            const qreal height = line.ascent() + line.descent();
            const qreal width = std::max<qreal>(0, line.naturalTextWidth());
            const QPointF topLeft = placed(QRectF(box), width, height, alignment);
            made->bounds = QRectF(topLeft, QSizeF(width, height)).toAlignedRect();
            made->position = placed(QRectF(made->bounds), line.horizontalAdvance(), height,
                                    alignment);
            made->layout = std::move(layout);
        }
    }
    if (!made->layout)
        made->bounds = QFontMetrics(font).boundingRect(box, alignment, text);
    const Text *kept = made.get();
    m_texts.insert(std::move(key), made.release());
    return *kept;
}

void TextLayouts::draw(QPainter &painter, const Text &text, const QString &string, int alignment)
{
    if (text.layout)
        text.layout->draw(&painter, text.position);
    else
        painter.drawText(text.bounds, alignment, string);
}
