#pragma once

#include "standalonewidget.h"

#include <memory>

class LanesConfigSetter;
class QCloseEvent;
class QShowEvent;

namespace Ui {
class LanesConfigWidget;
}

// The window in which the operator runs one of the two lane procedures:
// the radar detects a given number of lanes itself, or it receives the user
// lane configuration derived from the traffic scheme's road. It shows the
// state of each command of the chosen procedure, the progress over the
// blocks and the lane parameters, and at the end a closing note, after which
// the procedure asks it to close. Closing it early aborts the procedure. The
// main window opens it from its menu and wires the embedded setter to the
// road builder and to the client.
class LanesConfigWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LanesConfigWidget)

public:
    explicit LanesConfigWidget(QWidget *parent = nullptr);
    ~LanesConfigWidget() override;

    LanesConfigSetter *setter() const;

public slots:
    void on_setAndBeginAutoDetectButton_clicked();
    void on_setAndApplyUserConfigButton_clicked();
    void onSettingFinished(bool isReadyToClose, bool isSucceeded);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setControlsEnabled(bool value);

    const std::unique_ptr<LanesConfigSetter> m_setter;
    const std::unique_ptr<Ui::LanesConfigWidget> m_ui;
};
