// The fine-tuning panel: the firmware gate of the frequency index, the one
// automatic read-out per working period, its enabling and its labels.

#include "radartuningwidget.h"

#include "connectwarnings.h"
#include "ivexor17client.h"
#include "parstatelabel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <limits>

namespace {

constexpr int kBusy = IVexor17Client::RadarBusy;
constexpr int kWorking = IVexor17Client::RadarWorking;

// Records the panel's requests in the order they are emitted.
class RequestLog : public QObject
{
public:
    // Connects to all four request signals of the panel; each lambda appends one text entry, so a
    // test can compare the exact order of emitted requests, including set values, with a single
    // QStringList.
    explicit RequestLog(RadarTuningWidget *panel)
    {
        connect(panel, &RadarTuningWidget::setFrequencyIndex, this,
                [this](int v) { requests.append(QStringLiteral("setFrequency %1").arg(v)); });
        connect(panel, &RadarTuningWidget::getFrequencyIndex, this,
                [this]() { requests.append(QStringLiteral("getFrequency")); });
        connect(panel, &RadarTuningWidget::setRadarSensitivity, this,
                [this](int v) { requests.append(QStringLiteral("setSensitivity %1").arg(v)); });
        connect(panel, &RadarTuningWidget::getRadarSensitivity, this,
                [this]() { requests.append(QStringLiteral("getSensitivity")); });
    }
    // Filled only by the lambdas above; tests clear it between phases so that later comparisons
    // see only the requests emitted after that point.
    QStringList requests;
};

// The panel in a group box, as the main window holds it.
struct Fixture
{
    // Members are built in declaration order, box then panel then log, so the box exists before it
    // becomes the panel's parent, and the panel exists before the log connects to it; the box
    // later deletes the panel as its child.
    Fixture()
        : panel(new RadarTuningWidget(&box)),
          log(panel)
    {
        // The layout is parented to the box, so it becomes the box's layout and places the panel
        // inside it as the main window does.
        auto *layout = new QHBoxLayout(&box);
        layout->addWidget(panel);
    }

    // Finds a descendant of the panel by object name and type; it returns null if no child of that
    // type has that name.
    template <typename T> T *child(const char *name) const
    {
        return panel->findChild<T *>(QLatin1String(name));
    }
    QSpinBox *frequencySpin() const { return child<QSpinBox>("frequencyIdSpin"); }
    QSpinBox *sensitivitySpin() const { return child<QSpinBox>("sensitivitySpin"); }
    QLabel *lockLabel() const { return child<QLabel>("frequencyIdLockLabel"); }
    ParStateLabel *frequencyLabel() const { return child<ParStateLabel>("frequencyIdResultLabel"); }
    ParStateLabel *sensitivityLabel() const
    {
        return child<ParStateLabel>("sensitivityResultLabel");
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }

    // Declared first so that it is built before the panel and destroyed after the log, which takes
    // the panel with it.
    QGroupBox box;
    RadarTuningWidget *panel;
    RequestLog log;
};

} // namespace

class tst_RadarTuningWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void formAtConstruction();
    void firmwareGate_data();
    void firmwareGate();
    void oneAutomaticGetPerWorkingPeriod();
    void noAutomaticGet_data();
    void noAutomaticGet();
    void notReadyHidesFrequencyAndEmptiesLabels();
    void replyWhileUnsupportedSetsHiddenSpin();
    void getRoundTripEnabling();
    void commandStatesOnlyWhileWorking();
    void leavingWorkClearsPendingLabels();
    void editsMarkValueChanged();
    void repliesAreLimitedBySpinBoxes();
};

// Installed once for the whole run, so the recorder collects connect warnings from every fixture
// built afterwards.
void tst_RadarTuningWidget::initTestCase()
{
    ConnectWarnings::install();
}

void tst_RadarTuningWidget::cleanup()
{
    // Runs after every test function and data row, and fails it with the recorded text if any
    // connect warning appeared during that test.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_RadarTuningWidget::formAtConstruction()
{
    Fixture f;
    QCOMPARE(f.child<QLabel>("frequencyIdTextLabel")->text(), QStringLiteral("Frequency index"));
    QCOMPARE(f.child<QLabel>("sensitivityTextLabel")->text(),
             QStringLiteral("Sensitivity threshold"));
    // The lock label shows "N/S" and stands in the frequency index's place until the firmware is
    // known to support it.
    QCOMPARE(f.lockLabel()->text(), QStringLiteral("N/S"));
    QCOMPARE(f.button("getTuningParamsButton")->text(), QStringLiteral("Get from radar"));
    QCOMPARE(f.button("setTuningParamsButton")->text(), QStringLiteral("Set to radar"));
    // The spin ranges also clamp radar replies, as repliesAreLimitedBySpinBoxes shows with
    // out-of-range values.
    QCOMPARE(f.frequencySpin()->minimum(), 0);
    QCOMPARE(f.frequencySpin()->maximum(), 16);
    QCOMPARE(f.frequencySpin()->value(), 8);
    QCOMPARE(f.sensitivitySpin()->minimum(), 1);
    QCOMPARE(f.sensitivitySpin()->maximum(), 500);
    QCOMPARE(f.sensitivitySpin()->value(), 100);
    QCOMPARE(f.frequencyLabel()->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(f.sensitivityLabel()->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);

    // Not ready: disabled together with its box, the index behind "N/S".
    QCOMPARE(f.panel->groupBox(), &f.box);
    // Before any radar state arrives, both the panel and its enclosing box are disabled.
    QVERIFY(!f.panel->isEnabled());
    QVERIFY(!f.box.isEnabled());
    QVERIFY(f.frequencySpin()->isHidden());
    QVERIFY(!f.lockLabel()->isHidden());
    // At construction the automatic read-out of the first working period is still due, yet nothing
    // has been requested.
    QVERIFY(f.panel->isFirstGetPending());
    QVERIFY(f.log.requests.isEmpty());
}

void tst_RadarTuningWidget::firmwareGate_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<bool>("supported");

    // Rows on both sides of the gate: 1.16.999 is the last unsupported version, 1.17.0 the first
    // supported one, and a higher major alone is enough.
    QTest::newRow("1.16.999") << 1 << 16 << 999 << false;
    QTest::newRow("1.17.0") << 1 << 17 << 0 << true;
    QTest::newRow("0.0.0") << 0 << 0 << 0 << false;
    QTest::newRow("2.0.0") << 2 << 0 << 0 << true;
    // Numbers whose sum does not fit 32 bits still compare as versions.
    const int big = std::numeric_limits<int>::max();
    // All three parts at the int maximum must count as supported, just like 2.0.0.
    QTest::newRow("huge") << big << big << big << true;
}

void tst_RadarTuningWidget::firmwareGate()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(bool, supported);

    Fixture f;
    // The radar is put to working before the firmware info arrives, so the panel is enabled and
    // both buttons react to the clicks below.
    f.panel->showRadarState(kWorking);
    f.panel->showFirmwareInfo(QStringLiteral("firmware"), major, minor, patch);
    QCOMPARE(f.panel->isFrequencySupported(), supported);
    QCOMPARE(f.frequencySpin()->isHidden(), !supported);
    QCOMPARE(f.lockLabel()->isHidden(), supported);

    // Both values differ from the defaults 8 and 100, so the logged set requests prove that the
    // spins' current values are sent.
    f.frequencySpin()->setValue(12);
    f.sensitivitySpin()->setValue(250);
    // For each button the frequency request comes before the sensitivity one; unsupported firmware
    // removes only the frequency requests and keeps the rest in order.
    QTest::mouseClick(f.button("setTuningParamsButton"), Qt::LeftButton);
    QTest::mouseClick(f.button("getTuningParamsButton"), Qt::LeftButton);
    const QStringList expected = supported ? QStringList{ "setFrequency 12", "setSensitivity 250",
                                                          "getFrequency", "getSensitivity" }
                                           : QStringList{ "setSensitivity 250", "getSensitivity" };
    QCOMPARE(f.log.requests, expected);
}

void tst_RadarTuningWidget::oneAutomaticGetPerWorkingPeriod()
{
    Fixture f;
    // Automatic get is switched on before working, yet working alone emits nothing: the read-out
    // waits for the firmware info, which decides whether the frequency is read.
    f.panel->setAutoGetData(true);
    f.panel->showRadarState(kWorking);
    QVERIFY(f.log.requests.isEmpty());

    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    // Working followed by 1.17.0 emits both gets and uses up the read-out of this period.
    QCOMPARE(f.log.requests, (QStringList{ "getFrequency", "getSensitivity" }));
    QVERIFY(!f.panel->isFirstGetPending());

    // The firmware info comes again in the same working period: no read-out.
    f.log.requests.clear();
    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    // A second working state without a change in between does not start a new working period.
    f.panel->showRadarState(kWorking);
    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    QVERIFY(f.log.requests.isEmpty());

    // Busy in between: disabled, and the next working period reads again.
    f.panel->showRadarState(kBusy);
    QVERIFY(!f.panel->isEnabled());
    // Busy makes the read-out due again, though nothing may be sent while the radar is busy.
    QVERIFY(f.panel->isFirstGetPending());
    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    QVERIFY(f.log.requests.isEmpty());
    f.panel->showRadarState(kWorking);
    // In the new period firmware 1.16.999 triggers the read-out, but with the frequency
    // unsupported only the sensitivity is requested.
    f.panel->showFirmwareInfo(QString(), 1, 16, 999);
    QCOMPARE(f.log.requests, (QStringList{ "getSensitivity" }));
}

void tst_RadarTuningWidget::noAutomaticGet_data()
{
    QTest::addColumn<bool>("autoGet");
    QTest::addColumn<bool>("playerMode");
    QTest::addColumn<bool>("pendingAfter");

    // Without automatic get the read-out of this period is used up all the same.
    QTest::newRow("auto get off") << false << false << false;
    // In player mode nothing is read and the read-out stays due.
    QTest::newRow("player mode") << true << true << true;
}

void tst_RadarTuningWidget::noAutomaticGet()
{
    // Rows: auto get off uses up the period's read-out without sending, while player mode leaves
    // it pending.
    QFETCH(bool, autoGet);
    QFETCH(bool, playerMode);
    QFETCH(bool, pendingAfter);

    Fixture f;
    f.panel->setAutoGetData(autoGet);
    f.panel->setPlayerMode(playerMode);
    f.panel->showRadarState(kWorking);
    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    QVERIFY(f.log.requests.isEmpty());
    // Support is still decided from the firmware even though no request was sent.
    QCOMPARE(f.panel->isFirstGetPending(), pendingAfter);
    QVERIFY(f.panel->isFrequencySupported());

    // Switching automatic get on later waits for the next working period.
    f.panel->setPlayerMode(false);
    f.panel->setAutoGetData(true);
    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    // Only the player-mode row, whose read-out stayed due, emits requests now.
    QCOMPARE(f.log.requests.isEmpty(), !pendingAfter);
}

void tst_RadarTuningWidget::notReadyHidesFrequencyAndEmptiesLabels()
{
    Fixture f;
    f.panel->showRadarState(kWorking);
    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    // A reply marks the frequency label as received from the radar, while an edit of the
    // sensitivity spin marks that label as changed.
    f.panel->showFrequencyIndex(3);
    f.sensitivitySpin()->setValue(300);
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::ReceivedFromRadar));
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::ValueChanged));
    QVERIFY(f.panel->isEnabled());

    // Busy keeps the firmware support and the labels.
    f.panel->showRadarState(kBusy);
    QVERIFY(f.panel->isFrequencySupported());
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::ValueChanged));

    // Unlike Busy, wrong messages clear the firmware support, bring back the lock label, empty
    // both labels and disable the panel and its box.
    f.panel->showRadarState(IVexor17Client::RadarWrongMessages);
    QVERIFY(!f.panel->isFrequencySupported());
    QVERIFY(f.frequencySpin()->isHidden());
    QVERIFY(!f.lockLabel()->isHidden());
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::Empty));
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::Empty));
    QVERIFY(!f.panel->isEnabled());
    QVERIFY(!f.box.isEnabled());
}

void tst_RadarTuningWidget::replyWhileUnsupportedSetsHiddenSpin()
{
    Fixture f;
    f.panel->showRadarState(kWorking);
    f.panel->showFirmwareInfo(QString(), 1, 16, 999);
    // Firmware 1.16.999 leaves the frequency unsupported, yet a reply still updates the hidden
    // spin and its label.
    f.panel->showFrequencyIndex(5);
    QCOMPARE(f.frequencySpin()->value(), 5);
    QVERIFY(f.frequencySpin()->isHidden());
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::ReceivedFromRadar));
}

void tst_RadarTuningWidget::getRoundTripEnabling()
{
    Fixture f;
    f.panel->showRadarState(kWorking);
    f.panel->showFirmwareInfo(QString(), 1, 17, 0);
    QVERIFY(f.panel->isEnabled());
    QVERIFY(f.box.isEnabled());

    // After a get click, queued states for both commands disable the panel and its box as long as
    // any command is still pending.
    QTest::mouseClick(f.button("getTuningParamsButton"), Qt::LeftButton);
    f.panel->showCommandState(IVexor17Client::CmdGetFrequencyIndex, IVexor17Client::CommandQueued,
                              0);
    f.panel->showCommandState(IVexor17Client::CmdGetRadarSensitivity, IVexor17Client::CommandQueued,
                              0);
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::Queued));
    QVERIFY(!f.panel->isEnabled());
    QVERIFY(!f.box.isEnabled());

    // Done on a get moves the label to waiting for data; only the matching reply moves it on to
    // received.
    f.panel->showCommandState(IVexor17Client::CmdGetFrequencyIndex, IVexor17Client::CommandDone, 0);
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::WaitingForData));
    f.panel->showFrequencyIndex(11);
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::ReceivedFromRadar));
    // The sensitivity is still queued.
    QVERIFY(!f.panel->isEnabled());

    f.panel->showCommandState(IVexor17Client::CmdGetRadarSensitivity, IVexor17Client::CommandDone,
                              0);
    // The reply for the last pending command makes the panel enabled again.
    f.panel->showRadarSensitivity(42);
    QCOMPARE(f.sensitivitySpin()->value(), 42);
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::ReceivedFromRadar));
    QVERIFY(f.panel->isEnabled());
    QVERIFY(f.box.isEnabled());
    // Once every reply has arrived, the handler's data timer is stopped and its hide timer is
    // running.
    QVERIFY(!f.panel->parHandler()->dataTimer()->isActive());
    QVERIFY(f.panel->parHandler()->hideTimer()->isActive());

    // A set that fails shows the error and enables the panel again.
    QTest::mouseClick(f.button("setTuningParamsButton"), Qt::LeftButton);
    // A set click first empties the labels, even the one just filled from the radar.
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::Empty));
    // A failed command with a timeout error marks the label as an error and no longer keeps the
    // panel disabled.
    f.panel->showCommandState(IVexor17Client::CmdSetRadarSensitivity, IVexor17Client::CommandFailed,
                              IVexor17Client::ErrorTimedOut);
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::ErrorOccurred));
    QVERIFY(f.panel->isEnabled());
}

void tst_RadarTuningWidget::commandStatesOnlyWhileWorking()
{
    Fixture f;
    f.panel->showRadarState(kBusy);
    // While busy, command states are ignored: the label stays empty and the panel stays disabled.
    f.panel->showCommandState(IVexor17Client::CmdSetRadarSensitivity, IVexor17Client::CommandQueued,
                              0);
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::Empty));
    QVERIFY(!f.panel->isEnabled());

    // Commands of other panels find no label.
    f.panel->showRadarState(kWorking);
    // A command that has no label in this panel changes nothing, so the panel stays enabled.
    f.panel->showCommandState(IVexor17Client::CmdSaveToFlash, IVexor17Client::CommandQueued, 0);
    QVERIFY(f.panel->isEnabled());
}

void tst_RadarTuningWidget::leavingWorkClearsPendingLabels()
{
    Fixture f;
    f.panel->showRadarState(kWorking);
    // A get click while working, with no firmware info so far, followed by an in-progress state
    // for the sensitivity command.
    QTest::mouseClick(f.button("getTuningParamsButton"), Qt::LeftButton);
    f.panel->showCommandState(IVexor17Client::CmdGetRadarSensitivity,
                              IVexor17Client::CommandInProgress, 0);
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::InProgress));

    // The state of that command will not be shown any more: its label must
    // not keep the panel disabled once the radar works again.
    f.panel->showRadarState(kBusy);
    // Busy empties the in-progress label, so returning to working finds no pending command holding
    // the panel disabled.
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::Empty));
    f.panel->showRadarState(kWorking);
    QVERIFY(f.panel->isEnabled());
}

void tst_RadarTuningWidget::editsMarkValueChanged()
{
    Fixture f;
    f.panel->showRadarState(kWorking);
    // A value set from code counts as an edit; only the label of the edited spin changes.
    f.frequencySpin()->setValue(9);
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::ValueChanged));
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::Empty));
    // Stepping up from 100 to 101 marks the sensitivity label as changed as well.
    f.sensitivitySpin()->stepUp();
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::ValueChanged));

    // Set and get start from empty labels.
    QTest::mouseClick(f.button("setTuningParamsButton"), Qt::LeftButton);
    QCOMPARE(f.frequencyLabel()->state(), int(ParLabelState::Empty));
    QCOMPARE(f.sensitivityLabel()->state(), int(ParLabelState::Empty));
}

void tst_RadarTuningWidget::repliesAreLimitedBySpinBoxes()
{
    Fixture f;
    f.panel->showRadarState(kWorking);
    // QSpinBox clamps to its range: a reply of 40 shows 16, then 0 and 100000 show 1 and 500.
    f.panel->showFrequencyIndex(40);
    QCOMPARE(f.frequencySpin()->value(), 16);
    f.panel->showRadarSensitivity(0);
    QCOMPARE(f.sensitivitySpin()->value(), 1);
    f.panel->showRadarSensitivity(100000);
    QCOMPARE(f.sensitivitySpin()->value(), 500);
}

// The generated main runs the private slots in declaration order; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_RadarTuningWidget)
#include "tst_radartuningwidget.moc"
