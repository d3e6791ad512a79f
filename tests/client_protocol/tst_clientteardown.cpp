// Tear-down of a radar client of either protocol variant: what its
// destructor reports, and that every report comes from the whole client.

#include "connectwarnings.h"
#include "clienttestkit.h"
#include "fakeradarserver.h"
#include "protocoltestutils.h"
#include "signalrecorder.h"

#include <QMap>
#include <QtTest>

namespace {

QByteArray cycleFrame(int variant, quint32 cycle)
{
    return record(variantId(variant, 0x601), cycleWord(cycle));
}

} // namespace

class tst_ClientTeardown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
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
    std::unique_ptr<IVexor17SerialConnectionClient> client = makeClient(variant);
    const QString className = QLatin1String(client->metaObject()->className());
    QVERIFY(ClientTestKit::connectToStandIn(client.get(), &server));

    // The radar works: the mandatory get commands are queued, the first is
    // sent and stays unanswered.
    QSignalSpy commands(client.get(), SIGNAL(radarCommandStateChanged(int, int, int)));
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
            expected << QStringLiteral("radarCommandStateChanged(%1,0,255)").arg(command);
    }
    QVERIFY(expected.size() > 1);
    expected << QStringLiteral("radarStateChanged(0)");
    if (sendOnNoMessages) {
        // The receiver's command is queued by the whole client and cancelled
        // by its tear-down.
        expected << QStringLiteral("radarCommandStateChanged(1,1,0)")
                 << QStringLiteral("radarCommandStateChanged(1,2,0)")
                 << QStringLiteral("radarCommandStateChanged(1,0,255)");
    }

    SignalRecorder recorder;
    QVERIFY(recorder.attach(client.get()));
    // Queues a get command from the report of radar state 0, as a panel may.
    QObject context;
    IVexor17SerialConnectionClient *whole = client.get();
    bool sendPending = sendOnNoMessages;
    connect(whole, &IVexor17Client::radarStateChanged, &context, [whole, &sendPending](int state) {
        if (state == IVexor17Client::RadarNoMessages && sendPending) {
            sendPending = false;
            whole->sendCmdGetHardwareInfo();
        }
    });
    client.reset();
    QCOMPARE(recorder.events({ "radarStateChanged", "radarCommandStateChanged" }), expected);
    // Every report, of any signal, came from the whole client.
    QVERIFY(!recorder.senderClasses.isEmpty());
    for (const QString &senderClass : qAsConst(recorder.senderClasses))
        QCOMPARE(senderClass, className);
}

void tst_ClientTeardown::initTestCase()
{
    ConnectWarnings::install();
}

void tst_ClientTeardown::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

QTEST_GUILESS_MAIN(tst_ClientTeardown)
#include "tst_clientteardown.moc"
