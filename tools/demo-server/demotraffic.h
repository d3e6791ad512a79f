#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QVector>
#include <QtGlobal>

// The made-up road scene of the demo radar server: a few vehicles driving
// along the two lanes of the road editor's default road (one lane each way,
// 3.5 m wide, 100 m long), reported the way the radar reports them. The
// server advances the scene once per frame and asks it for the frame's CAN
// records: tracked objects with their lanes, raw reflection points and the
// statistics of two detection polygons.
class DemoTraffic
{
public:
    // Type T message ids; the type W variant uses each id minus kTypeWShift.
    static constexpr ushort kUptimeId = 0x600;
    static constexpr ushort kCycleNumberId = 0x601;
    static constexpr ushort kFirstObjectId = 0x610;
    static constexpr ushort kFirstObjectLaneId = 0x510;
    static constexpr ushort kFirstRawPointId = 0x710;
    static constexpr ushort kFirstPolygonStatsId = 0x6D0;
    static constexpr ushort kReplyId = 0x500;
    static constexpr ushort kPositionCommandId = 0x4A0;
    static constexpr ushort kParamCommandId = 0x4F2;
    static constexpr ushort kAckId = 0x4F0;
    static constexpr ushort kTypeWShift = 0x100;

    static constexpr int kCanRecordSize = 11;
    static constexpr int kAckRecordSize = 4;

    DemoTraffic();

    // Where the radar stands (road metres); raw points are reported as seen
    // from there. The mounting angles are taken as 0.
    void setRadarMounting(double xOffset, double yOffset, double height);

    // Moves every vehicle on by `seconds`. A vehicle keeps its distance to
    // the one ahead in its lane; one that leaves the road comes back behind
    // the last one of its lane under a new object id.
    void advance(double seconds);

    // Appends the CAN records of the scene as it is now. `idShift` is
    // subtracted from every message id (0 for type T).
    void appendRecords(QByteArray *payload, ushort idShift);

    // One CAN record on the wire: id high, id low, length 8, then the data
    // word W big-endian (wire data byte 0 is W[63:56]).
    static QByteArray canRecord(ushort id, quint64 word);

private:
    struct Vehicle
    {
        uchar id;
        int part;       // road part number of its lane: -1 drives towards +X, 1 towards -X
        double x;       // end of the body nearest to X 0, m
        double desiredSpeed; // m/s along its direction of travel
        double speed;        // m/s, the desired one or less behind a slower vehicle
        double length;  // m
        double phase;   // of its small sideways sway, rad
    };

    struct Polygon
    {
        int part;
        double minX;
        double maxX;
        int passed = 0;
        double speedSum = 0.0;
    };

    static double laneCentreY(int part);
    static int direction(int part);
    static bool isOnRoad(const Vehicle &vehicle);
    // Free road from `vehicle` to `other` ahead of it in its lane, m.
    static double gapTo(const Vehicle &vehicle, const Vehicle &other);
    const Vehicle *leaderOf(const Vehicle &vehicle) const;
    double entryX(const Vehicle &vehicle) const;
    double followingSpeed(const Vehicle &vehicle, double seconds) const;
    double swayY(const Vehicle &vehicle) const;
    double swaySpeed(const Vehicle &vehicle) const;
    uchar freeObjectId() const;
    void appendObject(QByteArray *payload, const Vehicle &vehicle, ushort idShift) const;
    void appendRawPoint(QByteArray *payload, uchar id, double x, double y, double vx, double vy,
                        ushort idShift);
    void appendPolygon(QByteArray *payload, int polygonId, const Polygon &polygon,
                       ushort idShift) const;

    QVector<Vehicle> m_vehicles;
    QVector<Polygon> m_polygons;
    double m_time = 0.0;
    uchar m_lastObjectId = 0;
    double m_radarX = 0.0;
    double m_radarY = 0.0;
    double m_radarHeight = 0.0;
    QRandomGenerator m_random;
};
