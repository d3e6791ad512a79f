/*
 * Maps a command state to the label's text and colour and records the state so CmdHandler can
 * query it. Visibility follows only whether the state is Hidden.
 */
#include "cmdstatelabel.h"

CmdStateLabel::CmdStateLabel(QWidget *parent)
    : StateLabel(parent)
{ }

CmdStateLabel::~CmdStateLabel() = default;

void CmdStateLabel::setState(int state)
{
    m_state = state;
    switch (state) {
    case CmdLabelState::Queued:
        setText(tr("queued"));
        setTextColor(tealTextColor());
        break;
    case CmdLabelState::InProgress:
        setText(tr("in progress"));
        setTextColor(magentaTextColor());
        break;
    case CmdLabelState::CommandReceived:
        setText(tr("command received"));
        setTextColor(greenTextColor());
        break;
    case CmdLabelState::ErrorOccurred:
        setText(tr("error occurred"));
        setTextColor(redTextColor());
        break;
    // An unknown value leaves the text and colour untouched, yet m_state still takes it.
    default: break;
    }
    setVisible(state != CmdLabelState::Hidden);
}

int CmdStateLabel::state() const
{
    return m_state;
}
