#include "textlayouts.h"

#include <QFontMetrics>
#include <QHashFunctions>
#include <QPainter>
#include <QTextLayout>

namespace {

// The texts of a few hundred speeds with the ids in front where the boxes
// are too small for them, and the ids in boxes of a few sizes.
constexpr int kMaxTexts = 2048;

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
    made->bounds = QFontMetrics(font).boundingRect(box, alignment, text);
    if (isOneLine(text)) {
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(made->bounds.width());
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        if (layout->lineCount() == 1) {
            const QRect &bounds = made->bounds;
            QPointF position(bounds.topLeft());
            if (alignment & Qt::AlignHCenter)
                position.rx() += (bounds.width() - line.naturalTextWidth()) / 2;
            else if (alignment & Qt::AlignRight)
                position.rx() += bounds.width() - line.naturalTextWidth();
            if (alignment & Qt::AlignVCenter)
                position.ry() += (bounds.height() - line.height()) / 2;
            else if (alignment & Qt::AlignBottom)
                position.ry() += bounds.height() - line.height();
            made->position = position;
            made->layout = std::move(layout);
        }
    }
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
