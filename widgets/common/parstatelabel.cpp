/*
 * Shows one parameter state as a coloured text on a StateLabel, and keeps the number it was given
 * so that ParHandler can read back what the label shows.
 */
#include "parstatelabel.h"

ParStateLabel::ParStateLabel(QWidget *parent)
    : StateLabel(parent)
{ }

ParStateLabel::~ParStateLabel() = default;

void ParStateLabel::setState(int state)
{
    // The state is stored before the switch, so state() returns even a value that only cleared the
    // text. For example, setState(9) empties the label, and state() then gives 9.
    m_state = state;
    switch (state) {
    case ParLabelState::ValueChanged:
        setText(tr("value changed"));
        setTextColor(darkBlueTextColor());
        break;
    case ParLabelState::Queued:
        setText(tr("queued"));
        setTextColor(tealTextColor());
        break;
    case ParLabelState::InProgress:
        setText(tr("in progress"));
        setTextColor(magentaTextColor());
        break;
    case ParLabelState::CommandReceived:
        setText(tr("command received"));
        setTextColor(greenTextColor());
        break;
    case ParLabelState::WaitingForData:
        setText(tr("waiting for data"));
        setTextColor(magentaTextColor());
        break;
    case ParLabelState::ReceivedFromRadar:
        setText(tr("received from radar"));
        setTextColor(greenTextColor());
        break;
    case ParLabelState::ErrorOccurred:
        setText(tr("error occurred"));
        setTextColor(redTextColor());
        break;
    default: clear(); break;
    }
}

int ParStateLabel::state() const
{
    return m_state;
}
