#pragma once

#include "ivexor17client.h"
#include "parhandler.h"

#include <QList>
#include <QMap>
#include <QProgressBar>
#include <QTimer>

class ParStateLabel;
class StateLabel;

// What the two step-by-step lane procedures, LanesBoundsGetter and LanesConfigSetter, share:
// the requests of a run, of which at most three are in the client's queue at a time; the
// single-shot 8000 ms data timer, restarted on every send, on whose time-out what has ended in
// the queue without its answer goes out again, as often as it takes; the state labels of the
// display items behind one ParHandler; and the marks and params progress bars. A procedure
// derives from it for its own request type (which has an int commandKey and an int inQueue,
// the copies of its command handed to the queue that have not yet ended there), makes and
// answers its requests, hands them to the client through its own signals and reports its end
// as finished; the lane windows set the labels and bars through the procedure.
template <typename Request> class LanesProcedure
{
    Q_DISABLE_COPY(LanesProcedure)

public:
    static constexpr int kMaxInFlight = 3;
    static constexpr int kDataTimeoutMs = 8000;

    virtual ~LanesProcedure() = default;

    void setProgressBars(QProgressBar *marks, QProgressBar *params)
    {
        m_marksProgress = marks;
        m_paramsProgress = params;
    }

    // Empties the requests, the state labels and the bars.
    virtual void reset()
    {
        m_pendingRequests.clear();
        m_inFlightRequests.clear();
        m_marksCount = 0;
        m_paramsCount = 0;
        m_parHandler.hideStates(false);
        for (QProgressBar *bar : { m_marksProgress, m_paramsProgress }) {
            if (bar)
                bar->reset();
        }
    }

    // Ends a run without success. The timer stops in any case: after a finished run it
    // counts down to an order to close for the window that is closing now.
    void abort()
    {
        m_dataTimer.stop();
        if (!m_running)
            return;
        m_running = false;
        emitFinished(true, false);
    }

    bool isRunning() const { return m_running; }
    int pendingCount() const { return m_pendingRequests.size(); }
    int inFlightCount() const { return m_inFlightRequests.size(); }
    QTimer *dataTimer() { return &m_dataTimer; }

protected:
    // The bar on which a request counts: its maximum when the request is made, its value when
    // the request is complete.
    enum class Progress { None, Marks, Params };

    LanesProcedure()
    {
        m_dataTimer.setSingleShot(true);
        m_dataTimer.setInterval(kDataTimeoutMs);
    }

    virtual Progress progressOf(const Request &request) const = 0;
    // Emits the procedure's signal for the request.
    virtual void emitRequest(const Request &request) = 0;
    // Emits the procedure's finished: (false, true) when a run is done, (true, ...) to close.
    virtual void emitFinished(bool isReadyToClose, bool isSucceeded) = 0;

    void addItemLabels(int item, ParStateLabel *resultLabel, StateLabel *valueLabel)
    {
        m_parHandler.addLabel(item, resultLabel, -1);
        m_valueLabels.insert(item, valueLabel);
    }

    // A run starts from reset() unless one is running; false when one was.
    bool beginRun()
    {
        if (m_running)
            return false;
        m_running = true;
        reset();
        return true;
    }

    void appendRequest(const Request &request)
    {
        switch (progressOf(request)) {
        case Progress::Marks: raiseMaximum(m_marksProgress, ++m_marksCount); break;
        case Progress::Params: raiseMaximum(m_paramsProgress, ++m_paramsCount); break;
        case Progress::None: break;
        }
        m_pendingRequests.append(request);
        sendPendingRequests();
    }

    void sendPendingRequests()
    {
        while (m_running && m_inFlightRequests.size() < kMaxInFlight
               && !m_pendingRequests.isEmpty()) {
            m_inFlightRequests.append(m_pendingRequests.takeFirst());
            sendRequest(m_inFlightRequests.size() - 1);
        }
    }

    bool isInFlight(int commandKey) const
    {
        for (const Request &request : m_inFlightRequests) {
            if (request.commandKey == commandKey)
                return true;
        }
        return false;
    }

    // Every request of the command in flight is complete: one more step on its bar.
    void removeInFlight(int commandKey)
    {
        for (int i = m_inFlightRequests.size() - 1; i >= 0; --i) {
            if (m_inFlightRequests.at(i).commandKey != commandKey)
                continue;
            if (QProgressBar *bar = progressBar(progressOf(m_inFlightRequests.at(i))))
                bar->setValue(qMin(qMax(bar->value(), 0) + 1, bar->maximum()));
            m_inFlightRequests.removeAt(i);
        }
    }

    // An end of the command in the client's queue (cancelled, done or failed) takes a copy of
    // it out of the queue. Whether a request in flight has that command.
    bool noteCommandState(int command, int state)
    {
        const bool ended = state == IVexor17Client::CommandCancelled
                || state == IVexor17Client::CommandDone || state == IVexor17Client::CommandFailed;
        bool own = false;
        for (Request &request : m_inFlightRequests) {
            if (request.commandKey != command)
                continue;
            own = true;
            if (ended && request.inQueue > 0)
                --request.inQueue;
        }
        return own;
    }

    // A queue that stops being served may drop commands without a word: then what is in
    // flight counts as ended and goes out again once the radar works.
    void followRadarState(int state)
    {
        m_working = IVexor17Client::isWorking(state);
        m_parHandler.showRadarState(state);
        if (!m_working) {
            for (Request &request : m_inFlightRequests)
                request.inQueue = 0;
        }
        if (!IVexor17Client::isReady(state))
            m_parHandler.hideStates(false);
    }

    // With nothing pending or in flight the run is done: the bars that moved are full, and
    // finished (false, true).
    bool tryFinish()
    {
        if (!m_pendingRequests.isEmpty() || !m_inFlightRequests.isEmpty())
            return false;
        for (QProgressBar *bar : { m_marksProgress, m_paramsProgress }) {
            if (bar && bar->value() > 0)
                bar->setValue(bar->maximum());
        }
        m_running = false;
        emitFinished(false, true);
        return true;
    }

    // The data timer's time-out. Nothing left: finished again, then the order to close.
    // Otherwise what has ended in the client's queue goes out again, a command still queued
    // or in flight there is waited for, and the timer keeps watching.
    void dataTimedOut()
    {
        if (tryFinish()) {
            emitFinished(true, true);
            return;
        }
        for (int i = 0; i < m_inFlightRequests.size(); ++i) {
            if (m_inFlightRequests.at(i).inQueue == 0)
                sendRequest(i);
        }
        sendPendingRequests();
        if (m_running && !m_dataTimer.isActive())
            m_dataTimer.start();
    }

    QMap<int, StateLabel *> m_valueLabels;
    ParHandler m_parHandler;
    QTimer m_dataTimer;
    bool m_working = false;
    bool m_running = false;

private:
    // Restarts the timer; only while the radar works is the request emitted.
    void sendRequest(int index)
    {
        m_dataTimer.start();
        if (!m_working)
            return;
        Request &request = m_inFlightRequests[index];
        // Counted before the emission: the queue reports synchronously.
        ++request.inQueue;
        // A copy, for the emission may complete the request.
        const Request sent = request;
        emitRequest(sent);
    }

    // Range 0 to maximum; a bar without value gets the value 0.
    static void raiseMaximum(QProgressBar *bar, int maximum)
    {
        if (!bar)
            return;
        bar->setRange(0, maximum);
        if (bar->value() < bar->minimum())
            bar->setValue(0);
    }

    QProgressBar *progressBar(Progress progress) const
    {
        switch (progress) {
        case Progress::Marks: return m_marksProgress;
        case Progress::Params: return m_paramsProgress;
        default: return nullptr;
        }
    }

    QProgressBar *m_marksProgress = nullptr;
    QProgressBar *m_paramsProgress = nullptr;
    int m_marksCount = 0;
    int m_paramsCount = 0;
    QList<Request> m_pendingRequests;
    QList<Request> m_inFlightRequests;
};
