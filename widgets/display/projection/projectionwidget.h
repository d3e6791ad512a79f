#pragma once

#include "projectiondrawer.h"
#include "standalonewidget.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QVector>

class QHideEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;
class QShowEvent;

namespace Ui {
class ProjectionWidget;
}

// The frameless, translucent window that shows the camera projection; the
// operator lays it exactly over the camera's video and moves and resizes it
// pixel by pixel with its edge and corner buttons (shown by a right click).
// Outside the pick-up the road coordinates under the cursor are shown as a
// tool tip. For the parameter pick-up it asks for four or five checkpoints
// marked on the video with their known road coordinates, animates a marker
// while the drawer searches and reports the result. The main window wires the
// drawer's slots and signals and starts the pick-up from its menu.
class ProjectionWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ProjectionWidget)

public:
    static constexpr int kHideDelayMs = 5000;
    static constexpr int kAnimationIntervalMs = 100;
    static constexpr int kPickupDelayMs = 5;
    // The marker animation's path loops over its entries from this one on.
    static constexpr int kAnimationLoopStart = 8;
    static constexpr int kAnimationTrail = 8;

    enum DragKind { NoDrag = 0, TopLeftDrag = 1, BottomRightDrag = 2 };

    explicit ProjectionWidget(QWidget *parent = nullptr);
    ~ProjectionWidget() override;

    // The 40 grid offsets of the busy marker (y upwards); its last eight
    // repeat its first eight.
    static const QVector<QPoint> &markerPath();

    ProjectionDrawer *drawer() { return &m_drawer; }
    bool isMarking() const { return m_marking; }
    bool isBusy() const { return m_busy; }
    bool isDragging() const { return m_dragging; }
    int pickupMode() const { return m_pickupMode; }
    const QVector<ProjectionDrawer::Checkpoint> &checkpoints() const { return m_checkpoints; }
    const QVector<QRect> &markerSquares() const { return m_markerSquares; }
    int animationIndex() const { return m_animationIndex; }
    QTimer *hideTimer() { return &m_hideTimer; }
    QTimer *animationTimer() { return &m_animationTimer; }

public slots:
    // Starts the pick-up in mode 1, 2 or 3; ignored while one is under way.
    void pickupParameters(int mode);
    void on_topLeftButton_clicked();
    void on_bottomRightButton_clicked();
    void on_topPlusButton_clicked();
    void on_topMinusButton_clicked();
    void on_bottomPlusButton_clicked();
    void on_bottomMinusButton_clicked();
    void on_leftPlusButton_clicked();
    void on_leftMinusButton_clicked();
    void on_rightPlusButton_clicked();
    void on_rightMinusButton_clicked();
    // Repaints where the projection changed.
    void doRepaintChangedArea();
    void doHideAdjustingControls();
    void doShowPickupResult(bool isPicked, double viewAngle);
    void doUpdateAnimation();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void drawFrame(QPainter &painter) const;
    void drawCheckpoints(QPainter &painter) const;
    void drawAnimation(QPainter &painter) const;
    void startAnimation();
    void setMarking(bool value);
    bool addCheckpoint(const QPoint &point);
    void cancelPickup();
    void runPickup();
    void startDrag(DragKind kind);
    void adjustGeometry(int dx, int dy, int dw, int dh);
    int requiredCheckpoints() const;

    QTimer m_hideTimer;
    QTimer m_animationTimer;
    ProjectionDrawer m_drawer;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    bool m_dragging = false;
    DragKind m_dragKind = NoDrag;
    QSize m_dragStartSize = QSize(-1, -1);
    QPoint m_dragStartPos;
    QPoint m_dragStartCursor;
    bool m_announcing = false;
    bool m_marking = false;
    bool m_busy = false;
    QVector<ProjectionDrawer::Checkpoint> m_checkpoints;
    int m_pickupMode = 0;
    QVector<QRect> m_markerSquares;
    int m_animationIndex = 0;
    Ui::ProjectionWidget *m_ui = nullptr;
};
