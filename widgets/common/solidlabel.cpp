#include "solidlabel.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>

SolidLabel::SolidLabel(QWidget *parent)
    : QLabel(parent)
{ }

SolidLabel::~SolidLabel() = default;

void SolidLabel::setPaintsBackground(bool value)
{
    if (m_paintsBackground == value)
        return;
    m_paintsBackground = value;
    if (value)
        lookBeneathLater();
    else
        setSolid(false);
}

bool SolidLabel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        lookBeneathLater();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

void SolidLabel::paintEvent(QPaintEvent *event)
{
    if (m_looking)
        return;
    if (m_solid && !isInPlace()) {
        // Moved with a widget above it, or the window resized: what lies
        // beneath may be another colour now. Nothing beneath the label was
        // painted for this paint; the label's place is painted again once
        // it is known what lies there (an update asked for during a paint
        // may be lost).
        m_repaintPending = true;
        lookBeneathLater();
        return;
    }
    if (m_solid) {
        QPainter painter(this);
        painter.fillRect(event->rect(), m_color);
    }
    QLabel::paintEvent(event);
}

void SolidLabel::lookBeneathLater()
{
    setSolid(false);
    if (!m_paintsBackground || m_lookPending)
        return;
    // After the change has reached the widgets beneath and the layout.
    m_lookPending = true;
    QMetaObject::invokeMethod(this, [this] { lookBeneath(); }, Qt::QueuedConnection);
}

void SolidLabel::lookBeneath()
{
    m_lookPending = false;
    findColorBeneath();
    if (!m_repaintPending)
        return;
    m_repaintPending = false;
    // Opaque, the label paints its place alone; transparent, the widgets
    // beneath it paint there first.
    if (m_solid || !parentWidget())
        update();
    else
        parentWidget()->update(geometry());
}

void SolidLabel::findColorBeneath()
{
    if (!m_paintsBackground || !isVisible() || size().isEmpty())
        return;
    QWidget *window = this->window();
    const QPoint place = mapTo(window, QPoint());
    // The label's rect of the window as the window paints it, with every
    // widget but this label, which paints nothing meanwhile.
    const qreal ratio = window->devicePixelRatioF();
    QImage beneath(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    beneath.setDevicePixelRatio(ratio);
    beneath.fill(Qt::transparent);
    m_looking = true;
    window->render(&beneath, QPoint(), QRegion(QRect(place, size())),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_looking = false;
    const QRgb first = beneath.pixel(0, 0);
    if (qAlpha(first) != 255)
        return;
    for (int y = 0; y < beneath.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(beneath.constScanLine(y));
        for (int x = 0; x < beneath.width(); ++x) {
            if (line[x] != first)
                return;
        }
    }
    m_color = QColor::fromRgb(first);
    m_place = place;
    m_windowSize = window->size();
    setSolid(true);
}

void SolidLabel::setSolid(bool value)
{
    if (m_solid == value)
        return;
    m_solid = value;
    // Opaque, the label is painted alone: the widgets beneath it are not.
    setAttribute(Qt::WA_OpaquePaintEvent, value);
}

bool SolidLabel::isInPlace() const
{
    const QWidget *window = this->window();
    return window->size() == m_windowSize && mapTo(window, QPoint()) == m_place;
}
