/*
 * Paints a hidden widget into a pixmap: paintInto sizes the widget to the pixmap, points m_paint
 * at the caller's function only while render runs, and paintEvent calls it, drawing nothing
 * otherwise.
 */
#include "cellcanvas.h"

#include <QPainter>
#include <QPixmap>

CellCanvas::CellCanvas(QWidget *parent)
    : QWidget(parent)
{
    // Explicitly hidden: not shown with its parent either.
    hide();
}

CellCanvas::~CellCanvas() = default;

void CellCanvas::paintInto(QPixmap *picture, const std::function<void(QPainter *)> &paint)
{
    // Device pixels over the pixel ratio: a 200x40 pixmap at ratio 2 gives a 100x20 widget.
    const QSize size = (QSizeF(picture->size()) / picture->devicePixelRatioF()).toSize();
    if (this->size() != size)
        resize(size);
    m_paint = &paint;
    render(picture, QPoint(), QRegion(), RenderFlags());
    m_paint = nullptr;
}

void CellCanvas::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_paint)
        return;
    QPainter painter(this);
    (*m_paint)(&painter);
}
