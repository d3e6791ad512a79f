#include "demoradarserver.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

// vexor17-demo-server [--firmware VERSION] [--full-load]
// [--reject-commands | --ignore-commands] [port]: a stand-in
// radar server on 127.0.0.1 that sends made-up traffic and answers the radar
// commands, for watching and trying the program without a radar.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vexor17-demo-server"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Stand-in radar server on 127.0.0.1 with made-up traffic."));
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
    const QCommandLineOption fullLoadOption(
            QStringLiteral("full-load"),
            QStringLiteral("Full load: 64 objects with long tracks, 128 raw points, 16 polygons."));
    const QCommandLineOption rejectOption(
            QStringLiteral("reject-commands"),
            QStringLiteral("The radar rejects every command (acknowledgement code %1) and acts "
                           "on none.")
                    .arg(DemoRadarServer::kRejectionCode));
    const QCommandLineOption ignoreOption(QStringLiteral("ignore-commands"),
                                          QStringLiteral("The radar answers no command."));
    parser.addOption(firmwareOption);
    parser.addOption(fullLoadOption);
    parser.addOption(rejectOption);
    parser.addOption(ignoreOption);
    parser.process(app);

    quint16 port = DemoRadarServer::kDefaultPort;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1 || (parser.isSet(rejectOption) && parser.isSet(ignoreOption))) {
        err << "Usage: vexor17-demo-server [--firmware VERSION] [--full-load] "
               "[--reject-commands | --ignore-commands] [port]\n";
        return 2;
    }
    if (positional.size() == 1) {
        bool ok = false;
        const uint value = positional.at(0).toUInt(&ok);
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
        firmware = parser.value(firmwareOption);
        if (!version.match(firmware).hasMatch()) {
            err << "Not a firmware version (major.minor.patch): " << firmware << "\n";
            return 2;
        }
    }

    DemoRadarServer server(parser.isSet(fullLoadOption));
    server.setFirmwareVersion(firmware);
    if (parser.isSet(rejectOption))
        server.setCommandAnswer(DemoRadarServer::CommandAnswer::Rejected);
    else if (parser.isSet(ignoreOption))
        server.setCommandAnswer(DemoRadarServer::CommandAnswer::Ignored);
    if (!server.listen(port)) {
        err << "Cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << "\n";
        return 1;
    }
    out << "Demo radar server at ws://127.0.0.1:" << server.port() << "/"
        << (server.isFullLoad() ? " at full load" : "") << ", firmware " << firmware
        << (parser.isSet(rejectOption)           ? ", rejecting every command"
                    : parser.isSet(ignoreOption) ? ", answering no command"
                                                 : "")
        << " (Ctrl+C stops it)\n";
    out.flush();
    return app.exec();
}
