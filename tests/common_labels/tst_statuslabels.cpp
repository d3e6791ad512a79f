/*
 * Qt Test suite for the status-bar widgets: ping, connection, server state, protocol, radar state
 * and data recording, and for StatusLabelsFitter, which shares the status bar's width among three
 * StateLabels. Most tests call the widgets' slots directly in a chosen order and compare the
 * resulting text, active text colour and visibility. slotSignatures checks by meta object that
 * every slot exists with the exact signature a string-based connect would use. StatusWindow builds
 * a QMainWindow status bar the way the main window does, and the last two tests fill it with long
 * texts and check that the window keeps its width while the fitter elides the cut labels to equal
 * widths. ConnectWarnings is installed first; cleanup fails any test that recorded a warning.
 */
#include "connectwarnings.h"
#include "datarecordingwidget.h"
#include "radarstatewidget.h"
#include "serverconnectionwidget.h"
#include "serverpingwidget.h"
#include "serverprotocolwidget.h"
#include "serverstatewidget.h"
#include "statuslabelsfitter.h"

#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace {

// Expected colours; textColor compares only the Active WindowText entry.
const QColor kGreen(0, 191, 0);
const QColor kMagenta(191, 0, 191);
const QColor kRed(191, 0, 0);

QColor textColor(const QWidget &widget)
{
    return widget.palette().color(QPalette::Active, QPalette::WindowText);
}

// Calls one of the four connection slots by index.
template <typename Label> void showConnection(Label &label, int which)
{
    // Indices 0 to 2 pick a slot; 3 and any other value fall to showDisconnected.
    switch (which) {
    case 0: label.showConnecting(); break;
    case 1: label.showConnected(); break;
    case 2: label.showNotConnected(); break;
    default: label.showDisconnected(); break;
    }
}

// Shared data for the tests that run once per connection slot; the row values match the indices of
// showConnection.
void addConnectionRows()
{
    QTest::addColumn<int>("which");
    QTest::newRow("connecting") << 0;
    QTest::newRow("connected") << 1;
    QTest::newRow("not connected") << 2;
    QTest::newRow("disconnected") << 3;
}

// Radar state 2 shows '[Radar is working]' and server state 5 shows '[Working on COM3]' in the
// tests below.
constexpr int kRadarWorking = 2;
constexpr int kServerWorking = 5;
const QString kShortUrl = QStringLiteral("ws://r:1");
// The host repeats a 13-character piece 30 times, 390 characters in all, far wider than the 760 px
// window. kLongInfo likewise repeats its piece 12 times.
const QString kLongUrl =
        QStringLiteral("ws://%1:7578/radar").arg(QStringLiteral("radar-server.").repeated(30));
const QString kShortInfo = QStringLiteral("X");
const QString kLongInfo = QStringLiteral("TKV Vexor-17 hardware rev. 3.2 ").repeated(12);
// The window width that the long-text tests require the window to keep.
constexpr int kWindowWidth = 760;

// A window with the status bar of the main window: the ping label, which is
// not fitted, and the three fitted labels, as the main window makes them.
struct StatusWindow
{
    QMainWindow window;
    // Created without a parent; addPermanentWidget in the constructor puts each into the window's
    // status bar, which then owns it.
    ServerPingWidget *ping = new ServerPingWidget;
    ServerConnectionWidget *connection = new ServerConnectionWidget;
    ServerStateWidget *serverState = new ServerStateWidget;
    RadarStateWidget *radarState = new RadarStateWidget;

    StatusWindow()
    {
        QStatusBar *bar = window.statusBar();
        for (QWidget *label :
             std::initializer_list<QWidget *>{ ping, connection, serverState, radarState })
            bar->addPermanentWidget(label);
        // The ping label is not handed to the fitter, and the tests expect it always to be shown
        // whole.
        new StatusLabelsFitter(bar, { connection, serverState, radarState });
        window.resize(kWindowWidth, 200);
        // The latency makes the ping label visible so that it takes its room in the bar. Radar
        // state 2 lets the server state put hardware info into its working text.
        ping->showPingLatency(12);
        serverState->showRadarState(kRadarWorking);
        radarState->showRadarState(kRadarWorking);
    }

    void showTexts(const QString &url, const QString &info)
    {
        connection->setRadarServerUrl(url);
        // The URL appears only with the next connection slot, so showConnected must follow
        // setRadarServerUrl.
        connection->showConnected();
        serverState->showServerState(kServerWorking, QString(), QStringLiteral("COM3"));
        // After working state 5 on COM3 this yields '[info on COM3]', the text the tests compare.
        serverState->showRadarHardwareInfo(info);
    }
};

// A StateLabel is whole when nothing is elided and it is at least as wide as its size hint. Any
// other label, such as the ping, is judged by width alone.
bool showsWhole(const QLabel *label)
{
    const auto *fitted = qobject_cast<const StateLabel *>(label);
    return (!fitted || fitted->shownText() == fitted->text())
            && label->width() >= label->sizeHint().width();
}

// The fitted labels share alike: those cut are equally wide, and at least as
// wide as those shown whole.
bool sharedAlike(const QList<StateLabel *> &labels)
{
    int widestWhole = 0;
    int narrowestCut = QWIDGETSIZE_MAX;
    int widestCut = 0;
    for (const StateLabel *label : labels) {
        // Hidden labels take no room and are left out of the comparison.
        if (label->isHidden())
            continue;
        if (showsWhole(label)) {
            widestWhole = qMax(widestWhole, label->width());
        } else {
            narrowestCut = qMin(narrowestCut, label->width());
            widestCut = qMax(widestCut, label->width());
        }
    }
    // 1 px of slack allows for rounding when the width is shared. If nothing is cut, widestCut
    // stays 0 and the check passes. Example: cut widths 200 and 201 with a whole label of 150 give
    // 1 <= 1 and 200 >= 149, so the labels count as shared alike.
    return widestCut == 0 || (widestCut - narrowestCut <= 1 && narrowestCut >= widestWhole - 1);
}

void settleLayouts()
{
    // Repeated so that events posted while earlier ones are handled, such as further layout
    // requests, are processed too.
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

class tst_StatusLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void slotSignatures_data();
    void slotSignatures();
    void initialState();

    void pingShownByLatency();
    void pingHiddenByConnection_data();
    void pingHiddenByConnection();

    void connectionTexts_data();
    void connectionTexts();
    void connectionUrlShownAtNextSignal();

    void serverStates_data();
    void serverStates();
    void serverStateFaultFirst();
    void serverStateFaultAfterWorking();
    void serverStateHiddenByConnection_data();
    void serverStateHiddenByConnection();
    void hardwareInfoWhileWorking();
    void hardwareInfoDroppedWhenNotWorking();
    void hardwareInfoKeptUntilNextServerState();
    void markersInOutsideTextsStay_data();
    void markersInOutsideTextsStay();
    void serverStatePlainText();

    void protocols_data();
    void protocols();
    void protocolHiddenByConnection();

    void radarStates_data();
    void radarStates();
    void transmitterFlagClearedWhenNotReady();

    void recording_data();
    void recording();
    void recordingHiddenByConnection_data();
    void recordingHiddenByConnection();
    void recordingIcon();

    void statusBarKeepsHiddenLabelsHidden();

    void longTextsKeepTheWindowOnItsScreen_data();
    void longTextsKeepTheWindowOnItsScreen();
    void labelsFollowTheWindowsWidth();
};

void tst_StatusLabels::initTestCase()
{
    ConnectWarnings::install();
}

void tst_StatusLabels::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_StatusLabels::slotSignatures_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("slot");

    // Every class in this list must have all four connection slots. RadarStateWidget is left out
    // here and gets only the rows added below.
    const QList<QByteArray> connectionSlots{ "showConnecting()", "showConnected()",
                                             "showNotConnected()", "showDisconnected()" };
    for (const char *name : { "ServerPingWidget", "ServerConnectionWidget", "ServerStateWidget",
                              "ServerProtocolWidget", "DataRecordingWidget" }) {
        for (const QByteArray &slot : connectionSlots)
            QTest::addRow("%s::%s", name, slot.constData()) << QString::fromLatin1(name) << slot;
    }
    QTest::newRow("ping") << "ServerPingWidget" << QByteArray("showPingLatency(qulonglong)");
    QTest::newRow("url") << "ServerConnectionWidget" << QByteArray("setRadarServerUrl(QString)");
    QTest::newRow("server state") << "ServerStateWidget"
                                  << QByteArray("showServerState(int,QString,QString)");
    QTest::newRow("player mode") << "ServerStateWidget" << QByteArray("setPlayerMode(bool)");
    QTest::newRow("server radar state") << "ServerStateWidget" << QByteArray("showRadarState(int)");
    QTest::newRow("hardware info")
            << "ServerStateWidget" << QByteArray("showRadarHardwareInfo(QString)");
    QTest::newRow("protocol") << "ServerProtocolWidget" << QByteArray("showServerProtocol(int)");
    QTest::newRow("radar state") << "RadarStateWidget" << QByteArray("showRadarState(int)");
    QTest::newRow("transmitter") << "RadarStateWidget" << QByteArray("showTransmitterState(bool)");
    QTest::newRow("recording radar state")
            << "DataRecordingWidget" << QByteArray("showRadarState(int)");
    QTest::newRow("recording") << "DataRecordingWidget" << QByteArray("showDataRecording(bool)");
}

void tst_StatusLabels::slotSignatures()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, slot);

    // A class name missing from this map yields nullptr, which QVERIFY(meta) reports.
    const QMap<QString, const QMetaObject *> metaObjects{
        { "ServerPingWidget", &ServerPingWidget::staticMetaObject },
        { "ServerConnectionWidget", &ServerConnectionWidget::staticMetaObject },
        { "ServerStateWidget", &ServerStateWidget::staticMetaObject },
        { "ServerProtocolWidget", &ServerProtocolWidget::staticMetaObject },
        { "RadarStateWidget", &RadarStateWidget::staticMetaObject },
        { "DataRecordingWidget", &DataRecordingWidget::staticMetaObject }
    };
    const QMetaObject *meta = metaObjects.value(className);
    QVERIFY(meta);
    // Normalising first lets the row's spelling match the form stored by moc; indexOfSlot returns
    // -1 when the slot is absent.
    const QByteArray normalized = QMetaObject::normalizedSignature(slot.constData());
    QVERIFY2(meta->indexOfSlot(normalized.constData()) >= 0, slot.constData());
}

void tst_StatusLabels::initialState()
{
    QWidget parent;
    ServerPingWidget ping(&parent);
    ServerConnectionWidget connection(&parent);
    ServerStateWidget serverState(&parent);
    ServerProtocolWidget protocol(&parent);
    RadarStateWidget radarState(&parent);
    DataRecordingWidget recording(&parent);

    // Four labels stay hidden until their first report, while connection and radar state show red
    // defaults from the start.
    QVERIFY(!ping.isVisibleTo(&parent));
    QVERIFY(!serverState.isVisibleTo(&parent));
    QVERIFY(!protocol.isVisibleTo(&parent));
    QVERIFY(!recording.isVisibleTo(&parent));
    QVERIFY(connection.isVisibleTo(&parent));
    QVERIFY(radarState.isVisibleTo(&parent));

    // Before any URL is set, the connection text holds an empty address.
    QCOMPARE(connection.text(), QStringLiteral("[Disconnected from ]"));
    QCOMPARE(textColor(connection), kRed);
    QCOMPARE(radarState.text(), QStringLiteral("[No messages from radar]"));
    QCOMPARE(textColor(radarState), kRed);
    QCOMPARE(recording.toolTip(), QStringLiteral("TKV Vexor-17 Server is recording raw data"));
    QVERIFY(recording.text().isEmpty());
}

void tst_StatusLabels::pingShownByLatency()
{
    QWidget parent;
    ServerPingWidget ping(&parent);
    ping.showPingLatency(17);
    QCOMPARE(ping.text(), QStringLiteral("[Ping timeout: 17 ms]"));
    QVERIFY(ping.isVisibleTo(&parent));
    // The largest quint64 value must appear in full, without wrapping or a sign.
    ping.showPingLatency(Q_UINT64_C(18446744073709551615));
    QCOMPARE(ping.text(), QStringLiteral("[Ping timeout: 18446744073709551615 ms]"));
}

void tst_StatusLabels::pingHiddenByConnection_data()
{
    addConnectionRows();
}

void tst_StatusLabels::pingHiddenByConnection()
{
    QFETCH(int, which);
    QWidget parent;
    ServerPingWidget ping(&parent);
    ping.showPingLatency(3);
    showConnection(ping, which);
    // Any of the four connection slots hides the ping; the next latency report shows it again.
    QVERIFY(!ping.isVisibleTo(&parent));
    ping.showPingLatency(4);
    QVERIFY(ping.isVisibleTo(&parent));
}

void tst_StatusLabels::connectionTexts_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    QTest::newRow("connecting") << 0 << "[Connecting to ws://127.0.0.1:7578/]" << kMagenta;
    QTest::newRow("connected") << 1 << "[Connected to ws://127.0.0.1:7578/]" << kGreen;
    QTest::newRow("not connected") << 2 << "[No connection to ws://127.0.0.1:7578/]" << kRed;
    QTest::newRow("disconnected") << 3 << "[Disconnected from ws://127.0.0.1:7578/]" << kRed;
}

void tst_StatusLabels::connectionTexts()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(QColor, color);

    ServerConnectionWidget connection;
    connection.setRadarServerUrl(QStringLiteral("ws://127.0.0.1:7578/"));
    showConnection(connection, which);
    QCOMPARE(connection.text(), text);
    QCOMPARE(textColor(connection), color);
    // Plain text, so a URL containing markup is shown as written, as
    // connectionUrlShownAtNextSignal checks.
    QCOMPARE(connection.textFormat(), Qt::PlainText);
}

void tst_StatusLabels::connectionUrlShownAtNextSignal()
{
    ServerConnectionWidget connection;
    connection.setRadarServerUrl(QStringLiteral("ws://10.0.0.1:7578/"));
    connection.showConnected();
    connection.setRadarServerUrl(QStringLiteral("ws://<b>host</b>:1/"));
    // A new URL leaves the current text alone until the next connection slot.
    QCOMPARE(connection.text(), QStringLiteral("[Connected to ws://10.0.0.1:7578/]"));
    connection.showDisconnected();
    QCOMPARE(connection.text(), QStringLiteral("[Disconnected from ws://<b>host</b>:1/]"));
    QCOMPARE(textColor(connection), kRed);
}

void tst_StatusLabels::serverStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    // State 0 ignores the port. States 1 and 2 share one text, and so do 3 and 4. The second
    // argument never appears in the text.
    QTest::newRow("connecting to KTNX") << 0 << "[Connecting to KTNX]" << kMagenta;
    QTest::newRow("opening 1") << 1 << "[Opening COM3]" << kMagenta;
    QTest::newRow("opening 2") << 2 << "[Opening COM3]" << kMagenta;
    QTest::newRow("testing 3") << 3 << "[Testing COM3]" << kMagenta;
    QTest::newRow("testing 4") << 4 << "[Testing COM3]" << kMagenta;
    QTest::newRow("working") << 5 << "[Working on COM3]" << kGreen;
}

void tst_StatusLabels::serverStates()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QColor, color);

    QWidget parent;
    ServerStateWidget label(&parent);
    label.showServerState(state, QStringLiteral("ws://ignored/"), QStringLiteral("COM3"));
    QCOMPARE(label.text(), text);
    QCOMPARE(textColor(label), color);
    QVERIFY(label.isVisibleTo(&parent));
}

void tst_StatusLabels::serverStateFaultFirst()
{
    QWidget parent;
    ServerStateWidget label(&parent);
    label.showServerState(127, QString(), QStringLiteral("COM3"));
    // Fault state 127 as the very first report leaves the label hidden and empty, and 6 does not
    // show it either.
    QVERIFY(!label.isVisibleTo(&parent));
    QVERIFY(label.text().isEmpty());
    label.showServerState(6, QString(), QStringLiteral("COM3"));
    QVERIFY(!label.isVisibleTo(&parent));
}

void tst_StatusLabels::serverStateFaultAfterWorking()
{
    QWidget parent;
    ServerStateWidget label(&parent);
    label.showServerState(5, QString(), QStringLiteral("COM3"));
    label.showServerState(127, QString(), QStringLiteral("COM9"));
    // After working, 127 keeps the previous text, including COM3 rather than COM9, turns it red
    // and keeps the label visible.
    QCOMPARE(label.text(), QStringLiteral("[Working on COM3]"));
    QCOMPARE(textColor(label), kRed);
    QVERIFY(label.isVisibleTo(&parent));

    // Values outside the table keep the text and take the invalid colour.
    label.showServerState(-4, QString(), QStringLiteral("COM9"));
    QCOMPARE(label.text(), QStringLiteral("[Working on COM3]"));
    QVERIFY(label.isVisibleTo(&parent));
    // The test only requires that the colour is not the fault red.
    QVERIFY(textColor(label) != kRed);
}

void tst_StatusLabels::serverStateHiddenByConnection_data()
{
    addConnectionRows();
}

void tst_StatusLabels::serverStateHiddenByConnection()
{
    QFETCH(int, which);
    QWidget parent;
    ServerStateWidget label(&parent);
    label.showServerState(3, QString(), QStringLiteral("COM1"));
    showConnection(label, which);
    // State 3 stored '[Testing COM1]' before the connection slot hid the label.
    QVERIFY(!label.isVisibleTo(&parent));
    // The stored text is shown again by a fault state.
    label.showServerState(127, QString(), QString());
    QVERIFY(label.isVisibleTo(&parent));
    QCOMPARE(label.text(), QStringLiteral("[Testing COM1]"));
}

void tst_StatusLabels::hardwareInfoWhileWorking()
{
    ServerStateWidget label;
    // Even in player mode, the hardware info replaces 'Working'.
    label.setPlayerMode(true);
    label.showServerState(5, QString(), QStringLiteral("COM3"));
    label.showRadarState(2);
    QCOMPARE(label.text(), QStringLiteral("[Working on COM3]"));
    label.showRadarHardwareInfo(QStringLiteral("X"));
    QCOMPARE(label.text(), QStringLiteral("[X on COM3]"));
    label.showServerState(5, QString(), QStringLiteral("COM4"));
    // A later working report with another port keeps the info and takes the new port.
    QCOMPARE(label.text(), QStringLiteral("[X on COM4]"));

    // Only the working text carries the information.
    label.showServerState(1, QString(), QStringLiteral("COM4"));
    QCOMPARE(label.text(), QStringLiteral("[Opening COM4]"));
}

void tst_StatusLabels::hardwareInfoDroppedWhenNotWorking()
{
    ServerStateWidget label;
    label.showServerState(5, QString(), QStringLiteral("COM3"));
    label.showRadarState(1);
    // Info that arrives while the radar reports state 1 is dropped, so the later working report
    // still reads 'Working'.
    label.showRadarHardwareInfo(QStringLiteral("X"));
    QCOMPARE(label.text(), QStringLiteral("[Working on COM3]"));
    label.showRadarState(2);
    label.showServerState(5, QString(), QStringLiteral("COM3"));
    QCOMPARE(label.text(), QStringLiteral("[Working on COM3]"));
}

void tst_StatusLabels::hardwareInfoKeptUntilNextServerState()
{
    ServerStateWidget label;
    label.showServerState(5, QString(), QStringLiteral("COM3"));
    label.showRadarState(2);
    label.showRadarHardwareInfo(QStringLiteral("TKV-17 rev.2"));
    QCOMPARE(label.text(), QStringLiteral("[TKV-17 rev.2 on COM3]"));
    label.showRadarState(0);
    // A radar report of 0 leaves the text alone; only the next server state drops the info.
    QCOMPARE(label.text(), QStringLiteral("[TKV-17 rev.2 on COM3]"));
    label.showServerState(5, QString(), QStringLiteral("COM3"));
    QCOMPARE(label.text(), QStringLiteral("[Working on COM3]"));
}

void tst_StatusLabels::markersInOutsideTextsStay_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("hardwareInfo");
    QTest::addColumn<QString>("text");

    // '%w' and '%1' in the port or the info stay literal, so text put into the template is not
    // scanned for markers again.
    QTest::newRow("working, %w in the port") << 5 << "COM%w" << QString() << "[Working on COM%w]";
    QTest::newRow("working, %w in the port and the hardware") << 5 << "COM%w"
                                                              << "X %w %1"
                                                              << "[X %w %1 on COM%w]";
    QTest::newRow("working, %1 in the port") << 5 << "P%1"
                                             << "X"
                                             << "[X on P%1]";
    QTest::newRow("opening, %w in the port") << 1 << "%w%1" << QString() << "[Opening %w%1]";
    QTest::newRow("testing, %w in the port") << 3 << "%w" << QString() << "[Testing %w]";
}

void tst_StatusLabels::markersInOutsideTextsStay()
{
    QFETCH(int, state);
    QFETCH(QString, portName);
    QFETCH(QString, hardwareInfo);
    QFETCH(QString, text);

    ServerStateWidget label;
    label.showRadarState(2);
    if (!hardwareInfo.isEmpty())
        label.showRadarHardwareInfo(hardwareInfo);
    label.showServerState(state, QStringLiteral("ws://%w/"), portName);
    QCOMPARE(label.text(), text);
}

void tst_StatusLabels::serverStatePlainText()
{
    ServerStateWidget label;
    QCOMPARE(label.textFormat(), Qt::PlainText);
    label.showServerState(5, QString(), QStringLiteral("<img src=x>"));
    label.showRadarState(2);
    label.showRadarHardwareInfo(QStringLiteral("<b>%1</b>"));
    // Markup in both the port and the info appears as written, and the format stays plain after
    // the updates.
    QCOMPARE(label.text(), QStringLiteral("[<b>%1</b> on <img src=x>]"));
    QCOMPARE(label.textFormat(), Qt::PlainText);
}

void tst_StatusLabels::protocols_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");

    // 0 and 1 show a text. Any other value as the first report leaves the label hidden and empty.
    QTest::newRow("type T") << 0 << true << "[SerT]";
    QTest::newRow("type W") << 1 << true << "[SerW]";
    QTest::newRow("other") << 2 << false << "";
    QTest::newRow("negative") << -1 << false << "";
}

void tst_StatusLabels::protocols()
{
    QFETCH(int, protocol);
    QFETCH(bool, visible);
    QFETCH(QString, text);

    QWidget parent;
    ServerProtocolWidget label(&parent);
    label.showServerProtocol(protocol);
    QCOMPARE(label.isVisibleTo(&parent), visible);
    QCOMPARE(label.text(), text);

    // An unknown value leaves a shown protocol as it was.
    label.showServerProtocol(1);
    // Row 'type T' re-shows 0 and ends at '[SerT]'. The other rows send 7 after 1, which leaves
    // '[SerW]' shown.
    label.showServerProtocol(protocol == 0 ? 0 : 7);
    QVERIFY(label.isVisibleTo(&parent));
    QCOMPARE(label.text(), QString(protocol == 0 ? "[SerT]" : "[SerW]"));
}

void tst_StatusLabels::protocolHiddenByConnection()
{
    QWidget parent;
    ServerProtocolWidget label(&parent);
    for (int which = 0; which < 4; ++which) {
        // The protocol is shown again before each slot, so every one of the four slots is seen
        // hiding a visible label.
        label.showServerProtocol(0);
        QVERIFY(label.isVisibleTo(&parent));
        showConnection(label, which);
        QVERIFY(!label.isVisibleTo(&parent));
    }
}

void tst_StatusLabels::radarStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("transmitterOn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    // -1 and 0 ignore the transmitter flag; only state 2 turns into '[Transmitter is off]' when
    // the flag is false.
    QTest::newRow("wrong messages")
            << -1 << true << "[Wrong messages. Check selected protocol]" << kRed;
    QTest::newRow("no messages") << 0 << true << "[No messages from radar]" << kRed;
    QTest::newRow("busy") << 1 << true << "[Radar is busy now]" << kMagenta;
    QTest::newRow("busy, transmitter off") << 1 << false << "[Radar is busy now]" << kMagenta;
    QTest::newRow("working") << 2 << true << "[Radar is working]" << kGreen;
    QTest::newRow("working, transmitter off") << 2 << false << "[Transmitter is off]" << kRed;
    // Unknown states keep what the previous (busy) state showed.
    QTest::newRow("unknown") << 3 << true << "[Radar is busy now]" << kMagenta;
}

void tst_StatusLabels::radarStates()
{
    QFETCH(int, state);
    QFETCH(bool, transmitterOn);
    QFETCH(QString, text);
    QFETCH(QColor, color);

    QWidget parent;
    RadarStateWidget label(&parent);
    // Starting at busy gives the unknown state 3 a known text to keep. The flag is set before the
    // final state so that this report reads it.
    label.showRadarState(1);
    label.showTransmitterState(transmitterOn);
    label.showRadarState(state);
    QCOMPARE(label.text(), text);
    QCOMPARE(textColor(label), color);
    QVERIFY(label.isVisibleTo(&parent));
    QCOMPARE(label.textFormat(), Qt::PlainText);
}

void tst_StatusLabels::transmitterFlagClearedWhenNotReady()
{
    RadarStateWidget label;
    label.showRadarState(2);
    label.showTransmitterState(false);
    QCOMPARE(label.text(), QStringLiteral("[Transmitter is off]"));
    label.showRadarState(1);
    label.showRadarState(2);
    // The off flag survives a pass through busy (1).
    QCOMPARE(label.text(), QStringLiteral("[Transmitter is off]"));

    label.showRadarState(0);
    QCOMPARE(label.text(), QStringLiteral("[No messages from radar]"));
    label.showRadarState(2);
    // State 0 clears the flag, so working afterwards reads '[Radar is working]' in green.
    QCOMPARE(label.text(), QStringLiteral("[Radar is working]"));
    QCOMPARE(textColor(label), kGreen);

    label.showTransmitterState(false);
    label.showTransmitterState(true);
    // Turning the transmitter off and on again while working ends at the working text.
    QCOMPARE(label.text(), QStringLiteral("[Radar is working]"));
}

void tst_StatusLabels::recording_data()
{
    QTest::addColumn<int>("radarState");
    QTest::addColumn<bool>("isRecording");
    QTest::addColumn<bool>("visible");

    // Visible only while recording and while the radar state is 1 or 2.
    QTest::newRow("working, recording") << 2 << true << true;
    QTest::newRow("busy, recording") << 1 << true << true;
    QTest::newRow("no messages, recording") << 0 << true << false;
    QTest::newRow("wrong messages, recording") << -1 << true << false;
    QTest::newRow("working, not recording") << 2 << false << false;
}

void tst_StatusLabels::recording()
{
    QFETCH(int, radarState);
    QFETCH(bool, isRecording);
    QFETCH(bool, visible);

    // Either order of the two reports gives the same result.
    QWidget parent;
    DataRecordingWidget first(&parent);
    first.showRadarState(radarState);
    first.showDataRecording(isRecording);
    QCOMPARE(first.isVisibleTo(&parent), visible);

    DataRecordingWidget second(&parent);
    second.showDataRecording(isRecording);
    // Recording alone, before any radar report, stays hidden.
    QVERIFY(!second.isVisibleTo(&parent));
    second.showRadarState(radarState);
    QCOMPARE(second.isVisibleTo(&parent), visible);
}

void tst_StatusLabels::recordingHiddenByConnection_data()
{
    addConnectionRows();
}

void tst_StatusLabels::recordingHiddenByConnection()
{
    QFETCH(int, which);
    QWidget parent;
    DataRecordingWidget label(&parent);
    label.showRadarState(2);
    label.showDataRecording(true);
    QVERIFY(label.isVisibleTo(&parent));
    showConnection(label, which);
    QVERIFY(!label.isVisibleTo(&parent));
    // Both flags are kept: the next report shows it again.
    label.showRadarState(2);
    QVERIFY(label.isVisibleTo(&parent));
}

void tst_StatusLabels::recordingIcon()
{
    DataRecordingWidget label;
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull() == false);
    // The icon is scaled to the height of a line of the label's font and follows later font
    // changes. The text stays empty, so the label shows only the icon.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).height(), QFontMetrics(label.font()).height());

    QFont font = label.font();
    font.setPixelSize(40);
    label.setFont(font);
    const QPixmap scaled = label.pixmap(Qt::ReturnByValue);
    QCOMPARE(scaled.height(), QFontMetrics(font).height());
    QVERIFY(scaled.height() >= 40);
    QVERIFY(label.text().isEmpty());
}

void tst_StatusLabels::statusBarKeepsHiddenLabelsHidden()
{
    QStatusBar bar;
    auto *ping = new ServerPingWidget;
    auto *connection = new ServerConnectionWidget;
    auto *radarState = new RadarStateWidget;
    bar.addPermanentWidget(ping);
    bar.addPermanentWidget(connection);
    bar.addPermanentWidget(radarState);
    // Adding to the bar must not show the ping label, which stays hidden until its first latency
    // report, while the two labels visible from the start stay visible.
    QVERIFY(!ping->isVisibleTo(&bar));
    QVERIFY(connection->isVisibleTo(&bar));
    QVERIFY(radarState->isVisibleTo(&bar));
    ping->showPingLatency(5);
    QVERIFY(ping->isVisibleTo(&bar));
}

void tst_StatusLabels::longTextsKeepTheWindowOnItsScreen_data()
{
    QTest::addColumn<bool>("longUrl");
    QTest::addColumn<bool>("longInfo");
    QTest::addColumn<bool>("beforeShow");
    // Each text combination is run twice: set before the window's first layout and set after the
    // window is exposed.
    for (bool beforeShow : { false, true }) {
        const char *when = beforeShow ? "before the window shows" : "while it shows";
        QTest::addRow("short texts, %s", when) << false << false << beforeShow;
        QTest::addRow("long address, %s", when) << true << false << beforeShow;
        QTest::addRow("long hardware info, %s", when) << false << true << beforeShow;
        QTest::addRow("both long, %s", when) << true << true << beforeShow;
    }
}

// Texts longer than the status bar has room for leave the window as it is,
// within its screen: the long ones elided, the short ones whole.
void tst_StatusLabels::longTextsKeepTheWindowOnItsScreen()
{
    QFETCH(bool, longUrl);
    QFETCH(bool, longInfo);
    QFETCH(bool, beforeShow);

    StatusWindow status;
    const QString url = longUrl ? kLongUrl : kShortUrl;
    const QString info = longInfo ? kLongInfo : kShortInfo;
    if (beforeShow)
        status.showTexts(url, info);
    status.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status.window));
    if (!beforeShow)
        status.showTexts(url, info);
    settleLayouts();

    // The window keeps 760 px, its minimum does not grow past that, and its frame fits the
    // available screen width.
    QCOMPARE(status.window.width(), kWindowWidth);
    QVERIFY(status.window.minimumWidth() <= kWindowWidth);
    QVERIFY(status.window.frameGeometry().width()
            <= status.window.screen()->availableGeometry().width());
    QCOMPARE(status.connection->text(), QStringLiteral("[Connected to %1]").arg(url));
    QCOMPARE(status.serverState->text(), QStringLiteral("[%1 on COM3]").arg(info));
    QStatusBar *bar = status.window.statusBar();
    // The bar's size hint fits its width, so the fitted labels gave up the room the long texts
    // would need.
    QVERIFY(bar->sizeHint().width() <= bar->width());
    QVERIFY(showsWhole(status.ping));
    QVERIFY(sharedAlike({ status.connection, status.serverState, status.radarState }));
    if (longUrl || longInfo) {
        // A short text is cut only where it is wider than the long one's share.
        QVERIFY(!longUrl || !showsWhole(status.connection));
        QVERIFY(!longInfo || !showsWhole(status.serverState));
        // The radar state text is short and always fits its share.
        QVERIFY(showsWhole(status.radarState));
        // The texts cut take what the others leave.
        QVERIFY(bar->sizeHint().width() >= bar->width() - 2);
        // A cut URL ends in an ellipsis instead of being clipped.
        if (longUrl)
            QVERIFY(status.connection->shownText().contains(QChar(0x2026)));
    } else {
        for (const StateLabel *label : { static_cast<StateLabel *>(status.connection),
                                         static_cast<StateLabel *>(status.serverState),
                                         static_cast<StateLabel *>(status.radarState) }) {
            QVERIFY(showsWhole(label));
            // With all texts short, the fitter leaves no width cap on the labels.
            QCOMPARE(label->maximumWidth(), QWIDGETSIZE_MAX);
        }
    }
}

void tst_StatusLabels::labelsFollowTheWindowsWidth()
{
    StatusWindow status;
    status.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status.window));
    status.showTexts(kLongUrl, kShortInfo);
    settleLayouts();
    QVERIFY(!showsWhole(status.connection));
    QVERIFY(showsWhole(status.serverState));
    // The width of the only cut label, kept to compare against once a second long text competes
    // for room.
    const int cut = status.connection->width();

    // A second long text leaves the first less.
    status.serverState->showRadarHardwareInfo(kLongInfo);
    settleLayouts();
    QVERIFY(status.connection->width() < cut);
    QVERIFY(!showsWhole(status.serverState));
    QVERIFY(sharedAlike({ status.connection, status.serverState, status.radarState }));

    // Hidden, a label leaves its room to the others.
    status.serverState->showConnected();
    status.connection->showConnected();
    settleLayouts();
    QVERIFY(status.serverState->isHidden());
    const int alone = status.connection->width();
    QVERIFY(alone > cut);

    // A narrower window, less of the text; as wide again, as much as before.
    status.window.resize(500, 200);
    QTRY_COMPARE(status.window.width(), 500);
    settleLayouts();
    QVERIFY(status.connection->width() < alone);
    QVERIFY(!showsWhole(status.connection));
    status.window.resize(kWindowWidth, 200);
    QTRY_COMPARE(status.window.width(), kWindowWidth);
    settleLayouts();
    // Back at the first width, the label gets exactly the same room again, so the share depends on
    // the current width and not on earlier resizes.
    QCOMPARE(status.connection->width(), alone);

    // Short texts again: nothing limited.
    status.showTexts(kShortUrl, kShortInfo);
    settleLayouts();
    for (const StateLabel *label : { static_cast<StateLabel *>(status.connection),
                                     static_cast<StateLabel *>(status.serverState) }) {
        QCOMPARE(label->maximumWidth(), QWIDGETSIZE_MAX);
        QVERIFY(showsWhole(label));
    }
}

QTEST_MAIN(tst_StatusLabels)
#include "tst_statuslabels.moc"
