#include "statelabel.h"

#include <QFont>
#include <QPalette>

namespace {

constexpr int kFull = 191;
constexpr int kDarkBlue = 127;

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
    const int hintWidth = sizeHint().width();
    if (minimumWidth() < hintWidth)
        setMinimumWidth(hintWidth);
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
