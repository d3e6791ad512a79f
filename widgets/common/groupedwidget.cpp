/*
 * Ties a panel's enabled state to its container: either a proxy box that tallies votes from
 * several panels, or a group box switched directly. Setting one clears the other, so only one path
 * acts.
 */
#include "groupedwidget.h"

#include "multienabledproxybox.h"

#include <QGroupBox>
#include <QLayout>

GroupedWidget::GroupedWidget(QWidget *parent)
    : QWidget(parent),
      m_groupBox(MultiEnabledProxyBox::enclosingGroupBox(parent))
{ }

GroupedWidget::~GroupedWidget() = default;

void GroupedWidget::setGroupBox(QGroupBox *groupBox)
{
    m_groupBox = groupBox;
    m_proxyBox = nullptr;
}

void GroupedWidget::setProxyBox(MultiEnabledProxyBox *proxyBox)
{
    m_proxyBox = proxyBox;
    m_groupBox = nullptr;
}

QGroupBox *GroupedWidget::groupBox() const
{
    return m_groupBox;
}

MultiEnabledProxyBox *GroupedWidget::proxyBox() const
{
    return m_proxyBox;
}

void GroupedWidget::setEnabled(bool value)
{
    if (m_proxyBox)
        m_proxyBox->setEnabled(value, this);
    else if (m_groupBox)
        m_groupBox->QWidget::setEnabled(value);
    QWidget::setEnabled(value);
}

void GroupedWidget::setUpPanel(const QString &name, QLayout *layout, const QString &layoutName)
{
    if (objectName().isEmpty())
        setObjectName(name);
    layout->setObjectName(layoutName);
    layout->setSpacing(kPanelSpacing);
    // A parented panel is built into another layout and leaves the margins to it; a panel without
    // a parent gets 8 px on each side.
    const int margin = parentWidget() ? 0 : kPanelMargin;
    layout->setContentsMargins(margin, margin, margin, margin);
}
