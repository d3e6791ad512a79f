#pragma once

#include <QGridLayout>

#include <functional>

class QLabel;

// A grid layout whose labels change their text often (every radar frame)
// while their size mostly stays: setLabelText redoes the layout, and with it
// the layouts of every enclosing widget up to the window, only when the
// label's size hints change. A BackdropLabel's text that lays out alike
// with the one it replaces is not measured at all. Anything else that
// invalidates the layout does so as in QGridLayout.
class SteadyGridLayout : public QGridLayout
{
    Q_OBJECT
    Q_DISABLE_COPY(SteadyGridLayout)

public:
    explicit SteadyGridLayout(QWidget *parent = nullptr);
    ~SteadyGridLayout() override;

    // Sets the text of `label`, a widget of this layout.
    void setLabelText(QLabel *label, const QString &text);
    // Clears the text of `label`, a widget of this layout.
    void clearLabel(QLabel *label);

    void invalidate() override;

private:
    // Runs `change` on `label` and invalidates the layout only when the
    // label's size hints changed.
    void changeLabel(QLabel *label, const std::function<void(QLabel *)> &change);

    // True while a label's new text is being set, whose invalidation waits
    // for the comparison of its size hints.
    bool m_holdingInvalidation = false;
};
