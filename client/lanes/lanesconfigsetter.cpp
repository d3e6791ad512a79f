/*
 * Turns the road geometry into the radar's user lane configuration and runs the commands that
 * write it or start auto-detection. The road arrives in order: startApplyingRoad clears the
 * collected lines, the border and centre-line slots fill them, and finishApplyingRoad derives 11
 * blocks at 10 m steps. It narrows each lane's bounds to the nearest borders, merges small gaps
 * between neighbouring lanes and clears blocks equal to both neighbours. start then queues either
 * the count, clear, block parameters and apply, or the count and auto-detection, through
 * LanesProcedure. A command leaves flight only when the client reports it done, after which the
 * next queued requests go out.
 */
#include "lanesconfigsetter.h"

#include "ivexor17client.h"
#include "parstatelabel.h"
#include "statelabel.h"

#include <cmath>

namespace {

// A centre-line point belongs to a block when it lies strictly closer than
// this along the road; border points within it (inclusive) bound the lanes.
constexpr double kBlockReach = 1.0;
// Bounds of a lane before the borders narrow them.
constexpr double kOpenBound = 80.0;
// Lanes whose bounds are at most this far apart (or overlap) share one.
constexpr double kMaxClosedGap = 1.0;
// Bounds closer than this count as equal when blocks are compared.
constexpr double kEqualBoundTolerance = 0.1;
// All three lanes commands are keyed under this block, whatever the command.
constexpr uchar kLanesCommandBlock = 9;

// Count and config parameters have their own commands. The three lanes commands share
// CmdRunLanesCommand and this block and differ only in their LanesCommand value. An unknown kind
// falls to ApplyUserConfig.
int commandKeyOf(int kind, uchar block, uchar param)
{
    switch (kind) {
    case LanesConfigSetter::KindTotalCount: return IVexor17Client::CmdSetLanesTotalCount;
    case LanesConfigSetter::KindConfigParam:
        return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdSetLanesConfigParam, block,
                                                  param);
    case LanesConfigSetter::KindBeginAutoDetection:
        return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdRunLanesCommand,
                                                  kLanesCommandBlock,
                                                  LanesCommand::BeginAutoDetection);
    case LanesConfigSetter::KindClearUserConfig:
        return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdRunLanesCommand,
                                                  kLanesCommandBlock,
                                                  LanesCommand::ClearUserConfig);
    default:
        return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdRunLanesCommand,
                                                  kLanesCommandBlock,
                                                  LanesCommand::ApplyUserConfig);
    }
}

// The default matches commandKeyOf's, so a request's emitted value and its key always agree.
int lanesCommandOf(int kind)
{
    switch (kind) {
    case LanesConfigSetter::KindBeginAutoDetection: return LanesCommand::BeginAutoDetection;
    case LanesConfigSetter::KindClearUserConfig: return LanesCommand::ClearUserConfig;
    default: return LanesCommand::ApplyUserConfig;
    }
}

} // namespace

LanesConfigSetter::LanesConfigSetter(QObject *parent)
    : QObject(parent)
{
    connect(&m_dataTimer, SIGNAL(timeout()), this, SLOT(onDataTimedOut()));
}

LanesConfigSetter::~LanesConfigSetter() = default;

void LanesConfigSetter::setItemLabels(int item, ParStateLabel *resultLabel, StateLabel *valueLabel)
{
    // Block and parameter 0 are ignored by commandKeyOf for kinds 1, 3, 4 and 5.
    m_parHandler.addSetCommand(commandKeyOf(item, 0, 0), item);
    addItemLabels(item, resultLabel, valueLabel);
}

void LanesConfigSetter::startApplyingRoad(QRectF dimensions)
{
    // Only the line lists are cleared here; m_blocks keeps the previous road until
    // finishApplyingRoad.
    Q_UNUSED(dimensions)
    m_borderLines.clear();
    m_centerLines.clear();
}

void LanesConfigSetter::setLaneBorderLines(QList<QPolygonF> lines)
{
    // Lane and road borders collect into one list until the next startApplyingRoad, and narrowing
    // treats them alike.
    m_borderLines += lines;
}

void LanesConfigSetter::setRoadBorderLines(QList<QPolygonF> lines)
{
    m_borderLines += lines;
}

void LanesConfigSetter::setLaneCenterLines(QMap<int, QPolygonF> lines)
{
    // Keyed by lane number; requestBlocks relies on the sign of each key.
    m_centerLines = lines;
}

void LanesConfigSetter::finishApplyingRoad()
{
    // Fresh empty blocks on every apply, so a road with no centre lines sends no blocks. Each
    // later step needs the bounds the previous step left.
    m_blocks = QVector<QMap<int, LaneAtBlock>>(kBlocksCount);
    buildBlocks();
    narrowToBorders();
    closeGaps();
    dropRepeatedBlocks();
}

// For block 2 (x = 20), points at x 19.4 and 20.3 on one line: 19.4 (d 0.6) is taken against m =
// 1.0, then 20.3 (d 0.3) replaces it. Bounds start 80 m to each side.
void LanesConfigSetter::buildBlocks()
{
    m_minLane = 0;
    m_maxLane = 0;
    for (int i = 0; i < m_blocks.size(); ++i) {
        const double x = kBlockStep * i;
        QMap<int, LaneAtBlock> &block = m_blocks[i];
        for (auto line = m_centerLines.cbegin(); line != m_centerLines.cend(); ++line) {
            const int key = line.key();
            for (const QPointF &p : line.value()) {
                const double d = std::fabs(p.x() - x);
                if (!(d <= kBlockReach))
                    continue;
                const auto entry = block.constFind(key);
                const double m =
                        entry == block.constEnd() ? kBlockReach : std::fabs(entry->centre.x() - x);
                if (m > d) {
                    LaneAtBlock lane;
                    lane.centre = p;
                    lane.lower = QPointF(p.x(), p.y() - kOpenBound);
                    lane.upper = QPointF(p.x(), p.y() + kOpenBound);
                    block.insert(key, lane);
                }
            }
            // Both start at 0, so the span always includes key 0.
            m_minLane = qMin(m_minLane, key);
            m_maxLane = qMax(m_maxLane, key);
        }
    }
    // Keys -2, -1, 1 and 2 give 2 - (-2) = 4 lanes, capped at 9.
    m_lanesTotalCount = qMin(m_maxLane - m_minLane, kMaxLanes);
}

// Each border point within 1 m of the block's x pulls a lane's bound on its side to itself when it
// lies closer than the current bound. Bounds therefore end at the nearest border, or stay 80 m
// out.
void LanesConfigSetter::narrowToBorders()
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        const double x = kBlockStep * i;
        QMap<int, LaneAtBlock> &block = m_blocks[i];
        for (const QPolygonF &line : qAsConst(m_borderLines)) {
            for (const QPointF &q : line) {
                if (!(std::fabs(q.x() - x) <= kBlockReach))
                    continue;
                for (LaneAtBlock &lane : block) {
                    QPointF &candidate = q.y() > lane.centre.y() ? lane.upper : lane.lower;
                    if (std::fabs(lane.centre.y() - candidate.y())
                        > std::fabs(q.y() - lane.centre.y()))
                        candidate.setY(q.y());
                }
            }
        }
    }
}

// Walks lanes in key order. When the next lower bound lies at most 1 m above the previous upper
// bound, or below it, both move to the midpoint: upper 3.4 and lower 4.0 give 3.7 for both.
void LanesConfigSetter::closeGaps()
{
    for (QMap<int, LaneAtBlock> &block : m_blocks) {
        if (block.size() < 2)
            continue;
        auto a = block.begin();
        for (auto b = std::next(a); b != block.end(); a = b, ++b) {
            if (b->lower.y() - a->upper.y() <= kMaxClosedGap) {
                const double middle = (a->upper.y() + b->lower.y()) * 0.5;
                a->upper.setY(middle);
                b->lower.setY(middle);
            }
        }
    }
}

// Requires the same lane keys in the same order and both bounds within 0.1 m. Centres are not
// compared.
bool LanesConfigSetter::equalBlocks(const QMap<int, LaneAtBlock> &a,
                                    const QMap<int, LaneAtBlock> &b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j) {
        if (i.key() != j.key())
            return false;
        if (!(std::fabs(i->lower.y() - j->lower.y()) < kEqualBoundTolerance)
            || !(std::fabs(i->upper.y() - j->upper.y()) < kEqualBoundTolerance))
            return false;
    }
    return true;
}

// Repeatedly clears the first filled block equal to both filled neighbours, then rescans. Five
// equal blocks 0..4 lose 1, 2 and 3, keeping the ends.
void LanesConfigSetter::dropRepeatedBlocks()
{
    QList<int> filled;
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (!m_blocks.at(i).isEmpty())
            filled.append(i);
    }
    bool dropped = true;
    while (dropped) {
        dropped = false;
        for (int j = 1; j + 1 < filled.size(); ++j) {
            const QMap<int, LaneAtBlock> &middle = m_blocks.at(filled.at(j));
            if (equalBlocks(middle, m_blocks.at(filled.at(j - 1)))
                && equalBlocks(middle, m_blocks.at(filled.at(j + 1)))) {
                m_blocks[filled.at(j)].clear();
                filled.removeAt(j);
                dropped = true;
                break;
            }
        }
    }
}

void LanesConfigSetter::reset()
{
    // Idle, the timer can only be counting down to a finished run's order to close, which
    // must not reach what is shown next.
    if (!m_running)
        m_dataTimer.stop();
    LanesProcedure::reset();
}

void LanesConfigSetter::start(bool applyUserConfig, int lanesToDetect)
{
    if (!beginRun())
        return;
    // The count goes first and apply last, with the old configuration cleared before the blocks
    // are written.
    if (applyUserConfig) {
        requestTotalCount(m_lanesTotalCount);
        requestLanesCommand(KindClearUserConfig);
        requestBlocks();
        requestLanesCommand(KindApplyUserConfig);
    } else {
        requestTotalCount(lanesToDetect);
        requestLanesCommand(KindBeginAutoDetection);
    }
}

void LanesConfigSetter::queueRequest(int kind, const QVariant &value, uchar block, uchar param)
{
    LanesConfigRequest request;
    request.kind = kind;
    request.block = block;
    request.param = param;
    request.value = value;
    request.commandKey = commandKeyOf(kind, block, param);
    appendRequest(request);
}

void LanesConfigSetter::requestTotalCount(int count)
{
    queueRequest(KindTotalCount, count);
}

void LanesConfigSetter::requestLanesCommand(int kind)
{
    queueRequest(kind, lanesCommandOf(kind));
}

void LanesConfigSetter::requestBlocks()
{
    // Numbers count only filled blocks, while the distance parameter carries the real distance.
    // Kept blocks 0, 5 and 10 become numbers 0, 1 and 2 at 0, 50 and 100 m.
    uchar number = 0;
    for (int i = 0; i < m_blocks.size(); ++i) {
        const QMap<int, LaneAtBlock> &block = m_blocks.at(i);
        if (block.isEmpty())
            continue;
        uint mask = 0;
        for (auto it = block.cbegin(); it != block.cend(); ++it) {
            const int key = it.key();
            // The lowest key maps to 0, and positive keys skip one index: keys -2, -1, 1, 2 give
            // 0, 1, 2, 3.
            const int d = key - m_minLane - (key > 0 ? 1 : 0);
            uchar centreParam = 0;
            uchar widthParam = 0;
            // Lanes beyond the ninth are left out.
            if (d < 0 || !IVexor17Client::laneConfigParam(d, 0, &centreParam)
                || !IVexor17Client::laneConfigParam(d, 1, &widthParam))
                continue;
            const LaneAtBlock &lane = it.value();
            // Centre is the midpoint of the bounds, not the centre-line point. Bounds -1.8..1.7
            // give centre -0.05 and width 3.5.
            requestConfigParam(number, centreParam, (lane.upper.y() + lane.lower.y()) * 0.5);
            requestConfigParam(number, widthParam, lane.upper.y() - lane.lower.y());
            mask |= 1u << d;
        }
        // The distance and the mask follow the lanes' parameters. The mask has bit d for each lane
        // that got parameters.
        requestConfigParam(number, kDistanceParam, kBlockStep * i);
        requestConfigParam(number, kMaskParam, mask);
        ++number;
    }
}

void LanesConfigSetter::requestConfigParam(uchar block, uchar param, const QVariant &value)
{
    queueRequest(KindConfigParam, value, block, param);
}

LanesConfigSetter::Progress LanesConfigSetter::progressOf(const LanesConfigRequest &request) const
{
    if (request.kind != KindConfigParam)
        return Progress::None;
    // Distance (0) and mask (1) count on the marks bar, two per block; lane parameters count on
    // the params bar.
    return request.param <= kMaskParam ? Progress::Marks : Progress::Params;
}

void LanesConfigSetter::emitRequest(const LanesConfigRequest &request)
{
    switch (request.kind) {
    case KindTotalCount: emit setLanesTotalCount(request.value.toInt()); break;
    case KindConfigParam:
        // The mask goes out as an unsigned integer, every other parameter as a double.
        if (request.param == kMaskParam)
            emit setLanesConfigParam(request.block, request.param,
                                     QVariant(request.value.toUInt()));
        else
            emit setLanesConfigParam(request.block, request.param,
                                     QVariant(request.value.toDouble()));
        break;
    default: emit runLanesCommand(request.value.toInt()); break;
    }
}

void LanesConfigSetter::emitFinished(bool isReadyToClose, bool isSucceeded)
{
    emit finished(isReadyToClose, isSucceeded);
}

void LanesConfigSetter::onDataTimedOut()
{
    dataTimedOut();
}

void LanesConfigSetter::showRadarState(int state)
{
    followRadarState(state);
}

void LanesConfigSetter::showCommandState(int command, int state, int error)
{
    // States of other panels' commands and of the mandatory gets say nothing
    // about this procedure's commands.
    if (!m_running || !noteCommandState(command, state))
        return;
    if (m_working)
        m_parHandler.showCommandState(command, state, error);
    // Any state of its own commands restarts the timer, not only done.
    m_dataTimer.start();
    // Other states leave the command in flight.
    if (state != IVexor17Client::CommandDone)
        return;
    removeInFlight(command);
    sendPendingRequests();
    tryFinish();
}
