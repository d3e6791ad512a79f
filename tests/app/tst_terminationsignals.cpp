// The program itself, started in a temporary working directory and stopped
// by a signal: it closes its window as on a close from the window manager,
// so the work profiles are saved.

#include "connectwarnings.h"
#include "fakeradarserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The name is joined to the temporary directory, which is also the program's working directory, so
// the test writes and later reads the same file that the program loads and saves.
const QString kProfileFile = QStringLiteral(".vexor17-road-app-gui_config.json");
// Each of the three waits (start, first client on the server, finish) may take up to 20000 ms, so
// a program that hangs fails the row instead of blocking the run.
constexpr int kStartTimeoutMs = 20000;

// Builds the view's controls map for ids 0 to 14, none collapsed: id 0 is always visible, ids 1
// and 3 take the argument, and every other id is hidden; controls(false) thus gives "1": {
// "visible": false, "collapsed": false }.
QJsonObject controls(bool schemeBoxesVisible)
{
    QJsonObject result;
    for (int id = 0; id <= 14; ++id) {
        const bool visible = (id == 1 || id == 3) ? schemeBoxesVisible : id == 0;
        result.insert(QString::number(id),
                      QJsonObject{ { QStringLiteral("visible"), visible },
                                   { QStringLiteral("collapsed"), false } });
    }
    return result;
}

// Gives the first entry of the file's "profiles" array; a file that cannot be opened, text that is
// not JSON or an empty array all end in an empty object, so later lookups read false or empty
// strings instead of failing.
QJsonObject readProfile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("profiles"))
            .toArray()
            .at(0)
            .toObject();
}

// Follows view, controls, the id as a string, then visible; a missing level at any step yields
// false, so an absent entry counts as hidden.
bool schemeBoxVisible(const QJsonObject &profile, int id)
{
    return profile.value(QStringLiteral("view"))
            .toObject()
            .value(QStringLiteral("controls"))
            .toObject()
            .value(QString::number(id))
            .toObject()
            .value(QStringLiteral("visible"))
            .toBool();
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signalSavesProfiles_data();
    void signalSavesProfiles();
};

void TestTerminationSignals::initTestCase()
{
    ConnectWarnings::install();
}

void TestTerminationSignals::cleanup()
{
    // Every test function ends by requiring the ConnectWarnings record to be empty, with its text
    // as the failure message.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestTerminationSignals::signalSavesProfiles_data()
{
    QTest::addColumn<int>("signalNumber");
    // The signal is carried as int so that QFETCH can take it and ::kill receives the number
    // unchanged.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestTerminationSignals::signalSavesProfiles()
{
    QFETCH(int, signalNumber);

    FakeRadarServer server;
    // The server must listen before the profile is built, because its URL goes into the profile's
    // connection.
    QVERIFY(server.listen());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = QDir(dir.path()).filePath(kProfileFile);

    // The scheme boxes 1 and 3 hidden: every start marks them visible in the
    // profile, a change that only a save brings into the file.
    const QJsonObject profile{
        { QStringLiteral("name"), QStringLiteral("Signal") },
        { QStringLiteral("connection"),
          QJsonObject{ { QStringLiteral("radar_protocol"), 0 },
                       { QStringLiteral("protocol_forcing"), false },
                       { QStringLiteral("radar_server_url"), server.url().toString() } } },
        { QStringLiteral("view"), QJsonObject{ { QStringLiteral("controls"), controls(false) } } },
    };
    {
        // The file lives in its own block so that it is closed and its data written out before the
        // program starts and reads it.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // current_id 0 selects the single profile written, so the program starts with this
        // profile's server URL and controls.
        const QJsonObject root{ { QStringLiteral("current_id"), 0 },
                                { QStringLiteral("profiles"), QJsonArray{ profile } } };
        QVERIFY(file.write(QJsonDocument(root).toJson()) > 0);
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windowed program run where there is no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(VEXOR17_PROGRAM_PATH), QStringList());
    QVERIFY2(program.waitForStarted(kStartTimeoutMs), qPrintable(program.errorString()));

    // The WebSocket handshake needs the program's event loop: once the
    // server sees the client, the program runs and its handlers are in place.
    QTRY_VERIFY_WITH_TIMEOUT(server.clientCount() > 0, kStartTimeoutMs);
    // The file still holds box 1 hidden at this point, so boxes 1 and 3 read as visible after the
    // signal can only come from the save made while shutting down.
    QVERIFY(!schemeBoxVisible(readProfile(fileName), 1));

    // The row's signal goes straight to the program's process id; a return of 0 means it was
    // delivered.
    QVERIFY(::kill(pid_t(program.processId()), signalNumber) == 0);
    QVERIFY(program.waitForFinished(kStartTimeoutMs));
    // On Unix a process ended by an unhandled signal reports CrashExit, so NormalExit with code 0
    // shows that the program handled the signal and left its event loop.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The program's own wiring warns about no refused connection.
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(!errors.contains(QLatin1String("QObject::connect")), qPrintable(errors));

    const QJsonObject saved = readProfile(fileName);
    QCOMPARE(saved.value(QStringLiteral("name")).toString(), QStringLiteral("Signal"));
    QVERIFY(schemeBoxVisible(saved, 1));
    QVERIFY(schemeBoxVisible(saved, 3));
    // The server sees the closed connection after the process has exited, so this waits for the
    // count to drop instead of reading it once.
    QTRY_COMPARE(server.clientCount(), 0);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
