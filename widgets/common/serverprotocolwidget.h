#pragma once

#include <QLabel>

// Status-bar label with the radar protocol variant the radar server uses.
// Hidden on every change of the connection until the server reports it.
class ServerProtocolWidget : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ServerProtocolWidget)

public:
    explicit ServerProtocolWidget(QWidget *parent = nullptr);
    ~ServerProtocolWidget() override;

public slots:
    void showConnecting();
    void showConnected();
    void showNotConnected();
    void showDisconnected();
    // protocol: RadarProtocol; other values change nothing.
    void showServerProtocol(int protocol);
};
