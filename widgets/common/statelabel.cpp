#include "statelabel.h"

#include <QEvent>
#include <QPalette>

namespace {

constexpr int kFull = 191;
constexpr int kDarkBlue = 127;
// More texts than a state label shows: the widths are measured afresh.
constexpr int kMaxHintWidths = 64;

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
        if (m_hintWidths.size() >= kMaxHintWidths)
            m_hintWidths.clear();
        m_hintWidths.insert(shown, hintWidth);
    }
    if (minimumWidth() < hintWidth)
        setMinimumWidth(hintWidth);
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
