#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QCloseEvent;
class QEvent;
class QLayout;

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
    // The window's top layout keeps its form's margins while the widget is a window of its
    // own, and has none while it is embedded in another widget, whichever it becomes later;
    // called once the form is set up.
    void keepWindowMargins(QLayout *layout);

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void updateWindowMargins();

    QPointer<QLayout> m_windowLayout;
    QMargins m_windowMargins;
};
