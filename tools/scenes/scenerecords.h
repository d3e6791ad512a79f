#pragma once

#include "roadscene.h"

#include <QByteArray>
#include <QtGlobal>

// The CAN records in which the radar sends a road scene's frame: a tracked
// object and its lane, a raw point, a polygon's statistics, each record
// on the wire as the radar server relays it (id high, id low, length 8,
// then the data word W big-endian: wire data byte 0 is W[63:56]). The ids
// are those of protocol variant type T; `idShift` is subtracted from each
// (0x100 gives type W).
class SceneRecords
{
public:
    static constexpr ushort kFirstObjectId = 0x610;
    static constexpr ushort kFirstObjectLaneId = 0x510;
    static constexpr ushort kFirstRawPointId = 0x710;
    static constexpr ushort kFirstPolygonStatsId = 0x6D0;
    static constexpr int kCanRecordSize = 11;

    static QByteArray canRecord(ushort id, quint64 word);

    // An object record and its lane record.
    static void appendObject(QByteArray *payload, const RoadScene::Object &object, ushort idShift);
    static void appendRawPoint(QByteArray *payload, const RoadScene::RawPoint &point,
                               ushort idShift);
    static void appendPolygon(QByteArray *payload, int polygonId,
                              const RoadScene::PolygonCounts &counts, ushort idShift);
    // The scene as it is now: every object with its lane, every raw point
    // and the polygons of `polygonMask`, in that order.
    static void appendScene(QByteArray *payload, const RoadScene &scene, quint16 polygonMask,
                            ushort idShift);
};
