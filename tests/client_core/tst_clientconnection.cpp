/*
 * Tests the radar client's connection handling: which addresses it refuses, the order of its
 * signals as the socket connects, drops and reconnects, how server texts turn into signals, what
 * it sends, the ping and pong checks, the retry timer, the incoming size cap and TLS. Every test
 * gets a fresh client in init, and cleanup deletes it and fails the test if ConnectWarnings
 * recorded anything. FakeRadarServer plays a normal server. TinyWebSocketServer is used where a
 * test must hold back pongs or read the ping payloads and close codes the client sends.
 * SignalRecorder turns the client's signals into text so that whole sequences can be compared at
 * once.
 */
#include "connectwarnings.h"
#include "clienttestkit.h"
#include "fakeradarserver.h"
#include "signalrecorder.h"
#include "testcertificate.h"
#include "testradarclient.h"
#include "tinywebsocketserver.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QWebSocket>
#include <QtTest>

namespace {

// Reconnect interval for tests that wait for the client to come back, short enough that a
// reconnect finishes well inside the default QTRY timeout.
constexpr int kShortReconnectMs = 50;
// Length of waits that are expected to time out; a wait that ends sooner means something happened
// that must not.
constexpr int kQuietWaitMs = 400;

// Recorded form of the result signal the client emits for any server text it cannot read: command
// -1, failure, result -11 and a fixed message, compared verbatim.
const QString kMalformed =
        QStringLiteral("serverCommandResult(-1,false,-11,\"Wrong response message received from "
                       "Vexor-17 server.\")");

// Nothing listens on port 1 of the loopback address, and no test can take
// it (tests listen on free ports the system picks), so attempts fail at once.
constexpr quint16 kUnreachablePort = 1;

// A well-formed ws address, so connectToServer accepts it and opens a socket, yet every attempt on
// it fails.
QUrl unreachableUrl()
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(kUnreachablePort));
}

} // namespace

using namespace ClientTestKit;

// Each private slot is one test; a slot with a matching _data slot runs once per row added there.
class TestClientConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectFailures_data();
    void connectFailures();
    void secondConnectIsRefused();
    void schemeIsCaseInsensitive();
    void connectedSignalOrder();
    void serverTexts_data();
    void serverTexts();
    void malformedTextKeepsTheClientRunning();
    void playerModeReportedOnChange();
    void sentJsonIsExact();
    void nothingSentWhileUnconnected();
    void pingTimerRunsWhileConnected();
    void pingLatencyFromServer();
    void pingSequence_data();
    void pingSequence();
    void pongHandling_data();
    void pongHandling();
    void lostPongClosesAndReconnects();
    void pingSequenceFreshPerConnection();
    void unreachableServerRetries();
    void disconnectIsHarmless();
    void oldSocketSilentAfterDisconnect();
    void oldReconnectionNeverFiresOnNewConnection();
    void disconnectFromInsideASignal();
    void serverDropGivesDisconnectedAndReconnects();
    void oversizedMessageBreaksTheConnection_data();
    void oversizedMessageBreaksTheConnection();
    void announcedHugeFrameClosesAtOnce();
    void secureAddress_data();
    void secureAddress();

private:
    // Created in init and deleted in cleanup, so timers, caches and the socket never carry over
    // from one test to the next.
    TestRadarClient *m_client = nullptr;
};

void TestClientConnection::init()
{
    m_client = new TestRadarClient(this);
}

// The client is deleted before the warning check, so the check also runs after its connections and
// socket are gone.
void TestClientConnection::cleanup()
{
    delete m_client;
    m_client = nullptr;
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// Addresses the client must refuse before it opens any socket: empty, unparsable, schemes other
// than ws, and no scheme at all.
void TestClientConnection::connectFailures_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("empty") << QUrl();
    QTest::newRow("invalid") << QUrl(QStringLiteral("ws://[::1"));
    QTest::newRow("http") << QUrl(QStringLiteral("http://127.0.0.1:7578/"));
    QTest::newRow("file") << QUrl(QStringLiteral("file:///tmp/radar"));
    QTest::newRow("no scheme") << QUrl(QStringLiteral("127.0.0.1:7578"));
    QTest::newRow("relative") << QUrl(QStringLiteral("radar"));
}

void TestClientConnection::connectFailures()
{
    QFETCH(QUrl, url);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    int error = 0;
    // A refused address reports -1 through the out pointer.
    QVERIFY(!m_client->connectToServer(url, 1000, &error));
    QCOMPARE(error, -1);
    // The error pointer may be null, and the three-argument and one-argument forms refuse the same
    // way.
    QVERIFY(!m_client->connectToServer(url, 1000, nullptr));
    QVERIFY(!m_client->connectToServer(url));
    // A refusal leaves nothing behind: no socket, no retry timer and no signal at all.
    QVERIFY(!m_client->socket());
    QVERIFY(!m_client->reconnectTimer()->isActive());
    QCOMPARE(recorder.log, QStringList());

    // A failed connect leaves a client that still connects afterwards.
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server));
}

// With a socket already open, another connect returns false with -2, whatever the address, and the
// first socket stays connected.
void TestClientConnection::secondConnectIsRefused()
{
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server));
    QWebSocket *socket = m_client->socket();
    int error = 0;
    QVERIFY(!m_client->connectToServer(unreachableUrl(), 1000, &error));
    QCOMPARE(error, -2);
    QCOMPARE(m_client->socket(), socket);
    QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    // Even an invalid address reports the existing socket first.
    QVERIFY(!m_client->connectToServer(QUrl(), 1000, &error));
    QCOMPARE(error, -2);
}

// An upper-case WS scheme must be accepted like ws.
void TestClientConnection::schemeIsCaseInsensitive()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(connectAndWait(m_client,
                           QUrl(QStringLiteral("WS://127.0.0.1:%1/").arg(server.port()))));
}

void TestClientConnection::connectedSignalOrder()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    // A sentinel value: a successful connect must leave the error untouched.
    int error = 12345;
    QVERIFY(m_client->connectToServer(server.url(), 0, &error));
    QCOMPARE(error, 12345);
    QTRY_COMPARE(recorder.count("connected()"), 1);
    // Every new connection reports player mode off right after connected.
    QCOMPARE(recorder.log,
             QStringList({ "connecting()", "connected()", "playerModeChanged(false)" }));
}

// One server text per row and the exact signals it must give. The rows show the rules: result 0
// means success and any other result failure; a missing protocol, recording flag or server state
// gives -1, false or -1 with empty strings; a command that is not an int in range becomes -1; a
// missing command or result, a JSON array, a bare number, empty or broken JSON gives only the
// malformed result.
void TestClientConnection::serverTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("signalsEmitted");

    QTest::newRow("unknown command")
            << R"({"command":5,"result":0})" << QStringList{ "serverCommandResult(5,true,0,\"\")" };
    QTest::newRow("protocol with error")
            << R"({"command":2,"result":3,"radar_protocol":1})"
            << QStringList{ "serverCommandResult(2,false,3,\"\")", "usedProtocolChanged(1)" };
    QTest::newRow("protocol missing")
            << R"({"command":2,"result":0,"comment":"no protocol"})"
            << QStringList{ "serverCommandResult(2,true,0,\"no protocol\")",
                            "usedProtocolChanged(-1)" };
    QTest::newRow("recording on") << R"({"command":3,"result":0,"recording":true})"
                                  << QStringList{ "serverCommandResult(3,true,0,\"\")",
                                                  "dataRecordingChanged(true)" };
    QTest::newRow("recording missing")
            << R"({"command":3,"result":0})"
            << QStringList{ "serverCommandResult(3,true,0,\"\")", "dataRecordingChanged(false)" };
    QTest::newRow("server state")
            << R"({"command":1,"result":0,"server_state":5,"ktn_server_url":"tcp://radar","port_name":"COM3"})"
            << QStringList{ "serverCommandResult(1,true,0,\"\")",
                            "serverStateChanged(5,\"tcp://radar\",\"COM3\")" };
    // Only the exact upper-case FILE as server URL switches player mode on; the lower-case row
    // below gives no player-mode signal.
    QTest::newRow("server state playing a file")
            << R"({"command":1,"result":0,"server_state":5,"ktn_server_url":"FILE","port_name":""})"
            << QStringList{ "serverCommandResult(1,true,0,\"\")",
                            "serverStateChanged(5,\"FILE\",\"\")", "playerModeChanged(true)" };
    QTest::newRow("file in lower case")
            << R"({"command":1,"result":0,"server_state":5,"ktn_server_url":"file","port_name":""})"
            << QStringList{ "serverCommandResult(1,true,0,\"\")",
                            "serverStateChanged(5,\"file\",\"\")" };
    QTest::newRow("server state missing")
            << R"({"command":1,"result":4,"comment":"port busy"})"
            << QStringList{ "serverCommandResult(1,false,4,\"port busy\")",
                            "serverStateChanged(-1,\"\",\"\")" };
    QTest::newRow("command not a number") << R"({"command":"two","result":0})"
                                          << QStringList{ "serverCommandResult(-1,true,0,\"\")" };
    // 1e20 is a JSON number but does not fit an int, so it reads like a non-number: command -1.
    QTest::newRow("command out of range") << R"({"command":1e20,"result":0})"
                                          << QStringList{ "serverCommandResult(-1,true,0,\"\")" };
    // A result that is not a number reads as 0, so the command counts as a success.
    QTest::newRow("result not a number")
            << R"({"command":2,"result":"bad","radar_protocol":0})"
            << QStringList{ "serverCommandResult(2,true,0,\"\")", "usedProtocolChanged(0)" };
    // A non-string comment becomes an empty one.
    QTest::newRow("comment not a string") << R"({"command":7,"result":1,"comment":42})"
                                          << QStringList{ "serverCommandResult(7,false,1,\"\")" };
    QTest::newRow("no result") << R"({"command":2,"radar_protocol":1})"
                               << QStringList{ kMalformed };
    QTest::newRow("no command") << R"({"result":0})" << QStringList{ kMalformed };
    QTest::newRow("array") << R"([{"command":1,"result":0}])" << QStringList{ kMalformed };
    QTest::newRow("not json") << "radar says hello" << QStringList{ kMalformed };
    QTest::newRow("truncated") << R"({"command":1,"result":)" << QStringList{ kMalformed };
    QTest::newRow("empty") << "" << QStringList{ kMalformed };
    QTest::newRow("number") << "42" << QStringList{ kMalformed };
}

void TestClientConnection::serverTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, signalsEmitted);
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server));
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    server.sendText(text);
    // Waits for the first text's first signal; later signals from the same text may still be
    // pending, which the marker below settles.
    QTRY_VERIFY(!recorder.log.isEmpty());
    // A second, known message marks the end of the first one's signals.
    server.sendText(QStringLiteral(R"({"command":9,"result":0})"));
    QTRY_VERIFY(recorder.log.contains("serverCommandResult(9,true,0,\"\")"));
    // Signals arrive in order, so the marker's result is the last entry; removing it leaves
    // exactly the first text's signals.
    recorder.log.removeLast();
    QCOMPARE(recorder.log, signalsEmitted);
}

// The slot is called directly with no socket: unreadable and empty texts each give one malformed
// result, and the valid text after them is handled in full.
void TestClientConnection::malformedTextKeepsTheClientRunning()
{
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    m_client->onServerTextReceived(QStringLiteral("\x01\x02 not json"));
    m_client->onServerTextReceived(QString());
    m_client->onServerTextReceived(QStringLiteral(R"({"command":3,"result":0,"recording":true})"));
    QCOMPARE(recorder.log,
             QStringList({ kMalformed, kMalformed, "serverCommandResult(3,true,0,\"\")",
                           "dataRecordingChanged(true)" }));
}

// Player mode is reported only when it changes. Tracing file, file, radar, radar, file: true at
// the first file, false at the first radar, true again at the last file, so two trues and one
// false, while all three file texts give a state signal.
void TestClientConnection::playerModeReportedOnChange()
{
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server, kShortReconnectMs));
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    const QString file =
            R"({"command":1,"result":0,"server_state":5,"ktn_server_url":"FILE","port_name":""})";
    const QString radar =
            R"({"command":1,"result":0,"server_state":5,"ktn_server_url":"COM","port_name":""})";
    server.sendText(file);
    server.sendText(file);
    server.sendText(radar);
    server.sendText(radar);
    server.sendText(file);
    QTRY_COMPARE(recorder.count("serverStateChanged(5,\"FILE\",\"\")"), 3);
    QCOMPARE(recorder.count("playerModeChanged(true)"), 2);
    QCOMPARE(recorder.count("playerModeChanged(false)"), 1);
    QVERIFY(m_client->isPlayerMode());

    // A new connection clears player mode and says so.
    recorder.log.clear();
    // The expected log shows the drop as notconnected, then a full reconnect that resets player
    // mode.
    server.dropClients();
    QTRY_COMPARE(recorder.count("connected()"), 1);
    QCOMPARE(recorder.log,
             QStringList({ "notconnected()", "connecting()", "connected()",
                           "playerModeChanged(false)" }));
    QVERIFY(!m_client->isPlayerMode());
}

// Compares the exact compact JSON text, key order included, of each send method.
void TestClientConnection::sentJsonIsExact()
{
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server));
    m_client->forceServerToChangeProtocol(1);
    m_client->switchServerDataRecording(true);
    m_client->switchServerDataRecording(false);
    // The command number given wins over the object's own command field: 77 is sent out as 2.
    m_client->sendServerCommand(2, QJsonObject{ { "command", 77 }, { "radar_protocol", 0 } });
    m_client->sendJsonToServer(QJsonObject{ { "anything", "goes" } });
    // The length is given because the literal starts with a zero byte; without it the array would
    // be empty.
    m_client->sendDataToRadar(QByteArray("\x00\x01\x08", 3));
    QTRY_COMPARE(server.receivedTexts().size(), 5);
    QCOMPARE(server.receivedTexts(),
             QList<QString>({ R"({"command":2,"radar_protocol":1})",
                              R"({"command":3,"recording":true})",
                              R"({"command":3,"recording":false})",
                              R"({"command":2,"radar_protocol":0})", R"({"anything":"goes"})" }));
    QTRY_COMPARE(server.receivedBinaries().size(), 1);
    QCOMPARE(server.receivedBinaries().first(), QByteArray("\x00\x01\x08", 3));
}

// Messages sent while unconnected or still connecting are dropped, not queued for later.
void TestClientConnection::nothingSentWhileUnconnected()
{
    // Never connected: nothing to send on.
    m_client->forceServerToChangeProtocol(0);
    m_client->sendDataToRadar("x");
    m_client->sendJsonToServer(QJsonObject{ { "a", 1 } });

    FakeRadarServer server;
    QVERIFY(server.listen());
    QSignalSpy connected(m_client, SIGNAL(connected()));
    // Interval 0 is passed where no reconnect is wanted.
    QVERIFY(m_client->connectToServer(server.url(), 0));
    // Still connecting.
    m_client->switchServerDataRecording(true);
    m_client->sendDataToRadar("early");
    QVERIFY(connected.wait());
    m_client->forceServerToChangeProtocol(1);
    QTRY_COMPARE(server.receivedTexts().size(), 1);
    // Only the message sent after connected reaches the server; the recording switch and the early
    // binary never do.
    QCOMPARE(server.receivedTexts().first(), QStringLiteral(R"({"command":2,"radar_protocol":1})"));
    QVERIFY(server.receivedBinaries().isEmpty());

    // After a disconnect: nothing again.
    m_client->disconnectFromServer();
    m_client->forceServerToChangeProtocol(0);
    m_client->sendDataToRadar("late");
    // Waits until the server sees the client gone, so a late message would have had time to arrive
    // before the counts are checked.
    QTRY_COMPARE(server.clientCount(), 0);
    QCOMPARE(server.receivedTexts().size(), 1);
    QVERIFY(server.receivedBinaries().isEmpty());
}

// The ping timer runs only while connected: a repeating 2000 ms timer that stops when the
// connection is lost.
void TestClientConnection::pingTimerRunsWhileConnected()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(!m_client->pingTimer()->isActive());
    QVERIFY(connectAndWait(m_client, server.url(), 0));
    QVERIFY(m_client->pingTimer()->isActive());
    QCOMPARE(m_client->pingTimer()->interval(), 2000);
    QVERIFY(!m_client->pingTimer()->isSingleShot());
    QSignalSpy gone(m_client, SIGNAL(notconnected()));
    server.dropClients();
    QVERIFY(gone.wait());
    QVERIFY(!m_client->pingTimer()->isActive());
}

void TestClientConnection::pingLatencyFromServer()
{
    // QWebSocketServer answers pings by itself.
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server));
    QSignalSpy latency(m_client, SIGNAL(pingLatency(qulonglong)));
    // A timer tick and a direct call both send a ping; each answered ping gives one latency
    // signal.
    QVERIFY(fireTimer(m_client->pingTimer()));
    QVERIFY(latency.wait());
    m_client->doPingServer();
    QVERIFY(latency.wait());
    QCOMPARE(latency.count(), 2);
    // A loose bound for a loopback round trip, to catch a latency computed from the wrong start
    // time.
    QVERIFY(latency.first().at(0).toULongLong() < 5000);
    QCOMPARE(m_client->socket()->state(), QAbstractSocket::ConnectedState);
}

// 257 pings cover the wrap of the one-byte sequence: 255, then 0, then 1.
void TestClientConnection::pingSequence_data()
{
    QTest::addColumn<int>("pings");
    QTest::newRow("three") << 3;
    QTest::newRow("wraps after 255") << 257;
}

void TestClientConnection::pingSequence()
{
    // Each answered ping carries the next sequence byte, 1, 2, ..., 255, 0, 1.
    QFETCH(int, pings);
    TinyWebSocketServer server;
    QVERIFY(server.listen());
    server.setAnswerPings(true);
    QVERIFY(connectAndWait(m_client, server.url()));
    // The timer is stopped so only the test's own pings go out and the sequence stays predictable.
    m_client->pingTimer()->stop();
    QSignalSpy latency(m_client, SIGNAL(pingLatency(qulonglong)));
    QList<QByteArray> expected;
    for (int i = 1; i <= pings; ++i) {
        m_client->doPingServer();
        QTRY_COMPARE(latency.count(), i);
        // The payload is the low byte of the ping count: ping 256 carries 0 and ping 257 carries
        // 1.
        expected << QByteArray(1, char(i & 0xFF));
    }
    QCOMPARE(server.pings(), expected);
    // No close code: every pong matched its ping.
    QVERIFY(server.closeCodes().isEmpty());
}

// Only a one-byte pong equal to the sequence of the outstanding ping counts; here that is 1. Two
// bytes, an empty payload, an older value or one never sent gives no latency and leaves the ping
// unanswered, so the next ping closes the connection instead.
void TestClientConnection::pongHandling_data()
{
    QTest::addColumn<QByteArray>("pong");
    QTest::addColumn<bool>("latency");
    QTest::addColumn<bool>("closesNext");
    QTest::newRow("answer") << QByteArray("\x01") << true << false;
    QTest::newRow("two bytes") << QByteArray("\x01\x01") << false << true;
    QTest::newRow("empty") << QByteArray() << false << true;
    QTest::newRow("old sequence") << QByteArray(1, '\0') << false << true;
    QTest::newRow("future sequence") << QByteArray("\x05") << false << true;
}

void TestClientConnection::pongHandling()
{
    QFETCH(QByteArray, pong);
    QFETCH(bool, latency);
    QFETCH(bool, closesNext);
    TinyWebSocketServer server;
    QVERIFY(server.listen());
    QVERIFY(connectAndWait(m_client, server.url()));
    m_client->pingTimer()->stop();
    QSignalSpy latencySpy(m_client, SIGNAL(pingLatency(qulonglong)));
    QSignalSpy pings(&server, SIGNAL(pingReceived(QByteArray)));
    m_client->doPingServer();
    // Waits until the ping reached the server, so the pong below answers a ping the client really
    // sent.
    QVERIFY(pings.wait());
    // A text message after the pong arrives after the pong has been handled.
    QSignalSpy results(m_client, SIGNAL(serverCommandResult(int, bool, int, QString)));
    server.sendPong(pong);
    server.sendText(R"({"command":9,"result":0})");
    QVERIFY(results.wait());
    QCOMPARE(latencySpy.count(), latency ? 1 : 0);

    QSignalSpy closes(&server, SIGNAL(closeReceived(int)));
    // With the first ping answered this sends sequence 2; unanswered, the client closes with 1000,
    // the WebSocket normal-closure code.
    m_client->doPingServer();
    if (closesNext) {
        QVERIFY(closes.wait());
        QCOMPARE(closes.first().at(0).toInt(), 1000);
    } else {
        QVERIFY(pings.wait());
        QCOMPARE(server.pings().last(), QByteArray("\x02"));
        QVERIFY(closes.isEmpty());
    }
}

// TinyWebSocketServer does not answer pings by default, so the first ping stays unanswered.
void TestClientConnection::lostPongClosesAndReconnects()
{
    TinyWebSocketServer server;
    QVERIFY(server.listen());
    QVERIFY(connectAndWait(m_client, server.url(), kShortReconnectMs));
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    QSignalSpy closes(&server, SIGNAL(closeReceived(int)));
    QVERIFY(fireTimer(m_client->pingTimer()));
    QTRY_COMPARE(server.pings().size(), 1);
    // No pong: the next tick closes the socket normally.
    m_client->doPingServer();
    QVERIFY(closes.wait());
    QCOMPARE(closes.first().at(0).toInt(), 1000);
    QTRY_COMPARE(recorder.count("connected()"), 1);
    // Through the closing state the loss reads as notconnected.
    QCOMPARE(recorder.log,
             QStringList({ "notconnected()", "connecting()", "connected()",
                           "playerModeChanged(false)" }));
    // The client came back to the same server: two connections in all.
    QCOMPARE(server.connectionCount(), 2);
    // The first ping of the new connection goes out normally.
    QVERIFY(fireTimer(m_client->pingTimer()));
    QTRY_COMPARE(server.pings().size(), 2);
    // The sequence starts over at 1 on the new connection.
    QCOMPARE(server.pings().last(), QByteArray("\x01"));
    QCOMPARE(closes.count(), 1);
}

// A ping still unanswered when the connection drops must not count against the next connection.
void TestClientConnection::pingSequenceFreshPerConnection()
{
    TinyWebSocketServer server;
    QVERIFY(server.listen());
    QVERIFY(connectAndWait(m_client, server.url(), kShortReconnectMs));
    m_client->pingTimer()->stop();
    m_client->doPingServer();
    QTRY_COMPARE(server.pings().size(), 1);
    // The connection drops while the ping is unanswered.
    QSignalSpy connected(m_client, SIGNAL(connected()));
    server.dropClient();
    QVERIFY(connected.wait());
    // Waits until the server holds the new client before the timer is stopped and a ping is sent.
    QTRY_VERIFY(server.hasClient());
    // Connecting restarted the ping timer; it is stopped so only the explicit ping below goes out.
    QVERIFY(m_client->pingTimer()->isActive());
    m_client->pingTimer()->stop();

    QSignalSpy closes(&server, SIGNAL(closeReceived(int)));
    m_client->doPingServer();
    QTRY_COMPARE(server.pings().size(), 2);
    QCOMPARE(server.pings().last(), QByteArray("\x01"));
    // The first ping of the new connection is not treated as lost, so no close follows.
    QVERIFY(closes.isEmpty());
    QCOMPARE(m_client->socket()->state(), QAbstractSocket::ConnectedState);
}

// Failed attempts against an address nobody serves each read as notconnected, never as
// disconnected, and retry every 100 ms until disconnectFromServer.
void TestClientConnection::unreachableServerRetries()
{
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    QVERIFY(m_client->connectToServer(unreachableUrl(), 100));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count("notconnected()"), 3, 5000);
    QCOMPARE(recorder.count("connected()"), 0);
    QCOMPARE(recorder.count("disconnected()"), 0);
    QVERIFY(m_client->reconnectTimer()->isActive());
    QCOMPARE(m_client->reconnectTimer()->interval(), 100);

    m_client->disconnectFromServer();
    QVERIFY(!m_client->reconnectTimer()->isActive());
    QVERIFY(!m_client->socket());
    recorder.log.clear();
    QSignalSpy notconnected(m_client, SIGNAL(notconnected()));
    // After the disconnect no attempt is made, so no signal comes within the quiet wait.
    QVERIFY(!notconnected.wait(kQuietWaitMs));
    QCOMPARE(recorder.log, QStringList());
}

// Every public step, on a client that never connected and on one already disconnected, must run
// without effect on the socket.
void TestClientConnection::disconnectIsHarmless()
{
    // Never connected.
    m_client->disconnectFromServer();
    m_client->disconnectFromServer();
    m_client->doPingServer();
    m_client->doCloseSocket();
    m_client->doMarkRadarOffline();
    m_client->finishRadarCommand(IVexor17Client::CommandDone, 0);
    QVERIFY(!m_client->socket());

    // Connected, then disconnected twice, then used and destroyed.
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server));
    // A queued command is pending when the disconnect comes.
    m_client->enqueueRadarCommand(12, TestRadarClient::commandBytes(12));
    m_client->disconnectFromServer();
    m_client->disconnectFromServer();
    // The disconnect finishes the pending command with the report shown here, and the second
    // disconnect adds nothing.
    QCOMPARE(m_client->reports().last(), (TestRadarClient::Report{ 12, 0, 255 }));
    QVERIFY(!m_client->timeoutTimer()->isActive());
    m_client->doPingServer();
    m_client->doOpenSocket();
    m_client->doMarkRadarCommandTimedOut();
    m_client->doSendNextRadarCommand();
    m_client->onServerDataReceived("frame");
    m_client->enqueueRadarCommand(13, TestRadarClient::commandBytes(13));
    // A command queued after the disconnect is reported back at once, with a different report.
    QCOMPARE(m_client->reports().last(), (TestRadarClient::Report{ 13, 2, -3 }));
    // Deleting the client while the server still holds its connection must close that connection.
    delete m_client;
    m_client = nullptr;
    QTRY_COMPARE(server.clientCount(), 0);
}

// After disconnectFromServer, whatever the server still sends and its later drop must give no
// signal, no stored frame, no frame count and no reconnect.
void TestClientConnection::oldSocketSilentAfterDisconnect()
{
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server, kShortReconnectMs));
    m_client->setFrameState(IVexor17Client::RadarBusy);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    const int frames = m_client->payloads().size();

    m_client->disconnectFromServer();
    server.sendText(QStringLiteral(R"({"command":3,"result":0,"recording":true})"));
    server.sendBinary("frame");
    server.sendBinary("frame");
    server.sendBinary("frame");
    server.dropClients();
    QSignalSpy anything(m_client, SIGNAL(connecting()));
    QVERIFY(!anything.wait(kQuietWaitMs));
    QCOMPARE(recorder.log, QStringList());
    QCOMPARE(m_client->payloads().size(), frames);
    QCOMPARE(m_client->framesReceivedCount(), qulonglong(0));
}

void TestClientConnection::oldReconnectionNeverFiresOnNewConnection()
{
    // A 300 ms retry interval whose timer is running when the disconnect comes.
    QVERIFY(m_client->connectToServer(unreachableUrl(), 300));
    QSignalSpy notconnected(m_client, SIGNAL(notconnected()));
    QVERIFY(notconnected.wait());
    QVERIFY(m_client->reconnectTimer()->isActive());
    m_client->disconnectFromServer();

    // The new connection has no reconnection of its own: exactly one attempt.
    notconnected.clear();
    // Interval 0: the new connection has no retries, so only a retry left over from the old one
    // could make a second attempt.
    QVERIFY(m_client->connectToServer(unreachableUrl(), 0));
    QTRY_COMPARE(notconnected.count(), 1);
    QVERIFY(!m_client->reconnectTimer()->isActive());
    // 600 ms is twice the old interval, so a leftover retry timer would have fired by then.
    QVERIFY(!notconnected.wait(600));
    QCOMPARE(notconnected.count(), 1);
}

// Calling disconnectFromServer from a notconnected handler must stop everything: no socket, no
// retry, no ping timer.
void TestClientConnection::disconnectFromInsideASignal()
{
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server, kShortReconnectMs));
    // Owns the connection below so that disconnect(&context) can remove it before the reconnect
    // check.
    QObject context;
    connect(m_client, &IVexor17Client::notconnected, &context,
            [this] { m_client->disconnectFromServer(); });
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    server.dropClients();
    QTRY_COMPARE(recorder.count("notconnected()"), 1);
    QVERIFY(!m_client->socket());
    QVERIFY(!m_client->reconnectTimer()->isActive());
    QVERIFY(!m_client->pingTimer()->isActive());
    QSignalSpy connecting(m_client, SIGNAL(connecting()));
    QVERIFY(!connecting.wait(kQuietWaitMs));
    QCOMPARE(recorder.log, QStringList({ "notconnected()" }));

    // The client connects again afterwards.
    m_client->disconnect(&context);
    QVERIFY(connectAndWait(m_client, server.url()));
}

// An abort on the client's own socket goes straight from connected to unconnected, which reads as
// disconnected; the client reconnects after kShortReconnectMs.
void TestClientConnection::serverDropGivesDisconnectedAndReconnects()
{
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server, kShortReconnectMs));
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    // Straight from the connected state to unconnected reads as disconnected.
    m_client->socket()->abort();
    QTRY_COMPARE(recorder.count("connected()"), 1);
    QCOMPARE(recorder.log,
             QStringList({ "disconnected()", "connecting()", "connected()",
                           "playerModeChanged(false)" }));
    QTRY_COMPARE(server.clientCount(), 1);

    // A server that is gone for good: attempts repeat, each notconnected.
    recorder.log.clear();
    // Closing the server stops it listening, so every retry fails from here on.
    server.close();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count("notconnected()"), 3, 5000);
    QCOMPARE(recorder.count("connected()"), 0);
}

// Messages at the size cap and one byte over it, sent either in Qt's own frames or as one frame
// large enough to hold them.
void TestClientConnection::oversizedMessageBreaksTheConnection_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<quint64>("frameSize"); // largest frame the server sends; 0 Qt's own
    QTest::addColumn<bool>("breaks");
    constexpr qint64 kCap = IVexor17Client::kMaxIncomingMessageSize;
    QTest::newRow("largest message, in frames") << kCap << quint64(0) << false;
    QTest::newRow("largest message, one frame") << kCap << quint64(kCap) << false;
    QTest::newRow("one byte more, in frames") << kCap + 1 << quint64(0) << true;
    // A frame size of twice the cap makes sure the message of cap plus one goes out as one frame.
    QTest::newRow("one byte more, one frame") << kCap + 1 << quint64(2 * kCap) << true;
}

void TestClientConnection::oversizedMessageBreaksTheConnection()
{
    QFETCH(qint64, size);
    QFETCH(quint64, frameSize);
    QFETCH(bool, breaks);
    FakeRadarServer server;
    QVERIFY(connectToStandIn(m_client, &server, kShortReconnectMs));
    if (frameSize > 0)
        server.setOutgoingFrameSize(frameSize);
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    // Counts the connections the server accepts, so a reconnect can be seen.
    QSignalSpy accepted(&server, SIGNAL(clientConnected()));

    server.sendBinary(QByteArray(int(size), 'x'));
    if (!breaks) {
        QTRY_COMPARE(m_client->payloads().size(), 1);
        QCOMPARE(m_client->payloads().first().size(), int(size));
        // No new connection comes: the largest allowed message does not break the connection.
        QVERIFY(!accepted.wait(kQuietWaitMs));
        QCOMPARE(recorder.log, QStringList());
        return;
    }
    // The message never reaches the client; the connection goes as a broken
    // one does, and comes back.
    QTRY_COMPARE(recorder.count("connected()"), 1);
    QCOMPARE(recorder.log,
             QStringList({ "notconnected()", "connecting()", "connected()",
                           "playerModeChanged(false)" }));
    QVERIFY(m_client->payloads().isEmpty());
    // Exactly one new connection, which then carries a normal message.
    QTRY_COMPARE(accepted.count(), 1);
    server.sendBinary(QByteArray("next"));
    QTRY_COMPARE(m_client->payloads(), QList<QByteArray>{ QByteArray("next") });
}

// The client reads the frame's announced length and closes as soon as it exceeds the cap.
void TestClientConnection::announcedHugeFrameClosesAtOnce()
{
    TinyWebSocketServer server;
    QVERIFY(server.listen());
    QVERIFY(connectAndWait(m_client, server.url(), kShortReconnectMs));
    QSignalSpy closes(&server, SIGNAL(closeReceived(int)));
    // A frame of 256 MiB, which Qt on its own would take: the client closes
    // on its head, without waiting for the rest.
    server.sendFrameStart(quint64(256) << 20, QByteArray(1000, 'x'));
    QVERIFY(closes.wait());
    // 1009 is the WebSocket close code for a message too big to process.
    QCOMPARE(server.closeCodes(), QList<int>{ 1009 });
    QVERIFY(m_client->payloads().isEmpty());
    // A second connection: the client reconnects after closing.
    QTRY_COMPARE(server.connectionCount(), 2);
}

// One row whose certificate is made trusted and one that is left untrusted.
void TestClientConnection::secureAddress_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("certificate the system trusts") << true;
    QTest::newRow("certificate it does not trust") << false;
}

void TestClientConnection::secureAddress()
{
    QFETCH(bool, trusted);
    FakeRadarServer server(FakeRadarServer::Security::Tls);
    QVERIFY(server.listen());
    QCOMPARE(server.url().scheme(), QStringLiteral("wss"));
    // trust() may change the process-wide default configuration; the guard puts the saved one back
    // when the test ends, on any path out.
    const QSslConfiguration systemDefault = QSslConfiguration::defaultConfiguration();
    const auto restore = qScopeGuard(
            [&systemDefault] { QSslConfiguration::setDefaultConfiguration(systemDefault); });
    if (trusted)
        TestCertificate::trust();
    SignalRecorder recorder;
    QVERIFY(recorder.attach(m_client));
    QSignalSpy accepted(&server, SIGNAL(clientConnected()));
    int error = 0;
    // The server's url has the wss scheme, so this connection runs over TLS.
    QVERIFY(m_client->connectToServer(server.url(), kShortReconnectMs, &error));

    if (trusted) {
        QTRY_COMPARE(recorder.count("connected()"), 1);
        QTRY_COMPARE(accepted.count(), 1);
        // A server message arriving proves that data flows over the TLS connection.
        server.sendJson({ { "command", 2 }, { "result", 0 }, { "radar_protocol", 1 } });
        QTRY_COMPARE(recorder.count("usedProtocolChanged(1)"), 1);
        return;
    }
    // Refused like an unreachable server: no connection, tried again and again.
    QTRY_VERIFY(recorder.count("notconnected()") >= 3);
    QCOMPARE(recorder.count("connected()"), 0);
    QCOMPARE(accepted.count(), 0);
}

// Runs once before the first test, so that every cleanup can check for recorded warnings.
void TestClientConnection::initTestCase()
{
    ConnectWarnings::install();
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestClientConnection)
#include "tst_clientconnection.moc"
