#pragma once

#include <QPoint>

class QWidget;

// Placement of top-level windows by the centre of their frame. A window is never placed left
// of or above the point (1, 1).

// Moves the window so that the centre of its frame lies at center.
void moveWindowCenterTo(QWidget *window, const QPoint &center);
// Centres the window on the available area of the screen that holds point; when no screen
// holds it, the window goes to (1, 1).
void centerWindowOnScreenAt(QWidget *window, const QPoint &point);
// Centres the window on the frame of the other widget.
void centerWindowOnWidget(QWidget *window, QWidget *other);
