/*
 * Shows the projection drawer's picture in a frameless, translucent window and runs the parameter
 * pick-up around it. pickupParameters announces the mode and starts marking; each left click asks
 * for a checkpoint's coordinate, and the click that completes the set makes the window busy and
 * schedules runPickup. runPickup animates squares around the camera centre while the drawer
 * searches, then restores the drawer with endPickup. A right click shows one-pixel move and resize
 * buttons that hide again after a delay, and the two corner buttons start a drag that resizes the
 * window until the left button is released.
 */
#include "projectionwidget.h"
#include "ui_projectionwidget.h"

#include "pickupmode.h"

#include <QCursor>
#include <QFont>
#include <QHideEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolTip>

namespace {

constexpr int kMarkingToolTipMs = 30000;
constexpr int kReadoutToolTipMs = 5000;
constexpr int kFrameAlpha = 31;
constexpr int kCheckpointHalf = 4;
constexpr int kCursorHalf = 2;
// The animation squares are 30 pixels wide on a 32-pixel grid, leaving a 2-pixel gap between
// neighbours.
constexpr int kMarkerGrid = 32;
constexpr int kMarkerHalf = 15;
// Each older square in the trail is this much more transparent: alpha 255 for the current one, 223
// for the one before, 191 for the next.
constexpr int kTrailAlphaStep = 32;
constexpr int kYCheckpoints = 4;
constexpr double kMaxCheckpointY = 100.0;
constexpr double kMaxCheckpointX = 100.0;
constexpr int kCheckpointDecimals = 2;
// The adjustment buttons' font, as a fraction of the window's.
constexpr int kButtonFontNumerator = 6;
// Point sizes are multiplied by this fraction with integer division, so 10 pt becomes 12 pt and 9
// pt becomes 10 pt.
constexpr int kButtonFontDenominator = 5;

const QColor kFrameColor(255, 255, 0);

} // namespace

const QVector<QPoint> &ProjectionWidget::markerPath()
{
    // The offsets are in grid units from the camera centre, with y counting upward; startAnimation
    // turns them into squares in this order.
    static const QVector<QPoint> path{
        { 0, 1 },  { 1, 1 },   { 2, 1 },   { 2, 0 },  { 2, -1 },  { 1, -1 },  { 0, -1 }, { -1, -1 },
        { -1, 0 }, { -1, 1 },  { -1, 2 },  { 0, 2 },  { 1, 2 },   { 1, 1 },   { 1, 0 },  { 1, -1 },
        { 0, -1 }, { -1, -1 }, { -2, -1 }, { -2, 0 }, { -2, 1 },  { -1, 1 },  { 0, 1 },  { 1, 1 },
        { 1, 0 },  { 1, -1 },  { 1, -2 },  { 0, -2 }, { -1, -2 }, { -1, -1 }, { -1, 0 }, { -1, 1 },
        { 0, 1 },  { 1, 1 },   { 2, 1 },   { 2, 0 },  { 2, -1 },  { 1, -1 },  { 0, -1 }, { -1, -1 }
    };
    return path;
}

ProjectionWidget::ProjectionWidget(QWidget *parent)
    : StandaloneWidget(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint),
      m_drawer(this, this),
      m_ui(new Ui::ProjectionWidget)
{
    m_drawer.setLabelScale(1.0);
    // The frame lies under the projection and goes into its cached picture.
    m_drawer.setUnderlay([this](QPainter &painter) { drawFrame(painter); });
    m_ui->setupUi(this);
    // An embedded window keeps no margin around the projection.
    if (parent)
        m_ui->projectionWidgetLayout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);

    QFont buttonFont = font();
    // Fonts sized in pixels report no point size and keep their size.
    if (buttonFont.pointSize() > 0)
        buttonFont.setPointSize(buttonFont.pointSize() * kButtonFontNumerator
                                / kButtonFontDenominator);
    m_ui->adjustmentWidget->setFont(buttonFont);
    const QString plus = QStringLiteral("+");
    // A figure dash is used for the minus sign on the buttons.
    const QString minus = QStringLiteral("\u2012");
    const QString corner = QStringLiteral("[]");
    m_ui->topLeftButton->setText(corner);
    m_ui->topPlusButton->setText(plus);
    m_ui->topMinusButton->setText(minus);
    m_ui->leftPlusButton->setText(plus);
    m_ui->rightPlusButton->setText(plus);
    m_ui->leftMinusButton->setText(minus);
    m_ui->rightMinusButton->setText(minus);
    m_ui->bottomPlusButton->setText(plus);
    m_ui->bottomMinusButton->setText(minus);
    m_ui->bottomRightButton->setText(corner);
    m_ui->adjustmentWidget->hide();

    // The hide timer is restarted by every adjustment, so the buttons stay visible while they are
    // being used.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    m_animationTimer.setInterval(kAnimationIntervalMs);
    connect(&m_hideTimer, SIGNAL(timeout()), this, SLOT(doHideAdjustingControls()));
    connect(&m_animationTimer, SIGNAL(timeout()), this, SLOT(doUpdateAnimation()));
    // A frame repaints only where it changed the projection.
    connect(&m_drawer, SIGNAL(updated()), this, SLOT(doRepaintChangedArea()));
    connect(&m_drawer, SIGNAL(pickupResult(bool, double)), this,
            SLOT(doShowPickupResult(bool, double)));
}

ProjectionWidget::~ProjectionWidget()
{
    delete m_ui;
}

void ProjectionWidget::pickupParameters(int mode)
{
    QString modeText;
    switch (PickupMode(mode)) {
    case PickupMode::Position:
        modeText = tr("radar position (excluding height); camera view angle and radar mounting "
                      "height are known");
        break;
    case PickupMode::PositionHeight:
        modeText = tr("radar position (including height); camera view angle is known");
        break;
    case PickupMode::PositionHeightAngle:
        modeText = tr("radar position (including height) and camera view angle");
        break;
    // An unknown mode returns before any state changes.
    default: return;
    }
    // One pick-up at a time: a second one while the first is announced,
    // marked (its checkpoint dialogs included) or searched is ignored.
    if (m_announcing || m_marking || m_busy)
        return;

    const QString text =
            QStringLiteral("%1 %2.\n%3\n%4")
                    .arg(tr("Selected mode: picking up"), modeText,
                         tr("Mark four checkpoints on the projection as far apart as possible."),
                         PickupMode(mode) == PickupMode::PositionHeightAngle
                                 ? tr("Then mark an additional point whose X-coordinate is known.")
                                 : QString());
    // The flag stays set while the modal box runs its own event loop, so a request made meanwhile
    // is rejected by the check above.
    m_announcing = true;
    QMessageBox::information(this, tr("Picking up parameters"), text, QMessageBox::Ok);
    m_announcing = false;

    // Old checkpoints are dropped only after the box is closed, just before marking begins;
    // beginPickup shows the projection at a default radar position.
    m_checkpoints.clear();
    setMarking(true);
    m_pickupMode = mode;
    m_drawer.beginPickup();
    update();
}

void ProjectionWidget::setMarking(bool value)
{
    m_marking = value;
    setCursor(value ? Qt::BlankCursor : Qt::ArrowCursor);
}

int ProjectionWidget::requiredCheckpoints() const
{
    // The angle mode needs a fifth point with a known X coordinate, so it needs 5 checkpoints and
    // the others need 4.
    return m_pickupMode == int(PickupMode::PositionHeightAngle) ? kYCheckpoints + 1 : kYCheckpoints;
}

bool ProjectionWidget::addCheckpoint(const QPoint &point)
{
    const int n = m_checkpoints.size();
    bool accepted = false;
    double value = 0.0;
    if (n < kYCheckpoints) {
        // Each Y prompt starts from the previous Y typed, and the first starts from 0; Y may be
        // from -100 to 100 m, while the X prompt allows 0 to 100 m.
        const double initial = n == 0 ? 0.0 : m_checkpoints.constLast().value;
        value = QInputDialog::getDouble(
                this, tr("Checkpoint position"),
                tr("Enter Y-coordinate of the checkpoint #%1, m").arg(n + 1), initial,
                -kMaxCheckpointY, kMaxCheckpointY, kCheckpointDecimals, &accepted);
    } else {
        value = QInputDialog::getDouble(this, tr("Checkpoint position"),
                                        tr("Enter X-coordinate of the additional checkpoint #%1, m")
                                                .arg(n - kYCheckpoints + 1),
                                        0.0, 0.0, kMaxCheckpointX, kCheckpointDecimals, &accepted);
    }
    // The marking may have ended while the dialog was open.
    if (accepted && m_marking)
        m_checkpoints.append({ point, value });
    // The dialog's result is returned even when the checkpoint was not stored, so the caller has
    // to check m_marking itself.
    return accepted;
}

void ProjectionWidget::cancelPickup()
{
    setMarking(false);
    m_checkpoints.clear();
    // endPickup brings back the document's view angle and the current radar position.
    m_drawer.endPickup();
    update();
}

void ProjectionWidget::runPickup()
{
    // The search processes events every 100 evaluations, so the animation timer and repaints keep
    // running while pickup blocks.
    startAnimation();
    // pickupResult is emitted inside pickup, so the result box appears before endPickup and before
    // m_busy is cleared.
    m_drawer.pickup(m_pickupMode, m_checkpoints);
    m_drawer.endPickup();
    m_busy = false;
    m_animationTimer.stop();
    update();
}

void ProjectionWidget::startAnimation()
{
    const int wc = m_drawer.camera().wc;
    const int hc = m_drawer.camera().hc;
    m_markerSquares.clear();
    for (const QPoint &offset : markerPath()) {
        const int x = wc + kMarkerGrid * offset.x();
        // For example, with the camera centre at (400, 300) the offset (2, -1) gives a square
        // centred at (464, 332), covering x 449 to 478 and y 317 to 346.
        const int y = hc - kMarkerGrid * offset.y();
        m_markerSquares.append(QRect(QPoint(x - kMarkerHalf, y - kMarkerHalf),
                                     QPoint(x + kMarkerHalf - 1, y + kMarkerHalf - 1)));
    }
    m_animationIndex = 0;
    m_animationTimer.start();
}

void ProjectionWidget::doUpdateAnimation()
{
    ++m_animationIndex;
    // After the last square the animation goes on from kAnimationLoopStart, not from the first
    // square.
    if (m_animationIndex >= m_markerSquares.size())
        m_animationIndex = kAnimationLoopStart;
    update();
}

void ProjectionWidget::doShowPickupResult(bool isPicked, double viewAngle)
{
    m_animationTimer.stop();
    if (isPicked) {
        // Only the angle mode reports a positive angle, so the other modes show no angle line; the
        // angle is given with two decimals.
        const QString angle = viewAngle > 0 ? tr("Camera horizontal view angle is %1 deg.")
                                                      .arg(QString::number(viewAngle, 'f', 2))
                                            : QString();
        QMessageBox::information(
                this, tr("Picked parameters"),
                QStringLiteral("%1\n%2").arg(tr("Picked radar position is written into the 'Set "
                                                "radar position' control."),
                                             angle),
                QMessageBox::Ok);
    } else {
        QMessageBox::warning(this, tr("Picked parameters"), tr("Unable to pick up parameters."),
                             QMessageBox::Ok);
    }
}

void ProjectionWidget::doRepaintChangedArea()
{
    // Only the rectangle the drawer reports as changed is repainted.
    update(m_drawer.takeChangedArea());
}

void ProjectionWidget::doHideAdjustingControls()
{
    m_ui->adjustmentWidget->hide();
}

void ProjectionWidget::startDrag(DragKind kind)
{
    m_dragKind = kind;
    // The size, position and cursor at the click are kept; mouseMoveEvent measures every drag step
    // from them, not from the last step.
    m_dragStartSize = size();
    m_dragStartPos = pos();
    m_dragStartCursor = QCursor::pos();
    m_dragging = true;
    m_ui->adjustmentWidget->hide();
}

void ProjectionWidget::on_topLeftButton_clicked()
{
    startDrag(TopLeftDrag);
}

void ProjectionWidget::on_bottomRightButton_clicked()
{
    startDrag(BottomRightDrag);
}

void ProjectionWidget::adjustGeometry(int dx, int dy, int dw, int dh)
{
    if (dx != 0 || dy != 0)
        move(pos() + QPoint(dx, dy));
    resize(width() + dw, height() + dh);
    m_hideTimer.start();
}

void ProjectionWidget::on_topPlusButton_clicked()
{
    // Moving up by one while growing by one keeps the bottom edge in place; the left buttons work
    // the same way on the right edge.
    adjustGeometry(0, -1, 0, 1);
}

void ProjectionWidget::on_topMinusButton_clicked()
{
    adjustGeometry(0, 1, 0, -1);
}

void ProjectionWidget::on_bottomPlusButton_clicked()
{
    adjustGeometry(0, 0, 0, 1);
}

void ProjectionWidget::on_bottomMinusButton_clicked()
{
    adjustGeometry(0, 0, 0, -1);
}

void ProjectionWidget::on_leftPlusButton_clicked()
{
    adjustGeometry(-1, 0, 1, 0);
}

void ProjectionWidget::on_leftMinusButton_clicked()
{
    adjustGeometry(1, 0, -1, 0);
}

void ProjectionWidget::on_rightPlusButton_clicked()
{
    adjustGeometry(0, 0, 1, 0);
}

void ProjectionWidget::on_rightMinusButton_clicked()
{
    adjustGeometry(0, 0, -1, 0);
}

void ProjectionWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // In every other case (busy, marking or a disabled drawer) the window shows only the frame and
    // the marks.
    if (!m_busy && !m_marking && m_drawer.isEnabled()) {
        // The drawer paints the frame under the projection itself.
        m_drawer.paint(painter);
        return;
    }
    // The window is transparent beneath what it draws, also where the window system keeps
    // what it showed before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawFrame(painter);
    if (m_busy) {
        drawAnimation(painter);
        drawCheckpoints(painter);
    } else if (m_marking) {
        drawCheckpoints(painter);
    }
}

void ProjectionWidget::drawFrame(QPainter &painter) const
{
    QColor fill(Qt::white);
    fill.setAlpha(kFrameAlpha);
    painter.setBrush(fill);
    painter.setPen(QPen(kFrameColor, 1, Qt::DashLine));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

void ProjectionWidget::drawCheckpoints(QPainter &painter) const
{
    painter.setBrush(Qt::black);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    for (const ProjectionDrawer::Checkpoint &checkpoint : m_checkpoints) {
        const QPoint &p = checkpoint.screenPoint;
        // Each checkpoint is drawn as an 8-pixel circle from p - 4 to p + 3; the cursor dot below
        // is 4 pixels wide.
        painter.drawEllipse(
                QRect(QPoint(p.x() - kCheckpointHalf, p.y() - kCheckpointHalf),
                      QPoint(p.x() + kCheckpointHalf - 1, p.y() + kCheckpointHalf - 1)));
    }
    if (m_marking) {
        const QPoint c = mapFromGlobal(QCursor::pos());
        painter.drawEllipse(QRect(QPoint(c.x() - kCursorHalf, c.y() - kCursorHalf),
                                  QPoint(c.x() + kCursorHalf - 1, c.y() + kCursorHalf - 1)));
    }
}

void ProjectionWidget::drawAnimation(QPainter &painter) const
{
    // Until startAnimation has built one square per path point, nothing is drawn.
    if (m_markerSquares.size() != markerPath().size())
        return;
    QPen pen(Qt::transparent);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (int k = 0; k < kAnimationTrail; ++k) {
        const int index = m_animationIndex - k;
        // The trail stops at the first square rather than wrapping round to the last ones.
        if (index < 0)
            break;
        QColor color(Qt::white);
        color.setAlpha(255 - kTrailAlphaStep * k);
        painter.setBrush(color);
        painter.drawRect(m_markerSquares.at(index));
    }
}

void ProjectionWidget::resizeEvent(QResizeEvent *event)
{
    StandaloneWidget::resizeEvent(event);
    // Refreshing on every step of a drag is skipped; releasing the left button refreshes once.
    if (!m_dragging)
        m_drawer.refresh();
}

void ProjectionWidget::showEvent(QShowEvent *event)
{
    StandaloneWidget::showEvent(event);
    // The drawer works only while the window is shown; hideEvent disables it again.
    m_drawer.setEnabled(true);
    m_drawer.refresh();
}

void ProjectionWidget::hideEvent(QHideEvent *event)
{
    StandaloneWidget::hideEvent(event);
    // Closing the window ends the marking as cancelling does; a window
    // minimised by the window system keeps it.
    if (m_marking && !event->spontaneous())
        cancelPickup();
    m_drawer.setEnabled(false);
}

void ProjectionWidget::mousePressEvent(QMouseEvent *event)
{
    StandaloneWidget::mousePressEvent(event);
    if (m_busy || !isEnabled())
        return;
    m_pressedButton = event->button();
}

void ProjectionWidget::mouseMoveEvent(QMouseEvent *event)
{
    StandaloneWidget::mouseMoveEvent(event);
    if (m_busy || !isEnabled())
        return;
    if (m_dragging) {
        const QPoint d = event->globalPos() - m_dragStartCursor;
        if (m_dragKind == TopLeftDrag) {
            move(m_dragStartPos + d);
            // A top-left drag moves the window by the cursor's offset and shrinks it by the same
            // amount, so the bottom-right corner stays put: 10 pixels to the right moves x by +10
            // and reduces the width by 10.
            resize(m_dragStartSize.width() - d.x(), m_dragStartSize.height() - d.y());
        } else if (m_dragKind == BottomRightDrag) {
            resize(m_dragStartSize.width() + d.x(), m_dragStartSize.height() + d.y());
        }
        return;
    }
    if (m_marking) {
        const int n = m_checkpoints.size();
        QString tip;
        if (n < kYCheckpoints)
            tip = tr("Mark the checkpoint #%1").arg(n + 1);
        else if (m_pickupMode == int(PickupMode::PositionHeightAngle))
            tip = tr("Mark the additional checkpoint #%1").arg(n - kYCheckpoints + 1);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), tip, this, rect(), kMarkingToolTipMs);
        // The cursor is blank while marking; its dot follows the mouse.
        update();
        return;
    }
    QPointF road;
    // The position readout is shown only where the point maps onto the ground.
    if (m_drawer.mapToGround(event->pos(), &road)) {
        QToolTip::showText(
                event->globalPos(),
                QStringLiteral("(%1; %2)")
                        .arg(QString::number(road.x(), 'f', 2), QString::number(road.y(), 'f', 2)),
                this, rect(), kReadoutToolTipMs);
    }
}

void ProjectionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    StandaloneWidget::mouseReleaseEvent(event);
    if (m_busy || !isEnabled())
        return;
    const Qt::MouseButton button = event->button();
    if (m_dragging) {
        // Only the left button ends a drag; releasing any other button leaves the drag going.
        if (button == Qt::LeftButton) {
            m_dragging = false;
            m_dragKind = NoDrag;
            m_drawer.refresh();
        }
    } else if (m_marking) {
        // Any button other than the left one counts as declined, so a right click while marking
        // cancels the pick-up just as cancelling the dialog does.
        const bool accepted = button == Qt::LeftButton && addCheckpoint(event->pos());
        // Closing the window while the dialog was open ended the marking.
        if (!m_marking)
            return;
        if (!accepted) {
            cancelPickup();
            return;
        }
        if (m_checkpoints.size() >= requiredCheckpoints()) {
            setMarking(false);
            m_busy = true;
            // The search is started later from the event loop, so the update below is painted in
            // the busy state before the blocking search begins.
            QTimer::singleShot(kPickupDelayMs, Qt::PreciseTimer, this, [this] { runPickup(); });
        }
    } else if (button == Qt::RightButton) {
        // Outside marking and dragging, a right click shows the adjustment buttons until the hide
        // timer runs out.
        m_ui->adjustmentWidget->show();
        m_hideTimer.start();
    }
    update();
}
