/*
 * A container that enables itself and its group box either on direct command or by a unanimous
 * vote of panels keyed by widget pointer.
 */
#include "multienabledproxybox.h"

#include <QGroupBox>

MultiEnabledProxyBox::MultiEnabledProxyBox(QWidget *parent)
    : QWidget(parent),
      m_groupBox(enclosingGroupBox(parent))
{ }

MultiEnabledProxyBox::~MultiEnabledProxyBox() = default;

void MultiEnabledProxyBox::setGroupBox(QGroupBox *groupBox)
{
    m_groupBox = groupBox;
}

QGroupBox *MultiEnabledProxyBox::groupBox() const
{
    return m_groupBox;
}

QGroupBox *MultiEnabledProxyBox::enclosingGroupBox(QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box;
    return qobject_cast<QGroupBox *>(widget->parentWidget());
}

void MultiEnabledProxyBox::setEnabled(bool value)
{
    if (m_groupBox)
        m_groupBox->QWidget::setEnabled(value);
    QWidget::setEnabled(value);
}

void MultiEnabledProxyBox::setEnabled(bool value, QWidget *initiator)
{
    // insert replaces the initiator's earlier vote, so each panel counts once; votes are never
    // removed.
    m_votes.insert(initiator, value);
    // One false vote disables both; e.g. votes A true and B false disable them until B votes true.
    for (auto it = m_votes.cbegin(); it != m_votes.cend(); ++it) {
        if (!it.value()) {
            setEnabled(false);
            return;
        }
    }
    setEnabled(true);
}
