// The main window with the objects table and the device commands panel:
// their places, the requests of the panel through the client to the
// stand-in server, the self-diagnosis report, the objects mode and frames
// reaching the table, and player-mode routing to the local displays.

#include "connectwarnings.h"
#include "mainwindow.h"

#include "canmessage.h"
#include "fakeradarserver.h"
#include "ivexor17client.h"
#include "modalanswerer.h"
#include "objectpalettes.h"
#include "objectstablewidget.h"
#include "sendcommandswidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");

// Writes a profile file with one profile, named "Device", which "current_id" 0 selects. Control
// ids 0 to 14 are all expanded, and only ids 0 to 9 are visible. The given URL becomes the radar
// server address; an empty URL leaves the window with no server. Returns false if the file cannot
// be opened or nothing is written.
bool writeProfileFile(const QString &url, int protocol = 0)
{
    QJsonObject controls;
    for (int id = 0; id <= 14; ++id) {
        const bool visible = id <= 9;
        controls.insert(QString::number(id),
                        QJsonObject{ { QStringLiteral("visible"), visible },
                                     { QStringLiteral("collapsed"), false } });
    }
    const QJsonObject profile{
        { QStringLiteral("name"), QStringLiteral("Device") },
        { QStringLiteral("connection"),
          QJsonObject{ { QStringLiteral("radar_protocol"), protocol },
                       { QStringLiteral("protocol_forcing"), false },
                       { QStringLiteral("radar_server_url"), url } } },
        { QStringLiteral("view"), QJsonObject{ { QStringLiteral("controls"), controls } } },
    };
    // The relative name resolves against the current directory, which init() has pointed at the
    // test's temporary directory.
    QFile file(kProfileFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QJsonObject root{ { QStringLiteral("current_id"), 0 },
                            { QStringLiteral("profiles"), QJsonArray{ profile } } };
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// Builds one 11-byte record: three fixed header bytes, then eight copies of the cycle value. For
// example, cycle 3 gives eight 0x03 bytes. char(cycle) keeps only the low 8 bits.
QByteArray cycleRecord(int cycle)
{
    QByteArray record;
    record.append(char(0x06)).append(char(0x01)).append(char(8)).append(QByteArray(8, char(cycle)));
    return record;
}

// Frames whose one CAN record is a new measurement-cycle number (type T id
// 0x601): the radar counts as working once three agree.
void makeRadarWork(FakeRadarServer &server, IVexor17Client *client)
{
    // Each frame is awaited before the next one is sent, so after the loop the client has started
    // at least four frames in order.
    QSignalSpy frames(client, SIGNAL(frameStarted()));
    constexpr int kFrames = 4;
    for (int cycle = 1; cycle <= kFrames; ++cycle) {
        server.sendBinary(cycleRecord(cycle));
        QTRY_VERIFY(frames.count() >= cycle);
    }
}

// Makes the stand-in server acknowledge every command record as done (type T
// acknowledgement id 0x4F0, code 0) in a frame that keeps the radar working,
// so that the client's queue moves on.
void acknowledgeEverything(FakeRadarServer &server)
{
    // The counter sits in a shared pointer so the lambda's copy keeps it alive after this function
    // returns. It starts at 100, so the replies carry cycles 101, 102 and so on, each new to the
    // client.
    auto cycle = std::make_shared<int>(100);
    // Using the server as the context object ends the connection when the server is destroyed, so
    // the reference capture of the server cannot outlive it.
    QObject::connect(&server, &FakeRadarServer::binaryReceived, &server, [&server, cycle]() {
        server.sendBinary(QByteArray::fromHex("04f00000") + cycleRecord(++*cycle));
    });
}

// Returns bits 31 to 24 of the record's word, or -1 when the message does not parse as a CAN
// record. The self-diagnosis test compares this value with kSelfDiagnosticsAction.
int sentAction(const QByteArray &message)
{
    const auto record =
            CanMessage::parse(reinterpret_cast<const uchar *>(message.constData()), message.size());
    return record ? int(CanMessage::bits(record->word(), 31, 24)) : -1;
}

// Walks the menu bar one title at a time, then looks for an action with the given text in the last
// menu reached. Titles and text must match exactly, including '&' mnemonics. If two menus at one
// level share a title, the later one is used. If any title is missing, the result is nullptr.
QAction *findAction(QMenuBar *bar, const QStringList &path, const QString &text)
{
    QList<QAction *> actions = bar->actions();
    for (const QString &title : path) {
        QMenu *menu = nullptr;
        for (QAction *action : qAsConst(actions)) {
            if (action->menu() && action->text() == title)
                menu = action->menu();
        }
        if (!menu)
            return nullptr;
        actions = menu->actions();
    }
    for (QAction *action : qAsConst(actions)) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Reads each row's id from the text in column 0, so each row is expected to have an item there.
QList<int> rowIds(QTableWidget *table)
{
    QList<int> ids;
    for (int row = 0; row < table->rowCount(); ++row)
        ids.append(table->item(row, 0)->text().toInt());
    return ids;
}

constexpr int kSelfDiagnosticsAction = 150;

} // namespace

class TestMainWindowDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelsStandInTheirBoxes();
    void selfDiagnosisRequestedAndReported();
    void selfDiagnosisResultWithoutRequestShowsNothing();
    void secondResultWhileReportOpenShowsNothing();
    void requestArmsWaitBeforeQueueing();
    void objectsModeFromClientReachesTableAndPanel();
    void framesFillTheTable();
    void playerModeRoutesChoicesToDisplays();

private:
    // Each test gets a fresh temporary directory, so the profile files that tests write never mix.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The directory the process started in, restored in cleanup() before the temporary directory
    // is removed.
    QString m_startDir;
};

void TestMainWindowDevice::initTestCase()
{
    // Installed once for the whole run; init() and cleanup() only clear and check what it records.
    ConnectWarnings::install();
    m_startDir = QDir::currentPath();
}

void TestMainWindowDevice::init()
{
    // Drops warnings from earlier tests, so cleanup() judges only this test.
    ConnectWarnings::recorded().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestMainWindowDevice::cleanup()
{
    // Runs pending deleteLater() deletions now, so any connection warnings they raise are recorded
    // before the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves the temporary directory before m_dir.reset() removes it.
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestMainWindowDevice::panelsStandInTheirBoxes()
{
    // With no server URL the window makes no connection, so failedConnections() must stay 0 and
    // both boxes stay disabled.
    QVERIFY(writeProfileFile(QString()));
    MainWindow window(nullptr);
    QCOMPARE(window.failedConnections(), 0);

    auto *table = window.findChild<ObjectsTableWidget *>(QStringLiteral("objectsTableWidget"));
    auto *tableBox = window.findChild<QGroupBox *>(QStringLiteral("objectsTableBox"));
    QVERIFY(table && tableBox);
    QCOMPARE(table->groupBox(), tableBox);
    QCOMPARE(
            tableBox->findChild<QLayout *>(QStringLiteral("objectsTableBoxLayout"))->indexOf(table),
            0);
    auto *panel = window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
    auto *panelBox = window.findChild<QGroupBox *>(QStringLiteral("sendCommandsBox"));
    QVERIFY(panel && panelBox);
    QCOMPARE(panel->groupBox(), panelBox);
    QVERIFY(panelBox->findChild<QLayout *>(QStringLiteral("sendCommandsBoxLayout"))->indexOf(panel)
            >= 0);
    // The panels keep their own tables' and buttons' names.
    QVERIFY(table->findChild<QTableWidget *>(QStringLiteral("objectsTableWidget")));
    QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("selfDiagnosticsButton")));
    // No radar yet: both boxes are disabled.
    QVERIFY(!tableBox->isEnabled());
    QVERIFY(!panelBox->isEnabled());
}

void TestMainWindowDevice::selfDiagnosisRequestedAndReported()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(server.url().toString()));
    // Installed before the window connects, so every command the client sends is acknowledged and
    // its queue keeps moving.
    acknowledgeEverything(server);
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    makeRadarWork(server, window.client());
    QVERIFY(window.isRadarWorking());
    auto *panel = window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
    QTRY_VERIFY(panel->isEnabled());
    // Connected only after the radar starts working, so it sees only command states from the
    // startup reads onward.
    QSignalSpy states(window.client(), SIGNAL(radarCommandStateChanged(int, int, int)));
    // Cleared so that diagnosisSent() finds only records sent after the button click.
    server.clearReceived();

    panel->findChild<QPushButton *>(QStringLiteral("selfDiagnosticsButton"))->click();
    QVERIFY(window.isWaitingSelfDiagnostics());
    // Queued behind the reads the client makes when the radar starts
    // working; the command label follows it.
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.constLast().at(0).toInt(), int(IVexor17Client::CmdSelfDiagnostics));
    QCOMPARE(states.constLast().at(1).toInt(), int(IVexor17Client::CommandQueued));
    QVERIFY(!panel->isEnabled());
    // Scans everything the server has received for a record whose action bits equal
    // kSelfDiagnosticsAction.
    const auto diagnosisSent = [&server]() {
        const QList<QByteArray> sent = server.receivedBinaries();
        for (const QByteArray &message : sent) {
            if (sentAction(message) == kSelfDiagnosticsAction)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(diagnosisSent());

    // Created before the result is emitted, so it can answer the report box when that box opens.
    MessageBoxAnswerer answerer;
    // With result 0x3C the report is expected to show AMP1 as bad and to use a warning icon.
    emit window.client()->selfDiagnosticsResult(ushort(0x3C));
    // Queued: the report opens from the event loop, not inside the client.
    QCOMPARE(answerer.answered(), 0);
    QTRY_COMPARE(answerer.answered(), 1);
    QVERIFY(answerer.last().text.contains(QLatin1String("AMP1\tbad")));
    QCOMPARE(answerer.last().icon, QMessageBox::Warning);
    QVERIFY(!window.isWaitingSelfDiagnostics());
}

void TestMainWindowDevice::selfDiagnosisResultWithoutRequestShowsNothing()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    MessageBoxAnswerer answerer;
    // The spy shows that the signal did reach its receivers; the answerer then shows that no box
    // opened for it.
    QSignalSpy results(window.client(), SIGNAL(selfDiagnosticsResult(ushort)));
    emit window.client()->selfDiagnosticsResult(ushort(0x3F));
    // Let the queued call run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(results.count(), 1);
    QCOMPARE(answerer.answered(), 0);
}

void TestMainWindowDevice::secondResultWhileReportOpenShowsNothing()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    IVexor17Client *client = window.client();
    auto *panel = window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
    QVERIFY(panel);
    // The radar is marked as working by emitting the signal directly, without any server frames,
    // so the panel can request self-diagnosis.
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    emit panel->commandWithNoArgs(IVexor17Client::CmdSelfDiagnostics);
    QVERIFY(window.isWaitingSelfDiagnostics());

    MessageBoxAnswerer answerer;
    bool secondDelivered = false;
    // Runs while the first report box is open: it emits a second result and spins the event loop,
    // so any queued handling of that result runs while the box is still showing.
    answerer.whileOpen = [&]() {
        emit client->selfDiagnosticsResult(ushort(0x01));
        QCoreApplication::processEvents();
        secondDelivered = true;
    };
    // Result 0x01 is expected to give an Information report. A second box for it would raise
    // answered() above 1.
    emit client->selfDiagnosticsResult(ushort(0x01));
    QTRY_VERIFY(secondDelivered);
    QTRY_COMPARE(answerer.answered(), 1);
    // One more pass, so a late second report would also be counted.
    QCoreApplication::processEvents();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.last().icon, QMessageBox::Information);
}

void TestMainWindowDevice::requestArmsWaitBeforeQueueing()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    makeRadarWork(server, window.client());
    auto *panel = window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
    QTRY_VERIFY(panel->isEnabled());

    // When the client reports the command queued, the window already waits.
    QList<bool> waitingWhenQueued;
    // The window is the context object, so this connection ends when the window is destroyed. The
    // lambda records the window's waiting flag at the moment the hardware-info command is reported
    // as queued.
    QObject::connect(window.client(), &IVexor17Client::radarCommandStateChanged, &window,
                     [&](int command, int state, int) {
                         if (command == IVexor17Client::CmdGetHardwareInfo
                             && state == IVexor17Client::CommandQueued)
                             waitingWhenQueued.append(window.isWaitingHardwareInfo());
                     });
    // The first entry of the device-info menu is expected to request hardware info. Because
    // triggering it runs synchronously, the list can be checked right away.
    panel->deviceInfoMenu()->actions().at(0)->trigger();
    // Exactly one queued report, and the window was already waiting when it came.
    QCOMPARE(waitingWhenQueued, QList<bool>{ true });
}

void TestMainWindowDevice::objectsModeFromClientReachesTableAndPanel()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    auto *table = window.findChild<ObjectsTableWidget *>(QStringLiteral("objectsTableWidget"));
    auto *panel = window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
    IVexor17Client *client = window.client();

    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    // Mode 1 shows only the raw table and checks the mode-1 entry of the panel's menu.
    emit client->objectsModeChanged(uchar(1));
    QVERIFY(table->objectsTable()->isHidden());
    QVERIFY(!table->rawObjectsTable()->isHidden());
    QCOMPARE(panel->objectsModeGroup()->checkedAction()->data().toInt(), 1);
    // Mode 2 shows both tables.
    emit client->objectsModeChanged(uchar(2));
    QVERIFY(!table->objectsTable()->isHidden());
    QVERIFY(!table->rawObjectsTable()->isHidden());
    // A mode the radar should not report hides both tables and leaves the
    // menu's mark where it was.
    emit client->objectsModeChanged(uchar(255));
    QVERIFY(table->objectsTable()->isHidden());
    QVERIFY(table->rawObjectsTable()->isHidden());
    QCOMPARE(panel->objectsModeGroup()->checkedAction()->data().toInt(), 2);

    // The transmitter being reported off leaves the switch button checked.
    emit client->transmitterStateChanged(false);
    QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("switchTransmitterButton"))
                    ->isChecked());
    // The window keeps the imitator mode that the client reports, and the panel's imitator button
    // becomes checked.
    emit client->imitatorModeChanged(uchar(5));
    QCOMPARE(int(window.imitatorMode()), 5);
    QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("imitatorModeButton"))->isChecked());
    emit client->fakeObjectsModeChanged(true);
    QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("fakeObjectsModeButton"))->isChecked());
}

void TestMainWindowDevice::framesFillTheTable()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    auto *table = window.findChild<ObjectsTableWidget *>(QStringLiteral("objectsTableWidget"));
    IVexor17Client *client = window.client();
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    QVERIFY(table->isEnabled());

    QAction *paint = findAction(window.menuBar(), { QStringLiteral("&View") },
                                QStringLiteral("&Paint objects in different colors"));
    QVERIFY(paint);
    // With painting on, each row's background takes the colour that objectColor() gives for that
    // object id.
    paint->trigger();
    QVERIFY(paint->isChecked());

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The signals follow a frame's order: start, timestamp, objects, finish. The check after
    // frameFinished() expects rows in the order the objects arrived.
    emit client->frameStarted();
    emit client->frameDateTimeUtc(now);
    emit client->roadObject(RoadObject(uchar(7), 10.0, 0.0, 30.0, 1.5, 4.0, now));
    emit client->roadObject(RoadObject(uchar(9), 12.0, 0.0, 40.0, -1.5, 4.0, now));
    emit client->frameFinished();
    QCOMPARE(rowIds(table->objectsTable()), (QList<int>{ 7, 9 }));
    QCOMPARE(table->objectsTable()->item(1, 0)->background().color(), objectColor(9));

    // A loss of messages empties the table and disables its panel.
    emit client->radarStateChanged(IVexor17Client::RadarNoMessages);
    QCOMPARE(table->objectsTable()->rowCount(), 0);
    QVERIFY(!table->isEnabled());
}

void TestMainWindowDevice::playerModeRoutesChoicesToDisplays()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    QVERIFY(writeProfileFile(server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    auto *table = window.findChild<ObjectsTableWidget *>(QStringLiteral("objectsTableWidget"));
    auto *panel = window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
    IVexor17Client *client = window.client();
    // Player mode is set before the radar works, so the panel's later choices are routed to local
    // displays only.
    emit client->playerModeChanged(true);
    emit client->radarStateChanged(IVexor17Client::RadarWorking);
    server.clearReceived();

    // The second objects-mode entry hides the filtered table and shows the raw one, as mode 1
    // does.
    panel->objectsModeMenu()->actions().at(1)->trigger();
    QVERIFY(table->objectsTable()->isHidden());
    QVERIFY(!table->rawObjectsTable()->isHidden());
    // The second imitator entry gives mode 2 and makes the imitator object box visible.
    panel->imitatorModeMenu()->actions().at(1)->trigger();
    QCOMPARE(int(window.imitatorMode()), 2);
    auto *imitatorBox = window.findChild<QGroupBox *>(QStringLiteral("imitatorObjectBox"));
    QVERIFY(!imitatorBox->isHidden());

    // Nothing of it went to the radar server.
    QSignalSpy binaries(&server, &FakeRadarServer::binaryReceived);
    // Waits up to 200 ms; any binary reaching the server would fail the test.
    QVERIFY(!binaries.wait(200));
    QVERIFY(server.receivedBinaries().isEmpty());
}

QTEST_MAIN(TestMainWindowDevice)
#include "tst_mainwindowdevice.moc"
