/*
 * Checks the position panel inside MainWindow: where it sits, how its presets come from the work
 * profile and go back into it, and how set and get travel through the client to a FakeRadarServer
 * that the test answers by hand. One server listens for the whole run, and init() drops its
 * clients, its received messages and its replier between tests. Each test writes the profile file
 * into a fresh current directory before constructing the window. makeRadarWork() sends cycle
 * records until the window reports the radar working, and acknowledgeUntil() answers each received
 * message so that the client's queue moves on.
 */
#include "canmessage.h"
#include "cmdstatelabel.h"
#include "collapsiblegroupbox.h"
#include "connectwarnings.h"
#include "fakeradarserver.h"
#include "ivexor17serialconnectionclient.h"
#include "ivexor17client.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "objectshelper.h"
#include "parstatelabel.h"
#include "radarframes.h"
#include "sendcommandswidget.h"
#include "setpositionwidget.h"
#include "workprofilehandler.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");
// The position presets sit under presets, then position_presets, then "0". The key "0" is the
// panel's copy tag, which panelInItsBox checks is 0.
const QStringList kPresetsPath{ QStringLiteral("presets"), QStringLiteral("position_presets"),
                                QStringLiteral("0") };
// kSpins and kLabels follow the same order: x offset, y offset, height, azimuth, altitude, roll.
// values() and labelStates() return their lists in this order, and the expected lists in the tests
// follow it.
const char *const kSpins[] = { "xOffsetSpin", "yOffsetSpin",  "heightSpin",
                               "azimuthSpin", "altitudeSpin", "rollSpin" };
const char *const kLabels[] = { "xOffsetResultLabel", "yOffsetResultLabel",  "heightResultLabel",
                                "azimuthResultLabel", "altitudeResultLabel", "rollResultLabel" };
// Type T records: the measurement-cycle number and the replies.
constexpr ushort kCycleId = 0x601;
constexpr ushort kReplyId = 0x500;
// Each of the three reply records carries one of these keys in its bits 15..0, in this order.
constexpr ushort kPositionKeys[] = { 128, 144, 160 };
// The records that a position set sends carry this id. The tests find them among the received
// messages by this id.
constexpr ushort kPositionCommandId = 0x4A0;

// Clears bits hi..lo of word and writes value into them, cut to the width of the field. For
// example, withBits(0, 41, 24, 150) builds an 18-bit mask and gives 150 << 24. The width hi - lo +
// 1 must stay below 64, because the mask is made by shifting 1 by that width.
quint64 withBits(quint64 word, int hi, int lo, quint64 value)
{
    const quint64 mask = (quint64(1) << (hi - lo + 1)) - 1;
    return (word & ~(mask << lo)) | ((value & mask) << lo);
}

QJsonObject positionPreset(const QString &name, double value)
{
    // Every one of the six fields gets the same value, so the tests tell presets apart by name
    // alone.
    return QJsonObject{ { "name", name },    { "x_offset", value }, { "y_offset", value },
                        { "height", value }, { "azimuth", value },  { "altitude", value },
                        { "roll", value } };
}

// The default profile with protocol 0, the given server and position presets.
bool writeProfileFile(const QString &url, const QJsonValue &presets, bool autoGetData = false)
{
    // The profile starts from WorkProfileHandler's default, so every other field keeps its usual
    // value. setValueAtPath returns the changed object, which is why each result is assigned back.
    // Undefined presets leave the path untouched, while any other value, even an array with broken
    // entries, is written exactly as given.
    WorkProfileHandler store;
    QJsonObject profile = store.defaultProfile();
    profile = store.setValueAtPath(profile, { "connection", "radar_protocol" }, 0);
    profile = store.setValueAtPath(profile, { "connection", "radar_server_url" }, url);
    profile = store.setValueAtPath(profile, { "data", "auto_get_data" }, autoGetData);
    if (!presets.isUndefined())
        profile = store.setValueAtPath(profile, kPresetsPath, presets);
    QFile file(kProfileFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QJsonObject root{ { "current_id", 0 }, { "profiles", QJsonArray{ profile } } };
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// Reads the file directly and follows kPresetsPath inside the first profile. A missing step at any
// level gives an undefined value and so an empty array. This shows what actually reached the disk.
QJsonArray filePresets()
{
    QFile file(kProfileFile);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    QJsonValue value = QJsonDocument::fromJson(file.readAll())
                               .object()
                               .value(QStringLiteral("profiles"))
                               .toArray()
                               .at(0);
    for (const QString &key : kPresetsPath)
        value = value.toObject().value(key);
    return value.toArray();
}

QJsonArray storePresets(MainWindow &window)
{
    WorkProfileHandler *store = window.profileHandler();
    // Follows the same path in the store's current profile in memory, so the result shows what the
    // window holds before anything is saved.
    QJsonValue value = store->profile(store->currentId());
    for (const QString &key : kPresetsPath)
        value = value.toObject().value(key);
    return value.toArray();
}

QStringList names(const QJsonArray &presets)
{
    QStringList result;
    for (const QJsonValue &value : presets)
        result.append(value.toObject().value(QStringLiteral("name")).toString());
    return result;
}

SetPositionWidget *panelOf(const MainWindow &window)
{
    return window.findChild<SetPositionWidget *>(QStringLiteral("setPositionWidget"));
}

QList<double> values(const SetPositionWidget &panel)
{
    QList<double> result;
    for (const char *name : kSpins)
        result.append(panel.findChild<QDoubleSpinBox *>(QLatin1String(name))->value());
    return result;
}

QList<int> labelStates(const SetPositionWidget &panel)
{
    QList<int> result;
    for (const char *name : kLabels)
        result.append(panel.findChild<ParStateLabel *>(QLatin1String(name))->state());
    return result;
}

} // namespace

class TestMainWindowPosition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelInItsBox();
    void presetsFromTheProfile_data();
    void presetsFromTheProfile();
    void addedPresetSurvivesRestart();
    void setAndGetThroughTheClient();
    void playerModeShowsPositionLocally();
    void rejectingRadarLeavesThePanelsOpen();

private:
    // Connects a window to the stand-in server and lets the radar work.
    bool makeRadarWork(MainWindow &window);
    // Acknowledges every record that the server receives until done() holds.
    bool acknowledgeUntil(const std::function<bool()> &done);
    // m_acknowledged counts the received messages that have already been answered, and it is reset
    // together with clearReceived() so the indexes stay aligned. m_cycle is the last cycle number
    // sent. It only ever rises, across all tests, so each cycle record carries a new number.
    int m_acknowledged = 0;
    quint32 m_cycle = 0;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
    FakeRadarServer m_server;
};

void TestMainWindowPosition::initTestCase()
{
    ConnectWarnings::install();
    m_startDir = QDir::currentPath();
    QVERIFY(m_server.listen());
}

void TestMainWindowPosition::init()
{
    ConnectWarnings::recorded().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Resetting the shared server keeps one test's connection, received messages and automatic
    // replies out of the next test.
    m_server.dropClients();
    m_server.clearReceived();
    m_server.setReplier({});
    m_acknowledged = 0;
}

void TestMainWindowPosition::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

bool TestMainWindowPosition::makeRadarWork(MainWindow &window)
{
    // Waits for exactly one client, then sends three cycle records with rising numbers in bits
    // 63..32. After each record it waits until frameStarted has fired 1, 2 and then 3 times.
    // Returns false as soon as any wait times out.
    if (!QTest::qWaitFor([this] { return m_server.clientCount() == 1; }))
        return false;
    QSignalSpy frames(window.client(), SIGNAL(frameStarted()));
    // The radar state must repeat in three messages before it counts.
    for (int cycle = 1; cycle <= 3; ++cycle) {
        m_server.sendBinary(CanMessage(kCycleId, quint64(++m_cycle) << 32).toByteArray());
        if (!QTest::qWaitFor([&frames, cycle] { return frames.count() == cycle; }))
            return false;
    }
    return QTest::qWaitFor([&window] { return window.isRadarWorking(); });
}

bool TestMainWindowPosition::acknowledgeUntil(const std::function<bool()> &done)
{
    // On each poll, every message received since the last poll gets an acknowledgement message
    // followed by a cycle record, and then done() is checked. For example, with m_acknowledged at
    // 0 and three messages received, three such pairs go out. Returns false if done() still fails
    // when qWaitFor times out.
    return QTest::qWaitFor([this, &done] {
        while (m_acknowledged < m_server.receivedBinaries().size()) {
            m_server.sendBinary(QByteArray::fromHex("04F00000"));
            // A message of acknowledgements only counts as "no messages"; a frame after
            // each one keeps the radar working.
            m_server.sendBinary(CanMessage(kCycleId, quint64(++m_cycle) << 32).toByteArray());
            ++m_acknowledged;
        }
        return done();
    });
}

void TestMainWindowPosition::panelInItsBox()
{
    QVERIFY(writeProfileFile(QString(), QJsonValue::Undefined));
    MainWindow window(nullptr);
    SetPositionWidget *panel = panelOf(window);
    QVERIFY(panel);
    // The panel lives in the collapsible group box "setPositionBox" with copy tag 0, and both stay
    // disabled until the radar works.
    QWidget *box = window.controlWidget(MainWindow::ControlSetPosition);
    QVERIFY(qobject_cast<CollapsibleGroupBox *>(box));
    QCOMPARE(box->objectName(), QStringLiteral("setPositionBox"));
    QCOMPARE(panel->parentWidget(), box);
    QCOMPARE(panel->groupBox(), box);
    QCOMPARE(panel->copyTag(), 0);
    // Not working: the panel and its box are locked.
    QVERIFY(!panel->isEnabled());
    QVERIFY(!box->isEnabled());
    QCOMPARE(window.failedConnections(), 0);
}

void TestMainWindowPosition::presetsFromTheProfile_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QJsonValue>("storedAfter");

    // The three rows cover these cases. Valid presets are shown and stored unchanged. In the
    // broken array only "only", the entry with every field, is shown, while the number 3 and the
    // name-only object stay in the profile untouched. With no presets at all, one "Default preset"
    // with height 5 and every other field 0 is shown and also written into the profile.
    const QJsonArray two{ positionPreset("near", 1), positionPreset("far", 2) };
    const QJsonArray broken{ 3, positionPreset("only", 1), QJsonObject{ { "name", "x" } } };
    QTest::newRow("kept as they are")
            << QJsonValue(two) << QStringList{ "near", "far" } << QJsonValue(two);
    QTest::newRow("broken entries stay in the profile")
            << QJsonValue(broken) << QStringList{ "only" } << QJsonValue(broken);
    QTest::newRow("none gives the default preset")
            << QJsonValue(QJsonValue::Undefined) << QStringList{ "Default preset" }
            << QJsonValue(QJsonArray{ QJsonObject{ { "name", "Default preset" },
                                                   { "x_offset", 0.0 },
                                                   { "y_offset", 0.0 },
                                                   { "height", 5.0 },
                                                   { "azimuth", 0.0 },
                                                   { "altitude", 0.0 },
                                                   { "roll", 0.0 } } });
}

void TestMainWindowPosition::presetsFromTheProfile()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QStringList, shown);
    QFETCH(QJsonValue, storedAfter);

    QVERIFY(writeProfileFile(QString(), stored));
    MainWindow window(nullptr);
    QCOMPARE(names(panelOf(window)->presets()), shown);
    QCOMPARE(QJsonValue(storePresets(window)), storedAfter);
}

void TestMainWindowPosition::addedPresetSurvivesRestart()
{
    QVERIFY(writeProfileFile(QString(), QJsonArray{ positionPreset("near", 1) }));
    {
        MainWindow window(nullptr);
        SetPositionWidget *panel = panelOf(window);
        panel->findChild<QDoubleSpinBox *>(QStringLiteral("rollSpin"))->setValue(-12.5);
        // Answers the name dialog with "tilted" and closes any other modal. answered() must be
        // exactly 1, so no other dialog may appear.
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *dialog = qobject_cast<QInputDialog *>(modal)) {
                dialog->setTextValue(QStringLiteral("tilted"));
                dialog->accept();
            } else {
                modal->close();
            }
        });
        panel->on_addPresetButton_clicked();
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(names(storePresets(window)), (QStringList{ "near", "tilted" }));
        // The window is closed and destroyed when the block ends. After that the file must hold
        // both presets with roll -12.5, and a new window must load exactly that array.
        window.close();
    }
    const QJsonArray saved = filePresets();
    QCOMPARE(names(saved), (QStringList{ "near", "tilted" }));
    QCOMPARE(saved.at(1).toObject().value(QStringLiteral("roll")).toDouble(), -12.5);

    MainWindow again(nullptr);
    QCOMPARE(panelOf(again)->presets(), saved);
}

void TestMainWindowPosition::setAndGetThroughTheClient()
{
    // Automatic get is on: the panel asks once the radar works.
    QVERIFY(writeProfileFile(m_server.url().toString(), QJsonValue::Undefined, true));
    MainWindow window(nullptr);
    SetPositionWidget *panel = panelOf(window);
    QVERIFY(makeRadarWork(window));
    // With automatic get on, all six labels show the same state and the panel stays disabled while
    // the reads wait for acknowledgement.
    QTRY_COMPARE(labelStates(*panel), (QList<int>{ 2, 2, 2, 2, 2, 2 }));
    QVERIFY(!panel->isEnabled());

    // Every command of the queue is taken, the start-up requests of the client too.
    QVERIFY(acknowledgeUntil(
            [panel] { return labelStates(*panel) == QList<int>{ 5, 5, 5, 5, 5, 5 }; }));

    // The radar's reply: x -1.5 m, height 5 m, azimuth -10 degrees.
    const quint64 words[] = { withBits(withBits(0, 42, 42, 1), 41, 24, 150),
                              withBits(0, 31, 16, 35000), withBits(0, 32, 16, 500) };
    // The reply is a cycle record followed by the three reply records, each with its key added in
    // bits 15..0.
    QByteArray reply = CanMessage(kCycleId, quint64(++m_cycle) << 32).toByteArray();
    for (int i = 0; i < 3; ++i)
        reply += CanMessage(kReplyId, withBits(words[i], 15, 0, kPositionKeys[i])).toByteArray();
    m_server.sendBinary(reply);
    QTRY_COMPARE(labelStates(*panel), (QList<int>{ 6, 6, 6, 6, 6, 6 }));
    QCOMPARE(values(*panel), (QList<double>{ -1.5, 0, 5, -10, 0, 0 }));
    QVERIFY(window.objectsHelper()->isPositionKnown());
    QVERIFY(panel->isEnabled());

    // Set sends the three records of the position shown, and once the radar has taken them
    // the panel reads the position back.
    panel->findChild<QDoubleSpinBox *>(QStringLiteral("heightSpin"))->setValue(6.5);
    m_server.clearReceived();
    m_acknowledged = 0;
    QSignalSpy reported(window.client(), SIGNAL(radarPosition(RadarPosition)));
    panel->on_setPositionButton_clicked();
    QList<QByteArray> positionRecords;
    int lastPositionRecord = -1;
    int readBack = -1;
    // Every get of the position that the server received after the last set record.
    const auto sortReceived = [&] {
        positionRecords.clear();
        lastPositionRecord = -1;
        readBack = -1;
        const QList<QByteArray> received = m_server.receivedBinaries();
        for (int i = 0; i < received.size(); ++i) {
            const QByteArray &binary = received.at(i);
            const auto record = CanMessage::parse(
                    reinterpret_cast<const uchar *>(binary.constData()), binary.size());
            // Collects every position record as hex, in order, along with its index. readBack is
            // the index of the last message equal to the fixed get message. The lambda returns
            // true only when that read-back comes after the last set record.
            if (record && record->id == kPositionCommandId) {
                positionRecords.append(binary.toHex());
                lastPositionRecord = i;
            }
            if (binary.toHex() == QByteArray("04f2080000000200002a00"))
                readBack = i;
        }
        return readBack > lastPositionRecord && lastPositionRecord >= 0;
    };
    QVERIFY(acknowledgeUntil([&] {
        return sortReceived() && labelStates(*panel) == QList<int>{ 5, 5, 5, 5, 5, 5 };
    }));
    QVERIFY(!panel->isEnabled());
    QList<QByteArray> expected;
    const RadarPosition shown(-1.5, 0, 6.5, -10, 0, 0, true);
    // The expected records come from the client's own positionCommandWords for the values shown.
    // Comparing the two lists of hex strings checks the count, the order and the content of the
    // records.
    for (quint64 word : IVexor17SerialConnectionClient::positionCommandWords(shown))
        expected.append(CanMessage(kPositionCommandId, word).toByteArray().toHex());
    QCOMPARE(positionRecords, expected);
    QVERIFY(readBack > lastPositionRecord);

    // The radar's answer reaches the panel and the displays.
    m_server.sendBinary(RadarFrames::positionReply(-1.5, 0, 6.5, -10, 0, 0)
                        + CanMessage(kCycleId, quint64(++m_cycle) << 32).toByteArray());
    QTRY_COMPARE(labelStates(*panel), (QList<int>{ 6, 6, 6, 6, 6, 6 }));
    QCOMPARE(values(*panel), (QList<double>{ -1.5, 0, 6.5, -10, 0, 0 }));
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).value<RadarPosition>().height, 6.5);
    QVERIFY(panel->isEnabled());
    QCOMPARE(window.failedConnections(), 0);
}

void TestMainWindowPosition::playerModeShowsPositionLocally()
{
    QVERIFY(writeProfileFile(m_server.url().toString(), QJsonValue::Undefined, true));
    MainWindow window(nullptr);
    SetPositionWidget *panel = panelOf(window);
    QVERIFY(QTest::qWaitFor([this] { return m_server.clientCount() == 1; }));
    QSignalSpy player(window.client(), SIGNAL(playerModeChanged(bool)));
    // The client reports player mode on in answer to this JSON reply. After that the radar working
    // sends no get, and the set only marks the position as known locally. binaryReceived must stay
    // silent for 200 ms.
    m_server.sendJson(QJsonObject{ { "command", 1 },
                                   { "result", 0 },
                                   { "server_state", 1 },
                                   { "ktn_server_url", "FILE" },
                                   { "port_name", "" } });
    QTRY_VERIFY(!player.isEmpty() && player.constLast().constFirst().toBool());
    QSignalSpy gets(panel, SIGNAL(getPosition()));
    QVERIFY(makeRadarWork(window));
    QVERIFY(panel->isEnabled());
    QCOMPARE(gets.count(), 0);
    QVERIFY(!window.objectsHelper()->isPositionKnown());
    m_server.clearReceived();

    panel->on_setPositionButton_clicked();
    QVERIFY(window.objectsHelper()->isPositionKnown());
    // Nothing of the set reaches the server.
    QSignalSpy binaries(&m_server, SIGNAL(binaryReceived(QByteArray)));
    QVERIFY(!binaries.wait(200));
    QCOMPARE(m_server.receivedBinaries().size(), 0);
}

void TestMainWindowPosition::rejectingRadarLeavesThePanelsOpen()
{
    QVERIFY(writeProfileFile(m_server.url().toString(), QJsonValue::Undefined));
    MainWindow window(nullptr);
    SetPositionWidget *panel = panelOf(window);
    auto *device = window.findChild<SendCommandsWidget *>(QStringLiteral("sendCommandsWidget"));
    QVERIFY(device);
    auto *infoLabel = device->findChild<QPushButton *>(QStringLiteral("getDeviceInfoButton"))
                              ->findChild<CmdStateLabel *>();
    QVERIFY(infoLabel);
    // The radar rejects every command, in a frame that keeps it working.
    constexpr quint8 kRejected = 7;
    // Every message is answered with a rejection followed by a cycle record with a rising number.
    // The radar therefore keeps working while every command fails.
    m_server.setReplier([this](const QByteArray &) {
        return RadarFrames::ackRecord(kRejected) + RadarFrames::cycleRecord(++m_cycle);
    });

    // Every report of the queue once the radar works, and the panels as they took it.
    struct Seen
    {
        int command;
        int state;
        bool positionOpen;
        bool deviceOpen;
    };
    // Each queue report after the radar works is stored together with whether both panels were
    // enabled at that moment. Both connections use the window as their context.
    QList<Seen> seen;
    bool working = false;
    IVexor17Client *client = window.client();
    connect(client, &IVexor17Client::radarStateChanged, &window,
            [&working](int state) { working = IVexor17Client::isWorking(state); });
    connect(client, &IVexor17Client::radarCommandStateChanged, &window,
            [&](int command, int state, int) {
                if (working)
                    seen.append({ command, state, panel->isEnabled(), device->isEnabled() });
            });
    // failed() tells whether any report for the command ended in CommandFailed. openSince()
    // requires both panels to have been enabled at every report from the given index on.
    const auto failed = [&seen](int command) {
        return std::any_of(seen.cbegin(), seen.cend(), [command](const Seen &report) {
            return report.command == command && report.state == IVexor17Client::CommandFailed;
        });
    };
    const auto openSince = [&seen](int first) {
        for (int i = first; i < seen.size(); ++i) {
            if (!seen.at(i).positionOpen || !seen.at(i).deviceOpen)
                return false;
        }
        return true;
    };
    QVERIFY(makeRadarWork(window));

    // The client's reads of the device info fail: neither panel is locked or marked.
    QTRY_VERIFY(failed(IVexor17Client::CmdGetFirmwareInfo));
    QVERIFY(openSince(0));
    QCOMPARE(labelStates(*panel), (QList<int>{ 0, 0, 0, 0, 0, 0 }));
    QVERIFY(infoLabel->isHidden());

    // The operator's set goes out next, before the client's further reads.
    const int sentBefore = m_server.receivedBinaries().size();
    panel->on_setPositionButton_clicked();
    QVERIFY(!panel->isEnabled());
    QTRY_VERIFY(failed(IVexor17Client::CmdSetRoll));
    const QList<QByteArray> sent = m_server.receivedBinaries();
    const auto isPositionRecord = [](const QByteArray &message) {
        const auto record = CanMessage::parse(reinterpret_cast<const uchar *>(message.constData()),
                                              message.size());
        return record && record->id == kPositionCommandId;
    };
    int first = sentBefore;
    while (first < sent.size() && !isPositionRecord(sent.at(first)))
        ++first;
    // At most the attempt in flight at the click came before it.
    QVERIFY2(first <= sentBefore + 1, qPrintable(QString::number(first - sentBefore)));
    constexpr int kSetAttempts = 3 * IVexor17Client::kDefaultAttempts;
    QVERIFY(sent.size() >= first + kSetAttempts);
    for (int i = first; i < first + kSetAttempts; ++i)
        QVERIFY(isPositionRecord(sent.at(i)));
    QCOMPARE(labelStates(*panel), (QList<int>{ 7, 7, 7, 7, 7, 7 }));
    QVERIFY(panel->isEnabled());

    // The client's own read of the position fails later; the panel shows its own set still.
    const int afterSet = seen.size();
    QTRY_VERIFY_WITH_TIMEOUT(failed(IVexor17Client::CmdGetRoll), 10000);
    QVERIFY(openSince(afterSet));
    QCOMPARE(labelStates(*panel), (QList<int>{ 7, 7, 7, 7, 7, 7 }));
    QVERIFY(infoLabel->isHidden());
    QCOMPARE(window.failedConnections(), 0);
}

QTEST_MAIN(TestMainWindowPosition)
#include "tst_mainwindowposition.moc"
