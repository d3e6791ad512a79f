#pragma once

#include "testradarclient.h"

#include <QMetaObject>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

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

// Connects the client and waits for the connected state.
inline bool connectAndWait(TestRadarClient *client, const QUrl &url, int reconnectMs = 0)
{
    QSignalSpy connected(client, SIGNAL(connected()));
    int error = 0;
    if (!client->connectToServer(url, reconnectMs, &error))
        return false;
    return connected.count() > 0 || connected.wait(5000);
}
