// Feeds the type T client the largest frame the radar sends (64 objects,
// 64 object lanes, 128 raw points, 16 polygons, uptime and cycle number,
// behind a time header) through the binary-message entry point, with one
// string-connected receiver on every value signal, and prints the median
// time per frame. A second run measures the whole intake of the frame as the
// main window wires it, without any display: the client, then the objects
// helper as the last receiver of the client's frame signals (on the editor's
// default road, with the radar's position known), and one receiver on each
// of the helper's signals.
//
// Options: --frames N measures N frames after the warm-up (default 5000);
// --part client or --part intake runs only one of the two. Under callgrind,
// --toggle-collect='*measure*' counts only the intake, not the building of
// the frames.

#include "canmessage.h"
#include "objectshelper.h"
#include "roadbuilder.h"
#include "roaddocuments.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// measure feeds these frames untimed, and main builds them on top of the measured count.
constexpr int kWarmUpFrames = 200;
constexpr int kDefaultMeasuredFrames = 5000;
constexpr int kObjects = 64;
constexpr int kRawPoints = 128;
constexpr int kPolygons = 16;
// Consecutive frames are stamped this far apart.
constexpr int kFrameIntervalMs = 50;
// Only printed beside the median; no check compares against it.
constexpr double kTargetUs = 50.0;

// Reaches the socket's slot directly, as the socket's binaryMessageReceived does.
class BenchClient : public Vexor17SerialTkvProtocolClient
{
    Q_OBJECT
    Q_DISABLE_COPY(BenchClient)

public:
    explicit BenchClient(QObject *parent = nullptr)
        : Vexor17SerialTkvProtocolClient(parent)
    { }
    // The slot runs synchronously, so the timer in measure covers decoding plus every directly
    // connected receiver.
    void feed(const QByteArray &message) { onServerDataReceived(message); }
};

// One receiver per value signal, doing a token amount of work.
class Receiver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Receiver)

public:
    explicit Receiver(QObject *parent = nullptr)
        : QObject(parent)
    { }

    bool attach(QObject *client)
    {
        // String-based SIGNAL/SLOT pairs are resolved at run time; a wrong signature makes connect
        // return false instead of failing to build.
        const char *const pairs[][2] = {
            { SIGNAL(frameStarted()), SLOT(onFrameStarted()) },
            { SIGNAL(frameDateTimeUtc(QDateTime)), SLOT(onFrameDateTimeUtc(QDateTime)) },
            { SIGNAL(uptimeInfo(int, int, int, int, int)),
              SLOT(onUptimeInfo(int, int, int, int, int)) },
            { SIGNAL(cycleNumber(qulonglong)), SLOT(onCycleNumber(qulonglong)) },
            { SIGNAL(roadObject(RoadObject)), SLOT(onRoadObject(RoadObject)) },
            { SIGNAL(rawRoadObject(RawRoadObject)), SLOT(onRawRoadObject(RawRoadObject)) },
            { SIGNAL(polygonStats(PolygonStats)), SLOT(onPolygonStats(PolygonStats)) },
            { SIGNAL(frameFinished()), SLOT(onFrameFinished()) },
            { SIGNAL(radarStateChanged(int)), SLOT(onRadarStateChanged(int)) },
        };
        bool ok = true;
        for (const auto &pair : pairs)
            ok = connect(client, pair[0], this, pair[1]) && ok;
        return ok;
    }

    double checksum = 0;
    int objects = 0;
    int rawPoints = 0;
    int polygons = 0;
    int state = 0;

public slots:
    // Counts restart with each frame, so after measure they hold the last frame's counts.
    void onFrameStarted() { objects = rawPoints = polygons = 0; }
    void onFrameDateTimeUtc(QDateTime time) { checksum += time.time().msec(); }
    void onUptimeInfo(int days, int hours, int minutes, int seconds, int milliseconds)
    {
        checksum += days + hours + minutes + seconds + milliseconds;
    }
    // Only the cycle's low bit is added, keeping the sum small.
    void onCycleNumber(qulonglong value) { checksum += double(value & 1); }
    void onRoadObject(RoadObject object)
    {
        ++objects;
        checksum += object.rangeX;
    }
    void onRawRoadObject(RawRoadObject object)
    {
        ++rawPoints;
        checksum += object.range;
    }
    void onPolygonStats(PolygonStats stats)
    {
        ++polygons;
        checksum += stats.outgoing.passed;
    }
    void onFrameFinished() { checksum += 1; }
    void onRadarStateChanged(int value) { state = value; }
};

// One receiver per signal of the objects helper, doing a token amount of work.
class HelperReceiver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(HelperReceiver)

public:
    explicit HelperReceiver(QObject *parent = nullptr)
        : QObject(parent)
    { }

    bool attach(QObject *helper)
    {
        const char *const pairs[][2] = {
            { SIGNAL(rawRoadObject(RawRoadObject)), SLOT(onRawRoadObject(RawRoadObject)) },
            { SIGNAL(sortingFinished(QVector<quint8>)), SLOT(onSortingFinished(QVector<quint8>)) },
            { SIGNAL(averageTracks(QMap<int, QPolygonF>)),
              SLOT(onAverageTracks(QMap<int, QPolygonF>)) },
        };
        bool ok = true;
        for (const auto &pair : pairs)
            ok = connect(helper, pair[0], this, pair[1]) && ok;
        return ok;
    }

    double checksum = 0;
    int rawPoints = 0;
    int frameRawPoints = 0;
    int sorted = 0;
    int tracks = 0;

public slots:
    void onRawRoadObject(RawRoadObject object)
    {
        ++rawPoints;
        checksum += object.rangeX;
    }
    // The frame's raw points come before its draw order.
    void onSortingFinished(QVector<quint8> ids)
    {
        // Relies on that order: the count between two draw orders is one frame's raw points.
        frameRawPoints = rawPoints;
        rawPoints = 0;
        sorted = ids.size();
        checksum += ids.isEmpty() ? 0 : ids.first();
    }
    void onAverageTracks(QMap<int, QPolygonF> lines)
    {
        ++tracks;
        checksum += lines.size();
    }
};

// The client-to-helper rows of the main window, in its order.
bool attachHelper(QObject *client, ObjectsHelper *helper)
{
    // Rows are connected after the Receiver's, so the helper is the last slot called for each
    // client signal.
    const char *const pairs[][2] = {
        { SIGNAL(radarStateChanged(int)), SLOT(setRadarState(int)) },
        { SIGNAL(frameStarted()), SLOT(startFilling()) },
        { SIGNAL(frameDateTimeUtc(QDateTime)), SLOT(setFrameDateTimeUtc(QDateTime)) },
        { SIGNAL(cycleNumber(qulonglong)), SLOT(setCycleNumber(qulonglong)) },
        { SIGNAL(roadObject(RoadObject)), SLOT(addObject(RoadObject)) },
        { SIGNAL(rawRoadObject(RawRoadObject)), SLOT(addRawObject(RawRoadObject)) },
        { SIGNAL(frameFinished()), SLOT(finishFilling()) },
    };
    bool ok = true;
    for (const auto &pair : pairs)
        ok = QObject::connect(client, pair[0], helper, pair[1]) && ok;
    return ok;
}

void applyRoad(ObjectsHelper *helper)
{
    RoadBuilder builder;
    // Qt allows a slot with fewer arguments than the signal; the QPointF is dropped.
    QObject::connect(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)), helper,
                     SLOT(startApplyingRoad(QRectF)));
    QObject::connect(&builder, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)), helper,
                     SLOT(setLaneCenterLines(QMap<int, QPolygonF>)));
    QObject::connect(&builder, SIGNAL(applyingRoadFinished()), helper, SLOT(finishApplyingRoad()));
    // The builder is local, so the helper gets the road only from what the builder emits during
    // this call.
    builder.setRoadConfig(RoadDocuments::defaultRoad());
}

// Shifts value to bit lo without masking, so a value wider than its slot spills into higher
// fields; field(20, 50) is 20 << 50.
quint64 field(quint64 value, int lo)
{
    return value << lo;
}

// Twelve bytes: "#DT", then day, month, year low and high byte, hour, minute, second, and
// milliseconds low and high. Year 2026 gives 0xEA, 0x07, and 500 ms gives 0xF4, 0x01.
QByteArray timeHeader(const QDateTime &utc)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    QByteArray bytes("#DT");
    bytes.append(char(d.day()));
    bytes.append(char(d.month()));
    bytes.append(char(d.year() & 0xFF));
    bytes.append(char(d.year() >> 8));
    bytes.append(char(t.hour()));
    bytes.append(char(t.minute()));
    bytes.append(char(t.second()));
    bytes.append(char(t.msec() & 0xFF));
    bytes.append(char(t.msec() >> 8));
    return bytes;
}

// Message order is time header, cycle, uptime, the objects, their lanes, the raw points and the
// polygons. Only the cycle-dependent words change between frames.
QByteArray fullFrame(const QDateTime &time, quint32 cycle)
{
    QByteArray payload = timeHeader(time);
    // The cycle sits in the upper 32 bits of the payload word.
    payload += CanMessage(0x601, quint64(cycle) << 32).toByteArray();
    payload += CanMessage(0x600, quint64(90061001u + cycle) << 32).toByteArray();
    for (int i = 0; i < kObjects; ++i) {
        // The id at bit 58 has six bits, enough for ids 0 to 63; the other fields differ per
        // object so no two records are equal.
        const quint64 w = field(quint64(i), 58) | field(20, 50) | field(1024 + i, 39)
                | field(1200 + i, 28) | field(8192 + 10 * i, 14) | field(8192 + 100 * i, 0);
        payload += CanMessage(ushort(0x610 + i), w).toByteArray();
    }
    for (int i = 0; i < kObjects; ++i)
        payload +=
                CanMessage(ushort(0x510 + i), field(quint64(i), 58) | quint64(i % 9)).toByteArray();
    for (int i = 0; i < kRawPoints; ++i) {
        // The id at bit 57 has seven bits, room for the 128 raw point ids.
        const quint64 w = field(quint64(i), 57) | field(300, 47) | field(16384 + i, 32)
                | field(512 + i, 14) | field(8192 + 50 * i, 0);
        payload += CanMessage(ushort(0x710 + i), w).toByteArray();
    }
    for (int i = 0; i < kPolygons; ++i) {
        // The field at bit 32 follows the cycle modulo 100, so polygon words vary from frame to
        // frame.
        const quint64 w = field(200, 54) | field(3, 48) | field(1000 + cycle % 100, 32)
                | field(150, 22) | field(2, 16) | field(500 + i, 0);
        payload += CanMessage(ushort(0x6D0 + i), w).toByteArray();
    }
    return payload;
}

struct Result
{
    double medianUs = 0;
    double p90Us = 0;
};

// Feeds the frames to the client, the first kWarmUpFrames untimed.
Result measure(BenchClient *client, const std::vector<QByteArray> &frames)
{
    for (int i = 0; i < kWarmUpFrames; ++i)
        client->feed(frames[size_t(i)]);
    std::vector<qint64> ns;
    // frames must exceed kWarmUpFrames; main guarantees at least one measured frame, otherwise ns
    // would be empty and the indexing below undefined.
    ns.reserve(frames.size() - kWarmUpFrames);
    QElapsedTimer timer;
    for (size_t i = kWarmUpFrames; i < frames.size(); ++i) {
        timer.start();
        client->feed(frames[i]);
        ns.push_back(timer.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    Result result;
    // With 5000 samples the median is element 2500 and the 90th percentile element 4500 of the
    // sorted times.
    result.medianUs = double(ns[ns.size() / 2]) / 1000.0;
    result.p90Us = double(ns[ns.size() * 9 / 10]) / 1000.0;
    return result;
}

QString describe(const Result &result)
{
    // Frames per second is 1e6 over the median, e.g. 20 us gives 50000.
    return QStringLiteral("median %1 us, 90th percentile %2 us, %3 frames/s")
            .arg(QString::number(result.medianUs, 'f', 2), QString::number(result.p90Us, 'f', 2),
                 QString::number(1e6 / result.medianUs, 'f', 0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    const QStringList arguments = QCoreApplication::arguments();
    int measuredFrames = kDefaultMeasuredFrames;
    // A missing value after --frames reads as an empty string, toInt fails, and the run stops with
    // an error.
    const int framesOption = arguments.indexOf(QStringLiteral("--frames"));
    if (framesOption >= 0) {
        bool ok = false;
        measuredFrames = arguments.value(framesOption + 1).toInt(&ok);
        if (!ok || measuredFrames < 1) {
            out << "--frames needs a positive number\n";
            return 1;
        }
    }
    const int partOption = arguments.indexOf(QStringLiteral("--part"));
    // --part with nothing after it yields an empty string and is rejected below.
    const QString part = partOption >= 0 ? arguments.value(partOption + 1) : QString();
    if (partOption >= 0 && part != QLatin1String("client") && part != QLatin1String("intake")) {
        out << "--part takes client or intake\n";
        return 1;
    }

    // A fixed start keeps the frames identical from run to run.
    QDateTime time(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    quint32 cycle = 1;
    // Frames are built ahead so that only the intake is timed.
    std::vector<QByteArray> frames;
    frames.reserve(size_t(kWarmUpFrames + measuredFrames));
    for (int i = 0; i < kWarmUpFrames + measuredFrames; ++i) {
        // Pre-incrementing means the first frame carries cycle 2.
        frames.push_back(fullFrame(time, ++cycle));
        time = time.addMSecs(kFrameIntervalMs);
    }

    // Without --part both runs take place, the client run first.
    if (part != QLatin1String("intake")) {
        BenchClient client;
        Receiver receiver;
        if (!receiver.attach(&client)) {
            out << "a connection failed\n";
            return 1;
        }
        const Result result = measure(&client, frames);
        // state holds the last value of radarStateChanged; the code treats 2 as working.
        if (receiver.state != 2) {
            out << "radar state did not become working\n";
            return 1;
        }
        // These counts are the last frame's, since onFrameStarted resets them.
        if (receiver.objects != kObjects || receiver.rawPoints != kRawPoints
            || receiver.polygons != kPolygons) {
            out << "unexpected re-emission: " << receiver.objects << " objects, "
                << receiver.rawPoints << " raw points, " << receiver.polygons << " polygons\n";
            return 1;
        }
        // Reports the last frame's byte count.
        out << "full frame (" << frames.back().size() << " bytes, " << kObjects << " objects, "
            << kObjects << " lanes, " << kRawPoints << " raw points, " << kPolygons
            << " polygons): " << describe(result) << " (target " << kTargetUs << " us); checksum "
            << QString::number(receiver.checksum, 'g', 6) << "\n";
    }

    if (part != QLatin1String("client")) {
        BenchClient client;
        Receiver receiver;
        ObjectsHelper helper;
        HelperReceiver helperReceiver;
        applyRoad(&helper);
        // The helper gets the radar's position before any frame arrives.
        helper.setPosition(RadarPosition(0, -4, 6, 2, 0, 0, true));
        // Connection order matters: the receiver goes first, so the helper receives each client
        // signal last, as in the main window.
        if (!receiver.attach(&client) || !attachHelper(&client, &helper)
            || !helperReceiver.attach(&helper)) {
            out << "a connection failed\n";
            return 1;
        }
        const Result result = measure(&client, frames);
        // tracks only has to be nonzero: averageTracks must have fired at least once over the
        // whole run.
        if (receiver.state != 2 || helperReceiver.sorted != kObjects
            || helperReceiver.frameRawPoints != kRawPoints || helperReceiver.tracks == 0) {
            out << "unexpected helper output: " << helperReceiver.sorted << " sorted objects, "
                << helperReceiver.frameRawPoints << " raw points, " << helperReceiver.tracks
                << " track emissions\n";
            return 1;
        }
        // The printed checksum adds both receivers' sums, so their work cannot be skipped.
        out << "whole intake (client, objects helper, no displays): " << describe(result)
            << "; checksum " << QString::number(receiver.checksum + helperReceiver.checksum, 'g', 6)
            << "\n";
    }
    return 0;
}

#include "bench_decode.moc"
