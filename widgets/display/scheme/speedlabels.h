#pragma once

#include "textlayouts.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// The speed labels of the traffic scheme's objects: a text in an object's
// colour over a dark frame around it. A label is drawn as a picture of its
// frame and its text copied over the scheme, the picture made as a
// transparent image over which the frame and then the text are drawn. On a
// road a label's text changes at nearly every frame and no label is drawn
// twice alike, so no label's picture is kept; what repeats is kept instead:
// the frame's picture by the frame's size, and the text's layout (by
// TextLayouts).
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

    static Shape shapeOf(const QRect &textBounds);

    // Draws at anchor the label of string laid out as text, its text in
    // color, with painter's font (the one the text was laid out in) and
    // render hints; returns the area drawn in. A scaled or turned painter
    // (a high-density screen) draws the label where it stands.
    QRect draw(QPainter &painter, const QPoint &anchor, const TextLayouts::Text &text,
               const QString &string, int alignment, const QColor &color);

    // The picture of a label of shape as drawn straight into a transparent
    // image of its area, with painter's font and hints: what draw() copies.
    static QImage drawnPicture(const QPainter &painter, const Shape &shape, const QString &string,
                               int alignment, const QColor &color);

    // Draws the frame and the text of the label into painter, whose origin
    // is the label's anchor.
    static void drawLabel(QPainter &painter, const Shape &shape, const QString &string,
                          int alignment, const QColor &color);

    void clear();

private:
    const QImage &framePicture(const Shape &shape, int hints);

    // Frame pictures by their size, drawn with m_frameHints.
    QHash<quint64, QImage> m_frames;
    int m_frameHints = -1;
    // The picture of the label being drawn, in its top left corner.
    QImage m_scratch;
};
