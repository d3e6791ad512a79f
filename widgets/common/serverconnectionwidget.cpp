/*
 * Shows the connection state to the radar server as a coloured text, with the stored address
 * filled into %1.
 */
#include "serverconnectionwidget.h"

ServerConnectionWidget::ServerConnectionWidget(QWidget *parent)
    : StateLabel(parent)
{
    // The address comes from the work-profile file.
    setTextFormat(Qt::PlainText);
    // Before setRadarServerUrl is called the address is empty, so this shows "[Disconnected from
    // ]".
    showDisconnected();
}

ServerConnectionWidget::~ServerConnectionWidget() = default;

void ServerConnectionWidget::setRadarServerUrl(const QString &url)
{
    m_radarServerUrl = url;
}

void ServerConnectionWidget::showConnecting()
{
    render(tr("[Connecting to %1]"), magentaTextColor());
}

void ServerConnectionWidget::showConnected()
{
    render(tr("[Connected to %1]"), greenTextColor());
}

void ServerConnectionWidget::showNotConnected()
{
    render(tr("[No connection to %1]"), redTextColor());
}

void ServerConnectionWidget::showDisconnected()
{
    render(tr("[Disconnected from %1]"), redTextColor());
}

void ServerConnectionWidget::render(const QString &text, const QColor &color)
{
    // Text and colour change within one repaint.
    setUpdatesEnabled(false);
    setText(text.arg(m_radarServerUrl));
    setTextColor(color);
    setUpdatesEnabled(true);
}
