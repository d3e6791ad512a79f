#pragma once

#include "standalonewidget.h"

#include <QObject>
#include <QString>

class QShowEvent;

namespace Ui {
class SendFreeCommandWidget;
}

// The tool window in which the operator composes one radar parameter command
// by hand (parameter type, action, parameter number, 32-bit value) and sends
// it as a get, a set or a set-and-get. The command leaves as freeCommand,
// which the main window sends to the client's sendCmdFreeCommand; the window
// lists the states of that command and the value the radar returns for it.
// The list belongs to the last command sent: sending clears it, and so does
// opening the window, but not a window restored from the task bar. It keeps
// the last kMaxResultLines lines.
class SendFreeCommandWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(SendFreeCommandWidget)

public:
    // ParamType values of the three buttons; the fixed-point type is the
    // integer type plus one.
    enum : uchar {
        SetInt = 0,
        SetFixed = 1,
        GetInt = 2,
        GetFixed = 3,
        SetGetInt = 4,
        SetGetFixed = 5
    };
    // Data of the two items of the type combo box.
    enum : int { IntItem = 0, FixedItem = 1 };
    static constexpr int kMaxResultLines = 1000;

    explicit SendFreeCommandWidget(QWidget *parent = nullptr);
    ~SendFreeCommandWidget() override;

    uchar sentParamType() const { return m_sentParamType; }
    uchar sentAction() const { return m_sentAction; }
    uchar sentParamNumber() const { return m_sentParamNumber; }
    int sentCommandKey() const { return m_sentCommandKey; }
    // The lines of the results list, oldest first.
    QStringList resultLines() const;

signals:
    void freeCommand(uchar paramType, uchar action, uchar paramNumber, int paramValue);

public slots:
    void showRadarState(int state);
    void showCommandState(int command, int state, int error);
    void showFreeCommandValue(uchar paramType, uchar action, uchar paramNumber, int value);
    void on_getValueButton_clicked();
    void on_setValueButton_clicked();
    void on_setAndGetValueButton_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The type of the button for the current combo item.
    uchar paramTypeFor(uchar intType) const;
    void sendFreeCommand(uchar paramType);
    void appendResultLine(QString line);
    // False, after telling the operator, when a spin box holds text that is
    // not one of its values.
    bool checkInput();

    Ui::SendFreeCommandWidget *m_ui = nullptr;
    uchar m_sentParamType = 0;
    uchar m_sentAction = 0;
    uchar m_sentParamNumber = 0;
    int m_sentCommandKey = 0;
};
