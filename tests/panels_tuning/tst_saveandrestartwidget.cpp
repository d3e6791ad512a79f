// The save-and-restart panel: its form, its enabling in each radar state and
// how its command labels follow the commands.

#include "saveandrestartwidget.h"

#include "cmdstatelabel.h"
#include "connectwarnings.h"
#include "ivexor17client.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Checks the panel that offers the save-to-flash and restart commands. It covers the widgets and
// layout the panel builds, which parts are enabled in each radar state, and the command a click
// emits. It also checks how the CmdStateLabel under each button, and the panel's own enabling,
// follow the states reported for those two commands. Each test builds a fresh Fixture, drives the
// panel only through showRadarState and showCommandState, and reads the result from the buttons,
// their labels and the enclosing group box. The pending-command tests keep the client's order: a
// radar state first, then command states as they are reported.
constexpr int kSave = IVexor17Client::CmdSaveToFlash;
constexpr int kRestart = IVexor17Client::CmdRestart;

// Places the panel inside a group box the way a page would, so enabling can be checked on the box
// as well as the panel; the spy records every commandWithNoArgs emission from construction on.
struct Fixture
{
    Fixture()
        : panel(new SaveAndRestartWidget(&box)),
          commands(panel, &SaveAndRestartWidget::commandWithNoArgs)
    {
        auto *layout = new QHBoxLayout(&box);
        layout->addWidget(panel);
    }

    // Buttons are looked up by object name, so these return null if a name changes; form() checks
    // that both lookups succeed.
    QPushButton *saveButton() const
    {
        return panel->findChild<QPushButton *>(QStringLiteral("saveToFlashButton"));
    }
    QPushButton *restartButton() const
    {
        return panel->findChild<QPushButton *>(QStringLiteral("restartRadarButton"));
    }
    // Each button holds its CmdStateLabel as a child; findChild returns the first match, which is
    // enough while a button has one label.
    static CmdStateLabel *labelOf(QPushButton *button)
    {
        return button->findChild<CmdStateLabel *>();
    }

    // Declared before panel, so the box exists when the panel is created with it as parent, and
    // destroying the box at the end deletes the panel it owns.
    QGroupBox box;
    SaveAndRestartWidget *panel;
    QSignalSpy commands;
};

} // namespace

class tst_SaveAndRestartWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void form();
    void marginWithoutParent();
    void enablingMatrix_data();
    void enablingMatrix();
    void buttonsEmitTheirCommands_data();
    void buttonsEmitTheirCommands();
    void pendingCommandDisablesPanel_data();
    void pendingCommandDisablesPanel();
    void hideTimerEnablesAgain();
    void notReadyHidesLabelsAndIgnoresStates();
    void cancelledCommandThenOffline();
    void otherCommandsChangeNothing();
};

// Called once before the first test; cleanup, which runs after each test function, fails that
// function when recorded() is not empty and prints text().
void tst_SaveAndRestartWidget::initTestCase()
{
    ConnectWarnings::install();
}

void tst_SaveAndRestartWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// With a parent, the panel has zero margins (against 8 in marginWithoutParent), and groupBox()
// returns that parent box.
void tst_SaveAndRestartWidget::form()
{
    Fixture f;
    QCOMPARE(f.panel->objectName(), QStringLiteral("SaveAndRestartWidget"));
    QCOMPARE(f.panel->groupBox(), &f.box);
    auto *layout = qobject_cast<QVBoxLayout *>(f.panel->layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("saveAndRestartWidgetLayout"));
    QCOMPARE(layout->spacing(), 8);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->count(), 2);
    QCOMPARE(layout->itemAt(0)->widget(), f.saveButton());
    QCOMPARE(layout->itemAt(1)->widget(), f.restartButton());
    QCOMPARE(f.saveButton()->text(), QStringLiteral("Save params to flash and restart radar"));
    QCOMPARE(f.restartButton()->text(), QStringLiteral("Restart radar without saving params"));
    // Tab moves from save straight to restart, the same order as in the layout.
    QCOMPARE(f.saveButton()->nextInFocusChain(), f.restartButton());
    QVERIFY(Fixture::labelOf(f.saveButton()));
    QVERIFY(Fixture::labelOf(f.restartButton()));
    QVERIFY(Fixture::labelOf(f.saveButton())->isHidden());
}

// Without a parent the panel keeps 8-pixel margins, and it starts disabled before any radar state
// arrives.
void tst_SaveAndRestartWidget::marginWithoutParent()
{
    SaveAndRestartWidget panel(nullptr);
    QCOMPARE(panel.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
    QVERIFY(!panel.isEnabled());
}

// Only Busy and Working make the panel usable; in Busy, restart stays available while save is
// greyed, so that row expects true, false, true.
void tst_SaveAndRestartWidget::enablingMatrix_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("panelEnabled");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("restartEnabled");

    QTest::newRow("wrong messages")
            << int(IVexor17Client::RadarWrongMessages) << false << false << false;
    QTest::newRow("no messages") << int(IVexor17Client::RadarNoMessages) << false << false << false;
    QTest::newRow("busy") << int(IVexor17Client::RadarBusy) << true << false << true;
    QTest::newRow("working") << int(IVexor17Client::RadarWorking) << true << true << true;
}

void tst_SaveAndRestartWidget::enablingMatrix()
{
    QFETCH(int, state);
    QFETCH(bool, panelEnabled);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, restartEnabled);

    // From every other state, so that the result does not depend on the past.
    const int states[] = { IVexor17Client::RadarWrongMessages, IVexor17Client::RadarNoMessages,
                           IVexor17Client::RadarBusy, IVexor17Client::RadarWorking };
    for (int before : states) {
        // A fresh fixture for each earlier state, so 4 rows times 4 earlier states give 16
        // independent checks with no shared labels or spy counts.
        Fixture f;
        f.panel->showRadarState(before);
        f.panel->showRadarState(state);
        QCOMPARE(f.panel->isEnabled(), panelEnabled);
        // The enclosing box must be enabled and disabled together with the panel.
        QCOMPARE(f.box.isEnabled(), panelEnabled);
        QCOMPARE(f.saveButton()->isEnabled(), saveEnabled);
        QCOMPARE(f.restartButton()->isEnabled(), restartEnabled);
    }
}

void tst_SaveAndRestartWidget::buttonsEmitTheirCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("command");
    QTest::newRow("save") << "saveToFlashButton" << kSave;
    QTest::newRow("restart") << "restartRadarButton" << kRestart;
}

void tst_SaveAndRestartWidget::buttonsEmitTheirCommands()
{
    QFETCH(QString, button);
    QFETCH(int, command);

    Fixture f;
    // Working enables both buttons, so the click for either data row goes through.
    f.panel->showRadarState(IVexor17Client::RadarWorking);
    // A label left from an earlier command is hidden before the new one goes.
    f.panel->showCommandState(kRestart, IVexor17Client::CommandFailed,
                              IVexor17Client::ErrorTimedOut);
    QVERIFY(!Fixture::labelOf(f.restartButton())->isHidden());
    // Connected after the fixture's spy; the lambda runs during the emission and records the label
    // at that moment, which the spy's argument list alone cannot show.
    bool hiddenAtEmission = false;
    connect(f.panel, &SaveAndRestartWidget::commandWithNoArgs, f.panel,
            [&]() { hiddenAtEmission = Fixture::labelOf(f.restartButton())->isHidden(); });

    QTest::mouseClick(f.panel->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(f.commands.count(), 1);
    // The single emission's first argument is the command number that the row expects.
    QCOMPARE(f.commands.constFirst().constFirst().toInt(), command);
    QVERIFY(hiddenAtEmission);
}

void tst_SaveAndRestartWidget::pendingCommandDisablesPanel_data()
{
    QTest::addColumn<int>("radarState");
    QTest::newRow("busy") << int(IVexor17Client::RadarBusy);
    QTest::newRow("working") << int(IVexor17Client::RadarWorking);
}

void tst_SaveAndRestartWidget::pendingCommandDisablesPanel()
{
    QFETCH(int, radarState);

    Fixture f;
    f.panel->showRadarState(radarState);
    // The click comes first, as in real use: the panel emits, then the client reports the
    // command's states; restart is enabled in both Busy and Working.
    QTest::mouseClick(f.restartButton(), Qt::LeftButton);
    CmdStateLabel *label = Fixture::labelOf(f.restartButton());

    // Queued alone disables both panel and box, so no second command can be sent while one is
    // pending.
    f.panel->showCommandState(kRestart, IVexor17Client::CommandQueued, 0);
    QCOMPARE(label->state(), int(CmdLabelState::Queued));
    QVERIFY(!label->isHidden());
    QVERIFY(!f.panel->isEnabled());
    QVERIFY(!f.box.isEnabled());

    // The radar reports its state again while the command is under way.
    f.panel->showRadarState(radarState);
    QCOMPARE(label->state(), int(CmdLabelState::Queued));
    QVERIFY(!f.panel->isEnabled());

    // InProgress still shows as InProgress even when it carries an error code.
    f.panel->showCommandState(kRestart, IVexor17Client::CommandInProgress,
                              IVexor17Client::ErrorBusy);
    QCOMPARE(label->state(), int(CmdLabelState::InProgress));
    QVERIFY(!f.panel->isEnabled());

    // Done enables the panel again, but the buttons follow the last radar state: save is enabled
    // only when that state was Working.
    f.panel->showCommandState(kRestart, IVexor17Client::CommandDone, 0);
    QCOMPARE(label->state(), int(CmdLabelState::CommandReceived));
    QVERIFY(f.panel->isEnabled());
    QVERIFY(f.box.isEnabled());
    QCOMPARE(f.saveButton()->isEnabled(), radarState == IVexor17Client::RadarWorking);
}

void tst_SaveAndRestartWidget::hideTimerEnablesAgain()
{
    Fixture f;
    f.panel->showRadarState(IVexor17Client::RadarWorking);
    f.panel->showCommandState(kSave, IVexor17Client::CommandQueued, 0);
    f.panel->showCommandState(kSave, IVexor17Client::CommandInProgress, 0);
    QVERIFY(!f.panel->isEnabled());
    // The hide timer belongs to the panel's command handler; it is running once the command is in
    // progress, with a 5000 ms interval.
    QTimer *timer = f.panel->cmdHandler()->hideTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5000);

    // Stopping the timer and emitting timeout through invokeMethod acts out its expiry at once
    // instead of waiting 5 seconds; the label is then hidden and the panel usable again, with no
    // Done state having arrived.
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
    QVERIFY(Fixture::labelOf(f.saveButton())->isHidden());
    QVERIFY(f.panel->isEnabled());
}

void tst_SaveAndRestartWidget::notReadyHidesLabelsAndIgnoresStates()
{
    Fixture f;
    f.panel->showRadarState(IVexor17Client::RadarWorking);
    f.panel->showCommandState(kSave, IVexor17Client::CommandDone, 0);
    QVERIFY(!Fixture::labelOf(f.saveButton())->isHidden());

    // A not-ready state hides any shown label and disables the panel.
    f.panel->showRadarState(IVexor17Client::RadarNoMessages);
    QVERIFY(Fixture::labelOf(f.saveButton())->isHidden());
    QVERIFY(!f.panel->isEnabled());

    // While the radar is not ready, command states are ignored: the restart label stays hidden,
    // and the later Busy state alone enables the panel, with no pending command holding it
    // disabled.
    f.panel->showCommandState(kRestart, IVexor17Client::CommandQueued, 0);
    QVERIFY(Fixture::labelOf(f.restartButton())->isHidden());
    f.panel->showRadarState(IVexor17Client::RadarBusy);
    QVERIFY(f.panel->isEnabled());
}

void tst_SaveAndRestartWidget::cancelledCommandThenOffline()
{
    Fixture f;
    f.panel->showRadarState(IVexor17Client::RadarWorking);
    f.panel->showCommandState(kRestart, IVexor17Client::CommandQueued, 0);
    QVERIFY(!f.panel->isEnabled());

    // The client clears its queue just before it reports the radar offline.
    f.panel->showCommandState(kRestart, IVexor17Client::CommandCancelled,
                              IVexor17Client::ErrorBusy);
    QVERIFY(Fixture::labelOf(f.restartButton())->isHidden());
    QVERIFY(f.panel->isEnabled());
    f.panel->showRadarState(IVexor17Client::RadarNoMessages);
    QVERIFY(!f.panel->isEnabled());
}

void tst_SaveAndRestartWidget::otherCommandsChangeNothing()
{
    Fixture f;
    f.panel->showRadarState(IVexor17Client::RadarWorking);
    // No updated emission from the handler, the panel still enabled and both labels hidden: a
    // firmware query and a free-command key built from type 0, action 12 and number 13 leave this
    // panel as it was.
    QSignalSpy updated(f.panel->cmdHandler(), &CmdHandler::updated);
    f.panel->showCommandState(IVexor17Client::CmdGetFirmwareInfo, IVexor17Client::CommandQueued, 0);
    f.panel->showCommandState(IVexor17Client::freeCommandNumber(0, 12, 13),
                              IVexor17Client::CommandQueued, 0);
    QCOMPARE(updated.count(), 0);
    QVERIFY(f.panel->isEnabled());
    QVERIFY(Fixture::labelOf(f.saveButton())->isHidden());
    QVERIFY(Fixture::labelOf(f.restartButton())->isHidden());
}

QTEST_MAIN(tst_SaveAndRestartWidget)
#include "tst_saveandrestartwidget.moc"
