#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QVector>
#include <QtGlobal>

// The made-up road scene of the demo radar server: vehicles driving along
// the two lanes of the road editor's default road (one lane each way, 3.5 m
// wide, 100 m long), reported the way the radar reports them. The server
// advances the scene once per frame and asks it for the frame's CAN records:
// tracked objects with their lanes, raw reflection points and the statistics
// of the detection polygons in use.
//
// The normal scene holds a few vehicles that follow each other. The
// full-load scene holds 64 slow vehicles in eight files (long tracks), with
// 128 raw points and the statistics of 16 polygons in every frame; a vehicle
// that leaves the road is out of sight for about a second and comes back
// under its own id. In an imitator mode the scene is replaced by the one
// object of the radar's built-in imitator.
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

    static constexpr int kObjectIdCount = 64;
    static constexpr int kRawPointIdCount = 128;
    static constexpr int kPolygonCount = 16;

    // The road the scene drives on.
    static constexpr double kRoadStartX = 0.0;
    static constexpr double kRoadEndX = 100.0;
    static constexpr double kLaneWidth = 3.5;

    // A polygon's area, road metres.
    struct Area
    {
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
    };

    explicit DemoTraffic(bool isFullLoad = false);

    bool isFullLoad() const { return m_fullLoad; }

    // Where the radar stands (road metres); raw points are reported as seen
    // from there. The mounting angles are taken as 0.
    void setRadarMounting(double xOffset, double yOffset, double height);

    // What the radar issues: tracked objects (with their lanes), raw points,
    // both or neither. Polygon statistics are always issued.
    void setIssuing(bool isObjects, bool isRawPoints);
    // 0 the traffic scene; 1 and 5 the imitator of type 1, 2 and 6 of type 2
    // (5 and 6 without measurement noise); any other mode issues no object.
    void setImitatorMode(uchar mode);

    // The polygons whose statistics are issued (bit i: polygon i) and their
    // areas. Changing an area restarts its counts.
    void setPolygonMask(quint16 mask) { m_polygonMask = mask; }
    quint16 polygonMask() const { return m_polygonMask; }
    void setPolygonArea(int polygonId, const Area &area);
    Area polygonArea(int polygonId) const;
    void resetPolygonStats(quint16 mask);

    // Moves every vehicle on by `seconds`. In the normal scene a vehicle
    // keeps its distance to the one ahead in its lane; one that leaves the
    // road comes back behind the last one of its lane under a new object id.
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
        int part; // road part number of its lane: -1 drives towards +X, 1 towards -X
        double x; // end of the body nearest to X 0, m
        double desiredSpeed; // m/s along its direction of travel
        double speed; // m/s, the desired one or less behind a slower vehicle
        double length; // m
        double phase; // of its small sideways sway, rad
        double lateral = 0.0; // offset of its file from the lane centre, m
    };

    struct Polygon
    {
        Area area;
        // Index 0 outgoing traffic (towards +X), 1 oncoming.
        int passed[2] = { 0, 0 };
        double speedSum[2] = { 0.0, 0.0 };
    };

    static double laneCentreY(int part);
    static int direction(int part);
    bool isOnRoad(const Vehicle &vehicle) const;
    // Free road from `vehicle` to `other` ahead of it in its lane, m.
    static double gapTo(const Vehicle &vehicle, const Vehicle &other);
    const Vehicle *leaderOf(const Vehicle &vehicle) const;
    double entryX(const Vehicle &vehicle) const;
    double followingSpeed(const Vehicle &vehicle, double seconds) const;
    double vehicleY(const Vehicle &vehicle) const;
    double swayY(const Vehicle &vehicle) const;
    double swaySpeed(const Vehicle &vehicle) const;
    static bool isInside(const Area &area, double x, double y);
    uchar freeObjectId() const;
    void advanceFullLoad(Vehicle *vehicle, double seconds);
    void countPassing(const Vehicle &vehicle, double beforeX, double beforeY);
    void appendScene(QByteArray *payload, ushort idShift);
    void appendImitator(QByteArray *payload, ushort idShift);
    void appendObject(QByteArray *payload, uchar id, double x, double y, double speedX,
                      double speedY, double length, uchar lane, ushort idShift) const;
    bool appendRawPoint(QByteArray *payload, uchar id, double x, double y, double vx, double vy,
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
    double m_swayAmplitude = 0.0;
    double m_swayRate = 0.0;
    bool m_fullLoad = false;
    bool m_issueObjects = true;
    bool m_issueRawPoints = true;
    uchar m_imitatorMode = 0;
    quint16 m_polygonMask = 0;
    QRandomGenerator m_random;
};
