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

const QLatin1String kWorkingMarker("%w");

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

void ServerStateWidget::showServerState(int state, const QString &ktnxUrl,
                                        const QString &portName)
{
    Q_UNUSED(ktnxUrl)
    QColor color;
    switch (state) {
    case kServerConnecting:
        m_stateText = tr("[Connecting to KTNX]");
        color = magentaTextColor();
        break;
    case kServerOpeningFirst:
    case kServerOpeningSecond:
        m_stateText = tr("[Opening %1]").arg(portName);
        color = magentaTextColor();
        break;
    case kServerTestingFirst:
    case kServerTestingSecond:
        m_stateText = tr("[Testing %1]").arg(portName);
        color = magentaTextColor();
        break;
    case kServerWorking:
        m_stateText = QStringLiteral("[%w %1]").arg(portName);
        color = greenTextColor();
        break;
    case kServerFault:
        color = redTextColor();
        break;
    default:
        break;
    }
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
    QString text = m_stateText;
    text.replace(kWorkingMarker, working, Qt::CaseSensitive);
    setText(text);
}
