#include "objectshelper.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kRadarStateBusy = 1;
constexpr int kRadarStateWorking = 2;
// Points left of this X fall out of the smoothing.
constexpr int kSmoothMinX = -4;
// Far more metres than any road the builder makes; keeps a stray rectangle
// from allocating without bound.
constexpr double kMaxRoadEnd = 1 << 20;

// Whole metres from 0 to the road's right edge, rounded by `round`.
template <typename Round> int roadEndMetres(const QRectF &dimensions, Round round)
{
    const double end = round(dimensions.x() + dimensions.width());
    if (!(end >= 0))
        return 0;
    return int(qMin(end, kMaxRoadEnd));
}

} // namespace

ObjectsHelper::ObjectsHelper(QObject *parent)
    : QObject(parent)
{ }

ObjectsHelper::~ObjectsHelper() = default;

void ObjectsHelper::setPosition(const RadarPosition &position)
{
    m_position = position;
    m_positionKnown = true;
}

void ObjectsHelper::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
}

void ObjectsHelper::setRadarState(int state)
{
    m_ready = state == kRadarStateBusy || state == kRadarStateWorking;
    m_working = state == kRadarStateWorking;
    if (m_working) {
        resetAverageTracks();
        return;
    }
    if (!m_ready)
        resetAverageTracks();
    // Outside player mode the position is forgotten until the radar reports
    // it again; in player mode it comes from the operator and stays.
    m_positionKnown = m_playerMode;
}

void ObjectsHelper::startFilling()
{
    m_objects.clear();
    m_negativeSpeedObjects.clear();
    m_otherObjects.clear();
}

void ObjectsHelper::setFrameDateTimeUtc(const QDateTime &dateTime)
{
    m_frameDateTimeUtc = dateTime;
}

void ObjectsHelper::setCycleNumber(qulonglong value)
{
    m_cycleNumber = value;
}

void ObjectsHelper::addObject(const RoadObject &object)
{
    const int index = int(m_objects.size());
    const double rangeX = object.rangeX;
    m_objects.push_back(FrameObject{ rangeX, object.rangeY, object.updated, object.id });
    if (object.speedX < 0) {
        // Ascending range X; equal ranges keep their arrival order.
        auto it = m_negativeSpeedObjects.begin();
        while (it != m_negativeSpeedObjects.end() && !(m_objects[size_t(*it)].rangeX > rangeX))
            ++it;
        m_negativeSpeedObjects.insert(it, index);
    } else {
        // Descending range X; equal ranges keep their arrival order.
        auto it = m_otherObjects.begin();
        while (it != m_otherObjects.end() && !(m_objects[size_t(*it)].rangeX < rangeX))
            ++it;
        m_otherObjects.insert(it, index);
    }
}

void ObjectsHelper::addRawObject(const RawRoadObject &object)
{
    RawRoadObject located = object;
    if (m_positionKnown) {
        located.locate(m_position);
    } else {
        // Without the radar's position the point has no place on the road;
        // its range, azimuth and speed still hold.
        located.rangeX = std::numeric_limits<double>::quiet_NaN();
        located.rangeY = std::numeric_limits<double>::quiet_NaN();
    }
    emit rawRoadObject(located);
}

void ObjectsHelper::finishFilling()
{
    QVector<quint8> ids(int(m_objects.size()));
    quint8 *id = ids.data();
    for (int index : m_negativeSpeedObjects)
        *id++ = m_objects[size_t(index)].id;
    for (int index : m_otherObjects)
        *id++ = m_objects[size_t(index)].id;
    emit sortingFinished(ids);

    if (m_working)
        updateAverageTracks();
}

void ObjectsHelper::startApplyingRoad(const QRectF &dimensions)
{
    m_roadDimensions = dimensions;
}

void ObjectsHelper::setLaneCenterLines(const QMap<int, QPolygonF> &lines)
{
    m_centerLines = lines;
}

void ObjectsHelper::finishApplyingRoad()
{
    resetAverageTracks();
}

void ObjectsHelper::resetAverageTracks()
{
    m_trackCells.clear();
    m_tracks = m_centerLines;

    const int cellsCount =
            roadEndMetres(m_roadDimensions, [](double v) { return std::ceil(v); }) + 1;
    m_trackCells.resize(size_t(cellsCount));
    m_trackCellRanges.assign(size_t(cellsCount),
                             CellRange{ std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity() });

    int slot = 0;
    for (auto track = m_tracks.cbegin(); track != m_tracks.cend(); ++track, ++slot) {
        for (int i = 0; i < track->size(); ++i) {
            const double x = std::floor(track->at(i).x());
            if (x >= 0 && x < cellsCount) {
                m_trackCells[size_t(x)].push_back(TrackPointRef{ slot, i });
                widenCellRange(size_t(x), track->at(i).y());
            }
        }
    }

    emitAverageTracks();
}

void ObjectsHelper::updateAverageTracks()
{
    const int cellsCount = int(m_trackCells.size());
    // The tracks are detached here, at the latest, as the first pull would
    // do, so that their points can be read and pulled in place.
    m_trackPoints.clear();
    if (!m_objects.empty()) {
        for (auto track = m_tracks.begin(); track != m_tracks.end(); ++track)
            m_trackPoints.push_back(track->data());
    }
    // Two valid times are equal when they are the same instant: against the
    // valid UTC time that frames have, a valid UTC object time is compared
    // by its milliseconds, without converting the frame time every time.
    const bool frameUtc =
            m_frameDateTimeUtc.isValid() && m_frameDateTimeUtc.timeSpec() == Qt::UTC;
    const qint64 frameMs = frameUtc ? m_frameDateTimeUtc.toMSecsSinceEpoch() : 0;
    for (const FrameObject &object : m_objects) {
        // Objects repeated from the client's cache do not count again.
        const bool current = frameUtc && object.updated.timeSpec() == Qt::UTC
                        && object.updated.isValid()
                ? object.updated.toMSecsSinceEpoch() == frameMs
                : object.updated == m_frameDateTimeUtc;
        if (!current)
            continue;
        const double x = object.rangeX;
        const double y = object.rangeY;
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const double cell = std::floor(x);
        const double firstCell = qMax(cell - kTrackSearchCells, 0.0);
        const double lastCell = qMin(cell + kTrackSearchCells, double(cellsCount - 1));
        if (firstCell > lastCell)
            continue;

        const TrackPointRef *nearest = nullptr;
        size_t nearestCell = 0;
        double nearestDistance = kTrackPullRadius;
        for (int c = int(firstCell); c <= int(lastCell); ++c) {
            // Every point of the cell lies at least this far along Y, and
            // would be passed by below.
            const CellRange &range = m_trackCellRanges[size_t(c)];
            if (y - range.maxY >= nearestDistance || range.minY - y >= nearestDistance)
                continue;
            for (const TrackPointRef &ref : m_trackCells[size_t(c)]) {
                const QPointF &point = m_trackPoints[size_t(ref.slot)][ref.index];
                const double dx = point.x() - x;
                const double dy = point.y() - y;
                // No nearer than either distance along an axis: only a point
                // nearer than that along both is measured.
                if (std::fabs(dx) >= nearestDistance || std::fabs(dy) >= nearestDistance)
                    continue;
                const double distance = std::hypot(dx, dy);
                if (distance < nearestDistance) {
                    nearestDistance = distance;
                    nearest = &ref;
                    nearestCell = size_t(c);
                }
            }
        }
        if (!nearest)
            continue;

        QPointF &point = m_trackPoints[size_t(nearest->slot)][nearest->index];
        const double m = (1.0 - nearestDistance / kTrackPullRadius) * kTrackPullRate;
        point.setY(y * m + (1.0 - m) * point.y());
        widenCellRange(nearestCell, point.y());
    }

    if (m_cycleNumber % kTracksEmitCycles == 0)
        emitAverageTracks();
}

void ObjectsHelper::widenCellRange(size_t cell, double y)
{
    // A point without a Y is never the nearest, so the bounds leave it out.
    if (std::isnan(y))
        return;
    CellRange &range = m_trackCellRanges[cell];
    range.minY = qMin(range.minY, y);
    range.maxY = qMax(range.maxY, y);
}

void ObjectsHelper::emitAverageTracks()
{
    const int binsCount = roadEndMetres(m_roadDimensions, [](double v) { return std::floor(v); })
                    / kSmoothBinLength
            + 1;

    QMap<int, QPolygonF> smoothed;
    for (auto track = m_tracks.cbegin(); track != m_tracks.cend(); ++track) {
        QVector<double> sums(binsCount, 0.0);
        QVector<int> counts(binsCount, 0);
        for (const QPointF &point : *track) {
            const double xi = std::floor(point.x());
            if (!(xi >= kSmoothMinX))
                continue;
            // Truncation toward zero puts -4 .. 4 into bin 0.
            const double bin = std::trunc(xi / kSmoothBinLength);
            if (bin < binsCount) {
                sums[int(bin)] += point.y();
                ++counts[int(bin)];
            }
        }
        QPolygonF line;
        for (int k = 0; k < binsCount; ++k) {
            if (counts.at(k) >= kSmoothMinPoints)
                line.append(QPointF((k + 0.5) * kSmoothBinLength, sums.at(k) / counts.at(k)));
        }
        smoothed.insert(track.key(), line);
    }
    emit averageTracks(smoothed);
}
