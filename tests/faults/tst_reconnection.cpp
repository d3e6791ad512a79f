// The radar server goes away while frames flow and comes back on the same
// port, many times over (VEXOR17_RECONNECTIONS rounds, 20 by default). Each
// time the client must reconnect within its reconnection period of the
// server's return, start with a clean command queue (a command queued before
// the loss is never sent on the new connection) and the displays must
// recover: the radar works again and the scheme and the objects table show
// the objects of the new frames.

#include "connectwarnings.h"
#include "displaychain.h"
#include "fakeradarserver.h"
#include "loadframes.h"
#include "objectstablewidget.h"
#include "radarframes.h"
#include "radarposition.h"
#include "roadobjectswidget.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int kDefaultRounds = 20;
// The client's reconnection period here (the main window uses 2000 ms), and
// its radar-offline time (2000 ms in the program), shortened so that the
// test is quick.
constexpr int kReconnectMs = 200;
constexpr int kOfflineMs = 300;
// Scheduling slack on a loaded machine (sanitizers, parallel tests).
constexpr int kSlackMs = 700;
constexpr int kFrameMs = 50;
constexpr int kObjects = 8;
constexpr int kRawPoints = 8;
constexpr int kPolygons = 2;
constexpr int kWaitMs = 10000;
// A free command's value that no other command carries.
constexpr qint32 kStaleValue = 424242;

int roundsToRun()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("VEXOR17_RECONNECTIONS", &ok);
    return ok && rounds > 0 ? rounds : kDefaultRounds;
}

class ReconnectingClient final : public Vexor17SerialTkvProtocolClient
{
public:
    ReconnectingClient()
        : Vexor17SerialTkvProtocolClient(nullptr)
    {
        offlineTimer()->setInterval(kOfflineMs);
    }
};

bool carriesStaleValue(const QList<QByteArray> &messages)
{
    for (const QByteArray &message : messages) {
        const RadarFrames::ParamCommand command = RadarFrames::readParamCommand(message);
        if (command.valid && command.value == kStaleValue)
            return true;
    }
    return false;
}

} // namespace

class tst_Reconnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void reconnectsWhileFramesFlow();
};

void tst_Reconnection::initTestCase()
{
    ConnectWarnings::install();
}

void tst_Reconnection::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_Reconnection::reconnectsWhileFramesFlow()
{
    FakeRadarServer server(nullptr);
    QVERIFY(server.listen());
    const quint16 port = server.port();

    DisplayChain chain;
    chain.applyRoad(DisplayChain::defaultRoad());
    ReconnectingClient client;
    chain.attach(&client);
    chain.showPosition(RadarPosition(0.0, -4.5, 6.0, 0.0, 0.0, 0.0, true));
    QCOMPARE(chain.failedConnections(), 0);

    quint32 frameNumber = 0;
    QTimer pump;
    pump.setInterval(kFrameMs);
    connect(&pump, &QTimer::timeout, &server, [&] {
        if (server.clientCount() > 0)
            server.sendBinary(LoadFrames::sceneFrame(++frameNumber, QDateTime::currentDateTimeUtc(),
                                                     kObjects, kRawPoints, kPolygons));
    });
    pump.start();

    QSignalSpy connected(&client, SIGNAL(connected()));
    // A connection that the server ends goes through the closing state and is
    // reported as notconnected; one that breaks as disconnected.
    QSignalSpy disconnected(&client, SIGNAL(disconnected()));
    QSignalSpy notConnected(&client, SIGNAL(notconnected()));
    QSignalSpy radarStates(&client, SIGNAL(radarStateChanged(int)));
    QSignalSpy commandStates(&client, SIGNAL(radarCommandStateChanged(int, int, int)));
    QVERIFY(client.connectToServer(server.url(), kReconnectMs));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!radarStates.isEmpty()
                                     && radarStates.last().at(0).toInt()
                                             == IVexor17Client::RadarWorking,
                             kWaitMs);

    const int rounds = roundsToRun();
    qint64 longestMs = 0;
    int reconnected = 0;
    for (int round = 0; round < rounds; ++round) {
        // A command that waits in the queue when the server goes.
        const int freeKey = IVexor17Client::freeCommandNumber(0, 1, 77);
        client.sendCmdFreeCommand(0, 1, 77, kStaleValue);
        commandStates.clear();
        radarStates.clear();
        const int lostBefore = disconnected.count() + notConnected.count();
        server.close();
        QTRY_VERIFY_WITH_TIMEOUT(disconnected.count() + notConnected.count() > lostBefore, kWaitMs);
        // The radar goes offline: the queue is emptied, the command with it.
        QTRY_VERIFY_WITH_TIMEOUT(!radarStates.isEmpty()
                                         && radarStates.last().at(0).toInt()
                                                 == IVexor17Client::RadarNoMessages,
                                 kWaitMs);
        bool staleLeft = false;
        for (const QList<QVariant> &report : qAsConst(commandStates)) {
            if (report.at(0).toInt() == freeKey
                && (report.at(1).toInt() == IVexor17Client::CommandCancelled
                    || report.at(1).toInt() == IVexor17Client::CommandFailed))
                staleLeft = true;
        }
        QVERIFY2(staleLeft, qPrintable(QStringLiteral("round %1: the command stayed").arg(round)));

        server.clearReceived();
        radarStates.clear();
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(server.listen(port), qPrintable(QStringLiteral("round %1").arg(round)));
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), round + 2, kWaitMs);
        const qint64 delayMs = clock.elapsed();
        longestMs = std::max(longestMs, delayMs);
        QVERIFY2(delayMs <= kReconnectMs + kSlackMs,
                 qPrintable(QStringLiteral("round %1: reconnected after %2 ms")
                                    .arg(round)
                                    .arg(delayMs)));
        ++reconnected;

        // The displays recover with the new frames.
        QTRY_VERIFY_WITH_TIMEOUT(!radarStates.isEmpty()
                                         && radarStates.last().at(0).toInt()
                                                 == IVexor17Client::RadarWorking,
                                 kWaitMs);
        // Offline, the helper forgot the radar position (the radar reports it
        // again when asked); the stand-in server does not answer, so the
        // test gives it as that answer would.
        chain.showPosition(RadarPosition(0.0, -4.5, 6.0, 0.0, 0.0, 0.0, true));
        const quint32 firstFrame = frameNumber;
        QTRY_VERIFY_WITH_TIMEOUT(frameNumber >= firstFrame + 2, kWaitMs);
        QCOMPARE(chain.table()->objectsTable()->rowCount(), kObjects);
        QCOMPARE(chain.table()->rawObjectsTable()->rowCount(), kRawPoints);
        // The new connection carries the fresh mandatory gets, never the
        // command of the lost one.
        QTRY_VERIFY_WITH_TIMEOUT(!server.receivedBinaries().isEmpty(), kWaitMs);
        QVERIFY2(!carriesStaleValue(server.receivedBinaries()),
                 qPrintable(QStringLiteral("round %1: a stale command was sent").arg(round)));
    }
    pump.stop();
    client.disconnectFromServer();
    QCOMPARE(reconnected, rounds);
    qInfo("reconnections: %d made of %d tried, longest delay %lld ms", reconnected, rounds,
          longestMs);
}

QTEST_MAIN(tst_Reconnection)
#include "tst_reconnection.moc"
