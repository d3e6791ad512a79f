#include "standalonewidget.h"

#include "iconpath.h"
#include "windowcentering.h"

#include <QCloseEvent>
#include <QIcon>

namespace {

constexpr char kAppIconName[] = "tkv";
constexpr int kAppIconSize = 256;
constexpr char kFontFamily[] = "Segoe UI";
constexpr int kFontPointSize = 10;

} // namespace

StandaloneWidget::StandaloneWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setWindowIcon(QIcon(iconPath(QString::fromLatin1(kAppIconName), kAppIconSize, true)));
    QFont windowFont = font();
    windowFont.setFamily(QString::fromLatin1(kFontFamily));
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
