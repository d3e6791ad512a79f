/*
 * Exercises the radar client's command queue against a fake server reached over a real socket,
 * with a test subclass that records every state report and every get call. Each test gets a fresh
 * server and client from init. It then enqueues commands, sends acknowledgement frames and fires
 * the client's send, time-out and mandatory timers by hand. Finally it compares the recorded
 * (command, state, error) reports and the bytes the server received. The sending helpers wait
 * until the client has taken each server message, so reports can be checked right after a send
 * returns.
 */
#include "connectwarnings.h"
#include "clienttestkit.h"
#include "fakeradarserver.h"
#include "testradarclient.h"

#include <QJsonObject>
#include <QtTest>

using namespace ClientTestKit;
using Report = TestRadarClient::Report;

namespace {

// Commands 12, 13 and 27 also appear in the sendAnyCmdWithNoArgs table below. Here they only serve
// as three queue entries whose bytes and reports can be told apart.
constexpr int kCommandA = 12;
constexpr int kCommandB = 13;
constexpr int kCommandC = 27;
// An acknowledgement with this code makes the client resend after 100 ms without using up an
// attempt. The same value is the error carried by the state-0 report a command gets when the queue
// is cleared.
constexpr int kBusy = 255;
// Each acknowledgement with this code uses one attempt; the fifth rejection turns the command's
// report to state 4.
constexpr int kRejected = 7;
// Matches the seven get calls the client queues when the radar starts working, as listed in
// mandatoryGetsOnWorking.
constexpr int kMandatoryGetCommands = 7;

// The arguments follow the Report field order used by describe: command, state, error.
Report report(int command, int state, int error)
{
    return { command, state, error };
}

// Turns a list into text such as "(12,2,0) (12,3,0)" for failure messages; an empty list gives an
// empty string.
QString describe(const QList<Report> &reports)
{
    QStringList parts;
    for (const Report &r : reports)
        parts << QStringLiteral("(%1,%2,%3)").arg(r.command).arg(r.state).arg(r.error);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Unlike QCOMPARE on two lists, a mismatch prints both whole report lists, so the first differing
// step can be found. Both arguments are evaluated twice.
#define COMPARE_REPORTS(actual, expected)                                                          \
    QVERIFY2((actual) == (expected),                                                               \
             qPrintable(QStringLiteral("got %1, expected %2")                                      \
                                .arg(describe(actual), describe(expected))))

// QtTest runs each private slot in turn with init before it and cleanup after it. A slot ending in
// _data supplies the rows its partner runs once each.
class TestClientQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void doneOnCodeZero();
    void busyRetriesWithoutAttempts();
    void rejectedFiveTimes();
    void timedOutFiveTimes();
    void notConnectedFailsAfterFiveAttempts();
    void playerModeSendsNothing();
    void secondCommandWaitsForTheGap();
    void secondCommandSentByTheRealTimer();
    void ackOnEmptyQueue();
    void lateAckIgnored_data();
    void lateAckIgnored();
    void twoAcksInOneFrame_data();
    void twoAcksInOneFrame();
    void clearingStopsTimers();
    void clearingReportsCancelled();
    void receiverQueuesFromDoneReport();
    void receiverClearsFromProgressReport();
    void receiverClearsFromQueuedReport();
    void receiverQueuesFromQueuedReport();
    void receiverReplacesFromQueuedReport();
    void receiverClearsFromFailedReport();
    void mandatoryGetsOnWorking();
    void mandatoryGetsRemovedWhenAnswered();
    void mandatoryGetsRepeatAfterEmptyQueue();
    void mandatoryGetsInPlayerMode();
    void mandatoryGetsFollowPlayerMode_data();
    void mandatoryGetsFollowPlayerMode();
    void rejectedMandatoryGetsRetryLessOften();
    void mandatoryRetryIntervalComesBack_data();
    void mandatoryRetryIntervalComesBack();
    void requestedCommandsGoAheadOfMandatoryGets_data();
    void requestedCommandsGoAheadOfMandatoryGets();
    void sendAnyCmdWithNoArgs_data();
    void sendAnyCmdWithNoArgs();
    void sendAnySwitchCmd_data();
    void sendAnySwitchCmd();

private:
    // A nonzero reconnectMs lets the client reconnect on its own after the server drops it;
    // mandatoryGetsFollowPlayerMode relies on this.
    void connectClient(int reconnectMs = 0);
    void sendServerState(const QString &url);
    void sendAcks(const QList<int> &codes);
    void makeWorking();
    // Lets the queue run until it is empty, every next attempt sent at once.
    bool runUntilQueueEmpty();
    void rejectEveryCommand();

    // Both are parented to the test object but are deleted in cleanup, so no socket or timer from
    // one test outlives it.
    FakeRadarServer *m_server = nullptr;
    TestRadarClient *m_client = nullptr;
};

void TestClientQueue::init()
{
    // The server must be listening before connectClient hands its address to the client.
    m_server = new FakeRadarServer(this);
    QVERIFY(m_server->listen());
    m_client = new TestRadarClient(this);
}

void TestClientQueue::cleanup()
{
    // Deleting here, rather than leaving both to the parent, tears down connections and timers
    // between tests.
    delete m_client;
    m_client = nullptr;
    delete m_server;
    m_server = nullptr;
    // Checked after the deletions, so a connect warning raised while tearing down still fails the
    // test.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestClientQueue::connectClient(int reconnectMs)
{
    QVERIFY(connectToStandIn(m_client, m_server, reconnectMs));
}

// Sends a server-state message with the given data source and waits until
// the client took it.
void TestClientQueue::sendServerState(const QString &url)
{
    // The spy exists before the message is sent, so even a quick answer is caught by wait().
    QSignalSpy states(m_client, SIGNAL(serverStateChanged(int, QString, QString)));
    m_server->sendJson({ { "command", 1 },
                         { "result", 0 },
                         { "server_state", 5 },
                         { "ktn_server_url", url },
                         { "port_name", "COM1" } });
    // QSignalSpy::wait gives up after five seconds by default and then returns false.
    QVERIFY(states.wait());
}

// Sends one frame holding acknowledgements and waits until the client took it.
void TestClientQueue::sendAcks(const QList<int> &codes)
{
    // The count is taken before sending, so the wait below ends only once this frame has been
    // taken.
    const int frames = m_client->payloads().size();
    m_server->sendBinary(TestRadarClient::ackPayload(codes));
    // QTRY_COMPARE keeps processing events until the counts match or its default time runs out.
    QTRY_COMPARE(m_client->payloads().size(), frames + 1);
}

void TestClientQueue::makeWorking()
{
    // Three frames carrying that state are fed so the debounced state, checked below, settles on
    // working. Reaching working is what queues the mandatory gets in the tests that watch for
    // them.
    m_client->setFrameState(IVexor17Client::RadarWorking);
    for (int i = 0; i < 3; ++i)
        m_client->onServerDataReceived(QByteArray("x"));
    QCOMPARE(m_client->debouncedRadarState(), int(IVexor17Client::RadarWorking));
}

bool TestClientQueue::runUntilQueueEmpty()
{
    // Guards against a queue that never empties; the callers wrap the result in QVERIFY.
    constexpr int kLimitMs = 10000;
    QElapsedTimer elapsed;
    elapsed.start();
    // The client starts the mandatory timer once the queue runs empty, as doneOnCodeZero and
    // timedOutFiveTimes check. So its activity marks the end of a round.
    while (!m_client->mandatoryTimer()->isActive()) {
        if (elapsed.hasExpired(kLimitMs))
            return false;
        // While a command awaits its answer the send timer is idle, and firing it then does
        // nothing; the result is not needed.
        fireTimer(m_client->sendTimer());
        // Returns as soon as the answer comes; the client's own timers end
        // the wait if none does.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The stand-in radar rejects every command it receives with code 7.
void TestClientQueue::rejectEveryCommand()
{
    // Every binary the server receives is answered with one rejection, so each queued get takes
    // all five attempts before failing.
    m_server->setReplier(
            [](const QByteArray &) { return TestRadarClient::ackPayload({ kRejected }); });
}

// Enqueuing on an idle queue sends at once: the queued report (state 1) and the in-progress report
// (state 2) both arrive before enqueueRadarCommand returns. Code 0 then gives state 3, stops the
// 900 ms time-out and leaves nothing to send. The empty queue starts the 2000 ms mandatory timer.
void TestClientQueue::doneOnCodeZero()
{
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 2, 0) }));
    QVERIFY(m_client->timeoutTimer()->isActive());
    QCOMPARE(m_client->timeoutTimer()->interval(), 900);
    QTRY_COMPARE(m_server->receivedBinaries().size(), 1);
    QCOMPARE(m_server->receivedBinaries().first(), TestRadarClient::commandBytes(kCommandA));

    m_client->clearReports();
    sendAcks({ 0 });
    COMPARE_REPORTS(m_client->reports(), QList<Report>({ report(kCommandA, 3, 0) }));
    QVERIFY(!m_client->timeoutTimer()->isActive());
    QVERIFY(!m_client->sendTimer()->isActive());
    QVERIFY(m_client->mandatoryTimer()->isActive());
    QCOMPARE(m_client->mandatoryTimer()->interval(), 2000);
}

// Seven busy answers exceed the five attempts, yet the command still finishes. Each busy answer
// reports (A,2,255) and arms the 100 ms send timer, and each resend reports (A,2,0). The server
// sees the first send plus seven resends: eight binaries.
void TestClientQueue::busyRetriesWithoutAttempts()
{
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    QList<Report> expected{ report(kCommandA, 1, 0), report(kCommandA, 2, 0) };
    // More busy answers than there are attempts: none of them uses one.
    constexpr int kBusyAnswers = 7;
    for (int i = 0; i < kBusyAnswers; ++i) {
        sendAcks({ kBusy });
        expected << report(kCommandA, 2, kBusy);
        QVERIFY(m_client->sendTimer()->isActive());
        QCOMPARE(m_client->sendTimer()->interval(), 100);
        QVERIFY(fireTimer(m_client->sendTimer()));
        expected << report(kCommandA, 2, 0);
    }
    sendAcks({ 0 });
    expected << report(kCommandA, 3, 0);
    COMPARE_REPORTS(m_client->reports(), expected);
    QTRY_COMPARE(m_server->receivedBinaries().size(), kBusyAnswers + 1);
}

// A is sent and B waits behind it. Rejections 1 to 4 report (A,2,7) and a resend, and the fifth
// reports (A,4,7) with no resend: five binaries in all. B is not sent along with the failure
// report; it follows after the usual send gap.
void TestClientQueue::rejectedFiveTimes()
{
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    QList<Report> expected{ report(kCommandA, 1, 0), report(kCommandA, 2, 0),
                            report(kCommandB, 1, 0) };
    for (int attempt = 1; attempt <= 5; ++attempt) {
        sendAcks({ 7 });
        if (attempt < 5) {
            expected << report(kCommandA, 2, 7);
            QVERIFY(fireTimer(m_client->sendTimer()));
            expected << report(kCommandA, 2, 0);
        } else {
            expected << report(kCommandA, 4, 7);
        }
    }
    COMPARE_REPORTS(m_client->reports(), expected);
    QTRY_COMPARE(m_server->receivedBinaries().size(), 5);

    // The next command goes 100 ms later.
    QVERIFY(m_client->sendTimer()->isActive());
    QVERIFY(fireTimer(m_client->sendTimer()));
    QCOMPARE(m_client->reports().last(), report(kCommandB, 2, 0));
    QTRY_COMPARE(m_server->receivedBinaries().size(), 6);
    QCOMPARE(m_server->receivedBinaries().last(), TestRadarClient::commandBytes(kCommandB));
}

// Each fired time-out reports error -7 on A. After the fifth, A fails and the queue is empty, so
// the send timer stays idle and the mandatory timer starts. Each of the five attempts still
// reached the server.
void TestClientQueue::timedOutFiveTimes()
{
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    QList<Report> expected{ report(kCommandA, 1, 0), report(kCommandA, 2, 0) };
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QVERIFY(fireTimer(m_client->timeoutTimer()));
        if (attempt < 5) {
            expected << report(kCommandA, 2, -7);
            QVERIFY(fireTimer(m_client->sendTimer()));
            expected << report(kCommandA, 2, 0);
        } else {
            expected << report(kCommandA, 4, -7);
        }
    }
    COMPARE_REPORTS(m_client->reports(), expected);
    QVERIFY(!m_client->sendTimer()->isActive());
    QVERIFY(m_client->mandatoryTimer()->isActive());
    QTRY_COMPARE(m_server->receivedBinaries().size(), 5);
}

// The first attempt happens inside enqueueRadarCommand and fails at once with -3. The loop fires
// the send timer for attempts 2 to 5, and only the fifth reports state 4. No time-out is ever
// armed, since nothing left the client.
void TestClientQueue::notConnectedFailsAfterFiveAttempts()
{
    // A client that never connected: every attempt fails at once.
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    QList<Report> expected{ report(kCommandA, 1, 0), report(kCommandA, 2, -3) };
    for (int attempt = 2; attempt <= 5; ++attempt) {
        QVERIFY(fireTimer(m_client->sendTimer()));
        expected << report(kCommandA, attempt < 5 ? 2 : 4, -3);
    }
    COMPARE_REPORTS(m_client->reports(), expected);
    QVERIFY(!m_client->sendTimer()->isActive());
    QVERIFY(!m_client->timeoutTimer()->isActive());
    QVERIFY(m_server->receivedBinaries().isEmpty());
}

// A server state whose URL is "FILE" puts the client in player mode. From then on, commands fail
// as if unconnected: the same -3 sequence as above, ending in state 4.
void TestClientQueue::playerModeSendsNothing()
{
    connectClient();
    sendServerState(QStringLiteral("FILE"));
    QVERIFY(m_client->isPlayerMode());

    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    for (int attempt = 2; attempt <= 5; ++attempt)
        QVERIFY(fireTimer(m_client->sendTimer()));
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 2, -3),
                                    report(kCommandA, 2, -3), report(kCommandA, 2, -3),
                                    report(kCommandA, 2, -3), report(kCommandA, 4, -3) }));
    // A round trip proves nothing binary is on its way.
    m_client->switchServerDataRecording(true);
    QTRY_COMPARE(m_server->receivedTexts().size(), 1);
    QVERIFY(m_server->receivedBinaries().isEmpty());
}

// After A is done, B is not sent in the same step. The send timer holds it for 100 ms, and the
// server still has one binary until the timer is fired.
void TestClientQueue::secondCommandWaitsForTheGap()
{
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 2, 0),
                                    report(kCommandB, 1, 0) }));
    sendAcks({ 0 });
    QCOMPARE(m_client->reports().last(), report(kCommandA, 3, 0));
    QVERIFY(m_client->sendTimer()->isActive());
    QCOMPARE(m_client->sendTimer()->interval(), 100);
    QCOMPARE(m_server->receivedBinaries().size(), 1);

    QVERIFY(fireTimer(m_client->sendTimer()));
    QCOMPARE(m_client->reports().last(), report(kCommandB, 2, 0));
    QTRY_COMPARE(m_server->receivedBinaries().size(), 2);
    QCOMPARE(m_server->receivedBinaries().at(1), TestRadarClient::commandBytes(kCommandB));
}

// No timer is fired here: the second QTRY_COMPARE waits while the client's own 100 ms send timer
// sends B. B's queued report lands between A's in-progress and done reports because B was enqueued
// while A was in flight.
void TestClientQueue::secondCommandSentByTheRealTimer()
{
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    QTRY_COMPARE(m_server->receivedBinaries().size(), 1);
    sendAcks({ 0 });
    QTRY_COMPARE(m_server->receivedBinaries().size(), 2);
    sendAcks({ 0 });
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 2, 0),
                                    report(kCommandB, 1, 0), report(kCommandA, 3, 0),
                                    report(kCommandB, 2, 0), report(kCommandB, 3, 0) }));
}

// With nothing in flight, a frame of three codes (done, rejected, busy) is ignored whole: no
// report and no timer.
void TestClientQueue::ackOnEmptyQueue()
{
    connectClient();
    sendAcks({ 0, 7, kBusy });
    QVERIFY(m_client->reports().isEmpty());
    QVERIFY(!m_client->timeoutTimer()->isActive());
    QVERIFY(!m_client->sendTimer()->isActive());
}

// One row per kind of answer: done, rejected and busy each arrive in the window after a time-out.
void TestClientQueue::lateAckIgnored_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("done") << 0;
    QTest::newRow("rejected") << 7;
    QTest::newRow("busy") << kBusy;
}

// After the time-out, A waits on the send timer. The answer sent in that window must leave A's
// attempt count and state alone, or the final reports would differ.
void TestClientQueue::lateAckIgnored()
{
    QFETCH(int, code);
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    QVERIFY(fireTimer(m_client->timeoutTimer()));
    QCOMPARE(m_client->reports().last(), report(kCommandA, 2, -7));
    // An answer between the time-out and the next send cannot be told from
    // a stray one: it changes nothing.
    m_client->clearReports();
    sendAcks({ code });
    QVERIFY(m_client->reports().isEmpty());
    QVERIFY(m_client->sendTimer()->isActive());
    QVERIFY(!m_client->timeoutTimer()->isActive());

    // The next send is in flight again; its answer counts.
    QVERIFY(fireTimer(m_client->sendTimer()));
    sendAcks({ 0 });
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 2, 0), report(kCommandA, 3, 0) }));
    QTRY_COMPARE(m_server->receivedBinaries().size(), 2);
}

// The "done, then rejections" row carries five rejections, as many as the attempts. If they
// counted against B, B would fail before it was ever sent.
void TestClientQueue::twoAcksInOneFrame_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("done twice") << QList<int>{ 0, 0 };
    QTest::newRow("done, then rejections") << QList<int>{ 0, 7, 7, 7, 7, 7 };
    QTest::newRow("done, then busy") << QList<int>{ 0, kBusy };
}

// Clearing the reports after enqueueing leaves only what the acknowledgement frame produces.
void TestClientQueue::twoAcksInOneFrame()
{
    QFETCH(QList<int>, codes);
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    m_client->clearReports();
    // The further acknowledgements find B, which has not been sent yet.
    sendAcks(codes);
    COMPARE_REPORTS(m_client->reports(), QList<Report>({ report(kCommandA, 3, 0) }));
    QVERIFY(m_client->sendTimer()->isActive());
    QVERIFY(fireTimer(m_client->sendTimer()));
    QCOMPARE(m_client->reports().last(), report(kCommandB, 2, 0));
    QTRY_COMPARE(m_server->receivedBinaries().size(), 2);
    sendAcks({ 0 });
    QCOMPARE(m_client->reports().last(), report(kCommandB, 3, 0));
}

// Clearing while A waits for its resend stops both timers, so A is never sent again. B then goes
// out at once with a time-out of its own, making two binaries: A's first attempt and B.
void TestClientQueue::clearingStopsTimers()
{
    connectClient();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    QVERIFY(fireTimer(m_client->timeoutTimer()));
    QVERIFY(m_client->sendTimer()->isActive());
    m_client->clearRadarCommandQueue();
    QVERIFY(!m_client->sendTimer()->isActive());
    QVERIFY(!m_client->timeoutTimer()->isActive());

    // A command queued afterwards goes out once, at once, and its time-out
    // is its own.
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    QVERIFY(m_client->timeoutTimer()->isActive());
    QVERIFY(!m_client->sendTimer()->isActive());
    QTRY_COMPARE(m_server->receivedBinaries().size(), 2);
    QCOMPARE(m_server->receivedBinaries().last(), TestRadarClient::commandBytes(kCommandB));
}

// Not connected: A's first attempt has already failed with -3 and waits on the send timer, so
// clearing cancels A as well as B and C. Each gets state 0 with error kBusy, in queue order. A
// second clear on the empty queue reports nothing, and the send timer is left idle.
void TestClientQueue::clearingReportsCancelled()
{
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    m_client->enqueueRadarCommand(kCommandC, TestRadarClient::commandBytes(kCommandC));
    m_client->clearReports();
    m_client->clearRadarCommandQueue();
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 0, kBusy), report(kCommandB, 0, kBusy),
                                    report(kCommandC, 0, kBusy) }));
    m_client->clearReports();
    m_client->clearRadarCommandQueue();
    QVERIFY(m_client->reports().isEmpty());
    QVERIFY(!fireTimer(m_client->sendTimer()));
}

// The context object scopes the connection to this test: it disconnects when context goes out of
// scope. The receiver enqueues C from inside A's done report.
void TestClientQueue::receiverQueuesFromDoneReport()
{
    connectClient();
    QObject context;
    connect(m_client, &IVexor17Client::radarCommandStateChanged, &context,
            [this](int command, int state, int) {
                if (command == kCommandA && state == IVexor17Client::CommandDone)
                    m_client->enqueueRadarCommand(kCommandC,
                                                  TestRadarClient::commandBytes(kCommandC));
            });
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    sendAcks({ 0 });
    // C found an empty queue: it went out at once, and only once.
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 2, 0),
                                    report(kCommandA, 3, 0), report(kCommandC, 1, 0),
                                    report(kCommandC, 2, 0) }));
    // C was sent from within the report, so no send-timer gap is pending, and its own time-out
    // runs.
    QVERIFY(!m_client->sendTimer()->isActive());
    QVERIFY(m_client->timeoutTimer()->isActive());
    QTRY_COMPARE(m_server->receivedBinaries().size(), 2);
    sendAcks({ 0 });
    QCOMPARE(m_client->reports().last(), report(kCommandC, 3, 0));
    // C's acknowledgement adds no further binary, showing C was sent exactly once.
    QCOMPARE(m_server->receivedBinaries().size(), 2);
}

// The receiver clears when it sees the rejection report (state 2, error 7). A and B are both
// cancelled after it, and no resend or time-out is left behind.
void TestClientQueue::receiverClearsFromProgressReport()
{
    connectClient();
    QObject context;
    connect(m_client, &IVexor17Client::radarCommandStateChanged, &context,
            [this](int, int state, int error) {
                if (state == IVexor17Client::CommandInProgress && error == 7)
                    m_client->clearRadarCommandQueue();
            });
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    sendAcks({ 7 });
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 2, 0),
                                    report(kCommandB, 1, 0), report(kCommandA, 2, 7),
                                    report(kCommandA, 0, kBusy), report(kCommandB, 0, kBusy) }));
    QVERIFY(!m_client->sendTimer()->isActive());
    QVERIFY(!m_client->timeoutTimer()->isActive());
}

// Clearing inside A's queued report cancels A before it is sent, so no time-out starts. The
// recording switch round trip confirms no binary was sent.
void TestClientQueue::receiverClearsFromQueuedReport()
{
    connectClient();
    QObject context;
    connect(m_client, &IVexor17Client::radarCommandStateChanged, &context,
            [this](int, int state, int) {
                if (state == IVexor17Client::CommandQueued)
                    m_client->clearRadarCommandQueue();
            });
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 0, kBusy) }));
    QVERIFY(!m_client->timeoutTimer()->isActive());
    m_client->switchServerDataRecording(false);
    QTRY_COMPARE(m_server->receivedTexts().size(), 1);
    QVERIFY(m_server->receivedBinaries().isEmpty());
}

// B's queued report comes before A's in-progress report because B is enqueued inside A's queued
// report. A still goes out first and alone.
void TestClientQueue::receiverQueuesFromQueuedReport()
{
    connectClient();
    bool queuedMore = false;
    QObject context;
    connect(m_client, &IVexor17Client::radarCommandStateChanged, &context,
            [this, &queuedMore](int command, int state, int) {
                if (command == kCommandA && state == IVexor17Client::CommandQueued && !queuedMore) {
                    queuedMore = true;
                    m_client->enqueueRadarCommand(kCommandB,
                                                  TestRadarClient::commandBytes(kCommandB));
                }
            });
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandB, 1, 0),
                                    report(kCommandA, 2, 0) }));
    QTRY_COMPARE(m_server->receivedBinaries().size(), 1);
    QCOMPARE(m_server->receivedBinaries().first(), TestRadarClient::commandBytes(kCommandA));
}

// The receiver cancels A and enqueues B from inside A's queued report, so B is sent from within
// that report before the outer enqueue returns.
void TestClientQueue::receiverReplacesFromQueuedReport()
{
    connectClient();
    QObject context;
    connect(m_client, &IVexor17Client::radarCommandStateChanged, &context,
            [this](int command, int state, int) {
                if (command == kCommandA && state == IVexor17Client::CommandQueued) {
                    m_client->clearRadarCommandQueue();
                    m_client->enqueueRadarCommand(kCommandB,
                                                  TestRadarClient::commandBytes(kCommandB));
                }
            });
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    // B went out from inside the report; it must not go out a second time.
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 0, kBusy),
                                    report(kCommandB, 1, 0), report(kCommandB, 2, 0) }));
    QTRY_COMPARE(m_server->receivedBinaries().size(), 1);
    // The text round trip ensures any second copy of B would already have reached the server
    // before the binaries are compared.
    m_client->switchServerDataRecording(true);
    QTRY_COMPARE(m_server->receivedTexts().size(), 1);
    QCOMPARE(m_server->receivedBinaries(),
             QList<QByteArray>({ TestRadarClient::commandBytes(kCommandB) }));
}

// Enqueuing A with a third argument of 1 makes a single answer of 9 fail it outright (state 4)
// instead of retrying. The receiver then clears on that failure report.
void TestClientQueue::receiverClearsFromFailedReport()
{
    connectClient();
    QObject context;
    connect(m_client, &IVexor17Client::radarCommandStateChanged, &context,
            [this](int, int state, int) {
                if (state == IVexor17Client::CommandFailed)
                    m_client->clearRadarCommandQueue();
            });
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA), 1);
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    m_client->enqueueRadarCommand(kCommandC, TestRadarClient::commandBytes(kCommandC));
    sendAcks({ 9 });
    // A has left the queue before its failure is reported: it is not
    // cancelled as well, and B and C are.
    COMPARE_REPORTS(m_client->reports(),
                    QList<Report>({ report(kCommandA, 1, 0), report(kCommandA, 2, 0),
                                    report(kCommandB, 1, 0), report(kCommandC, 1, 0),
                                    report(kCommandA, 4, 9), report(kCommandB, 0, kBusy),
                                    report(kCommandC, 0, kBusy) }));
    QVERIFY(!m_client->sendTimer()->isActive());
    // fireTimer returning false shows the time-out is idle as well after the clear.
    QVERIFY(!fireTimer(m_client->timeoutTimer()));
}

// The receiver copies the calls made so far when the state change is signalled. So the log shows
// all seven gets were queued, in this order, before radarStateChanged reported the working state
// (logged as 2).
void TestClientQueue::mandatoryGetsOnWorking()
{
    QStringList log;
    QObject context;
    connect(m_client, &IVexor17Client::radarStateChanged, &context, [this, &log](int state) {
        log = m_client->calls();
        log << QStringLiteral("state %1").arg(state);
    });
    makeWorking();
    QCOMPARE(log,
             QStringList({ "GetHardwareInfo()", "GetFirmwareInfo()", "GetTransmitterState()",
                           "GetImitatorMode()", "GetObjectsMode()", "GetFakeObjectsMode()",
                           "GetPosition()", "state 2" }));
}

// CmdGetHeight is not among the seven, so removing it changes nothing. Re-queuing then calls only
// the five gets still listed.
void TestClientQueue::mandatoryGetsRemovedWhenAnswered()
{
    makeWorking();
    m_client->clearCalls();
    m_client->removeMandatoryGetCommand(IVexor17Client::CmdGetHardwareInfo);
    m_client->removeMandatoryGetCommand(IVexor17Client::CmdGetImitatorMode);
    m_client->removeMandatoryGetCommand(IVexor17Client::CmdGetHeight);
    m_client->doQueueMandatoryRadarGetCommands(false);
    QCOMPARE(m_client->calls(),
             QStringList({ "GetFirmwareInfo()", "GetTransmitterState()", "GetObjectsMode()",
                           "GetFakeObjectsMode()", "GetPosition()" }));

    m_client->clearCalls();
    // Of these five numbers, only one removes a remaining get: GetPosition() is the only call that
    // disappears.
    for (int command : { 17, 19, 21, 23, 25 })
        m_client->removeMandatoryGetCommand(command);
    m_client->doQueueMandatoryRadarGetCommands(false);
    QCOMPARE(m_client->calls(),
             QStringList({ "GetFirmwareInfo()", "GetTransmitterState()", "GetObjectsMode()",
                           "GetFakeObjectsMode()" }));
}

// Without a connection each of the seven gets fails five times. The loop fires the send timer
// until it stays idle, and the empty queue then arms the mandatory timer. Firing it queues all
// seven again, starting with GetHardwareInfo().
void TestClientQueue::mandatoryGetsRepeatAfterEmptyQueue()
{
    makeWorking();
    QVERIFY(!m_client->mandatoryTimer()->isActive());
    // Not connected: all seven commands fail, five attempts each.
    while (fireTimer(m_client->sendTimer())) { }
    QVERIFY(m_client->mandatoryTimer()->isActive());
    m_client->clearCalls();
    QVERIFY(fireTimer(m_client->mandatoryTimer()));
    QCOMPARE(m_client->calls().size(), 7);
    QCOMPARE(m_client->calls().first(), QStringLiteral("GetHardwareInfo()"));

    // Going offline forgets them and stops the timer.
    m_client->doMarkRadarOffline();
    QVERIFY(!m_client->mandatoryTimer()->isActive());
    m_client->clearCalls();
    m_client->doQueueMandatoryRadarGetCommands(false);
    QVERIFY(m_client->calls().isEmpty());
}

// In player mode, reaching working is still signalled once, but no get is called and no command
// report appears.
void TestClientQueue::mandatoryGetsInPlayerMode()
{
    connectClient();
    sendServerState(QStringLiteral("FILE"));
    QVERIFY(m_client->isPlayerMode());
    QSignalSpy states(m_client, SIGNAL(radarStateChanged(int)));
    makeWorking();
    QCOMPARE(states.count(), 1);
    QVERIFY(m_client->calls().isEmpty());
    QVERIFY(m_client->reports().isEmpty());
}

void TestClientQueue::mandatoryGetsFollowPlayerMode_data()
{
    // The rows cover a server-state message ending player mode with the radar working and not
    // working, and a fresh connection ending it with the radar working.
    QTest::addColumn<bool>("byNewConnection"); // else by a server-state message
    QTest::addColumn<bool>("working"); // the radar works when it ends
    QTest::newRow("server state, working") << false << true;
    QTest::newRow("server state, not working") << false << false;
    QTest::newRow("new connection, working") << true << true;
}

// The client first queues all seven gets and lets them fail so the mandatory timer runs. Entering
// player mode must forget them and stop that timer. Leaving player mode must queue them afresh
// only if the radar is working.
void TestClientQueue::mandatoryGetsFollowPlayerMode()
{
    QFETCH(bool, byNewConnection);
    QFETCH(bool, working);
    const QStringList allGets{ "GetHardwareInfo()", "GetFirmwareInfo()", "GetTransmitterState()",
                               "GetImitatorMode()", "GetObjectsMode()",  "GetFakeObjectsMode()",
                               "GetPosition()" };
    constexpr int kShortReconnectMs = 50;
    // With 50 ms the client reconnects by itself after dropClients below. With 0, which the other
    // rows use, no reconnect is needed.
    connectClient(byNewConnection ? kShortReconnectMs : 0);
    makeWorking();
    QCOMPARE(m_client->calls(), allGets);
    // The radar answers none of the gets: every one fails, and the timer
    // that queues them again runs.
    while (fireTimer(m_client->timeoutTimer()) || fireTimer(m_client->sendTimer())) { }
    QVERIFY(m_client->mandatoryTimer()->isActive());

    // Player mode: a recorded file answers no get, so they are forgotten.
    sendServerState(QStringLiteral("FILE"));
    QVERIFY(m_client->isPlayerMode());
    QVERIFY(!m_client->mandatoryTimer()->isActive());
    m_client->clearCalls();
    m_client->doQueueMandatoryRadarGetCommands(false);
    QVERIFY(m_client->calls().isEmpty());

    // Player mode ends: a working radar gets them afresh.
    if (working)
        m_client->onServerDataReceived(QByteArray("x"));
    else
        m_client->doMarkRadarOffline();
    // The spy is made after player mode began, so a count of 1 means exactly one change: the
    // leaving.
    QSignalSpy player(m_client, SIGNAL(playerModeChanged(bool)));
    if (byNewConnection) {
        QSignalSpy connected(m_client, SIGNAL(connected()));
        m_server->dropClients();
        QVERIFY(connected.wait());
    } else {
        sendServerState(QStringLiteral("ws://192.168.0.7:5000"));
    }
    QVERIFY(!m_client->isPlayerMode());
    QCOMPARE(player.count(), 1);
    QCOMPARE(m_client->calls(), working ? allGets : QStringList());
}

// Rounds run at 2000, 4000, 8000, 16000, 32000 ms, then stay at the 60000 cap. The initial round
// from makeWorking plus seven fired rounds make eight rounds in all. That gives 8 × 7 gets × 5
// attempts = 280 binaries.
void TestClientQueue::rejectedMandatoryGetsRetryLessOften()
{
    connectClient();
    rejectEveryCommand();
    makeWorking();
    // Each round is rejected whole; the next one comes twice as late, up to a minute.
    for (int interval : { 2000, 4000, 8000, 16000, 32000, 60000, 60000 }) {
        QVERIFY(runUntilQueueEmpty());
        QCOMPARE(m_client->mandatoryTimer()->interval(), interval);
        m_client->clearCalls();
        QVERIFY(fireTimer(m_client->mandatoryTimer()));
        QCOMPARE(m_client->calls().size(), kMandatoryGetCommands);
    }
    // Every attempt reached the radar: five for each get of each round.
    QVERIFY(runUntilQueueEmpty());
    QCOMPARE(m_server->receivedBinaries().size(),
             8 * kMandatoryGetCommands * IVexor17Client::kDefaultAttempts);
}

void TestClientQueue::mandatoryRetryIntervalComesBack_data()
{
    // The rows reset the interval either through an answer to one of the gets or through the radar
    // going busy and then working again.
    QTest::addColumn<bool>("byAnswer"); // else by the radar starting to work anew
    QTest::newRow("an answer") << true;
    QTest::newRow("the radar working anew") << false;
}

// Four fully rejected rounds (the initial one plus three fired ones) double the interval 2000 →
// 4000 → 8000 → 16000.
void TestClientQueue::mandatoryRetryIntervalComesBack()
{
    QFETCH(bool, byAnswer);
    connectClient();
    rejectEveryCommand();
    makeWorking();
    for (int round = 0; round < 3; ++round) {
        QVERIFY(runUntilQueueEmpty());
        QVERIFY(fireTimer(m_client->mandatoryTimer()));
    }
    QVERIFY(runUntilQueueEmpty());
    QCOMPARE(m_client->mandatoryTimer()->interval(), 16000);

    if (byAnswer) {
        // An answer that is not among them changes nothing.
        m_client->removeMandatoryGetCommand(IVexor17Client::CmdGetFrequencyIndex);
        QCOMPARE(m_client->mandatoryTimer()->interval(), 16000);
        m_client->removeMandatoryGetCommand(IVexor17Client::CmdGetFirmwareInfo);
    } else {
        // Three busy frames move the debounced state off working, so makeWorking then counts as
        // the radar starting anew.
        m_client->setFrameState(IVexor17Client::RadarBusy);
        for (int i = 0; i < 3; ++i)
            m_client->onServerDataReceived(QByteArray("x"));
        makeWorking();
    }
    // Back at 2000 ms: the reset round still ends at 2000, and only the next rejected round
    // doubles it to 4000.
    QCOMPARE(m_client->mandatoryTimer()->interval(), 2000);
    QVERIFY(runUntilQueueEmpty());
    QCOMPARE(m_client->mandatoryTimer()->interval(), 2000);
    QVERIFY(fireTimer(m_client->mandatoryTimer()));
    QVERIFY(runUntilQueueEmpty());
    QCOMPARE(m_client->mandatoryTimer()->interval(), 4000);
}

void TestClientQueue::requestedCommandsGoAheadOfMandatoryGets_data()
{
    // In one row the get is still awaiting its answer; in the other it has been rejected and waits
    // on the send timer.
    QTest::addColumn<bool>("inFlight"); // else the get waits for its next attempt
    QTest::newRow("mandatory get in flight") << true;
    QTest::newRow("mandatory get waiting for its next attempt") << false;
}

// A and B, enqueued while GetHardwareInfo is in flight or waiting to retry, are sent before the
// get's next attempt. Only one command is ever in flight.
void TestClientQueue::requestedCommandsGoAheadOfMandatoryGets()
{
    QFETCH(bool, inFlight);
    connectClient();
    makeWorking();
    const QByteArray hardwareInfo =
            TestRadarClient::commandBytes(IVexor17Client::CmdGetHardwareInfo);
    QTRY_COMPARE(m_server->receivedBinaries(), QList<QByteArray>{ hardwareInfo });
    if (!inFlight) {
        // The rejection uses one of the get's attempts and arms the send timer; its report is
        // cleared below, so it is missing from the expected list in this row.
        sendAcks({ kRejected });
        QVERIFY(m_client->sendTimer()->isActive());
    }

    m_client->clearReports();
    m_client->enqueueRadarCommand(kCommandA, TestRadarClient::commandBytes(kCommandA));
    m_client->enqueueRadarCommand(kCommandB, TestRadarClient::commandBytes(kCommandB));
    // Still one command in flight at a time.
    QCOMPARE(m_client->timeoutTimer()->isActive(), inFlight);
    if (inFlight)
        sendAcks({ kRejected });
    // Three sends follow: A, then B, then the get's next attempt. The server's four binaries are
    // the get, A, B and the get again.
    QVERIFY(fireTimer(m_client->sendTimer()));
    sendAcks({ 0 });
    QVERIFY(fireTimer(m_client->sendTimer()));
    sendAcks({ 0 });
    QVERIFY(fireTimer(m_client->sendTimer()));

    // A and B went out next, in their order; the get goes on with its attempts after them.
    QTRY_COMPARE(m_server->receivedBinaries().size(), 4);
    QCOMPARE(m_server->receivedBinaries(),
             QList<QByteArray>({ hardwareInfo, TestRadarClient::commandBytes(kCommandA),
                                 TestRadarClient::commandBytes(kCommandB), hardwareInfo }));
    QList<Report> expected{ report(kCommandA, 1, 0), report(kCommandB, 1, 0) };
    // Only in the in-flight row is the get's rejection reported after the report clear.
    if (inFlight)
        expected << report(IVexor17Client::CmdGetHardwareInfo, 2, kRejected);
    expected << report(kCommandA, 2, 0) << report(kCommandA, 3, 0) << report(kCommandB, 2, 0)
             << report(kCommandB, 3, 0) << report(IVexor17Client::CmdGetHardwareInfo, 2, 0);
    COMPARE_REPORTS(m_client->reports(), expected);
}

// Rows with an empty call are numbers for which sendAnyCmdWithNoArgs must call nothing. Each row
// is named after its number, negative and out-of-table values included.
void TestClientQueue::sendAnyCmdWithNoArgs_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("call");
    const QList<QPair<int, QString>> table = { { 1, "GetHardwareInfo()" },
                                               { 2, "GetFirmwareInfo()" },
                                               { 3, "SelfDiagnostics()" },
                                               { 5, "GetTransmitterState()" },
                                               { 7, "GetImitatorMode()" },
                                               { 9, "GetObjectsMode()" },
                                               { 11, "GetFakeObjectsMode()" },
                                               { 12, "SaveToFlash()" },
                                               { 13, "Restart()" },
                                               { 27, "GetRadarSensitivity()" },
                                               { 29, "GetFrequencyIndex()" },
                                               { 31, "GetPolygonUsage()" },
                                               { 38, "ReinitPolygons()" },
                                               { 41, "GetLanesTotalCount()" },
                                               { 43, "GetLanesFoundCount()" },
                                               { 44, "GetLanesState()" },
                                               { 49, "GetCalibrationCommand()" },
                                               { 50, "GetCalibrationState()" },
                                               { 54, "ResetCalibrationParams()" },
                                               { 55, "ApplyCalibrationParams()" },
                                               { 0, QString() },
                                               { 4, QString() },
                                               { 15, QString() },
                                               { 57, QString() },
                                               { 103, QString() },
                                               { -1, QString() } };
    for (const auto &row : table)
        QTest::newRow(qPrintable(QString::number(row.first))) << row.first << row.second;
}

// calls() records each get or set the client makes; an empty call in the row means the list must
// stay empty.
void TestClientQueue::sendAnyCmdWithNoArgs()
{
    QFETCH(int, command);
    QFETCH(QString, call);
    m_client->sendAnyCmdWithNoArgs(command);
    QCOMPARE(m_client->calls(), call.isEmpty() ? QStringList() : QStringList(call));
}

// Boolean setters get true for any nonzero mode (2 and 255 both give true) and false for 0. Other
// commands pass the mode through as a number, so 0x81 appears as 129. A command that is not a
// switch, such as 5, or one not known at all calls nothing.
void TestClientQueue::sendAnySwitchCmd_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("call");
    QTest::newRow("transmitter on by 2") << 4 << 2 << "SetTransmitterState(true)";
    QTest::newRow("transmitter off") << 4 << 0 << "SetTransmitterState(false)";
    QTest::newRow("imitator 6") << 6 << 6 << "SetImitatorMode(6)";
    QTest::newRow("objects 2") << 8 << 2 << "SetObjectsMode(2)";
    QTest::newRow("demo objects by 255") << 10 << 255 << "SetFakeObjectsMode(true)";
    QTest::newRow("demo objects off") << 10 << 0 << "SetFakeObjectsMode(false)";
    QTest::newRow("polygon usage") << 30 << 0x81 << "SetPolygonUsage(129)";
    QTest::newRow("reset statistics") << 39 << 0xFF << "ResetPolygonStats(255)";
    QTest::newRow("a get") << 5 << 1 << QString();
    QTest::newRow("unknown") << 100 << 1 << QString();
}

void TestClientQueue::sendAnySwitchCmd()
{
    QFETCH(int, command);
    QFETCH(int, mode);
    QFETCH(QString, call);
    // Every mode in the table fits 0–255, so the uchar conversion keeps its value.
    m_client->sendAnySwitchCmd(command, uchar(mode));
    QCOMPARE(m_client->calls(), call.isEmpty() ? QStringList() : QStringList(call));
}

// Installed once before the first test so cleanup can check warnings from every test.
void TestClientQueue::initTestCase()
{
    ConnectWarnings::install();
}

// QTEST_GUILESS_MAIN gives a QCoreApplication, enough for sockets and timers. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestClientQueue)
#include "tst_clientqueue.moc"
