/*
 * Gives a window the shared application icon, found among the helpers' compiled-in icons, and the
 * shared font family, keeping the window font's size and other properties.
 */
#include "windowlook.h"

#include "iconpath.h"

#include <QFont>
#include <QIcon>
#include <QWidget>

namespace {

constexpr char kAppIconName[] = "tkv";
constexpr int kAppIconSize = 256;
constexpr char kFontFamily[] = "Segoe UI";

} // namespace

void applyWindowLook(QWidget *window)
{
    window->setWindowIcon(QIcon(iconPath(QString::fromLatin1(kAppIconName), kAppIconSize, true)));
    QFont windowFont = window->font();
    windowFont.setFamily(QString::fromLatin1(kFontFamily));
    window->setFont(windowFont);
}
