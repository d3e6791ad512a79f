#include "ivexor17serialconnectionclient.h"

#include <algorithm>

namespace {

constexpr int kObjectLaneMax = 8;

// Object record scalings.
constexpr double kLengthStep = 0.2;
constexpr int kSpeedZero = 1024;
constexpr double kSpeedStep = 0.1;
constexpr int kRangeZero = 8192;
constexpr double kRangeStep = 0.064;

// Raw point scalings.
constexpr int kAmplitudeStep = 100;
constexpr int kRadialSpeedZero = 16384;
constexpr double kRadialSpeedStep = 0.01;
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

} // namespace

IVexor17SerialConnectionClient::IVexor17SerialConnectionClient(const MessageIds &ids,
                                                               QObject *parent)
    : IVexor17Client(parent),
      m_ids(ids)
{ }

IVexor17SerialConnectionClient::~IVexor17SerialConnectionClient() = default;

void IVexor17SerialConnectionClient::splitPayload(const QByteArray &payload,
                                                  const QList<ushort> &ackIds,
                                                  QVector<AckMessage> *acks,
                                                  QVector<CanMessage> *records)
{
    const uchar *bytes = reinterpret_cast<const uchar *>(payload.constData());
    const int size = payload.size();
    int offset = 0;
    while (offset < size) {
        while (const auto ack = parseAckMessage(bytes + offset, size - offset, ackIds)) {
            if (acks)
                acks->append(*ack);
            offset += AckMessage::kWireSize;
        }
        const auto record = CanMessage::parse(bytes + offset, size - offset);
        if (!record)
            break;
        if (records)
            records->append(*record);
        offset += record->wireSize();
    }
}

int IVexor17SerialConnectionClient::processRadarData(const QDateTime &frameTime,
                                                     const QByteArray &payload)
{
    // The record lists are taken out of the members while the frame runs, so
    // a frame that arrives inside a receiver's nested event loop cannot
    // disturb them.
    QVector<AckMessage> acks;
    QVector<CanMessage> records;
    acks.swap(m_acks);
    records.swap(m_records);
    acks.clear();
    records.clear();

    splitPayload(payload, m_ids.ack, &acks, &records);

    removeOutdatedRoadObjects(frameTime);
    clearRawRoadObjects();
    removeOutdatedPolygonStats(frameTime);

    emit frameStarted();
    emit frameDateTimeUtc(frameTime);

    for (const AckMessage &ack : qAsConst(acks)) {
        if (ack.code == AckMessage::kCodeDone)
            acknowledgeRadarCommand(CommandDone, ErrorNone);
        else if (ack.code == AckMessage::kCodeBusy)
            acknowledgeRadarCommand(CommandInProgress, ErrorBusy);
        else
            acknowledgeRadarCommand(CommandFailed, ack.code);
    }

    int result = RadarNoMessages;
    if (records.isEmpty()) {
        countValidFrame();
    } else {
        const quint32 previousCycle = m_lastCycleNumber;
        result = RadarBusy;
        for (const CanMessage &record : qAsConst(records)) {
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

    emitCachedData();

    if (isStatisticsEnabled()) {
        emit frameStats(framesReceivedCount(), framesValidCount());
        // A copy: receivers run synchronously and may reset the statistics.
        const QVector<CanStatistics> statistics = m_canStatistics;
        for (const CanStatistics &entry : statistics)
            emit canMessageInfo(entry.id, entry.count, entry.last.toByteArray(), entry.dateTime);
    }

    emit frameFinished();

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
    const bool full = message.dlc == CanMessage::kMaxDataLength;
    const quint64 w = message.word();

    if (id >= ids.firstObject && id <= ids.lastObject) {
        if (!full)
            return false;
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
        uchar lane = uchar(CanMessage::bits(w, 3, 0));
        if (lane > kObjectLaneMax)
            lane = RoadObject::kNoLane;
        setRoadObjectLane(uchar(CanMessage::bits(w, 63, 58)), lane);
        return true;
    }
    if (id >= ids.firstRawObject && id <= ids.lastRawObject) {
        if (!full)
            return false;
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
        updatePolygonStats(uchar(id - ids.firstPolygonStats), uchar(CanMessage::bits(w, 21, 16)),
                           ushort(CanMessage::bits(w, 15, 0)),
                           int(CanMessage::bits(w, 31, 22)) * kAvgSpeedStep,
                           uchar(CanMessage::bits(w, 53, 48)), ushort(CanMessage::bits(w, 47, 32)),
                           int(CanMessage::bits(w, 63, 54)) * kAvgSpeedStep, frameTime);
        return true;
    }
    if (id == ids.ignored)
        return full;
    if (id == ids.uptime) {
        if (!full)
            return false;
        const quint32 u = quint32(CanMessage::bits(w, 63, 32));
        emit uptimeInfo(int(u / kMsPerDay), int((u / kMsPerHour) % kHoursPerDay),
                        int((u / kMsPerMinute) % kMinutesPerHour),
                        int((u / kMsPerSecond) % kSecondsPerMinute), int(u % kMsPerSecond));
        return true;
    }
    if (id == ids.cycleNumber) {
        if (!full)
            return false;
        m_lastCycleNumber = quint32(CanMessage::bits(w, 63, 32));
        emit cycleNumber(qulonglong(m_lastCycleNumber));
        return true;
    }
    if (id == ids.reply)
        return full && storeReply(message);
    return false;
}

void IVexor17SerialConnectionClient::updateCanStatistics(const CanMessage &message,
                                                         const QDateTime &frameTime)
{
    CanStatistics &entry = canStatisticsEntry(message.id);
    ++entry.count;
    entry.last = message;
    entry.dateTime = frameTime;
}

IVexor17SerialConnectionClient::CanStatistics &
IVexor17SerialConnectionClient::canStatisticsEntry(ushort id)
{
    const int size = m_canStatistics.size();
    const int last = m_lastCanStatistics;
    if (last < size) {
        CanStatistics &entry = m_canStatistics[last];
        if (entry.id == id)
            return entry;
        if (last + 1 < size && m_canStatistics.at(last + 1).id == id) {
            m_lastCanStatistics = last + 1;
            return m_canStatistics[last + 1];
        }
    }
    const auto it = std::lower_bound(
            m_canStatistics.begin(), m_canStatistics.end(), id,
            [](const CanStatistics &entry, ushort wanted) { return entry.id < wanted; });
    int index = int(it - m_canStatistics.begin());
    if (it == m_canStatistics.end() || it->id != id) {
        CanStatistics entry;
        entry.id = id;
        m_canStatistics.insert(index, entry);
    }
    m_lastCanStatistics = index;
    return m_canStatistics[index];
}

void IVexor17SerialConnectionClient::resetStatistics()
{
    IVexor17Client::resetStatistics();
    m_lastCanStatistics = 0;
    m_canStatistics.clear();
}
