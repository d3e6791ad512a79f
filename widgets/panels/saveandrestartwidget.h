#pragma once

#include "cmdhandler.h"
#include "groupedwidget.h"

#include <QObject>

#include <memory>

class QPushButton;
class QVBoxLayout;

// The small panel of the main window that makes the radar store its
// parameters in flash memory and restart, or restart without storing. Each
// button emits commandWithNoArgs with its command number, which the main
// window sends to the client's sendAnyCmdWithNoArgs; a command label over
// each button follows the command. The panel is usable while the radar is
// busy as well as while it works; saving needs a working radar.
class SaveAndRestartWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SaveAndRestartWidget)

public:
    explicit SaveAndRestartWidget(QWidget *parent = nullptr);
    ~SaveAndRestartWidget() override;

    CmdHandler *cmdHandler() { return &m_cmdHandler; }

signals:
    void commandWithNoArgs(int command);

public slots:
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    void on_saveToFlashButton_clicked();
    void on_restartRadarButton_clicked();
    void doUpdateEnabled();

private:
    // The panel's form, built by the constructor; its widgets are children
    // of the panel.
    struct Form
    {
        QVBoxLayout *saveAndRestartWidgetLayout = nullptr;
        QPushButton *saveToFlashButton = nullptr;
        QPushButton *restartRadarButton = nullptr;
    };

    void setupForm();

    CmdHandler m_cmdHandler;
    bool m_ready = false;
    bool m_working = false;
    std::unique_ptr<Form> m_form;
};
