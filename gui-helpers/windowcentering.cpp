#include "windowcentering.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// The smallest coordinate a window is moved to.
constexpr int kMinWindowCoordinate = 1;

int clampedCoordinate(int value)
{
    return value <= 0 ? kMinWindowCoordinate : value;
}

} // namespace

void moveWindowCenterTo(QWidget *window, const QPoint &center)
{
    if (!window)
        return;
    const QSize frame = window->frameSize();
    const int x = center.x() - frame.width() / 2;
    const int y = center.y() - frame.height() / 2;
    window->move(clampedCoordinate(x), clampedCoordinate(y));
}

void centerWindowOnScreenAt(QWidget *window, const QPoint &point)
{
    QPoint center(0, 0);
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->geometry().contains(point)) {
            center = screen->availableGeometry().center();
            break;
        }
    }
    moveWindowCenterTo(window, center);
}

void centerWindowOnWidget(QWidget *window, QWidget *other)
{
    if (!other)
        return;
    moveWindowCenterTo(window, other->frameGeometry().center());
}
