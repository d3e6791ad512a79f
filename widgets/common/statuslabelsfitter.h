#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QEvent;
class QStatusBar;
class StateLabel;

// Keeps the labels of a status bar from widening their window. The labels given make do with
// an ellipsis, so that their texts never raise the window's minimum width and so never push
// it past its screen; within the width of the status bar, the labels whose whole texts fit
// in an equal share of what the rest leaves them show them whole, and the others share the
// remainder alike, showing their texts elided. The fitting follows every new layout of the
// status bar (a text changed, a label shown or hidden) and every change of its width. The
// main window makes one for the labels of its status bar; it is a child of the status bar.
class StatusLabelsFitter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(StatusLabelsFitter)

public:
    // The labels are permanent widgets of the status bar.
    StatusLabelsFitter(QStatusBar *statusBar, const QList<StateLabel *> &labels);
    ~StatusLabelsFitter() override;

    // Shares the width of the status bar among the labels.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStatusBar *m_statusBar;
    QList<QPointer<StateLabel>> m_labels;
};
