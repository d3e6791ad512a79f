#pragma once

#include <QLabel>

// Status-bar icon shown while the radar server records raw data and the radar
// is ready (busy or working). Shows only the icon, scaled to the label's font.
class DataRecordingWidget : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY(DataRecordingWidget)

public:
    explicit DataRecordingWidget(QWidget *parent = nullptr);
    ~DataRecordingWidget() override;

public slots:
    void showConnecting();
    void showConnected();
    void showNotConnected();
    void showDisconnected();
    // state: RadarState.
    void showRadarState(int state);
    void showDataRecording(bool isRecording);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updatePixmap();

    bool m_radarReady = false;
    bool m_recording = false;
};
