/*
 * Turns a group box into one that collapses. An internal vertical layout holds a hint label and a
 * content widget, and arrangeContent moves whatever layout and child widgets the form gave the box
 * into that content widget. setCollapsed swaps which of the two is shown and sets the margins and
 * the title sign. On a real change it also limits or restores the vertical size policy and emits
 * toggled. A left press followed by a left release inside the title band toggles the state, and
 * showEvent rearranges and reapplies the state on every show.
 */
#include "collapsiblegroupbox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kCollapsedMargin = 2;
constexpr int kExpandedMargin = 0;
constexpr char kCollapsedSign[] = " >  ";
constexpr char kExpandedSign[] = " V  ";

} // namespace

// m_layout is not installed here, so the form can still set its own layout on the box before
// arrangeContent takes it over.
CollapsibleGroupBox::CollapsibleGroupBox(QWidget *parent)
    : BacklightedGroupBox(parent),
      m_layout(new QVBoxLayout),
      m_hintLabel(new QLabel(this)),
      m_contentWidget(new QWidget(this))
{
    m_layout->addWidget(m_hintLabel);
    m_layout->addWidget(m_contentWidget);
    m_layout->setContentsMargins(kExpandedMargin, kExpandedMargin, kExpandedMargin,
                                 kExpandedMargin);
    m_hintLabel->hide();
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setText(tr("Click the title to expand"));
    m_contentWidget->hide();
}

// The layout is deleted here as well, which covers a box that was never shown, whose layout was
// never installed and so has no owner.
CollapsibleGroupBox::~CollapsibleGroupBox()
{
    delete m_layout;
    delete m_hintLabel;
    delete m_contentWidget;
}

bool CollapsibleGroupBox::isCollapsed() const
{
    return m_collapsed;
}

void CollapsibleGroupBox::setTitle(const QString &title)
{
    m_title = title;
    updateTitle(m_title, m_collapsed);
}

QString CollapsibleGroupBox::title() const
{
    return m_title;
}

void CollapsibleGroupBox::updateTitle(const QString &title, bool collapsed)
{
    QGroupBox::setTitle(QString::fromLatin1(collapsed ? kCollapsedSign : kExpandedSign) + title);
}

void CollapsibleGroupBox::arrangeContent()
{
    // Once m_layout is installed this branch is skipped, and later calls only move stray direct
    // children.
    if (layout() != m_layout) {
        if (QLayout *formLayout = layout())
            m_contentWidget->setLayout(formLayout);
        setLayout(m_layout);
    }

    // Every direct child except the two fixed widgets is re-parented, so widgets created on the
    // box end up in the content widget together with their own children.
    const QList<QWidget *> children =
            findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child != m_contentWidget && child != m_hintLabel)
            child->setParent(m_contentWidget);
    }
}

QLabel *CollapsibleGroupBox::hintLabel()
{
    arrangeContent();
    return m_hintLabel;
}

QWidget *CollapsibleGroupBox::contentWidget()
{
    arrangeContent();
    return m_contentWidget;
}

void CollapsibleGroupBox::setCollapsed(bool value)
{
    // Visibility, margins and title are reapplied even when value equals the current state, which
    // showEvent relies on; only a real change touches the size policy and emits toggled.
    const bool wasCollapsed = m_collapsed;
    m_collapsed = value;

    m_hintLabel->hide();
    m_contentWidget->hide();
    m_hintLabel->setVisible(m_collapsed);
    m_contentWidget->setVisible(!m_collapsed);

    const int margin = m_collapsed ? kCollapsedMargin : kExpandedMargin;
    m_layout->setContentsMargins(margin, margin, margin, margin);
    updateTitle(m_title, m_collapsed);

    if (wasCollapsed == m_collapsed)
        return;

    if (m_collapsed) {
        // The policy saved on collapse is the one restored on expand; the Maximum vertical policy
        // lets the layout shrink the box to its hint height.
        m_savedSizePolicy = sizePolicy();
        QSizePolicy collapsedPolicy = m_savedSizePolicy;
        collapsedPolicy.setVerticalPolicy(QSizePolicy::Maximum);
        setSizePolicy(collapsedPolicy);
    } else {
        setSizePolicy(m_savedSizePolicy);
    }
    emit toggled(m_collapsed);
}

void CollapsibleGroupBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void CollapsibleGroupBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QWidget *visibleChild =
            m_collapsed ? static_cast<QWidget *>(m_hintLabel) : m_contentWidget;
    // The title band runs from the top of the box down to the visible child's top less the
    // layout's top margin. Example: a content widget at y 24 with margin 0 gives rows 0 to 24, and
    // a hint at y 26 with margin 2 also gives 0 to 24.
    const int titleBottom =
            visibleChild->mapTo(this, QPoint(0, 0)).y() - m_layout->contentsMargins().top();
    const QRect titleArea(QPoint(0, 0), QPoint(width() - 1, titleBottom));

    // Both press and release must be left-button, and m_pressed is cleared after every release so
    // an earlier press cannot count twice.
    if (m_pressed && event->button() == Qt::LeftButton) {
        const QPoint position(qRound(event->localPos().x()), qRound(event->localPos().y()));
        if (titleArea.contains(position)) {
            const bool newState = !m_collapsed;
            // clicked goes out before the change and carries the state about to be taken; toggled
            // follows from inside setCollapsed.
            emit clicked(newState);
            setCollapsed(newState);
        }
    }
    m_pressed = false;
}

void CollapsibleGroupBox::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    arrangeContent();
    setCollapsed(m_collapsed);
}
