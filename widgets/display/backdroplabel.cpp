/*
 * BackdropLabel keeps an image of what its window paints beneath it and then paints opaquely: that
 * image, then its text. A paint with no image schedules takeBackdrop through a zero timer, and
 * takeBackdrop renders the window's region under the label while m_takingBackdrop makes the
 * label's own paint draw nothing. The label's events (event) and those of its ancestors up to the
 * window (eventFilter, installed by watchAncestors) go through noteEvent, which drops the image.
 * Each paint also compares a Snapshot of the geometry with the one taken alongside the image. The
 * text is drawn from glyphs when drawsFromGlyphs allows it, otherwise by QLabel.
 */
#include "backdroplabel.h"

#include "glyphtextlayout.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

namespace {

// The line width that QPainter::drawText gives a text that does not wrap.
constexpr qreal kUnwrappedWidth = 0x01000000;

} // namespace

BackdropLabel::BackdropLabel(QWidget *parent)
    : QLabel(parent)
{
    // Filters the parents known at construction; a later reparent arrives as ParentChange, and
    // noteEvent runs this again.
    watchAncestors();
}

BackdropLabel::~BackdropLabel() = default;

GlyphTextLayout &BackdropLabel::glyphs()
{
    // The layout is rebuilt whenever the label's font no longer equals the font it was made with,
    // e.g. after setFont.
    if (!m_glyphs || !(m_glyphs->font() == font())) {
        // As QPainter::drawText lays out a line: the option's default wrap
        // mode and alignment, the text's own direction forced.
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        m_glyphs = std::make_unique<GlyphTextLayout>(font(), option);
    }
    return *m_glyphs;
}

bool BackdropLabel::drawsFromGlyphs() const
{
    // QLabel's plain text path in the Fusion style: no text document, no
    // frame or indent, no mnemonic, one line.
    return textFormat() == Qt::PlainText && !wordWrap() && frameShape() == QFrame::NoFrame
            && frameWidth() == 0 && indent() <= 0 && buddy() == nullptr
            && !(textInteractionFlags()
                 & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
            && qstrcmp(style()->metaObject()->className(), "QFusionStyle") == 0;
}

bool BackdropLabel::measuresAlike(const QString &a, const QString &b)
{
    // When glyph drawing does not apply, glyphs() is not built and the answer is false, meaning
    // "not known".
    return drawsFromGlyphs() && glyphs().laysOutAlike(a, b);
}

bool BackdropLabel::paintTextFromGlyphs()
{
    const QString label = text();
    if (!drawsFromGlyphs())
        return false;
    if (label.isEmpty())
        return true; // the style draws nothing
    GlyphTextLayout::Line line;
    // A text the layout refuses falls back to QLabel::paintEvent in paintEvent; no painter has
    // been opened yet, so nothing is drawn twice.
    if (!glyphs().layOut(label, kUnwrappedWidth, &line))
        return false;

    // QLabel::paintEvent: the contents less the margin, the style's pen.
    QRect contents = contentsRect();
    contents.adjust(margin(), margin(), -margin(), -margin());
    const QRectF rect(contents);
    const int align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // The pen takes the palette brush of the foreground role and keeps the painter's default pen
    // width.
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));

    // QPainter::drawText: the line placed by its measures, clipped to the
    // rectangle when it does not fit.
    const qreal height = line.ascent + line.descent;
    const qreal width = line.naturalTextWidth;
    // Worked example: rect height 20 and ascent plus descent 14 with AlignVCenter give yoff (20 -
    // 14) / 2 = 3.
    qreal yoff = 0;
    if (align & Qt::AlignBottom)
        yoff = rect.height() - height;
    else if (align & Qt::AlignVCenter)
        yoff = (rect.height() - height) / 2;
    qreal xoff = 0;
    if (align & Qt::AlignRight)
        xoff = rect.width() - width;
    else if (align & Qt::AlignHCenter)
        xoff = (rect.width() - width) / 2;
    const QRectF bounds(rect.x() + xoff, rect.y() + yoff, width, height);
    // The clip is set only when the text overflows, e.g. a natural width of 120 in a 100-wide
    // rect.
    if (!rect.contains(bounds))
        painter.setClipRect(rect, Qt::IntersectClip);
    // The glyph run's origin is placed by horizontalAdvance rather than by the natural width used
    // for the clip test.
    xoff = 0;
    if (align & Qt::AlignRight)
        xoff = rect.width() - line.horizontalAdvance;
    else if (align & Qt::AlignHCenter)
        xoff = (rect.width() - line.horizontalAdvance) / 2;
    painter.drawGlyphRun(QPointF(rect.x() + xoff, rect.y() + yoff), line.glyphs);
    ++m_glyphPaints;
    return true;
}

bool BackdropLabel::Snapshot::operator==(const Snapshot &other) const
{
    // ancestorSizes is compared as a whole, so a change in depth also makes the snapshots differ.
    return offset == other.offset && size == other.size
            && devicePixelRatio == other.devicePixelRatio && active == other.active
            && ancestorSizes == other.ancestorSizes;
}

bool BackdropLabel::changesBackdrop(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::ScreenChangeInternal: return true;
    default: return false;
    }
}

void BackdropLabel::invalidateBackdrop()
{
    // Nothing to drop: this spares an update() for each of the many moves and resizes of a layout
    // pass.
    if (m_backdrop.isNull() && !testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    m_backdrop = QImage();
    // Without the opaque attribute Qt paints the ancestors beneath the label again, so the next
    // paint is a plain one.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void BackdropLabel::noteEvent(QEvent::Type type)
{
    if (!changesBackdrop(type))
        return;
    invalidateBackdrop();
    if (type == QEvent::ParentChange)
        watchAncestors();
}

bool BackdropLabel::event(QEvent *event)
{
    noteEvent(event->type());
    return QLabel::event(event);
}

bool BackdropLabel::eventFilter(QObject *watched, QEvent *event)
{
    noteEvent(event->type());
    return QLabel::eventFilter(watched, event);
}

void BackdropLabel::watchAncestors()
{
    // QPointer: ancestors destroyed meanwhile are null and skipped.
    for (const QPointer<QWidget> &widget : qAsConst(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    // The chain stops at the window, since widgets above a window do not paint beneath it;
    // snapshot() walks the same chain.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget->isWindow())
            break;
    }
}

BackdropLabel::Snapshot BackdropLabel::snapshot() const
{
    Snapshot state;
    const QWidget *top = window();
    state.offset = mapTo(top, QPoint(0, 0));
    state.size = size();
    state.devicePixelRatio = devicePixelRatioF();
    state.active = top->isActiveWindow();
    for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        state.ancestorSizes.append(widget->size());
        if (widget->isWindow())
            break;
    }
    return state;
}

void BackdropLabel::takeBackdrop()
{
    // Cleared first, so a paint after an early return can schedule another take.
    m_takePending = false;
    if (!m_backdrop.isNull() || !isVisible() || size().isEmpty())
        return;
    QWidget *top = window();
    const Snapshot state = snapshot();
    const qreal ratio = state.devicePixelRatio;
    // Sized in device pixels: a 100x20 label at ratio 1.5 gives 150x30, drawn back at 100x20.
    QImage backdrop(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(ratio);
    backdrop.fill(Qt::transparent);
    // The label paints nothing meanwhile, so the copy holds exactly what the
    // window paints beneath it.
    m_takingBackdrop = true;
    // The label's rectangle in window coordinates is rendered with its top left at the image's
    // origin; the label itself is among the children but draws nothing.
    top->render(&backdrop, QPoint(), QRegion(QRect(state.offset, size())),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_takingBackdrop = false;
    if (!backdrop.isNull()) {
        m_backdrop = backdrop;
        m_snapshot = state;
        // From now on Qt skips the ancestors beneath this label when it repaints alone.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
}

void BackdropLabel::paintEvent(QPaintEvent *event)
{
    if (m_takingBackdrop)
        return;
    if (!m_backdrop.isNull()) {
        // The enclosing widgets have painted nothing beneath this paint.
        const bool current = m_snapshot == snapshot();
        {
            QPainter painter(this);
            // Source mode writes the image's pixels as they are, transparent ones included, since
            // nothing beneath has been painted.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), m_backdrop);
        }
        // A change that none of the events reported: repainted plainly next.
        if (!current)
            invalidateBackdrop();
    } else if (!m_takePending) {
        // Taken outside this paint, once the plain paint is done.
        m_takePending = true;
        // With this as the context object, the call is dropped if the label is destroyed first.
        QTimer::singleShot(0, this, [this]() { takeBackdrop(); });
    }
    if (!paintTextFromGlyphs())
        QLabel::paintEvent(event);
}
