#pragma once

#include "statelabel.h"

// The states a CmdStateLabel shows; they follow the command states of the
// radar command queue one to one.
namespace CmdLabelState {
enum : int { Hidden = 0, Queued = 1, InProgress = 2, CommandReceived = 3, ErrorOccurred = 4 };
} // namespace CmdLabelState

// The label of one radar command: a short coloured text ("queued",
// "in progress", ...) laid over or beside the control that issued it.
// CmdHandler drives it; state 0 hides it.
class CmdStateLabel : public StateLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(CmdStateLabel)

public:
    explicit CmdStateLabel(QWidget *parent = nullptr);
    ~CmdStateLabel() override;

    // 1 to 4 set text and colour; 0 hides the label and keeps its text; any
    // other value shows it with its previous text and colour.
    void setState(int state);
    int state() const;

private:
    int m_state = CmdLabelState::Hidden;
};
