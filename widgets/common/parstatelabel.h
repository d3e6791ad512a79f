#pragma once

#include "statelabel.h"

// The states a ParStateLabel shows for one radar parameter that is set and
// read back.
namespace ParLabelState {
enum : int {
    Empty = 0,
    ValueChanged = 1,
    Queued = 2,
    InProgress = 3,
    CommandReceived = 4,
    WaitingForData = 5,
    ReceivedFromRadar = 6,
    ErrorOccurred = 7
};
} // namespace ParLabelState

// The label beside one parameter control: "value changed", "queued", ...,
// "received from radar". ParHandler drives it. Its state never hides it;
// state 0 only empties its text.
class ParStateLabel : public StateLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ParStateLabel)

public:
    explicit ParStateLabel(QWidget *parent = nullptr);
    ~ParStateLabel() override;

    // 1 to 7 set text and colour; any other value clears the text.
    void setState(int state);
    int state() const;

private:
    int m_state = ParLabelState::Empty;
};
