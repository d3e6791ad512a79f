/*
 * Reads the radar's lane boundaries through the LanesProcedure request queue. start queues the
 * configured count, the found count and the lanes state. Each answer slot drops answers outside a
 * run or for commands no longer in flight, shows the value and releases the command. A lanes state
 * past BeingDetected fans out into one mask request per mark, and each mask into a lower and an
 * upper bound request per lane it names; bound answers fill m_lanesBounds. After every accepted
 * answer, queued requests are sent and tryFinishWithData runs, so the final answer emits the data
 * decoded and as JSON, which setLanesBounds can load back.
 */
#include "lanesboundsgetter.h"

#include "ivexor17client.h"
#include "parstatelabel.h"
#include "statelabel.h"

#include <QPalette>
#include <QWidget>

#include <cmath>

namespace {

const QString kYMinKey = QStringLiteral("y_min");
const QString kYMaxKey = QStringLiteral("y_max");

// Has the low kLanesCount bits set: (1 << 9) - 1 = 0x1FF, bits 0..8. Any mask bit outside it names
// a lane that does not exist.
constexpr uint kLanesMask = (1u << LanesBoundsGetter::kLanesCount) - 1;

} // namespace

LanesBoundsGetter::LanesBoundsGetter(QObject *parent)
    : QObject(parent),
      m_lanesBounds(kMarksCount)
{
    // takeAnswer and showLanesBoundsParam restart this timer on each accepted answer.
    connect(&m_dataTimer, SIGNAL(timeout()), this, SLOT(onDataTimedOut()));
}

LanesBoundsGetter::~LanesBoundsGetter() = default;

QString LanesBoundsGetter::lanesStateText(int state)
{
    switch (state) {
    case LanesState::NotDefined: return tr("not defined");
    case LanesState::BeingDetected: return tr("currently being detected");
    case LanesState::BeingAdjusted: return tr("currently being adjusted");
    case LanesState::DetectedAutomatically: return tr("detected automatically");
    case LanesState::DefinedByUser: return tr("defined by user configuration");
    default: return QString();
    }
}

// Known states get a fixed StateLabel colour. Any other value, such as the -1 used by reset, takes
// the palette fallback.
QColor LanesBoundsGetter::lanesStateColor(int state, const QWidget *label)
{
    switch (state) {
    case LanesState::NotDefined: return StateLabel::redTextColor();
    case LanesState::BeingDetected:
    case LanesState::BeingAdjusted: return StateLabel::magentaTextColor();
    case LanesState::DetectedAutomatically:
    case LanesState::DefinedByUser: return StateLabel::greenTextColor();
    default: break;
    }
    const QWidget *parent = label ? label->parentWidget() : nullptr;
    if (!parent)
        return QColor(Qt::black);
    return parent->palette().color(QPalette::Active, QPalette::WindowText);
}

// Marks with no lanes are skipped, and marks and lanes are keyed by decimal strings. Mark 3
// holding lane 2 with bounds -1.5..2.0 gives {"3": {"2": {"y_min": -1.5, "y_max": 2.0}}}.
QJsonObject LanesBoundsGetter::toJson(const LanesBoundsData &data)
{
    QJsonObject bounds;
    for (int mark = 0; mark < data.size(); ++mark) {
        const LanesBoundsOnMark &lanes = data.at(mark);
        if (lanes.isEmpty())
            continue;
        QJsonObject markObject;
        for (auto it = lanes.cbegin(); it != lanes.cend(); ++it) {
            markObject.insert(
                    QString::number(it.key()),
                    QJsonObject{ { kYMinKey, it.value().yMin }, { kYMaxKey, it.value().yMax } });
        }
        bounds.insert(QString::number(mark), markObject);
    }
    return bounds;
}

// Only keys "0".."19" and lanes "0".."8" are looked up. A missing or non-object value becomes an
// empty object and is skipped, and a missing or non-numeric bound reads as 0.0. The result always
// has 20 marks, like a read-out.
LanesBoundsData LanesBoundsGetter::fromJson(const QJsonObject &bounds)
{
    LanesBoundsData data(kMarksCount);
    for (int mark = 0; mark < kMarksCount; ++mark) {
        const QJsonObject markObject = bounds.value(QString::number(mark)).toObject();
        if (markObject.isEmpty())
            continue;
        for (int lane = 0; lane < kLanesCount; ++lane) {
            const QJsonObject laneObject = markObject.value(QString::number(lane)).toObject();
            if (laneObject.isEmpty())
                continue;
            LaneBounds laneBounds;
            laneBounds.yMin = laneObject.value(kYMinKey).toDouble(0.0);
            laneBounds.yMax = laneObject.value(kYMaxKey).toDouble(0.0);
            data[mark].insert(lane, laneBounds);
        }
    }
    return data;
}

// The three fixed items have their own commands. Anything else is a bounds parameter, whose key is
// built from its mark and parameter.
int LanesBoundsGetter::commandKeyOf(int kind, uchar xBlock, uchar param)
{
    switch (kind) {
    case ItemTotalCount: return IVexor17Client::CmdGetLanesTotalCount;
    case ItemFoundCount: return IVexor17Client::CmdGetLanesFoundCount;
    case ItemLanesState: return IVexor17Client::CmdGetLanesState;
    default:
        return IVexor17Client::lanesCommandNumber(IVexor17Client::CmdGetLanesBoundsParam, xBlock,
                                                  param);
    }
}

void LanesBoundsGetter::setItemLabels(int item, ParStateLabel *resultLabel, StateLabel *valueLabel)
{
    // The key uses mark 0 and parameter 0, which commandKeyOf ignores for items 1 to 3.
    m_parHandler.addGetCommand(commandKeyOf(item, 0, 0), item);
    addItemLabels(item, resultLabel, valueLabel);
}

void LanesBoundsGetter::reset()
{
    LanesProcedure::reset();
    m_lanesBounds = LanesBoundsData(kMarksCount);
    m_unreadAnswers = 0;
    showValue(ItemTotalCount, QString());
    showValue(ItemFoundCount, QString());
    // -1 is no LanesState, so the state label gets empty text and the palette colour.
    showStateValue(-1);
}

void LanesBoundsGetter::start()
{
    // When beginRun refuses, nothing is queued.
    if (!beginRun())
        return;
    // Only these three go out at first; bounds requests are queued later, by the lanes state
    // answer.
    queueRequest(ItemTotalCount);
    queueRequest(ItemFoundCount);
    queueRequest(ItemLanesState);
}

void LanesBoundsGetter::queueRequest(int kind, uchar xBlock, uchar param)
{
    LanesBoundsRequest request;
    request.kind = kind;
    request.xBlock = xBlock;
    request.param = param;
    request.commandKey = commandKeyOf(kind, xBlock, param);
    appendRequest(request);
}

// Mask requests count on the marks bar and bound requests on the params bar. Counts and the state
// count on neither.
LanesBoundsGetter::Progress LanesBoundsGetter::progressOf(const LanesBoundsRequest &request) const
{
    if (request.kind != KindBoundsParam)
        return Progress::None;
    return request.param == kMaskParam ? Progress::Marks : Progress::Params;
}

void LanesBoundsGetter::emitRequest(const LanesBoundsRequest &request)
{
    switch (request.kind) {
    case ItemTotalCount: emit getLanesTotalCount(); break;
    case ItemFoundCount: emit getLanesFoundCount(); break;
    case ItemLanesState: emit getLanesState(); break;
    default: emit getLanesBoundsParam(request.xBlock, request.param); break;
    }
}

void LanesBoundsGetter::emitFinished(bool isReadyToClose, bool isSucceeded)
{
    emit finished(isReadyToClose, isSucceeded);
}

void LanesBoundsGetter::requestBoundsParam(uchar xBlock, uchar param)
{
    queueRequest(KindBoundsParam, xBlock, param);
}

void LanesBoundsGetter::showValue(int item, const QString &text)
{
    if (StateLabel *label = m_valueLabels.value(item))
        label->setText(text);
}

void LanesBoundsGetter::showStateValue(int state)
{
    if (StateLabel *label = m_valueLabels.value(ItemLanesState)) {
        label->setText(lanesStateText(state));
        label->setTextColor(lanesStateColor(state, label));
    }
}

void LanesBoundsGetter::takeAnswer(int item)
{
    m_parHandler.setState(item, ParLabelState::ReceivedFromRadar, true, nullptr);
    m_parHandler.checkAllReceived();
    m_parHandler.restartHideTimer();
    removeInFlight(commandKeyOf(item, 0, 0));
    // Restarting on every answer means a long read-out times out only after a silence.
    m_dataTimer.start();
}

void LanesBoundsGetter::showCount(int item, int value)
{
    // Late or repeated answers are dropped without being counted as unread.
    if (!m_working || !m_running || !isInFlight(commandKeyOf(item, 0, 0)))
        return;
    showValue(item, QString::number(value));
    takeAnswer(item);
    // A count may be the last answer: it ends the read-out with its data.
    sendPendingRequests();
    tryFinishWithData();
}

void LanesBoundsGetter::showLanesTotalCount(int value)
{
    showCount(ItemTotalCount, value);
}

void LanesBoundsGetter::showLanesFoundCount(int value)
{
    showCount(ItemFoundCount, value);
}

void LanesBoundsGetter::showLanesState(int state)
{
    if (!m_working || !m_running || !isInFlight(commandKeyOf(ItemLanesState, 0, 0)))
        return;
    showStateValue(state);
    if (lanesStateText(state).isEmpty())
        noteUnread(tr("unknown lanes state %1").arg(state));
    takeAnswer(ItemLanesState);
    // Only NotDefined (0) and BeingDetected (1) end the read-out here. The cast turns negative
    // values into large numbers, so they, like unknown values above 4, go on to read the masks.
    if (uint(state) <= uint(LanesState::BeingDetected)) {
        tryFinishWithData();
        return;
    }
    // Each mask request raises the marks bar's maximum by one, to 20.
    for (int mark = 0; mark < kMarksCount; ++mark)
        requestBoundsParam(uchar(mark), kMaskParam);
}

void LanesBoundsGetter::showLanesBoundsParam(uchar xBlock, uchar param, QVariant value)
{
    if (!m_working || !m_running)
        return;
    // The range check comes before the in-flight check, so even an unrequested out-of-range answer
    // is counted as unread.
    if (xBlock >= kMarksCount || param < kMaskParam || param > kLastBoundParam) {
        noteUnread(tr("mark %1, parameter %2").arg(xBlock).arg(param));
        return;
    }
    const int commandKey = commandKeyOf(KindBoundsParam, xBlock, param);
    // A valid mark and parameter that is not awaited is ignored silently.
    if (!isInFlight(commandKey))
        return;

    bool ok = false;
    if (param == kMaskParam) {
        const uint mask = value.toUInt(&ok);
        // An unreadable mask is counted, and its command stays in flight.
        if (!ok) {
            noteUnread(tr("lane mask of mark %1").arg(xBlock));
            return;
        }
        // Extra bits are reported, but the valid ones are still used. Mask 0x205 requests lanes 0
        // and 2 and reports bit 9.
        if (mask & ~kLanesMask)
            noteUnread(tr("lanes above 8 at mark %1").arg(xBlock));
        for (int lane = 0; lane < kLanesCount; ++lane) {
            if (!(mask & (1u << lane)))
                continue;
            uchar lower = 0;
            uchar upper = 0;
            // These give the lower (false) and upper (true) parameter of a lane. Their return
            // values are ignored, so requests go out lane by lane, lower then upper.
            IVexor17Client::laneBoundsParam(lane, false, &lower);
            IVexor17Client::laneBoundsParam(lane, true, &upper);
            requestBoundsParam(xBlock, lower);
            requestBoundsParam(xBlock, upper);
        }
    } else {
        const double bound = value.toDouble(&ok);
        int lane = 0;
        bool isMax = false;
        // A non-numeric, NaN or infinite value, or a parameter that maps to no lane, is counted as
        // unread and stays in flight.
        if (!ok || !std::isfinite(bound)
            || !IVexor17Client::laneOfBoundsParam(param, &lane, &isMax)) {
            noteUnread(tr("mark %1, parameter %2").arg(xBlock).arg(param));
            return;
        }
        // The first bound of a lane creates its entry with both bounds 0.0. If the other bound
        // never arrives, it stays 0.0.
        LaneBounds &entry = m_lanesBounds[xBlock][lane];
        if (isMax)
            entry.yMax = bound;
        else
            entry.yMin = bound;
    }

    // Only a readable answer releases its command. Sending before tryFinishWithData lets the bound
    // requests a mask has just queued go out before completion is judged.
    removeInFlight(commandKey);
    m_dataTimer.start();
    sendPendingRequests();
    tryFinishWithData();
}

void LanesBoundsGetter::noteUnread(const QString &description)
{
    ++m_unreadAnswers;
    emit answerNotRead(description);
}

void LanesBoundsGetter::tryFinishWithData()
{
    // Data is emitted only when tryFinish reports the run over, which is why every answer path
    // ends here.
    if (tryFinish())
        emitLanesBounds();
}

void LanesBoundsGetter::emitLanesBounds()
{
    // While the flag is set, any setLanesBounds call made during these emissions returns at once
    // and does not reset the getter.
    m_applying = true;
    emit lanesBoundsDecoded(m_lanesBounds);
    emit lanesBoundsChanged(toJson(m_lanesBounds));
    m_applying = false;
}

void LanesBoundsGetter::onDataTimedOut()
{
    dataTimedOut();
}

void LanesBoundsGetter::showRadarState(int state)
{
    followRadarState(state);
}

void LanesBoundsGetter::showCommandState(int command, int state, int error)
{
    // Command states only feed the procedure and labels here. Commands are released by their
    // answers, not by a done state.
    if (!m_running)
        return;
    noteCommandState(command, state);
    if (m_working)
        m_parHandler.showCommandState(command, state, error);
}

void LanesBoundsGetter::setLanesBounds(QJsonObject bounds)
{
    if (m_applying)
        return;
    // Clears the labels, the unread count and the procedure state before loading. Only the decoded
    // form is emitted; lanesBoundsChanged is not.
    reset();
    m_lanesBounds = fromJson(bounds);
    emit lanesBoundsDecoded(m_lanesBounds);
}
