#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a service stop, a shutdown that does not
// close windows, the terminal closing, Ctrl+C) into a close of the main
// window, as a close from the window manager would, so that the window saves
// the work profiles before the program ends. The signal handler only writes
// the signal's number into a pipe; the event loop reads it and closes the
// window. A second signal of the same kind ends the program at once.
// The entry function makes one, before the event loop runs.
class TerminationSignalHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TerminationSignalHandler)

public:
    // window: the window to close (not owned).
    explicit TerminationSignalHandler(QWidget *window, QObject *parent = nullptr);
    ~TerminationSignalHandler() override;

    // Whether the handlers are installed (false when the pipe could not be made).
    bool isActive() const { return m_active; }

private slots:
    void onSignalReceived();

private:
    QPointer<QWidget> m_window;
    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};
