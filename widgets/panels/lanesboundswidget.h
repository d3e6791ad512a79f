#pragma once

#include "standalonewidget.h"

#include <QStringList>

#include <memory>

class LanesBoundsGetter;
class QCloseEvent;
class QShowEvent;

namespace Ui {
class LanesBoundsWidget;
}

// The window in which the lane-boundaries read-out runs. Showing it starts
// the read-out; it shows the configured and detected lane counts, the lanes
// state, the state of each of these three commands, the progress over the
// 20 marks and over the lane-bound parameters, and at the end a closing note,
// after which the read-out asks it to close. Closing it early aborts the
// read-out. The main window opens it from its menu and wires the embedded
// getter to the client and to the work-profile store.
class LanesBoundsWidget : public StandaloneWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LanesBoundsWidget)

public:
    explicit LanesBoundsWidget(QWidget *parent = nullptr);
    ~LanesBoundsWidget() override;

    LanesBoundsGetter *getter() const;

public slots:
    void onGettingFinished(bool isReadyToClose, bool isSucceeded);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onAnswerNotRead(QString description);

private:
    const std::unique_ptr<LanesBoundsGetter> m_getter;
    const std::unique_ptr<Ui::LanesBoundsWidget> m_ui;
};
