/*
 * Gives a group box a hover colour. On mouse entry it copies its parent's palette with Window and
 * Button shifted by backlightColor, and on leaving it takes the parent's palette back unchanged.
 * The backlighted flag gates both and also switches background autofill.
 */
#include "backlightedgroupbox.h"

#include <QEvent>
#include <QPalette>

namespace {

// Components below this threshold are lightened, the others darkened.
constexpr int kBacklightThreshold = 160;
constexpr int kBacklightStep = 32;

// Example: 100 becomes 132, 200 becomes 168, 159 becomes 191 and 160 becomes 128, so inputs 0 to
// 255 give results from 32 to 223.
int backlightComponent(int value)
{
    return value < kBacklightThreshold ? value + kBacklightStep : value - kBacklightStep;
}

} // namespace

BacklightedGroupBox::BacklightedGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
    setAutoFillBackground(true);
}

BacklightedGroupBox::~BacklightedGroupBox() = default;

void BacklightedGroupBox::setBacklighted(bool value)
{
    m_backlighted = value;
    setAutoFillBackground(value);
}

bool BacklightedGroupBox::isBacklighted() const
{
    return m_backlighted;
}

QColor BacklightedGroupBox::backlightColor(const QColor &color)
{
    return QColor(backlightComponent(color.red()), backlightComponent(color.green()),
                  backlightComponent(color.blue()));
}

void BacklightedGroupBox::enterEvent(QEvent *event)
{
    QGroupBox::enterEvent(event);
    QWidget *parent = parentWidget();
    if (!m_backlighted || !parent)
        return;

    // Only the Active group is shifted; the other colour groups keep the parent's colours.
    QPalette lit = parent->palette();
    const QColor window = backlightColor(lit.color(QPalette::Active, QPalette::Window));
    const QColor button = backlightColor(lit.color(QPalette::Active, QPalette::Button));
    lit.setBrush(QPalette::Active, QPalette::Window, QBrush(window));
    lit.setBrush(QPalette::Active, QPalette::Button, QBrush(button));
    setPalette(lit);
}

void BacklightedGroupBox::leaveEvent(QEvent *event)
{
    QGroupBox::leaveEvent(event);
    QWidget *parent = parentWidget();
    if (m_backlighted && parent)
        setPalette(parent->palette());
}
