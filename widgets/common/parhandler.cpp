/*
 * Maps set and get command keys to parameter ids, and parameter ids to labels, and turns command
 * states into label states. Several parameter entries may share one label, which shows the
 * highest-ranked state among them. A finished get command waits under a single-shot data timer
 * whose expiry turns entries still waiting into errors. Any state from "in progress" on restarts a
 * hide timer that clears labels but keeps edited ones. A radar that stops working clears every
 * pending entry.
 */
#include "parhandler.h"

#include "ivexor17client.h"
#include "parstatelabel.h"

ParHandler::ParHandler(QObject *parent)
    : QObject(parent)
{
    m_dataTimer.setSingleShot(true);
    m_dataTimer.setInterval(kDataTimeoutMs);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideTimeoutMs);
    connect(&m_dataTimer, SIGNAL(timeout()), this, SLOT(onDataTimeout()));
    connect(&m_hideTimer, SIGNAL(timeout()), this, SLOT(doHideStates()));
}

ParHandler::~ParHandler() = default;

void ParHandler::addSetCommand(int command, int paramId)
{
    // insert replaces an earlier mapping, so each command maps to one parameter.
    m_setCommands.insert(command, paramId);
}

void ParHandler::addGetCommand(int command, int paramId)
{
    m_getCommands.insert(command, paramId);
}

void ParHandler::addLabel(int paramId, ParStateLabel *label, int userValue)
{
    Entry &entry = m_labels[paramId];
    entry.label = label;
    entry.userValue = userValue;
    // The entry starts from what the label already shows; a null label starts Empty.
    entry.state = label ? label->state() : ParLabelState::Empty;
}

bool ParHandler::showCommandState(int command, int state, int error, int *userValue)
{
    Q_UNUSED(error)
    int paramId = 0;
    bool isGet = false;
    // Set commands are looked up first, so a key registered as both is handled as a set.
    auto it = m_setCommands.constFind(command);
    if (it != m_setCommands.constEnd()) {
        paramId = it.value();
    } else {
        it = m_getCommands.constFind(command);
        if (it == m_getCommands.constEnd())
            return false;
        paramId = it.value();
        isGet = true;
    }

    int labelState = ParLabelState::Empty;
    bool restartHide = false;
    bool restartData = false;
    switch (state) {
    // Queued does not restart the hide timer, so a queued label stays until its command moves on.
    case IVexor17Client::CommandQueued: labelState = ParLabelState::Queued; break;
    case IVexor17Client::CommandInProgress:
        labelState = ParLabelState::InProgress;
        restartHide = true;
        break;
    case IVexor17Client::CommandDone:
        // Example: a finished get command shows WaitingForData and starts the data timer, while a
        // finished set command shows CommandReceived.
        labelState = isGet ? ParLabelState::WaitingForData : ParLabelState::CommandReceived;
        restartHide = true;
        restartData = isGet;
        break;
    case IVexor17Client::CommandFailed:
        labelState = ParLabelState::ErrorOccurred;
        restartHide = true;
        break;
    // Unknown states map to Empty, which clears the entry.
    default: break;
    }

    // The timers restart only when the parameter has an entry.
    if (!setState(paramId, labelState, true, userValue))
        return false;
    if (restartHide)
        restartHideTimer();
    if (restartData)
        restartDataTimer();
    return true;
}

bool ParHandler::setState(int paramId, int state, bool emitUpdated, int *userValue)
{
    const auto it = m_labels.find(paramId);
    if (it == m_labels.end())
        return false;
    // The stored entry takes the new state before the copy is made, so shownState already sees it.
    it.value().state = state;
    // The entry is copied: a receiver of updated() may register labels.
    const Entry entry = it.value();
    if (entry.label) {
        // The label shows the ranked state across all entries that share it, which need not be the
        // state just set.
        entry.label->setState(shownState(entry.label));
        entry.label->adjustWidth();
    }
    if (emitUpdated)
        emit updated();
    if (userValue)
        *userValue = entry.userValue;
    return true;
}

void ParHandler::changeStates(int state, const QList<int> &states, bool exceptListed)
{
    const QList<int> paramIds = m_labels.keys();
    for (int paramId : paramIds) {
        // value() copies the entry, so the loop does not hold onto the map while setState runs.
        const Entry entry = m_labels.value(paramId);
        if (!entry.label)
            continue;
        // Example: with keptStates ValueChanged and exceptListed true, every entry except edited
        // ones changes; with exceptListed false, only listed states change.
        if (states.contains(entry.state) != exceptListed)
            setState(paramId, state, false, nullptr);
    }
    emit updated();
}

void ParHandler::setStatesIn(int state, const QList<int> &states)
{
    changeStates(state, states, false);
}

void ParHandler::setStatesExcept(int state, const QList<int> &keptStates)
{
    changeStates(state, keptStates, true);
}

void ParHandler::hideStates(bool keepChanged)
{
    doHideStates(keepChanged);
}

void ParHandler::restartDataTimer()
{
    m_dataTimer.stop();
    m_dataTimer.start();
}

void ParHandler::restartHideTimer()
{
    m_hideTimer.stop();
    m_hideTimer.start();
}

void ParHandler::checkAllReceived()
{
    // The data timer stops only once no labelled entry is pending, so a single late parameter
    // keeps it running.
    if (hasPendingStates())
        return;
    m_dataTimer.stop();
    emit updated();
}

bool ParHandler::hasPendingStates() const
{
    for (const Entry &entry : m_labels) {
        // An entry without a label never holds back the others.
        if (entry.label && isPending(entry.state))
            return true;
    }
    return false;
}

bool ParHandler::hasState(int state) const
{
    for (const Entry &entry : m_labels) {
        if (entry.label && entry.state == state)
            return true;
    }
    return false;
}

QTimer *ParHandler::dataTimer()
{
    return &m_dataTimer;
}

QTimer *ParHandler::hideTimer()
{
    return &m_hideTimer;
}

void ParHandler::onDataTimeout()
{
    // Restarting the hide timer makes the new error states disappear after kHideTimeoutMs.
    restartHideTimer();
    changeStates(ParLabelState::ErrorOccurred, { ParLabelState::WaitingForData }, false);
}

void ParHandler::doHideStates(bool keepChanged)
{
    m_dataTimer.stop();
    m_hideTimer.stop();
    QList<int> kept;
    // The hide timer's slot passes true, so edited values outlive a timed hide.
    if (keepChanged)
        kept.append(ParLabelState::ValueChanged);
    changeStates(ParLabelState::Empty, kept, true);
}

void ParHandler::doHideStates()
{
    doHideStates(true);
}

void ParHandler::showRadarState(int state)
{
    if (IVexor17Client::isWorking(state))
        return;
    // Nothing waits for data any more.
    m_dataTimer.stop();
    changeStates(
            ParLabelState::Empty,
            { ParLabelState::Queued, ParLabelState::InProgress, ParLabelState::WaitingForData },
            false);
}

bool ParHandler::isPending(int labelState)
{
    return labelState == ParLabelState::Queued || labelState == ParLabelState::InProgress
            || labelState == ParLabelState::WaitingForData;
}

int ParHandler::shownRank(int state)
{
    // A label stays pending while any of its commands is, so that its panel stays locked; once
    // they have all ended, a failure of any of them shows unless the value has been edited since.
    switch (state) {
    // Example: entries Queued and ErrorOccurred on one label show Queued (6 over 4); once the
    // first becomes CommandReceived, the label shows ErrorOccurred (4 over 3).
    case ParLabelState::InProgress: return 8;
    case ParLabelState::WaitingForData: return 7;
    case ParLabelState::Queued: return 6;
    case ParLabelState::ValueChanged: return 5;
    case ParLabelState::ErrorOccurred: return 4;
    case ParLabelState::CommandReceived: return 3;
    case ParLabelState::ReceivedFromRadar: return 2;
    case ParLabelState::Empty: return 0;
    // An unlisted state ranks 1, just above Empty.
    default: return 1;
    }
}

int ParHandler::shownState(const ParStateLabel *label) const
{
    int shown = ParLabelState::Empty;
    // Starting below 0 lets an all-Empty label yield Empty, and only a strictly higher rank
    // replaces the current one, so the first entry found wins a tie.
    int rank = -1;
    for (const Entry &entry : m_labels) {
        if (entry.label != label)
            continue;
        const int entryRank = shownRank(entry.state);
        if (entryRank > rank) {
            rank = entryRank;
            shown = entry.state;
        }
    }
    return shown;
}
