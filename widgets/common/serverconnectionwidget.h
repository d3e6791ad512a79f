#pragma once

#include "statelabel.h"

#include <QString>

// Status-bar label with the state of the WebSocket connection to the radar
// server and the server address of the current work profile. A new address is
// shown from the next connection signal on.
class ServerConnectionWidget : public StateLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ServerConnectionWidget)

public:
    explicit ServerConnectionWidget(QWidget *parent = nullptr);
    ~ServerConnectionWidget() override;

public slots:
    void setRadarServerUrl(const QString &url);
    void showConnecting();
    void showConnected();
    void showNotConnected();
    void showDisconnected();

private:
    void render(const QString &text, const QColor &color);

    QString m_radarServerUrl;
};
