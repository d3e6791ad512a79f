// The main window with the fine-tuning panel, the save-and-restart panel and
// the free-command window: where the panels sit, and their wiring to the real
// client against the stand-in radar server (firmware info, automatic read-out,
// command states, values, the free command and its window). Each test runs in
// its own temporary working directory, where the window keeps its profiles.

#include "mainwindow.h"

#include "connectwarnings.h"
#include "fakeradarserver.h"
#include "ivexor17client.h"
#include "radarframes.h"
#include "radarresponder.h"
#include "radartuningwidget.h"
#include "saveandrestartwidget.h"
#include "sendfreecommandwidget.h"

#include "cmdstatelabel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Upper bound for each wait on the network or the radar; each wait ends as soon as its condition
// holds.
constexpr int kWaitMs = 10000;
// Action number sent by the restart button, and the one the responder is told not to answer.
constexpr quint8 kActionRestart = 129;

// Writes a one-profile file under the name the window itself uses, pointing the connection at url
// with protocol forcing off. Controls 0 to 9 are visible and 10 to 14 hidden. Returns false if the
// file cannot be opened or nothing is written.
bool writeProfile(const QString &url)
{
    QJsonObject controls;
    for (int id = 0; id <= 14; ++id) {
        controls.insert(QString::number(id),
                        QJsonObject{ { QStringLiteral("visible"), id <= 9 },
                                     { QStringLiteral("collapsed"), false } });
    }
    const QJsonObject profile{
        { QStringLiteral("name"), QStringLiteral("Tuning") },
        { QStringLiteral("connection"),
          QJsonObject{ { QStringLiteral("radar_protocol"), 0 },
                       { QStringLiteral("protocol_forcing"), false },
                       { QStringLiteral("radar_server_url"), url } } },
        { QStringLiteral("view"), QJsonObject{ { QStringLiteral("controls"), controls } } },
    };
    QFile file(MainWindow::workProfileFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QJsonObject root{ { QStringLiteral("current_id"), 0 },
                            { QStringLiteral("profiles"), QJsonArray{ profile } } };
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// Searches only the top-level Data menu and returns its first action whose text, including the &
// marker, matches. Returns null if there is none.
QAction *findDataAction(MainWindow &window, const QString &text)
{
    const QList<QAction *> menus = window.menuBar()->actions();
    for (QAction *menu : menus) {
        if (menu->text() != QLatin1String("&Data"))
            continue;
        const QList<QAction *> actions = menu->menu()->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

class TestMainWindowTuning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelsSitInTheirBoxes();
    void firmwareGateAndAutomaticReadOut_data();
    void firmwareGateAndAutomaticReadOut();
    void setFromPanelReachesRadar();
    void restartFromPanel();
    void freeCommandWindow();
    void radarLossClosesFreeCommandWindow();

private:
    // Starts the server and the window and brings the radar to work.
    bool startWorkingRadar();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
    std::unique_ptr<FakeRadarServer> m_server;
    // Sends and receives through m_server, so cleanup() resets it before the server.
    std::unique_ptr<RadarResponder> m_radar;
    // Held here, not on the stack, so cleanup() can destroy it before the responder and the server
    // its client talks to.
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindowTuning::initTestCase()
{
    ConnectWarnings::install();
    m_startDir = QDir::currentPath();
}

void TestMainWindowTuning::init()
{
    // Clears warnings left by the previous test, so each test checks only its own.
    ConnectWarnings::recorded().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestMainWindowTuning::cleanup()
{
    // Destroys the window, then the responder, then the server; each of these depends on the next
    // one.
    m_window.reset();
    m_radar.reset();
    m_server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// The profile must hold the listening server's URL before the window is built, because the window
// connects from the stored profile at start-up. Returns false at the first step that fails.
bool TestMainWindowTuning::startWorkingRadar()
{
    m_server = std::make_unique<FakeRadarServer>();
    if (!m_server->listen() || !writeProfile(m_server->url().toString()))
        return false;
    m_radar = std::make_unique<RadarResponder>(m_server.get());
    m_window = std::make_unique<MainWindow>(nullptr);
    if (m_window->failedConnections() != 0)
        return false;
    // Exactly one connected client is required before the radar starts working.
    if (!QTest::qWaitFor([this]() { return m_server->clientCount() == 1; }, kWaitMs))
        return false;
    // The first client of the start-up may still be leaving.
    QTest::qWait(50);
    // The responder reports working only from here; the wait ends once the window sees it.
    m_radar->startWorking();
    return QTest::qWaitFor([this]() { return m_window->isRadarWorking(); }, kWaitMs);
}

void TestMainWindowTuning::panelsSitInTheirBoxes()
{
    // No profile file exists here, so the window starts with its defaults and no radar comes up.
    MainWindow window(nullptr);
    auto *tuning = window.findChild<RadarTuningWidget *>(QStringLiteral("radarTuningWidget"));
    auto *restart =
            window.findChild<SaveAndRestartWidget *>(QStringLiteral("saveAndRestartWidget"));
    auto *tuningBox = window.findChild<QGroupBox *>(QStringLiteral("radarTuningBox"));
    auto *restartBox = window.findChild<QGroupBox *>(QStringLiteral("saveAndRestartBox"));
    QVERIFY(tuning && restart && tuningBox && restartBox);
    QCOMPARE(tuning->groupBox(), tuningBox);
    QCOMPARE(restart->groupBox(), restartBox);
    // Each box's layout carries its object name, and each panel is the first item in it.
    QCOMPARE(tuningBox->layout()->objectName(), QStringLiteral("radarTuningBoxLayout"));
    QCOMPARE(tuningBox->layout()->indexOf(tuning), 0);
    QCOMPARE(restartBox->layout()->objectName(), QStringLiteral("saveAndRestartBoxLayout"));
    QCOMPARE(restartBox->layout()->indexOf(restart), 0);
    // Inside the window the panel's own margin is 0.
    QCOMPARE(restart->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // No radar yet: both boxes are disabled.
    QVERIFY(!tuningBox->isEnabled());
    QVERIFY(!restartBox->isEnabled());
    QCOMPARE(window.failedConnections(), 0);

    // The free-command window is a window of its own.
    SendFreeCommandWidget *free = window.sendFreeCommandWidget();
    // No parent widget, so it is a top-level window.
    QVERIFY(!free->parentWidget());
    QVERIFY(!free->isVisible());
}

void TestMainWindowTuning::firmwareGateAndAutomaticReadOut_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("frequency");
    // With 1.16.999 the frequency parameter must be unsupported and never asked for; with 1.17.0
    // it must be supported and read.
    QTest::newRow("1.16.999") << "TKV v1.16.999" << false;
    QTest::newRow("1.17.0") << "TKV v1.17.0" << true;
}

void TestMainWindowTuning::firmwareGateAndAutomaticReadOut()
{
    QFETCH(QString, firmware);
    QFETCH(bool, frequency);

    m_server = std::make_unique<FakeRadarServer>();
    QVERIFY(m_server->listen());
    QVERIFY(writeProfile(m_server->url().toString()));
    m_radar = std::make_unique<RadarResponder>(m_server.get());
    m_radar->firmware = firmware;
    // Prepared before the window connects. Parameter 36 of action 65 answers 5 and parameter 4 of
    // action 148 answers 250, which the spin boxes show below.
    m_radar->setAnswer(65, 36, 5);
    m_radar->setAnswer(148, 4, 250);
    m_window = std::make_unique<MainWindow>(nullptr);
    QAction *autoGet = findDataAction(
            *m_window, QStringLiteral("&Automatically get data when radar starts working"));
    QVERIFY(autoGet);
    // Turned on before the radar starts, since the read-out happens when the radar starts working.
    autoGet->trigger();
    QVERIFY(autoGet->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->clientCount(), 1, kWaitMs);
    QTest::qWait(50);
    m_radar->startWorking();

    auto *tuning = m_window->findChild<RadarTuningWidget *>(QStringLiteral("radarTuningWidget"));
    auto *sensitivity = tuning->findChild<QSpinBox *>(QStringLiteral("sensitivitySpin"));
    auto *frequencySpin = tuning->findChild<QSpinBox *>(QStringLiteral("frequencyIdSpin"));
    QTRY_COMPARE_WITH_TIMEOUT(sensitivity->value(), 250, kWaitMs);
    QCOMPARE(tuning->isFrequencySupported(), frequency);
    // Type 2 is the record type of the read-out's requests, unlike the type 0 sets further down.
    QCOMPARE(m_radar->hasReceived(2, 65, 36), frequency);
    if (frequency) {
        QTRY_COMPARE(frequencySpin->value(), 5);
        // The frequency is asked for before the sensitivity.
        QVERIFY(m_radar->indexOf(2, 65, 36) < m_radar->indexOf(2, 148, 4));
    }
    QTRY_VERIFY(tuning->isEnabled());

    // One read-out per working period: no second one while the radar works.
    const int sent = m_radar->commands.size();
    // A second firmware reply in the same working period must not start another read-out.
    m_radar->sendFrame(RadarFrames::firmwareReply(firmware));
    // A fixed wait, because the check is that nothing is sent.
    QTest::qWait(300);
    for (int i = sent; i < m_radar->commands.size(); ++i)
        QVERIFY(m_radar->commands.at(i).action != 148);
}

void TestMainWindowTuning::setFromPanelReachesRadar()
{
    QVERIFY(startWorkingRadar());
    auto *tuning = m_window->findChild<RadarTuningWidget *>(QStringLiteral("radarTuningWidget"));
    QTRY_VERIFY_WITH_TIMEOUT(tuning->isFrequencySupported(), kWaitMs);
    QTRY_VERIFY(tuning->isEnabled());
    tuning->findChild<QSpinBox *>(QStringLiteral("frequencyIdSpin"))->setValue(13);
    tuning->findChild<QSpinBox *>(QStringLiteral("sensitivitySpin"))->setValue(321);
    QTest::mouseClick(tuning->findChild<QPushButton *>(QStringLiteral("setTuningParamsButton")),
                      Qt::LeftButton);
    // Set integer commands: type 0, the value in the record.
    QTRY_VERIFY_WITH_TIMEOUT(m_radar->hasReceived(0, 148, 4), kWaitMs);
    const RadarFrames::ParamCommand frequency = m_radar->commands.at(m_radar->indexOf(0, 65, 36));
    const RadarFrames::ParamCommand sensitivity = m_radar->commands.at(m_radar->indexOf(0, 148, 4));
    QCOMPARE(frequency.value, 13);
    QCOMPARE(sensitivity.value, 321);
    // The frequency set goes out before the sensitivity set.
    QVERIFY(m_radar->indexOf(0, 65, 36) < m_radar->indexOf(0, 148, 4));
    QTRY_VERIFY(tuning->isEnabled());
}

void TestMainWindowTuning::restartFromPanel()
{
    QVERIFY(startWorkingRadar());
    auto *panel =
            m_window->findChild<SaveAndRestartWidget *>(QStringLiteral("saveAndRestartWidget"));
    auto *button = panel->findChild<QPushButton *>(QStringLiteral("restartRadarButton"));
    QTRY_VERIFY(panel->isEnabled());
    QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("saveToFlashButton"))->isEnabled());

    // The radar takes its time: the label shows the command under way.
    m_radar->silentActions.insert(kActionRestart);
    QTest::mouseClick(button, Qt::LeftButton);
    // The state label is a child of the button.
    CmdStateLabel *label = button->findChild<CmdStateLabel *>();
    QTRY_VERIFY_WITH_TIMEOUT(m_radar->hasReceived(0, kActionRestart, 0), kWaitMs);
    QCOMPARE(label->state(), int(CmdLabelState::InProgress));
    // The panel stays disabled while the command is unanswered.
    QVERIFY(!panel->isEnabled());

    // The acknowledgement ends the command: the label shows it received and the panel is enabled
    // again.
    m_radar->sendFrame(RadarFrames::ackRecord(0));
    QTRY_COMPARE(label->state(), int(CmdLabelState::CommandReceived));
    QVERIFY(panel->isEnabled());
}

void TestMainWindowTuning::freeCommandWindow()
{
    QVERIFY(startWorkingRadar());
    SendFreeCommandWidget *free = m_window->sendFreeCommandWidget();
    QAction *open = findDataAction(*m_window, QStringLiteral("&Send free command"));
    QVERIFY(open);
    open->trigger();
    QVERIFY(free->isVisible());
    QCOMPARE(free->windowTitle(), QStringLiteral("Sending free command"));
    QCOMPARE(free->windowModality(), Qt::NonModal);
    QVERIFY(!free->parentWidget());

    // A get of parameter 80 with action 200 (a key with bit 31 set).
    m_radar->setAnswer(200, 80, -77);
    free->findChild<QSpinBox *>(QStringLiteral("actionSpin"))->setValue(200);
    free->findChild<QSpinBox *>(QStringLiteral("paramNumberSpin"))->setValue(80);
    QTest::mouseClick(free->findChild<QPushButton *>(QStringLiteral("getValueButton")),
                      Qt::LeftButton);
    // Every state the command passes through is listed, then the value.
    QTRY_COMPARE_WITH_TIMEOUT(
            free->resultLines(),
            (QStringList{ "STATE:\tQUEUED", "STATE:\tSENT", "STATE:\tRECEIVED", "VALUE:\t-77" }),
            kWaitMs);

    // Closing the main window closes the free-command window.
    m_window->close();
    // Closing the main window also hides the free-command window.
    QVERIFY(!free->isVisible());
}

void TestMainWindowTuning::radarLossClosesFreeCommandWindow()
{
    QVERIFY(startWorkingRadar());
    SendFreeCommandWidget *free = m_window->sendFreeCommandWidget();
    findDataAction(*m_window, QStringLiteral("&Send free command"))->trigger();
    QVERIFY(free->isVisible());

    // Frames with a record the radar link cannot decode: wrong messages.
    constexpr quint16 kUnknownId = 0x123;
    // Three frames with an id the link cannot decode. The wait ends once the window no longer
    // counts the radar as ready.
    for (int i = 0; i < 3; ++i)
        m_server->sendBinary(RadarFrames::canRecord(kUnknownId, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRadarReady(), kWaitMs);
    // Losing the radar hides the free-command window.
    QVERIFY(!free->isVisible());
}

QTEST_MAIN(TestMainWindowTuning)
#include "tst_mainwindowtuning.moc"
