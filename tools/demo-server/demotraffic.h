#pragma once

#include "roadscene.h"
#include "scenerecords.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QtGlobal>

// The road scene of the demo radar server as the radar reports it: the
// server advances it once per frame and asks it for the frame's CAN
// records, which carry what the radar's modes let through: tracked objects
// with their lanes, raw reflection points, and the statistics of the
// detection polygons in use. In an imitator mode the scene is replaced by
// the one object of the radar's built-in imitator.
class DemoTraffic
{
public:
    // Type T message ids; the type W variant uses each id minus kTypeWShift.
    static constexpr ushort kUptimeId = 0x600;
    static constexpr ushort kCycleNumberId = 0x601;
    static constexpr ushort kFirstObjectId = SceneRecords::kFirstObjectId;
    static constexpr ushort kFirstObjectLaneId = SceneRecords::kFirstObjectLaneId;
    static constexpr ushort kFirstRawPointId = SceneRecords::kFirstRawPointId;
    static constexpr ushort kFirstPolygonStatsId = SceneRecords::kFirstPolygonStatsId;
    static constexpr ushort kReplyId = 0x500;
    static constexpr ushort kPositionCommandId = 0x4A0;
    static constexpr ushort kParamCommandId = 0x4F2;
    static constexpr ushort kAckId = 0x4F0;
    static constexpr ushort kTypeWShift = 0x100;

    static constexpr int kCanRecordSize = SceneRecords::kCanRecordSize;
    static constexpr int kAckRecordSize = 4;

    static constexpr int kObjectIdCount = RoadScene::kObjectIdCount;
    static constexpr int kRawPointIdCount = RoadScene::kRawPointIdCount;
    static constexpr int kPolygonCount = RoadScene::kPolygonCount;

    // The road the scene drives on.
    static constexpr double kRoadStartX = RoadScene::kRoadStartX;
    static constexpr double kRoadEndX = RoadScene::kRoadEndX;
    static constexpr double kLaneWidth = RoadScene::kLaneWidth;

    // A polygon's area, road metres.
    using Area = RoadScene::Area;

    explicit DemoTraffic(RoadScene::Kind scene = RoadScene::Kind::Normal);

    RoadScene::Kind scene() const { return m_scene.kind(); }
    // A load scene: 128 raw points and the statistics of 16 polygons.
    bool isFullLoad() const { return m_scene.isLoad(); }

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

    // Moves the scene on by `seconds`.
    void advance(double seconds);

    // Appends the CAN records of the scene as it is now. `idShift` is
    // subtracted from every message id (0 for type T).
    void appendRecords(QByteArray *payload, ushort idShift);

    // One CAN record on the wire: id high, id low, length 8, then the data
    // word W big-endian (wire data byte 0 is W[63:56]).
    static QByteArray canRecord(ushort id, quint64 word);

private:
    void appendImitator(QByteArray *payload, ushort idShift);

    RoadScene m_scene;
    bool m_issueObjects = true;
    bool m_issueRawPoints = true;
    uchar m_imitatorMode = 0;
    quint16 m_polygonMask = 0;
    QRandomGenerator m_random;
};
