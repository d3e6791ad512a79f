#pragma once

#include "parhandler.h"
#include "presetedwidget.h"
#include "radarposition.h"

#include <QJsonObject>
#include <QMap>

class QDoubleSpinBox;
class QResizeEvent;

namespace Ui {
class SetPositionWidget;
}

// The panel on which the operator edits, reads and sets the radar's mounting position: X and
// Y offsets and height in metres, azimuth, elevation and roll in degrees, each with a state
// label that shows how its last command went. It keeps position presets, takes the position
// that the radar reports and the one that the projection's pick-up finds. In player mode
// "Set to radar" hands the position to the local displays instead of the radar. The main
// window connects it to the client, the displays and the work-profile store.
class SetPositionWidget : public PresetedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SetPositionWidget)

public:
    // Parameter ids of the six rows.
    enum : int {
        ParamXOffset = 1,
        ParamYOffset = 2,
        ParamHeight = 3,
        ParamAzimuth = 4,
        ParamAltitude = 5,
        ParamRoll = 6
    };

    explicit SetPositionWidget(QWidget *parent = nullptr);
    ~SetPositionWidget() override;

    bool isPresetValid(const QJsonObject &preset) const override;
    void applyPreset(const QJsonObject &preset) override;
    QJsonObject currentPreset() const override;

    // The handler of the six state labels, for tests.
    ParHandler *parHandler();

signals:
    // The position to show locally in player mode.
    void fakePosition(RadarPosition position);
    // The position to send to the radar.
    void setPosition(RadarPosition position);
    void getPosition();

public slots:
    void setAutoGetData(bool value);
    void setPlayerMode(bool isEnabled);
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    void doUpdateEnabled();
    // The position reported by the radar: shown, every label "received from radar".
    void showPosition(RadarPosition position);
    // Loads a position into the spin boxes; values outside a box's range are clamped.
    void fillPosition(RadarPosition position);

    void on_addPresetButton_clicked();
    void on_getPositionButton_clicked();
    void on_setPositionButton_clicked();
    void on_xOffsetSpin_valueChanged(double value);
    void on_yOffsetSpin_valueChanged(double value);
    void on_heightSpin_valueChanged(double value);
    void on_azimuthSpin_valueChanged(double value);
    void on_altitudeSpin_valueChanged(double value);
    void on_rollSpin_valueChanged(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void markChanged(int paramId);
    // After "Set to radar": once no field is pending and none has failed, the position is read
    // back, so that the panel and the displays show what the radar now holds.
    void readBackWhenSetDone();
    // Emits getPosition, counted as the panel's own get.
    void requestPosition();
    // Whether a command state concerns the panel: the client reads the position on its own
    // too, under the same get commands, and those reads must neither lock the panel nor mark
    // its labels. Counts down the panel's own gets as they end.
    bool takeOwnCommandState(int command, int state);

    ParHandler m_parHandler;
    // The panel's own gets that have not ended yet, by get command (15 to 25).
    QMap<int, int> m_ownGets;
    bool m_autoGetData = false;
    bool m_playerMode = false;
    bool m_working = false;
    // A set was sent whose position is read back once it is done.
    bool m_readBackPending = false;
    Ui::SetPositionWidget *ui = nullptr;
};
