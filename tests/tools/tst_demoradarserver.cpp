#include "connectwarnings.h"
#include "demoradarserver.h"
#include "vexor17serialtkvprotocolclient.h"
#include "vexor17serialwuxprotocolclient.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWaitMs = 3000;
constexpr int kBusy = 1;
constexpr int kWorking = 2;
// Short enough for a test, long enough to be seen in several frames.
constexpr int kTestRestartMs = 400;
constexpr int kTestDetectionMs = 300;
constexpr double kRoadLength = 100.0;
constexpr double kLaneCentre = 1.75;
constexpr double kSwayTolerance = 0.3;
// Raw points: the road's half-width with its roadsides, and a quantisation margin.
constexpr double kBesideRoad = 7.0;
constexpr double kRawMargin = 0.5;

QUrl urlOf(const DemoRadarServer &server)
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port()));
}

// What one frame brought: objects updated in it, raw points, polygon statistics.
struct FrameContents
{
    QList<RoadObject> objects;
    QList<RawRoadObject> rawPoints;
    QList<PolygonStats> polygons;
};

// Lane parameter key of a read-out answer.
using LaneParam = QPair<int, int>;

} // namespace

// The demo radar server driven by the program's own type T and type W radar
// clients over a real loopback connection.
class TestDemoRadarServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void greetsAndBecomesWorking();
    void objectsMoveAlongTheirLanes();
    void answersInformationAndPosition();
    void rawPointsLieOnTheRoad();
    void storesTheSetPosition();
    void servesTheTypeWVariant();
    void reportsTheFirmwareGiven();
    void keepsTheTuning();
    void keepsTheModes_data();
    void keepsTheModes();
    void objectsModeDecidesTheFrames_data();
    void objectsModeDecidesTheFrames();
    void answersSelfDiagnosis();
    void answersFreeCommandsFromTheTable();
    void keepsThePolygonParameters();
    void polygonUsageDecidesTheStatistics();
    void restartKeepsOnlyWhatWasSaved();
    void saveToFlashRestartsWithTheSavedValues();
    void lanesFollowTheAppliedConfiguration();
    void lanesAutoDetectionAndClear();
    void fullLoadFrames();
    void refusesCommandsWhenTold_data();
    void refusesCommandsWhenTold();
    void servesTheNamedScene_data();
    void servesTheNamedScene();

private:
    // Working state reached by `client`.
    bool waitWorking(IVexor17Client *client);
    // Working, and the client's own gets after the start answered.
    bool waitSettled();
    // Records the contents of every frame `client` decodes into `frames`.
    void recordFrames(IVexor17Client *client, QList<FrameContents> *frames);
    // The lane-bounds answers that have come so far, by (mark, parameter).
    void recordLaneBounds(QMap<LaneParam, QVariant> *bounds);
    // Asks for the lanes state until it is `state`.
    bool waitLanesState(int state, int timeoutMs = kWaitMs);

    std::unique_ptr<DemoRadarServer> m_server;
    std::unique_ptr<Vexor17SerialTkvProtocolClient> m_client;
};

void TestDemoRadarServer::initTestCase()
{
    ConnectWarnings::install();
}

void TestDemoRadarServer::init()
{
    ConnectWarnings::recorded().clear();
    m_server = std::make_unique<DemoRadarServer>();
    QVERIFY(m_server->listen(0));
    QVERIFY(m_server->port() != 0);
    m_client = std::make_unique<Vexor17SerialTkvProtocolClient>();
}

void TestDemoRadarServer::cleanup()
{
    m_client.reset();
    m_server.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

bool TestDemoRadarServer::waitWorking(IVexor17Client *client)
{
    bool working = false;
    const QMetaObject::Connection connection =
            connect(client, &IVexor17Client::radarStateChanged, this,
                    [&working](int state) { working = working || state == kWorking; });
    const bool reached = client->connectToServer(urlOf(*m_server), 0)
            && QTest::qWaitFor([&working]() { return working; }, kWaitMs);
    disconnect(connection);
    return reached;
}

bool TestDemoRadarServer::waitSettled()
{
    QSignalSpy positions(m_client.get(), &IVexor17Client::radarPosition);
    return waitWorking(m_client.get())
            && QTest::qWaitFor([&positions]() { return !positions.isEmpty(); }, kWaitMs);
}

void TestDemoRadarServer::recordFrames(IVexor17Client *client, QList<FrameContents> *frames)
{
    auto frameTime = std::make_shared<QDateTime>();
    connect(client, &IVexor17Client::frameStarted, this,
            [frames]() { frames->append(FrameContents()); });
    connect(client, &IVexor17Client::frameDateTimeUtc, this,
            [frameTime](const QDateTime &time) { *frameTime = time; });
    // Objects and statistics re-emitted from the cache keep their older time.
    connect(client, &IVexor17Client::roadObject, this,
            [frames, frameTime](const RoadObject &object) {
                if (!frames->isEmpty() && object.updated == *frameTime)
                    frames->last().objects.append(object);
            });
    connect(client, &IVexor17Client::rawRoadObject, this, [frames](const RawRoadObject &point) {
        if (!frames->isEmpty())
            frames->last().rawPoints.append(point);
    });
    connect(client, &IVexor17Client::polygonStats, this,
            [frames, frameTime](const PolygonStats &stats) {
                if (!frames->isEmpty() && stats.updated == *frameTime)
                    frames->last().polygons.append(stats);
            });
}

void TestDemoRadarServer::recordLaneBounds(QMap<LaneParam, QVariant> *bounds)
{
    connect(m_client.get(), &IVexor17Client::lanesBoundsParam, this,
            [bounds](uchar id, uchar param, const QVariant &value) {
                bounds->insert(LaneParam(id, param), value);
            });
}

bool TestDemoRadarServer::waitLanesState(int state, int timeoutMs)
{
    int last = -1;
    const QMetaObject::Connection connection = connect(m_client.get(), &IVexor17Client::lanesState,
                                                       this, [this, &last, state](int value) {
                                                           last = value;
                                                           if (value != state)
                                                               m_client->sendCmdGetLanesState();
                                                       });
    m_client->sendCmdGetLanesState();
    const bool reached = QTest::qWaitFor([&last, state]() { return last == state; }, timeoutMs);
    disconnect(connection);
    return reached;
}

void TestDemoRadarServer::greetsAndBecomesWorking()
{
    QSignalSpy serverStates(m_client.get(), &IVexor17Client::serverStateChanged);
    QSignalSpy protocols(m_client.get(), &IVexor17Client::usedProtocolChanged);
    QSignalSpy uptimes(m_client.get(), &IVexor17Client::uptimeInfo);
    QSignalSpy states(m_client.get(), &IVexor17Client::radarStateChanged);

    QVERIFY(waitWorking(m_client.get()));
    QCOMPARE(m_server->clientCount(), 1);
    QCOMPARE(serverStates.size(), 1);
    QCOMPARE(serverStates.at(0).at(0).toInt(), 5);
    QCOMPARE(serverStates.at(0).at(1).toString(), QStringLiteral("COM3"));
    QCOMPARE(serverStates.at(0).at(2).toString(), QStringLiteral("COM3"));
    QCOMPARE(protocols.size(), 1);
    QCOMPARE(protocols.at(0).at(0).toInt(), 0);
    QVERIFY(!uptimes.isEmpty());
    // Every frame decodes and advances the cycle: working is reached
    // directly and kept.
    QCOMPARE(states.size(), 1);
    QCOMPARE(states.at(0).at(0).toInt(), kWorking);

    QSignalSpy results(m_client.get(), &IVexor17Client::serverCommandResult);
    QSignalSpy recording(m_client.get(), &IVexor17Client::dataRecordingChanged);
    m_client->switchServerDataRecording(true);
    QTRY_COMPARE(recording.size(), 1);
    QCOMPARE(recording.at(0).at(0).toBool(), true);
    QCOMPARE(results.at(0).at(0).toInt(), 3);
    QCOMPARE(results.at(0).at(1).toBool(), true);
}

void TestDemoRadarServer::objectsMoveAlongTheirLanes()
{
    QMap<int, QList<RoadObject>> seen;
    connect(m_client.get(), &IVexor17Client::roadObject, this, [&seen](const RoadObject &object) {
        QList<RoadObject> &track = seen[object.id];
        if (track.isEmpty() || track.last().updated != object.updated)
            track.append(object);
    });
    QVERIFY(waitWorking(m_client.get()));
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 3 && seen.first().size() >= 4, kWaitMs);

    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const QList<RoadObject> &track = it.value();
        for (int i = 0; i < track.size(); ++i) {
            const RoadObject &object = track.at(i);
            QVERIFY2(object.rangeX >= 0.0 && object.rangeX <= kRoadLength,
                     qPrintable(QString::number(object.rangeX)));
            QVERIFY(qAbs(qAbs(object.rangeY) - kLaneCentre) < kSwayTolerance);
            QVERIFY(object.lane == 1 || object.lane == 2);
            QVERIFY(qAbs(object.speedX) > 5.0);
            QVERIFY(object.length > 1.0);
            // Right of the axis drives towards +X, left towards -X.
            QCOMPARE(object.speedX > 0, object.rangeY < 0);
            if (i > 0) {
                const double step = object.rangeX - track.at(i - 1).rangeX;
                QVERIFY2(step * object.speedX > 0.0,
                         qPrintable(QStringLiteral("id %1 step %2").arg(it.key()).arg(step)));
            }
        }
    }
}

void TestDemoRadarServer::answersInformationAndPosition()
{
    QSignalSpy hardware(m_client.get(), &IVexor17Client::hardwareInfo);
    QSignalSpy firmware(m_client.get(), &IVexor17Client::firmwareInfo);
    QSignalSpy transmitter(m_client.get(), &IVexor17Client::transmitterStateChanged);
    QSignalSpy objectsMode(m_client.get(), &IVexor17Client::objectsModeChanged);
    QSignalSpy positions(m_client.get(), &IVexor17Client::radarPosition);
    QSignalSpy commands(m_client.get(), &IVexor17Client::radarCommandStateChanged);

    // The client asks all of these by itself once the radar works.
    QVERIFY(waitWorking(m_client.get()));
    QTRY_COMPARE_WITH_TIMEOUT(positions.size(), 1, kWaitMs);
    QCOMPARE(hardware.size(), 1);
    QCOMPARE(hardware.at(0).at(0).toString(), QStringLiteral("Vexor-17 demo radar"));
    QCOMPARE(firmware.size(), 1);
    QCOMPARE(firmware.at(0).at(0).toString(), QStringLiteral("Demo firmware v2.14.0"));
    QCOMPARE(firmware.at(0).at(1).toInt(), 2);
    QCOMPARE(firmware.at(0).at(2).toInt(), 14);
    QCOMPARE(firmware.at(0).at(3).toInt(), 0);
    QCOMPARE(transmitter.size(), 1);
    QCOMPARE(transmitter.at(0).at(0).toBool(), true);
    QCOMPARE(objectsMode.size(), 1);
    QCOMPARE(objectsMode.at(0).at(0).value<uchar>(), uchar(2));

    const RadarPosition position = positions.at(0).at(0).value<RadarPosition>();
    QCOMPARE(position.xOffset, 0.0);
    QCOMPARE(position.yOffset, -4.5);
    QCOMPARE(position.height, 6.0);
    QCOMPARE(position.azimuth, 0.0);
    QVERIFY(qAbs(qRadiansToDegrees(position.altitude) - 5.0) < 1e-6);

    // Acknowledged on the first attempt: done, never failed.
    for (const QList<QVariant> &args : qAsConst(commands)) {
        QVERIFY(args.at(1).toInt() != 4);
        if (args.at(1).toInt() == 3)
            QCOMPARE(args.at(2).toInt(), 0);
    }
}

void TestDemoRadarServer::rawPointsLieOnTheRoad()
{
    QSignalSpy positions(m_client.get(), &IVexor17Client::radarPosition);
    QList<RawRoadObject> points;
    connect(m_client.get(), &IVexor17Client::frameStarted, this, [&points]() { points.clear(); });
    connect(m_client.get(), &IVexor17Client::rawRoadObject, this,
            [&points](const RawRoadObject &point) { points.append(point); });
    QVERIFY(waitWorking(m_client.get()));
    QTRY_COMPARE_WITH_TIMEOUT(positions.size(), 1, kWaitMs);
    // Two points for every vehicle on the road, at least three vehicles.
    QTRY_VERIFY(points.size() >= 6);

    // Located with the position the server reports, every point lies on the
    // road or just beside it, with amplitudes of the steps of 100.
    const RadarPosition position = positions.at(0).at(0).value<RadarPosition>();
    const QList<RawRoadObject> frame = points;
    for (RawRoadObject point : frame) {
        point.locate(position);
        QVERIFY2(point.rangeX >= -kRawMargin && point.rangeX <= kRoadLength + kRawMargin,
                 qPrintable(QString::number(point.rangeX)));
        QVERIFY2(qAbs(point.rangeY) <= kBesideRoad, qPrintable(QString::number(point.rangeY)));
        QVERIFY(point.amplitude > 0);
        QCOMPARE(point.amplitude % 100, 0);
    }
}

void TestDemoRadarServer::storesTheSetPosition()
{
    QSignalSpy positions(m_client.get(), &IVexor17Client::radarPosition);
    QVERIFY(waitWorking(m_client.get()));
    QTRY_COMPARE_WITH_TIMEOUT(positions.size(), 1, kWaitMs);

    m_client->sendCmdSetPosition(RadarPosition(-1.5, 2.25, 5.5, -10.0, 3.0, 1.0, true));
    m_client->sendCmdGetPosition();
    QTRY_COMPARE_WITH_TIMEOUT(positions.size(), 2, kWaitMs);
    const RadarPosition position = positions.at(1).at(0).value<RadarPosition>();
    QCOMPARE(position.xOffset, -1.5);
    QCOMPARE(position.yOffset, 2.25);
    QCOMPARE(position.height, 5.5);
    QVERIFY(qAbs(qRadiansToDegrees(position.azimuth) + 10.0) < 1e-6);
    QVERIFY(qAbs(qRadiansToDegrees(position.altitude) - 3.0) < 1e-6);
    QVERIFY(qAbs(qRadiansToDegrees(position.roll) - 1.0) < 1e-6);
}

void TestDemoRadarServer::servesTheTypeWVariant()
{
    Vexor17SerialWuxProtocolClient client;
    QSignalSpy protocols(&client, &IVexor17Client::usedProtocolChanged);
    QSignalSpy objects(&client, &IVexor17Client::roadObject);
    connect(&client, &IVexor17Client::connected, this,
            [&client]() { client.forceServerToChangeProtocol(1); });

    QVERIFY(waitWorking(&client));
    QTRY_VERIFY(!protocols.isEmpty() && protocols.last().at(0).toInt() == 1);
    QTRY_VERIFY(!objects.isEmpty());
}

void TestDemoRadarServer::reportsTheFirmwareGiven()
{
    m_server->setFirmwareVersion(QStringLiteral("1.17.0"));
    QSignalSpy firmware(m_client.get(), &IVexor17Client::firmwareInfo);
    QVERIFY(waitSettled());
    QCOMPARE(firmware.size(), 1);
    QCOMPARE(firmware.at(0).at(0).toString(), QStringLiteral("Demo firmware v1.17.0"));
    QCOMPARE(firmware.at(0).at(1).toInt(), 1);
    QCOMPARE(firmware.at(0).at(2).toInt(), 17);
    QCOMPARE(firmware.at(0).at(3).toInt(), 0);
}

void TestDemoRadarServer::keepsTheTuning()
{
    QVERIFY(waitSettled());
    QSignalSpy frequencies(m_client.get(), &IVexor17Client::frequencyIndex);
    QSignalSpy sensitivities(m_client.get(), &IVexor17Client::radarSensitivity);

    // As the radar starts, then as set.
    m_client->sendCmdGetFrequencyIndex();
    m_client->sendCmdGetRadarSensitivity();
    m_client->sendCmdSetFrequencyIndex(7);
    m_client->sendCmdSetRadarSensitivity(35);
    m_client->sendCmdGetFrequencyIndex();
    m_client->sendCmdGetRadarSensitivity();
    QTRY_COMPARE_WITH_TIMEOUT(sensitivities.size(), 2, kWaitMs);
    QCOMPARE(frequencies.size(), 2);
    QCOMPARE(frequencies.at(0).at(0).toInt(), 3);
    QCOMPARE(sensitivities.at(0).at(0).toInt(), 20);
    QCOMPARE(frequencies.at(1).at(0).toInt(), 7);
    QCOMPARE(sensitivities.at(1).at(0).toInt(), 35);
}

void TestDemoRadarServer::keepsTheModes_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mode");

    QTest::newRow("transmitter off") << 4 << 0;
    QTest::newRow("imitator type 2, high accuracy") << 6 << 6;
    QTest::newRow("raw points only") << 8 << 1;
    QTest::newRow("demo objects on") << 10 << 1;
}

void TestDemoRadarServer::keepsTheModes()
{
    QFETCH(int, command);
    QFETCH(int, mode);

    QVERIFY(waitSettled());
    QList<int> answers;
    connect(m_client.get(), &IVexor17Client::transmitterStateChanged, this,
            [&answers, command](bool isEnabled) {
                if (command == 4)
                    answers.append(isEnabled ? 1 : 0);
            });
    connect(m_client.get(), &IVexor17Client::imitatorModeChanged, this,
            [&answers, command](uchar value) {
                if (command == 6)
                    answers.append(value);
            });
    connect(m_client.get(), &IVexor17Client::objectsModeChanged, this,
            [&answers, command](uchar value) {
                if (command == 8)
                    answers.append(value);
            });
    connect(m_client.get(), &IVexor17Client::fakeObjectsModeChanged, this,
            [&answers, command](bool isEnabled) {
                if (command == 10)
                    answers.append(isEnabled ? 1 : 0);
            });

    // The set is answered with the value kept, and so is the get after it.
    m_client->sendAnySwitchCmd(command, uchar(mode));
    m_client->sendAnyCmdWithNoArgs(command + 1);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, kWaitMs);
    QCOMPARE(answers, QList<int>({ mode, mode }));
}

void TestDemoRadarServer::objectsModeDecidesTheFrames_data()
{
    QTest::addColumn<bool>("transmitter");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("rawPoints");

    QTest::newRow("tracked objects") << true << 0 << true << false;
    QTest::newRow("raw points") << true << 1 << false << true;
    QTest::newRow("both") << true << 2 << true << true;
    QTest::newRow("unknown mode") << true << 3 << false << false;
    QTest::newRow("transmitter off") << false << 2 << false << false;
}

void TestDemoRadarServer::objectsModeDecidesTheFrames()
{
    QFETCH(bool, transmitter);
    QFETCH(int, mode);
    QFETCH(bool, objects);
    QFETCH(bool, rawPoints);
    constexpr int kFramesChecked = 5;

    QVERIFY(waitSettled());
    QSignalSpy modes(m_client.get(), &IVexor17Client::objectsModeChanged);
    if (!transmitter)
        m_client->sendCmdSetTransmitterState(false);
    m_client->sendCmdSetObjectsMode(uchar(mode));
    QTRY_COMPARE_WITH_TIMEOUT(modes.size(), 1, kWaitMs);

    // Every frame after the answer carries what the mode says.
    QList<FrameContents> frames;
    recordFrames(m_client.get(), &frames);
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() > kFramesChecked, kWaitMs);
    for (int i = 0; i < kFramesChecked; ++i) {
        QCOMPARE(!frames.at(i).objects.isEmpty(), objects);
        QCOMPARE(!frames.at(i).rawPoints.isEmpty(), rawPoints);
        QCOMPARE(frames.at(i).polygons.size(), 2);
    }
}

void TestDemoRadarServer::answersSelfDiagnosis()
{
    QVERIFY(waitSettled());
    QSignalSpy results(m_client.get(), &IVexor17Client::selfDiagnosticsResult);
    m_client->sendCmdSelfDiagnostics();
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, kWaitMs);
    QCOMPARE(results.at(0).at(0).value<ushort>(), ushort(0x3F));
}

void TestDemoRadarServer::answersFreeCommandsFromTheTable()
{
    QVERIFY(waitSettled());
    QList<QList<int>> values;
    connect(m_client.get(), &IVexor17Client::freeCommandValue, this,
            [&values](uchar type, uchar action, uchar number, int value) {
                values.append({ type, action, number, value });
            });

    m_client->sendCmdFreeCommand(0, 99, 7, 1234);
    m_client->sendCmdFreeCommand(2, 99, 7, 0);
    m_client->sendCmdFreeCommand(3, 98, 1, 0);
    m_client->sendCmdSetFrequencyIndex(9);
    m_client->sendCmdFreeCommand(2, 65, 36, 0);
    m_client->sendCmdFreeCommand(5, 97, 2, -5000000);
    m_client->sendCmdFreeCommand(3, 97, 2, 0);
    QTRY_COMPARE_WITH_TIMEOUT(values.size(), 5, kWaitMs);
    const QList<QList<int>> expected = { { 2, 99, 7, 1234 },
                                         { 3, 98, 1, 0 },
                                         { 2, 65, 36, 9 },
                                         { 5, 97, 2, -5000000 },
                                         { 3, 97, 2, -5000000 } };
    QCOMPARE(values, expected);
}

void TestDemoRadarServer::keepsThePolygonParameters()
{
    constexpr int kLongWaitMs = 10000;
    constexpr uchar kPolygon = 5;
    constexpr uchar kGlobal = 8;
    QVERIFY(waitSettled());
    QMap<QPair<int, int>, double> points;
    QMap<QPair<int, int>, QVariant> basics;
    QMap<QPair<int, int>, QVariant> extras;
    QList<int> usages;
    connect(m_client.get(), &IVexor17Client::polygonPointParam, this,
            [&points](uchar id, uchar param, double value) {
                points.insert({ id, param }, value);
            });
    connect(m_client.get(), &IVexor17Client::polygonBasicParam, this,
            [&basics](uchar id, uchar param, const QVariant &value) {
                basics.insert({ id, param }, value);
            });
    connect(m_client.get(), &IVexor17Client::polygonExtraParam, this,
            [&extras](uchar id, uchar param, const QVariant &value) {
                extras.insert({ id, param }, value);
            });
    connect(m_client.get(), &IVexor17Client::polygonUsage, this,
            [&usages](uchar mask) { usages.append(mask); });

    // The vertices in the order a polygon is set: 0, 2, 1, 3, X before Y.
    const QList<QPair<int, double>> vertexValues = { { 0, 10.0 }, { 8, -3.0 }, { 2, 20.0 },
                                                     { 10, 1.0 }, { 1, 20.0 }, { 9, -3.0 },
                                                     { 3, 10.0 }, { 11, 1.0 } };
    const QList<QPair<int, QVariant>> basicValues = { { 0, 4 },    { 2, -12.5 }, { 3, 33.25 },
                                                      { 4, -1.5 }, { 5, 1.5 },   { 6, 1 },
                                                      { 7, 2 },    { 1, 3 } };
    for (const auto &vertex : vertexValues)
        m_client->sendCmdSetPolygonPointParam(kPolygon, uchar(vertex.first), vertex.second);
    for (const auto &basic : basicValues)
        m_client->sendCmdSetPolygonBasicParam(kPolygon, uchar(basic.first), basic.second);
    m_client->sendCmdSetPolygonExtraParam(kPolygon, 0, 0x85);
    m_client->sendCmdSetPolygonExtraParam(kGlobal, 0, 2);
    m_client->sendCmdSetPolygonExtraParam(kGlobal, 8, 1);
    m_client->sendCmdSetPolygonExtraParam(kGlobal, 9, 40);
    m_client->sendCmdSetPolygonUsage(0x21);
    m_client->sendCmdReinitPolygons();

    for (const auto &vertex : vertexValues)
        m_client->sendCmdGetPolygonPointParam(kPolygon, uchar(vertex.first));
    for (const auto &basic : basicValues)
        m_client->sendCmdGetPolygonBasicParam(kPolygon, uchar(basic.first));
    m_client->sendCmdGetPolygonExtraParam(kPolygon, 0);
    m_client->sendCmdGetPolygonExtraParam(kGlobal, 0);
    m_client->sendCmdGetPolygonExtraParam(kGlobal, 8);
    m_client->sendCmdGetPolygonExtraParam(kGlobal, 9);
    m_client->sendCmdGetPolygonUsage();
    // Never set: the default 0; set at the start: polygon 0's X min.
    m_client->sendCmdGetPolygonBasicParam(6, 1);
    m_client->sendCmdGetPolygonPointParam(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(points.size(), vertexValues.size() + 1, kLongWaitMs);

    for (const auto &vertex : vertexValues)
        QCOMPARE(points.value({ kPolygon, vertex.first }), vertex.second);
    QCOMPARE(points.value({ 0, 0 }), 30.0);
    for (const auto &basic : basicValues) {
        const QVariant value = basics.value({ kPolygon, basic.first });
        QVERIFY2(value.isValid(), qPrintable(QString::number(basic.first)));
        QCOMPARE(value.toDouble(), basic.second.toDouble());
    }
    QCOMPARE(basics.value({ 6, 1 }).toInt(), 0);
    QCOMPARE(extras.value({ kPolygon, 0 }).toInt(), 0x85);
    QCOMPARE(extras.value({ kGlobal, 0 }).toInt(), 2);
    QCOMPARE(extras.value({ kGlobal, 8 }).toInt(), 1);
    QCOMPARE(extras.value({ kGlobal, 9 }).toInt(), 40);
    // Taken by the set, then answered to the set (set and get) and to the get.
    QCOMPARE(usages, QList<int>({ 0x21, 0x21, 0x21 }));
}

void TestDemoRadarServer::polygonUsageDecidesTheStatistics()
{
    constexpr uchar kPolygon = 5;
    constexpr int kFramesChecked = 20;
    QVERIFY(waitSettled());
    QSignalSpy commands(m_client.get(), &IVexor17Client::radarCommandStateChanged);

    // Polygon 5 over the whole road, in use with polygon 0 instead of 1.
    const QList<QPair<int, double>> vertexValues = { { 0, 0.0 },  { 8, -3.5 },  { 2, 100.0 },
                                                     { 10, 3.5 }, { 1, 100.0 }, { 9, -3.5 },
                                                     { 3, 0.0 },  { 11, 3.5 } };
    for (const auto &vertex : vertexValues)
        m_client->sendCmdSetPolygonPointParam(kPolygon, uchar(vertex.first), vertex.second);
    m_client->sendCmdSetPolygonUsage(0x21);
    m_client->sendCmdReinitPolygons();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(commands.cbegin(), commands.cend(),
                                         [](const QList<QVariant> &args) {
                                             return args.at(0).toInt() == 38
                                                     && args.at(1).toInt() == 3;
                                         }),
                             kWaitMs);

    QList<FrameContents> frames;
    recordFrames(m_client.get(), &frames);
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() > kFramesChecked, kWaitMs);
    int mostPresent = 0;
    for (int i = 0; i < kFramesChecked; ++i) {
        const QList<PolygonStats> &polygons = frames.at(i).polygons;
        QCOMPARE(polygons.size(), 2);
        QCOMPARE(int(polygons.at(0).polygonId), 0);
        QCOMPARE(int(polygons.at(1).polygonId), int(kPolygon));
        mostPresent = std::max(mostPresent,
                               polygons.at(1).outgoing.present + polygons.at(1).oncoming.present);
        // Every vehicle on the road is inside polygon 5.
        QCOMPARE(polygons.at(1).outgoing.present + polygons.at(1).oncoming.present,
                 frames.at(i).objects.size());
    }
    QVERIFY(mostPresent >= 3);
}

void TestDemoRadarServer::restartKeepsOnlyWhatWasSaved()
{
    m_server->setRestartDuration(kTestRestartMs);
    QVERIFY(waitSettled());
    QSignalSpy states(m_client.get(), &IVexor17Client::radarStateChanged);
    QSignalSpy commands(m_client.get(), &IVexor17Client::radarCommandStateChanged);
    QSignalSpy frequencies(m_client.get(), &IVexor17Client::frequencyIndex);

    m_client->sendCmdSetFrequencyIndex(9);
    m_client->sendCmdSaveToFlash();
    m_client->sendCmdSetFrequencyIndex(11);
    m_client->sendCmdRestart();
    // Busy for a while, then working again.
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, kWaitMs);
    QCOMPARE(states.at(0).at(0).toInt(), kBusy);
    QCOMPARE(states.at(1).at(0).toInt(), kWorking);
    for (const int command : { 12, 13 }) {
        QVERIFY(std::any_of(commands.cbegin(), commands.cend(),
                            [command](const QList<QVariant> &args) {
                                return args.at(0).toInt() == command && args.at(1).toInt() == 3
                                        && args.at(2).toInt() == 0;
                            }));
    }

    m_client->sendCmdGetFrequencyIndex();
    QTRY_COMPARE_WITH_TIMEOUT(frequencies.size(), 1, kWaitMs);
    QCOMPARE(frequencies.at(0).at(0).toInt(), 9);
}

void TestDemoRadarServer::saveToFlashRestartsWithTheSavedValues()
{
    m_server->setRestartDuration(kTestRestartMs);
    QVERIFY(waitSettled());
    QSignalSpy states(m_client.get(), &IVexor17Client::radarStateChanged);
    QSignalSpy frequencies(m_client.get(), &IVexor17Client::frequencyIndex);

    m_client->sendCmdSetFrequencyIndex(7);
    m_client->sendCmdSaveToFlash();
    // Saving restarts the radar: busy for a while, then working again.
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, kWaitMs);
    QCOMPARE(states.at(0).at(0).toInt(), kBusy);
    QCOMPARE(states.at(1).at(0).toInt(), kWorking);

    m_client->sendCmdGetFrequencyIndex();
    QTRY_COMPARE_WITH_TIMEOUT(frequencies.size(), 1, kWaitMs);
    QCOMPARE(frequencies.at(0).at(0).toInt(), 7);
}

void TestDemoRadarServer::lanesFollowTheAppliedConfiguration()
{
    QVERIFY(waitSettled());
    QMap<LaneParam, QVariant> bounds;
    recordLaneBounds(&bounds);
    QSignalSpy found(m_client.get(), &IVexor17Client::lanesFoundCount);
    QSignalSpy total(m_client.get(), &IVexor17Client::lanesTotalCount);

    // As the lane configuration is written: count, clear, blocks, apply.
    // Block 0 at 0 m: lanes 0 and 1; block 1 at 50 m: lane 0 wider, lane 2 added.
    m_client->sendCmdSetLanesTotalCount(3);
    m_client->sendCmdRunLanesCommand(3);
    const auto lane = [this](uchar block, int index, double centre, double width) {
        m_client->sendCmdSetLanesConfigParam(block, uchar(2 + 2 * index), centre);
        m_client->sendCmdSetLanesConfigParam(block, uchar(3 + 2 * index), width);
    };
    lane(0, 0, -1.75, 3.5);
    lane(0, 1, 1.75, 3.5);
    m_client->sendCmdSetLanesConfigParam(0, 0, 0.0);
    m_client->sendCmdSetLanesConfigParam(0, 1, 3u);
    lane(1, 0, -2.0, 4.0);
    lane(1, 1, 1.75, 3.5);
    lane(1, 2, 5.0, 3.0);
    m_client->sendCmdSetLanesConfigParam(1, 0, 50.0);
    m_client->sendCmdSetLanesConfigParam(1, 1, 7u);
    m_client->sendCmdRunLanesCommand(4);

    // Behind the twenty commands of the configuration in the client's queue.
    constexpr int kLongWaitMs = 10000;
    QVERIFY(waitLanesState(4, kLongWaitMs));
    m_client->sendCmdGetLanesFoundCount();
    m_client->sendCmdGetLanesTotalCount();
    const QList<LaneParam> asked = { { 0, 1 },  { 0, 2 },  { 0, 3 },  { 5, 1 },  { 5, 2 },
                                     { 5, 3 },  { 5, 4 },  { 5, 5 },  { 10, 1 }, { 10, 2 },
                                     { 10, 3 }, { 10, 6 }, { 10, 7 }, { 11, 1 }, { 19, 1 } };
    for (const LaneParam &param : asked)
        m_client->sendCmdGetLanesBoundsParam(uchar(param.first), uchar(param.second));
    QTRY_COMPARE_WITH_TIMEOUT(bounds.size(), asked.size(), kWaitMs);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).at(0).toInt(), 3);
    QCOMPARE(total.size(), 1);
    QCOMPARE(total.at(0).at(0).toInt(), 3);

    // Masks as unsigned integers; bounds centre -/+ half the width, running
    // from one block to the next; nothing beyond the last block.
    const QMap<LaneParam, double> expected = {
        { { 0, 1 }, 3 },     { { 0, 2 }, -3.5 },  { { 0, 3 }, 0.0 },  { { 5, 1 }, 3 },
        { { 5, 2 }, -3.75 }, { { 5, 3 }, 0.0 },   { { 5, 4 }, 0.0 },  { { 5, 5 }, 3.5 },
        { { 10, 1 }, 7 },    { { 10, 2 }, -4.0 }, { { 10, 3 }, 0.0 }, { { 10, 6 }, 3.5 },
        { { 10, 7 }, 6.5 },  { { 11, 1 }, 0 },    { { 19, 1 }, 0 }
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = bounds.value(it.key());
        const QString where =
                QStringLiteral("mark %1 param %2").arg(it.key().first).arg(it.key().second);
        if (it.key().second == 1)
            QCOMPARE(value.userType(), int(QMetaType::UInt));
        QVERIFY2(qAbs(value.toDouble() - it.value()) < 1e-6,
                 qPrintable(where + QStringLiteral(": ") + value.toString()));
    }
}

void TestDemoRadarServer::lanesAutoDetectionAndClear()
{
    m_server->setDetectionDuration(kTestDetectionMs);
    QVERIFY(waitSettled());
    QMap<LaneParam, QVariant> bounds;
    recordLaneBounds(&bounds);
    QSignalSpy states(m_client.get(), &IVexor17Client::lanesState);
    QSignalSpy found(m_client.get(), &IVexor17Client::lanesFoundCount);

    m_client->sendCmdRunLanesCommand(2);
    m_client->sendCmdGetLanesState();
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, kWaitMs);
    QCOMPARE(states.at(0).at(0).toInt(), 1);

    // The two lanes of the demo road found, at every mark.
    QVERIFY(waitLanesState(3));
    m_client->sendCmdGetLanesFoundCount();
    m_client->sendCmdGetLanesBoundsParam(19, 1);
    m_client->sendCmdGetLanesBoundsParam(19, 2);
    m_client->sendCmdGetLanesBoundsParam(19, 5);
    QTRY_COMPARE_WITH_TIMEOUT(bounds.size(), 3, kWaitMs);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).at(0).toInt(), 2);
    QCOMPARE(bounds.value({ 19, 1 }).toUInt(), 3u);
    QCOMPARE(bounds.value({ 19, 2 }).toDouble(), -3.5);
    QCOMPARE(bounds.value({ 19, 5 }).toDouble(), 3.5);

    bounds.clear();
    m_client->sendCmdRunLanesCommand(3);
    QVERIFY(waitLanesState(0));
    m_client->sendCmdGetLanesFoundCount();
    m_client->sendCmdGetLanesBoundsParam(0, 1);
    QTRY_COMPARE_WITH_TIMEOUT(bounds.size(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 2, kWaitMs);
    QCOMPARE(found.at(1).at(0).toInt(), 0);
    QCOMPARE(bounds.value({ 0, 1 }).toUInt(), 0u);
}

void TestDemoRadarServer::fullLoadFrames()
{
    constexpr int kFramesChecked = 20;
    constexpr double kSlowest = 0.9;
    constexpr double kFastest = 1.8;
    // m: kFastest for 50 ms, with the 0.064 m steps of the record
    constexpr double kStepPerFrame = 0.2;
    m_server = std::make_unique<DemoRadarServer>(true);
    QVERIFY(m_server->listen(0));
    QVERIFY(m_server->isFullLoad());

    QList<FrameContents> frames;
    recordFrames(m_client.get(), &frames);
    QVERIFY(waitWorking(m_client.get()));
    const int first = frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() > first + kFramesChecked, kWaitMs);

    QMap<int, double> lastX;
    for (int i = first; i < first + kFramesChecked; ++i) {
        const FrameContents &frame = frames.at(i);
        // Every vehicle of the scene is on the road at the start.
        QCOMPARE(frame.objects.size(), 64);
        QCOMPARE(frame.rawPoints.size(), 128);
        QCOMPARE(frame.polygons.size(), 16);
        for (int p = 0; p < frame.polygons.size(); ++p)
            QCOMPARE(int(frame.polygons.at(p).polygonId), p);
        for (int k = 0; k < frame.objects.size(); ++k) {
            const RoadObject &object = frame.objects.at(k);
            QCOMPARE(int(object.id), k);
            QVERIFY(object.lane == 1 || object.lane == 2);
            // Slow enough for tracks of a thousand frames on a 100 m road.
            QVERIFY2(qAbs(object.speedX) >= kSlowest && qAbs(object.speedX) <= kFastest,
                     qPrintable(QString::number(object.speedX)));
            if (lastX.contains(k))
                QVERIFY(qAbs(object.rangeX - lastX.value(k)) <= kStepPerFrame);
            lastX.insert(k, object.rangeX);
        }
    }
}

void TestDemoRadarServer::refusesCommandsWhenTold_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("error"); // of the first failed attempt
    QTest::newRow("rejected") << int(DemoRadarServer::CommandAnswer::Rejected)
                              << int(DemoRadarServer::kRejectionCode);
    QTest::newRow("ignored") << int(DemoRadarServer::CommandAnswer::Ignored)
                             << int(IVexor17Client::ErrorTimedOut);
}

void TestDemoRadarServer::refusesCommandsWhenTold()
{
    QFETCH(int, answer);
    QFETCH(int, error);
    QVERIFY(waitSettled());
    m_server->setCommandAnswer(DemoRadarServer::CommandAnswer(answer));
    QList<QList<int>> reports;
    QObject context;
    connect(m_client.get(), &IVexor17Client::radarCommandStateChanged, &context,
            [&reports](int command, int state, int code) {
                reports.append({ command, state, code });
            });
    m_client->sendCmdSetRadarSensitivity(35);
    const QList<int> firstFailure{ IVexor17Client::CmdSetRadarSensitivity,
                                   IVexor17Client::CommandInProgress, error };
    QTRY_VERIFY_WITH_TIMEOUT(reports.contains(firstFailure), kWaitMs);
    if (error == IVexor17Client::ErrorTimedOut)
        return;

    // Rejected five times, and not acted on: the radar keeps its sensitivity.
    const QList<int> failure{ IVexor17Client::CmdSetRadarSensitivity, IVexor17Client::CommandFailed,
                              error };
    QTRY_VERIFY_WITH_TIMEOUT(reports.contains(failure), kWaitMs);
    m_server->setCommandAnswer(DemoRadarServer::CommandAnswer::Done);
    QSignalSpy sensitivities(m_client.get(), &IVexor17Client::radarSensitivity);
    m_client->sendCmdGetRadarSensitivity();
    QTRY_COMPARE_WITH_TIMEOUT(sensitivities.size(), 1, kWaitMs);
    QCOMPARE(sensitivities.at(0).at(0).toInt(), 20);
}

void TestDemoRadarServer::servesTheNamedScene_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<int>("fewestObjects");
    QTest::newRow("flowing") << int(RoadScene::Kind::Flowing) << 0;
    QTest::newRow("jam") << int(RoadScene::Kind::Jam) << 10;
    QTest::newRow("capacity") << int(RoadScene::Kind::Capacity) << 64;
    QTest::newRow("rush") << int(RoadScene::Kind::Rush) << 64;
}

void TestDemoRadarServer::servesTheNamedScene()
{
    QFETCH(int, scene);
    QFETCH(int, fewestObjects);
    constexpr int kFramesChecked = 20;
    m_server = std::make_unique<DemoRadarServer>(RoadScene::Kind(scene));
    QVERIFY(m_server->listen(0));
    QCOMPARE(int(m_server->scene()), scene);
    QVERIFY(m_server->isFullLoad());

    QList<FrameContents> frames;
    recordFrames(m_client.get(), &frames);
    QVERIFY(waitWorking(m_client.get()));
    const int first = frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() > first + kFramesChecked, kWaitMs);
    for (int i = first; i < first + kFramesChecked; ++i) {
        const FrameContents &frame = frames.at(i);
        QVERIFY(frame.objects.size() >= fewestObjects);
        QCOMPARE(frame.rawPoints.size(), 128);
        QCOMPARE(frame.polygons.size(), 16);
        QSet<int> ids;
        for (const RoadObject &object : frame.objects) {
            ids.insert(object.id);
            // The lane it is in: the right one right of the axis (a vehicle
            // crossing the axis may be a step of the record off).
            if (qAbs(object.rangeY) > 0.1)
                QCOMPARE(int(object.lane), object.rangeY < 0 ? 1 : 2);
            QVERIFY(qAbs(object.rangeY) < 3.5);
        }
        QCOMPARE(ids.size(), frame.objects.size());
    }
}

QTEST_GUILESS_MAIN(TestDemoRadarServer)
#include "tst_demoradarserver.moc"
