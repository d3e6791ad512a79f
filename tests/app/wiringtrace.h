#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What the wiring emitter reports when Qt Test's signal dumper runs in it: for
// every emission of a table's signal, the slots that Qt called directly from
// that emission, in the order it called them, and Qt's own connection lists of
// the senders that have queued receivers.
class WiringTrace
{
public:
    // Runs the emitter (a Qt Test program) with -vs and reads its output;
    // false, with error() saying why, when it did not run to its end.
    bool record(const QString &emitterPath);
    QString error() const { return m_error; }

    // Whether the emission of the signal (WiringTables::WiredSignal::key) was seen.
    bool emitted(const QString &key) const { return m_calls.contains(key); }
    // The slots that ran, each as "role slot"; an object without a role is
    // named "?Class(address)".
    QStringList calls(const QString &key) const { return m_calls.value(key); }
    // The connections of a sender's signal (by name) in Qt's order, each as
    // "Class::objectName slot" (Qt writes "unnamed" for an empty name).
    QStringList listed(const QString &sender, const QString &signalName) const;
    // The name under which Qt's connection list shows the object of a role.
    QString listName(const QString &role) const { return m_listNames.value(role); }

private:
    void parse(const QByteArray &output);

    QString m_error;
    QHash<QString, QString> m_roleOfAddress;
    QHash<QString, QString> m_listNames;
    QHash<QString, QStringList> m_calls;
    // Keyed by "sender | signal name".
    QHash<QString, QStringList> m_listed;
    bool m_done = false;
};
