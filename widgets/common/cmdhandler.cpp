/*
 * Keeps a map from command key to a label and a user value, and drives those labels from command
 * states and radar states. showCommandState and setState look up the entry, set the label's state
 * and emit updated(). States beyond "queued" restart a single-shot timer whose expiry hides every
 * label. showRadarState clears labels stuck in a pending state once the radar stops working.
 */
#include "cmdhandler.h"

#include "cmdstatelabel.h"
#include "ivexor17client.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QWidget>

CmdHandler::CmdHandler(QObject *parent)
    : QObject(parent)
{
    // Single-shot, so one hide follows the latest state; restartHideTimer pushes it back each
    // time.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideTimeoutMs);
    connect(&m_hideTimer, SIGNAL(timeout()), this, SLOT(doHideStates()));
}

CmdHandler::~CmdHandler() = default;

CmdStateLabel *CmdHandler::createLabel(QWidget *parent)
{
    auto *label = new CmdStateLabel(parent);
    // A null parent gets no layout, and the label is left unparented and unplaced.
    if (parent) {
        // A parent that carries a layout already (a second label) keeps it.
        QLayout *layout = parent->layout();
        if (!layout) {
            layout = new QHBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(label);
    }
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->hide();
    return label;
}

void CmdHandler::addLabel(int command, CmdStateLabel *label, int userValue)
{
    // operator[] creates a default entry for a new key, so a repeated key overwrites its entry
    // instead of adding a second one.
    Entry &entry = m_labels[command];
    entry.label = label;
    entry.userValue = userValue;
}

bool CmdHandler::showCommandState(int command, int state, int error, int *userValue)
{
    Q_UNUSED(error)
    const bool found = setState(command, state, true, userValue);
    // The unsigned comparison lets 2, 3 and 4 restart the timer while 0 and 1 do not; negative
    // states also count as above Queued.
    if (found && static_cast<unsigned>(state) > static_cast<unsigned>(CmdLabelState::Queued))
        restartHideTimer();
    return found;
}

bool CmdHandler::setState(int command, int state, bool emitUpdated, int *userValue)
{
    const auto it = m_labels.constFind(command);
    if (it == m_labels.constEnd())
        return false;
    // The entry is copied: a receiver of updated() may register labels.
    const Entry entry = it.value();
    if (entry.label)
        entry.label->setState(state);
    if (emitUpdated)
        emit updated();
    if (userValue)
        *userValue = entry.userValue;
    return true;
}

void CmdHandler::setAllStates(int state)
{
    const QList<int> commands = m_labels.keys();
    for (int command : commands)
        setState(command, state, false, nullptr);
    // A single updated() follows all the label changes, rather than one per label.
    emit updated();
}

void CmdHandler::hideStates()
{
    // Stopping first keeps a pending timeout from hiding everything a second time.
    m_hideTimer.stop();
    setAllStates(CmdLabelState::Hidden);
}

void CmdHandler::restartHideTimer()
{
    // Stop then start gives the full kHideTimeoutMs again from now.
    m_hideTimer.stop();
    m_hideTimer.start();
}

bool CmdHandler::hasPendingStates() const
{
    for (const Entry &entry : m_labels) {
        // A label destroyed elsewhere leaves a null QPointer and is skipped.
        if (!entry.label)
            continue;
        const int state = entry.label->state();
        if (state == CmdLabelState::Queued || state == CmdLabelState::InProgress)
            return true;
    }
    return false;
}

void CmdHandler::fitMinimumWidth(QWidget *widget)
{
    if (!widget)
        return;
    const int hintWidth = widget->sizeHint().width();
    if (widget->minimumWidth() < hintWidth)
        widget->setMinimumWidth(hintWidth);
}

QTimer *CmdHandler::hideTimer()
{
    return &m_hideTimer;
}

void CmdHandler::doHideStates()
{
    hideStates();
}

void CmdHandler::showRadarState(int state)
{
    if (IVexor17Client::isWorking(state))
        return;
    for (const Entry &entry : qAsConst(m_labels)) {
        if (!entry.label)
            continue;
        const int labelState = entry.label->state();
        if (labelState == CmdLabelState::Queued || labelState == CmdLabelState::InProgress)
            entry.label->setState(CmdLabelState::Hidden);
    }
    emit updated();
}
