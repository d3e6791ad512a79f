#include "lanesboundsgetter.h"

#include "ivexor17client.h"
#include "lanesprogress.h"
#include "lanesqueue.h"
#include "parstatelabel.h"
#include "statelabel.h"

#include <QPalette>
#include <QProgressBar>
#include <QWidget>

#include <cmath>

namespace {

const QString kYMinKey = QStringLiteral("y_min");
const QString kYMaxKey = QStringLiteral("y_max");

constexpr uint kLanesMask = (1u << LanesBoundsGetter::kLanesCount) - 1;

} // namespace

LanesBoundsGetter::LanesBoundsGetter(QObject *parent)
    : QObject(parent),
      m_lanesBounds(kMarksCount)
{
    m_dataTimer.setSingleShot(true);
    m_dataTimer.setInterval(kDataTimeoutMs);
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
    m_parHandler.addGetCommand(commandKeyOf(item, 0, 0), item);
    m_parHandler.addLabel(item, resultLabel, -1);
    m_valueLabels.insert(item, valueLabel);
}

void LanesBoundsGetter::setProgressBars(QProgressBar *marks, QProgressBar *params)
{
    m_marksProgress = marks;
    m_paramsProgress = params;
}

void LanesBoundsGetter::reset()
{
    m_lanesBounds = LanesBoundsData(kMarksCount);
    m_pendingRequests.clear();
    m_inFlightRequests.clear();
    m_paramsCount = 0;
    m_unreadAnswers = 0;
    m_parHandler.hideStates(false);
    showValue(ItemTotalCount, QString());
    showValue(ItemFoundCount, QString());
    if (StateLabel *label = m_valueLabels.value(ItemLanesState)) {
        label->setText(lanesStateText(-1));
        label->setTextColor(lanesStateColor(-1, label));
    }
    LanesProgress::reset(m_marksProgress);
    LanesProgress::reset(m_paramsProgress);
}

void LanesBoundsGetter::start()
{
    if (m_running)
        return;
    m_running = true;
    reset();
    queueRequest(ItemTotalCount);
    queueRequest(ItemFoundCount);
    queueRequest(ItemLanesState);
}

void LanesBoundsGetter::abort()
{
    if (!m_running)
        return;
    m_dataTimer.stop();
    m_running = false;
    emit finished(true, false);
}

void LanesBoundsGetter::queueRequest(int kind, uchar xBlock, uchar param)
{
    LanesBoundsRequest request;
    request.kind = kind;
    request.xBlock = xBlock;
    request.param = param;
    request.commandKey = commandKeyOf(kind, xBlock, param);
    m_pendingRequests.append(request);
    sendPendingRequests();
}

void LanesBoundsGetter::sendPendingRequests()
{
    LanesQueue::sendPending(m_running, kMaxInFlight, m_pendingRequests, m_inFlightRequests,
                            [this](int index) { sendRequest(index); });
}

void LanesBoundsGetter::sendRequest(int index)
{
    m_dataTimer.start();
    if (!m_working)
        return;
    LanesBoundsRequest &request = m_inFlightRequests[index];
    // Counted before the emission: the queue reports synchronously.
    ++request.inQueue;
    const uchar xBlock = request.xBlock;
    const uchar param = request.param;
    switch (request.kind) {
    case ItemTotalCount: emit getLanesTotalCount(); break;
    case ItemFoundCount: emit getLanesFoundCount(); break;
    case ItemLanesState: emit getLanesState(); break;
    default: emit getLanesBoundsParam(xBlock, param); break;
    }
}

int LanesBoundsGetter::findInFlight(int kind, uchar xBlock, uchar param) const
{
    for (int i = 0; i < m_inFlightRequests.size(); ++i) {
        const LanesBoundsRequest &request = m_inFlightRequests.at(i);
        if (request.kind == kind && request.xBlock == xBlock && request.param == param)
            return i;
    }
    return -1;
}

void LanesBoundsGetter::removeRequest(int kind, uchar xBlock, uchar param)
{
    for (int i = m_inFlightRequests.size() - 1; i >= 0; --i) {
        const LanesBoundsRequest &request = m_inFlightRequests.at(i);
        if (request.kind != kind || request.xBlock != xBlock || request.param != param)
            continue;
        if (kind == KindBoundsParam)
            LanesProgress::step(param == kMaskParam ? m_marksProgress : m_paramsProgress);
        m_inFlightRequests.removeAt(i);
    }
}

void LanesBoundsGetter::requestBoundsParam(uchar xBlock, uchar param)
{
    if (param != kMaskParam) {
        ++m_paramsCount;
        LanesProgress::setMaximum(m_paramsProgress, m_paramsCount);
    }
    queueRequest(KindBoundsParam, xBlock, param);
}

void LanesBoundsGetter::showValue(int item, const QString &text)
{
    if (StateLabel *label = m_valueLabels.value(item))
        label->setText(text);
}

void LanesBoundsGetter::showCount(int item, int value)
{
    if (!m_working || !m_running || findInFlight(item, 0, 0) < 0)
        return;
    showValue(item, QString::number(value));
    m_parHandler.setState(item, ParLabelState::ReceivedFromRadar, true, nullptr);
    m_parHandler.checkAllReceived();
    m_parHandler.restartHideTimer();
    removeRequest(item, 0, 0);
    m_dataTimer.start();
    // A count may be the last answer: it ends the read-out with its data.
    sendPendingRequests();
    tryFinish(true);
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
    if (!m_working || !m_running || findInFlight(ItemLanesState, 0, 0) < 0)
        return;
    if (StateLabel *label = m_valueLabels.value(ItemLanesState)) {
        label->setText(lanesStateText(state));
        label->setTextColor(lanesStateColor(state, label));
    }
    if (lanesStateText(state).isEmpty())
        noteUnread(tr("unknown lanes state %1").arg(state));
    m_parHandler.setState(ItemLanesState, ParLabelState::ReceivedFromRadar, true, nullptr);
    m_parHandler.checkAllReceived();
    m_parHandler.restartHideTimer();
    removeRequest(ItemLanesState, 0, 0);
    m_dataTimer.start();
    if (uint(state) <= uint(LanesState::BeingDetected)) {
        tryFinish(true);
        return;
    }
    LanesProgress::setMaximum(m_marksProgress, kMarksCount);
    for (int mark = 0; mark < kMarksCount; ++mark)
        requestBoundsParam(uchar(mark), kMaskParam);
}

void LanesBoundsGetter::showLanesBoundsParam(uchar xBlock, uchar param, QVariant value)
{
    if (!m_working || !m_running)
        return;
    if (xBlock >= kMarksCount || param < kMaskParam || param > kLastBoundParam) {
        noteUnread(tr("mark %1, parameter %2").arg(xBlock).arg(param));
        return;
    }
    if (findInFlight(KindBoundsParam, xBlock, param) < 0)
        return;

    bool ok = false;
    if (param == kMaskParam) {
        const uint mask = value.toUInt(&ok);
        if (!ok) {
            noteUnread(tr("lane mask of mark %1").arg(xBlock));
            return;
        }
        if (mask & ~kLanesMask)
            noteUnread(tr("lanes above 8 at mark %1").arg(xBlock));
        for (int lane = 0; lane < kLanesCount; ++lane) {
            if (!(mask & (1u << lane)))
                continue;
            uchar lower = 0;
            uchar upper = 0;
            IVexor17Client::laneBoundsParam(lane, false, &lower);
            IVexor17Client::laneBoundsParam(lane, true, &upper);
            requestBoundsParam(xBlock, lower);
            requestBoundsParam(xBlock, upper);
        }
    } else {
        const double bound = value.toDouble(&ok);
        int lane = 0;
        bool isMax = false;
        if (!ok || !std::isfinite(bound)
            || !IVexor17Client::laneOfBoundsParam(param, &lane, &isMax)) {
            noteUnread(tr("mark %1, parameter %2").arg(xBlock).arg(param));
            return;
        }
        LaneBounds &entry = m_lanesBounds[xBlock][lane];
        if (isMax)
            entry.yMax = bound;
        else
            entry.yMin = bound;
    }

    removeRequest(KindBoundsParam, xBlock, param);
    m_dataTimer.start();
    sendPendingRequests();
    tryFinish(true);
}

void LanesBoundsGetter::noteUnread(const QString &description)
{
    ++m_unreadAnswers;
    emit answerNotRead(description);
}

bool LanesBoundsGetter::tryFinish(bool emitData)
{
    if (!m_inFlightRequests.isEmpty() || !m_pendingRequests.isEmpty())
        return false;
    LanesProgress::complete(m_marksProgress);
    LanesProgress::complete(m_paramsProgress);
    m_running = false;
    emit finished(false, true);
    if (emitData)
        emitLanesBounds();
    return true;
}

void LanesBoundsGetter::emitLanesBounds()
{
    m_applying = true;
    emit lanesBoundsDecoded(m_lanesBounds);
    emit lanesBoundsChanged(toJson(m_lanesBounds));
    m_applying = false;
}

void LanesBoundsGetter::onDataTimedOut()
{
    if (tryFinish(false)) {
        emit finished(true, true);
        return;
    }
    // Only what has ended in the client's queue without an answer goes out
    // again; a command still queued or in flight there is waited for.
    LanesQueue::resendEnded(m_inFlightRequests, [this](int index) { sendRequest(index); });
    sendPendingRequests();
    // Keep watching while commands are still in the queue.
    if (m_running && !m_dataTimer.isActive())
        m_dataTimer.start();
}

void LanesBoundsGetter::showRadarState(int state)
{
    LanesQueue::showRadarState(state, m_working, m_parHandler, m_inFlightRequests);
}

void LanesBoundsGetter::showCommandState(int command, int state, int error)
{
    if (!m_running)
        return;
    if (LanesQueue::isEnded(state)) {
        for (LanesBoundsRequest &request : m_inFlightRequests) {
            if (request.commandKey == command && request.inQueue > 0)
                --request.inQueue;
        }
    }
    if (m_working)
        m_parHandler.showCommandState(command, state, error);
}

void LanesBoundsGetter::setLanesBounds(QJsonObject bounds)
{
    if (m_applying)
        return;
    reset();
    m_lanesBounds = fromJson(bounds);
    emit lanesBoundsDecoded(m_lanesBounds);
}
