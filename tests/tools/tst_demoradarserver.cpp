#include "connectwarnings.h"
#include "demoradarserver.h"
#include "vexor17serialtkvprotocolclient.h"
#include "vexor17serialwuxprotocolclient.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 3000;
constexpr int kWorking = 2;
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

private:
    // Working state reached by `client`.
    bool waitWorking(IVexor17Client *client);

    std::unique_ptr<DemoRadarServer> m_server;
    std::unique_ptr<Vexor17SerialTkvProtocolClient> m_client;
};

void TestDemoRadarServer::initTestCase()
{
    ConnectWarnings::install();
}

void TestDemoRadarServer::init()
{
    m_server = std::make_unique<DemoRadarServer>();
    QVERIFY(m_server->listen(0));
    QVERIFY(m_server->port() != 0);
    m_client = std::make_unique<Vexor17SerialTkvProtocolClient>();
}

void TestDemoRadarServer::cleanup()
{
    m_client.reset();
    m_server.reset();
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::take()));
}

bool TestDemoRadarServer::waitWorking(IVexor17Client *client)
{
    bool working = false;
    const QMetaObject::Connection connection =
            connect(client, &IVexor17Client::radarStateChanged, this,
                    [&working](int state) { working = working || state == kWorking; });
    const bool reached =
            client->connectToServer(urlOf(*m_server), 0) && QTest::qWaitFor([&working]() {
                return working;
            }, kWaitMs);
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
    QCOMPARE(firmware.at(0).at(1).toInt(), 1);
    QCOMPARE(firmware.at(0).at(2).toInt(), 4);
    QCOMPARE(firmware.at(0).at(3).toInt(), 2);
    QCOMPARE(transmitter.size(), 1);
    QCOMPARE(transmitter.at(0).at(0).toBool(), true);
    QCOMPARE(objectsMode.size(), 1);
    QCOMPARE(objectsMode.at(0).at(0).value<uchar>(), uchar(2));

    const RadarPosition position = positions.at(0).at(0).value<RadarPosition>();
    QCOMPARE(position.xOffset, 0.0);
    QCOMPARE(position.yOffset, -4.5);
    QCOMPARE(position.height, 6.0);
    QCOMPARE(position.azimuth, 0.0);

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

QTEST_GUILESS_MAIN(TestDemoRadarServer)
#include "tst_demoradarserver.moc"
