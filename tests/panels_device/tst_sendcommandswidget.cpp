// The device commands panel: its controls, the commands that its clicks and
// menu choices send through a real client to the stand-in server, command
// states and the return of a failed switch, player-mode routing, and the
// objects-mode check mark of a choice that is not sent.

#include "connectwarnings.h"
#include "sendcommandswidget.h"

#include "canmessage.h"
#include "cmdstatelabel.h"
#include "fakeradarserver.h"
#include "ivexor17client.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Acts on the next popup menu from the event loop (the menus run modally).
class PopupAnswerer : public QObject
{
public:
    // Polling starts at construction, so the answerer must exist before the click that opens the
    // menu. QMenu runs its own event loop, in which this timer still fires.
    explicit PopupAnswerer(std::function<void(QMenu *)> answer)
        : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, &PopupAnswerer::poll);
        m_timer.start(kPollMs);
    }

    QStringList buttonTextsSeen;
    // The timer stops after the first menu, so this stays at 0 or 1.
    int answered = 0;

private:
    static constexpr int kPollMs = 10;

    void poll()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Until the menu is shown there is no visible popup, so early polls return and the timer
        // keeps running.
        if (!menu || !menu->isVisible())
            return;
        ++answered;
        // Stopping before answering keeps the same menu, still closing, from being handled twice.
        m_timer.stop();
        m_answer(menu);
    }

    std::function<void(QMenu *)> m_answer;
    QTimer m_timer;
};

void clickAction(QMenu *menu, int index)
{
    // The index counts separators, since actions() includes them. The click lands on the centre of
    // the action's rectangle.
    QAction *action = menu->actions().at(index);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

QPushButton *button(SendCommandsWidget &panel, const char *name)
{
    // Finds the button by object name; returns null when the panel has no such child.
    return panel.findChild<QPushButton *>(QLatin1String(name));
}

CmdStateLabel *labelOf(QPushButton *b)
{
    // The state label is found by type among the button's children.
    return b->findChild<CmdStateLabel *>();
}

QAction *checkedObjectsAction(SendCommandsWidget &panel)
{
    return panel.objectsModeGroup()->checkedAction();
}

QList<QAction *> menuActions(QMenu *menu)
{
    // Drops separators, so indices here differ from actions(). In the imitator menu, index 3 of
    // menuActions is index 4 of actions().
    QList<QAction *> result;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator())
            result.append(action);
    }
    return result;
}

// The data word's parts as the param-command record carries them.
struct SentCommand
{
    int value = 0;
    int action = 0;
    int type = 0;
    int number = 0;
};

SentCommand decodeSent(const QByteArray &message)
{
    // Parses the bytes the server received as one record. A message that does not parse returns
    // all fields as 0.
    const auto record =
            CanMessage::parse(reinterpret_cast<const uchar *>(message.constData()), message.size());
    SentCommand sent;
    if (!record)
        return sent;
    const quint64 word = record->word();
    // The value fills bits 63..32; going through quint32 keeps all 32 bits before the int
    // conversion.
    sent.value = int(quint32(CanMessage::bits(word, 63, 32)));
    sent.action = int(CanMessage::bits(word, 31, 24));
    sent.type = int(CanMessage::bits(word, 23, 16));
    sent.number = int(CanMessage::bits(word, 15, 8));
    return sent;
}

// The ways commandsReachServer fires a command; the _data rows store it as an int.
enum Trigger {
    DeviceInfoAction,
    SelfDiagnosticsButton,
    TransmitterButton,
    ImitatorAction,
    ImitatorButtonOff,
    ObjectsModeAction,
    FakeObjectsButton
};

} // namespace

class TestSendCommandsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void commandsReachServer_data();
    void commandsReachServer();
    void menusOpenFromButtons();
    void imitatorButtonWhileOffSendsNothing();
    void reportedModesSetControls();
    void failedSwitchReturns_data();
    void failedSwitchReturns();
    void failedObjectsModeWithoutReport();
    void commandStatesShowTheirTab();
    void infoStatesFollowOwnRequestsOnly_data();
    void infoStatesFollowOwnRequestsOnly();
    void ownInfoRequestsForgottenWhenRadarStopsWorking();
    void commandsOfOtherPanelsChangeNothing();
    void enabledOnlyWhileWorkingAndIdle();
    void radarLossResetsModes();
    void busyKeepsModes();
    void pendingLabelsEndWhenRadarStopsWorking();
    void playerModeRoutesToDisplays();
    void ignoredObjectsChoiceRestoresMark();
    void ignoredChoiceInPlayerModeRestoresFakeChoice();
    void unknownObjectsModeKeepsMark_data();
    void unknownObjectsModeKeepsMark();
};

void TestSendCommandsWidget::initTestCase()
{
    ConnectWarnings::install();
}

void TestSendCommandsWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestSendCommandsWidget::construction()
{
    QGroupBox box;
    auto *panel = new SendCommandsWidget(&box);
    QCOMPARE(panel->objectName(), QStringLiteral("SendCommandsWidget"));
    auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("sendCommandsTabWidget"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Basic"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Objects"));
    QCOMPARE(panel->layout()->contentsMargins(), QMargins(0, 0, 0, 0));

    // Each row gives the object name, text, whether the button is checkable, and the tab (0 Basic,
    // 1 Objects) that must contain it.
    const struct
    {
        const char *name;
        const char *text;
        bool checkable;
        int tab;
    } buttons[] = {
        { "getDeviceInfoButton", "Get device info", false, 0 },
        { "selfDiagnosticsButton", "Run self-diagnosis", false, 0 },
        { "switchTransmitterButton", "Switch transmitter off", true, 0 },
        { "imitatorModeButton", "Go to 'verification' mode", true, 1 },
        { "objectsModeButton", "Switch objects issuing mode", false, 1 },
        { "fakeObjectsModeButton", "Go to 'demo objects' mode", true, 1 },
    };
    for (const auto &b : buttons) {
        QPushButton *pushButton = button(*panel, b.name);
        QVERIFY2(pushButton, b.name);
        QCOMPARE(pushButton->text(), QLatin1String(b.text));
        QCOMPARE(pushButton->isCheckable(), b.checkable);
        QVERIFY(!pushButton->isChecked());
        QVERIFY(tabs->widget(b.tab)->isAncestorOf(pushButton));
        QVERIFY(labelOf(pushButton));
        // Labels start hidden and show only once a command state arrives.
        QVERIFY(labelOf(pushButton)->isHidden());
    }

    const auto texts = [](QMenu *menu) {
        QStringList result;
        for (QAction *a : menuActions(menu))
            result << a->text();
        return result;
    };
    const auto data = [](QMenu *menu) {
        QList<int> result;
        for (QAction *a : menuActions(menu))
            result << a->data().toInt();
        return result;
    };
    QCOMPARE(texts(panel->deviceInfoMenu()), (QStringList{ "Hardware info", "Firmware info" }));
    QCOMPARE(data(panel->deviceInfoMenu()), (QList<int>{ 1, 2 }));
    QCOMPARE(texts(panel->imitatorModeMenu()),
             (QStringList{ "Imitator, type 1", "Imitator, type 2",
                           "Imitator, type 1, high accuracy", "Imitator, type 2, high accuracy" }));
    // The data is the mode value sent; each high-accuracy value is its type plus 4.
    QCOMPARE(data(panel->imitatorModeMenu()), (QList<int>{ 1, 2, 5, 6 }));
    // The separator sits at index 2 of actions(), between the normal and the high-accuracy pair.
    QVERIFY(panel->imitatorModeMenu()->actions().at(2)->isSeparator());
    QCOMPARE(texts(panel->objectsModeMenu()),
             (QStringList{ "Tracked road objects issuing mode", "Raw object points issuing mode",
                           "Both tracked and raw objects issuing mode" }));
    QCOMPARE(data(panel->objectsModeMenu()), (QList<int>{ 0, 1, 2 }));
    QVERIFY(panel->objectsModeGroup()->isExclusive());
    // The group holds exactly the menu's non-separator actions, in order, so the checked action
    // maps back to a mode.
    QCOMPARE(panel->objectsModeGroup()->actions(), menuActions(panel->objectsModeMenu()));
    // Tracked, data 0, is checked from the start.
    QCOMPARE(checkedObjectsAction(*panel), panel->objectsModeGroup()->actions().at(0));

    // Radar state 0 at construction: the panel and its box are disabled.
    QVERIFY(!panel->isEnabled());
    // The panel disables its parent box too, and enables it again once the radar works.
    QVERIFY(!box.isEnabled());
    panel->showRadarState(IVexor17Client::RadarWorking);
    QVERIFY(box.isEnabled());
}

void TestSendCommandsWidget::commandsReachServer_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("sentAction");
    QTest::addColumn<int>("sentNumber");
    QTest::addColumn<int>("sentValue");

    // (command, mode -1 for a command without arguments) and the record at
    // the server: action byte, parameter number, value.
    QTest::newRow("hardware info") << int(DeviceInfoAction) << 0 << 1 << -1 << 0 << 40 << 8192;
    QTest::newRow("firmware info") << int(DeviceInfoAction) << 1 << 2 << -1 << 0 << 40 << 128;
    QTest::newRow("self-diagnosis") << int(SelfDiagnosticsButton) << 0 << 3 << -1 << 150 << 0 << 1;
    // The transmitter button starts unchecked, so the click sends mode 0.
    QTest::newRow("transmitter off") << int(TransmitterButton) << 0 << 4 << 0 << 146 << 1 << 0;
    QTest::newRow("imitator type 1") << int(ImitatorAction) << 0 << 6 << 1 << 151 << 0 << 1;
    QTest::newRow("imitator type 2") << int(ImitatorAction) << 1 << 6 << 2 << 151 << 0 << 2;
    QTest::newRow("imitator type 1 high") << int(ImitatorAction) << 3 << 6 << 5 << 151 << 0 << 5;
    QTest::newRow("imitator type 2 high") << int(ImitatorAction) << 4 << 6 << 6 << 151 << 0 << 6;
    // Once a mode has been reported, clicking the checked imitator button sends mode 0 and opens
    // no menu.
    QTest::newRow("imitator off") << int(ImitatorButtonOff) << 0 << 6 << 0 << 151 << 0 << 0;
    QTest::newRow("tracked objects") << int(ObjectsModeAction) << 0 << 8 << 0 << 0 << 80 << 0;
    QTest::newRow("raw points") << int(ObjectsModeAction) << 1 << 8 << 1 << 0 << 80 << 1;
    QTest::newRow("both") << int(ObjectsModeAction) << 2 << 8 << 2 << 0 << 80 << 2;
    // The demo-objects button starts unchecked, so the click sends mode 1.
    QTest::newRow("demo objects on") << int(FakeObjectsButton) << 0 << 10 << 1 << 0 << 68 << 1;
}

void TestSendCommandsWidget::commandsReachServer()
{
    QFETCH(int, trigger);
    QFETCH(int, index);
    QFETCH(int, command);
    QFETCH(int, mode);
    QFETCH(int, sentAction);
    QFETCH(int, sentNumber);
    QFETCH(int, sentValue);

    FakeRadarServer server;
    QVERIFY(server.listen());
    Vexor17SerialTkvProtocolClient client(nullptr);
    SendCommandsWidget panel(nullptr);
    // String-based connect returns false on a signature it cannot match, hence the QVERIFY around
    // each one.
    QVERIFY(QObject::connect(&panel, SIGNAL(commandWithNoArgs(int)), &client,
                             SLOT(sendAnyCmdWithNoArgs(int))));
    QVERIFY(QObject::connect(&panel, SIGNAL(switchCommand(int, uchar)), &client,
                             SLOT(sendAnySwitchCmd(int, uchar))));
    QVERIFY(QObject::connect(&client, SIGNAL(radarCommandStateChanged(int, int, int)), &panel,
                             SLOT(showCommandState(int, int, int))));
    QSignalSpy noArgs(&panel, SIGNAL(commandWithNoArgs(int)));
    QSignalSpy switches(&panel, SIGNAL(switchCommand(int, uchar)));
    QSignalSpy fakes(&panel, SIGNAL(fakeObjectsMode(uchar)));
    QSignalSpy fakeImitator(&panel, SIGNAL(fakeImitatorMode(uchar)));
    QSignalSpy connected(&client, SIGNAL(connected()));
    // The connection completes asynchronously; wait() runs the event loop until connected() or
    // QSignalSpy's default timeout.
    client.connectToServer(server.url(), 2000, nullptr);
    QVERIFY(connected.wait());

    // Sends go out only while the panel is enabled, which needs RadarWorking.
    panel.showRadarState(IVexor17Client::RadarWorking);
    switch (Trigger(trigger)) {
    case DeviceInfoAction: menuActions(panel.deviceInfoMenu()).at(index)->trigger(); break;
    case SelfDiagnosticsButton: button(panel, "selfDiagnosticsButton")->click(); break;
    case TransmitterButton: button(panel, "switchTransmitterButton")->click(); break;
    case ImitatorAction: panel.imitatorModeMenu()->actions().at(index)->trigger(); break;
    case ImitatorButtonOff:
        panel.showImitatorMode(2);
        button(panel, "imitatorModeButton")->click();
        break;
    case ObjectsModeAction:
        // Tracked is checked from the start, so this row first reports mode 2 to make the tracked
        // choice differ from the mode the panel holds.
        if (index == 0)
            panel.showObjectsMode(2);
        panel.objectsModeMenu()->actions().at(index)->trigger();
        break;
    case FakeObjectsButton: button(panel, "fakeObjectsModeButton")->click(); break;
    }

    // Exactly one of the two send signals must fire, and neither display signal.
    if (mode < 0) {
        QCOMPARE(noArgs.count(), 1);
        QCOMPARE(noArgs.constFirst().constFirst().toInt(), command);
        QCOMPARE(switches.count(), 0);
    } else {
        QCOMPARE(switches.count(), 1);
        QCOMPARE(switches.constFirst().at(0).toInt(), command);
        QCOMPARE(int(switches.constFirst().at(1).value<uchar>()), mode);
        QCOMPARE(noArgs.count(), 0);
    }
    QCOMPARE(fakes.count(), 0);
    QCOMPARE(fakeImitator.count(), 0);

    // The bytes reach the server asynchronously, so QTRY_COMPARE polls the event loop until one
    // message arrives.
    QTRY_COMPARE(server.receivedBinaries().size(), 1);
    const SentCommand sent = decodeSent(server.receivedBinaries().constFirst());
    QCOMPARE(sent.action, sentAction);
    QCOMPARE(sent.number, sentNumber);
    QCOMPARE(sent.value, sentValue);
    // The command is in flight: its label shows it and the panel waits.
    QTRY_VERIFY(!panel.isEnabled());
    QVERIFY(panel.cmdHandler()->hasPendingStates());
}

void TestSendCommandsWidget::menusOpenFromButtons()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy noArgs(&panel, SIGNAL(commandWithNoArgs(int)));
    QSignalSpy switches(&panel, SIGNAL(switchCommand(int, uchar)));

    QPushButton *info = button(panel, "getDeviceInfoButton");
    QString textWhileOpen;
    {
        PopupAnswerer answerer([&](QMenu *menu) {
            textWhileOpen = info->text();
            clickAction(menu, 1);
        });
        info->click();
        QCOMPARE(answerer.answered, 1);
    }
    // While its menu is open, the button shows a prompt; making a choice restores the usual text.
    QCOMPARE(textWhileOpen, QStringLiteral("Choose info type"));
    QCOMPARE(info->text(), QStringLiteral("Get device info"));
    QCOMPARE(noArgs.count(), 1);
    QCOMPARE(noArgs.constFirst().constFirst().toInt(), 2);
    panel.cmdHandler()->hideStates();

    QPushButton *objects = button(panel, "objectsModeButton");
    {
        PopupAnswerer answerer([&](QMenu *menu) {
            textWhileOpen = objects->text();
            clickAction(menu, 2);
        });
        objects->click();
        QCOMPARE(answerer.answered, 1);
    }
    QCOMPARE(textWhileOpen, QStringLiteral("Choose objects issuing mode"));
    QCOMPARE(objects->text(), QStringLiteral("Switch objects issuing mode"));
    QCOMPARE(switches.count(), 1);
    QCOMPARE(switches.constLast().at(0).toInt(), 8);
    QCOMPARE(int(switches.constLast().at(1).value<uchar>()), 2);
    // A menu choice also moves the group's check mark to the chosen mode.
    QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 2);

    QPushButton *imitator = button(panel, "imitatorModeButton");
    {
        PopupAnswerer answerer([&](QMenu *menu) {
            textWhileOpen = imitator->text();
            // Index 4 of actions() counts the separator, so this is type 2, high accuracy, data 6.
            clickAction(menu, 4);
        });
        imitator->click();
        QCOMPARE(answerer.answered, 1);
    }
    QCOMPARE(textWhileOpen, QStringLiteral("Choose imitator type"));
    // Choosing a type checks the button and changes its text to the way back.
    QVERIFY(imitator->isChecked());
    QCOMPARE(imitator->text(), QStringLiteral("Go to 'regular' mode"));
    QCOMPARE(switches.count(), 2);
    QCOMPARE(switches.constLast().at(0).toInt(), 6);
    QCOMPARE(int(switches.constLast().at(1).value<uchar>()), 6);
}

void TestSendCommandsWidget::imitatorButtonWhileOffSendsNothing()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy switches(&panel, SIGNAL(switchCommand(int, uchar)));
    QSignalSpy fakeImitator(&panel, SIGNAL(fakeImitatorMode(uchar)));
    QPushButton *imitator = button(panel, "imitatorModeButton");
    bool checkedWhileOpen = true;
    {
        // Dismissed without a choice.
        PopupAnswerer answerer([&](QMenu *menu) {
            checkedWhileOpen = imitator->isChecked();
            menu->close();
        });
        imitator->click();
        QCOMPARE(answerer.answered, 1);
    }
    // A click would toggle the checkable button on, but the panel holds it unchecked while the
    // menu is open. Dismissing the menu therefore changes and sends nothing.
    QVERIFY(!checkedWhileOpen);
    QVERIFY(!imitator->isChecked());
    QCOMPARE(imitator->text(), QStringLiteral("Go to 'verification' mode"));
    QCOMPARE(switches.count(), 0);
    QCOMPARE(fakeImitator.count(), 0);
}

void TestSendCommandsWidget::reportedModesSetControls()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    QPushButton *transmitter = button(panel, "switchTransmitterButton");
    QPushButton *imitator = button(panel, "imitatorModeButton");
    QPushButton *fake = button(panel, "fakeObjectsModeButton");
    QSignalSpy switches(&panel, SIGNAL(switchCommand(int, uchar)));

    // false means the transmitter is off: the button is checked and offers to turn it on.
    panel.showTransmitterState(false);
    QVERIFY(transmitter->isChecked());
    QCOMPARE(transmitter->text(), QStringLiteral("Switch transmitter on"));
    panel.showTransmitterState(true);
    QVERIFY(!transmitter->isChecked());
    QCOMPARE(transmitter->text(), QStringLiteral("Switch transmitter off"));
    // A nonzero mode, here 5, checks the button.
    panel.showImitatorMode(5);
    QVERIFY(imitator->isChecked());
    QCOMPARE(imitator->text(), QStringLiteral("Go to 'regular' mode"));
    panel.showImitatorMode(0);
    QVERIFY(!imitator->isChecked());
    panel.showFakeObjectsMode(true);
    QVERIFY(fake->isChecked());
    QCOMPARE(fake->text(), QStringLiteral("Go to 'real objects' mode"));
    panel.showObjectsMode(1);
    QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 1);
    // Reports send nothing.
    QCOMPARE(switches.count(), 0);
}

void TestSendCommandsWidget::failedSwitchReturns_data()
{
    QTest::addColumn<int>("command");
    // Command numbers: 4 transmitter, 6 imitator, 8 objects mode, 10 demo objects, the same as in
    // commandsReachServer_data.
    QTest::newRow("transmitter") << 4;
    QTest::newRow("imitator") << 6;
    QTest::newRow("objects mode") << 8;
    QTest::newRow("demo objects") << 10;
}

void TestSendCommandsWidget::failedSwitchReturns()
{
    QFETCH(int, command);
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    QPushButton *transmitter = button(panel, "switchTransmitterButton");
    QPushButton *imitator = button(panel, "imitatorModeButton");
    QPushButton *fake = button(panel, "fakeObjectsModeButton");
    // The radar's last report: transmitter on, imitator type 2, both kinds
    // of objects, real objects.
    panel.showTransmitterState(true);
    panel.showImitatorMode(2);
    panel.showObjectsMode(2);
    panel.showFakeObjectsMode(false);

    QPushButton *issuing = nullptr;
    switch (command) {
    case 4:
        // The click changes the control at once, before the radar has answered.
        transmitter->click();
        QVERIFY(transmitter->isChecked());
        QCOMPARE(transmitter->text(), QStringLiteral("Switch transmitter on"));
        issuing = transmitter;
        break;
    case 6:
        imitator->click();
        QVERIFY(!imitator->isChecked());
        issuing = imitator;
        break;
    case 8:
        panel.objectsModeMenu()->actions().at(1)->trigger();
        QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 1);
        issuing = button(panel, "objectsModeButton");
        break;
    default:
        fake->click();
        QVERIFY(fake->isChecked());
        issuing = fake;
        break;
    }

    // The command moves from queued to in progress to failed. After the failure every control
    // again matches the radar's last report, including the one that was clicked.
    for (int state : { IVexor17Client::CommandQueued, IVexor17Client::CommandInProgress,
                       IVexor17Client::CommandFailed })
        panel.showCommandState(command, state, IVexor17Client::ErrorTimedOut);

    QVERIFY(!transmitter->isChecked());
    QCOMPARE(transmitter->text(), QStringLiteral("Switch transmitter off"));
    QVERIFY(imitator->isChecked());
    QCOMPARE(imitator->text(), QStringLiteral("Go to 'regular' mode"));
    QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 2);
    QVERIFY(!fake->isChecked());
    QCOMPARE(fake->text(), QStringLiteral("Go to 'demo objects' mode"));
    QVERIFY(!labelOf(issuing)->isHidden());
    QCOMPARE(labelOf(issuing)->text(), QStringLiteral("error occurred"));
    // A failed command no longer keeps the panel disabled.
    QVERIFY(panel.isEnabled());
}

void TestSendCommandsWidget::failedObjectsModeWithoutReport()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.objectsModeMenu()->actions().at(2)->trigger();
    panel.showCommandState(8, IVexor17Client::CommandFailed, IVexor17Client::ErrorNotSent);
    // With no mode ever reported, a failed objects-mode switch falls back to tracked.
    QCOMPARE(checkedObjectsAction(panel)->text(),
             QStringLiteral("Tracked road objects issuing mode"));

    // A report, then the radar leaves the working states: back to tracked.
    panel.showObjectsMode(1);
    panel.showRadarState(IVexor17Client::RadarNoMessages);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.objectsModeMenu()->actions().at(2)->trigger();
    panel.showCommandState(8, IVexor17Client::CommandFailed, IVexor17Client::ErrorNotSent);
    QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 0);
}

void TestSendCommandsWidget::commandStatesShowTheirTab()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    auto *tabs = panel.findChild<QTabWidget *>(QStringLiteral("sendCommandsTabWidget"));
    QCOMPARE(tabs->currentIndex(), 0);
    // The panel follows hardware and firmware info only once it asked for them.
    menuActions(panel.deviceInfoMenu()).at(0)->trigger();
    menuActions(panel.deviceInfoMenu()).at(1)->trigger();
    // Objects mode, 8, sits on the Objects tab, so its state switches to tab 1.
    panel.showCommandState(8, IVexor17Client::CommandInProgress, 0);
    QCOMPARE(tabs->currentIndex(), 1);
    // Firmware info, 2, was asked for by the panel, so its state brings Basic back to the front.
    panel.showCommandState(2, IVexor17Client::CommandDone, 0);
    QCOMPARE(tabs->currentIndex(), 0);
    // Hardware and firmware info share one label.
    QPushButton *info = button(panel, "getDeviceInfoButton");
    QCOMPARE(labelOf(info)->text(), QStringLiteral("command received"));
    // Any later state of either info command overwrites the shared label.
    panel.showCommandState(1, IVexor17Client::CommandQueued, 0);
    QCOMPARE(labelOf(info)->text(), QStringLiteral("queued"));
    // Demo objects, 10, is also on the Objects tab.
    panel.showCommandState(10, IVexor17Client::CommandQueued, 0);
    QCOMPARE(tabs->currentIndex(), 1);
}

void TestSendCommandsWidget::infoStatesFollowOwnRequestsOnly_data()
{
    QTest::addColumn<QList<int>>("asked"); // menu actions chosen: 1 hardware, 2 firmware
    QTest::addColumn<QList<int>>("reports"); // command, state, command, state, ...
    QTest::addColumn<QString>("label"); // empty: hidden
    QTest::addColumn<bool>("enabled");

    const int queued = IVexor17Client::CommandQueued;
    const int inProgress = IVexor17Client::CommandInProgress;
    const int done = IVexor17Client::CommandDone;
    const int failed = IVexor17Client::CommandFailed;
    const int cancelled = IVexor17Client::CommandCancelled;
    // Nothing was asked for, so all these states are the client's own: the label stays hidden and
    // the panel stays enabled.
    QTest::newRow("the client's own requests")
            << QList<int>{} << QList<int>{ 1, queued, 2, queued,     1, inProgress,
                                           1, failed, 2, inProgress, 2, failed }
            << QString() << true;
    QTest::newRow("own request under way")
            << QList<int>{ 1 } << QList<int>{ 1, queued, 1, inProgress } << "in progress" << false;
    QTest::newRow("own request failed")
            << QList<int>{ 1 } << QList<int>{ 1, queued, 1, inProgress, 1, failed }
            << "error occurred" << true;
    // Once the panel's firmware request is done, later firmware states are the client's, so the
    // label keeps the done text.
    QTest::newRow("the client's request after the own one")
            << QList<int>{ 2 }
            << QList<int>{ 2, queued, 2, inProgress, 2, done, 2, queued, 2, inProgress, 2, failed }
            << "command received" << true;
    // Only firmware states are followed. The label stops at queued for command 2, and the panel
    // waits while that request is pending.
    QTest::newRow("own firmware, the client's hardware")
            << QList<int>{ 2 } << QList<int>{ 1, queued, 2, queued, 1, inProgress, 1, failed }
            << "queued" << false;
    // After cancelled, the later hardware states are no longer followed.
    QTest::newRow("cancelled ends the own request")
            << QList<int>{ 1 } << QList<int>{ 1, queued, 1, cancelled, 1, queued, 1, inProgress }
            << QString() << true;
}

void TestSendCommandsWidget::infoStatesFollowOwnRequestsOnly()
{
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, reports);
    QFETCH(QString, label);
    QFETCH(bool, enabled);

    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    auto *tabs = panel.findChild<QTabWidget *>(QStringLiteral("sendCommandsTabWidget"));
    for (int command : asked)
        menuActions(panel.deviceInfoMenu()).at(command - 1)->trigger();
    tabs->setCurrentIndex(1);
    // Reports are read in pairs; an odd trailing value is skipped.
    for (int i = 0; i + 1 < reports.size(); i += 2)
        panel.showCommandState(reports.at(i), reports.at(i + 1), 0);

    QLabel *infoLabel = labelOf(button(panel, "getDeviceInfoButton"));
    // An empty expected label means the label must be hidden.
    QCOMPARE(infoLabel->isHidden(), label.isEmpty());
    if (!label.isEmpty())
        QCOMPARE(infoLabel->text(), label);
    QCOMPARE(panel.isEnabled(), enabled);
    // Only what the panel asked for brings its tab to the front.
    QCOMPARE(tabs->currentIndex(), asked.isEmpty() ? 1 : 0);
}

void TestSendCommandsWidget::ownInfoRequestsForgottenWhenRadarStopsWorking()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    menuActions(panel.deviceInfoMenu()).at(0)->trigger();
    // A busy radar makes the panel forget its own request, so the later hardware state is not
    // followed.
    panel.showRadarState(IVexor17Client::RadarBusy);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.showCommandState(1, IVexor17Client::CommandQueued, 0);
    QVERIFY(labelOf(button(panel, "getDeviceInfoButton"))->isHidden());
    QVERIFY(panel.isEnabled());
}

void TestSendCommandsWidget::commandsOfOtherPanelsChangeNothing()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    auto *tabs = panel.findChild<QTabWidget *>(QStringLiteral("sendCommandsTabWidget"));
    tabs->setCurrentIndex(1);
    QSignalSpy updated(panel.cmdHandler(), SIGNAL(updated()));
    // None of these commands belongs to this panel, so the tab, the handler and the enabled state
    // stay untouched.
    for (int command : { 5, 7, 9, 12, 13, 14 })
        panel.showCommandState(command, IVexor17Client::CommandQueued, 0);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(updated.count(), 0);
    QVERIFY(panel.isEnabled());
}

void TestSendCommandsWidget::enabledOnlyWhileWorkingAndIdle()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    QVERIFY(panel.isEnabled());
    // Any pending state of one of the panel's commands disables it until that command ends.
    panel.showCommandState(3, IVexor17Client::CommandQueued, 0);
    QVERIFY(!panel.isEnabled());
    panel.showCommandState(3, IVexor17Client::CommandInProgress, 0);
    QVERIFY(!panel.isEnabled());
    panel.showCommandState(3, IVexor17Client::CommandDone, 0);
    QVERIFY(panel.isEnabled());
    // The hide timer hides the labels; the panel stays enabled.
    QVERIFY(panel.cmdHandler()->hideTimer()->isActive());
    // Interval 0 plus a restart makes the labels hide on the next event-loop turn instead of after
    // the full interval.
    panel.cmdHandler()->hideTimer()->setInterval(0);
    panel.cmdHandler()->restartHideTimer();
    QTRY_VERIFY(labelOf(button(panel, "selfDiagnosticsButton"))->isHidden());
    QVERIFY(panel.isEnabled());
}

void TestSendCommandsWidget::radarLossResetsModes()
{
    // Both no-message and wrong-message states reset every mode to its default and hide the
    // labels.
    for (int state : { IVexor17Client::RadarNoMessages, IVexor17Client::RadarWrongMessages }) {
        SendCommandsWidget panel(nullptr);
        panel.showRadarState(IVexor17Client::RadarWorking);
        panel.showTransmitterState(false);
        panel.showImitatorMode(1);
        panel.showObjectsMode(2);
        panel.showFakeObjectsMode(true);
        panel.showCommandState(4, IVexor17Client::CommandDone, 0);

        panel.showRadarState(state);
        QVERIFY(!button(panel, "switchTransmitterButton")->isChecked());
        QVERIFY(!button(panel, "imitatorModeButton")->isChecked());
        QVERIFY(!button(panel, "fakeObjectsModeButton")->isChecked());
        QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 0);
        QVERIFY(labelOf(button(panel, "switchTransmitterButton"))->isHidden());
        QVERIFY(!panel.isEnabled());
    }
}

void TestSendCommandsWidget::busyKeepsModes()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.showTransmitterState(false);
    panel.showObjectsMode(1);
    // Busy disables the panel but keeps the modes already reported.
    panel.showRadarState(IVexor17Client::RadarBusy);
    QVERIFY(!panel.isEnabled());
    QVERIFY(button(panel, "switchTransmitterButton")->isChecked());
    QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 1);
    // Command states are ignored while the radar is only busy.
    panel.showCommandState(4, IVexor17Client::CommandQueued, 0);
    QVERIFY(labelOf(button(panel, "switchTransmitterButton"))->isHidden());
}

void TestSendCommandsWidget::pendingLabelsEndWhenRadarStopsWorking()
{
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.showCommandState(3, IVexor17Client::CommandQueued, 0);
    QVERIFY(!panel.isEnabled());
    // The queue reports nothing more while the radar is busy; the label that
    // waits for it ends, so the panel is usable once the radar works again.
    panel.showRadarState(IVexor17Client::RadarBusy);
    QVERIFY(labelOf(button(panel, "selfDiagnosticsButton"))->isHidden());
    QVERIFY(!panel.isEnabled());
    panel.showRadarState(IVexor17Client::RadarWorking);
    QVERIFY(panel.isEnabled());
}

void TestSendCommandsWidget::playerModeRoutesToDisplays()
{
    SendCommandsWidget panel(nullptr);
    panel.setPlayerMode(true);
    panel.showRadarState(IVexor17Client::RadarWorking);
    QSignalSpy noArgs(&panel, SIGNAL(commandWithNoArgs(int)));
    QSignalSpy switches(&panel, SIGNAL(switchCommand(int, uchar)));
    QSignalSpy fakes(&panel, SIGNAL(fakeObjectsMode(uchar)));
    QSignalSpy fakeImitator(&panel, SIGNAL(fakeImitatorMode(uchar)));
    QPushButton *imitator = button(panel, "imitatorModeButton");

    // In player mode, imitator and objects-mode choices go out on the display signals, with the
    // values the radar would receive.
    panel.imitatorModeMenu()->actions().at(4)->trigger();
    QCOMPARE(fakeImitator.count(), 1);
    QCOMPARE(int(fakeImitator.constLast().constFirst().value<uchar>()), 6);
    QVERIFY(imitator->isChecked());
    panel.objectsModeMenu()->actions().at(1)->trigger();
    QCOMPARE(fakes.count(), 1);
    QCOMPARE(int(fakes.constLast().constFirst().value<uchar>()), 1);
    QCOMPARE(switches.count(), 0);

    // The radar's own commands still go to the radar.
    button(panel, "switchTransmitterButton")->click();
    button(panel, "fakeObjectsModeButton")->click();
    button(panel, "selfDiagnosticsButton")->click();
    menuActions(panel.deviceInfoMenu()).at(0)->trigger();
    // Transmitter, 4, and demo objects, 10, are switches; self-diagnosis and hardware info are the
    // two no-argument sends.
    QCOMPARE(switches.count(), 2);
    QCOMPARE(switches.at(0).at(0).toInt(), 4);
    QCOMPARE(switches.at(1).at(0).toInt(), 10);
    QCOMPARE(int(switches.at(1).at(1).value<uchar>()), 1);
    QCOMPARE(noArgs.count(), 2);

    // Losing the radar keeps the fake choices.
    panel.showRadarState(IVexor17Client::RadarNoMessages);
    QVERIFY(imitator->isChecked());
    QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 1);

    // Turning the imitator off goes to the displays too.
    panel.showRadarState(IVexor17Client::RadarWorking);
    imitator->click();
    QVERIFY(!imitator->isChecked());
    QCOMPARE(fakeImitator.count(), 2);
    QCOMPARE(int(fakeImitator.constLast().constFirst().value<uchar>()), 0);
    QCOMPARE(switches.count(), 2);
}

void TestSendCommandsWidget::ignoredObjectsChoiceRestoresMark()
{
    SendCommandsWidget panel(nullptr);
    QSignalSpy switches(&panel, SIGNAL(switchCommand(int, uchar)));
    // Group actions have no separators, so indices 0, 1, 2 are the modes 0, 1, 2.
    QList<QAction *> actions = panel.objectsModeGroup()->actions();

    // Disabled because the radar does not work.
    actions.at(1)->trigger();
    QCOMPARE(switches.count(), 0);
    // trigger() still moves the exclusive group's mark, so the panel has to put it back on
    // tracked.
    QCOMPARE(checkedObjectsAction(panel), actions.at(0));

    // Disabled because the choice sent before is still queued: the mark
    // stays on that choice.
    panel.showRadarState(IVexor17Client::RadarWorking);
    actions.at(2)->trigger();
    QCOMPARE(switches.count(), 1);
    panel.showCommandState(8, IVexor17Client::CommandQueued, 0);
    QVERIFY(!panel.isEnabled());
    actions.at(1)->trigger();
    QCOMPARE(switches.count(), 1);
    // The mark goes back to the choice that is still queued, not to the default.
    QCOMPARE(checkedObjectsAction(panel), actions.at(2));
}

void TestSendCommandsWidget::ignoredChoiceInPlayerModeRestoresFakeChoice()
{
    SendCommandsWidget panel(nullptr);
    panel.setPlayerMode(true);
    panel.showRadarState(IVexor17Client::RadarWorking);
    QSignalSpy fakes(&panel, SIGNAL(fakeObjectsMode(uchar)));
    const QList<QAction *> actions = panel.objectsModeGroup()->actions();
    actions.at(2)->trigger();
    QCOMPARE(fakes.count(), 1);
    panel.showRadarState(IVexor17Client::RadarNoMessages);
    actions.at(0)->trigger();
    QCOMPARE(fakes.count(), 1);
    // In player mode the mark returns to the last fake choice, 2.
    QCOMPARE(checkedObjectsAction(panel), actions.at(2));
}

void TestSendCommandsWidget::unknownObjectsModeKeepsMark_data()
{
    QTest::addColumn<int>("mode");
    // Neither value has a menu action, since the modes run 0 to 2.
    QTest::newRow("3") << 3;
    QTest::newRow("255") << 255;
}

void TestSendCommandsWidget::unknownObjectsModeKeepsMark()
{
    QFETCH(int, mode);
    SendCommandsWidget panel(nullptr);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.showObjectsMode(1);
    panel.showObjectsMode(uchar(mode));
    // An unknown mode leaves the previous mark, 1, and the button text as they were.
    QCOMPARE(checkedObjectsAction(panel)->data().toInt(), 1);
    QCOMPARE(button(panel, "objectsModeButton")->text(),
             QStringLiteral("Switch objects issuing mode"));
}

QTEST_MAIN(TestSendCommandsWidget)
#include "tst_sendcommandswidget.moc"
