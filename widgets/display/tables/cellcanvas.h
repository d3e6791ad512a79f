#pragma once

#include <QWidget>

#include <functional>

class QPaintEvent;
class QPainter;
class QPixmap;

// A widget that is never shown, for pictures painted as a widget paints:
// paintInto renders it into a pixmap, and the function given paints it in
// its paint event. So the picture is what the same painting draws on the
// screen (a painter on a pixmap antialiases text otherwise on some
// platforms). CellPictureDelegate paints the cells of its table in it.
class CellCanvas : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CellCanvas)

public:
    // A child of parent, hidden for good.
    explicit CellCanvas(QWidget *parent);
    ~CellCanvas() override;

    // Resizes the canvas to the picture's size (in the picture's device
    // independent pixels) and renders into it what `paint` paints.
    void paintInto(QPixmap *picture, const std::function<void(QPainter *)> &paint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const std::function<void(QPainter *)> *m_paint = nullptr;
};
