// The parameter pick-up: a grid search over radar positions (and, in one
// mode, the camera's view angle) whose camera model maps the checkpoints
// marked on the picture closest to the road coordinates typed for them.
//
// Each round evaluates every seed with every grid offset, skips a candidate
// that lies within the tolerance of one already ranked in the round, ranks
// the rest by cost (equal costs in evaluation order) and keeps the best as
// the next round's seeds. Up to 243 x 243 candidates are built per round, so
// the near candidates are found through a hash of cells instead of a scan of
// the ranking.

#include "projectiondrawer.h"

#include "pickupmode.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLargestCost = std::numeric_limits<double>::max();
constexpr int kEventsEvery = 100;
constexpr int kYCheckpoints = 4;

// Start values and steps of the coarse pass; steps of the refine pass.
constexpr double kCoarseYOffset = 0.0;
constexpr double kCoarseYStep = 20.0;
constexpr double kCoarseHeight = 10.0;
constexpr double kCoarseHeightStep = 10.0;
constexpr double kCoarseAzimuth = 0.0;
constexpr double kCoarseAzimuthStep = 30.0;
constexpr double kCoarseElevation = 15.0;
constexpr double kCoarseElevationStep = 15.0;
constexpr double kCoarseHalfAngle = 11.25;
constexpr double kCoarseHalfAngleStep = 11.25;
constexpr double kRefineYStep = 4.0;
constexpr double kRefineHeightStep = 2.0;
constexpr double kRefineAzimuthStep = 6.0;
constexpr double kRefineElevationStep = 3.0;
constexpr double kRefineHalfAngleStep = 2.25;
constexpr double kCoarseTolerance = 0.5;
constexpr double kRefineTolerance = 0.005;

// A value's cell index is floor(value / (2 D)), so that the values within D
// of it lie in its own cell and in one neighbour, the one on the side of the
// nearer cell edge; near the middle of a cell both neighbours are looked at,
// which keeps the search exact despite rounding.
constexpr double kCellMiddleSlack = 1e-9;

} // namespace

// The candidates ranked in one round, hashed by the cells of their searched
// values.
class ProjectionDrawer::CandidateIndex
{
public:
    using Candidate = ProjectionDrawer::PickupCandidate;

    CandidateIndex(double tolerance, const std::vector<int> &searched)
        : m_tolerance(tolerance),
          m_cellSize(2.0 * tolerance),
          m_searched(searched)
    { }

    void clear()
    {
        m_heads.clear();
        m_entries.clear();
    }

    void reserve(std::size_t count)
    {
        m_heads.reserve(count);
        m_entries.reserve(count);
    }

    // Whether some indexed candidate differs from c by less than the
    // tolerance in every value.
    bool hasNear(const Candidate &c, const std::vector<Candidate> &ranked)
    {
        const int dims = int(m_searched.size());
        // Up to three cells per searched value, own cell first.
        qint64 options[Candidate::Count][3];
        int optionCount[Candidate::Count];
        for (int d = 0; d < dims; ++d) {
            const double t = c.values[m_searched[std::size_t(d)]] / m_cellSize;
            const double cell = std::floor(t);
            const double fraction = t - cell;
            const qint64 own = qint64(cell);
            int n = 0;
            options[d][n++] = own;
            if (fraction < 0.5 + kCellMiddleSlack)
                options[d][n++] = own - 1;
            if (fraction > 0.5 - kCellMiddleSlack)
                options[d][n++] = own + 1;
            optionCount[d] = n;
        }
        int choice[Candidate::Count] = {};
        while (true) {
            quint64 key = 0;
            for (int d = 0; d < dims; ++d)
                key = mix(key, options[d][choice[d]]);
            const auto found = m_heads.find(key);
            if (found != m_heads.end()) {
                for (int i = found->second; i >= 0; i = m_entries[std::size_t(i)].next) {
                    const Entry &entry = m_entries[std::size_t(i)];
                    if (entry.key == key && isNear(c, ranked[std::size_t(entry.candidate)]))
                        return true;
                }
            }
            int d = 0;
            while (d < dims && ++choice[d] == optionCount[d]) {
                choice[d] = 0;
                ++d;
            }
            if (d == dims)
                return false;
        }
    }

    void insert(const Candidate &c, int candidate)
    {
        quint64 key = 0;
        for (int index : m_searched)
            key = mix(key, qint64(std::floor(c.values[index] / m_cellSize)));
        const auto found = m_heads.find(key);
        const int head = found == m_heads.end() ? -1 : found->second;
        m_entries.push_back(Entry{ key, candidate, head });
        m_heads[key] = int(m_entries.size()) - 1;
    }

private:
    struct Entry
    {
        quint64 key;
        int candidate;
        int next;
    };

    static quint64 mix(quint64 key, qint64 value)
    {
        quint64 v = quint64(value) + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2);
        v ^= v >> 30;
        v *= 0xbf58476d1ce4e5b9ULL;
        v ^= v >> 27;
        return key ^ v;
    }

    bool isNear(const Candidate &a, const Candidate &b) const
    {
        for (int i = 0; i < Candidate::Count; ++i) {
            if (!(std::abs(a.values[i] - b.values[i]) < m_tolerance))
                return false;
        }
        return true;
    }

    double m_tolerance;
    double m_cellSize;
    std::vector<int> m_searched;
    std::unordered_map<quint64, int> m_heads;
    std::vector<Entry> m_entries;
};

RadarPosition ProjectionDrawer::PickupCandidate::position() const
{
    return RadarPosition(values[XOffset], values[YOffset], values[Height], values[Azimuth],
                         values[Elevation], values[Roll], true);
}

void ProjectionDrawer::beginPickup()
{
    applyPosition(RadarPosition(), true);
}

void ProjectionDrawer::endPickup()
{
    // The camera document and the radar's position may have changed while
    // the operator marked or the search ran: the latest of both come back.
    m_halfViewAngle = m_documentHalfViewAngle;
    applyPosition(m_radarPosition, true);
}

void ProjectionDrawer::pickup(int mode, const QVector<Checkpoint> &checkpoints)
{
    if (m_searching)
        return;
    m_searching = true;
    m_pickupMode = mode;
    m_checkpoints = checkpoints;
    m_searchPosition = m_radarPosition;
    m_searchHalfAngleDeg = m_documentHalfViewAngle * 180.0 / kPi;
    const bool picked = searchPickup(false) && searchPickup(true);
    m_searching = false;
    if (picked) {
        emit pickedRadarPosition(m_pickupResult.position());
        const double viewAngle = mode == int(PickupMode::PositionHeightAngle)
                ? 2.0 * m_pickupResult.values[PickupCandidate::HalfAngle]
                : 0.0;
        emit pickupResult(true, viewAngle);
    } else {
        emit pickupResult(false, 0.0);
    }
    m_camera.valid = false;
}

bool ProjectionDrawer::searchPickup(bool refine)
{
    using C = PickupCandidate;
    const bool withAngle = m_pickupMode == int(PickupMode::PositionHeightAngle);
    const bool withHeight = withAngle || m_pickupMode == int(PickupMode::PositionHeight);
    if (m_checkpoints.size() < kYCheckpoints + (withAngle ? 1 : 0))
        return false;

    C start;
    double steps[C::Count] = {};
    start.values[C::XOffset] = m_searchPosition.xOffset;
    start.values[C::Roll] = 0.0;
    if (refine) {
        start = m_pickupResult;
        start.values[C::XOffset] = m_searchPosition.xOffset;
        start.values[C::Roll] = 0.0;
        steps[C::YOffset] = kRefineYStep;
        steps[C::Height] = withHeight ? kRefineHeightStep : 0.0;
        steps[C::Azimuth] = kRefineAzimuthStep;
        steps[C::Elevation] = kRefineElevationStep;
        steps[C::HalfAngle] = withAngle ? kRefineHalfAngleStep : 0.0;
    } else {
        start.values[C::YOffset] = kCoarseYOffset;
        start.values[C::Azimuth] = kCoarseAzimuth;
        start.values[C::Elevation] = kCoarseElevation;
        steps[C::YOffset] = kCoarseYStep;
        steps[C::Azimuth] = kCoarseAzimuthStep;
        steps[C::Elevation] = kCoarseElevationStep;
        if (withHeight) {
            start.values[C::Height] = kCoarseHeight;
            steps[C::Height] = kCoarseHeightStep;
        }
        if (withAngle) {
            start.values[C::HalfAngle] = kCoarseHalfAngle;
            steps[C::HalfAngle] = kCoarseHalfAngleStep;
        }
    }
    if (!withHeight)
        start.values[C::Height] = m_searchPosition.height;
    if (!withAngle)
        start.values[C::HalfAngle] = m_searchHalfAngleDeg;
    start.cost = 0.0;
    const double tolerance = refine ? kRefineTolerance : kCoarseTolerance;

    // The grid: the half view angle outermost, then height, Y offset,
    // azimuth and the elevation innermost, each -, 0, + half a step.
    const int order[] = { C::HalfAngle, C::Height, C::YOffset, C::Azimuth, C::Elevation };
    std::vector<int> searched;
    for (int index : order) {
        if (steps[index] != 0.0)
            searched.push_back(index);
    }
    std::vector<std::array<double, C::Count>> grid(1, std::array<double, C::Count>{});
    for (int index : order) {
        if (steps[index] == 0.0)
            continue;
        std::vector<std::array<double, C::Count>> next;
        for (const auto &point : grid) {
            for (double offset : { -0.5, 0.0, 0.5 }) {
                auto p = point;
                p[std::size_t(index)] = offset;
                next.push_back(p);
            }
        }
        grid.swap(next);
    }
    const std::size_t gridSize = grid.size();

    std::vector<C> seeds{ start };
    std::vector<C> ranked;
    ranked.reserve(gridSize * gridSize);
    CandidateIndex index(tolerance, searched);
    index.reserve(gridSize * gridSize);

    while (steps[C::Azimuth] > tolerance) {
        ranked.clear();
        index.clear();
        int evaluated = 0;
        for (const C &seed : seeds) {
            for (const auto &offsets : grid) {
                C candidate = seed;
                for (int i = 0; i < C::Count; ++i)
                    candidate.values[i] += offsets[std::size_t(i)] * steps[i];
                candidate.values[C::XOffset] = m_searchPosition.xOffset;
                candidate.values[C::Roll] = 0.0;
                if (index.hasNear(candidate, ranked))
                    continue;
                m_halfViewAngle = candidate.values[C::HalfAngle] * kPi / 180.0;
                showPosition(candidate.position(), false);
                if (!m_camera.valid)
                    continue;
                candidate.cost = pickupCost(withAngle);
                ranked.push_back(candidate);
                index.insert(candidate, int(ranked.size()) - 1);
                if (++evaluated % kEventsEvery == 0)
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
        }
        if (ranked.empty())
            return false;
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const C &a, const C &b) { return a.cost < b.cost; });
        seeds.assign(ranked.begin(),
                     ranked.begin() + std::ptrdiff_t(std::min(gridSize, ranked.size())));
        for (double &step : steps)
            step *= 0.5;
    }
    m_pickupResult = seeds.front();
    return true;
}

double ProjectionDrawer::pickupCost(bool withX) const
{
    if (!m_camera.valid)
        return kLargestCost;
    double cost = 0.0;
    QPointF road;
    const int count = std::min(int(m_checkpoints.size()), kYCheckpoints);
    for (int i = 0; i < count; ++i) {
        if (!mapToGround(m_checkpoints.at(i).screenPoint, &road))
            return kLargestCost;
        const double dy = road.y() - m_checkpoints.at(i).value;
        cost += dy * dy;
    }
    if (withX && m_checkpoints.size() > kYCheckpoints) {
        const Checkpoint &fifth = m_checkpoints.at(kYCheckpoints);
        if (!mapToGround(fifth.screenPoint, &road))
            return kLargestCost;
        const double dx = road.x() - fifth.value;
        cost += dx * dx;
    }
    return std::min(cost, kLargestCost);
}
