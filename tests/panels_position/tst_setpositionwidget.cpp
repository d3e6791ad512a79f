/*
 * Qt Test suite for SetPositionWidget, the panel that shows a radar position as six spin boxes
 * with a state label beside each. The tests check the panel's form, how its set and get buttons
 * turn spin values into signals, and how radar and command states drive the labels and lock or
 * unlock the panel. They also check how received positions are converted and clamped, and how
 * presets pass through a WorkProfileHandler and a JSON file. The helpers at the top reach the rows
 * through the kRows table, so every six-element list below is in form order. One FakeRadarServer
 * listens for the whole run, and cleanup checks after each test that no signal connection raised a
 * warning.
 */
#include "connectwarnings.h"
#include "fakeradarserver.h"
#include "ivexor17client.h"
#include "modalanswerer.h"
#include "parstatelabel.h"
#include "presetbutton.h"
#include "radarframes.h"
#include "radarposition.h"
#include "setpositionwidget.h"
#include "vexor17serialtkvprotocolclient.h"
#include "workprofilehandler.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>

namespace {

// Radians per degree: multiplying a value in degrees by it gives radians, e.g. 30 * kDegree ≈
// 0.5236, whose sine is 0.5.
constexpr double kDegree = 3.141592653589793 / 180.0;

// The rows of the panel in form order: spin box, state label, parameter id.
struct Row
{
    const char *spin;
    const char *label;
    int paramId;
};

// The order of this table fixes index i in every list of six values or states below: setValues,
// values and labelStates all walk it from xOffsetSpin to rollSpin.
const Row kRows[] = {
    { "xOffsetSpin", "xOffsetResultLabel", SetPositionWidget::ParamXOffset },
    { "yOffsetSpin", "yOffsetResultLabel", SetPositionWidget::ParamYOffset },
    { "heightSpin", "heightResultLabel", SetPositionWidget::ParamHeight },
    { "azimuthSpin", "azimuthResultLabel", SetPositionWidget::ParamAzimuth },
    { "altitudeSpin", "altitudeResultLabel", SetPositionWidget::ParamAltitude },
    { "rollSpin", "rollResultLabel", SetPositionWidget::ParamRoll },
};

// Looks a spin box up by object name among the panel's children; callers use the result directly,
// so each name in kRows must match a child of the panel.
QDoubleSpinBox *spin(const SetPositionWidget &panel, const char *name)
{
    return panel.findChild<QDoubleSpinBox *>(QLatin1String(name));
}

// The six spin values in form order.
QList<double> values(const SetPositionWidget &panel)
{
    // Reads the boxes in kRows order, so index 3 is always the azimuth in degrees as shown, not in
    // radians.
    QList<double> result;
    for (const Row &row : kRows)
        result.append(spin(panel, row.spin)->value());
    return result;
}

// Writes values[i] into the box of kRows[i], so a shorter list leaves the later boxes as they
// were. A value that differs from the box's current one is what turns that row's label to the
// changed state in the tests below.
void setValues(const SetPositionWidget &panel, const QList<double> &values)
{
    for (int i = 0; i < values.size(); ++i)
        spin(panel, kRows[i].spin)->setValue(values.at(i));
}

// The six label states in form order.
QList<int> labelStates(const SetPositionWidget &panel)
{
    // Reads each row's ParStateLabel state as an int so the result compares directly with literal
    // lists like {1, 1, 0, 0, 0, 0}.
    QList<int> result;
    for (const Row &row : kRows)
        result.append(panel.findChild<ParStateLabel *>(QLatin1String(row.label))->state());
    return result;
}

QList<int> all(int state)
{
    // One state repeated for all six rows, for comparing with labelStates.
    return QList<int>{ state, state, state, state, state, state };
}

QStringList presetNames(const QJsonArray &presets)
{
    // An entry that is not an object, or that has no "name", yields an empty string here, so its
    // position in the list still shows up in comparisons.
    QStringList result;
    for (const QJsonValue &value : presets)
        result.append(value.toObject().value(QStringLiteral("name")).toString());
    return result;
}

QJsonObject positionPreset(const QString &name, double x, double y, double height, double azimuth,
                           double altitude, double roll)
{
    // Builds a preset with the six keys the panel's currentPreset uses plus a "name"; x, y and
    // height stay in metres and the three angles in degrees, as the spin boxes show them.
    return QJsonObject{
        { QStringLiteral("name"), name },       { QStringLiteral("x_offset"), x },
        { QStringLiteral("y_offset"), y },      { QStringLiteral("height"), height },
        { QStringLiteral("azimuth"), azimuth }, { QStringLiteral("altitude"), altitude },
        { QStringLiteral("roll"), roll }
    };
}

QJsonArray storedPresets(const QString &fileName)
{
    // Reads back what a WorkProfileHandler saved: the position presets under key "0" of the first
    // profile.
    QFile file(fileName);
    // A file that cannot be opened gives an empty array, so the comparisons that follow fail
    // instead of crashing.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Missing levels anywhere along the path become empty values, so a file lacking the presets
    // also ends up as an empty array.
    const QJsonObject profile = root.value(QStringLiteral("profiles")).toArray().at(0).toObject();
    return profile.value(QStringLiteral("presets"))
            .toObject()
            .value(QStringLiteral("position_presets"))
            .toObject()
            .value(QStringLiteral("0"))
            .toArray();
}

// Answers the name dialog with text.
std::function<void(QWidget *)> answerName(const QString &text)
{
    // Used with ModalAnswerer: a text dialog gets the name and is accepted, which lets the panel
    // add its preset.
    return [text](QWidget *modal) {
        if (auto *dialog = qobject_cast<QInputDialog *>(modal)) {
            dialog->setTextValue(text);
            dialog->accept();
        } else {
            // Any other modal window is closed so that an unexpected dialog cannot block the test.
            modal->close();
        }
    };
}

} // namespace

// Every test builds its own panel, so no panel state carries over from one test function to the
// next.
class TestSetPositionWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void spinBoxes_data();
    void spinBoxes();
    void marginOnlyWithoutParent();
    void setInNormalModeSendsThreeRecords();
    void setInPlayerModeOnlyFakes();
    void getClearsLabelsAndAsks();
    void showPosition_data();
    void showPosition();
    void fillPositionMarksChangedRowsOnly();
    void automaticGet_data();
    void automaticGet();
    void commandStatesIgnoredWhileNotWorking();
    void perFieldLabelsWhenOneFieldFails();
    void setDoneIsReadBackOnce();
    void pendingLabelsClearWhenRadarStopsWorking();
    void getStatesFollowOwnGetsOnly_data();
    void getStatesFollowOwnGetsOnly();
    void ownGetsForgottenWhenRadarStopsWorking();
    void presetHooks();
    void applyingPresetMarksChangedRowsOnly();
    void presetsThroughTheStore();
    void addPresetButtonIsSquare();

private:
    // Started once in initTestCase; setInNormalModeSendsThreeRecords is the test that connects a
    // real client to it.
    FakeRadarServer m_server;
};

void TestSetPositionWidget::initTestCase()
{
    // Installed before any panel or client exists, so warnings from every later connect are
    // recorded.
    ConnectWarnings::install();
    QVERIFY(m_server.listen());
}

void TestSetPositionWidget::cleanup()
{
    // Runs after each test function: any connection warning recorded so far fails that test, with
    // the recorded text as the message.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestSetPositionWidget::construction()
{
    // A fresh panel is locked until a radar state arrives, has no presets and shows every label as
    // Empty.
    SetPositionWidget panel;
    QVERIFY(!panel.isEnabled());
    QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
    QCOMPARE(panel.copyTag(), 0);
    QVERIFY(panel.presets().isEmpty());
    QCOMPARE(panel.findChild<QPushButton *>(QStringLiteral("getPositionButton"))->text(),
             QStringLiteral("Get from radar"));
    QCOMPARE(panel.findChild<QPushButton *>(QStringLiteral("setPositionButton"))->text(),
             QStringLiteral("Set to radar"));
    QCOMPARE(panel.findChild<QToolButton *>(QStringLiteral("addPresetButton"))->text(),
             QStringLiteral("+"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("altitudeTextLabel"))->text(),
             QStringLiteral("Elevation, °"));

    // The tab order of the form.
    const QStringList order{ "addPresetButton", "xOffsetSpin",       "yOffsetSpin",
                             "heightSpin",      "azimuthSpin",       "altitudeSpin",
                             "rollSpin",        "getPositionButton", "setPositionButton" };
    // Walks the focus chain from the add-preset button and compares each stop with the next
    // expected name.
    QWidget *widget = panel.findChild<QWidget *>(order.first());
    for (int i = 1; i < order.size(); ++i) {
        widget = widget->nextInFocusChain();
        // Widgets that cannot take focus, or that pass focus to a proxy, are not stops the
        // operator tabs to, so they are skipped before comparing.
        while (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy())
            widget = widget->nextInFocusChain();
        QCOMPARE(widget->objectName(), order.at(i));
    }
}

void TestSetPositionWidget::spinBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");

    // Offsets span ±25, height spans 0..20 starting at 5, and the three angles span ±30 degrees;
    // the showPosition rows below rely on these ends when values are clamped.
    QTest::newRow("x") << "xOffsetSpin" << -25.0 << 25.0 << 0.0;
    QTest::newRow("y") << "yOffsetSpin" << -25.0 << 25.0 << 0.0;
    QTest::newRow("height") << "heightSpin" << 0.0 << 20.0 << 5.0;
    QTest::newRow("azimuth") << "azimuthSpin" << -30.0 << 30.0 << 0.0;
    QTest::newRow("elevation") << "altitudeSpin" << -30.0 << 30.0 << 0.0;
    QTest::newRow("roll") << "rollSpin" << -30.0 << 30.0 << 0.0;
}

void TestSetPositionWidget::spinBoxes()
{
    QFETCH(QString, name);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);

    SetPositionWidget panel;
    QDoubleSpinBox *box = spin(panel, qPrintable(name));
    QVERIFY(box);
    QCOMPARE(box->minimum(), minimum);
    QCOMPARE(box->maximum(), maximum);
    QCOMPARE(box->value(), value);
    QCOMPARE(box->decimals(), 2);
    // Two decimals with a step of 0.1 is also why received values in showPosition_data are rounded
    // to hundredths.
    QCOMPARE(box->singleStep(), 0.1);
}

void TestSetPositionWidget::marginOnlyWithoutParent()
{
    SetPositionWidget alone;
    // A panel standing alone gets 8-pixel margins, and one placed inside a parent gets none, so it
    // does not add space to its host's layout.
    QCOMPARE(alone.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
    QWidget parent;
    auto *child = new SetPositionWidget(&parent);
    QCOMPARE(child->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

void TestSetPositionWidget::setInNormalModeSendsThreeRecords()
{
    Vexor17SerialTkvProtocolClient client;
    QSignalSpy connected(&client, SIGNAL(connected()));
    // The client must be connected before the panel sends anything; clearReceived drops whatever
    // the handshake left at the server so that received index 0 is the first position record.
    QVERIFY(client.connectToServer(m_server.url()));
    QVERIFY(connected.wait());
    m_server.clearReceived();

    SetPositionWidget panel;
    // Wires the panel to the client both ways: requests go out as commands, and command states and
    // position replies come back to the panel's slots.
    QVERIFY(connect(&panel, SIGNAL(setPosition(RadarPosition)), &client,
                    SLOT(sendCmdSetPosition(RadarPosition))));
    QVERIFY(connect(&panel, SIGNAL(getPosition()), &client, SLOT(sendCmdGetPosition())));
    QVERIFY(connect(&client, SIGNAL(radarCommandStateChanged(int, int, int)), &panel,
                    SLOT(showCommandState(int, int, int))));
    QVERIFY(connect(&client, SIGNAL(radarPosition(RadarPosition)), &panel,
                    SLOT(showPosition(RadarPosition))));
    QSignalSpy fake(&panel, SIGNAL(fakePosition(RadarPosition)));
    // The panel only unlocks once the radar reports it is working.
    panel.showRadarState(IVexor17Client::RadarWorking);
    QVERIFY(panel.isEnabled());
    // Height stays at its default of 5 and the angles at 0, so only the two offset rows are marked
    // as changed.
    setValues(panel, { -1.5, 2, 5, 0, 0, 0 });
    QCOMPARE(labelStates(panel), (QList<int>{ 1, 1, 0, 0, 0, 0 }));

    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Clicking the real button rather than calling the slot checks the button's connection as
    // well; the panel locks at once.
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("setPositionButton")),
                      Qt::LeftButton);
    QVERIFY(!panel.isEnabled());

    // Offsets, height with angles, roll: one record each, each sent after the last was taken.
    const QList<QByteArray> expected{ QByteArray::fromHex("04A008000000C880009600"),
                                      QByteArray::fromHex("04A00810000000000001F4"),
                                      QByteArray::fromHex("04A0082000FF0000000000") };
    const QByteArray ackDone = QByteArray::fromHex("04F00000");
    // The server only gets the next record after it has acknowledged the previous one, so
    // QTRY_COMPARE waits for each one in turn before the acknowledgement is sent.
    for (int i = 0; i < expected.size(); ++i) {
        QTRY_COMPARE(m_server.receivedBinaries().size(), i + 1);
        QCOMPARE(m_server.receivedBinaries().at(i).toHex(), expected.at(i).toHex());
        m_server.sendBinary(ackDone);
    }
    // Once the radar has taken all three, the panel reads the position back: the get is the
    // next command, and the panel stays locked until its reply.
    QTRY_COMPARE(m_server.receivedBinaries().size(), expected.size() + 1);
    QCOMPARE(m_server.receivedBinaries().last().toHex(),
             QByteArray::fromHex("04F2080000000200002A00").toHex());
    QVERIFY(!panel.isEnabled());
    // Acknowledging the get moves all labels to WaitingForData, and the panel stays locked until
    // the position reply itself arrives.
    m_server.sendBinary(ackDone);
    QTRY_COMPARE(labelStates(panel), all(ParLabelState::WaitingForData));
    QVERIFY(!panel.isEnabled());
    // What the radar now holds is shown: it keeps the height to the centimetre.
    m_server.sendBinary(RadarFrames::positionReply(-1.5, 2, 4.99, 0, 0, 0));
    QTRY_COMPARE(labelStates(panel), all(ParLabelState::ReceivedFromRadar));
    QCOMPARE(values(panel), (QList<double>{ -1.5, 2, 4.99, 0, 0, 0 }));
    QVERIFY(panel.isEnabled());
    // In normal mode the set goes to the radar only; fakePosition is never emitted.
    QCOMPARE(fake.count(), 0);
    client.disconnectFromServer();
}

void TestSetPositionWidget::setInPlayerModeOnlyFakes()
{
    SetPositionWidget panel;
    QSignalSpy fake(&panel, SIGNAL(fakePosition(RadarPosition)));
    QSignalSpy set(&panel, SIGNAL(setPosition(RadarPosition)));
    QSignalSpy get(&panel, SIGNAL(getPosition()));
    // Auto-get is on, yet in player mode the change to working asks for nothing.
    panel.setAutoGetData(true);
    panel.setPlayerMode(true);
    panel.showRadarState(IVexor17Client::RadarWorking);
    QCOMPARE(get.count(), 0);

    setValues(panel, { 1.25, -2.5, 7, 10, -5, 30 });
    // In player mode the set emits fakePosition instead of setPosition, carrying the offsets and
    // height as typed and the angles converted to radians.
    panel.on_setPositionButton_clicked();

    QCOMPARE(set.count(), 0);
    QCOMPARE(fake.count(), 1);
    const RadarPosition position = fake.at(0).at(0).value<RadarPosition>();
    QCOMPARE(position.xOffset, 1.25);
    QCOMPARE(position.yOffset, -2.5);
    QCOMPARE(position.height, 7.0);
    QVERIFY(qFuzzyCompare(position.azimuth, 10 * kDegree));
    QVERIFY(qFuzzyCompare(position.altitude, -5 * kDegree));
    QVERIFY(qFuzzyCompare(position.roll, 30 * kDegree));
    // With a roll of 30 degrees, 30 * kDegree ≈ 0.5236 and its sine is 0.5, so the panel fills
    // sinRoll from the converted roll.
    QVERIFY(qFuzzyCompare(position.sinRoll, 0.5));
    // Set hides every label, changed ones too.
    QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
}

void TestSetPositionWidget::getClearsLabelsAndAsks()
{
    SetPositionWidget panel;
    QSignalSpy get(&panel, SIGNAL(getPosition()));
    panel.showRadarState(IVexor17Client::RadarWorking);
    // All six rows start from 0 or 5, so writing 1 everywhere marks every row as changed.
    setValues(panel, { 1, 1, 1, 1, 1, 1 });
    QCOMPARE(labelStates(panel), all(ParLabelState::ValueChanged));

    // A get clears every label and emits getPosition once, but leaves the typed values in the
    // boxes until a reply replaces them.
    panel.on_getPositionButton_clicked();
    QCOMPARE(get.count(), 1);
    QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
    QCOMPARE(values(panel), (QList<double>{ 1, 1, 1, 1, 1, 1 }));
}

void TestSetPositionWidget::showPosition_data()
{
    QTest::addColumn<RadarPosition>("position");
    QTest::addColumn<QList<double>>("shown");

    // With the last argument false the angles arrive in radians: 0.5 * 180 / π ≈ 28.648 shows as
    // 28.65, -0.1 as -5.73 and 0.25 as 14.32.
    QTest::newRow("in range") << RadarPosition(1.5, -2.25, 6, 0.5, -0.1, 0.25, false)
                              << QList<double>{ 1.5, -2.25, 6, 28.65, -5.73, 14.32 };
    // Here the angles 10 and -10 come out unchanged; 29.995 rounds up to 30 and -0.006 to -0.01 at
    // two decimals.
    QTest::newRow("degrees round to two decimals")
            << RadarPosition(0.004, -0.006, 0, 10, -10, 29.995, true)
            << QList<double>{ 0, -0.01, 0, 10, -10, 30 };
    // 25 m is above the height range of 0..20, so the box holds 20.
    QTest::newRow("height above the range")
            << RadarPosition(0, 0, 25, 0, 0, 0, false) << QList<double>{ 0, 0, 20, 0, 0, 0 };
    // Each value is pinned to the nearer end of its range: 1 rad ≈ 57.3° becomes 30, -1 rad
    // becomes -30, 3.2 rad ≈ 183° becomes 30, and a height of -3 becomes 0.
    QTest::newRow("every value beyond its range") << RadarPosition(100, -100, -3, 1, -1, 3.2, false)
                                                  << QList<double>{ 25, -25, 0, 30, -30, 30 };
    // Infinities are clamped to the range ends like any other out-of-range value.
    QTest::newRow("infinite values") << RadarPosition(qInf(), -qInf(), qInf(), 0, 0, 0, false)
                                     << QList<double>{ 25, -25, 20, 0, 0, 0 };
    // A value that is no number leaves its box as it was (2 in every box).
    QTest::newRow("not a number") << RadarPosition(qQNaN(), 1, qQNaN(), qQNaN(), 0, 0, false)
                                  << QList<double>{ 2, 1, 2, 2, 0, 0 };
}

void TestSetPositionWidget::showPosition()
{
    QFETCH(RadarPosition, position);
    QFETCH(QList<double>, shown);

    SetPositionWidget panel;
    panel.showRadarState(IVexor17Client::RadarWorking);
    // Filling every box with 2 first makes the NaN row visible: a box whose value is NaN keeps its
    // 2.
    setValues(panel, { 2, 2, 2, 2, 2, 2 });
    // Called before showPosition so the labels stay in the state the test compares.
    panel.parHandler()->hideStates(false);
    QSignalSpy set(&panel, SIGNAL(setPosition(RadarPosition)));

    panel.showPosition(position);

    QCOMPARE(values(panel), shown);
    QCOMPARE(labelStates(panel), all(ParLabelState::ReceivedFromRadar));
    // After a position is shown the labels are ReceivedFromRadar and the hide timer is running, so
    // they clear later by themselves.
    QVERIFY(panel.parHandler()->hideTimer()->isActive());
    for (const Row &row : kRows) {
        QDoubleSpinBox *box = spin(panel, row.spin);
        QVERIFY(box->value() >= box->minimum() && box->value() <= box->maximum());
    }

    // What is shown goes back unchanged.
    panel.on_setPositionButton_clicked();
    QCOMPARE(set.count(), 1);
    const RadarPosition sent = set.at(0).at(0).value<RadarPosition>();
    QCOMPARE(sent.xOffset, shown.at(0));
    QCOMPARE(sent.height, shown.at(2));
    // Adding 1 to both sides keeps qFuzzyCompare meaningful when the azimuth is 0, since it cannot
    // compare against zero.
    QVERIFY(qFuzzyCompare(1 + sent.azimuth, 1 + shown.at(3) * kDegree));
}

void TestSetPositionWidget::fillPositionMarksChangedRowsOnly()
{
    SetPositionWidget panel;
    panel.showRadarState(IVexor17Client::RadarWorking);
    // fillPosition marks rows like edits instead of ReceivedFromRadar: against the defaults 0, 0,
    // 5, 0, 0, 0 only y (3) and the altitude change, and 0.2 rad ≈ 11.459° shows as 11.46.
    panel.fillPosition(RadarPosition(0, 3, 5, 0, 0.2, 0, false));
    QCOMPARE(labelStates(panel), (QList<int>{ 0, 1, 0, 0, 1, 0 }));
    QCOMPARE(values(panel), (QList<double>{ 0, 3, 5, 0, 11.46, 0 }));
}

void TestSetPositionWidget::automaticGet_data()
{
    QTest::addColumn<bool>("autoGet");
    QTest::addColumn<bool>("playerMode");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("gets");

    // One sequence of radar states for three rows; it enters the working state from another state
    // three times, which is where the first row's count of 3 comes from.
    const QList<int> changes{ 0, 1, 2, 1, 2, -1, 0, 2 };
    QTest::newRow("once per change to working") << true << false << changes << 3;
    // A sequence that never reaches the working state asks for nothing.
    QTest::newRow("busy asks nothing") << true << false << QList<int>{ 0, 1, 0, 1 } << 0;
    QTest::newRow("auto-get off") << false << false << changes << 0;
    QTest::newRow("player mode") << true << true << changes << 0;
}

void TestSetPositionWidget::automaticGet()
{
    QFETCH(bool, autoGet);
    QFETCH(bool, playerMode);
    QFETCH(QList<int>, states);
    QFETCH(int, gets);

    SetPositionWidget panel;
    QSignalSpy get(&panel, SIGNAL(getPosition()));
    panel.setAutoGetData(autoGet);
    panel.setPlayerMode(playerMode);
    for (int state : states) {
        const int before = get.count();
        // Filling every box with 1 before each state change makes the check below visible: a get
        // triggered by the change must clear the labels that this marked as changed.
        setValues(panel, { 1, 1, 1, 1, 1, 1 });
        panel.showRadarState(state);
        // The panel is enabled exactly while the radar is working.
        QCOMPARE(panel.isEnabled(), state == IVexor17Client::RadarWorking);
        // A get starts with empty labels.
        if (get.count() > before)
            QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
        // Resets the boxes so the next round's fill of 1 counts as a change again.
        setValues(panel, { 0, 0, 0, 0, 0, 0 });
    }
    QCOMPARE(get.count(), gets);
}

void TestSetPositionWidget::commandStatesIgnoredWhileNotWorking()
{
    SetPositionWidget panel;
    // Command states arriving while the radar is not working are dropped: labels stay Empty and
    // the panel stays locked.
    for (int state : { IVexor17Client::RadarNoMessages, IVexor17Client::RadarBusy }) {
        panel.showRadarState(state);
        panel.showCommandState(IVexor17Client::CmdSetXOffset, IVexor17Client::CommandQueued, 0);
        panel.showCommandState(IVexor17Client::CmdGetRoll, IVexor17Client::CommandFailed, -7);
        QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
        QVERIFY(!panel.isEnabled());
    }
}

void TestSetPositionWidget::perFieldLabelsWhenOneFieldFails()
{
    SetPositionWidget panel;
    QSignalSpy get(&panel, SIGNAL(getPosition()));
    panel.showRadarState(IVexor17Client::RadarWorking);
    // Calling the slot directly runs the set without showing the panel.
    panel.on_setPositionButton_clicked();

    // The commands are grouped as the set is sent: offsets, then height with the two angles, then
    // roll.
    const int first[] = { IVexor17Client::CmdSetXOffset, IVexor17Client::CmdSetYOffset };
    const int second[] = { IVexor17Client::CmdSetHeight, IVexor17Client::CmdSetAzimuth,
                           IVexor17Client::CmdSetAltitude };
    for (int command : first)
        panel.showCommandState(command, IVexor17Client::CommandQueued, 0);
    for (int command : second)
        panel.showCommandState(command, IVexor17Client::CommandQueued, 0);
    panel.showCommandState(IVexor17Client::CmdSetRoll, IVexor17Client::CommandQueued, 0);
    QCOMPARE(labelStates(panel), all(ParLabelState::Queued));
    QVERIFY(!panel.isEnabled());

    for (int command : first)
        panel.showCommandState(command, IVexor17Client::CommandDone, 0);
    for (int command : second)
        panel.showCommandState(command, IVexor17Client::CommandInProgress, 0);
    // Rows now differ by the command state of their own field, so one label can show done while
    // another still shows queued or in progress.
    QCOMPARE(labelStates(panel), (QList<int>{ 4, 4, 3, 3, 3, 2 }));
    QVERIFY(!panel.isEnabled());
    for (int command : second)
        panel.showCommandState(command, IVexor17Client::CommandDone, 0);
    // A failure on the last field ends the set; the panel unlocks with the roll row in its error
    // state.
    panel.showCommandState(IVexor17Client::CmdSetRoll, IVexor17Client::CommandFailed,
                           IVexor17Client::ErrorTimedOut);

    QCOMPARE(labelStates(panel), (QList<int>{ 4, 4, 4, 4, 4, 7 }));
    QVERIFY(panel.isEnabled());
    // The failure stays in sight: nothing is read back over it.
    QCOMPARE(get.count(), 0);
}

void TestSetPositionWidget::setDoneIsReadBackOnce()
{
    const int sets[] = { IVexor17Client::CmdSetXOffset,  IVexor17Client::CmdSetYOffset,
                         IVexor17Client::CmdSetHeight,   IVexor17Client::CmdSetAzimuth,
                         IVexor17Client::CmdSetAltitude, IVexor17Client::CmdSetRoll };
    SetPositionWidget panel;
    QSignalSpy get(&panel, SIGNAL(getPosition()));
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.on_setPositionButton_clicked();
    for (int command : sets)
        panel.showCommandState(command, IVexor17Client::CommandQueued, 0);
    // The read-back is asked for only when the last of the six set commands reports done, not
    // earlier.
    for (int command : sets) {
        QCOMPARE(get.count(), 0);
        panel.showCommandState(command, IVexor17Client::CommandDone, 0);
    }
    // Done: the labels are cleared for the get, as "Get from radar" does.
    QCOMPARE(get.count(), 1);
    QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
    // A repeated done for a field after the set has finished asks for nothing more.
    panel.showCommandState(IVexor17Client::CmdSetRoll, IVexor17Client::CommandDone, 0);
    QCOMPARE(get.count(), 1);

    // A set interrupted by the radar leaving work is not read back later.
    panel.on_setPositionButton_clicked();
    panel.showCommandState(IVexor17Client::CmdSetRoll, IVexor17Client::CommandQueued, 0);
    // Leaving the working state forgets the pending set, so its late done does not trigger a get.
    panel.showRadarState(IVexor17Client::RadarBusy);
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.showCommandState(IVexor17Client::CmdSetRoll, IVexor17Client::CommandDone, 0);
    QCOMPARE(get.count(), 1);
}

void TestSetPositionWidget::pendingLabelsClearWhenRadarStopsWorking()
{
    SetPositionWidget panel;
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.on_getPositionButton_clicked();
    // The get commands' field numbers are 2 apart, so stepping by 2 from height to roll covers the
    // six fields.
    for (int command = IVexor17Client::CmdGetHeight; command <= IVexor17Client::CmdGetRoll;
         command += 2)
        panel.showCommandState(command, IVexor17Client::CommandDone, 0);
    QCOMPARE(labelStates(panel), all(ParLabelState::WaitingForData));
    // While waiting for data the data timer runs and the panel stays locked.
    QVERIFY(panel.parHandler()->dataTimer()->isActive());
    QVERIFY(!panel.isEnabled());

    // Leaving the working state clears the waiting labels and stops the data timer.
    panel.showRadarState(IVexor17Client::RadarBusy);
    QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
    QVERIFY(!panel.parHandler()->dataTimer()->isActive());
    QVERIFY(!panel.isEnabled());

    // Nothing is left pending, so the panel opens as soon as the radar works again.
    panel.showRadarState(IVexor17Client::RadarWorking);
    // Nothing is pending after that, so the working state alone unlocks the panel again.
    QVERIFY(panel.isEnabled());
}

void TestSetPositionWidget::getStatesFollowOwnGetsOnly_data()
{
    QTest::addColumn<bool>("sets"); // the set commands' states, else the gets'
    QTest::addColumn<int>("ownGets"); // gets the panel asked for, by its button
    QTest::addColumn<bool>("autoGet"); // one more, asked when the radar starts working
    QTest::addColumn<QList<int>>("states"); // reported for each of the six fields
    QTest::addColumn<int>("label");
    QTest::addColumn<bool>("enabled");

    const int queued = IVexor17Client::CommandQueued;
    const int inProgress = IVexor17Client::CommandInProgress;
    const int done = IVexor17Client::CommandDone;
    const int failed = IVexor17Client::CommandFailed;
    const int cancelled = IVexor17Client::CommandCancelled;
    // Gets the panel did not ask for are ignored: labels stay Empty and the panel open, even with
    // a failure among them.
    QTest::newRow("the client's own read")
            << false << 0 << false << QList<int>{ queued, inProgress, inProgress, failed }
            << int(ParLabelState::Empty) << true;
    QTest::newRow("own get under way") << false << 1 << false << QList<int>{ queued, inProgress }
                                       << int(ParLabelState::InProgress) << false;
    QTest::newRow("own get failed")
            << false << 1 << false << QList<int>{ queued, inProgress, failed }
            << int(ParLabelState::ErrorOccurred) << true;
    // The automatic get sent when the radar starts working counts as the panel's own, so its
    // failure is shown.
    QTest::newRow("automatic get when working")
            << false << 0 << true << QList<int>{ queued, inProgress, failed }
            << int(ParLabelState::ErrorOccurred) << true;
    // After the own get is done, the following get states belong to another reader and are
    // ignored, so the labels stay WaitingForData and the panel stays locked.
    QTest::newRow("the client's read after the own get")
            << false << 1 << false
            << QList<int>{ queued, inProgress, done, queued, inProgress, failed }
            << int(ParLabelState::WaitingForData) << false;
    // Queued then failed ends the own get with an error; the client's later queued and cancelled
    // leave that error in place.
    QTest::newRow("the client's read cancelled after the own get")
            << false << 1 << false << QList<int>{ queued, failed, queued, cancelled }
            << int(ParLabelState::ErrorOccurred) << true;
    // Two clicks make two own gets: after one fails the other is still running, so the labels show
    // InProgress and the panel stays locked.
    QTest::newRow("two own gets") << false << 2 << false
                                  << QList<int>{ queued, queued, inProgress, failed, inProgress }
                                  << int(ParLabelState::InProgress) << false;
    // Set states are always followed, even without a set from the panel.
    QTest::newRow("sets, asked for or not")
            << true << 0 << false << QList<int>{ queued, inProgress }
            << int(ParLabelState::InProgress) << false;
}

void TestSetPositionWidget::getStatesFollowOwnGetsOnly()
{
    QFETCH(bool, sets);
    QFETCH(int, ownGets);
    QFETCH(bool, autoGet);
    QFETCH(QList<int>, states);
    QFETCH(int, label);
    QFETCH(bool, enabled);

    SetPositionWidget panel;
    panel.setAutoGetData(autoGet);
    panel.showRadarState(IVexor17Client::RadarWorking);
    for (int i = 0; i < ownGets; ++i)
        panel.on_getPositionButton_clicked();
    // The client reports a position command under the six field numbers.
    const int first = sets ? IVexor17Client::CmdSetHeight : IVexor17Client::CmdGetHeight;
    for (int state : states) {
        // From first to first + 10 in steps of 2 gives six commands, one per field; a failure
        // carries the code 7, other states carry 0.
        for (int command = first; command <= first + 10; command += 2)
            panel.showCommandState(command, state, state == IVexor17Client::CommandFailed ? 7 : 0);
    }
    QCOMPARE(labelStates(panel), all(label));
    QCOMPARE(panel.isEnabled(), enabled);
}

void TestSetPositionWidget::ownGetsForgottenWhenRadarStopsWorking()
{
    SetPositionWidget panel;
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.on_getPositionButton_clicked();
    // The radar is busy meanwhile: the panel hears nothing of its get.
    panel.showRadarState(IVexor17Client::RadarBusy);
    panel.showRadarState(IVexor17Client::RadarWorking);
    for (int command = IVexor17Client::CmdGetHeight; command <= IVexor17Client::CmdGetRoll;
         command += 2)
        panel.showCommandState(command, IVexor17Client::CommandQueued, 0);
    QCOMPARE(labelStates(panel), all(ParLabelState::Empty));
    QVERIFY(panel.isEnabled());
}

void TestSetPositionWidget::presetHooks()
{
    SetPositionWidget panel;
    // No radar state is shown, so the panel stays locked, but its preset hooks still read and
    // write the boxes.
    setValues(panel, { 1, 2, 3, 4, 5, 6 });
    // The current preset holds the six values as shown in the boxes, in degrees for the angles,
    // and no name.
    QCOMPARE(panel.currentPreset(),
             (QJsonObject{ { "x_offset", 1.0 },
                           { "y_offset", 2.0 },
                           { "height", 3.0 },
                           { "azimuth", 4.0 },
                           { "altitude", 5.0 },
                           { "roll", 6.0 } }));
    QVERIFY(panel.isPresetValid(panel.currentPreset()));
    // Removing any one of the six keys makes a preset invalid.
    for (const QString &key : panel.currentPreset().keys()) {
        QJsonObject lacking = panel.currentPreset();
        lacking.remove(key);
        QVERIFY2(!panel.isPresetValid(lacking), qPrintable(key));
    }

    // Values of the wrong type read as 0; values beyond a range are clamped.
    QJsonObject odd = positionPreset(QStringLiteral("odd"), 3, 0, 40, -90, 0, 0);
    odd.insert(QStringLiteral("y_offset"), QStringLiteral("2.5"));
    odd.insert(QStringLiteral("altitude"), QJsonValue());
    odd.insert(QStringLiteral("roll"), QJsonArray{ 1 });
    // Validity only needs the keys to be present: a string, a null and an array still pass.
    QVERIFY(panel.isPresetValid(odd));
    // Applying reads wrong types as 0 and clamps the rest: height 40 becomes 20 and azimuth -90
    // becomes -30.
    panel.applyPreset(odd);
    QCOMPARE(values(panel), (QList<double>{ 3, 0, 20, -30, 0, 0 }));

    // The panel's presets drop an entry lacking a key.
    QJsonObject noRoll = positionPreset(QStringLiteral("no roll"), 1, 1, 1, 1, 1, 1);
    noRoll.remove(QStringLiteral("roll"));
    // The entry without a roll is dropped when presets are set, leaving only "ok".
    panel.setPresets(QJsonArray{ noRoll, positionPreset(QStringLiteral("ok"), 1, 1, 1, 1, 1, 1) },
                     0);
    QCOMPARE(presetNames(panel.presets()), QStringList{ "ok" });
}

void TestSetPositionWidget::applyingPresetMarksChangedRowsOnly()
{
    SetPositionWidget panel;
    panel.showRadarState(IVexor17Client::RadarWorking);
    panel.setPresets(QJsonArray{ positionPreset(QStringLiteral("a"), 0, 1.5, 5, 0, 0, -2) }, 0);
    // Setting presets alone marks no rows.
    QCOMPARE(labelStates(panel), all(ParLabelState::Empty));

    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QList<PresetButton *> buttons = panel.findChildren<PresetButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QStringLiteral("a"));
    // Clicking the preset's button fills the boxes; only y (1.5 against 0) and roll (-2 against 0)
    // differ from the defaults, so only those rows are marked.
    QTest::mouseClick(buttons.first(), Qt::LeftButton);

    QCOMPARE(values(panel), (QList<double>{ 0, 1.5, 5, 0, 0, -2 }));
    QCOMPARE(labelStates(panel), (QList<int>{ 0, 1, 0, 0, 0, 1 }));
}

void TestSetPositionWidget::presetsThroughTheStore()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("profiles.json"));

    // A profile whose presets hold one usable entry among broken ones.
    WorkProfileHandler writer;
    QJsonObject profile = writer.defaultProfile();
    // Four stored entries: a number, an object with only a name, one full preset, and an object
    // with only x.
    const QJsonArray stored{ 7, QJsonObject{ { "name", "lacks values" } },
                             positionPreset(QStringLiteral("kept"), 1, 2, 3, 4, 5, 6),
                             QJsonObject{ { "x_offset", 1 } } };
    // Puts the array at the same path that storedPresets reads back.
    profile = writer.setValueAtPath(profile, { "presets", "position_presets", "0" }, stored);
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QJsonObject root{ { "current_id", 0 }, { "profiles", QJsonArray{ profile } } };
        file.write(QJsonDocument(root).toJson());
    }

    WorkProfileHandler store;
    SetPositionWidget panel;
    // Direct connections deliver in both directions at once, so each compare below sees the result
    // of the call before it.
    QVERIFY(connect(&panel, SIGNAL(presetsChanged(QJsonArray, int)), &store,
                    SLOT(setPositionPresets(QJsonArray, int)), Qt::DirectConnection));
    QVERIFY(connect(&store, SIGNAL(positionPresetsChanged(QJsonArray, int)), &panel,
                    SLOT(setPresets(QJsonArray, int)), Qt::DirectConnection));
    store.load(fileName);
    store.applyProfile(store.currentId());
    // Loading and applying the profile hands the panel the stored array; it keeps only the full
    // preset.
    QCOMPARE(presetNames(panel.presets()), QStringList{ "kept" });

    // Until the operator changes the presets the file keeps what it had.
    QVERIFY(store.save(fileName));
    QCOMPARE(storedPresets(fileName), stored);

    setValues(panel, { -1, -2, 8, -4, -5, -6 });
    {
        // ModalAnswerer answers the name dialog that the add button opens; it must exist before
        // the click, and the compare checks that exactly one dialog was answered.
        ModalAnswerer answerer(answerName(QStringLiteral("mine")));
        // Adding a preset emits presetsChanged with the panel's own list, which replaces the
        // stored one in the store.
        panel.on_addPresetButton_clicked();
        QCOMPARE(answerer.answered(), 1);
    }
    QVERIFY(store.save(fileName));
    const QJsonArray saved = storedPresets(fileName);
    // After the add the file holds only the panel's list, "kept" then "mine", so the broken
    // entries are gone.
    QCOMPARE(presetNames(saved), (QStringList{ "kept", "mine" }));
    QCOMPARE(saved.at(1).toObject(), positionPreset(QStringLiteral("mine"), -1, -2, 8, -4, -5, -6));

    // A restart: a new store and panel read the file back.
    WorkProfileHandler restarted;
    SetPositionWidget again;
    QVERIFY(connect(&restarted, SIGNAL(positionPresetsChanged(QJsonArray, int)), &again,
                    SLOT(setPresets(QJsonArray, int)), Qt::DirectConnection));
    restarted.load(fileName);
    restarted.applyProfile(restarted.currentId());
    QCOMPARE(again.presets(), saved);
    // Applying the second preset puts the saved values back in the boxes; all of them lie inside
    // their ranges, so nothing is clamped.
    again.applyPresetAt(1);
    QCOMPARE(values(again), (QList<double>{ -1, -2, 8, -4, -5, -6 }));
}

void TestSetPositionWidget::addPresetButtonIsSquare()
{
    SetPositionWidget panel;
    // A fixed size gives the layout room before the sizes are measured.
    panel.resize(400, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *add = panel.findChild<QToolButton *>(QStringLiteral("addPresetButton"));
    const int height = panel.findChild<QPushButton *>(QStringLiteral("getPositionButton"))
                               ->minimumSizeHint()
                               .height();
    // The add button's size is pinned to the height of the get button's minimum size hint, both
    // ways, so it stays square; QTRY_COMPARE waits for the layout to apply it.
    QTRY_COMPARE(add->minimumSize(), QSize(height, height));
    QCOMPARE(add->maximumSize(), QSize(height, height));
    // pointSize is -1 when the font is set in pixels, so the check only runs for point sizes: with
    // integer maths, 10 pt gives 12 and 9 pt gives 10.
    if (panel.font().pointSize() > 0)
        QCOMPARE(add->font().pointSize(), panel.font().pointSize() * 6 / 5);
}

QTEST_MAIN(TestSetPositionWidget)
#include "tst_setpositionwidget.moc"
