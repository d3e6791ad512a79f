#include "demoradarserver.h"

#include <QCoreApplication>
#include <QTextStream>

// vexor17-demo-server [port]: a stand-in radar server on 127.0.0.1 that
// sends made-up traffic, for watching the program without a radar.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    quint16 port = DemoRadarServer::kDefaultPort;
    const QStringList arguments = app.arguments();
    if (arguments.size() > 2) {
        err << "Usage: vexor17-demo-server [port]\n";
        return 2;
    }
    if (arguments.size() == 2) {
        bool ok = false;
        const uint value = arguments.at(1).toUInt(&ok);
        if (!ok || value == 0 || value > 65535) {
            err << "Not a port number: " << arguments.at(1) << "\n";
            return 2;
        }
        port = quint16(value);
    }

    DemoRadarServer server;
    if (!server.listen(port)) {
        err << "Cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << "\n";
        return 1;
    }
    out << "Demo radar server at ws://127.0.0.1:" << server.port() << "/ (Ctrl+C stops it)\n";
    out.flush();
    return app.exec();
}
