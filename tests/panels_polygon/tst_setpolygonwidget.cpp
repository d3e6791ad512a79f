// The polygon panel on its own: firmware gating, the order of its requests, the handling
// byte, the usage mask, replies, command states and limitation presets; and wired to a real
// client, against the radar behind the stand-in server: failed commands, replies the panel
// cannot show, and the read-back after a set.

#include "advancedcombobox.h"
#include "clienttestkit.h"
#include "cmdstatelabel.h"
#include "connectwarnings.h"
#include "fakeradarserver.h"
#include "ivexor17client.h"
#include "parstatelabel.h"
#include "radarresponder.h"
#include "setpolygonwidget.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

using C = IVexor17Client;

// Every request of a panel in emission order, as short texts.
class RequestRecorder
{
public:
    // Connects every request signal of the panel to a lambda that appends one short text, so a
    // test compares the whole emission order as a QStringList. The connections have no context
    // object, so they last as long as the panel. Each test builds the recorder after preparing the
    // controls, so only requests emitted from then on are recorded.
    explicit RequestRecorder(SetPolygonWidget *panel)
    {
        // Captures this, and every lambda below captures a copy of add, so all texts land in the
        // same m_requests in emission order.
        auto add = [this](const QString &text) { m_requests.append(text); };
        // The mask is written in decimal, so a mask of 0x07 records as "usage 7". That is the form
        // enableKeepsOtherPolygons expects.
        QObject::connect(panel, &SetPolygonWidget::setPolygonUsage,
                         [add](uchar mask) { add(QStringLiteral("usage %1").arg(mask)); });
        QObject::connect(panel, &SetPolygonWidget::getPolygonUsage,
                         [add]() { add(QStringLiteral("get usage")); });
        QObject::connect(panel, &SetPolygonWidget::setPolygonBasicParam,
                         [add](uchar id, uchar param, QVariant value) {
                             // QVariant::toString gives the decimal form of an int and the
                             // shortest form of a double. A handling byte of 0x85 sent as an int
                             // records as "set basic …"/"set extra 3 0 133", and 1.5 records as
                             // "1.5".
                             add(QStringLiteral("set basic %1 %2 %3")
                                         .arg(id)
                                         .arg(param)
                                         .arg(value.toString()));
                         });
        QObject::connect(panel, &SetPolygonWidget::getPolygonBasicParam,
                         [add](uchar id, uchar param) {
                             add(QStringLiteral("get basic %1 %2").arg(id).arg(param));
                         });
        QObject::connect(
                panel, &SetPolygonWidget::setPolygonPointParam,
                [add](uchar id, uchar param, double value) {
                    // QString::arg(double) uses the shortest general format, so 80.0 records as
                    // "80" and 3.5 as "3.5". This matches the texts in setRequests_data.
                    add(QStringLiteral("set point %1 %2 %3").arg(id).arg(param).arg(value));
                });
        QObject::connect(panel, &SetPolygonWidget::getPolygonPointParam,
                         [add](uchar id, uchar param) {
                             add(QStringLiteral("get point %1 %2").arg(id).arg(param));
                         });
        QObject::connect(panel, &SetPolygonWidget::setPolygonExtraParam,
                         [add](uchar id, uchar param, QVariant value) {
                             add(QStringLiteral("set extra %1 %2 %3")
                                         .arg(id)
                                         .arg(param)
                                         .arg(value.toString()));
                         });
        QObject::connect(panel, &SetPolygonWidget::getPolygonExtraParam,
                         [add](uchar id, uchar param) {
                             add(QStringLiteral("get extra %1 %2").arg(id).arg(param));
                         });
        // Neither reinit nor reset carries a polygon id; reset carries only the mask of polygons
        // it applies to.
        QObject::connect(panel, &SetPolygonWidget::reinitPolygons,
                         [add]() { add(QStringLiteral("reinit")); });
        QObject::connect(panel, &SetPolygonWidget::resetPolygonStats,
                         [add](uchar mask) { add(QStringLiteral("reset %1").arg(mask)); });
    }

    // Returns a copy, so later requests do not change a list a test already holds; clear() lets
    // one recorder check several steps in turn.
    QStringList requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    QStringList m_requests;
};

// The panel has no parent and is owned by the unique_ptr. setCopyTag fixes the polygon id that
// every request, reply and command key is matched against. The tests treat id 8 as the Global
// panel.
std::unique_ptr<SetPolygonWidget> makePanel(int id)
{
    auto panel = std::make_unique<SetPolygonWidget>(nullptr);
    panel->setCopyTag(id);
    return panel;
}

// Finds the child by object name at any depth below the panel; the assertion catches a mistyped
// name in debug builds.
template <class T> T *child(const SetPolygonWidget &panel, const char *name)
{
    T *widget = panel.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

// Only the three version numbers matter to these tests, so the text part is left empty.
void setFirmware(SetPolygonWidget *panel, int major, int minor, int patch)
{
    panel->showFirmwareInfo(QString(), major, minor, patch);
}

// Radar working with full firmware support and the usage mask read.
void makeWorking(SetPolygonWidget *panel, uchar mask = 0)
{
    // The order matters: the working state comes first, so the firmware info finds the radar
    // working and unlocks the controls. The usage reply then makes the mask known, so the enable
    // button becomes usable; with the default 0 no polygon is enabled.
    panel->showRadarState(C::RadarWorking);
    setFirmware(panel, 2, 14, 0);
    panel->showPolygonUsage(mask);
}

// isHidden reflects only an explicit hide or show on the widget itself. That is needed because the
// panels are never shown as windows, so isVisible would be false for every child.
bool shown(const QWidget *widget)
{
    return !widget->isHidden();
}

// Builds the expected Get order: the vertex count (basic 0), then the eight vertex coordinates,
// then the four speed limits (basic 2..5), then the two directions, then priority and handling.
// Point params below 8 are the X of vertex p, and params 8..11 are the Y of vertex p-8. So
// 0,8,2,10 reads vertices 0 and 2, which carry all four bounds, before vertices 1 and 3.
QStringList polygonGets(int id, bool directions, bool extras)
{
    QStringList r{ QStringLiteral("get basic %1 0").arg(id) };
    // Pairs each vertex's X with its Y, taking vertex 0, then 2, then 1, then 3.
    for (int p : { 0, 8, 2, 10, 1, 9, 3, 11 })
        r << QStringLiteral("get point %1 %2").arg(id).arg(p);
    for (int p : { 2, 3, 4, 5 })
        r << QStringLiteral("get basic %1 %2").arg(id).arg(p);
    // Directions exist only from firmware 2.2 on, as firmwareGating checks, so they are asked only
    // when the row says so.
    if (directions)
        r << QStringLiteral("get basic %1 6").arg(id) << QStringLiteral("get basic %1 7").arg(id);
    // Priority (basic 1) and handling (extra 0) live on the Extra tab, so they are asked only with
    // extras support.
    if (extras)
        r << QStringLiteral("get basic %1 1").arg(id) << QStringLiteral("get extra %1 0").arg(id);
    return r;
}

// The radar's parameter numbers of the polygon commands (actions 70, 71, 72).
constexpr quint8 kActionBasic = 70;
// The action number under which the responder records vertex coordinate commands; pointNumber
// gives the parameter number within it.
constexpr quint8 kActionPoint = 71;
constexpr quint8 kActionExtra = 72;
// Parameter number of the reinit command under action kActionBasic. A test waits for it because
// reinit is the last command of every Set.
constexpr quint8 kNumberReinit = 1;
// The four command kinds as the responder records them: set or get, each with an integer or a
// fixed-point value. Vertex coordinates and speeds go as fixed-point; count, directions, priority
// and handling go as integers.
constexpr quint8 kSetInt = 0;
constexpr quint8 kSetFixed = 1;
constexpr quint8 kGetInt = 2;
constexpr quint8 kGetFixed = 3;
// The acknowledge code passed to setAckCode to make the responder refuse a command.
constexpr quint8 kRejected = 7;
// How many times failedCornerWriteShowsOnItsBound expects one refused write to reach the radar
// before the panel shows the failure.
constexpr int kAttempts = 5;
// Send interval of the bench client in milliseconds. It is kept short so a Set of about twenty
// commands plus its read-back finishes well inside kWaitMs.
constexpr int kFastSendMs = 1;
// Upper bound for each QTRY wait on the bench. The waits return as soon as their condition holds.
constexpr int kWaitMs = 10000;

// Sixteen numbers per parameter, offset by 2, with the polygon id added. For example, id 3, param
// 2 gives 3 + 32 + 2 = 37. The largest case used, param 7 of id 8, gives 122, which fits a quint8.
quint8 basicNumber(int id, int param)
{
    return quint8(id + 16 * param + 2);
}

// Eight numbers per polygon for the X coordinates, with Y params (8 and above) moved up by 120.
// For example, id 3, param 1 gives 24 + 1 = 25, and id 3, param 9 gives 24 + 9 + 120 = 153.
quint8 pointNumber(int id, int param)
{
    // For ids 0..7 and params 0..11 the largest result is 56 + 11 + 120 = 187, so the cast does
    // not wrap.
    return quint8(8 * id + param + (param >= 8 ? 120 : 0));
}

// The Global panel (id above 7) uses the parameter number directly, so extraNumber(8, 9) is 9. A
// polygon uses id + 16 * param + 16, so extraNumber(3, 0) is 19.
quint8 extraNumber(int id, int param)
{
    return quint8(id > 7 ? param : id + 16 * param + 16);
}

// The type T client, its command gap within reach so that a set of twenty commands runs fast.
class BenchClient : public Vexor17SerialTkvProtocolClient
{
public:
    using IVexor17Client::sendTimer;
};

// A real client connected to the stand-in server, behind which the responder plays the radar,
// and polygon panels wired to the client as the main window wires them. The radar's working
// state and firmware reach the panels from the test.
class RadarBench
{
public:
    // Shortens the gap between queued commands on this client only, so each bench test runs in
    // milliseconds instead of waiting out the normal command spacing.
    RadarBench() { client.sendTimer()->setInterval(kFastSendMs); }

    // Connects the client to the server and reports success. Every bench test QVERIFYs it before
    // wiring panels.
    bool start() { return ClientTestKit::connectToStandIn(&client, &server); }

    // Uses the string-based SIGNAL/SLOT form, connecting each panel request to the client slot of
    // the same name and each client reply or command state back to the panel. Because of &&, the
    // first failed connect stops the chain and makes wire return false. The warning it prints is
    // also caught by ConnectWarnings in cleanup.
    bool wire(SetPolygonWidget *panel)
    {
        IVexor17Client *c = &client;
        return QObject::connect(panel, SIGNAL(setPolygonUsage(uchar)), c,
                                SLOT(sendCmdSetPolygonUsage(uchar)))
                && QObject::connect(panel, SIGNAL(getPolygonUsage()), c,
                                    SLOT(sendCmdGetPolygonUsage()))
                && QObject::connect(panel, SIGNAL(setPolygonBasicParam(uchar,uchar,QVariant)), c,
                                    SLOT(sendCmdSetPolygonBasicParam(uchar,uchar,QVariant)))
                && QObject::connect(panel, SIGNAL(getPolygonBasicParam(uchar,uchar)), c,
                                    SLOT(sendCmdGetPolygonBasicParam(uchar,uchar)))
                && QObject::connect(panel, SIGNAL(setPolygonPointParam(uchar,uchar,double)), c,
                                    SLOT(sendCmdSetPolygonPointParam(uchar,uchar,double)))
                && QObject::connect(panel, SIGNAL(getPolygonPointParam(uchar,uchar)), c,
                                    SLOT(sendCmdGetPolygonPointParam(uchar,uchar)))
                && QObject::connect(panel, SIGNAL(setPolygonExtraParam(uchar,uchar,QVariant)), c,
                                    SLOT(sendCmdSetPolygonExtraParam(uchar,uchar,QVariant)))
                && QObject::connect(panel, SIGNAL(getPolygonExtraParam(uchar,uchar)), c,
                                    SLOT(sendCmdGetPolygonExtraParam(uchar,uchar)))
                && QObject::connect(panel, SIGNAL(reinitPolygons()), c,
                                    SLOT(sendCmdReinitPolygons()))
                && QObject::connect(c, SIGNAL(radarCommandStateChanged(int,int,int)), panel,
                                    SLOT(showCommandState(int,int,int)))
                && QObject::connect(c, SIGNAL(polygonUsage(uchar)), panel,
                                    SLOT(showPolygonUsage(uchar)))
                && QObject::connect(c, SIGNAL(polygonBasicParam(uchar,uchar,QVariant)), panel,
                                    SLOT(showPolygonBasicParam(uchar,uchar,QVariant)))
                && QObject::connect(c, SIGNAL(polygonPointParam(uchar,uchar,double)), panel,
                                    SLOT(showPolygonPointParam(uchar,uchar,double)))
                && QObject::connect(c, SIGNAL(polygonExtraParam(uchar,uchar,QVariant)), panel,
                                    SLOT(showPolygonExtraParam(uchar,uchar,QVariant)));
    }

    // True once no command of the panel is pending and the radar has taken the last one.
    static bool settled(SetPolygonWidget *panel)
    {
        // The panel disables itself while a command is pending (see pendingCommandDisablesPanel).
        // Checking isEnabled as well as both handlers waits until the panel has also reacted to
        // the last state.
        return !panel->parHandler()->hasPendingStates()
                && !panel->cmdHandler()->hasPendingStates() && panel->isEnabled();
    }

    // Declared before the responder, because members are built in declaration order and the
    // responder is constructed with a pointer to this server.
    FakeRadarServer server;
    BenchClient client;
    // Built last, so it is destroyed first, before the client and server it talks through.
    RadarResponder radar{ &server };
};

// Returns the label state as an int, so each test compares it with an int-cast ParLabelState or
// CmdLabelState value.
int labelState(const SetPolygonWidget &panel, const char *name)
{
    return child<ParStateLabel>(panel, name)->state();
}

} // namespace

class TestSetPolygonWidget : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test, so connect warnings from every test function are collected.
    void initTestCase();
    void cleanup();

    void firmwareGating_data();
    void firmwareGating();
    void setRequests_data();
    void setRequests();
    void getRequests_data();
    void getRequests();
    void resetMask_data();
    void resetMask();
    void globalPanel();
    void handlingByte_data();
    void handlingByte();
    void handlingControls();
    void usageMask();
    void enableButtonWaitsForMask();
    void enableKeepsOtherPolygons();
    void failedUsageSetReverts();
    void firstGetWhenWorking();
    void replies_data();
    void replies();
    void repliesForOtherPolygonsAreIgnored();
    void replyOutOfRangeIsClamped();
    void commandStatesOnlyWhileWorking();
    void stoppingRadarClearsPendingStates();
    void pendingCommandDisablesPanel();
    void presetJson();
    void presetValidity();
    void applyPresetClampsAndKeepsUnknownItems();
    void presetsRoundTrip();

    void failedCornerWriteShowsOnItsBound_data();
    void failedCornerWriteShowsOnItsBound();
    void setIsReadBack();
    void replyThePanelCannotHold();
    void globalHandlingKeepsTheBitsItDoesNotShow();
};

void TestSetPolygonWidget::initTestCase()
{
    ConnectWarnings::install();
}

// Runs after each test function and each data row. It fails the test if any connect warning was
// recorded, for example a signature in wire that does not match.
void TestSetPolygonWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

// The rows walk the firmware thresholds. Below 2.2 only polygon 0 is usable. 2.2 adds directions,
// 2.10 adds polygon 1, and 2.14 makes all nine panels usable and adds extras. "not ready" reaches
// 2.14 but then loses the radar, ending like 0.0.0. A negative major leaves no panel usable, not
// even polygon 0.
void TestSetPolygonWidget::firmwareGating_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    // Usable panels as a bit mask of ids 0..8.
    QTest::addColumn<int>("usable");
    QTest::addColumn<bool>("directions");
    QTest::addColumn<bool>("extras");

    // The firmware 2.14 info is given first, and RadarNoMessages then withdraws the support it
    // unlocked.
    QTest::newRow("not ready") << false << 2 << 14 << 0 << 0x001 << false << false;
    QTest::newRow("0.0.0") << true << 0 << 0 << 0 << 0x001 << false << false;
    QTest::newRow("2.1.999") << true << 2 << 1 << 999 << 0x001 << false << false;
    QTest::newRow("2.2.0") << true << 2 << 2 << 0 << 0x001 << true << false;
    QTest::newRow("2.9.999") << true << 2 << 9 << 999 << 0x001 << true << false;
    QTest::newRow("2.10.0") << true << 2 << 10 << 0 << 0x003 << true << false;
    QTest::newRow("2.13.999") << true << 2 << 13 << 999 << 0x003 << true << false;
    QTest::newRow("2.14.0") << true << 2 << 14 << 0 << 0x1FF << true << true;
    QTest::newRow("negative") << true << -1 << 0 << 0 << 0x000 << false << false;
}

void TestSetPolygonWidget::firmwareGating()
{
    QFETCH(bool, ready);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(int, usable);
    QFETCH(bool, directions);
    QFETCH(bool, extras);

    // Covers polygons 0..7 and the Global panel, with a fresh panel per id so no state carries
    // over.
    for (int id = 0; id <= SetPolygonWidget::kGlobalId; ++id) {
        auto panel = makePanel(id);
        // Before the first firmware info only Global offers the statistics reset.
        QCOMPARE(shown(child<QPushButton>(*panel, "resetStatsButton")),
                 id == SetPolygonWidget::kGlobalId);
        // Busy, not Working: the firmware info is expected to gate the controls even while the
        // radar is not working.
        panel->showRadarState(C::RadarBusy);
        setFirmware(panel.get(), major, minor, patch);
        if (!ready)
            panel->showRadarState(C::RadarNoMessages);
        // Picks this panel's bit from the row mask. For example, 0x003 makes ids 0 and 1 usable
        // and every higher id locked.
        const bool expectUsable = (usable >> id) & 1;
        QCOMPARE(panel->isPolygonUsable(), expectUsable);
        QCOMPARE(shown(child<QWidget>(*panel, "setPolygonDataWidget")), expectUsable);
        QCOMPARE(shown(child<QLabel>(*panel, "setPolygonLockLabel")), !expectUsable);
        // The lock label keeps its text whether it is shown or hidden; only its visibility follows
        // the firmware.
        QCOMPARE(child<QLabel>(*panel, "setPolygonLockLabel")->text(),
                 QStringLiteral("NOT SUPPORTED"));
        QCOMPARE(panel->areDirectionsSupported(), directions);
        QCOMPARE(shown(child<QWidget>(*panel, "directionXCombo")), directions);
        QCOMPARE(shown(child<QWidget>(*panel, "directionYCombo")), directions);
        QCOMPARE(shown(child<QLabel>(*panel, "directionXLockLabel")), !directions);
        QCOMPARE(shown(child<QLabel>(*panel, "directionYLockLabel")), !directions);
        QCOMPARE(child<QLabel>(*panel, "directionXLockLabel")->text(), QStringLiteral("N/S"));
        QCOMPARE(panel->areExtrasSupported(), extras);
        QCOMPARE(shown(child<QWidget>(*panel, "extraTabDataWidget")), extras);
        QCOMPARE(shown(child<QLabel>(*panel, "extraTabLockLabel")), !extras);
        // After firmware info the reset button follows extras support for every panel, Global
        // included, even though Global showed it before any info.
        QCOMPARE(shown(child<QPushButton>(*panel, "resetStatsButton")), extras);
    }
}

// area lists the Set order for the rectangle X 12..80, Y -2..3.5. The vertex count 4 comes first,
// then the corners in polygonGets order (param 0 = 12, 8 = -2, 2 = 80, 10 = 3.5, then vertices 1
// and 3), then the speed limits basic 2..5. Extras add priority 7 and handling 133 (0x85). Global
// sends only its three extras (handling, averaging method, sample size), and every row ends with
// reinit.
void TestSetPolygonWidget::setRequests_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QStringList>("expected");

    const QStringList area{ "set basic 3 0 4",   "set point 3 0 12",   "set point 3 8 -2",
                            "set point 3 2 80",  "set point 3 10 3.5", "set point 3 1 80",
                            "set point 3 9 -2",  "set point 3 3 12",   "set point 3 11 3.5",
                            "set basic 3 2 1.5", "set basic 3 3 60",   "set basic 3 4 0.5",
                            "set basic 3 5 20" };
    // Minor 1 is below 2.2, so neither the direction nor the extra sets are sent. The radar state
    // is never set here, so the rows check order and content only.
    QTest::newRow("no directions, no extras") << 3 << 1 << (area + QStringList{ "reinit" });
    QTest::newRow("directions")
            << 3 << 2 << (area + QStringList{ "set basic 3 6 2", "set basic 3 7 1", "reinit" });
    QTest::newRow("directions and extras")
            << 3 << 14
            << (area
                + QStringList{ "set basic 3 6 2", "set basic 3 7 1", "set basic 3 1 7",
                               "set extra 3 0 133", "reinit" });
    // Without extras the Global panel has nothing of its own to write, so Set sends only reinit.
    QTest::newRow("Global without extras") << 8 << 13 << QStringList{ "reinit" };
    QTest::newRow("Global with extras")
            << 8 << 14
            << QStringList{ "set extra 8 0 1", "set extra 8 8 2", "set extra 8 9 32", "reinit" };
}

// Fills every control, sets the firmware and records one Set. Firmware support, not which controls
// were filled, decides what is sent.
void TestSetPolygonWidget::setRequests()
{
    QFETCH(int, id);
    QFETCH(int, minor);
    QFETCH(QStringList, expected);

    auto panel = makePanel(id);
    setFirmware(panel.get(), 2, minor, 0);
    child<QDoubleSpinBox>(*panel, "posXminSpin")->setValue(12);
    child<QDoubleSpinBox>(*panel, "posXmaxSpin")->setValue(80);
    child<QDoubleSpinBox>(*panel, "posYminSpin")->setValue(-2);
    child<QDoubleSpinBox>(*panel, "posYmaxSpin")->setValue(3.5);
    child<QDoubleSpinBox>(*panel, "spdXminSpin")->setValue(1.5);
    child<QDoubleSpinBox>(*panel, "spdXmaxSpin")->setValue(60);
    child<QDoubleSpinBox>(*panel, "spdYminSpin")->setValue(0.5);
    child<QDoubleSpinBox>(*panel, "spdYmaxSpin")->setValue(20);
    child<AdvancedComboBox>(*panel, "directionXCombo")->setCurrentIndexByData(2);
    child<AdvancedComboBox>(*panel, "directionYCombo")->setCurrentIndexByData(1);
    child<QSpinBox>(*panel, "prioritySpin")->setValue(7);
    // The Global spin accepts at most 3 (see globalPanel), so it gets 1; polygons take the full
    // byte 0x85.
    child<QSpinBox>(*panel, "handlingSpin")->setValue(id == 8 ? 1 : 0x85);
    child<AdvancedComboBox>(*panel, "statsAvgMethodCombo")->setCurrentIndexByData(2);
    child<QSpinBox>(*panel, "statsSampleSizeSpin")->setValue(32);

    RequestRecorder recorder(panel.get());
    panel->on_setPolygonButton_clicked();
    QCOMPARE(recorder.requests(), expected);
    // Set ticks the reinit check; getRequests shows that Get clears it again.
    QVERIFY(child<QCheckBox>(*panel, "reinitPolygonsCheck")->isChecked());
}

// Same firmware cases as setRequests_data, built with polygonGets. Global asks only for its three
// extras, or nothing without extras.
void TestSetPolygonWidget::getRequests_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no directions, no extras") << 5 << 1 << polygonGets(5, false, false);
    QTest::newRow("directions") << 5 << 2 << polygonGets(5, true, false);
    QTest::newRow("directions and extras") << 0 << 14 << polygonGets(0, true, true);
    QTest::newRow("Global without extras") << 8 << 13 << QStringList();
    QTest::newRow("Global with extras")
            << 8 << 14 << QStringList{ "get extra 8 0", "get extra 8 8", "get extra 8 9" };
}

void TestSetPolygonWidget::getRequests()
{
    QFETCH(int, id);
    QFETCH(int, minor);
    QFETCH(QStringList, expected);

    auto panel = makePanel(id);
    // The usage mask is read already: Get asks for the values only.
    panel->showPolygonUsage(0);
    setFirmware(panel.get(), 2, minor, 0);
    // Ticked first, so the test can show that Get unticks it.
    child<QCheckBox>(*panel, "reinitPolygonsCheck")->setChecked(true);
    RequestRecorder recorder(panel.get());
    panel->on_getPolygonButton_clicked();
    QCOMPARE(recorder.requests(), expected);
    QVERIFY(!child<QCheckBox>(*panel, "reinitPolygonsCheck")->isChecked());
}

// A polygon's reset mask is 1 << id: polygon 3 gives 8 and polygon 7 gives 128. Global sends 255,
// covering all eight polygons.
void TestSetPolygonWidget::resetMask_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("polygon 0") << 0 << QStringLiteral("reset 1");
    QTest::newRow("polygon 3") << 3 << QStringLiteral("reset 8");
    QTest::newRow("polygon 7") << 7 << QStringLiteral("reset 128");
    QTest::newRow("Global") << 8 << QStringLiteral("reset 255");
}

void TestSetPolygonWidget::resetMask()
{
    QFETCH(int, id);
    QFETCH(QString, expected);
    auto panel = makePanel(id);
    RequestRecorder recorder(panel.get());
    // No radar state or firmware is set: the reset request is emitted on a bare panel.
    panel->on_resetStatsButton_clicked();
    QCOMPARE(recorder.requests(), QStringList{ expected });
}

// Compares a Global panel with a polygon panel: tabs, handling range, button texts, which controls
// are shown, and which command keys each accepts.
void TestSetPolygonWidget::globalPanel()
{
    auto global = makePanel(8);
    auto polygon = makePanel(2);

    QTabWidget *tabs = global->tabWidget();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Extra"));
    QCOMPARE(polygon->tabWidget()->count(), 3);
    QCOMPARE(polygon->tabWidget()->tabText(0), QStringLiteral("Area"));
    QCOMPARE(polygon->tabWidget()->tabText(1), QStringLiteral("Limits"));
    QCOMPARE(polygon->tabWidget()->tabText(2), QStringLiteral("Extra"));
    QVERIFY(global->isGlobal());
    QVERIFY(!polygon->isGlobal());

    // Global's handling spin holds only the tracking mode, at most 3; a polygon's spin holds the
    // whole byte, 0..255.
    QCOMPARE(child<QSpinBox>(*global, "handlingSpin")->maximum(), 3);
    QCOMPARE(child<QSpinBox>(*polygon, "handlingSpin")->maximum(), 255);
    QCOMPARE(child<QPushButton>(*global, "resetStatsButton")->text(),
             QStringLiteral("Reset statistics of all polygons"));
    QCOMPARE(child<QPushButton>(*polygon, "resetStatsButton")->text(),
             QStringLiteral("Reset statistics"));

    // Priority, lane alignment, object counting and the enable button exist only on polygon
    // panels; the statistics controls below exist only on Global.
    for (const char *name : { "prioritySpin", "priorityTextLabel", "alignToLaneCenterCheck",
                              "countObjectsCheck", "enablePolygonButton" }) {
        QVERIFY2(!shown(global->findChild<QWidget *>(QLatin1String(name))), name);
        QVERIFY2(shown(polygon->findChild<QWidget *>(QLatin1String(name))), name);
    }
    for (const char *name : { "statsAvgMethodCombo", "statsAvgMethodTextLabel",
                              "statsSampleSizeSpin", "statsSampleSizeTextLabel" }) {
        QVERIFY2(shown(global->findChild<QWidget *>(QLatin1String(name))), name);
        QVERIFY2(!shown(polygon->findChild<QWidget *>(QLatin1String(name))), name);
    }

    // Command keys of the Global panel: the handling and the two statistics parameters.
    makeWorking(global.get());
    // Done on a get leaves the value label waiting: the value itself arrives later as a reply.
    global->showCommandState(C::polygonCommandNumber(C::CmdGetPolygonExtraParam, 8, 9),
                             C::CommandDone, 0);
    QCOMPARE(child<ParStateLabel>(*global, "statsSampleSizeResultLabel")->state(),
             int(ParLabelState::WaitingForData));
    // Param 9 of the extras is the sample size on the Global panel.
    global->showPolygonExtraParam(8, 9, QVariant(40));
    QCOMPARE(child<QSpinBox>(*global, "statsSampleSizeSpin")->value(), 40);
    QCOMPARE(child<ParStateLabel>(*global, "statsSampleSizeResultLabel")->state(),
             int(ParLabelState::ReceivedFromRadar));
    // A vertex-count key belongs to polygon panels only.
    QVERIFY(!global->parHandler()->showCommandState(
            C::polygonCommandNumber(C::CmdSetPolygonBasicParam, 8, 0), C::CommandQueued, 0));
}

// Splits the handling byte. The low two bits are the tracking mode, bit 2 is lane alignment and
// bit 7 is object counting. For example, 0x85 gives mode 1 with both flags set, and 0x7A gives
// mode 2 with neither. On Global, 3 is only the mode, and the two flags stay clear.
void TestSetPolygonWidget::handlingByte_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("handling");
    QTest::addColumn<int>("trackingMode");
    QTest::addColumn<bool>("align");
    QTest::addColumn<bool>("count");

    QTest::newRow("0x85") << 4 << 0x85 << 1 << true << true;
    QTest::newRow("Global 3") << 8 << 3 << 3 << false << false;
    QTest::newRow("0x7A") << 1 << 0x7A << 2 << false << false;
    QTest::newRow("0x04") << 0 << 0x04 << 0 << true << false;
}

// Sends a handling reply and checks that the spin, combo and both checks show its parts and that
// the label reports the value as received.
void TestSetPolygonWidget::handlingByte()
{
    QFETCH(int, id);
    QFETCH(int, handling);
    QFETCH(int, trackingMode);
    QFETCH(bool, align);
    QFETCH(bool, count);

    auto panel = makePanel(id);
    makeWorking(panel.get());
    panel->showPolygonExtraParam(uchar(id), 0, QVariant(handling));
    QCOMPARE(child<QSpinBox>(*panel, "handlingSpin")->value(), handling);
    QCOMPARE(child<AdvancedComboBox>(*panel, "trackingModeCombo")->currentData().toInt(),
             trackingMode);
    QCOMPARE(child<QCheckBox>(*panel, "alignToLaneCenterCheck")->isChecked(), align);
    QCOMPARE(child<QCheckBox>(*panel, "countObjectsCheck")->isChecked(), count);
    QCOMPARE(child<ParStateLabel>(*panel, "handlingResultLabel")->state(),
             int(ParLabelState::ReceivedFromRadar));
}

// The spin and the three controls stay in step, and bits no control owns survive every change.
// 0x79 with mode 3 gives 0x7B; alignment adds 0x04, giving 0x7F; counting adds 0x80, giving 0xFF;
// clearing alignment gives 0xFB.
void TestSetPolygonWidget::handlingControls()
{
    auto panel = makePanel(2);
    makeWorking(panel.get());
    auto *handling = child<QSpinBox>(*panel, "handlingSpin");
    auto *tracking = child<AdvancedComboBox>(*panel, "trackingModeCombo");
    auto *align = child<QCheckBox>(*panel, "alignToLaneCenterCheck");
    auto *count = child<QCheckBox>(*panel, "countObjectsCheck");

    // "Track and send" is the initial mode, so the byte starts at 1.
    QCOMPARE(handling->value(), 1);
    handling->setValue(0x79); // bits 3..6 set, tracking mode 1
    QCOMPARE(tracking->currentData().toInt(), 1);
    tracking->setCurrentIndex(tracking->findData(3));
    QCOMPARE(handling->value(), 0x7B);
    align->click();
    QCOMPARE(handling->value(), 0x7F);
    count->click();
    QCOMPARE(handling->value(), 0xFF);
    align->click();
    QCOMPARE(handling->value(), 0xFB);
    // Edits by the operator mark the value as changed, not as received.
    QCOMPARE(child<ParStateLabel>(*panel, "handlingResultLabel")->state(),
             int(ParLabelState::ValueChanged));
}

// Mask 0x05 has bits 0 and 2, so only panels 0 and 2 show their button checked. Every panel still
// keeps the whole mask, so its own toggle can leave the other bits as they are.
void TestSetPolygonWidget::usageMask()
{
    for (int id = 0; id < 8; ++id) {
        auto panel = makePanel(id);
        makeWorking(panel.get(), 0x05);
        auto *button = child<QPushButton>(*panel, "enablePolygonButton");
        const bool on = id == 0 || id == 2;
        QCOMPARE(button->isChecked(), on);
        QCOMPARE(button->text(),
                 on ? QStringLiteral("Disable limitations") : QStringLiteral("Enable limitations"));
        QCOMPARE(panel->usageMask(), uchar(0x05));
    }
    // Even a mask with every bit set leaves the Global button unchecked; the button is hidden on
    // Global (see globalPanel).
    auto global = makePanel(8);
    makeWorking(global.get(), 0xFF);
    QVERIFY(!child<QPushButton>(*global, "enablePolygonButton")->isChecked());
}

// Follows the enable button through a working period: disabled until the usage mask is known,
// disabled in player mode, and reset when the radar stops working.
void TestSetPolygonWidget::enableButtonWaitsForMask()
{
    auto panel = makePanel(1);
    auto *button = child<QPushButton>(*panel, "enablePolygonButton");
    RequestRecorder recorder(panel.get());

    // Working, but the usage read has not come back: the button cannot send a guessed mask.
    panel->showRadarState(C::RadarWorking);
    setFirmware(panel.get(), 2, 14, 0);
    // Reaching Working with firmware info asks for the usage once, even without auto get.
    QCOMPARE(recorder.requests(), QStringList{ "get usage" });
    QVERIFY(!panel->isUsageKnown());
    QVERIFY(!button->isEnabled());

    // Get from radar asks for the usage again while it is unknown.
    recorder.clear();
    panel->on_getPolygonButton_clicked();
    // The usage request comes after all value gets while the mask is still unknown.
    QCOMPARE(recorder.requests(), polygonGets(1, true, true) + QStringList{ "get usage" });

    panel->showPolygonUsage(0x01);
    QVERIFY(button->isEnabled());
    recorder.clear();
    panel->on_getPolygonButton_clicked();
    QVERIFY(!recorder.requests().contains(QStringLiteral("get usage")));

    // Player mode keeps the button disabled.
    panel->setPlayerMode(true);
    QVERIFY(!button->isEnabled());
    panel->setPlayerMode(false);
    QVERIFY(button->isEnabled());

    // A new working period forgets the mask.
    panel->showRadarState(C::RadarBusy);
    QVERIFY(!button->isEnabled());
    QVERIFY(!button->isChecked());
    QCOMPARE(panel->usageMask(), uchar(0));
    recorder.clear();
    panel->on_getPolygonButton_clicked();
    QVERIFY(recorder.requests().contains(QStringLiteral("get usage")));
}

// Panel 1 with mask 0x05 sets its own bit, giving 0x07 ("usage 7"). After the radar confirms 0x07,
// a second click clears only that bit, giving 0x05 ("usage 5").
void TestSetPolygonWidget::enableKeepsOtherPolygons()
{
    auto panel = makePanel(1);
    makeWorking(panel.get(), 0x05);
    RequestRecorder recorder(panel.get());
    auto *button = child<QPushButton>(*panel, "enablePolygonButton");
    QVERIFY(button->isEnabled());
    button->click();
    QCOMPARE(recorder.requests(), QStringList{ "usage 7" });
    // The button shows the new state right away, before any usage reply.
    QVERIFY(button->isChecked());

    panel->showPolygonUsage(0x07);
    recorder.clear();
    button->click();
    QCOMPARE(recorder.requests(), QStringList{ "usage 5" });
}

// The click unchecks the button at once. A failed usage set then restores the checked state and
// its text, and the command label inside the button shows the error.
void TestSetPolygonWidget::failedUsageSetReverts()
{
    auto panel = makePanel(2);
    makeWorking(panel.get(), 0x04);
    auto *button = child<QPushButton>(*panel, "enablePolygonButton");
    QVERIFY(button->isChecked());
    button->click();
    QVERIFY(!button->isChecked());
    // The command passes through Queued before failing, as a command reported by the client would.
    panel->showCommandState(C::CmdSetPolygonUsage, C::CommandQueued, 0);
    panel->showCommandState(C::CmdSetPolygonUsage, C::CommandFailed, -7);
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("Disable limitations"));
    auto *label = button->findChild<CmdStateLabel *>();
    QVERIFY(label);
    QCOMPARE(label->state(), int(CmdLabelState::ErrorOccurred));
}

// With auto get, Working plus firmware asks for all values and then the usage, once per working
// period. Repeated firmware info in the same period asks nothing, while Busy then Working starts a
// new period and asks the full set again.
void TestSetPolygonWidget::firstGetWhenWorking()
{
    // Auto get on: the values and the usage, once per working period.
    auto panel = makePanel(6);
    panel->setAutoGetData(true);
    RequestRecorder recorder(panel.get());
    panel->showRadarState(C::RadarWorking);
    setFirmware(panel.get(), 2, 14, 0);
    QCOMPARE(recorder.requests(), polygonGets(6, true, true) + QStringList{ "get usage" });
    recorder.clear();
    setFirmware(panel.get(), 2, 14, 0);
    QVERIFY(recorder.requests().isEmpty());
    panel->showRadarState(C::RadarBusy);
    panel->showRadarState(C::RadarWorking);
    setFirmware(panel.get(), 2, 14, 0);
    // polygonGets plus one "get usage": the new period forgot the mask as well.
    QCOMPARE(recorder.requests().size(), polygonGets(6, true, true).size() + 1);

    // Auto get off: only the usage. Player mode: nothing. Not usable: nothing.
    auto manual = makePanel(0);
    RequestRecorder manualRecorder(manual.get());
    manual->showRadarState(C::RadarWorking);
    setFirmware(manual.get(), 2, 14, 0);
    QCOMPARE(manualRecorder.requests(), QStringList{ "get usage" });

    // Player mode asks nothing, even with auto get on.
    auto player = makePanel(0);
    player->setAutoGetData(true);
    player->setPlayerMode(true);
    RequestRecorder playerRecorder(player.get());
    player->showRadarState(C::RadarWorking);
    setFirmware(player.get(), 2, 14, 0);
    QVERIFY(playerRecorder.requests().isEmpty());

    // Polygon 5 is not usable below 2.14 (see firmwareGating), so a locked panel asks nothing, not
    // even the usage.
    auto locked = makePanel(5);
    RequestRecorder lockedRecorder(locked.get());
    locked->showRadarState(C::RadarWorking);
    setFirmware(locked.get(), 2, 13, 0);
    QVERIFY(lockedRecorder.requests().isEmpty());
}

// Each row names the reply kind, its parameter and value, the control that shows it, the value the
// control should then hold, its result label, and the tab it lives on (0 Area, 1 Limits, 2 Extra).
// The vertex-count row expects the spin to show 4 for a reply of 6, and the label still reports
// the value as received.
void TestSetPolygonWidget::replies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("param");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tab");

    QTest::newRow("vertex count 6 shows 4") << "basic" << 0 << QVariant(6) << "pointCountSpin"
                                            << QVariant(4) << "pointCountResultLabel" << 0;
    QTest::newRow("priority") << "basic" << 1 << QVariant(9) << "prioritySpin" << QVariant(9)
                              << "priorityResultLabel" << 2;
    QTest::newRow("speed X min") << "basic" << 2 << QVariant(2.5) << "spdXminSpin" << QVariant(2.5)
                                 << "spdXminResultLabel" << 1;
    QTest::newRow("speed Y max") << "basic" << 5 << QVariant(42.0) << "spdYmaxSpin"
                                 << QVariant(42.0) << "spdYmaxResultLabel" << 1;
    QTest::newRow("direction X") << "basic" << 6 << QVariant(2) << "directionXCombo" << QVariant(2)
                                 << "directionXResultLabel" << 1;
    QTest::newRow("point 0") << "point" << 0 << QVariant(7.0) << "posXminSpin" << QVariant(7.0)
                             << "posXminResultLabel" << 0;
    QTest::newRow("point 2") << "point" << 2 << QVariant(70.0) << "posXmaxSpin" << QVariant(70.0)
                             << "posXmaxResultLabel" << 0;
    QTest::newRow("point 9") << "point" << 9 << QVariant(-4.0) << "posYminSpin" << QVariant(-4.0)
                             << "posYminResultLabel" << 0;
    QTest::newRow("point 11") << "point" << 11 << QVariant(6.0) << "posYmaxSpin" << QVariant(6.0)
                              << "posYmaxResultLabel" << 0;
    QTest::newRow("handling") << "extra" << 0 << QVariant(2) << "handlingSpin" << QVariant(2)
                              << "handlingResultLabel" << 2;
}

void TestSetPolygonWidget::replies()
{
    QFETCH(QString, kind);
    QFETCH(int, param);
    QFETCH(QVariant, value);
    QFETCH(QString, control);
    QFETCH(QVariant, shown);
    QFETCH(QString, label);
    QFETCH(int, tab);

    auto panel = makePanel(3);
    makeWorking(panel.get());
    // Another tab is current, so the reply must switch.
    panel->tabWidget()->setCurrentIndex(tab == 2 ? 0 : 2);
    QSignalSpy activate(panel.get(), &SetPolygonWidget::activateTab);
    if (kind == QLatin1String("basic"))
        panel->showPolygonBasicParam(3, uchar(param), value);
    else if (kind == QLatin1String("point"))
        panel->showPolygonPointParam(3, uchar(param), value.toDouble());
    else
        panel->showPolygonExtraParam(3, uchar(param), value);

    QCOMPARE(activate.count(), 1);
    // The activation carries the panel's polygon id.
    QCOMPARE(activate.at(0).at(0).toInt(), 3);
    QWidget *widget = panel->findChild<QWidget *>(control);
    QVERIFY(widget);
    // The control's type decides how its value is compared; AdvancedComboBox compares its item
    // data.
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        QCOMPARE(spin->value(), shown.toInt());
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(widget))
        QCOMPARE(real->value(), shown.toDouble());
    else
        QCOMPARE(qobject_cast<AdvancedComboBox *>(widget)->currentData().toInt(), shown.toInt());
    QCOMPARE(panel->findChild<ParStateLabel *>(label)->state(),
             int(ParLabelState::ReceivedFromRadar));
    QCOMPARE(panel->tabWidget()->currentIndex(), tab);
}

// Replies for polygons 4, 2 and 8 reach panel 3 and change neither its values nor its tab.
// currentPreset captures every shown value at once.
void TestSetPolygonWidget::repliesForOtherPolygonsAreIgnored()
{
    auto panel = makePanel(3);
    makeWorking(panel.get());
    QSignalSpy activate(panel.get(), &SetPolygonWidget::activateTab);
    auto *xMin = child<QDoubleSpinBox>(*panel, "posXminSpin");
    const QJsonObject before = panel->currentPreset();

    panel->showPolygonPointParam(4, 0, 33.0);
    panel->showPolygonBasicParam(2, 1, QVariant(5));
    panel->showPolygonExtraParam(8, 0, QVariant(3));
    QCOMPARE(activate.count(), 0);
    QCOMPARE(panel->currentPreset(), before);

    // Vertices the rectangle does not show change nothing, yet the tab is activated.
    for (uchar param : { 1, 3, 8, 10 })
        panel->showPolygonPointParam(3, param, 55.0);
    panel->showPolygonBasicParam(3, 12, QVariant(1));
    panel->showPolygonExtraParam(3, 5, QVariant(0));
    QCOMPARE(panel->currentPreset(), before);
    QCOMPARE(activate.count(), 6);
    // 55.0 for param 1, 3, 8 or 10 never reaches the X minimum, which keeps its initial 5.
    QCOMPARE(xMin->value(), 5.0);
}

// Traced limits: X max stops at 200, Y min at -25, priority at 15, and speed X max at no less than
// 10. Handling stops at no less than 0, and 12.34 rounds to one decimal as 12.3. Each clamp marks
// the label with an error; rounding alone does not.
void TestSetPolygonWidget::replyOutOfRangeIsClamped()
{
    // A value outside a control's range is clamped, and its label does not claim it was
    // received; one rounded to the control's decimals is received.
    const int error = ParLabelState::ErrorOccurred;
    auto panel = makePanel(0);
    makeWorking(panel.get());
    panel->showPolygonPointParam(0, 2, 1000.0);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "posXmaxSpin")->value(), 200.0);
    QCOMPARE(labelState(*panel, "posXmaxResultLabel"), error);
    panel->showPolygonPointParam(0, 9, -99.0);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "posYminSpin")->value(), -25.0);
    QCOMPARE(labelState(*panel, "posYminResultLabel"), error);
    panel->showPolygonPointParam(0, 0, 12.34);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "posXminSpin")->value(), 12.3);
    QCOMPARE(labelState(*panel, "posXminResultLabel"), int(ParLabelState::ReceivedFromRadar));
    panel->showPolygonBasicParam(0, 1, QVariant(300));
    QCOMPARE(child<QSpinBox>(*panel, "prioritySpin")->value(), 15);
    QCOMPARE(labelState(*panel, "priorityResultLabel"), error);
    panel->showPolygonBasicParam(0, 3, QVariant(5.0));
    QCOMPARE(child<QDoubleSpinBox>(*panel, "spdXmaxSpin")->value(), 10.0);
    QCOMPARE(labelState(*panel, "spdXmaxResultLabel"), error);
    panel->showPolygonExtraParam(0, 0, QVariant(-4));
    QCOMPARE(child<QSpinBox>(*panel, "handlingSpin")->value(), 0);
    QCOMPARE(labelState(*panel, "handlingResultLabel"), error);

    // A direction with no item leaves the combo as it was.
    auto *direction = child<AdvancedComboBox>(*panel, "directionYCombo");
    direction->setCurrentIndexByData(1);
    panel->showPolygonBasicParam(0, 7, QVariant(9));
    QCOMPARE(direction->currentData().toInt(), 1);
    QCOMPARE(labelState(*panel, "directionYResultLabel"), error);

    // The Global panel in the same way: only the tracking mode of 0x85 is shown, so that reply is
    // received whole. A sample size of 1000 stops at 64, and averaging method 7 has no item, so
    // the combo keeps its initial 1.
    auto global = makePanel(8);
    makeWorking(global.get());
    // Global shows the tracking mode of the handling byte; the other bits are kept for the
    // next set instead of being clamped into the control.
    global->showPolygonExtraParam(8, 0, QVariant(0x85));
    QCOMPARE(child<QSpinBox>(*global, "handlingSpin")->value(), 1);
    QCOMPARE(labelState(*global, "handlingResultLabel"), int(ParLabelState::ReceivedFromRadar));
    global->showPolygonExtraParam(8, 9, QVariant(1000));
    QCOMPARE(child<QSpinBox>(*global, "statsSampleSizeSpin")->value(), 64);
    QCOMPARE(labelState(*global, "statsSampleSizeResultLabel"), error);
    auto *method = child<AdvancedComboBox>(*global, "statsAvgMethodCombo");
    global->showPolygonExtraParam(8, 8, QVariant(7));
    QCOMPARE(method->currentData().toInt(), 1);
    QCOMPARE(labelState(*global, "statsAvgMethodResultLabel"), error);
    RequestRecorder recorder(global.get());
    global->on_setPolygonButton_clicked();
    // Set writes back 133, the full 0x85 reported: the hidden bits were kept, not clamped to 1.
    QCOMPARE(recorder.requests().first(), QStringLiteral("set extra 8 0 133"));
}

// Command states reach the labels only while the radar is working. In Busy the same InProgress
// leaves the label Empty.
void TestSetPolygonWidget::commandStatesOnlyWhileWorking()
{
    auto panel = makePanel(4);
    // The key of "set basic param 2 of polygon 4", the X speed minimum on the Limits tab.
    const int key = C::polygonCommandNumber(C::CmdSetPolygonBasicParam, 4, 2);
    auto *label = child<ParStateLabel>(*panel, "spdXminResultLabel");
    panel->showRadarState(C::RadarBusy);
    panel->showCommandState(key, C::CommandInProgress, 0);
    QCOMPARE(label->state(), int(ParLabelState::Empty));

    makeWorking(panel.get());
    panel->tabWidget()->setCurrentIndex(0);
    QSignalSpy activate(panel.get(), &SetPolygonWidget::activateTab);
    // While working the state shows, switches to Limits (index 1), and emits activateTab with id
    // 4.
    panel->showCommandState(key, C::CommandInProgress, 0);
    QCOMPARE(label->state(), int(ParLabelState::InProgress));
    QCOMPARE(panel->tabWidget()->currentIndex(), 1);
    QCOMPARE(activate.count(), 1);
    QCOMPARE(activate.at(0).at(0).toInt(), 4);

    // Keys of another polygon are not this panel's.
    panel->showCommandState(C::polygonCommandNumber(C::CmdSetPolygonBasicParam, 5, 2),
                            C::CommandFailed, 0);
    QCOMPARE(label->state(), int(ParLabelState::InProgress));
    // The keys without a polygon id show on every panel.
    panel->showCommandState(C::CmdReinitPolygons, C::CommandDone, 0);
    QCOMPARE(child<CmdStateLabel>(*panel, "reinitPolygonsResultLabel")->state(),
             int(CmdLabelState::CommandReceived));
}

// A queued reinit and a get in progress make both handlers pending and disable the panel. Busy
// empties them, but the panel stays disabled until the radar is working again.
void TestSetPolygonWidget::stoppingRadarClearsPendingStates()
{
    auto panel = makePanel(0);
    makeWorking(panel.get());
    panel->showCommandState(C::CmdReinitPolygons, C::CommandQueued, 0);
    panel->showCommandState(C::polygonCommandNumber(C::CmdGetPolygonPointParam, 0, 0),
                            C::CommandInProgress, 0);
    QVERIFY(panel->cmdHandler()->hasPendingStates());
    QVERIFY(panel->parHandler()->hasPendingStates());
    QVERIFY(!panel->isEnabled());

    // Busy: the radar is still ready, so only the handlers' own clean-up empties them.
    panel->showRadarState(C::RadarBusy);
    QVERIFY(!panel->cmdHandler()->hasPendingStates());
    QVERIFY(!panel->parHandler()->hasPendingStates());
    QVERIFY(!panel->isEnabled());
    makeWorking(panel.get());
    QVERIFY(panel->isEnabled());
}

// Any pending command disables the whole panel, and its Done state re-enables it.
void TestSetPolygonWidget::pendingCommandDisablesPanel()
{
    auto panel = makePanel(2);
    makeWorking(panel.get());
    QVERIFY(panel->isEnabled());
    panel->showCommandState(C::CmdResetPolygonStats, C::CommandInProgress, 0);
    QVERIFY(!panel->isEnabled());
    panel->showCommandState(C::CmdResetPolygonStats, C::CommandDone, 0);
    QVERIFY(panel->isEnabled());
}

// currentPreset writes fifteen keys. The three values set here replace the initial ones; every
// other value is the panel's initial one.
void TestSetPolygonWidget::presetJson()
{
    auto panel = makePanel(1);
    child<QDoubleSpinBox>(*panel, "posXminSpin")->setValue(12.5);
    child<AdvancedComboBox>(*panel, "directionXCombo")->setCurrentIndexByData(2);
    child<QSpinBox>(*panel, "handlingSpin")->setValue(0x84);
    const QJsonObject expected{
        { "point_count", 4 },        { "position_x_min", 12.5 }, { "position_x_max", 100.0 },
        { "position_y_min", -10.0 }, { "position_y_max", 10.0 }, { "speed_x_min", 1.0 },
        { "speed_x_max", 100.0 },    { "speed_y_min", 0.0 },     { "speed_y_max", 10.0 },
        { "direction_x", 2 },        { "direction_y", 0 },       { "priority", 0 },
        { "handling", 0x84 },        { "avg_method", 1 },        { "sample_size", 16 },
    };
    QCOMPARE(panel->currentPreset(), expected);
    QVERIFY(panel->isPresetValid(expected));
    // Global writes every key too.
    auto global = makePanel(8);
    QCOMPARE(global->currentPreset().keys(), expected.keys());
}

// Validity requires every key that currentPreset writes: removing any single one makes the preset
// invalid, whatever its value type.
void TestSetPolygonWidget::presetValidity()
{
    auto panel = makePanel(0);
    const QJsonObject full = panel->currentPreset();
    QVERIFY(panel->isPresetValid(full));
    for (const QString &key : full.keys()) {
        QJsonObject missing = full;
        missing.remove(key);
        QVERIFY2(!panel->isPresetValid(missing), qPrintable(key));
    }
    // Values are not checked.
    QJsonObject odd = full;
    odd.insert(QStringLiteral("priority"), QStringLiteral("high"));
    QVERIFY(panel->isPresetValid(odd));
}

// applyPreset puts each value through the control's limits. The vertex count stays 4, 500 stops at
// 200, and priority 99 stops at 15. The text "far" ends as 0.0, and a sample size of 0 rises to 1.
// Direction Y 5 has no item, so the combo keeps 1. Handling 0x85 also ticks object counting
// through bit 7.
void TestSetPolygonWidget::applyPresetClampsAndKeepsUnknownItems()
{
    auto panel = makePanel(3);
    makeWorking(panel.get());
    child<AdvancedComboBox>(*panel, "directionYCombo")->setCurrentIndexByData(1);
    QJsonObject preset = panel->currentPreset();
    preset.insert(QStringLiteral("point_count"), 7);
    preset.insert(QStringLiteral("position_x_min"), 500.0);
    preset.insert(QStringLiteral("position_y_max"), QStringLiteral("far"));
    preset.insert(QStringLiteral("speed_y_min"), 3.5);
    preset.insert(QStringLiteral("direction_x"), 2);
    preset.insert(QStringLiteral("direction_y"), 5);
    preset.insert(QStringLiteral("priority"), 99);
    preset.insert(QStringLiteral("handling"), 0x85);
    preset.insert(QStringLiteral("avg_method"), 0);
    preset.insert(QStringLiteral("sample_size"), 0);
    panel->applyPreset(preset);

    QCOMPARE(child<QSpinBox>(*panel, "pointCountSpin")->value(), 4);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "posXminSpin")->value(), 200.0);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "posYmaxSpin")->value(), 0.0);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "spdYminSpin")->value(), 3.5);
    QCOMPARE(child<AdvancedComboBox>(*panel, "directionXCombo")->currentData().toInt(), 2);
    QCOMPARE(child<AdvancedComboBox>(*panel, "directionYCombo")->currentData().toInt(), 1);
    QCOMPARE(child<QSpinBox>(*panel, "prioritySpin")->value(), 15);
    QCOMPARE(child<QSpinBox>(*panel, "handlingSpin")->value(), 0x85);
    QVERIFY(child<QCheckBox>(*panel, "countObjectsCheck")->isChecked());
    QCOMPARE(child<AdvancedComboBox>(*panel, "statsAvgMethodCombo")->currentData().toInt(), 0);
    QCOMPARE(child<QSpinBox>(*panel, "statsSampleSizeSpin")->value(), 1);
    // Changed values show "value changed".
    QCOMPARE(child<ParStateLabel>(*panel, "posXminResultLabel")->state(),
             int(ParLabelState::ValueChanged));
    QCOMPARE(child<ParStateLabel>(*panel, "handlingResultLabel")->state(),
             int(ParLabelState::ValueChanged));
}

// setPresets takes the list only when its id matches the panel's copy tag: id 4 is ignored on
// panel 5. With a match, it emits presetsChanged with the same list and id. The extra "name" key
// does not stop applyPresetAt from applying the stored values.
void TestSetPolygonWidget::presetsRoundTrip()
{
    auto panel = makePanel(5);
    QSignalSpy changed(panel.get(), &SetPolygonWidget::presetsChanged);
    QJsonObject stored = panel->currentPreset();
    stored.insert(QStringLiteral("name"), QStringLiteral("Wide"));
    stored.insert(QStringLiteral("position_x_max"), 150.0);
    stored.insert(QStringLiteral("speed_x_max"), 33.0);

    panel->setPresets(QJsonArray{ stored }, 4);
    QCOMPARE(changed.count(), 0);
    panel->setPresets(QJsonArray{ stored }, 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toJsonArray(), QJsonArray{ stored });
    QCOMPARE(changed.at(0).at(1).toInt(), 5);

    panel->applyPresetAt(0);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "posXmaxSpin")->value(), 150.0);
    QCOMPARE(child<QDoubleSpinBox>(*panel, "spdXmaxSpin")->value(), 33.0);
}

// Param 1 is the X of vertex 1 (X max), param 3 the X of vertex 3 (X min), param 8 the Y of vertex
// 0 (Y min) and param 10 the Y of vertex 2 (Y max). In each case the error must land on that
// bound's label.
void TestSetPolygonWidget::failedCornerWriteShowsOnItsBound_data()
{
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("label");

    // The second write of each bound, the one the bound's control does not show, fails.
    QTest::newRow("X of vertex 1") << 1 << "posXmaxResultLabel";
    QTest::newRow("X of vertex 3") << 3 << "posXminResultLabel";
    QTest::newRow("Y of vertex 0") << 8 << "posYminResultLabel";
    QTest::newRow("Y of vertex 2") << 10 << "posYmaxResultLabel";
    // The first write fails, the second one of the same bound is taken afterwards.
    QTest::newRow("X of vertex 0") << 0 << "posXminResultLabel";
}

// Wires panel 3 to a real client, has the radar refuse every write of one coordinate, and runs
// Set. The refused write shows as an error on its bound while the reinit still goes out, and no
// read-back follows.
void TestSetPolygonWidget::failedCornerWriteShowsOnItsBound()
{
    QFETCH(int, param);
    QFETCH(QString, label);
    constexpr int kId = 3;

    RadarBench bench;
    QVERIFY(bench.start());
    auto panel = makePanel(kId);
    QVERIFY(bench.wire(panel.get()));
    makeWorking(panel.get());
    // The responder refuses this one point number for the whole test, so every retry is refused
    // too.
    bench.radar.setAckCode(kActionPoint, pointNumber(kId, param), kRejected);
    // Count of commands already recorded, so the count below covers only this Set.
    const int sent = bench.radar.commands.size();

    panel->on_setPolygonButton_clicked();
    // The panel disables itself as soon as Set queues commands.
    QVERIFY(!panel->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(bench.radar.hasReceived(kSetInt, kActionBasic, kNumberReinit)
                                     && RadarBench::settled(panel.get()),
                             kWaitMs);

    // The refused write reached the radar exactly kAttempts times before the panel gave up.
    QCOMPARE(bench.radar.countOf(kSetFixed, kActionPoint, pointNumber(kId, param), sent),
             kAttempts);
    QCOMPARE(labelState(*panel, qPrintable(label)), int(ParLabelState::ErrorOccurred));
    for (const char *name : { "posXminResultLabel", "posXmaxResultLabel", "posYminResultLabel",
                              "posYmaxResultLabel", "spdXminResultLabel", "handlingResultLabel" }) {
        // The other writes were acknowledged, so their labels show the command was taken, not a
        // value read back.
        if (label != QLatin1String(name))
            QCOMPARE(labelState(*panel, name), int(ParLabelState::CommandReceived));
    }
    QCOMPARE(child<CmdStateLabel>(*panel, "reinitPolygonsResultLabel")->state(),
             int(CmdLabelState::CommandReceived));
    // Nothing is read back over the failure, which keeps showing.
    QVERIFY(!bench.radar.hasReceived(kGetFixed, kActionPoint, pointNumber(kId, 0)));
    // Gives any late reply or timer time to overwrite the label before checking the error is still
    // shown.
    QTest::qWait(50);
    QCOMPARE(labelState(*panel, qPrintable(label)), int(ParLabelState::ErrorOccurred));
}

// With keepsSetValues, the responder answers each get with the last value set. After a Set that
// succeeds, the panel reads every value back once the reinit has gone out, then shows what the
// radar holds.
void TestSetPolygonWidget::setIsReadBack()
{
    constexpr int kId = 3;
    RadarBench bench;
    QVERIFY(bench.start());
    bench.radar.keepsSetValues = true;
    auto panel = makePanel(kId);
    QVERIFY(bench.wire(panel.get()));
    makeWorking(panel.get());
    child<QDoubleSpinBox>(*panel, "posXminSpin")->setValue(12);
    child<QDoubleSpinBox>(*panel, "posXmaxSpin")->setValue(80);
    child<QDoubleSpinBox>(*panel, "posYminSpin")->setValue(-2);
    child<QDoubleSpinBox>(*panel, "posYmaxSpin")->setValue(3.5);
    child<QDoubleSpinBox>(*panel, "spdXmaxSpin")->setValue(60);
    child<AdvancedComboBox>(*panel, "directionXCombo")->setCurrentIndexByData(2);
    child<QSpinBox>(*panel, "prioritySpin")->setValue(7);
    child<QSpinBox>(*panel, "handlingSpin")->setValue(0x85);
    const QJsonObject shown = panel->currentPreset();
    // Watches the client, not the panel, so every point reply sent to the panel during the
    // read-back is counted.
    QSignalSpy points(&bench.client, SIGNAL(polygonPointParam(uchar,uchar,double)));
    const int sent = bench.radar.commands.size();

    panel->on_setPolygonButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(labelState(*panel, "handlingResultLabel")
                                             == ParLabelState::ReceivedFromRadar
                                     && RadarBench::settled(panel.get()),
                             kWaitMs);

    // Once the set, its reinit included, is done, every value of the set is asked again.
    const int reinit = bench.radar.indexOf(kSetInt, kActionBasic, kNumberReinit, sent);
    QVERIFY(reinit > sent);
    for (int param : { 0, 8, 2, 10, 1, 9, 3, 11 })
        QVERIFY(bench.radar.indexOf(kGetFixed, kActionPoint, pointNumber(kId, param), reinit) > 0);
    for (int param : { 2, 3, 4, 5 })
        QVERIFY(bench.radar.indexOf(kGetFixed, kActionBasic, basicNumber(kId, param), reinit) > 0);
    for (int param : { 0, 6, 7, 1 })
        QVERIFY(bench.radar.indexOf(kGetInt, kActionBasic, basicNumber(kId, param), reinit) > 0);
    QVERIFY(bench.radar.indexOf(kGetInt, kActionExtra, extraNumber(kId, 0), reinit) > 0);
    // The first get of point 0 after the Set is the one after the reinit, so no read-back started
    // early.
    QCOMPARE(bench.radar.indexOf(kGetFixed, kActionPoint, pointNumber(kId, 0), sent),
             bench.radar.indexOf(kGetFixed, kActionPoint, pointNumber(kId, 0), reinit));

    // The panel shows what the radar holds, and the displays got its rectangle.
    QCOMPARE(panel->currentPreset(), shown);
    for (const char *name : { "pointCountResultLabel", "posXminResultLabel", "posXmaxResultLabel",
                              "posYminResultLabel", "posYmaxResultLabel", "spdXminResultLabel",
                              "spdXmaxResultLabel", "spdYminResultLabel", "spdYmaxResultLabel",
                              "directionXResultLabel", "directionYResultLabel",
                              "priorityResultLabel", "handlingResultLabel" })
        QCOMPARE(labelState(*panel, name), int(ParLabelState::ReceivedFromRadar));
    QMap<int, double> vertices;
    for (const QList<QVariant> &args : points) {
        QCOMPARE(args.at(0).toInt(), kId);
        vertices.insert(args.at(1).toInt(), args.at(2).toDouble());
    }
    // All eight corners of the rectangle X 12..80, Y -2..3.5 came back, one reply each: params 0
    // and 3 hold X 12, params 1 and 2 hold X 80, params 8 and 9 hold Y -2, and params 10 and 11
    // hold Y 3.5.
    const QMap<int, double> rectangle{ { 0, 12 },  { 1, 80 }, { 2, 80 },   { 3, 12 },
                                       { 8, -2 }, { 9, -2 }, { 10, 3.5 }, { 11, 3.5 } };
    QCOMPARE(vertices, rectangle);
    QCOMPARE(points.count(), 8);
}

// Get on a wired panel where the radar answers some values no control can hold. Those show an
// error, and the rest are received. The panel still finishes, with no data wait left running.
void TestSetPolygonWidget::replyThePanelCannotHold()
{
    constexpr int kId = 3;
    RadarBench bench;
    QVERIFY(bench.start());
    auto panel = makePanel(kId);
    QVERIFY(bench.wire(panel.get()));
    makeWorking(panel.get());
    // Every coordinate answers 5000000, which fits each position range.
    for (int param : { 0, 8, 2, 10, 1, 9, 3, 11 })
        bench.radar.setAnswer(kActionPoint, pointNumber(kId, param), 5000000);
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 0), 4);
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 1), 3);
    // Answers for the speeds are scaled by a million: 2500000 shows as 2.5, as checked below.
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 2), 2500000);
    // 150 m/s: more than the control's 100.
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 3), 150000000);
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 4), 500000);
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 5), 20000000);
    // A direction code that has no item, and one that has.
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 6), 9);
    bench.radar.setAnswer(kActionBasic, basicNumber(kId, 7), 2);
    bench.radar.setAnswer(kActionExtra, extraNumber(kId, 0), 0x85);
    auto *directionX = child<AdvancedComboBox>(*panel, "directionXCombo");
    // Starts direction X on item 1, so the test can see that the answer 9 does not move it.
    directionX->setCurrentIndexByData(1);

    panel->on_getPolygonButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(labelState(*panel, "handlingResultLabel")
                                             == ParLabelState::ReceivedFromRadar
                                     && RadarBench::settled(panel.get()),
                             kWaitMs);

    QCOMPARE(directionX->currentData().toInt(), 1);
    QCOMPARE(labelState(*panel, "directionXResultLabel"), int(ParLabelState::ErrorOccurred));
    QCOMPARE(child<AdvancedComboBox>(*panel, "directionYCombo")->currentData().toInt(), 2);
    QCOMPARE(labelState(*panel, "directionYResultLabel"), int(ParLabelState::ReceivedFromRadar));
    QCOMPARE(child<QDoubleSpinBox>(*panel, "spdXmaxSpin")->value(), 100.0);
    QCOMPARE(labelState(*panel, "spdXmaxResultLabel"), int(ParLabelState::ErrorOccurred));
    QCOMPARE(child<QDoubleSpinBox>(*panel, "spdXminSpin")->value(), 2.5);
    QCOMPARE(labelState(*panel, "spdXminResultLabel"), int(ParLabelState::ReceivedFromRadar));
    // Both vertices of every bound were answered.
    for (const char *name : { "posXminResultLabel", "posXmaxResultLabel", "posYminResultLabel",
                              "posYmaxResultLabel" })
        QCOMPARE(labelState(*panel, name), int(ParLabelState::ReceivedFromRadar));
    // Every get was answered, so the parameter handler's data timer is stopped, even though two
    // answers were not shown.
    QVERIFY(!panel->parHandler()->dataTimer()->isActive());
}

// The Global panel is given a handling byte with bits it does not show and an averaging method
// with no item. A later Set keeps those hidden bits, with the operator's tracking mode, and writes
// the combo's own method.
void TestSetPolygonWidget::globalHandlingKeepsTheBitsItDoesNotShow()
{
    constexpr int kGlobal = SetPolygonWidget::kGlobalId;
    RadarBench bench;
    QVERIFY(bench.start());
    auto panel = makePanel(kGlobal);
    QVERIFY(bench.wire(panel.get()));
    makeWorking(panel.get());
    // 0x85: tracking mode 1 in the low bits, plus bits 2 and 7, which Global does not show.
    bench.radar.setAnswer(kActionExtra, extraNumber(kGlobal, 0), 0x85);
    // An averaging method that has no item.
    bench.radar.setAnswer(kActionExtra, extraNumber(kGlobal, 8), 7);
    bench.radar.setAnswer(kActionExtra, extraNumber(kGlobal, 9), 40);
    auto *method = child<AdvancedComboBox>(*panel, "statsAvgMethodCombo");
    // Started on method 2, so the unshowable answer 7 can be seen to leave it there.
    method->setCurrentIndexByData(2);

    panel->on_getPolygonButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(labelState(*panel, "statsSampleSizeResultLabel")
                                             == ParLabelState::ReceivedFromRadar
                                     && RadarBench::settled(panel.get()),
                             kWaitMs);
    auto *tracking = child<AdvancedComboBox>(*panel, "trackingModeCombo");
    QCOMPARE(tracking->currentData().toInt(), 1);
    QCOMPARE(child<QSpinBox>(*panel, "handlingSpin")->value(), 1);
    QCOMPARE(labelState(*panel, "handlingResultLabel"), int(ParLabelState::ReceivedFromRadar));
    QCOMPARE(method->currentData().toInt(), 2);
    QCOMPARE(labelState(*panel, "statsAvgMethodResultLabel"), int(ParLabelState::ErrorOccurred));

    // Set writes the byte back as the radar reported it, with the operator's tracking mode.
    tracking->setCurrentIndex(tracking->findData(3));
    const int sent = bench.radar.commands.size();
    panel->on_setPolygonButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(bench.radar.hasReceived(kSetInt, kActionBasic, kNumberReinit)
                                     && RadarBench::settled(panel.get()),
                             kWaitMs);
    const int handling = bench.radar.indexOf(kSetInt, kActionExtra, extraNumber(kGlobal, 0), sent);
    QVERIFY(handling >= sent);
    QCOMPARE(bench.radar.commands.at(handling).value, 0x87);
    // The averaging method is written as the combo's 2, not the 7 the radar reported.
    const int averaging = bench.radar.indexOf(kSetInt, kActionExtra, extraNumber(kGlobal, 8), sent);
    QVERIFY(averaging >= sent);
    QCOMPARE(bench.radar.commands.at(averaging).value, 2);
}

QTEST_MAIN(TestSetPolygonWidget)
#include "tst_setpolygonwidget.moc"
