#pragma once

#include "statelabel.h"

#include <QString>

// Status-bar label with the radar server's own state (connecting to the
// radar server program, opening or testing the radar port, working) and,
// while the radar works, the radar's hardware information. Hidden on every
// change of the connection until the next server state.
class ServerStateWidget : public StateLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(ServerStateWidget)

public:
    explicit ServerStateWidget(QWidget *parent = nullptr);
    ~ServerStateWidget() override;

public slots:
    void showConnecting();
    void showConnected();
    void showNotConnected();
    void showDisconnected();
    // state: ServerState; the URL is not shown.
    void showServerState(int state, const QString &ktnxUrl, const QString &portName);
    void setPlayerMode(bool isEnabled);
    void showRadarState(int state);
    void showRadarHardwareInfo(const QString &info);

private:
    void render();

    bool m_playerMode = false;
    bool m_radarWorking = false;
    // The label's own template: "%1" stands for the port name and "%w" for
    // the working text; both are filled in only when rendered.
    QString m_stateText;
    QString m_portName;
    QString m_hardwareInfo;
};
