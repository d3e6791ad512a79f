#include "speedlabels.h"

#include "schemedrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using namespace SchemeDrawing;

namespace {

// The texts of a few hundred speeds, with the ids in front where the boxes
// are too small for them.
constexpr int kMaxTexts = 2048;

// Texts that QPainter::drawText() lays out otherwise than as one line.
bool isOneLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\t'))
            && !text.contains(QChar::LineSeparator);
}

quint64 sizeKey(const QSize &size)
{
    return (quint64(quint32(size.width())) << 32) | quint32(size.height());
}

} // namespace

struct SpeedLabels::Text
{
    Shape shape;
    // None for a text that is drawn with QPainter::drawText().
    std::unique_ptr<QTextLayout> layout;
    // Where drawText() draws the layout's line in the text's bounds.
    QPointF position;
};

SpeedLabels::SpeedLabels()
    : m_texts(kMaxTexts)
{ }

SpeedLabels::~SpeedLabels() = default;

void SpeedLabels::clear()
{
    m_texts.clear();
    m_frames.clear();
}

QRect SpeedLabels::frameOf(const QRect &textBounds)
{
    return QRect(QPoint(textBounds.left() - 2, textBounds.top() - 1),
                 QPoint(textBounds.right() + 2, textBounds.bottom() + 1));
}

SpeedLabels::Text *SpeedLabels::text(const QString &text, const QRect &box, int alignment,
                                     const QFont &font)
{
    if (!(font == m_font) || box != m_box || alignment != m_alignment) {
        m_texts.clear();
        m_font = font;
        m_box = box;
        m_alignment = alignment;
    }
    if (Text *kept = m_texts.object(text))
        return kept;
    auto made = std::make_unique<Text>();
    made->shape = measured(text, box, alignment, font);
    const QRect &bounds = made->shape.textBounds;
    if (isOneLine(text)) {
        // Laid out as drawText() lays out one line in the text's bounds, and
        // placed in them by the alignment as it places it.
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(bounds.width());
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        if (layout->lineCount() == 1) {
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
    Text *kept = made.get();
    m_texts.insert(text, made.release());
    return kept;
}

SpeedLabels::Shape SpeedLabels::shape(const QString &text, const QRect &box, int alignment,
                                      const QFont &font)
{
    return this->text(text, box, alignment, font)->shape;
}

void SpeedLabels::drawLabel(QPainter &painter, const Shape &shape, const QString &text,
                            int alignment, const QColor &color)
{
    painter.setPen(schemePen(kLabelBoxColor, 1));
    painter.setBrush(kLabelBoxColor);
    painter.drawRect(shape.frame);
    painter.setPen(schemePen(color, 1));
    painter.drawText(shape.textBounds, alignment, text);
}

SpeedLabels::Shape SpeedLabels::measured(const QString &text, const QRect &box, int alignment,
                                         const QFont &font)
{
    const QRect bounds = QFontMetrics(font).boundingRect(box, alignment, text);
    const QRect frame = frameOf(bounds);
    return Shape{ bounds, frame, spriteBounds(QRectF(frame | bounds)) };
}

QImage SpeedLabels::drawnPicture(const QPainter &painter, const Shape &shape, const QString &text,
                                 int alignment, const QColor &color)
{
    QImage image(shape.area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter picture(&image);
    picture.setFont(painter.font());
    picture.setRenderHints(painter.renderHints(), true);
    picture.setRenderHints(~painter.renderHints(), false);
    picture.translate(-shape.area.topLeft());
    drawLabel(picture, shape, text, alignment, color);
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
        picture.end();
        found = m_frames.insert(key, image);
    }
    return found.value();
}

QRect SpeedLabels::draw(QPainter &painter, const QPoint &anchor, const QString &text,
                        const QRect &box, int alignment, const QColor &color)
{
    const Text *kept = this->text(text, box, alignment, painter.font());
    const Shape &shape = kept->shape;
    if (!painter.transform().isIdentity()) {
        painter.save();
        painter.translate(anchor);
        drawLabel(painter, shape, text, alignment, color);
        painter.restore();
        return shape.area.translated(anchor);
    }
    const QImage &frame = framePicture(shape, int(painter.renderHints()));
    if (m_scratch.width() < frame.width() || m_scratch.height() < frame.height()) {
        m_scratch = QImage(std::max(m_scratch.width(), frame.width()),
                           std::max(m_scratch.height(), frame.height()),
                           QImage::Format_ARGB32_Premultiplied);
    }
    // The frame's picture copied whole, the text drawn over it: the pixels
    // of drawnPicture().
    QPainter picture(&m_scratch);
    picture.setCompositionMode(QPainter::CompositionMode_Source);
    picture.drawImage(0, 0, frame);
    picture.setCompositionMode(QPainter::CompositionMode_SourceOver);
    picture.setFont(painter.font());
    picture.setRenderHints(painter.renderHints(), true);
    picture.setRenderHints(~painter.renderHints(), false);
    picture.translate(-shape.area.topLeft());
    picture.setPen(schemePen(color, 1));
    if (kept->layout)
        kept->layout->draw(&picture, kept->position);
    else
        picture.drawText(shape.textBounds, alignment, text);
    picture.end();
    painter.drawImage(anchor + shape.area.topLeft(), m_scratch, QRect(QPoint(0, 0), frame.size()));
    return shape.area.translated(anchor);
}
