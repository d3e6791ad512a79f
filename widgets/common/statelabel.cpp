/*
 * Extends QLabel with setters that leave the label alone when nothing would change, a cache of
 * size-hint widths that lets adjustWidth grow the minimum width cheaply, and optional middle
 * elision. Elision applies only to single-line plain text. shownText, paintEvent, the tool tip and
 * minimumSizeHint all measure against textRect, which repeats QLabel's margin and indent
 * arithmetic so the elided text lands where QLabel would draw the whole one.
 */
#include "statelabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QToolTip>

namespace {

constexpr int kFull = 191;
constexpr int kDarkBlue = 127;
// More texts than a state label shows: the widths are measured afresh.
constexpr int kMaxHintWidths = 64;
const QChar kEllipsis(0x2026);

constexpr QPalette::ColorGroup kColorGroups[] = { QPalette::Active, QPalette::Disabled,
                                                  QPalette::Inactive };
constexpr QPalette::ColorRole kTextRoles[] = { QPalette::WindowText, QPalette::ButtonText };

} // namespace

StateLabel::StateLabel(QWidget *parent)
    : QLabel(parent)
{ }

StateLabel::~StateLabel() = default;

void StateLabel::setTextColor(const QColor &color)
{
    const QPalette &current = palette();
    bool allEqual = true;
    // All six group and role pairs must already hold the colour; a single mismatch rewrites every
    // pair, so setPalette runs at most once per call.
    for (QPalette::ColorGroup group : kColorGroups) {
        for (QPalette::ColorRole role : kTextRoles) {
            if (current.color(group, role) != color)
                allEqual = false;
        }
    }
    if (allEqual)
        return;

    QPalette changed = current;
    const QBrush brush(color, Qt::SolidPattern);
    for (QPalette::ColorGroup group : kColorGroups) {
        for (QPalette::ColorRole role : kTextRoles)
            changed.setBrush(group, role, brush);
    }
    setPalette(changed);
}

void StateLabel::setFontPixelSize(int size)
{
    if (font().pixelSize() == size)
        return;
    QFont changed = font();
    changed.setPixelSize(size);
    setFont(changed);
}

void StateLabel::setFontPointSize(int size)
{
    if (font().pointSize() == size)
        return;
    QFont changed = font();
    changed.setPointSize(size);
    setFont(changed);
}

void StateLabel::adjustWidth()
{
    const Look current = look();
    // Look defines only operator==; any change in font, margins, indent, frame, wrap or format
    // makes every cached width stale.
    if (!(current == m_measuredLook)) {
        m_hintWidths.clear();
        m_measuredLook = current;
    }
    const QString shown = text();
    int hintWidth = 0;
    const auto found = m_hintWidths.constFind(shown);
    if (found != m_hintWidths.cend()) {
        hintWidth = found.value();
    } else {
        hintWidth = sizeHint().width();
        // A full cache is emptied rather than trimmed, so it never holds more than 64 entries; the
        // new width is stored either way.
        if (m_hintWidths.size() >= kMaxHintWidths)
            m_hintWidths.clear();
        m_hintWidths.insert(shown, hintWidth);
    }
    // Only grows: a shorter text keeps the wider minimum of an earlier one.
    if (minimumWidth() < hintWidth)
        setMinimumWidth(hintWidth);
}

void StateLabel::setElidesText(bool value)
{
    if (m_elidesText == value)
        return;
    m_elidesText = value;
    // The minimum size hint depends on elision, so the layout must ask for it again.
    updateGeometry();
    update();
}

QString StateLabel::shownText() const
{
    const QString whole = text();
    if (!mayElide() || whole.isEmpty())
        return whole;
    return fontMetrics().elidedText(whole, Qt::ElideMiddle, textRect().width());
}

QSize StateLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (mayElide()) {
        // An ellipsis in place of the text, within the label's margins.
        const int around = width() - textRect().width();
        size.setWidth(qMin(size.width(), around + fontMetrics().horizontalAdvance(kEllipsis)));
    }
    return size;
}

bool StateLabel::mayElide() const
{
    // Rich text and wrapped text are laid out by QLabel itself, so they are never elided.
    return m_elidesText && textFormat() == Qt::PlainText && !wordWrap();
}

bool StateLabel::event(QEvent *event)
{
    // Only a label without a tool tip of its own, and only while its text is actually cut, shows
    // the whole text; the event is then consumed.
    if (event->type() == QEvent::ToolTip && m_elidesText && toolTip().isEmpty()) {
        const QString whole = text();
        if (shownText() != whole) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), whole, this);
            return true;
        }
    }
    return QLabel::event(event);
}

void StateLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // As QLabel draws a plain text, with the elided one.
    QPainter painter(this);
    // The frame comes first, then the elided text, in the same rect, alignment, palette and role
    // that QLabel would use.
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

QRect StateLabel::textRect() const
{
    QRect rect = contentsRect();
    const int m = margin();
    rect.adjust(m, m, -m, -m);
    // A negative indent is half an "x" with a frame, none without.
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0)
        indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - m;
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        // The indent is taken off each aligned side only, so a centred axis keeps its full width.
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + indent);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - indent);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + indent);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - indent);
    }
    return rect;
}

void StateLabel::changeEvent(QEvent *event)
{
    // A new style may measure texts otherwise.
    if (event->type() == QEvent::StyleChange)
        m_hintWidths.clear();
    QLabel::changeEvent(event);
}

StateLabel::Look StateLabel::look() const
{
    Look current;
    current.font = font();
    current.contentsMargins = contentsMargins();
    current.margin = margin();
    current.indent = indent();
    current.frameWidth = frameWidth();
    current.wordWrap = wordWrap();
    current.textFormat = int(textFormat());
    return current;
}

QColor StateLabel::greenTextColor()
{
    return QColor(0, kFull, 0);
}

QColor StateLabel::magentaTextColor()
{
    return QColor(kFull, 0, kFull);
}

QColor StateLabel::tealTextColor()
{
    return QColor(0, kFull, kFull);
}

QColor StateLabel::redTextColor()
{
    return QColor(kFull, 0, 0);
}

QColor StateLabel::darkBlueTextColor()
{
    return QColor(0, 0, kDarkBlue);
}
