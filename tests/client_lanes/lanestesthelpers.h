/*
 * Two aids shared by the lane tests. A message handler adds every Qt warning or critical message
 * about a failed signal-slot connection to one process-wide list, and still passes each message on
 * to the handler it replaced. QueueWatcher listens to the client's command-state signal and keeps
 * counts for the commands whose low 16 bits are in its set. The trap is installed once per run and
 * the list cleared before each test, so a test can fail on any connect that went wrong.
 */
#pragma once

#include "ivexor17client.h"

#include <QList>
#include <QMap>
#include <QMessageLogContext>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

// Shared by the lane procedures' tests: the connect-warning trap and a
// watcher of the client's queue that counts the commands of given kinds
// that are queued and not yet ended there.

inline QStringList &connectWarnings()
{
    // A function-local static gives the handler and the tests one list, built on first use.
    static QStringList warnings;
    return warnings;
}

inline QtMessageHandler &previousMessageHandler()
{
    // Null until the trap is installed, so nothing is forwarded before then.
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void recordConnectWarnings(QtMsgType type, const QMessageLogContext &context,
                                  const QString &msg)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg)
        && (msg.contains(QLatin1String("QObject::connect"))
            || msg.contains(QLatin1String("connectSlotsByName"))))
        connectWarnings().append(msg);
    // Forwarding keeps the default output, or whatever handler came before, working as usual.
    if (previousMessageHandler())
        previousMessageHandler()(type, context, msg);
}

inline void installConnectWarningTrap()
{
    previousMessageHandler() = qInstallMessageHandler(recordConnectWarnings);
}

class QueueWatcher : public QObject
{
    Q_OBJECT

public:
    // commands: the low 16 bits of the keys to follow (the command numbers).
    QueueWatcher(IVexor17Client *client, const QSet<int> &commands)
        : m_commands(commands)
    {
        // A mistyped string signature here fails only at run time, as a QObject::connect warning
        // that the trap collects.
        connect(client, SIGNAL(radarCommandStateChanged(int, int, int)), this,
                SLOT(onState(int, int, int)));
    }

    int outstanding() const { return m_outstanding; }
    int maxOutstanding() const { return m_maxOutstanding; }
    // How often the key was queued.
    int queuedCount(int key) const { return m_queued.value(key); }
    int totalQueued() const { return m_totalQueued; }
    QList<int> queuedKeys() const { return m_order; }
    int endedCount(int key, int state) const { return m_ended.value(qMakePair(key, state)); }

private slots:
    void onState(int command, int state, int error)
    {
        Q_UNUSED(error)
        if (!m_commands.contains(command & 0xFFFF))
            return;
        // Only the queued state raises the count. Each of the three end states below lowers it, so
        // the count stays right only if every command the watcher follows is queued before it
        // ends.
        if (state == IVexor17Client::CommandQueued) {
            ++m_outstanding;
            ++m_totalQueued;
            // Keyed by the full command number with its parameter bits, though the filter above
            // looks only at the low 16 bits.
            ++m_queued[command];
            m_order.append(command);
            m_maxOutstanding = std::max(m_maxOutstanding, m_outstanding);
        } else if (state == IVexor17Client::CommandCancelled || state == IVexor17Client::CommandDone
                   || state == IVexor17Client::CommandFailed) {
            --m_outstanding;
            ++m_ended[qMakePair(command, state)];
        }
    }

private:
    QSet<int> m_commands;
    int m_outstanding = 0;
    int m_maxOutstanding = 0;
    int m_totalQueued = 0;
    QMap<int, int> m_queued;
    QMap<QPair<int, int>, int> m_ended;
    QList<int> m_order;
};
