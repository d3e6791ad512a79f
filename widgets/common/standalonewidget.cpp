/*
 * Base of the program's tool windows: it applies the window look and a 10-point font, shows itself
 * plain or as a window-modal tool window centred on a parent, and on every parent change and show
 * restores or removes its top layout's recorded margins, depending on whether it is then a window.
 */
#include "standalonewidget.h"

#include "windowcentering.h"
#include "windowlook.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QLayout>

namespace {

constexpr int kFontPointSize = 10;

} // namespace

StandaloneWidget::StandaloneWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    applyWindowLook(this);
    QFont windowFont = font();
    windowFont.setPointSize(kFontPointSize);
    setFont(windowFont);
}

StandaloneWidget::~StandaloneWidget() = default;

void StandaloneWidget::showStandalone(bool isModal, QWidget *parent, const QString &title)
{
    setWindowTitle(title);
    if (!isModal) {
        show();
        return;
    }

    // setParent resets the window flags, so the Tool flag has to be set after it.
    setParent(parent);
    setWindowFlags(Qt::Tool);
    setWindowModality(Qt::WindowModal);
    show();

    if (parent) {
        // For example, a 400x300 parent under a 500x200 window is narrower, so the window is
        // centred on the screen at the parent's centre instead.
        if (parent->width() < width() || parent->height() < height())
            centerWindowOnScreenAt(this, parent->frameGeometry().center());
        else
            centerWindowOnWidget(this, parent);
    }

    raise();
    activateWindow();
}

void StandaloneWidget::keepWindowMargins(QLayout *layout)
{
    m_windowLayout = layout;
    m_windowMargins = layout ? layout->contentsMargins() : QMargins();
    updateWindowMargins();
}

bool StandaloneWidget::event(QEvent *event)
{
    // The widget may have become a window or stopped being one: setParent tells it at once,
    // setWindowFlags on a widget already created only by the show that must follow.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateWindowMargins();
    return QWidget::event(event);
}

void StandaloneWidget::updateWindowMargins()
{
    if (m_windowLayout)
        m_windowLayout->setContentsMargins(isWindow() ? m_windowMargins : QMargins());
}

void StandaloneWidget::closeEvent(QCloseEvent *event)
{
    emit aboutToClose();
    QWidget::closeEvent(event);
}
