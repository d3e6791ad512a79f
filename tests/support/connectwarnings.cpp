/*
 * Filters Qt's log through a process-wide message handler. Warning and critical messages that
 * mention QObject::connect or connectSlotsByName are appended to one shared list. Every message,
 * kept or not, is then forwarded to the handler that was installed before.
 */
#include "connectwarnings.h"

#include <QtGlobal>

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
bool g_installed = false;

void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg)
        && (message.contains(QLatin1String("QObject::connect"))
            || message.contains(QLatin1String("connectSlotsByName"))))
        g_warnings.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

void ConnectWarnings::install()
{
    if (g_installed)
        return;
    // qInstallMessageHandler returns the handler it replaces; record forwards to that handler, and
    // uninstall restores it.
    g_previous = qInstallMessageHandler(record);
    g_installed = true;
}

void ConnectWarnings::uninstall()
{
    if (!g_installed)
        return;
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    g_installed = false;
}

QStringList &ConnectWarnings::recorded()
{
    return g_warnings;
}

QStringList ConnectWarnings::take()
{
    QStringList warnings;
    warnings.swap(g_warnings);
    return warnings;
}

QString ConnectWarnings::text()
{
    return g_warnings.join(QLatin1Char('\n'));
}
