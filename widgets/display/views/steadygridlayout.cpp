#include "steadygridlayout.h"

#include "backdroplabel.h"

#include <QLabel>

SteadyGridLayout::SteadyGridLayout(QWidget *parent)
    : QGridLayout(parent)
{ }

SteadyGridLayout::~SteadyGridLayout() = default;

void SteadyGridLayout::setLabelText(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    // A text laid out alike has the same size hints without measuring them.
    if (auto *backdrop = qobject_cast<BackdropLabel *>(label)) {
        m_holdingInvalidation = true;
        const bool alike = backdrop->setTextLaidOutAlike(text);
        m_holdingInvalidation = false;
        if (alike)
            return;
    }
    changeLabel(label, [&text](QLabel *changed) { changed->setText(text); });
}

void SteadyGridLayout::clearLabel(QLabel *label)
{
    // QLabel::clear, not an empty text: a cleared label has no text line,
    // and so other size hints than a label showing "".
    changeLabel(label, [](QLabel *changed) { changed->clear(); });
}

void SteadyGridLayout::changeLabel(QLabel *label, const std::function<void(QLabel *)> &change)
{
    // The layout's result depends on its items only through their hints,
    // policies and limits; of these a label's text changes the hints alone.
    // The label's own hint cache is refreshed by the change all the same.
    const QSize hint = label->sizeHint();
    const QSize minimumHint = label->minimumSizeHint();
    m_holdingInvalidation = true;
    change(label);
    m_holdingInvalidation = false;
    if (label->sizeHint() != hint || label->minimumSizeHint() != minimumHint)
        invalidate();
}

void SteadyGridLayout::invalidate()
{
    if (!m_holdingInvalidation)
        QGridLayout::invalidate();
}
