#pragma once

#include <QColor>
#include <QLabel>

// A label whose text colour and font size are set in one call. Base of the
// command and parameter state labels and of the status-bar labels.
class StateLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(StateLabel)

public:
    explicit StateLabel(QWidget *parent = nullptr);
    ~StateLabel() override;

    // Sets a solid brush of the colour for WindowText and ButtonText in the
    // Active, Inactive and Disabled groups; leaves the palette alone when all
    // six already hold it.
    void setTextColor(const QColor &color);
    void setFontPixelSize(int size);
    void setFontPointSize(int size);
    // Grows the minimum width to the size hint; never shrinks it.
    void adjustWidth();

    // The colours of state and status texts.
    static QColor greenTextColor(); // done, working, connected
    static QColor magentaTextColor(); // in progress, waiting, connecting, busy
    static QColor tealTextColor(); // queued
    static QColor redTextColor(); // errors, not connected, no messages
    static QColor darkBlueTextColor(); // value changed
};
