#include "standalonewidget.h"

#include "windowcentering.h"
#include "windowlook.h"

#include <QCloseEvent>
#include <QFont>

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

    setParent(parent);
    setWindowFlags(Qt::Tool);
    setWindowModality(Qt::WindowModal);
    show();

    if (parent) {
        if (parent->width() < width() || parent->height() < height())
            centerWindowOnScreenAt(this, parent->frameGeometry().center());
        else
            centerWindowOnWidget(this, parent);
    }

    raise();
    activateWindow();
}

void StandaloneWidget::closeEvent(QCloseEvent *event)
{
    emit aboutToClose();
    QWidget::closeEvent(event);
}
