#pragma once

#include "fakeradarserver.h"
#include "ivexor17client.h"

#include <QMetaObject>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

// Set-ups shared by the tests of the radar client: a client connected to a
// server, to the stand-in server in particular, and a timer fired at once.
namespace ClientTestKit {

constexpr int kConnectWaitMs = 5000;

// Connects the client (reconnecting after `reconnectMs`, 0 never) and waits
// for its connected state.
inline bool connectAndWait(IVexor17Client *client, const QUrl &url, int reconnectMs = 0)
{
    QSignalSpy connected(client, SIGNAL(connected()));
    int error = 0;
    if (!client->connectToServer(url, reconnectMs, &error))
        return false;
    return connected.count() > 0 || connected.wait(kConnectWaitMs);
}

// Connects the client to the stand-in server, which starts listening first
// if it is not yet, and waits until both sides have the connection, so that
// what the server sends next reaches the client.
inline bool connectToStandIn(IVexor17Client *client, FakeRadarServer *server, int reconnectMs = 0)
{
    if (!server->isListening() && !server->listen())
        return false;
    QSignalSpy accepted(server, SIGNAL(clientConnected()));
    if (!connectAndWait(client, server->url(), reconnectMs))
        return false;
    return accepted.count() > 0 || accepted.wait(kConnectWaitMs);
}

// Fires a running timer at once, as if its interval had passed; false when
// the timer was not running. The timer is stopped first, repeating or not,
// so that its real ticks cannot interfere with the test.
inline bool fireTimer(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return false;
    timer->stop();
    return QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace ClientTestKit
