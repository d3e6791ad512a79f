#pragma once

#include <QGroupBox>

class QEvent;

// A group box that lightens or darkens its background while the mouse is over it.
class BacklightedGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY(BacklightedGroupBox)
    Q_PROPERTY(bool backlighted READ isBacklighted WRITE setBacklighted)

public:
    explicit BacklightedGroupBox(QWidget *parent = nullptr);
    ~BacklightedGroupBox() override;

    void setBacklighted(bool value);
    bool isBacklighted() const;

    // The hover colour of a background colour: every component below 160 gains 32, every
    // other loses 32; the result is opaque.
    static QColor backlightColor(const QColor &color);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_backlighted = true;
};
