#pragma once

#include "ivexor17client.h"
#include "parhandler.h"

#include <QList>

// The handling of the client's queue shared by the two lane procedures. A request type has an
// int commandKey and an int inQueue: the copies of its command handed to the queue that have
// not yet ended there.
namespace LanesQueue {

// Cancelled, done or failed: the command has left the client's queue.
inline bool isEnded(int state)
{
    return state == IVexor17Client::CommandCancelled || state == IVexor17Client::CommandDone
            || state == IVexor17Client::CommandFailed;
}

// Marks everything in flight as ended in the client's queue.
template <typename Request> void forgetQueued(QList<Request> &inFlight)
{
    for (Request &request : inFlight)
        request.inQueue = 0;
}

// Stores in working whether the radar works and passes the state to the handler. A queue that
// stops being served may drop commands without a word: then what is in flight counts as ended
// and goes out again once the radar works.
template <typename Request>
void showRadarState(int state, bool &working, ParHandler &parHandler, QList<Request> &inFlight)
{
    working = IVexor17Client::isWorking(state);
    parHandler.showRadarState(state);
    if (!working)
        forgetQueued(inFlight);
    if (!IVexor17Client::isReady(state))
        parHandler.hideStates(false);
}

// Moves pending requests in flight while running holds and fewer than maxInFlight are in
// flight, calling send with the index of each one moved.
template <typename Request, typename Send>
void sendPending(const bool &running, int maxInFlight, QList<Request> &pending,
                 QList<Request> &inFlight, Send send)
{
    while (running && inFlight.size() < maxInFlight && !pending.isEmpty()) {
        inFlight.append(pending.takeFirst());
        send(inFlight.size() - 1);
    }
}

// Calls send with the index of every request in flight that has ended in the client's queue;
// one still queued or in flight there is waited for.
template <typename Request, typename Send>
void resendEnded(const QList<Request> &inFlight, Send send)
{
    for (int i = 0; i < inFlight.size(); ++i) {
        if (inFlight.at(i).inQueue == 0)
            send(i);
    }
}

} // namespace LanesQueue
