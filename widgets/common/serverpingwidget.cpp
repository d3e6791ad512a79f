/*
 * Hides the ping label whenever the connection state changes, and shows it again with each latency
 * value.
 */
#include "serverpingwidget.h"

ServerPingWidget::ServerPingWidget(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    hide();
}

ServerPingWidget::~ServerPingWidget() = default;

void ServerPingWidget::showConnecting()
{
    hide();
}

void ServerPingWidget::showConnected()
{
    hide();
}

void ServerPingWidget::showNotConnected()
{
    hide();
}

void ServerPingWidget::showDisconnected()
{
    hide();
}

void ServerPingWidget::showPingLatency(qulonglong value)
{
    // For example, 42 gives "[Ping timeout: 42 ms]".
    setText(tr("[Ping timeout: %1 ms]").arg(value));
    show();
}
