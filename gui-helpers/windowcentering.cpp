#include "windowcentering.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Distance kept from the left and top edges of the area, px.
constexpr int kEdgeInset = 1;

// The first coordinate of a span of the given length centred at centre and
// kept within first..last, leaving kEdgeInset at first; a span longer than
// the room starts at first + kEdgeInset.
int placedCoordinate(int centre, int length, int first, int last)
{
    const qint64 start = qint64(centre) - length / 2;
    const qint64 lowest = qint64(first) + kEdgeInset;
    const qint64 highest = qint64(last) - length + 1;
    return int(qMax(lowest, qMin(start, highest)));
}

// The available area of the first screen whose geometry holds point; a null
// rectangle when none does.
QRect availableGeometryAt(const QPoint &point)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->geometry().contains(point))
            return screen->availableGeometry();
    }
    return QRect();
}

} // namespace

QPoint centeredWindowPosition(const QSize &frame, const QPoint &center, const QRect &available)
{
    if (available.isNull()) {
        // No screen to keep the window on: only the (1, 1) limit.
        const int x = center.x() - frame.width() / 2;
        const int y = center.y() - frame.height() / 2;
        return QPoint(x <= 0 ? kEdgeInset : x, y <= 0 ? kEdgeInset : y);
    }
    return QPoint(
            placedCoordinate(center.x(), frame.width(), available.left(), available.right()),
            placedCoordinate(center.y(), frame.height(), available.top(), available.bottom()));
}

void moveWindowCenterTo(QWidget *window, const QPoint &center)
{
    if (!window)
        return;
    window->move(centeredWindowPosition(window->frameSize(), center, availableGeometryAt(center)));
}

void centerWindowOnScreenAt(QWidget *window, const QPoint &point)
{
    if (!window)
        return;
    const QRect available = availableGeometryAt(point);
    // No screen holds the point: the centre (0, 0) puts the window at (1, 1).
    const QPoint center = available.isNull() ? QPoint(0, 0) : available.center();
    window->move(centeredWindowPosition(window->frameSize(), center, available));
}

void centerWindowOnWidget(QWidget *window, QWidget *other)
{
    if (!other)
        return;
    moveWindowCenterTo(window, other->frameGeometry().center());
}
