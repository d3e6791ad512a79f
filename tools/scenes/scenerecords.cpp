/*
 * Packs a road scene's frame into 11-byte CAN records. Each value is divided by its step, rounded,
 * offset by its zero and clamped into its bit field. The fields are or-ed into one 64-bit word,
 * which canRecord writes big-endian after the two id bytes and a length byte. appendScene walks
 * the scene and calls the appender for each kind, and every appender subtracts idShift from its
 * record id.
 */
#include "scenerecords.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// Steps and offsets of the record fields.
constexpr double kLengthStep = 0.2;
constexpr double kSpeedStep = 0.1;
constexpr quint64 kSpeedZero = 1024;
constexpr double kRangeStep = 0.064;
constexpr quint64 kRangeZero = 8192;
constexpr double kRadialSpeedStep = 0.01;
constexpr quint64 kRadialSpeedZero = 16384;
constexpr double kAzimuthStepDeg = 0.1;
constexpr quint64 kAzimuthZero = 512;
constexpr double kAvgSpeedStep = 0.1;

// Scaled and offset value, clamped into a field of `bits` bits.
quint64 field(double value, double step, quint64 zero, int bits)
{
    const double maximum = double((quint64(1) << bits) - 1);
    // Example: a speed of -2.5 m/s with step 0.1 and zero 1024 gives -25 + 1024 = 999. A value
    // below the field's range clamps to 0 and one above it clamps to the all-ones maximum, for
    // instance 2047 for 11 bits.
    const double scaled = std::round(value / step) + double(zero);
    return quint64(std::clamp(scaled, 0.0, maximum));
}

quint64 field(quint64 value, int bits)
{
    const quint64 maximum = (quint64(1) << bits) - 1;
    return std::min(value, maximum);
}

quint64 directionHalf(const RoadScene::DirectionCounts &counts)
{
    // Average speed takes bits 31..22, present vehicles bits 21..16 and passed vehicles bits
    // 15..0, so the half fits the 32 bits that appendPolygon shifts it into. Negative counts
    // become 0, and passed is masked rather than clamped, so it wraps past 65535.
    return (field(counts.averageSpeed, kAvgSpeedStep, 0, 10) << 22)
            | (field(quint64(std::max(counts.present, 0)), 6) << 16)
            | (quint64(std::max(counts.passed, 0)) & 0xFFFF);
}

} // namespace

QByteArray SceneRecords::canRecord(ushort id, quint64 word)
{
    QByteArray record(kCanRecordSize, '\0');
    record[0] = char(id >> 8);
    record[1] = char(id & 0xFF);
    record[2] = char(8);
    qToBigEndian(word, record.data() + 3);
    return record;
}

void SceneRecords::appendObject(QByteArray *payload, const RoadScene::Object &object,
                                ushort idShift)
{
    const quint64 word = (field(object.id, 6) << 58)
            | (field(object.length, kLengthStep, 0, 8) << 50)
            | (field(object.speedY, kSpeedStep, kSpeedZero, 11) << 39)
            | (field(object.speedX, kSpeedStep, kSpeedZero, 11) << 28)
            | (field(object.y, kRangeStep, kRangeZero, 14) << 14)
            | field(object.x, kRangeStep, kRangeZero, 14);
    // Example: object id 5 with idShift 0 goes out under 0x615, and with idShift 0x100 under
    // 0x515.
    payload->append(canRecord(ushort(kFirstObjectId + object.id - idShift), word));

    const quint64 laneWord = (field(object.id, 6) << 58) | field(object.lane, 4);
    payload->append(canRecord(ushort(kFirstObjectLaneId + object.id - idShift), laneWord));
}

void SceneRecords::appendRawPoint(QByteArray *payload, const RoadScene::RawPoint &point,
                                  ushort idShift)
{
    // A negative amplitude counts as 0; the quotient is truncated, not rounded, before being
    // clamped to 10 bits.
    const quint64 amplitude = quint64(std::max(point.amplitude, 0) / RoadScene::kAmplitudeStep);
    const quint64 word = (field(point.id, 7) << 57) | (field(amplitude, 10) << 47)
            | (field(point.radialSpeed, kRadialSpeedStep, kRadialSpeedZero, 15) << 32)
            | (field(point.azimuthDeg, kAzimuthStepDeg, kAzimuthZero, 10) << 14)
            | field(point.range, kRangeStep, kRangeZero, 14);
    payload->append(canRecord(ushort(kFirstRawPointId + point.id - idShift), word));
}

void SceneRecords::appendPolygon(QByteArray *payload, int polygonId,
                                 const RoadScene::PolygonCounts &counts, ushort idShift)
{
    // Outgoing traffic (towards +X) fills the low half of the word, oncoming the high half.
    const quint64 word = directionHalf(counts.outgoing) | (directionHalf(counts.oncoming) << 32);
    payload->append(canRecord(ushort(kFirstPolygonStatsId + polygonId - idShift), word));
}

void SceneRecords::appendScene(QByteArray *payload, const RoadScene &scene, quint16 polygonMask,
                               ushort idShift)
{
    for (const RoadScene::Object &object : scene.objects())
        appendObject(payload, object, idShift);
    for (const RoadScene::RawPoint &point : scene.rawPoints())
        appendRawPoint(payload, point, idShift);
    for (int i = 0; i < RoadScene::kPolygonCount; ++i) {
        // Bit i of the mask selects polygon i.
        if ((polygonMask >> i) & 1u)
            appendPolygon(payload, i, scene.polygonCounts(i), idShift);
    }
}
