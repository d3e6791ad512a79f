// The free parameter command window: its form, the commands its buttons
// send, the lines it lists for the states and the value of the command sent
// last (fed directly and through the real client and the stand-in server),
// when it clears and bounds the list, and values at the limits of int.

#include "modalanswerer.h"
#include "sendfreecommandwidget.h"

#include "backlightedgroupbox.h"
#include "connectwarnings.h"
#include "fakeradarserver.h"
#include "ivexor17client.h"
#include "radarframes.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

// Checks the free parameter command window: its form, what its three buttons emit, and the results
// lines it adds for the states and returned value of the command it sent last. States are matched
// by an int key packed from type, action and number, and values by those three bytes, so earlier
// or foreign commands leave the list alone. Most tests call the slots directly; ClientFixture
// wires the real protocol client to a FakeRadarServer, so lines arrive asynchronously and are
// awaited with QTRY_COMPARE. Further tests cover hiding, closing, reopening, the list's length cap
// and typed values at the limits of int.
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// The key as the radar link folds it: unsigned arithmetic, then int.
int expectedKey(uchar type, uchar action, uchar number)
{
    // Action fills the top byte and number the next, then type times 4096 plus 2048; for type 2,
    // action 0, number 80 that gives 5242880 + 8192 + 2048 = 5253120. An action of 128 or more
    // sets bit 31, so type 2, action 200, number 246 gives 3371575296 unsigned, which becomes
    // -923392000 as an int.
    const quint32 key =
            (quint32(action) << 24) + (quint32(number) << 16) + quint32(type) * 4096u + 2048u;
    return int(key);
}

// Expected list lines are a label, a tab and the text, e.g. state("QUEUED") and value(-5) for the
// lines "STATE:\tQUEUED" and "VALUE:\t-5".
QString state(const QString &text)
{
    return QStringLiteral("STATE:\t") + text;
}

QString value(int v)
{
    return QStringLiteral("VALUE:\t") + QString::number(v);
}

struct Fixture
{
    // The window is shown at once because a hidden window ignores states and values
    // (hiddenWindowIgnoresEverything); the spy records each freeCommand emission.
    Fixture()
        : spy(&window, &SendFreeCommandWidget::freeCommand)
    {
        window.show();
    }

    template <typename T> T *child(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // Combo index 1 is Fixed and 0 is Int, as form() checks; the three spin boxes take action,
    // number and value as given.
    void compose(bool fixed, int action, int number, int paramValue)
    {
        child<QComboBox>("paramTypeCombo")->setCurrentIndex(fixed ? 1 : 0);
        child<QSpinBox>("actionSpin")->setValue(action);
        child<QSpinBox>("paramNumberSpin")->setValue(number);
        child<QSpinBox>("paramValueSpin")->setValue(paramValue);
    }
    // Each pair is a command state and its error code, passed in list order under the same key.
    void feedStates(int key, const QList<QPair<int, int>> &states)
    {
        for (const auto &s : states)
            window.showCommandState(key, s.first, s.second);
    }

    SendFreeCommandWidget window;
    QSignalSpy spy;
};

// The real client of protocol T wired to a window as the main window wires
// them, connected to the stand-in server.
struct ClientFixture : Fixture
{
    // Returns false at the first failing step, so the test's QVERIFY stops before anything is
    // sent; success needs the client's connected() within 5 s and the server then counting exactly
    // one client.
    bool connectClient()
    {
        if (!server.listen())
            return false;
        QObject::connect(&window, SIGNAL(freeCommand(uchar, uchar, uchar, int)), &client,
                         SLOT(sendCmdFreeCommand(uchar, uchar, uchar, int)));
        QObject::connect(&client, SIGNAL(radarCommandStateChanged(int, int, int)), &window,
                         SLOT(showCommandState(int, int, int)));
        QObject::connect(&client, SIGNAL(freeCommandValue(uchar, uchar, uchar, int)), &window,
                         SLOT(showFreeCommandValue(uchar, uchar, uchar, int)));
        QSignalSpy connected(&client, SIGNAL(connected()));
        int error = 0;
        if (!client.connectToServer(server.url(), 1000, &error))
            return false;
        return connected.wait(5000)
                && QTest::qWaitFor([this]() { return server.clientCount() == 1; });
    }
    // Waits for the next command the client sends and reads it.
    RadarFrames::ParamCommand nextCommand()
    {
        // The spy exists before the wait starts, so a frame arriving during wait() is caught; with
        // no frame within 5 s a default ParamCommand is returned, and the tests check its valid
        // flag.
        QSignalSpy received(&server, &FakeRadarServer::binaryReceived);
        if (received.isEmpty() && !received.wait(5000))
            return {};
        return RadarFrames::readParamCommand(received.constFirst().constFirst().toByteArray());
    }

    FakeRadarServer server;
    Vexor17SerialTkvProtocolClient client;
};

} // namespace

class tst_SendFreeCommandWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void form();
    void buttonsChooseType_data();
    void buttonsChooseType();
    void commandKeys_data();
    void commandKeys();
    void stateLines_data();
    void stateLines();
    void answeredGetThroughClient_data();
    void answeredGetThroughClient();
    void busyRadarThroughClient();
    void noConnectionThroughClient_data();
    void noConnectionThroughClient();
    void laterCommandReplacesEarlier();
    void setHasNoValueLine();
    void replyMustMatchSentType();
    void hiddenWindowIgnoresEverything();
    void radarStateClosesWindow_data();
    void radarStateClosesWindow();
    void openingClearsRestoringKeeps();
    void resultsAreBounded();
    void typedValuesAtIntLimits_data();
    void typedValuesAtIntLimits();
    void unfinishedValueIsRefused();
};

void tst_SendFreeCommandWidget::initTestCase()
{
    ConnectWarnings::install();
}

// Runs after every test function, so warnings recorded during one test fail that test alone.
void tst_SendFreeCommandWidget::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_SendFreeCommandWidget::form()
{
    // Standalone, the window has 8-pixel margins; embedded in a parent widget (end of this test)
    // they drop to 0.
    SendFreeCommandWidget window;
    QCOMPARE(window.objectName(), QStringLiteral("SendFreeCommandWidget"));
    QCOMPARE(window.size(), QSize(480, 480));
    QCOMPARE(window.minimumSize(), QSize(320, 320));
    QCOMPARE(window.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
    auto *sending = window.findChild<BacklightedGroupBox *>(QStringLiteral("sendingBox"));
    QVERIFY(sending);
    QCOMPARE(sending->title(), QStringLiteral(" Sending   "));
    QCOMPARE(window.findChild<QGroupBox *>(QStringLiteral("resultsBox"))->title(),
             QStringLiteral(" Results   "));

    auto *combo = window.findChild<QComboBox *>(QStringLiteral("paramTypeCombo"));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Int"));
    QCOMPARE(combo->itemData(0).toInt(), 0);
    QCOMPARE(combo->itemText(1), QStringLiteral("Fixed"));
    QCOMPARE(combo->itemData(1).toInt(), 1);
    QCOMPARE(combo->currentIndex(), 0);
    // Action and number are bytes, 0 to 255, while the value spans all of int; none wrap, so
    // stepping stops at each limit.
    const struct
    {
        const char *name;
        int min;
        int max;
    } spins[] = { { "actionSpin", 0, 255 },
                  { "paramNumberSpin", 0, 255 },
                  { "paramValueSpin", kIntMin, kIntMax } };
    for (const auto &s : spins) {
        auto *spin = window.findChild<QSpinBox *>(QLatin1String(s.name));
        QVERIFY2(spin, s.name);
        QCOMPARE(spin->minimum(), s.min);
        QCOMPARE(spin->maximum(), s.max);
        QCOMPARE(spin->value(), 0);
        QVERIFY(!spin->wrapping());
    }
    auto *list = window.findChild<QListWidget *>(QStringLiteral("resultsList"));
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    QStringList chain;
    // Walks the focus chain from the combo, keeping tab-focusable widgets and skipping internal
    // children whose names start with qt_, until eight names are collected; the list fixes tab
    // order from the type through the buttons to the results.
    for (QWidget *w = combo; chain.size() < 8; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().startsWith(QLatin1String("qt_")))
            chain.append(w->objectName());
    }
    QCOMPARE(chain,
             (QStringList{ "paramTypeCombo", "actionSpin", "paramNumberSpin", "paramValueSpin",
                           "getValueButton", "setValueButton", "setAndGetValueButton",
                           "resultsList" }));

    QWidget parent;
    SendFreeCommandWidget embedded(&parent);
    QCOMPARE(embedded.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

void tst_SendFreeCommandWidget::buttonsChooseType_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("type");

    // The button picks the base type (set 0, get 2, set-and-get 4) and Fixed adds one, e.g.
    // set-and-get with Fixed is 4 + 1 = 5.
    QTest::newRow("get int") << "getValueButton" << false << 2;
    QTest::newRow("get fixed") << "getValueButton" << true << 3;
    QTest::newRow("set int") << "setValueButton" << false << 0;
    QTest::newRow("set fixed") << "setValueButton" << true << 1;
    QTest::newRow("set and get int") << "setAndGetValueButton" << false << 4;
    QTest::newRow("set and get fixed") << "setAndGetValueButton" << true << 5;
}

void tst_SendFreeCommandWidget::buttonsChooseType()
{
    QFETCH(QString, button);
    QFETCH(bool, fixed);
    QFETCH(int, type);

    Fixture f;
    // With "Fixed" the value is the parameter times 10^6 and goes unconverted.
    f.compose(fixed, 65, 36, 1500000);
    QTest::mouseClick(f.window.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(f.spy.count(), 1);
    const QList<QVariant> args = f.spy.constFirst();
    QCOMPARE(args.at(0).value<uchar>(), uchar(type));
    QCOMPARE(args.at(1).value<uchar>(), uchar(65));
    QCOMPARE(args.at(2).value<uchar>(), uchar(36));
    // The value goes with every type, the gets included.
    QCOMPARE(args.at(3).toInt(), 1500000);
    // The window keeps the type and key of what it sent; later states and replies are compared
    // with them.
    QCOMPARE(int(f.window.sentParamType()), type);
    QCOMPARE(f.window.sentCommandKey(), expectedKey(uchar(type), 65, 36));
}

void tst_SendFreeCommandWidget::commandKeys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("number");

    // Rows sit on both sides of 128, where the key turns negative, and at both ends of the byte
    // range; the types include every button and both Int and Fixed.
    QTest::newRow("action 0") << 2 << 0 << 80;
    QTest::newRow("action 127") << 0 << 127 << 255;
    QTest::newRow("action 128") << 4 << 128 << 0;
    QTest::newRow("action 200") << 2 << 200 << 246;
    QTest::newRow("action 254") << 3 << 254 << 8;
    QTest::newRow("action 255") << 5 << 255 << 255;
}

void tst_SendFreeCommandWidget::commandKeys()
{
    QFETCH(int, type);
    QFETCH(int, action);
    QFETCH(int, number);

    Fixture f;
    // Odd types are Fixed; a type below 2 needs the set button, below 4 the get button, otherwise
    // set-and-get, so the emitted type equals the row's type.
    f.compose(type % 2 == 1, action, number, 0);
    const char *button = type < 2 ? "setValueButton"
            : type < 4            ? "getValueButton"
                                  : "setAndGetValueButton";
    f.click(button);
    QCOMPARE(int(f.window.sentParamType()), type);
    QCOMPARE(int(f.window.sentAction()), action);
    QCOMPARE(int(f.window.sentParamNumber()), number);
    const int key = expectedKey(uchar(type), uchar(action), uchar(number));
    QCOMPARE(f.window.sentCommandKey(), key);
    // The window's key and the client's freeCommandNumber must agree for the same three bytes.
    QCOMPARE(f.window.sentCommandKey(),
             IVexor17Client::freeCommandNumber(uchar(type), uchar(action), uchar(number)));
    QCOMPARE(f.window.sentCommandKey() < 0, action >= 128);

    // States and replies under that key are listed.
    f.window.showCommandState(key, IVexor17Client::CommandQueued, 0);
    f.window.showFreeCommandValue(uchar(type), uchar(action), uchar(number), -5);
    QCOMPARE(f.window.resultLines(), (QStringList{ state("QUEUED"), value(-5) }));
}

void tst_SendFreeCommandWidget::stateLines_data()
{
    using States = QList<QPair<int, int>>;
    QTest::addColumn<States>("states");
    QTest::addColumn<QStringList>("lines");

    const int queued = IVexor17Client::CommandQueued;
    const int progress = IVexor17Client::CommandInProgress;
    const int done = IVexor17Client::CommandDone;
    const int failed = IVexor17Client::CommandFailed;
    const int cancelled = IVexor17Client::CommandCancelled;
    const int timeout = IVexor17Client::ErrorTimedOut;
    const int busy = IVexor17Client::ErrorBusy;

    // Each state gives one line: Queued gives QUEUED, InProgress without error SENT, InProgress
    // with an error ERROR and the code, Done RECEIVED, Failed FAILED and the code; Cancelled and
    // an unknown state give empty text.
    QTest::newRow("answered") << States{ { queued, 0 }, { progress, 0 }, { done, 0 } }
                              << QStringList{ state("QUEUED"), state("SENT"), state("RECEIVED") };
    States silent{ { queued, 0 }, { progress, 0 } };
    QStringList silentLines{ state("QUEUED"), state("SENT") };
    // Four retries after the first send, each an ERROR then a fresh SENT, before the final
    // failure: 2 + 8 + 1 = 11 lines.
    for (int attempt = 1; attempt < 5; ++attempt) {
        silent << qMakePair(progress, timeout) << qMakePair(progress, 0);
        silentLines << state("ERROR (-7)") << state("SENT");
    }
    silent << qMakePair(failed, timeout);
    silentLines << state("FAILED (-7)");
    QTest::newRow("silent radar") << silent << silentLines;
    QTest::newRow("busy radar") << States{ { queued, 0 },
                                           { progress, 0 },
                                           { progress, busy },
                                           { progress, 0 },
                                           { done, 0 } }
                                << QStringList{ state("QUEUED"), state("SENT"),
                                                state("ERROR (255)"), state("SENT"),
                                                state("RECEIVED") };
    QTest::newRow("rejected") << States{ { failed, 17 } } << QStringList{ state("FAILED (17)") };
    QTest::newRow("cancelled") << States{ { queued, 0 }, { cancelled, busy } }
                               << QStringList{ state("QUEUED"), state("") };
    QTest::newRow("unknown state") << States{ { 9, 3 } } << QStringList{ state("") };
}

void tst_SendFreeCommandWidget::stateLines()
{
    using States = QList<QPair<int, int>>;
    QFETCH(States, states);
    QFETCH(QStringList, lines);

    Fixture f;
    // A get with action 0 and number 80 gives a positive key, under which the row's states are
    // then fed.
    f.compose(false, 0, 80, 0);
    f.click("getValueButton");
    f.feedStates(f.window.sentCommandKey(), states);
    QCOMPARE(f.window.resultLines(), lines);
    auto *list = f.child<QListWidget>("resultsList");
    // The last line stays current, so the newest entry is the selected one.
    QCOMPARE(list->currentRow(), list->count() - 1);
}

void tst_SendFreeCommandWidget::answeredGetThroughClient_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("sentValue");
    QTest::addColumn<int>("answer");

    // The value sent with set-and-get and the answer both pass unchanged at either end of int,
    // with actions on both sides of 128.
    QTest::newRow("action 0") << 0 << 7 << 123;
    QTest::newRow("action 200, int minimum") << 200 << kIntMin << kIntMin;
    QTest::newRow("action 255, int maximum") << 255 << kIntMax << kIntMax;
}

void tst_SendFreeCommandWidget::answeredGetThroughClient()
{
    QFETCH(int, action);
    QFETCH(int, sentValue);
    QFETCH(int, answer);

    ClientFixture f;
    QVERIFY(f.connectClient());
    f.compose(false, action, 80, sentValue);
    f.click("setAndGetValueButton");

    const RadarFrames::ParamCommand sent = f.nextCommand();
    QVERIFY(sent.valid);
    // Type 4 is set-and-get with Int.
    QCOMPARE(int(sent.type), 4);
    QCOMPARE(int(sent.action), action);
    QCOMPARE(int(sent.number), 80);
    QCOMPARE(sent.value, sentValue);

    // An acknowledgement with code 0 and the reply in one frame; the window lists RECEIVED and
    // then the answered value after QUEUED and SENT.
    f.server.sendBinary(RadarFrames::ackRecord(0)
                        + RadarFrames::paramReply(4, uchar(action), 80, answer));
    const QStringList expected{ state("QUEUED"), state("SENT"), state("RECEIVED"), value(answer) };
    QTRY_COMPARE(f.window.resultLines(), expected);
}

void tst_SendFreeCommandWidget::busyRadarThroughClient()
{
    ClientFixture f;
    QVERIFY(f.connectClient());
    f.compose(false, 148, 4, 0);
    f.click("getValueButton");
    QVERIFY(f.nextCommand().valid);

    // Busy: the client sends the same command again 100 ms later.
    QSignalSpy resent(&f.server, &FakeRadarServer::binaryReceived);
    // Code 255 gives the same ERROR (255) line as ErrorBusy in the busy row of stateLines.
    f.server.sendBinary(RadarFrames::ackRecord(255));
    // Waiting for the resent frame first makes the acknowledgement below answer the second send.
    QVERIFY(resent.wait(5000));
    f.server.sendBinary(RadarFrames::ackRecord(0) + RadarFrames::paramReply(2, 148, 4, 100));
    QTRY_COMPARE(f.window.resultLines(),
                 (QStringList{ state("QUEUED"), state("SENT"), state("ERROR (255)"), state("SENT"),
                               state("RECEIVED"), value(100) }));
}

void tst_SendFreeCommandWidget::noConnectionThroughClient_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("action below 128") << 5;
    QTest::newRow("action 128 or above") << 201;
}

void tst_SendFreeCommandWidget::noConnectionThroughClient()
{
    QFETCH(int, action);

    // Never connected: every attempt fails at once with -3, 100 ms apart.
    Fixture f;
    // Only freeCommand and the state signal are wired; no value line can appear since no reply
    // comes.
    Vexor17SerialTkvProtocolClient client;
    QVERIFY(connect(&f.window, SIGNAL(freeCommand(uchar, uchar, uchar, int)), &client,
                    SLOT(sendCmdFreeCommand(uchar, uchar, uchar, int))));
    QVERIFY(connect(&client, SIGNAL(radarCommandStateChanged(int, int, int)), &f.window,
                    SLOT(showCommandState(int, int, int))));
    f.compose(false, action, 3, 0);
    f.click("getValueButton");
    QStringList expected{ state("QUEUED") };
    // After QUEUED come four ERROR lines and one FAILED, six in all, with no SENT line between
    // them.
    for (int attempt = 1; attempt < 5; ++attempt)
        expected << state("ERROR (-3)");
    expected << state("FAILED (-3)");
    QTRY_COMPARE(f.window.resultLines(), expected);
}

void tst_SendFreeCommandWidget::laterCommandReplacesEarlier()
{
    Fixture f;
    f.compose(false, 10, 1, 0);
    f.click("getValueButton");
    const int firstKey = f.window.sentCommandKey();
    f.window.showCommandState(firstKey, IVexor17Client::CommandQueued, 0);

    // A different number changes the key: the click clears the list, and later states of the old
    // key and replies for number 1 are dropped.
    f.compose(false, 10, 2, 0);
    f.click("getValueButton");
    QVERIFY(f.window.resultLines().isEmpty());
    f.window.showCommandState(firstKey, IVexor17Client::CommandInProgress, 0);
    f.window.showFreeCommandValue(2, 10, 1, 4);
    QVERIFY(f.window.resultLines().isEmpty());

    // The same type, action and number again: its states match.
    f.click("getValueButton");
    // The list was already empty, so it holds only this command's lines.
    f.window.showCommandState(f.window.sentCommandKey(), IVexor17Client::CommandDone, 0);
    f.window.showFreeCommandValue(2, 10, 2, 4);
    QCOMPARE(f.window.resultLines(), (QStringList{ state("RECEIVED"), value(4) }));
}

void tst_SendFreeCommandWidget::setHasNoValueLine()
{
    Fixture f;
    f.compose(false, 148, 4, 120);
    f.click("setValueButton");
    const int key = f.window.sentCommandKey();
    f.feedStates(key,
                 { { IVexor17Client::CommandQueued, 0 },
                   { IVexor17Client::CommandInProgress, 0 },
                   { IVexor17Client::CommandDone, 0 } });
    // A reply to someone's get of the same parameter carries another type.
    f.window.showFreeCommandValue(2, 148, 4, 120);
    // A set of type 0 expects no value, so the reply of type 2 adds nothing and only the three
    // state lines remain.
    QCOMPARE(f.window.resultLines(),
             (QStringList{ state("QUEUED"), state("SENT"), state("RECEIVED") }));
}

void tst_SendFreeCommandWidget::replyMustMatchSentType()
{
    Fixture f;
    // Fixed set-and-get is type 5; replies of type 3 (a Fixed get) and 4 (an Int set-and-get)
    // carry the same action and number but are not listed.
    f.compose(true, 71, 9, 2500000);
    f.click("setAndGetValueButton");
    f.window.showFreeCommandValue(3, 71, 9, 2500000);
    f.window.showFreeCommandValue(4, 71, 9, 2500000);
    QVERIFY(f.window.resultLines().isEmpty());
    f.window.showFreeCommandValue(5, 71, 9, 2500000);
    QCOMPARE(f.window.resultLines(), QStringList{ value(2500000) });
}

void tst_SendFreeCommandWidget::hiddenWindowIgnoresEverything()
{
    Fixture f;
    f.click("getValueButton");
    const int key = f.window.sentCommandKey();
    // Hidden, the window drops states, values and even the not-ready radar state that would
    // otherwise close it.
    f.window.hide();
    f.window.showCommandState(key, IVexor17Client::CommandDone, 0);
    f.window.showFreeCommandValue(2, 0, 0, 1);
    f.window.showRadarState(IVexor17Client::RadarNoMessages);
    QVERIFY(f.window.resultLines().isEmpty());

    // Shown again, it still recognises late states of the stored command.
    f.window.show();
    // The program's show() empties the list (openingClearsRestoringKeeps) but keeps the stored
    // key, so the late Done is listed alone.
    f.window.showCommandState(key, IVexor17Client::CommandDone, 0);
    QCOMPARE(f.window.resultLines(), QStringList{ state("RECEIVED") });
}

void tst_SendFreeCommandWidget::radarStateClosesWindow_data()
{
    QTest::addColumn<int>("radarState");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("wrong messages") << int(IVexor17Client::RadarWrongMessages) << false;
    QTest::newRow("no messages") << int(IVexor17Client::RadarNoMessages) << false;
    QTest::newRow("busy") << int(IVexor17Client::RadarBusy) << true;
    QTest::newRow("working") << int(IVexor17Client::RadarWorking) << true;
}

void tst_SendFreeCommandWidget::radarStateClosesWindow()
{
    QFETCH(int, radarState);
    QFETCH(bool, staysOpen);

    Fixture f;
    // Wrong or no messages close the window and emit aboutToClose once; Busy and Working leave it
    // open.
    QSignalSpy closing(&f.window, &StandaloneWidget::aboutToClose);
    f.window.showRadarState(radarState);
    QCOMPARE(f.window.isVisible(), staysOpen);
    QCOMPARE(closing.count(), staysOpen ? 0 : 1);
}

void tst_SendFreeCommandWidget::openingClearsRestoringKeeps()
{
    Fixture f;
    f.click("getValueButton");
    f.window.showCommandState(f.window.sentCommandKey(), IVexor17Client::CommandQueued, 0);
    QCOMPARE(f.window.resultLines().size(), 1);

    // Restored from the task bar: the window system's show event.
    QShowEvent restored;
    // setSpontaneous marks the event as coming from the window system; delivering it straight
    // through event() keeps that flag, as the next check confirms.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    static_cast<QObject &>(f.window).event(&restored);
    QVERIFY(restored.spontaneous());
    QCOMPARE(f.window.resultLines(), QStringList{ state("QUEUED") });

    // Opened again by the program: the list starts empty.
    f.window.hide();
    f.window.show();
    QVERIFY(f.window.resultLines().isEmpty());
}

void tst_SendFreeCommandWidget::resultsAreBounded()
{
    Fixture f;
    f.click("getValueButton");
    const int key = f.window.sentCommandKey();
    // 500 lines more than the cap, each an InProgress error with codes 1 to kLines, so the 500
    // oldest must go: the first line kept has code kLines - kMaxResultLines + 1 = 501 and the last
    // has kLines.
    constexpr int kLines = SendFreeCommandWidget::kMaxResultLines + 500;
    for (int i = 0; i < kLines; ++i)
        f.window.showCommandState(key, IVexor17Client::CommandInProgress, i + 1);
    const QStringList lines = f.window.resultLines();
    QCOMPARE(lines.size(), SendFreeCommandWidget::kMaxResultLines);
    QCOMPARE(lines.constFirst(),
             state(QStringLiteral("ERROR (%1)").arg(kLines - lines.size() + 1)));
    QCOMPARE(lines.constLast(), state(QStringLiteral("ERROR (%1)").arg(kLines)));
    auto *list = f.child<QListWidget>("resultsList");
    // After trimming, the current row is still the newest line.
    QCOMPARE(list->currentRow(), list->count() - 1);
}

void tst_SendFreeCommandWidget::typedValuesAtIntLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sent");

    // Keys go one at a time into the spin box's line edit, so each digit passes the validator
    // separately.
    QTest::newRow("maximum") << "2147483647" << kIntMax;
    QTest::newRow("minimum") << "-2147483648" << kIntMin;
    // The key that would leave the range is refused; nothing wraps.
    QTest::newRow("one above maximum") << "2147483648" << 214748364;
    // -214748364 followed by 9 would be -2147483649, below the minimum, so the 9 is refused.
    QTest::newRow("one below minimum") << "-2147483649" << -214748364;
    // Ten nines, 9999999999, already exceed 2147483647, so the tenth and eleventh keys are both
    // refused, leaving 999999999.
    QTest::newRow("eleven digits") << "99999999999" << 999999999;
}

void tst_SendFreeCommandWidget::typedValuesAtIntLimits()
{
    QFETCH(QString, typed);
    QFETCH(int, sent);

    Fixture f;
    auto *spin = f.child<QSpinBox>("paramValueSpin");
    // The keys go to the spin box's own line edit; selectAll makes the typed text replace the
    // initial 0.
    auto *edit = spin->findChild<QLineEdit *>();
    QVERIFY(edit);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(edit, typed);
    // The click emits whatever the spin box holds after typing.
    f.click("setValueButton");
    QCOMPARE(f.spy.count(), 1);
    QCOMPARE(f.spy.constFirst().at(3).toInt(), sent);
    // What was sent is what the spin box holds.
    QCOMPARE(spin->value(), sent);
}

void tst_SendFreeCommandWidget::unfinishedValueIsRefused()
{
    Fixture f;
    f.compose(false, 1, 1, 55);
    auto *spin = f.child<QSpinBox>("paramValueSpin");
    auto *edit = spin->findChild<QLineEdit *>();
    spin->setFocus();
    spin->selectAll();
    // A lone minus sign is an unfinished text with no value yet.
    QTest::keyClicks(edit, QStringLiteral("-"));
    QCOMPARE(spin->text(), QStringLiteral("-"));

    // The answerer deals with the message box the click opens; the test reads from it how many
    // boxes were answered and the last one's text and format.
    MessageBoxAnswerer answerer;
    f.click("setValueButton");
    QCOMPARE(f.spy.count(), 0);
    QCOMPARE(answerer.answered(), 1);
    // The message names the field and quotes the lower end of its range, in plain text.
    QVERIFY(answerer.last().text.contains(QLatin1String("-2147483648")));
    QVERIFY(answerer.last().text.contains(QLatin1String("Value")));
    QCOMPARE(answerer.last().textFormat, Qt::PlainText);

    // Finished, the value goes.
    QTest::keyClicks(edit, QStringLiteral("9"));
    f.click("setValueButton");
    QCOMPARE(f.spy.count(), 1);
    QCOMPARE(f.spy.constFirst().at(3).toInt(), -9);
}

QTEST_MAIN(tst_SendFreeCommandWidget)
#include "tst_sendfreecommandwidget.moc"
