#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Builders of the binary messages a radar server relays in type T (a shift
// of 0x100 gives type W): tracked objects with their lanes, raw points,
// polygon statistics, uptime and cycle number, and whole frames of a road
// scene of any size, for the fault tests and the soak benchmark.
namespace LoadFrames {

constexpr quint16 kUptimeId = 0x600;
constexpr quint16 kCycleId = 0x601;
constexpr quint16 kFirstObjectId = 0x610;
constexpr quint16 kFirstObjectLaneId = 0x510;
constexpr quint16 kFirstRawId = 0x710;
constexpr quint16 kFirstPolygonId = 0x6D0;
constexpr int kMaxObjects = 64;
constexpr int kMaxRawPoints = 128;
constexpr int kMaxPolygons = 16;
constexpr int kTimeHeaderSize = 12;

inline QByteArray canRecord(quint16 id, quint64 word)
{
    QByteArray record(3 + 8, '\0');
    record[0] = char(id >> 8);
    record[1] = char(id & 0xFF);
    record[2] = char(8);
    qToBigEndian(word, record.data() + 3);
    return record;
}

// A value scaled by step and offset by zero, clamped into bits bits.
inline quint64 field(double value, double step, quint64 zero, int bits)
{
    const double maximum = double((quint64(1) << bits) - 1);
    return quint64(std::clamp(std::round(value / step) + double(zero), 0.0, maximum));
}

// The "#DT" time header: day, month, year, hour, minute, second, ms.
inline QByteArray timeHeader(const QDateTime &utc)
{
    QByteArray header(kTimeHeaderSize, '\0');
    const QDate date = utc.date();
    const QTime time = utc.time();
    header[0] = '#';
    header[1] = 'D';
    header[2] = 'T';
    header[3] = char(date.day());
    header[4] = char(date.month());
    qToLittleEndian(quint16(date.year()), header.data() + 5);
    header[7] = char(time.hour());
    header[8] = char(time.minute());
    header[9] = char(time.second());
    qToLittleEndian(quint16(time.msec()), header.data() + 10);
    return header;
}

// An object record and its lane record.
inline QByteArray object(quint8 id, double x, double y, double speedX, double speedY, double length,
                         quint8 lane, quint16 shift = 0)
{
    const quint64 word = (quint64(id & 0x3F) << 58) | (field(length, 0.2, 0, 8) << 50)
            | (field(speedY, 0.1, 1024, 11) << 39) | (field(speedX, 0.1, 1024, 11) << 28)
            | (field(y, 0.064, 8192, 14) << 14) | field(x, 0.064, 8192, 14);
    return canRecord(quint16(kFirstObjectId + id - shift), word)
            + canRecord(quint16(kFirstObjectLaneId + id - shift),
                        (quint64(id & 0x3F) << 58) | lane);
}

inline QByteArray rawPoint(quint8 id, double range, double azimuthDeg, double radialSpeed,
                           int amplitude, quint16 shift = 0)
{
    const quint64 word = (quint64(id & 0x7F) << 57) | (quint64(amplitude & 0x3FF) << 47)
            | (field(radialSpeed, 0.01, 16384, 15) << 32) | (field(azimuthDeg, 0.1, 512, 10) << 14)
            | field(range, 0.064, 8192, 14);
    return canRecord(quint16(kFirstRawId + id - shift), word);
}

// Both directions of a polygon with the same statistics.
inline QByteArray polygon(quint8 id, int present, int passed, double averageSpeed,
                          quint16 shift = 0)
{
    const quint64 stats = (field(averageSpeed, 0.1, 0, 10) << 22) | (quint64(present & 0x3F) << 16)
            | quint64(passed & 0xFFFF);
    return canRecord(quint16(kFirstPolygonId + id - shift), stats | (stats << 32));
}

// Frame number n of a scene: objects driving along lanes 1..lanes at
// 10..20 m/s over 0..100 m, raw points 10..100 m away (beyond the height of
// any mounting), polygon statistics,
// uptime and an advancing cycle number, with a time header of `time`.
inline QByteArray sceneFrame(quint32 n, const QDateTime &time, int objects, int rawPoints,
                             int polygons, quint16 shift = 0)
{
    constexpr double kFrameSeconds = 0.05;
    constexpr double kRoadLength = 100.0;
    constexpr double kLaneWidth = 3.5;
    QByteArray frame = timeHeader(time);
    frame += canRecord(quint16(kUptimeId - shift), quint64(n * 50u) << 32);
    frame += canRecord(quint16(kCycleId - shift), quint64(n) << 32);
    for (int i = 0; i < std::min(objects, kMaxObjects); ++i) {
        const double speed = 10.0 + (i % 11);
        const double x = std::fmod(i * 7.0 + n * kFrameSeconds * speed, kRoadLength);
        const bool outgoing = i % 2 == 0;
        const double y = outgoing ? -kLaneWidth / 2 : kLaneWidth / 2;
        frame += object(quint8(i), outgoing ? x : kRoadLength - x, y, outgoing ? speed : -speed,
                        0.0, 4.0 + (i % 5), quint8(outgoing ? 1 : 2), shift);
    }
    for (int i = 0; i < std::min(rawPoints, kMaxRawPoints); ++i)
        frame += rawPoint(quint8(i), 10.0 + std::fmod(i * 0.75 + n * 0.5, 90.0),
                          -40.0 + (i * 37 % 80), 5.0 - (i % 10), 15 + i % 40, shift);
    for (int i = 0; i < std::min(polygons, kMaxPolygons); ++i)
        frame += polygon(quint8(i), i % 4, int(n / 20 + i), 12.0 + i, shift);
    return frame;
}

} // namespace LoadFrames
