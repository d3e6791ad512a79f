#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Placement of top-level windows by the centre of their frame. A window stays
// inside the available area of the screen that holds the centre, one pixel in
// from its left and top edges; when no screen holds the centre, it is never
// placed left of or above the point (1, 1).

// The position of a frame of the given size centred at center and kept inside
// available (a null rectangle: no screen, only the (1, 1) limit applies).
QPoint centeredWindowPosition(const QSize &frame, const QPoint &center, const QRect &available);
// Moves the window so that the centre of its frame lies at center.
void moveWindowCenterTo(QWidget *window, const QPoint &center);
// Centres the window on the available area of the screen that holds point; when no screen
// holds it, the window goes to (1, 1).
void centerWindowOnScreenAt(QWidget *window, const QPoint &point);
// Centres the window on the frame of the other widget.
void centerWindowOnWidget(QWidget *window, QWidget *other);
