/*
 * Builds the server-state text from a template chosen by the server state, the port name and,
 * while the radar works, its hardware information. showServerState picks the template, port and
 * colour, then renders. showRadarState tracks whether hardware information may be taken, and
 * showRadarHardwareInfo re-renders with it. Because the template is filled only in render, later
 * hardware information changes the working text without a new server state.
 */
#include "serverstatewidget.h"

#include "ivexor17client.h"

namespace {

// ServerState values as the server reports them.
constexpr int kServerConnecting = 0;
constexpr int kServerOpeningFirst = 1;
constexpr int kServerOpeningSecond = 2;
constexpr int kServerTestingFirst = 3;
constexpr int kServerTestingSecond = 4;
constexpr int kServerWorking = 5;
constexpr int kServerFault = 127;

const QLatin1Char kMarker('%');
const QLatin1Char kWorkingMarker('w');
const QLatin1Char kPortMarker('1');

// The state template with its "%w" and "%1" filled in one pass, so that a
// marker inside the port name or the working text stays as it is.
QString fillTemplate(const QString &stateTemplate, const QString &working, const QString &port)
{
    QString text;
    text.reserve(stateTemplate.size() + working.size() + port.size());
    // With template "[%w %1]", working text "Working on" and port "COM%1", the result is "[Working
    // on COM%1]". A "%" followed by neither w nor 1, or standing last, is copied as is.
    for (int i = 0; i < stateTemplate.size(); ++i) {
        const QChar c = stateTemplate.at(i);
        if (c == kMarker && i + 1 < stateTemplate.size()) {
            const QChar next = stateTemplate.at(i + 1);
            if (next == kWorkingMarker) {
                text += working;
                ++i;
                continue;
            }
            if (next == kPortMarker) {
                text += port;
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

} // namespace

ServerStateWidget::ServerStateWidget(QWidget *parent)
    : StateLabel(parent)
{
    // Port name and hardware information come from the server and the radar.
    setTextFormat(Qt::PlainText);
    hide();
}

ServerStateWidget::~ServerStateWidget() = default;

void ServerStateWidget::showConnecting()
{
    hide();
}

void ServerStateWidget::showConnected()
{
    hide();
}

void ServerStateWidget::showNotConnected()
{
    hide();
}

void ServerStateWidget::showDisconnected()
{
    hide();
}

void ServerStateWidget::showServerState(int state, const QString &ktnxUrl, const QString &portName)
{
    Q_UNUSED(ktnxUrl)
    QColor color;
    switch (state) {
    case kServerConnecting:
        m_stateText = tr("[Connecting to KTNX]");
        // No port is known in this state, so a port from an earlier state does not linger.
        m_portName.clear();
        color = magentaTextColor();
        break;
    case kServerOpeningFirst:
    case kServerOpeningSecond:
        m_stateText = tr("[Opening %1]");
        m_portName = portName;
        color = magentaTextColor();
        break;
    case kServerTestingFirst:
    case kServerTestingSecond:
        m_stateText = tr("[Testing %1]");
        m_portName = portName;
        color = magentaTextColor();
        break;
    case kServerWorking:
        // Not translated: the working text comes in through %w and is translated in render.
        m_stateText = QStringLiteral("[%w %1]");
        m_portName = portName;
        color = greenTextColor();
        break;
    // A fault keeps the previous template and port and only turns them red.
    case kServerFault: color = redTextColor(); break;
    default: break;
    }
    // The template stays empty until an opening, testing, connecting or working state has arrived,
    // so the label stays hidden until then.
    if (m_stateText.isEmpty())
        return;

    setUpdatesEnabled(false);
    render();
    setTextColor(color);
    show();
    setUpdatesEnabled(true);
}

void ServerStateWidget::setPlayerMode(bool isEnabled)
{
    m_playerMode = isEnabled;
}

void ServerStateWidget::showRadarState(int state)
{
    m_radarWorking = IVexor17Client::isWorking(state);
    // Hardware information from a radar that has stopped is dropped, so the next render shows
    // "Working on" again.
    if (!m_radarWorking)
        m_hardwareInfo.clear();
}

void ServerStateWidget::showRadarHardwareInfo(const QString &info)
{
    if (!m_radarWorking)
        return;
    m_hardwareInfo = info;
    render();
}

void ServerStateWidget::render()
{
    const QString working =
            m_hardwareInfo.isEmpty() ? tr("Working on") : tr("%1 on").arg(m_hardwareInfo);
    setText(fillTemplate(m_stateText, working, m_portName));
}
