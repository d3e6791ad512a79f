#pragma once

#include "cmdhandler.h"
#include "groupedwidget.h"

#include <QMap>
#include <QMenu>

class QAction;
class QActionGroup;

namespace Ui {
class SendCommandsWidget;
}

// ObjectsMode: what the radar issues.
namespace ObjectsMode {
enum : uchar { TrackedObjects = 0, RawObjectPoints = 1, TrackedAndRawObjects = 2 };
} // namespace ObjectsMode

// ImitatorMode: 0 is the regular mode, the others a speed imitator.
namespace ImitatorMode {
enum : uchar { Off = 0, Type1 = 1, Type2 = 2, Type1HighAccuracy = 5, Type2HighAccuracy = 6 };
} // namespace ImitatorMode

// The panel of the radar's device commands: hardware and firmware info,
// self-diagnosis, transmitter, imitator, objects-issuing and demo-objects
// modes. Every command leaves as commandWithNoArgs or switchCommand, which the
// main window connects to the radar client; a command label over the issuing
// button follows the command. The radar's reports set the controls, and a
// switch that fails returns to the state the radar confirmed last. In player
// mode the imitator and objects-issuing choices go out as fakeImitatorMode
// and fakeObjectsMode to the local displays instead.
class SendCommandsWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SendCommandsWidget)

public:
    explicit SendCommandsWidget(QWidget *parent = nullptr);
    ~SendCommandsWidget() override;

    // For tests: the handler of the command labels and the three menus.
    CmdHandler *cmdHandler() { return &m_cmdHandler; }
    QMenu *deviceInfoMenu() { return &m_deviceInfoMenu; }
    QMenu *imitatorModeMenu() { return &m_imitatorModeMenu; }
    QMenu *objectsModeMenu() { return &m_objectsModeMenu; }
    QActionGroup *objectsModeGroup() const { return m_objectsModeGroup; }

signals:
    void fakeObjectsMode(uchar mode);
    void fakeImitatorMode(uchar mode);
    void commandWithNoArgs(int command);
    void switchCommand(int command, uchar mode);

public slots:
    void setPlayerMode(bool isEnabled);
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    void showTransmitterState(bool isEnabled);
    void showImitatorMode(uchar mode);
    void showObjectsMode(uchar mode);
    void showFakeObjectsMode(bool isEnabled);

    void on_getDeviceInfoButton_clicked();
    void on_selfDiagnosticsButton_clicked();
    void on_switchTransmitterButton_clicked(bool isChecked);
    void on_switchTransmitterButton_toggled(bool isChecked);
    void on_imitatorModeButton_clicked(bool isChecked);
    void on_imitatorModeButton_toggled(bool isChecked);
    void on_objectsModeButton_clicked();
    void on_fakeObjectsModeButton_clicked(bool isChecked);
    void on_fakeObjectsModeButton_toggled(bool isChecked);

    void onGetDeviceInfoMenuActionClicked();
    void onGetDeviceInfoMenuAboutToHide();
    void onImitatorModeMenuActionClicked();
    void onImitatorModeMenuAboutToHide();
    void onObjectsModeMenuActionClicked();
    void onObjectsModeMenuAboutToHide();

    void doUpdateEnabled();

private:
    // Checks the first objects-mode action whose data equals the mode; a
    // mode without an action changes nothing.
    void checkObjectsModeAction(uchar mode);
    void markObjectsModeAction(QAction *action);
    void sendCommand(int command);
    // Whether a command state concerns the panel: the client asks for the hardware and
    // firmware info on its own too, under the same commands, and those requests must neither
    // lock the panel nor show on its label. Counts down the panel's own requests as they end.
    bool takeOwnCommandState(int command, int state);
    void sendSwitch(int command, uchar mode);
    QAction *senderAction() const;

    CmdHandler m_cmdHandler;
    // The panel's own requests of hardware (1) and firmware (2) info that have not ended yet.
    QMap<int, int> m_ownInfoRequests;
    QMenu m_deviceInfoMenu;
    QMenu m_objectsModeMenu;
    QMenu m_imitatorModeMenu;
    QActionGroup *m_objectsModeGroup = nullptr;
    // The objects-mode action whose check mark the operator saw last: the
    // radar's report, the last choice sent, or in player mode the last fake
    // choice. An ignored choice puts the mark back here.
    QAction *m_shownObjectsModeAction = nullptr;
    bool m_playerMode = false;
    bool m_working = false;
    bool m_lastTransmitterOff = false;
    uchar m_lastImitatorMode = 0;
    uchar m_lastObjectsMode = 0;
    bool m_lastFakeObjectsMode = false;
    Ui::SendCommandsWidget *ui = nullptr;
};
