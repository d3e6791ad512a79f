#pragma once

#include <QCache>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

// The texts of the traffic scheme's objects (their ids and speed labels),
// each measured and laid out once in its box, for as long as the font
// stays: where QPainter::drawText() puts the text in the box (its bounds),
// and the text laid out as drawText() lays out one line, placed in its
// bounds by the alignment as drawText() places it. Drawn from the kept
// layout in the same painter state, a text takes the pixels drawText() gives
// it, without being measured, shaped and laid out again. The ids repeat, and
// on a road the speeds do: a few hundred texts are kept.
class TextLayouts
{
public:
    struct Text
    {
        QRect bounds;
        // None for a text that drawText() does not lay out as one line.
        std::unique_ptr<QTextLayout> layout;
        QPointF position;
    };

    TextLayouts();
    ~TextLayouts();
    TextLayouts(const TextLayouts &) = delete;
    TextLayouts &operator=(const TextLayouts &) = delete;

    // The text laid out in box with alignment, in font; valid until the next
    // call.
    const Text &text(const QString &text, const QRect &box, int alignment, const QFont &font);
    // Draws the text as painter.drawText(text.bounds, alignment, string)
    // draws it, with painter's font (the one the text was laid out in).
    static void draw(QPainter &painter, const Text &text, const QString &string, int alignment);

    void clear();
    int count() const { return m_texts.count(); }

    struct Key
    {
        QString text;
        QRect box;
        int alignment = 0;
        bool operator==(const Key &other) const
        {
            return alignment == other.alignment && box == other.box && text == other.text;
        }
    };

private:
    QFont m_font;
    QCache<Key, Text> m_texts;
};

uint qHash(const TextLayouts::Key &key, uint seed = 0);
