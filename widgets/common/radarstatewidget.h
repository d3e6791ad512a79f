#pragma once

#include "statelabel.h"

// Status-bar label with the debounced radar state, and whether the working
// radar's transmitter is off. Always visible.
class RadarStateWidget : public StateLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(RadarStateWidget)

public:
    explicit RadarStateWidget(QWidget *parent = nullptr);
    ~RadarStateWidget() override;

public slots:
    // state: RadarState.
    void showRadarState(int state);
    void showTransmitterState(bool isEnabled);

private:
    void render();

    int m_radarState = 0;
    bool m_transmitterOff = false;
};
