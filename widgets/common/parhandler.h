#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ParStateLabel;

// Turns the command states of a panel's parameter commands into the texts of
// its parameter labels. Set and get command keys map to the panel's own
// parameter ids, parameter ids to ParStateLabels and a per-label user value.
// Several parameters may share one label (a value that a panel writes in more
// than one command): each keeps its own state, and the label shows the one
// that matters most, a pending state before "value changed", that before
// "error occurred", that before "command received" and "received from radar".
// A get that is done waits for its value: 3000 ms after the last wait the
// waiting labels turn to "error occurred"; 8000 ms after the last change every
// label but "value changed" is emptied. The owning panel connects updated() to
// its doUpdateEnabled() and asks hasPendingStates() there.
class ParHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ParHandler)

public:
    static constexpr int kDataTimeoutMs = 3000;
    static constexpr int kHideTimeoutMs = 8000;

    explicit ParHandler(QObject *parent = nullptr);
    ~ParHandler() override;

    // Insert, or replace the parameter id of an existing key.
    void addSetCommand(int command, int paramId);
    void addGetCommand(int command, int paramId);
    // Insert, or replace label and user value of an existing entry; the entry
    // takes the label's state.
    void addLabel(int paramId, ParStateLabel *label, int userValue);

    // Follows a command state of radarCommandStateChanged; the error is not
    // used. False when the command or its parameter has no entry.
    bool showCommandState(int command, int state, int error, int *userValue = nullptr);
    bool setState(int paramId, int state, bool emitUpdated, int *userValue);
    // Gives the state to every label whose state is in the list (exceptListed
    // false) or not in it (exceptListed true); emits updated() once.
    void changeStates(int state, const QList<int> &states, bool exceptListed);
    void setStatesIn(int state, const QList<int> &states);
    void setStatesExcept(int state, const QList<int> &keptStates);
    void hideStates(bool keepChanged);
    void restartDataTimer();
    void restartHideTimer();
    // Stops the data timer once nothing is pending.
    void checkAllReceived();
    // True while a parameter with a label is "queued", "in progress" or
    // "waiting for data".
    bool hasPendingStates() const;
    // True when a parameter with a label is in the state, whether its label
    // shows it or, shared, a state that matters more.
    bool hasState(int state) const;

    // The timers, for tests.
    QTimer *dataTimer();
    QTimer *hideTimer();

signals:
    void updated();

public slots:
    void onDataTimeout();
    void doHideStates(bool keepChanged);
    void doHideStates();
    // Command states reach the handler only while the radar works, so a label
    // left pending when it stops working would never change again: when the
    // state is not working, pending labels are emptied.
    void showRadarState(int state);

private:
    struct Entry
    {
        QPointer<ParStateLabel> label;
        int userValue = -1;
        // The parameter's own state; its label's as long as no other
        // parameter shares the label.
        int state = 0;
    };

    static bool isPending(int labelState);
    // How much a state matters on a shared label.
    static int shownRank(int state);
    // The state that a label shows for the parameters that share it.
    int shownState(const ParStateLabel *label) const;

    QMap<int, int> m_setCommands;
    QMap<int, int> m_getCommands;
    QMap<int, Entry> m_labels;
    QTimer m_dataTimer;
    QTimer m_hideTimer;
};
