#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the warnings of refused string-based connections (QObject::connect
// and connectSlotsByName). A test installs it in initTestCase and fails in
// cleanup when any was recorded:
//     QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::take()));
class ConnectWarnings
{
public:
    static void install()
    {
        s_previous = qInstallMessageHandler(&ConnectWarnings::handle);
    }
    static QStringList &recorded()
    {
        static QStringList warnings;
        return warnings;
    }
    static QString text() { return recorded().join(QLatin1Char('\n')); }
    // The recorded warnings, one a line; forgets them, so that one refused
    // connection fails only the test that made it.
    static QString take()
    {
        const QString warnings = text();
        recorded().clear();
        return warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        if ((type == QtWarningMsg || type == QtCriticalMsg)
            && (msg.contains(QLatin1String("QObject::connect"))
                || msg.contains(QLatin1String("connectSlotsByName"))))
            recorded().append(msg);
        if (s_previous)
            s_previous(type, context, msg);
    }

    static inline QtMessageHandler s_previous = nullptr;
};
