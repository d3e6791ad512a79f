#pragma once

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QSize>

class QEvent;
class QPaintEvent;

// A label for a value that changes with every frame (the general
// information's cycle number and uptime). A plain label is transparent, so
// that each new text repaints the widgets beneath it as well (a group box
// and its panel). This one is opaque where it can be: it fills its rect with
// the colour that lies beneath it and then paints as QLabel does, so a new
// text repaints the label alone, and it looks exactly as a plain label.
//
// The colour is found out with QWidget::render: the label's rect of its
// window, painted with every widget but the label itself. Where that
// picture is not of one colour (a gradient, the edge of a frame, another
// widget), the label stays a plain transparent one. It is found out again,
// once the events have run, after a change of the label's size, parent,
// visibility, palette, style, enabled state, layout direction or window
// activation, all of which Qt passes down from the widgets beneath, and when
// a paint finds the label at another place in its window or the window of
// another size; until then the label is a plain one.
class SolidLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(SolidLabel)

public:
    explicit SolidLabel(QWidget *parent = nullptr);
    ~SolidLabel() override;

    // Whether the label paints its background when it can; on by default.
    // Off, it is a plain label. For tests and benchmarks.
    void setPaintsBackground(bool value);
    bool paintsBackground() const { return m_paintsBackground; }
    // Whether the label paints its background now, and in which colour.
    bool isSolid() const { return m_solid; }
    QColor backgroundColor() const { return m_color; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A plain label until what lies beneath is found out again.
    void lookBeneathLater();
    void lookBeneath();
    void findColorBeneath();
    void setSolid(bool value);
    // Whether the label is where it was when the colour was found.
    bool isInPlace() const;

    bool m_paintsBackground = true;
    bool m_solid = false;
    bool m_lookPending = false;
    // A paint found the label out of place and painted nothing.
    bool m_repaintPending = false;
    // While the window is rendered without the label.
    bool m_looking = false;
    QColor m_color;
    // Where the colour was found: the label's place in its window, and the
    // window's size.
    QPoint m_place;
    QSize m_windowSize;
};
