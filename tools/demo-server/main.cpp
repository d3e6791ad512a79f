/*
 * Reads the demo radar server's command line, checks each value and exits with code 2 on the first
 * bad one, then builds a DemoRadarServer with the chosen scene, firmware version and command
 * answer. It then listens on the port and runs the Qt event loop until the application quits. A
 * failed listen exits with 1 instead, so callers can tell a setup failure from a usage error.
 */
#include "demoradarserver.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

// vexor17-demo-server [--firmware VERSION] [--scene NAME | --full-load]
// [--reject-commands | --ignore-commands] [port]: a stand-in radar server on
// 127.0.0.1 that sends made-up traffic and answers the radar commands, for
// watching and trying the program without a radar.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexor17-demo-server"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Builds the scene list for the help text from RoadScene's table; kindOf turns each name back
    // into its kind for the description, and the negative field width left-aligns the name in nine
    // characters.
    QString scenes;
    for (const QString &name : RoadScene::names()) {
        RoadScene::Kind kind = RoadScene::Kind::Normal;
        RoadScene::kindOf(name, &kind);
        scenes += QStringLiteral("\n  %1  %2").arg(name, -9).arg(RoadScene::descriptionOf(kind));
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Stand-in radar server on 127.0.0.1 with made-up traffic.\n"
                           "Scenes (all but normal with 128 raw points and 16 polygons):")
            + scenes);
    parser.addHelpOption();
    parser.addPositionalArgument(
            QStringLiteral("port"),
            QStringLiteral("Port to listen on (default %1).").arg(DemoRadarServer::kDefaultPort),
            QStringLiteral("[port]"));
    const QCommandLineOption firmwareOption(
            QStringLiteral("firmware"),
            QStringLiteral("Firmware version the radar reports, major.minor.patch (default %1).")
                    .arg(QLatin1String(DemoRadarServer::kDefaultFirmwareVersion)),
            QStringLiteral("version"));
    const QCommandLineOption sceneOption(
            QStringLiteral("scene"),
            QStringLiteral("The traffic scene: %1 (default normal).")
                    .arg(RoadScene::names().join(QStringLiteral(", "))),
            QStringLiteral("name"));
    const QCommandLineOption fullLoadOption(
            QStringLiteral("full-load"),
            QStringLiteral("Full load: the straight scene (--scene straight)."));
    const QCommandLineOption rejectOption(
            QStringLiteral("reject-commands"),
            QStringLiteral("The radar rejects every command (acknowledgement code %1) and acts "
                           "on none.")
                    .arg(DemoRadarServer::kRejectionCode));
    const QCommandLineOption ignoreOption(QStringLiteral("ignore-commands"),
                                          QStringLiteral("The radar answers no command."));
    parser.addOption(firmwareOption);
    parser.addOption(sceneOption);
    parser.addOption(fullLoadOption);
    parser.addOption(rejectOption);
    parser.addOption(ignoreOption);
    parser.process(app);

    const char usage[] =
            "Usage: vexor17-demo-server [--firmware VERSION] [--scene NAME | --full-load] "
            "[--reject-commands | --ignore-commands] [port]\n";
    // --full-load alone picks Straight, and --scene overrides it; with both set, only the straight
    // scene is accepted, so "--full-load --scene jam" exits with 2 while "--full-load --scene
    // straight" runs.
    RoadScene::Kind scene =
            parser.isSet(fullLoadOption) ? RoadScene::Kind::Straight : RoadScene::Kind::Normal;
    if (parser.isSet(sceneOption)) {
        RoadScene::Kind named = RoadScene::Kind::Normal;
        if (!RoadScene::kindOf(parser.value(sceneOption), &named)) {
            err << "Not a scene: " << parser.value(sceneOption)
                << " (the scenes: " << RoadScene::names().join(QStringLiteral(", ")) << ")\n";
            return 2;
        }
        if (parser.isSet(fullLoadOption) && named != RoadScene::Kind::Straight) {
            err << "--full-load is the straight scene, not " << parser.value(sceneOption) << "\n";
            return 2;
        }
        scene = named;
    }

    quint16 port = DemoRadarServer::kDefaultPort;
    const QStringList positional = parser.positionalArguments();
    // More than one positional argument, or both answer options at once, prints the usage and
    // exits with 2; this check also lets the later if/else rely on at most one answer option being
    // set.
    if (positional.size() > 1 || (parser.isSet(rejectOption) && parser.isSet(ignoreOption))) {
        err << usage;
        return 2;
    }
    if (positional.size() == 1) {
        bool ok = false;
        const uint value = positional.at(0).toUInt(&ok);
        // toUInt fails on anything but digits, and 0 and values above 65535 are refused before the
        // narrowing cast, which would otherwise turn 70000 into 4464.
        if (!ok || value == 0 || value > 65535) {
            err << "Not a port number: " << positional.at(0) << "\n";
            return 2;
        }
        port = quint16(value);
    }

    QString firmware = QString::fromLatin1(DemoRadarServer::kDefaultFirmwareVersion);
    if (parser.isSet(firmwareOption)) {
        // The form the program reads from the firmware text.
        static const QRegularExpression version(QStringLiteral("^\\d{1,2}\\.\\d{1,3}\\.\\d{1,3}$"));
        // The anchors make the whole text match, so "3.12.7" passes while "3.12", "123.1.1" and
        // "3.12.7-rc" exit with 2.
        firmware = parser.value(firmwareOption);
        if (!version.match(firmware).hasMatch()) {
            err << "Not a firmware version (major.minor.patch): " << firmware << "\n";
            return 2;
        }
    }

    DemoRadarServer server(scene);
    server.setFirmwareVersion(firmware);
    // Without either option the server keeps its default command answer.
    if (parser.isSet(rejectOption))
        server.setCommandAnswer(DemoRadarServer::CommandAnswer::Rejected);
    else if (parser.isSet(ignoreOption))
        server.setCommandAnswer(DemoRadarServer::CommandAnswer::Ignored);
    if (!server.listen(port)) {
        err << "Cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << "\n";
        return 1;
    }
    // The banner prints the port the server reports and names the chosen answer mode, if any.
    out << "Demo radar server at ws://127.0.0.1:" << server.port() << "/"
        << ", scene " << RoadScene::nameOf(server.scene()) << ", firmware " << firmware
        << (parser.isSet(rejectOption)           ? ", rejecting every command"
                    : parser.isSet(ignoreOption) ? ", answering no command"
                                                 : "")
        << " (Ctrl+C stops it)\n";
    out.flush();
    // The event loop serves clients until the process is stopped; its exit code becomes the
    // program's.
    return app.exec();
}
