/*
 * Shows the last radar state as a coloured status text; while the radar works, it shows instead
 * whether the transmitter is off.
 */
#include "radarstatewidget.h"

#include "ivexor17client.h"

RadarStateWidget::RadarStateWidget(QWidget *parent)
    : StateLabel(parent)
{
    setTextFormat(Qt::PlainText);
    render();
}

RadarStateWidget::~RadarStateWidget() = default;

void RadarStateWidget::showRadarState(int state)
{
    m_radarState = state;
    // When isReady is false for the new state, the transmitter flag is reset, so a later working
    // state reads "Radar is working" until a transmitter report says otherwise.
    if (!IVexor17Client::isReady(state))
        m_transmitterOff = false;
    render();
}

void RadarStateWidget::showTransmitterState(bool isEnabled)
{
    m_transmitterOff = !isEnabled;
    render();
}

void RadarStateWidget::render()
{
    // Updates are held off so that the new text and colour appear in one repaint.
    setUpdatesEnabled(false);
    switch (m_radarState) {
    case IVexor17Client::RadarWrongMessages:
        setText(tr("[Wrong messages. Check selected protocol]"));
        setTextColor(redTextColor());
        break;
    case IVexor17Client::RadarNoMessages:
        setText(tr("[No messages from radar]"));
        setTextColor(redTextColor());
        break;
    case IVexor17Client::RadarBusy:
        setText(tr("[Radar is busy now]"));
        setTextColor(magentaTextColor());
        break;
    case IVexor17Client::RadarWorking:
        if (m_transmitterOff) {
            setText(tr("[Transmitter is off]"));
            setTextColor(redTextColor());
        } else {
            setText(tr("[Radar is working]"));
            setTextColor(greenTextColor());
        }
        break;
    // Any other state keeps the previous text and colour.
    default: break;
    }
    setUpdatesEnabled(true);
}
