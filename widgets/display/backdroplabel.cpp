#include "backdroplabel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

BackdropLabel::BackdropLabel(QWidget *parent)
    : QLabel(parent)
{
    watchAncestors();
}

BackdropLabel::~BackdropLabel() = default;

bool BackdropLabel::Snapshot::operator==(const Snapshot &other) const
{
    return offset == other.offset && size == other.size
            && devicePixelRatio == other.devicePixelRatio && active == other.active
            && ancestorSizes == other.ancestorSizes;
}

bool BackdropLabel::changesBackdrop(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::ScreenChangeInternal: return true;
    default: return false;
    }
}

void BackdropLabel::invalidateBackdrop()
{
    if (m_backdrop.isNull() && !testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    m_backdrop = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void BackdropLabel::noteEvent(QEvent::Type type)
{
    if (!changesBackdrop(type))
        return;
    invalidateBackdrop();
    if (type == QEvent::ParentChange)
        watchAncestors();
}

bool BackdropLabel::event(QEvent *event)
{
    noteEvent(event->type());
    return QLabel::event(event);
}

bool BackdropLabel::eventFilter(QObject *watched, QEvent *event)
{
    noteEvent(event->type());
    return QLabel::eventFilter(watched, event);
}

void BackdropLabel::watchAncestors()
{
    for (const QPointer<QWidget> &widget : qAsConst(m_watched)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget->isWindow())
            break;
    }
}

BackdropLabel::Snapshot BackdropLabel::snapshot() const
{
    Snapshot state;
    const QWidget *top = window();
    state.offset = mapTo(top, QPoint(0, 0));
    state.size = size();
    state.devicePixelRatio = devicePixelRatioF();
    state.active = top->isActiveWindow();
    for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        state.ancestorSizes.append(widget->size());
        if (widget->isWindow())
            break;
    }
    return state;
}

void BackdropLabel::takeBackdrop()
{
    m_takePending = false;
    if (!m_backdrop.isNull() || !isVisible() || size().isEmpty())
        return;
    QWidget *top = window();
    const Snapshot state = snapshot();
    const qreal ratio = state.devicePixelRatio;
    QImage backdrop(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(ratio);
    backdrop.fill(Qt::transparent);
    // The label paints nothing meanwhile, so the copy holds exactly what the
    // window paints beneath it.
    m_takingBackdrop = true;
    top->render(&backdrop, QPoint(), QRegion(QRect(state.offset, size())),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_takingBackdrop = false;
    if (!backdrop.isNull()) {
        m_backdrop = backdrop;
        m_snapshot = state;
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
}

void BackdropLabel::paintEvent(QPaintEvent *event)
{
    if (m_takingBackdrop)
        return;
    if (!m_backdrop.isNull()) {
        // The enclosing widgets have painted nothing beneath this paint.
        const bool current = m_snapshot == snapshot();
        {
            QPainter painter(this);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), m_backdrop);
        }
        // A change that none of the events reported: repainted plainly next.
        if (!current)
            invalidateBackdrop();
    } else if (!m_takePending) {
        // Taken outside this paint, once the plain paint is done.
        m_takePending = true;
        QTimer::singleShot(0, this, [this]() { takeBackdrop(); });
    }
    QLabel::paintEvent(event);
}
