#include "ivexor17client.h"

#include <QDate>
#include <QTime>
#include <QTimer>

// Frame intake: the time header of each binary message, the debounced radar
// state, the caches of objects, raw points and polygon statistics, and their
// re-emission once per frame.

namespace {

// Debounce: a state takes effect on the third consecutive frame reporting it.
constexpr int kConfirmFrames = 2;

// Time header of a binary message: "#DT", day, month, year (LE), hour,
// minute, second, millisecond (LE), then the payload.
constexpr int kTimeHeaderSize = 12;
constexpr char kTimeHeaderMarker[] = { '#', 'D', 'T' };
constexpr int kHeaderDay = 3;
constexpr int kHeaderMonth = 4;
constexpr int kHeaderYear = 5;
constexpr int kHeaderHour = 7;
constexpr int kHeaderMinute = 8;
constexpr int kHeaderSecond = 9;
constexpr int kHeaderMillisecond = 10;

uchar byteAt(const QByteArray &data, int index)
{
    return static_cast<uchar>(data.at(index));
}

ushort littleEndian16(const QByteArray &data, int index)
{
    return static_cast<ushort>(byteAt(data, index) | (byteAt(data, index + 1) << 8));
}

// A cached entry is stale when its time lies more than 500 ms from the frame
// time in either direction: after the frame clock jumps back, an entry from
// before the jump would otherwise stay until the clock caught up.
bool isStale(const QDateTime &updated, const QDateTime &frameTime)
{
    const qint64 gapMs = updated.msecsTo(frameTime);
    return gapMs > RoadObject::kOutdatedAfterMs || gapMs < -RoadObject::kOutdatedAfterMs;
}

// Erases the stale entries of a cache whose values carry their `updated`
// time, and narrows the bounds of the times to the entries left.
template <typename Cache, typename Bounds>
void removeStaleEntries(Cache *cache, Bounds *bounds, const QDateTime &frameTime)
{
    if (!bounds->mayHoldStale(frameTime))
        return;
    *bounds = Bounds();
    cache->eraseIf([bounds, &frameTime](const auto &value) {
        if (isStale(value.updated, frameTime))
            return true;
        bounds->include(value.updated);
        return false;
    });
}

} // namespace

void IVexor17Client::TimeBounds::include(const QDateTime &updated)
{
    if (updated.isValid())
        include(updated.toMSecsSinceEpoch());
}

bool IVexor17Client::TimeBounds::mayHoldStale(const QDateTime &frameTime) const
{
    // Entries or a frame without a valid time are never stale.
    if (earliest > latest || !frameTime.isValid())
        return false;
    const qint64 frameMs = frameTime.toMSecsSinceEpoch();
    return frameMs - earliest > RoadObject::kOutdatedAfterMs
            || frameMs - latest < -RoadObject::kOutdatedAfterMs;
}

void IVexor17Client::onServerDataReceived(const QByteArray &data)
{
    QDateTime frameTime = QDateTime::currentDateTimeUtc();
    QByteArray payload = data;
    if (data.size() > kTimeHeaderSize && data.at(0) == kTimeHeaderMarker[0]
        && data.at(1) == kTimeHeaderMarker[1] && data.at(2) == kTimeHeaderMarker[2]) {
        const QDate date(littleEndian16(data, kHeaderYear), byteAt(data, kHeaderMonth),
                         byteAt(data, kHeaderDay));
        const QTime time(byteAt(data, kHeaderHour), byteAt(data, kHeaderMinute),
                         byteAt(data, kHeaderSecond), littleEndian16(data, kHeaderMillisecond));
        // QDateTime takes an invalid time as midnight: check both parts.
        if (date.isValid() && time.isValid())
            frameTime = QDateTime(date, time, Qt::UTC);
        payload = data.mid(kTimeHeaderSize);
    }

    ++m_framesReceived;
    m_offlineTimer->start();

    // A frame decoded inside a receiver of this one keeps its own time
    // here until it returns.
    const QDateTime *const outerFrameTime = m_decodedFrameTime;
    const bool outerFrameTimeValid = m_decodedFrameTimeValid;
    const qint64 outerFrameTimeMs = m_decodedFrameTimeMs;
    m_decodedFrameTime = &frameTime;
    m_decodedFrameTimeValid = frameTime.isValid();
    m_decodedFrameTimeMs = m_decodedFrameTimeValid ? frameTime.toMSecsSinceEpoch() : 0;
    const int state = processRadarData(frameTime, payload);
    m_decodedFrameTime = outerFrameTime;
    m_decodedFrameTimeValid = outerFrameTimeValid;
    m_decodedFrameTimeMs = outerFrameTimeMs;

    if (state != m_pendingState) {
        m_pendingState = state;
        m_confirmCountdown = kConfirmFrames;
        return;
    }
    if (m_confirmCountdown > 0) {
        --m_confirmCountdown;
        if (m_confirmCountdown > 0)
            return;
    }
    if (state == RadarNoMessages) {
        doMarkRadarOffline();
        return;
    }
    if (state != m_radarState) {
        m_radarState = state;
        if (state == RadarWorking)
            doQueueMandatoryRadarGetCommands(true);
        emit radarStateChanged(state);
    }
}

void IVexor17Client::doMarkRadarOffline()
{
    const bool wasOnline = m_radarState != RadarNoMessages;
    m_radarState = RadarNoMessages;
    m_pendingState = RadarNoMessages;
    m_confirmCountdown = kConfirmFrames;
    m_offlineTimer->stop();
    m_mandatoryTimer->stop();
    if (!wasOnline)
        return;
    m_roadObjectCache.clear();
    m_rawRoadObjectCache.clear();
    m_rawRoadObjectCount = 0;
    m_polygonStatsCache.clear();
    clearRadarCommandQueue();
    emit radarStateChanged(RadarNoMessages);
}

void IVexor17Client::resetStatistics()
{
    m_framesReceived = 0;
    m_framesValid = 0;
}

int IVexor17Client::processRadarData(const QDateTime &frameTime, const QByteArray &payload)
{
    Q_UNUSED(frameTime)
    Q_UNUSED(payload)
    return RadarNoMessages;
}

void IVexor17Client::updateRoadObject(uchar id, double speedX, double speedY, double rangeX,
                                      double rangeY, double length, const QDateTime &updated)
{
    includeUpdateTime(&m_roadObjectTimes, updated);
    if (RoadObject *object = m_roadObjectCache.find(id))
        object->update(speedX, speedY, rangeX, rangeY, length, updated);
    else
        m_roadObjectCache.insert(id,
                                 RoadObject(id, speedX, speedY, rangeX, rangeY, length, updated));
}

void IVexor17Client::setRoadObjectLane(uchar id, uchar lane)
{
    if (RoadObject *object = m_roadObjectCache.find(id))
        object->setLane(lane);
}

void IVexor17Client::addRawRoadObject(uchar id, double radialSpeed, double range, double azimuthDeg,
                                      int amplitude, const QDateTime &updated)
{
    // Writing into an entry detaches the list from a copy being emitted.
    if (m_rawRoadObjectCount < m_rawRoadObjectCache.size())
        m_rawRoadObjectCache[m_rawRoadObjectCount].assign(id, radialSpeed, range, azimuthDeg,
                                                          amplitude, updated);
    else
        m_rawRoadObjectCache.append(
                RawRoadObject(id, radialSpeed, range, azimuthDeg, amplitude, updated));
    ++m_rawRoadObjectCount;
}

void IVexor17Client::updatePolygonStats(uchar polygonId, uchar outgoingPresent,
                                        ushort outgoingPassed, double outgoingAvgSpeed,
                                        uchar oncomingPresent, ushort oncomingPassed,
                                        double oncomingAvgSpeed, const QDateTime &updated)
{
    PolygonDirectionStats outgoing;
    outgoing.present = outgoingPresent;
    outgoing.passed = outgoingPassed;
    outgoing.avgSpeed = outgoingAvgSpeed;
    PolygonDirectionStats oncoming;
    oncoming.present = oncomingPresent;
    oncoming.passed = oncomingPassed;
    oncoming.avgSpeed = oncomingAvgSpeed;

    includeUpdateTime(&m_polygonStatsTimes, updated);
    if (PolygonStats *stats = m_polygonStatsCache.find(polygonId))
        stats->update(outgoing, oncoming, updated);
    else
        m_polygonStatsCache.insert(polygonId, PolygonStats(polygonId, outgoing, oncoming, updated));
}

void IVexor17Client::includeUpdateTime(TimeBounds *bounds, const QDateTime &updated) const
{
    if (&updated != m_decodedFrameTime)
        bounds->include(updated);
    else if (m_decodedFrameTimeValid)
        bounds->include(m_decodedFrameTimeMs);
}

void IVexor17Client::removeOutdatedRoadObjects(const QDateTime &frameTime)
{
    removeStaleEntries(&m_roadObjectCache, &m_roadObjectTimes, frameTime);
}

void IVexor17Client::removeOutdatedPolygonStats(const QDateTime &frameTime)
{
    removeStaleEntries(&m_polygonStatsCache, &m_polygonStatsTimes, frameTime);
}

void IVexor17Client::clearRawRoadObjects()
{
    m_rawRoadObjectCount = 0;
}

void IVexor17Client::emitCachedData()
{
    if (!m_emitCachedDataEnabled || !isReady(m_radarState))
        return;
    // Receivers run synchronously; copies keep the iteration safe whatever
    // they do to the client.
    const IdCache<RoadObject> objects = m_roadObjectCache;
    objects.forEach([this](const RoadObject &object) { emit roadObject(object); });
    const QVector<RawRoadObject> rawObjects = m_rawRoadObjectCache;
    const int rawCount = m_rawRoadObjectCount;
    for (int i = 0; i < rawCount; ++i)
        emit rawRoadObject(rawObjects.at(i));
    const IdCache<PolygonStats> stats = m_polygonStatsCache;
    stats.forEach([this](const PolygonStats &polygon) { emit polygonStats(polygon); });
}

void IVexor17Client::countValidFrame()
{
    ++m_framesValid;
}
