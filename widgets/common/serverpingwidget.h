#pragma once

#include <QLabel>

// Status-bar label with the round trip of the last ping to the radar server.
// Hidden on every change of the connection, shown from the next ping time on.
class ServerPingWidget : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ServerPingWidget)

public:
    explicit ServerPingWidget(QWidget *parent = nullptr);
    ~ServerPingWidget() override;

public slots:
    void showConnecting();
    void showConnected();
    void showNotConnected();
    void showDisconnected();
    // Ping round trip in ms.
    void showPingLatency(qulonglong value);
};
