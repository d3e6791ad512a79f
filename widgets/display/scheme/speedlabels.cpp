/*
 * Draws speed labels directly through the painter when its transform is not the identity.
 * Otherwise each label is assembled in a scratch image: the cached frame picture is copied in, the
 * text is drawn over it, and the used part goes to the painter in one drawImage. Frame pictures
 * are cached by frame size. The cache is dropped whenever the render hints differ from those it
 * was drawn with.
 */
#include "speedlabels.h"

#include "schemedrawing.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using namespace SchemeDrawing;

namespace {

// Width goes in the high 32 bits and height in the low 32, so different sizes give different keys.
quint64 sizeKey(const QSize &size)
{
    return (quint64(quint32(size.width())) << 32) | quint32(size.height());
}

} // namespace

SpeedLabels::SpeedLabels() = default;

SpeedLabels::~SpeedLabels() = default;

void SpeedLabels::clear()
{
    m_frames.clear();
}

SpeedLabels::Shape SpeedLabels::shapeOf(const QRect &textBounds)
{
    // The frame reaches two pixels past the text at each side and one above and below. Text bounds
    // (0,0) to (19,9) give a frame from (-2,-1) to (21,10).
    const QRect frame(QPoint(textBounds.left() - 2, textBounds.top() - 1),
                      QPoint(textBounds.right() + 2, textBounds.bottom() + 1));
    return Shape{ textBounds, frame, spriteBounds(QRectF(frame | textBounds)) };
}

void SpeedLabels::drawLabel(QPainter &painter, const Shape &shape, const QString &string,
                            int alignment, const QColor &color)
{
    painter.setPen(schemePen(kLabelBoxColor, 1));
    painter.setBrush(kLabelBoxColor);
    painter.drawRect(shape.frame);
    painter.setPen(schemePen(color, 1));
    painter.drawText(shape.textBounds, alignment, string);
}

QImage SpeedLabels::drawnPicture(const QPainter &painter, const Shape &shape, const QString &string,
                                 int alignment, const QColor &color)
{
    QImage image(shape.area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter picture(&image);
    picture.setFont(painter.font());
    // Turning the painter's hints on and all others off copies its hints exactly, whatever the new
    // painter's defaults were.
    picture.setRenderHints(painter.renderHints(), true);
    picture.setRenderHints(~painter.renderHints(), false);
    picture.translate(-shape.area.topLeft());
    drawLabel(picture, shape, string, alignment, color);
    return image;
}

const QImage &SpeedLabels::framePicture(const Shape &shape, int hints)
{
    if (hints != m_frameHints) {
        m_frames.clear();
        m_frameHints = hints;
    }
    // The frame lies in the picture's area as in any other label's.
    const quint64 key = sizeKey(shape.frame.size());
    auto found = m_frames.find(key);
    if (found == m_frames.end()) {
        QImage image(shape.area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter picture(&image);
        picture.setRenderHints(QPainter::RenderHints(hints), true);
        picture.translate(-shape.area.topLeft());
        picture.setPen(schemePen(kLabelBoxColor, 1));
        picture.setBrush(kLabelBoxColor);
        picture.drawRect(shape.frame);
        // Painting ends before the image is stored in the hash.
        picture.end();
        found = m_frames.insert(key, image);
    }
    return found.value();
}

QRect SpeedLabels::draw(QPainter &painter, const QPoint &anchor, const TextLayouts::Text &text,
                        const QString &string, int alignment, const QColor &color)
{
    const Shape shape = shapeOf(text.bounds);
    // Any non-identity transform, a plain translation included, takes the direct path. The
    // returned area is then in the painter's coordinates.
    if (!painter.transform().isIdentity()) {
        painter.save();
        painter.translate(anchor);
        drawLabel(painter, shape, string, alignment, color);
        painter.restore();
        return shape.area.translated(anchor);
    }
    const QImage &frame = framePicture(shape, int(painter.renderHints()));
    // The scratch image only grows, so a large label keeps it large. Each label uses only its
    // top-left, frame-picture-sized part.
    if (m_scratch.width() < frame.width() || m_scratch.height() < frame.height()) {
        m_scratch = QImage(std::max(m_scratch.width(), frame.width()),
                           std::max(m_scratch.height(), frame.height()),
                           QImage::Format_ARGB32_Premultiplied);
    }
    // The frame's picture copied whole, the text drawn over it: the pixels
    // of drawnPicture().
    QPainter picture(&m_scratch);
    // Source mode replaces the scratch pixels, transparent ones included, so nothing a previous
    // label left there shows through.
    picture.setCompositionMode(QPainter::CompositionMode_Source);
    picture.drawImage(0, 0, frame);
    picture.setCompositionMode(QPainter::CompositionMode_SourceOver);
    picture.setFont(painter.font());
    picture.setRenderHints(painter.renderHints(), true);
    picture.setRenderHints(~painter.renderHints(), false);
    picture.translate(-shape.area.topLeft());
    picture.setPen(schemePen(color, 1));
    TextLayouts::draw(picture, text, string, alignment);
    picture.end();
    // Copies only the part this label used, placed at its area's top left relative to the anchor.
    painter.drawImage(anchor + shape.area.topLeft(), m_scratch, QRect(QPoint(0, 0), frame.size()));
    return shape.area.translated(anchor);
}
