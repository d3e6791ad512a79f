#pragma once

#include <QWidget>

class QCloseEvent;

// Base of every top-level tool window. Gives the window the application icon and font, shows
// it either as a plain window or as a window-modal tool window centred on a parent, and
// announces through aboutToClose that it is closing, so the main window can record it.
class StandaloneWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(StandaloneWidget)

public:
    explicit StandaloneWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~StandaloneWidget() override;

    // Sets the title and shows the window: as it was constructed when isModal is false, else
    // as a window-modal tool window of parent, centred on it (or on its screen when the
    // parent is smaller than the window).
    void showStandalone(bool isModal, QWidget *parent, const QString &title);

signals:
    // Emitted before the window closes, whoever closes it.
    void aboutToClose();

protected:
    void closeEvent(QCloseEvent *event) override;
};
