/*
 * Decodes one radar frame payload. The payload is cut into acknowledgement records and CAN
 * records, and the acknowledgements go to the command queue. Each CAN record is then sent by its
 * id range to the road object, lane, raw point or polygon caches, or to the uptime, cycle-number
 * and reply handling. processRadarData runs these steps in a fixed order between frameStarted and
 * frameFinished, and the stored replies are only processed after frameFinished. Counts per message
 * id are kept in a vector sorted by id, with an index array over the standard CAN ids so most
 * lookups skip the search.
 */
#include "ivexor17serialconnectionclient.h"

#include <algorithm>

namespace {

// Lane values 9..15 from the 4-bit field become RoadObject::kNoLane.
constexpr int kObjectLaneMax = 8;

// Object record scalings.
constexpr double kLengthStep = 0.2;
// Speeds are 11-bit fields offset by 1024, so raw 1124 gives (1124 - 1024) * 0.1 = 10.0.
constexpr int kSpeedZero = 1024;
constexpr double kSpeedStep = 0.1;
// Ranges are 14-bit fields offset by 8192, so raw 9192 gives 1000 * 0.064 = 64.0.
constexpr int kRangeZero = 8192;
constexpr double kRangeStep = 0.064;

// Raw point scalings.
constexpr int kAmplitudeStep = 100;
// Radial speeds are 15-bit fields, so raw 16484 gives 1.0.
constexpr int kRadialSpeedZero = 16384;
constexpr double kRadialSpeedStep = 0.01;
// Azimuths are 10-bit fields, so raw 612 gives 10.0 degrees, covering -51.2 to +51.1.
constexpr int kAzimuthZero = 512;
constexpr double kAzimuthStepDeg = 0.1;

// Polygon statistics.
constexpr double kAvgSpeedStep = 0.1;

// Uptime split.
constexpr quint32 kMsPerDay = 86400000;
constexpr quint32 kMsPerHour = 3600000;
constexpr quint32 kMsPerMinute = 60000;
constexpr quint32 kMsPerSecond = 1000;
constexpr quint32 kHoursPerDay = 24;
constexpr quint32 kMinutesPerHour = 60;
constexpr quint32 kSecondsPerMinute = 60;

// The ids below this have a slot in the statistics index: every standard
// (11-bit) CAN id.
constexpr int kIndexedCanIds = 2048;

// The loop of splitPayload, for any containers with push_back; the
// acknowledgement ids are the array from ackIds to ackIdsEnd.
template <typename Acks, typename Records>
void splitRecords(const QByteArray &payload, const ushort *ackIds, const ushort *ackIdsEnd,
                  Acks *acks, Records *records)
{
    // At each offset, any number of acknowledgements are consumed first, then exactly one CAN
    // record. Trailing bytes that parse as neither, including an empty tail, end the loop. Null
    // output pointers still advance the offset, so either list can be skipped.
    const uchar *bytes = reinterpret_cast<const uchar *>(payload.constData());
    const int size = payload.size();
    int offset = 0;
    while (offset < size) {
        while (const auto ack =
                       parseAckMessage(bytes + offset, size - offset, ackIds, ackIdsEnd)) {
            if (acks)
                acks->push_back(*ack);
            offset += AckMessage::kWireSize;
        }
        CanMessage record;
        if (!CanMessage::parseInto(bytes + offset, size - offset, &record))
            break;
        if (records)
            records->push_back(record);
        offset += record.wireSize();
    }
}

} // namespace

// The acknowledgement ids are copied into a vector once, so every frame can pass them as a plain
// pointer range.
IVexor17SerialConnectionClient::IVexor17SerialConnectionClient(const MessageIds &ids,
                                                               QObject *parent)
    : IVexor17Client(parent),
      m_ids(ids),
      m_ackIds(ids.ack.cbegin(), ids.ack.cend())
{ }

IVexor17SerialConnectionClient::~IVexor17SerialConnectionClient() = default;

void IVexor17SerialConnectionClient::splitPayload(const QByteArray &payload,
                                                  const QList<ushort> &ackIds,
                                                  QVector<AckMessage> *acks,
                                                  QVector<CanMessage> *records)
{
    // The list is copied into a vector because splitRecords takes a pointer range.
    const std::vector<ushort> ids(ackIds.cbegin(), ackIds.cend());
    splitRecords(payload, ids.data(), ids.data() + ids.size(), acks, records);
}

int IVexor17SerialConnectionClient::processRadarData(const QDateTime &frameTime,
                                                     const QByteArray &payload)
{
    // The record lists are taken out of the members while the frame runs, so
    // a frame that arrives inside a receiver's nested event loop cannot
    // disturb them.
    std::vector<AckMessage> acks;
    std::vector<CanMessage> records;
    // The reused member vectors are swapped in, and clear keeps their capacity. They are swapped
    // back at the end, so the next frame allocates nothing.
    acks.swap(m_acks);
    records.swap(m_records);
    acks.clear();
    records.clear();

    splitRecords(payload, m_ackIds.data(), m_ackIds.data() + m_ackIds.size(), &acks, &records);

    // Outdated caches are pruned before this frame's records refill them.
    removeOutdatedRoadObjects(frameTime);
    clearRawRoadObjects();
    removeOutdatedPolygonStats(frameTime);

    emit frameStarted();
    emit frameDateTimeUtc(frameTime);

    // Acknowledgements are handled before any record. A busy code keeps the head command queued
    // without using an attempt. Any other unknown code counts as a failure carrying that code,
    // which costs one attempt.
    for (const AckMessage &ack : acks) {
        if (ack.code == AckMessage::kCodeDone)
            acknowledgeRadarCommand(CommandDone, ErrorNone);
        else if (ack.code == AckMessage::kCodeBusy)
            acknowledgeRadarCommand(CommandInProgress, ErrorBusy);
        else
            acknowledgeRadarCommand(CommandFailed, ack.code);
    }

    // A frame with only acknowledgements is still counted as valid.
    int result = RadarNoMessages;
    if (records.empty()) {
        countValidFrame();
    } else {
        // The result is RadarWorking only if a cycle-number record in this frame changed the
        // stored value. Otherwise it stays RadarBusy.
        const quint32 previousCycle = m_lastCycleNumber;
        result = RadarBusy;
        for (const CanMessage &record : records) {
            // The first bad record stops the loop. Records already dispatched keep their effects,
            // but the bad record gets no statistics and the frame is not counted as valid.
            if (!dispatchCanMessage(record, frameTime)) {
                result = RadarWrongMessages;
                break;
            }
            updateCanStatistics(record, frameTime);
        }
        if (result != RadarWrongMessages) {
            if (m_lastCycleNumber != previousCycle)
                result = RadarWorking;
            countValidFrame();
        }
    }

    // Cached data is emitted even for a frame that had a bad record.
    emitCachedData();

    if (isStatisticsEnabled()) {
        emit frameStats(framesReceivedCount(), framesValidCount());
        // A copy: receivers run synchronously and may reset the statistics.
        const std::vector<CanStatistics> statistics = m_canStatistics;
        for (const CanStatistics &entry : statistics)
            emit canMessageInfo(entry.id, entry.count, entry.last.toByteArray(), entry.dateTime);
    }

    emit frameFinished();

    // Replies gathered by storeReply during dispatch are only decoded here, after frameFinished.
    processReplies();

    m_acks.swap(acks);
    m_records.swap(records);
    return result;
}

bool IVexor17SerialConnectionClient::dispatchCanMessage(const CanMessage &message,
                                                        const QDateTime &frameTime)
{
    const MessageIds &ids = m_ids;
    const ushort id = message.id;
    // Every id type needs a full 8-byte record. A shorter one makes the whole frame wrong.
    const bool full = message.dlc == CanMessage::kMaxDataLength;
    const quint64 w = message.word();

    if (id >= ids.firstObject && id <= ids.lastObject) {
        if (!full)
            return false;
        // bits(w, hi, lo) takes the inclusive bit field hi..lo. The object id is 6 bits and the
        // length is 8 bits, so raw 25 gives 5.0.
        updateRoadObject(uchar(CanMessage::bits(w, 63, 58)),
                         (int(CanMessage::bits(w, 38, 28)) - kSpeedZero) * kSpeedStep,
                         (int(CanMessage::bits(w, 49, 39)) - kSpeedZero) * kSpeedStep,
                         (int(CanMessage::bits(w, 13, 0)) - kRangeZero) * kRangeStep,
                         (int(CanMessage::bits(w, 27, 14)) - kRangeZero) * kRangeStep,
                         int(CanMessage::bits(w, 57, 50)) * kLengthStep, frameTime);
        return true;
    }
    if (id >= ids.firstObjectLane && id <= ids.lastObjectLane) {
        if (!full)
            return false;
        // Lanes come from the low 4 bits and the object id from the top 6 bits.
        uchar lane = uchar(CanMessage::bits(w, 3, 0));
        if (lane > kObjectLaneMax)
            lane = RoadObject::kNoLane;
        setRoadObjectLane(uchar(CanMessage::bits(w, 63, 58)), lane);
        return true;
    }
    if (id >= ids.firstRawObject && id <= ids.lastRawObject) {
        if (!full)
            return false;
        // The point id is 7 bits, and the 10-bit amplitude is scaled by 100.
        addRawRoadObject(uchar(CanMessage::bits(w, 63, 57)),
                         (int(CanMessage::bits(w, 46, 32)) - kRadialSpeedZero) * kRadialSpeedStep,
                         (int(CanMessage::bits(w, 13, 0)) - kRangeZero) * kRangeStep,
                         (int(CanMessage::bits(w, 23, 14)) - kAzimuthZero) * kAzimuthStepDeg,
                         int(CanMessage::bits(w, 56, 47)) * kAmplitudeStep, frameTime);
        return true;
    }
    if (id >= ids.firstPolygonStats && id <= ids.lastPolygonStats) {
        if (!full)
            return false;
        // The polygon index is the id's offset from firstPolygonStats. The word holds two groups
        // of 6-bit, 16-bit and 10-bit fields, with each 10-bit field scaled by 0.1.
        updatePolygonStats(uchar(id - ids.firstPolygonStats), uchar(CanMessage::bits(w, 21, 16)),
                           ushort(CanMessage::bits(w, 15, 0)),
                           int(CanMessage::bits(w, 31, 22)) * kAvgSpeedStep,
                           uchar(CanMessage::bits(w, 53, 48)), ushort(CanMessage::bits(w, 47, 32)),
                           int(CanMessage::bits(w, 63, 54)) * kAvgSpeedStep, frameTime);
        return true;
    }
    // The ignored id is accepted only at full length and decodes nothing.
    if (id == ids.ignored)
        return full;
    if (id == ids.uptime) {
        if (!full)
            return false;
        // The upper 32 bits hold milliseconds. For example, u = 90061001 splits into 1 day, 1
        // hour, 1 minute, 1 second and 1 ms.
        const quint32 u = quint32(CanMessage::bits(w, 63, 32));
        emit uptimeInfo(int(u / kMsPerDay), int((u / kMsPerHour) % kHoursPerDay),
                        int((u / kMsPerMinute) % kMinutesPerHour),
                        int((u / kMsPerSecond) % kSecondsPerMinute), int(u % kMsPerSecond));
        return true;
    }
    if (id == ids.cycleNumber) {
        if (!full)
            return false;
        // processRadarData compares this value with its value from before the frame.
        m_lastCycleNumber = quint32(CanMessage::bits(w, 63, 32));
        emit cycleNumber(qulonglong(m_lastCycleNumber));
        return true;
    }
    // A false result from storeReply also marks the frame as wrong.
    if (id == ids.reply)
        return full && storeReply(message);
    // Any id outside the table, including an acknowledgement id that did not parse as one, fails
    // the frame.
    return false;
}

void IVexor17SerialConnectionClient::updateCanStatistics(const CanMessage &message,
                                                         const QDateTime &frameTime)
{
    // Through the index by id, the binary search only for an id without a
    // slot in it or without an entry yet.
    const ushort id = message.id;
    CanStatistics *entry = nullptr;
    // A slot of 0, an empty index or an id of 2048 or more falls back to the binary search.
    if (id < kIndexedCanIds && !m_canStatisticsIndex.empty()) {
        const int slot = m_canStatisticsIndex[id];
        if (slot > 0)
            entry = &m_canStatistics[size_t(slot - 1)];
    }
    if (!entry)
        entry = &findOrAddCanStatisticsEntry(id);
    ++entry->count;
    entry->last = message;
    entry->dateTime = frameTime;
}

IVexor17SerialConnectionClient::CanStatistics &
IVexor17SerialConnectionClient::findOrAddCanStatisticsEntry(ushort id)
{
    // The lower bound keeps m_canStatistics in ascending id order, which the search relies on.
    const auto it = std::lower_bound(
            m_canStatistics.begin(), m_canStatistics.end(), id,
            [](const CanStatistics &entry, ushort wanted) { return entry.id < wanted; });
    if (it != m_canStatistics.end() && it->id == id)
        return *it;
    // The position is taken before the insert, since the insert invalidates the iterator.
    const size_t index = size_t(it - m_canStatistics.begin());
    CanStatistics entry;
    entry.id = id;
    m_canStatistics.insert(it, entry);
    // The entries after the new one moved up by one.
    if (m_canStatisticsIndex.empty())
        m_canStatisticsIndex.assign(kIndexedCanIds, 0);
    // Each slot from the insert point on is rewritten. For example, with ids 5 and 9 in slots 1
    // and 2, inserting 7 sets slot 2 for id 7 and slot 3 for id 9.
    for (size_t i = index; i < m_canStatistics.size(); ++i) {
        const ushort entryId = m_canStatistics[i].id;
        if (entryId < kIndexedCanIds)
            m_canStatisticsIndex[entryId] = int(i + 1);
    }
    // The returned reference lasts only until the next insert.
    return m_canStatistics[index];
}

void IVexor17SerialConnectionClient::resetStatistics()
{
    IVexor17Client::resetStatistics();
    // Both are cleared together so no index slot points past the emptied vector. The index is
    // rebuilt on the next insert.
    m_canStatistics.clear();
    m_canStatisticsIndex.clear();
}
