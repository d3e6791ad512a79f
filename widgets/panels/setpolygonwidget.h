#pragma once

#include "cmdhandler.h"
#include "parhandler.h"
#include "presetedwidget.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

class QResizeEvent;
class QTabWidget;

namespace Ui {
class SetPolygonWidget;
}

// The panel of one detection polygon (copy tag 0 to 7) or of the global limitations (copy
// tag 8): its rectangular area, speed limits and directions, priority and object handling, or
// on Global the handling and the statistics averaging. It sends the values to the radar, reads
// them back, switches the polygon in the radar's usage mask, resets the polygon statistics and
// keeps limitation presets. What the radar's firmware does not support is hidden. The copy tag
// is the polygon id that every request carries; replies for other ids are ignored. The main
// window makes nine of these, sharing one MultiEnabledProxyBox, and wires them to the client.
class SetPolygonWidget : public PresetedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SetPolygonWidget)

public:
    // Parameter ids of the state labels.
    enum : int {
        ParamPointCount = 1,
        ParamPointX0 = 2,
        ParamPointX1 = 3,
        ParamPointX2 = 4,
        ParamPointX3 = 5,
        ParamPointY0 = 6,
        ParamPointY1 = 7,
        ParamPointY2 = 8,
        ParamPointY3 = 9,
        ParamSpeedXMin = 10,
        ParamSpeedXMax = 11,
        ParamSpeedYMin = 12,
        ParamSpeedYMax = 13,
        ParamDirectionX = 14,
        ParamDirectionY = 15,
        ParamPriority = 16,
        ParamHandling = 17,
        ParamAvgMethod = 18,
        ParamSampleSize = 19
    };

    // Polygon parameters as the polygon signals number them.
    enum : uchar {
        BasicPointCount = 0,
        BasicPriority = 1,
        BasicSpeedXMin = 2,
        BasicSpeedXMax = 3,
        BasicSpeedYMin = 4,
        BasicSpeedYMax = 5,
        BasicDirectionX = 6,
        BasicDirectionY = 7,
        PointYOffset = 8,
        ExtraHandling = 0,
        ExtraAvgMethod = 8,
        ExtraSampleSize = 9
    };

    // The copy tag of the global limitations; 0 to 7 are polygons.
    static constexpr int kGlobalId = 8;

    explicit SetPolygonWidget(QWidget *parent = nullptr);
    ~SetPolygonWidget() override;

    void onCopyTagChanged() override;
    bool isPresetValid(const QJsonObject &preset) const override;
    void applyPreset(const QJsonObject &preset) override;
    QJsonObject currentPreset() const override;

    uchar polygonId() const;
    bool isGlobal() const;
    // What the last firmware info allows.
    bool isPolygonUsable() const;
    bool areDirectionsSupported() const;
    bool areExtrasSupported() const;
    // The usage mask as last received, and whether it was received in this working period.
    uchar usageMask() const;
    bool isUsageKnown() const;

    // The panel's own tab widget (the main window's polygon tab widget bears the same name).
    QTabWidget *tabWidget() const;
    // The handlers, for tests.
    ParHandler *parHandler();
    CmdHandler *cmdHandler();

    // The version number of a firmware: major * 1000000 + minor * 1000 + patch, as a 32-bit
    // signed number.
    static int firmwareVersion(int major, int minor, int patch);

signals:
    void activateTab(int index);
    void setPolygonUsage(uchar mask);
    void getPolygonUsage();
    void setPolygonBasicParam(uchar id, uchar param, QVariant value);
    void getPolygonBasicParam(uchar id, uchar param);
    void setPolygonPointParam(uchar id, uchar param, double value);
    void getPolygonPointParam(uchar id, uchar param);
    void setPolygonExtraParam(uchar id, uchar param, QVariant value);
    void getPolygonExtraParam(uchar id, uchar param);
    void reinitPolygons();
    void resetPolygonStats(uchar mask);

public slots:
    void setAutoGetData(bool value);
    void setPlayerMode(bool isEnabled);
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    void showFirmwareInfo(QString info, int major, int minor, int patch);
    void showPolygonUsage(uchar mask);
    void showPolygonBasicParam(uchar id, uchar param, QVariant value);
    void showPolygonPointParam(uchar id, uchar param, double value);
    void showPolygonExtraParam(uchar id, uchar param, QVariant value);
    void doUpdateEnabled();

    void on_addPresetButton_clicked();
    void on_pointCountSpin_valueChanged(int value);
    void on_posXminSpin_valueChanged(double value);
    void on_posXmaxSpin_valueChanged(double value);
    void on_posYminSpin_valueChanged(double value);
    void on_posYmaxSpin_valueChanged(double value);
    void on_spdXminSpin_valueChanged(double value);
    void on_spdXmaxSpin_valueChanged(double value);
    void on_spdYminSpin_valueChanged(double value);
    void on_spdYmaxSpin_valueChanged(double value);
    void on_directionXCombo_currentIndexChanged(int index);
    void on_directionYCombo_currentIndexChanged(int index);
    void on_prioritySpin_valueChanged(int value);
    void on_handlingSpin_valueChanged(int value);
    void on_trackingModeCombo_currentIndexChanged(int index);
    void on_alignToLaneCenterCheck_clicked(bool isChecked);
    void on_countObjectsCheck_clicked(bool isChecked);
    void on_statsAvgMethodCombo_currentIndexChanged(int index);
    void on_statsSampleSizeSpin_valueChanged(int value);
    void on_getPolygonButton_clicked();
    void on_setPolygonButton_clicked();
    void on_enablePolygonButton_clicked(bool isChecked);
    void on_enablePolygonButton_toggled(bool isChecked);
    void on_resetStatsButton_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setTexts();
    void setRangesAndItems();
    void registerParameters();
    void startGet();
    void requestValues();
    void markChanged(int paramId);
    // How a reply's value landed in the panel.
    enum class ReplyFit {
        // A parameter that the panel does not show.
        Ignored,
        // Shown as the radar holds it (rounded to the control's decimals at most).
        Held,
        // A value that the control cannot show: an item that the combo box lacks, a number
        // outside the control's range. The control keeps what it can, and the label does not
        // claim the value was received.
        NotHeld
    };
    static ReplyFit fitOf(bool held);
    // Shows a reply's value and gives the parameter id of its label.
    ReplyFit showBasicValue(uchar param, const QVariant &value, int *paramId);
    ReplyFit showPointValue(uchar param, double value, int *paramId);
    ReplyFit showExtraValue(uchar param, const QVariant &value, int *paramId);
    ReplyFit showHandling(qint64 value);
    void finishReply(ReplyFit fit, int paramId);
    void setHandling(int value);
    // The handling byte to write: the controls' bits and those the panel does not show, as the
    // radar reported them.
    int handlingToSend() const;
    // After "Set to radar": once no command of the panel is pending and none has failed, the
    // values are read back, so that the panel and the displays show what the radar now holds.
    void readBackWhenSetDone();
    void updateEnableButton();
    int folded(int command, uchar param) const;

    uchar m_polygonId = 0;
    bool m_autoGetData = false;
    bool m_playerMode = false;
    bool m_polygonUsable = true;
    bool m_directionsSupported = false;
    bool m_extrasSupported = false;
    bool m_working = false;
    bool m_firstGetPending = true;
    uchar m_usageMask = 0;
    // The usage mask was received in the current working period, so a usage set built on it
    // switches no other polygon.
    bool m_usageKnown = false;
    bool m_handlingGuard = false;
    // Bits of the handling byte that the panel's controls do not show (bits 2..7 on Global),
    // from the last reply, written back unchanged.
    int m_hiddenHandlingBits = 0;
    // A set was sent whose values are read back once it is done.
    bool m_readBackPending = false;
    ParHandler m_parHandler;
    CmdHandler m_cmdHandler;
    Ui::SetPolygonWidget *ui = nullptr;
};
