// Soak run of the radar link and the displays under the full load: a
// stand-in server sends, at 20 frames/s over a real WebSocket, 64 tracked
// objects (each with its lane record), 128 raw points and 16 polygons'
// statistics; the client decodes them and the object helper, the traffic
// scheme (840 x 408 px, painted after every frame, tracks and average tracks
// on) and the objects table take them, as in the main window.
// Usage: bench_soak [--scene NAME|all] [seconds, default 60]
//                   [report interval in seconds, default 10]
// Prints the resident memory and the heap in use (glibc's count of the bytes
// handed out by malloc) at the start and at every interval; they should stay
// flat once the tracks are full (after the first minute). With --scene the
// frames are those of a road scene (straight, flowing, jam, capacity, rush,
// or all of them in turn, each for the seconds given), their CAN records
// made as the demo radar server makes them.

#include "displaychain.h"
#include "fakeradarserver.h"
#include "loadframes.h"
#include "objectstablewidget.h"
#include "radarposition.h"
#include "roadobjectswidget.h"
#include "roadscene.h"
#include "scenerecords.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QApplication>
#include <QTableWidget>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <memory>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kFrameMs = 50;
constexpr int kObjects = 64;
constexpr int kRawPoints = 128;
constexpr int kPolygons = 16;
constexpr int kWidth = 840;
constexpr int kHeight = 408;
constexpr int kReconnectMs = 2000;
constexpr int kDefaultSeconds = 60;
constexpr int kDefaultIntervalSeconds = 10;

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

long heapInUseKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

// Frame number n of a road scene, moved on by a frame: the time header,
// the uptime and the cycle number, then the scene's records.
QByteArray sceneFrame(RoadScene &scene, quint32 n, const QDateTime &time)
{
    scene.advance(RoadScene::kFrameSeconds);
    QByteArray frame = LoadFrames::timeHeader(time);
    frame += LoadFrames::canRecord(LoadFrames::kUptimeId, quint64(n * 50u) << 32);
    frame += LoadFrames::canRecord(LoadFrames::kCycleId, quint64(n) << 32);
    SceneRecords::appendScene(&frame, scene, scene.polygonMask(), 0);
    return frame;
}

// One soak run: with a scene its frames, else the load frames of the kit.
int run(QApplication &application, int seconds, int interval, RoadScene *scene)
{
    FakeRadarServer server(nullptr);
    if (!server.listen()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    DisplayChain chain(kWidth, kHeight);
    DisplayChain::View view;
    view.showAverageTracks = true;
    view.showPolygonStats = true;
    chain.applyView(view);
    chain.applyRoad(DisplayChain::defaultRoad());
    Vexor17SerialTkvProtocolClient client(nullptr);
    chain.attach(&client);
    // Where the radar stands on the road, so that raw points are drawn too.
    chain.showPosition(RadarPosition(0.0, -4.5, 6.0, 0.0, 0.0, 0.0, true));
    if (chain.failedConnections() != 0) {
        std::fprintf(stderr, "%d display connections failed\n", chain.failedConnections());
        return 1;
    }
    client.connectToServer(server.url(), kReconnectMs);

    quint32 frames = 0;
    quint32 painted = 0;
    QTimer pump;
    pump.setInterval(kFrameMs);
    pump.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pump, &QTimer::timeout, &server, [&] {
        if (server.clientCount() == 0)
            return;
        // The stand-in server records what the client sends, and every
        // recorded message keeps the socket's whole read chunk alive: a
        // recorder that would grow by about 16 KiB a second, not the client.
        server.clearReceived();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        server.sendBinary(
                scene ? sceneFrame(*scene, ++frames, now)
                      : LoadFrames::sceneFrame(++frames, now, kObjects, kRawPoints, kPolygons));
        // Frames are answered by the client in the same event loop; the
        // picture of the previous one is painted now.
        chain.paint();
        ++painted;
    });
    pump.start();

    QElapsedTimer clock;
    clock.start();
    if (scene)
        std::printf("%s scene\n", qPrintable(scene->name()));
    std::printf("%8s %12s %10s %10s %10s %10s\n", "seconds", "resident KiB", "heap KiB", "frames",
                "objects", "raw points");
    std::printf("%8d %12ld %10ld %10u %10d %10d\n", 0, residentKiB(), heapInUseKiB(), frames,
                chain.table()->objectsTable()->rowCount(),
                chain.table()->rawObjectsTable()->rowCount());
    std::fflush(stdout);
    QEventLoop loop;
    QTimer report;
    report.setInterval(interval * 1000);
    // A coarse timer may come early, and then the run takes one interval
    // more than asked, its seconds printed one short.
    report.setTimerType(Qt::PreciseTimer);
    QObject::connect(&report, &QTimer::timeout, &application, [&] {
        const qint64 elapsed = clock.elapsed() / 1000;
        std::printf("%8lld %12ld %10ld %10u %10d %10d\n", elapsed, residentKiB(), heapInUseKiB(),
                    frames, chain.table()->objectsTable()->rowCount(),
                    chain.table()->rawObjectsTable()->rowCount());
        std::fflush(stdout);
        if (elapsed >= seconds)
            loop.quit();
    });
    report.start();
    const int result = loop.exec();
    pump.stop();
    client.disconnectFromServer();
    std::printf("painted %u of %u frames\n", painted, frames);
    std::fflush(stdout);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    // --scene NAME|all anywhere, then the seconds and the interval.
    QVector<RoadScene::Kind> scenes;
    bool scenesKnown = true;
    const int sceneAt = arguments.indexOf(QStringLiteral("--scene"));
    if (sceneAt >= 0) {
        const QString name = arguments.value(sceneAt + 1);
        for (const QString &each :
             name == QLatin1String("all") ? RoadScene::loadNames() : QStringList{ name }) {
            RoadScene::Kind kind = RoadScene::Kind::Normal;
            scenesKnown = scenesKnown && RoadScene::kindOf(each, &kind);
            scenes.append(kind);
        }
        arguments.erase(arguments.begin() + sceneAt,
                        arguments.begin() + std::min(sceneAt + 2, int(arguments.size())));
    }
    const int seconds = arguments.size() > 0 ? arguments.at(0).toInt() : kDefaultSeconds;
    const int interval = arguments.size() > 1 ? arguments.at(1).toInt() : kDefaultIntervalSeconds;
    if (seconds <= 0 || interval <= 0 || !scenesKnown) {
        std::fprintf(stderr,
                     "usage: bench_soak [--scene %s|all] [seconds] [report interval in seconds]\n",
                     qPrintable(RoadScene::loadNames().join(QLatin1Char('|'))));
        return 2;
    }
    if (scenes.isEmpty())
        return run(application, seconds, interval, nullptr);
    for (const RoadScene::Kind kind : qAsConst(scenes)) {
        // Each scene from its start, in displays of its own.
        auto scene = std::make_unique<RoadScene>(kind);
        const int result = run(application, seconds, interval, scene.get());
        if (result != 0)
            return result;
    }
    return 0;
}
