// Tear-down of a radar client of either protocol variant: what its
// destructor reports, and that every report comes from the whole client.

#include "fakeradarserver.h"
#include "protocoltestutils.h"

#include <QMap>
#include <QtTest>

namespace {

QByteArray cycleFrame(int variant, quint32 cycle)
{
    return record(variantId(variant, 0x601), cycleWord(cycle));
}

} // namespace

// Receives the client's state signals through string-based connections, as
// the main window's receivers do, and records each one with the class the
// client had when it was emitted.
class TeardownWatcher : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TeardownWatcher)

public:
    explicit TeardownWatcher(QObject *parent = nullptr) : QObject(parent) { }

    bool attach(IVexor17Client *client)
    {
        m_client = client;
        return connect(client, SIGNAL(radarStateChanged(int)), this,
                       SLOT(onRadarStateChanged(int)))
            && connect(client, SIGNAL(radarCommandStateChanged(int,int,int)), this,
                       SLOT(onRadarCommandStateChanged(int,int,int)));
    }

    // Queue a get command from the report of radar state 0, as a panel may.
    bool sendOnNoMessages = false;
    QStringList log;

public slots:
    void onRadarStateChanged(int state)
    {
        add(QStringLiteral("state(%1)").arg(state));
        if (state == IVexor17Client::RadarNoMessages && sendOnNoMessages) {
            sendOnNoMessages = false;
            m_client->sendCmdGetHardwareInfo();
        }
    }

    void onRadarCommandStateChanged(int command, int state, int error)
    {
        add(QStringLiteral("command(%1,%2,%3)").arg(command).arg(state).arg(error));
    }

private:
    void add(const QString &entry)
    {
        log << entry + QLatin1String(" from ") + QLatin1String(sender()->metaObject()->className());
    }

    IVexor17Client *m_client = nullptr;
};

class tst_ClientTeardown : public QObject
{
    Q_OBJECT

private slots:
    void destructorReportsFromTheWholeClient_data();
    void destructorReportsFromTheWholeClient();
};

void tst_ClientTeardown::destructorReportsFromTheWholeClient_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("sendOnNoMessages");
    for (int v = 0; v <= 1; ++v) {
        QTest::addRow("%s", variantName(v)) << v << false;
        QTest::addRow("%s, receiver queues a command", variantName(v)) << v << true;
    }
}

void tst_ClientTeardown::destructorReportsFromTheWholeClient()
{
    QFETCH(int, variant);
    QFETCH(bool, sendOnNoMessages);

    FakeRadarServer server;
    QVERIFY(server.listen());
    std::unique_ptr<IVexor17SerialConnectionClient> client = makeClient(variant);
    const QString className = QLatin1String(client->metaObject()->className());
    QSignalSpy connected(client.get(), SIGNAL(connected()));
    QVERIFY(client->connectToServer(server.url()));
    QVERIFY(connected.wait());

    // The radar works: the mandatory get commands are queued, the first is
    // sent and stays unanswered.
    QSignalSpy commands(client.get(), SIGNAL(radarCommandStateChanged(int,int,int)));
    QSignalSpy radarStates(client.get(), SIGNAL(radarStateChanged(int)));
    for (quint32 cycle = 1; cycle <= 3; ++cycle)
        server.sendBinary(cycleFrame(variant, cycle));
    QTRY_COMPARE(radarStates.count(), 1);
    QTRY_VERIFY(!server.receivedBinaries().isEmpty());

    // Commands still queued or in flight, in queue order.
    QList<int> pending;
    QMap<int, int> lastState;
    for (const QList<QVariant> &args : qAsConst(commands)) {
        const int command = args.at(0).toInt();
        if (!lastState.contains(command))
            pending << command;
        lastState[command] = args.at(1).toInt();
    }
    QStringList expected;
    for (int command : qAsConst(pending)) {
        const int state = lastState.value(command);
        if (state == IVexor17Client::CommandQueued || state == IVexor17Client::CommandInProgress)
            expected << QStringLiteral("command(%1,0,255)").arg(command);
    }
    QVERIFY(expected.size() > 1);
    expected << QStringLiteral("state(0)");
    if (sendOnNoMessages) {
        // The receiver's command is queued by the whole client and cancelled
        // by its tear-down.
        expected << QStringLiteral("command(1,1,0)") << QStringLiteral("command(1,2,0)")
                 << QStringLiteral("command(1,0,255)");
    }
    for (QString &entry : expected)
        entry += QLatin1String(" from ") + className;

    TeardownWatcher watcher;
    QVERIFY(watcher.attach(client.get()));
    watcher.sendOnNoMessages = sendOnNoMessages;
    client.reset();
    QCOMPARE(watcher.log, expected);
}

QTEST_GUILESS_MAIN(tst_ClientTeardown)
#include "tst_clientteardown.moc"
