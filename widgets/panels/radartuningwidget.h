#pragma once

#include "groupedwidget.h"
#include "parhandler.h"

#include <QObject>
#include <QString>

namespace Ui {
class RadarTuningWidget;
}

// The fine-tuning panel of the main window: sets and reads the radar's
// frequency index and sensitivity threshold. The frequency index exists only
// from radar firmware 1.17.0 on; with older firmware the panel shows "N/S" in
// its place and leaves it out of every request. The main window feeds it
// from the radar client (radar state, command states, firmware info, the two
// values, player mode) and from the work profile (automatic get), and sends
// its four requests to the client. When the radar starts working and the
// firmware info arrives, the panel reads both values once, if the profile
// asks for it.
class RadarTuningWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(RadarTuningWidget)

public:
    // The panel's own numbers of its two values.
    enum : int { SensitivityParam = 1, FrequencyIndexParam = 2 };
    // Firmware versions above 1.16.999 know the frequency index.
    static constexpr int kLastVersionWithoutFrequency = 1016999;

    explicit RadarTuningWidget(QWidget *parent = nullptr);
    ~RadarTuningWidget() override;

    // major × 1000000 + minor × 1000 + patch.
    static qint64 firmwareVersion(int major, int minor, int patch);

    bool isFrequencySupported() const { return m_frequencySupported; }
    bool isFirstGetPending() const { return m_firstGetPending; }
    ParHandler *parHandler() { return &m_parHandler; }

signals:
    void setFrequencyIndex(int value);
    void getFrequencyIndex();
    void setRadarSensitivity(int value);
    void getRadarSensitivity();

public slots:
    void setAutoGetData(bool value);
    void setPlayerMode(bool isEnabled);
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    // The text is not used; the version decides the frequency support and,
    // once per working period, starts the automatic read-out.
    void showFirmwareInfo(QString info, int major, int minor, int patch);
    void showFrequencyIndex(int value);
    void showRadarSensitivity(int value);
    void on_frequencyIdSpin_valueChanged(int value);
    void on_sensitivitySpin_valueChanged(int value);
    void on_getTuningParamsButton_clicked();
    void on_setTuningParamsButton_clicked();
    void doUpdateEnabled();

private:
    void setFrequencySupport(int major, int minor, int patch);
    void showReceived(int paramId);

    Ui::RadarTuningWidget *m_ui = nullptr;
    ParHandler m_parHandler;
    bool m_autoGetData = false;
    bool m_playerMode = false;
    bool m_frequencySupported = false;
    bool m_radarWorking = false;
    bool m_firstGetPending = true;
};
