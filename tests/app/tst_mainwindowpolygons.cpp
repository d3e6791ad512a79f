// The nine polygon panels inside the main window: their tabs, the shared proxy box, and their
// wiring to the work-profile store and to the client, checked against the stand-in server.
// Each test runs in its own temporary working directory, where the window keeps its profiles.

#include "mainwindow.h"

#include "canmessage.h"
#include "connectwarnings.h"
#include "fakeradarserver.h"
#include "ivexor17client.h"
#include "multienabledproxybox.h"
#include "presetbutton.h"
#include "radarresponder.h"
#include "serialprotocol.h"
#include "setpolygonwidget.h"
#include "workprofilehandler.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using C = IVexor17Client;

// The window keeps its profiles in this file in the current directory. Because init() first
// switches into a fresh temporary directory, each test starts from exactly the file that
// writeProfileFile() puts there, and nothing is left behind afterwards.
const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");

// Writes a store holding one profile, selected by current_id 0, with the given protocol and server
// URL and with automatic get turned off, so the window sends no reads of its own. The presets
// object is added only when it is non-empty, which leaves each panel to build its own default.
// Returns false when the file can't be opened or nothing was written.
bool writeProfileFile(int protocol, const QString &url, const QJsonObject &presets = {})
{
    QFile file(kProfileFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QJsonObject profile{
        { QStringLiteral("name"), QStringLiteral("Polygons") },
        { QStringLiteral("connection"),
          QJsonObject{ { QStringLiteral("radar_protocol"), protocol },
                       { QStringLiteral("protocol_forcing"), false },
                       { QStringLiteral("radar_server_url"), url } } },
        { QStringLiteral("data"), QJsonObject{ { QStringLiteral("auto_get_data"), false } } },
    };
    if (!presets.isEmpty())
        profile.insert(QStringLiteral("presets"), presets);
    const QJsonObject root{ { QStringLiteral("current_id"), 0 },
                            { QStringLiteral("profiles"), QJsonArray{ profile } } };
    // QFile::write returns -1 on failure and otherwise the number of bytes written, and a
    // serialized object is never zero bytes, so a result above zero means the write succeeded.
    return file.write(QJsonDocument(root).toJson()) > 0;
}

// The data word of a binary message that holds one CAN record; 0 when it holds none.
quint64 recordWord(const QByteArray &message, int *records)
{
    *records = 0;
    quint64 word = 0;
    int offset = 0;
    // Parses records back to back, moving ahead by each one's wire size. *records counts them and
    // word keeps the word of the last one, so a caller has to check that the count is 1 before
    // trusting the word. Parsing stops at the first bytes that don't form a record, and that tail
    // is not counted.
    while (offset < message.size()) {
        const auto record =
                CanMessage::parse(reinterpret_cast<const uchar *>(message.constData()) + offset,
                                  message.size() - offset);
        if (!record)
            break;
        ++*records;
        word = record->word();
        offset += record->wireSize();
    }
    return word;
}

// Searches every descendant by object name, so the name has to match the objectName the widget
// carries inside the panel.
template <class T> T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

// Drives a real MainWindow in each test. The profile file is written before the window is
// constructed, because the window takes its connection, its auto-get flag and its presets from
// that file.
class TestMainWindowPolygons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nineTabsWithPanels();
    void panelsShareOneProxyBox();
    void requestFromPanelReachesServer();
    void repliesReachTheirPanel();
    void storeSettingsReachPanels();
    void limitationPresetsLiveInProfile();
    void newClientIsWiredToPanels();
    void usageSetTakenBeforeItsReply();

private:
    // A new temporary directory for every test. m_startDir is the directory to return to before
    // this one is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestMainWindowPolygons::initTestCase()
{
    // Installed once for the whole run. init() clears the recorded warnings and cleanup() requires
    // them to be empty, so any connection warning raised during a test makes that test fail.
    ConnectWarnings::install();
    m_startDir = QDir::currentPath();
}

void TestMainWindowPolygons::init()
{
    ConnectWarnings::recorded().clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestMainWindowPolygons::cleanup()
{
    // Objects queued with deleteLater are destroyed first, while the temporary directory still
    // exists and is still current. Only then is the start directory restored and the temporary
    // directory deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

// Tabs 0 to 7 read "Polygon 0" to "Polygon 7" and tab 8 reads "Global". Each page holds exactly
// one panel in a horizontal layout with spacing 0 and margins of 8, and each panel's copy tag and
// polygon id both equal its tab index.
void TestMainWindowPolygons::nineTabsWithPanels()
{
    QVERIFY(writeProfileFile(0, QString()));
    MainWindow window(nullptr);
    QCOMPARE(window.failedConnections(), 0);

    QTabWidget *tabs = window.polygonTabWidget();
    QCOMPARE(tabs->count(), 9);
    const QList<SetPolygonWidget *> panels = window.polygonPanels();
    QCOMPARE(panels.size(), 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(tabs->tabText(i),
                 i == 8 ? QStringLiteral("Global") : QStringLiteral("Polygon %1").arg(i));
        QWidget *page = tabs->widget(i);
        auto *layout = qobject_cast<QHBoxLayout *>(page->layout());
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins(8, 8, 8, 8));
        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->itemAt(0)->widget(), panels.at(i));
        QCOMPARE(panels.at(i)->parentWidget(), page);
        QCOMPARE(panels.at(i)->copyTag(), i);
        QCOMPARE(int(panels.at(i)->polygonId()), i);
    }
    // The Global tab holds only the global limitations.
    SetPolygonWidget *global = panels.at(8);
    QVERIFY(global->isGlobal());
    QCOMPARE(global->tabWidget()->count(), 1);
    QCOMPARE(global->tabWidget()->tabText(0), QStringLiteral("Extra"));
    QVERIFY(global->tabWidget() != tabs);
}

// All nine panels hand back the same MultiEnabledProxyBox, and that box is the parent of the
// polygon tab widget. The box stays enabled only while every panel votes for it.
void TestMainWindowPolygons::panelsShareOneProxyBox()
{
    QVERIFY(writeProfileFile(0, QString()));
    MainWindow window(nullptr);
    const QList<SetPolygonWidget *> panels = window.polygonPanels();
    MultiEnabledProxyBox *proxy = panels.at(0)->proxyBox();
    QVERIFY(proxy);
    QCOMPARE(window.polygonTabWidget()->parentWidget(), proxy);
    for (SetPolygonWidget *panel : panels)
        QCOMPARE(panel->proxyBox(), proxy);

    // The radar works: every panel votes "enabled".
    QMetaObject::invokeMethod(window.client(), "radarStateChanged", Q_ARG(int, C::RadarWorking));
    QVERIFY(proxy->isEnabled());
    QVERIFY(window.polygonTabWidget()->isEnabledTo(&window));

    // A command pending on polygon 5 disables the whole tab widget until it settles.
    const int key = C::polygonCommandNumber(C::CmdSetPolygonBasicParam, 5, 2);
    QMetaObject::invokeMethod(window.client(), "radarCommandStateChanged", Q_ARG(int, key),
                              Q_ARG(int, C::CommandQueued), Q_ARG(int, 0));
    QVERIFY(!proxy->isEnabled());
    // The other panels still vote for it.
    QVERIFY(!panels.at(3)->testAttribute(Qt::WA_ForceDisabled));
    // Panel 5 alone carries WA_ForceDisabled. This shows that each panel casts its own vote while
    // the enabled state of the box is shared by all of them.
    QVERIFY(panels.at(5)->testAttribute(Qt::WA_ForceDisabled));
    QMetaObject::invokeMethod(window.client(), "radarCommandStateChanged", Q_ARG(int, key),
                              Q_ARG(int, C::CommandDone), Q_ARG(int, 0));
    QVERIFY(proxy->isEnabled());

    // A busy radar counts as not working, so the panels withdraw their votes and the box is
    // disabled again.
    QMetaObject::invokeMethod(window.client(), "radarStateChanged", Q_ARG(int, C::RadarBusy));
    QVERIFY(!proxy->isEnabled());
}

void TestMainWindowPolygons::requestFromPanelReachesServer()
{
    FakeRadarServer server;
    QVERIFY(server.listen());
    // Protocol 1 together with the server's URL makes the window connect on its own. The wait and
    // clearReceived() then drop whatever the client sent while it was connecting.
    QVERIFY(writeProfileFile(1, server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    // Let the connection settle, then count only what the panel sends.
    QTest::qWait(50);
    server.clearReceived();

    QSignalSpy binaries(&server, &FakeRadarServer::binaryReceived);
    window.polygonPanels().at(5)->on_resetStatsButton_clicked();
    QVERIFY(binaries.wait());
    // The command waits for its acknowledgement (900 ms) before any retry.
    QTest::qWait(200);
    const QList<QByteArray> received = server.receivedBinaries();
    QCOMPARE(received.size(), 1);
    int records = 0;
    const quint64 word = recordWord(received.first(), &records);
    QCOMPARE(records, 1);
    // Reset of the polygon statistics, mask with only bit 5.
    QCOMPARE(CanMessage::bits(word, 31, 24), quint64(SerialProtocol::kActionPolygonExtra));
    QCOMPARE(CanMessage::bits(word, 15, 8), quint64(SerialProtocol::kNumberResetPolygonStats));
    QCOMPARE(CanMessage::bits(word, 63, 32), quint64(1U << 5));
}

void TestMainWindowPolygons::repliesReachTheirPanel()
{
    QVERIFY(writeProfileFile(0, QString()));
    MainWindow window(nullptr);
    IVexor17Client *client = window.client();
    QVERIFY(client);
    const QList<SetPolygonWidget *> panels = window.polygonPanels();
    QMetaObject::invokeMethod(client, "radarStateChanged", Q_ARG(int, C::RadarWorking));
    // Firmware 2.14.0, reported while the radar works, makes every panel usable and lets each of
    // them use the extra parameters.
    QMetaObject::invokeMethod(client, "firmwareInfo", Q_ARG(QString, QStringLiteral("2.14.0")),
                              Q_ARG(int, 2), Q_ARG(int, 14), Q_ARG(int, 0));
    for (SetPolygonWidget *panel : panels) {
        QVERIFY(panel->isPolygonUsable());
        QVERIFY(panel->areExtrasSupported());
    }

    // Tab 0 is selected first, so that the jump to the tab of each reply can be seen.
    window.polygonTabWidget()->setCurrentIndex(0);
    // The reply names polygon 5 with value 9. It lands in prioritySpin of panel 5 alone, while the
    // other eight keep 0.
    QMetaObject::invokeMethod(client, "polygonBasicParam", Q_ARG(uchar, 5), Q_ARG(uchar, 1),
                              Q_ARG(QVariant, QVariant(9)));
    // Only panel 5 shows it, and its tab comes to the front.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(child<QSpinBox>(panels.at(i), "prioritySpin")->value(), i == 5 ? 9 : 0);
    QCOMPARE(window.polygonTabWidget()->currentIndex(), 5);

    // A point reply for polygon 2 fills posXmaxSpin of panel 2 with 77 and brings tab 2 to the
    // front.
    QMetaObject::invokeMethod(client, "polygonPointParam", Q_ARG(uchar, 2), Q_ARG(uchar, 2),
                              Q_ARG(double, 77.0));
    QCOMPARE(child<QDoubleSpinBox>(panels.at(2), "posXmaxSpin")->value(), 77.0);
    QCOMPARE(window.polygonTabWidget()->currentIndex(), 2);
    // An extra reply for polygon 8 reaches the Global panel's statsSampleSizeSpin and brings tab 8
    // to the front.
    QMetaObject::invokeMethod(client, "polygonExtraParam", Q_ARG(uchar, 8), Q_ARG(uchar, 9),
                              Q_ARG(QVariant, QVariant(20)));
    QCOMPARE(child<QSpinBox>(panels.at(8), "statsSampleSizeSpin")->value(), 20);
    QCOMPARE(window.polygonTabWidget()->currentIndex(), 8);

    // The usage mask reaches every panel.
    QMetaObject::invokeMethod(client, "polygonUsage", Q_ARG(uchar, 0x05));
    for (int i = 0; i < 8; ++i) {
        auto *button = child<QPushButton>(panels.at(i), "enablePolygonButton");
        QCOMPARE(button->isChecked(), i == 0 || i == 2);
        QVERIFY(button->isEnabled());
    }
    // Player mode reaches them too: the enable buttons wait.
    QMetaObject::invokeMethod(client, "playerModeChanged", Q_ARG(bool, true));
    for (int i = 0; i < 8; ++i)
        QVERIFY(!child<QPushButton>(panels.at(i), "enablePolygonButton")->isEnabled());
}

void TestMainWindowPolygons::storeSettingsReachPanels()
{
    QVERIFY(writeProfileFile(0, QString()));
    MainWindow window(nullptr);
    const QList<SetPolygonWidget *> panels = window.polygonPanels();
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (SetPolygonWidget *panel : panels)
        spies.append(std::make_shared<QSignalSpy>(panel, &SetPolygonWidget::getPolygonBasicParam));

    // Auto get on: when the radar starts working, every usable panel reads its values.
    window.profileHandler()->setAutoGetData(true);
    QMetaObject::invokeMethod(window.client(), "radarStateChanged", Q_ARG(int, C::RadarWorking));
    QMetaObject::invokeMethod(window.client(), "firmwareInfo", Q_ARG(QString, QString()),
                              Q_ARG(int, 2), Q_ARG(int, 10), Q_ARG(int, 0));
    for (int i = 0; i < 9; ++i)
        QCOMPARE(spies.at(i)->isEmpty(), i > 1);
}

void TestMainWindowPolygons::limitationPresetsLiveInProfile()
{
    // A panel built on its own supplies a preset with every field at its default. Only the name
    // and position_x_max are changed, and the preset is stored under tag "3", so only panel 3
    // should load it.
    QJsonObject preset = SetPolygonWidget(nullptr).currentPreset();
    preset.insert(QStringLiteral("name"), QStringLiteral("Near"));
    preset.insert(QStringLiteral("position_x_max"), 42.0);
    const QJsonObject presets{ { QStringLiteral("limitations_presets"),
                                 QJsonObject{ { QStringLiteral("3"), QJsonArray{ preset } } } } };
    QVERIFY(writeProfileFile(0, QString(), presets));
    MainWindow window(nullptr);
    const QList<SetPolygonWidget *> panels = window.polygonPanels();

    QCOMPARE(panels.at(3)->presets(), QJsonArray{ preset });
    // The others start from their own "Default preset".
    QCOMPARE(panels.at(4)->presets().size(), 1);
    QCOMPARE(panels.at(4)->presets().at(0).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("Default preset"));

    // A change on panel 3 is stored under its tag only.
    panels.at(3)->onPresetDeleteRequested(0);
    const QJsonObject profile =
            window.profileHandler()->profile(window.profileHandler()->currentId());
    const QJsonObject stored = profile.value(QStringLiteral("presets"))
                                       .toObject()
                                       .value(QStringLiteral("limitations_presets"))
                                       .toObject();
    QCOMPARE(stored.value(QStringLiteral("3")).toArray(), QJsonArray());
    QCOMPARE(stored.value(QStringLiteral("4")).toArray().size(), 1);
    QCOMPARE(panels.at(4)->presets().size(), 1);

    // Applying a preset button loads its values.
    window.profileHandler()->setLimitationsPresets(QJsonArray{ preset }, 6);
    panels.at(6)->applyPresetAt(0);
    QCOMPARE(child<QDoubleSpinBox>(panels.at(6), "posXmaxSpin")->value(), 42.0);
    QCOMPARE(child<QDoubleSpinBox>(panels.at(5), "posXmaxSpin")->value(), 100.0);
}

void TestMainWindowPolygons::newClientIsWiredToPanels()
{
    QVERIFY(writeProfileFile(0, QString()));
    MainWindow window(nullptr);
    IVexor17Client *first = window.client();
    QVERIFY(first);
    // A protocol change makes a new client, wired to the panels collected from the tabs.
    window.profileHandler()->setProtocolVersion(1);
    IVexor17Client *second = window.client();
    QVERIFY(second && second != first);
    QCOMPARE(window.failedConnections(), 0);
    QCOMPARE(window.polygonPanels().size(), 9);

    const QList<SetPolygonWidget *> panels = window.polygonPanels();
    QMetaObject::invokeMethod(second, "radarStateChanged", Q_ARG(int, C::RadarWorking));
    // Mask 0x80 has only bit 7 set, so the signal from the new client checks panel 7's enable
    // button.
    QMetaObject::invokeMethod(second, "polygonUsage", Q_ARG(uchar, 0x80));
    QVERIFY(child<QPushButton>(panels.at(7), "enablePolygonButton")->isChecked());

    // Requests go to the new client: its queue reports them under the panel's keys.
    QSignalSpy states(second, &IVexor17Client::radarCommandStateChanged);
    panels.at(7)->on_resetStatsButton_clicked();
    QTRY_VERIFY(!states.isEmpty());
    QCOMPARE(states.first().at(0).toInt(), int(C::CmdResetPolygonStats));
}

void TestMainWindowPolygons::usageSetTakenBeforeItsReply()
{
    // These constants name the action, the number and the command kind under which RadarResponder
    // logs usage sets. The responder answers usage reads with 0 but withholds its value reply to
    // usage sets, so the client has to take each set as done without that reply.
    constexpr quint8 kActionBasic = 70;
    constexpr quint8 kNumberUsage = 0;
    constexpr quint8 kSetGetInt = 4;
    constexpr int kWaitMs = 10000;
    FakeRadarServer server;
    QVERIFY(server.listen());
    RadarResponder radar(&server);
    radar.firmware = QStringLiteral("TKV v2.14.0");
    radar.setAnswer(kActionBasic, kNumberUsage, 0);
    // Usage sets are taken without their value reply.
    radar.withholdSetReplies(kActionBasic, kNumberUsage);
    QVERIFY(writeProfileFile(0, server.url().toString()));
    MainWindow window(nullptr);
    QTRY_COMPARE(server.clientCount(), 1);
    radar.startWorking();

    const QList<SetPolygonWidget *> panels = window.polygonPanels();
    auto *first = child<QPushButton>(panels.at(0), "enablePolygonButton");
    auto *second = child<QPushButton>(panels.at(2), "enablePolygonButton");
    QTRY_VERIFY_WITH_TIMEOUT(first->isEnabled() && second->isEnabled(), kWaitMs);

    first->click();
    // While the set from panel 0 is pending, every enable button is disabled. This keeps panel 2's
    // button from acting on an outdated mask.
    QVERIFY(!second->isEnabled());
    // The set is taken: the panels open again, building on the mask that was set.
    QTRY_VERIFY_WITH_TIMEOUT(second->isEnabled(), kWaitMs);
    // Once the set is taken, every panel holds 0x01, the mask that was sent, even though the radar
    // never replied with it.
    for (SetPolygonWidget *panel : panels)
        QCOMPARE(int(panel->usageMask()), 0x01);
    QVERIFY(first->isChecked());

    // The second click builds on 0x01 and adds bit 2, which gives 0x05. The responder's log must
    // show the two sets in order, carrying 0x01 and then 0x05.
    second->click();
    QTRY_COMPARE_WITH_TIMEOUT(radar.countOf(kSetGetInt, kActionBasic, kNumberUsage), 2, kWaitMs);
    const int firstSet = radar.indexOf(kSetGetInt, kActionBasic, kNumberUsage);
    // indexOf starts searching after the first set, so it finds the second one.
    const int secondSet = radar.indexOf(kSetGetInt, kActionBasic, kNumberUsage, firstSet + 1);
    QCOMPARE(radar.commands.at(firstSet).value, 0x01);
    QCOMPARE(radar.commands.at(secondSet).value, 0x05);
    QTRY_VERIFY_WITH_TIMEOUT(second->isEnabled(), kWaitMs);
    QVERIFY(first->isChecked());
    QVERIFY(second->isChecked());
}

QTEST_MAIN(TestMainWindowPolygons)
#include "tst_mainwindowpolygons.moc"
