#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

class CmdStateLabel;
class QWidget;

// Turns the command states of the radar command queue into the texts of a
// panel's command labels. Maps command keys (as the client reports them in
// radarCommandStateChanged) to CmdStateLabels and a per-label user value (the
// tab or page that holds the control, -1 for none). Every label is hidden
// 5000 ms after the last state above "queued". The owning panel connects
// updated() to its doUpdateEnabled() and asks hasPendingStates() there.
class CmdHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CmdHandler)

public:
    static constexpr int kHideTimeoutMs = 5000;

    explicit CmdHandler(QObject *parent = nullptr);
    ~CmdHandler() override;

    // A CmdStateLabel child of the parent that covers the parent's face
    // (centred, background filled, hidden until a state arrives).
    CmdStateLabel *createLabel(QWidget *parent);
    // Inserts the entry or replaces label and user value of an existing one.
    void addLabel(int command, CmdStateLabel *label, int userValue);

    // Follows a command state of radarCommandStateChanged; the error is not
    // used. False when the command has no entry.
    bool showCommandState(int command, int state, int error, int *userValue = nullptr);
    bool setState(int command, int state, bool emitUpdated, int *userValue);
    void setAllStates(int state);
    void hideStates();
    void restartHideTimer();
    // True while a label shows "queued" or "in progress".
    bool hasPendingStates() const;

    // Grows the widget's minimum width to its size hint.
    static void fitMinimumWidth(QWidget *widget);

    // The hide timer, for tests.
    QTimer *hideTimer();

signals:
    void updated();

public slots:
    void doHideStates();
    // Command states reach the handler only while the radar works, so a label
    // left "queued" or "in progress" when it stops working would never change
    // again: when the state is not working, such labels are hidden.
    void showRadarState(int state);

private:
    struct Entry
    {
        QPointer<CmdStateLabel> label;
        int userValue = -1;
    };

    QMap<int, Entry> m_labels;
    QTimer m_hideTimer;
};
