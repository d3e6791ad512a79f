#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

// The speed labels of the traffic scheme's objects: a text in an object's
// colour over a dark frame around it. A label is drawn as a picture of its
// frame and its text copied over the scheme, the picture made as a
// transparent image over which the frame and then the text are drawn. On a
// road a label's text changes at nearly every frame and no label is drawn
// twice alike, so no label's picture is kept; what repeats is kept instead:
// the frame's picture by the frame's size, and by its text where the text
// lies in its box and how it is laid out, so that a text seen before is
// neither measured nor laid out again. The text is drawn from its kept
// layout at the point where QPainter::drawText() draws it in its box.
class SpeedLabels
{
public:
    // Where a label lies around its anchor: the text's bounds in its box,
    // the frame drawn around them, and the picture's area (the frame with
    // the pixels its anti-aliased edges and a glyph's overhang can reach).
    struct Shape
    {
        QRect textBounds;
        QRect frame;
        QRect area;
    };

    SpeedLabels();
    ~SpeedLabels();
    SpeedLabels(const SpeedLabels &) = delete;
    SpeedLabels &operator=(const SpeedLabels &) = delete;

    // The shape of the label of text laid out in box (around the anchor)
    // with alignment, in font; measured once for each text while the font,
    // the box and the alignment stay.
    Shape shape(const QString &text, const QRect &box, int alignment, const QFont &font);

    // Draws the label of text at anchor, its text in color, with painter's
    // font and render hints; returns the area drawn in. A scaled or turned
    // painter (a high-density screen) draws the label where it stands.
    QRect draw(QPainter &painter, const QPoint &anchor, const QString &text, const QRect &box,
               int alignment, const QColor &color);

    // The shape of the label of text measured afresh.
    static Shape measured(const QString &text, const QRect &box, int alignment, const QFont &font);

    // The picture of a label of shape as drawn straight into a transparent
    // image of its area, with painter's font and hints: what draw() copies.
    static QImage drawnPicture(const QPainter &painter, const Shape &shape, const QString &text,
                               int alignment, const QColor &color);

    // Draws the frame and the text of the label into painter, whose origin
    // is the label's anchor.
    static void drawLabel(QPainter &painter, const Shape &shape, const QString &text,
                          int alignment, const QColor &color);

    static QRect frameOf(const QRect &textBounds);

    void clear();
    // The texts kept.
    int count() const { return m_texts.count(); }

private:
    struct Text;
    Text *text(const QString &text, const QRect &box, int alignment, const QFont &font);
    const QImage &framePicture(const Shape &shape, int hints);

    QFont m_font;
    QRect m_box;
    int m_alignment = 0;
    QCache<QString, Text> m_texts;
    // Frame pictures by their size, drawn with m_frameHints.
    QHash<quint64, QImage> m_frames;
    int m_frameHints = -1;
    // The picture of the label being drawn, in its top left corner.
    QImage m_scratch;
};
