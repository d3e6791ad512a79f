#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The main window's two connection tables as the tests expect them, written
// out here by hand (never read back from the window): for every sender and
// signal, the receivers in the order in which Qt must call them.
//
// Objects are named by roles: a form object by its object name
// ("roadObjectsWidget"), an object the window owns by its class
// ("WorkProfileHandler", "MainWindow"), the radar client as "client", a
// polygon panel as "polygon panel N" (tab N), a menu action as
// "action <menu path>/<text>" and an action group as "group <menu path>" (the
// group made with that menu as parent).
class WiringTables
{
public:
    struct Receiver
    {
        QString role;
        QString slot; // the slot's name, without its arguments
        bool queued = false;

        // "role slot", the form in which traces name a call.
        QString call() const { return role + QLatin1Char(' ') + slot; }
    };

    struct WiredSignal
    {
        QString sender;
        QString signal; // the signature, as the table writes it
        QVector<Receiver> receivers;

        // "sender | signal", unique within the tables.
        QString key() const { return sender + QStringLiteral(" | ") + signal; }
    };

    // The constructor's connections, in the order of their first connection.
    static QVector<WiredSignal> windowTable();
    // The connections made for every new client.
    static QVector<WiredSignal> clientTable();
    // Both tables by sender and signal: a signal in both gets the constructor's
    // receivers first, since the constructor connects before any client exists.
    static QVector<WiredSignal> bothTables();

    static int connectionCount(const QVector<WiredSignal> &table);
    // Every role that the tables name, senders and receivers, each once.
    static QStringList roles();

    static constexpr int kPolygonPanels = 9;
    static QString polygonPanel(int tab);
};
