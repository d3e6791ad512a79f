#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every warning of QObject::connect and of connectSlotsByName, so that a test can
// fail on any refused string-based connection. install() once in initTestCase.
namespace ConnectWarnings {

inline QStringList &recorded()
{
    static QStringList warnings;
    return warnings;
}

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void record(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg)
        && (msg.contains(QLatin1String("QObject::connect"))
            || msg.contains(QLatin1String("connectSlotsByName"))))
        recorded().append(msg);
    if (previousHandler())
        previousHandler()(type, context, msg);
}

inline void install()
{
    previousHandler() = qInstallMessageHandler(record);
}

} // namespace ConnectWarnings
