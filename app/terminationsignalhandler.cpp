#include "terminationsignalhandler.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kHandledSignals[] = { SIGTERM, SIGHUP, SIGINT };
constexpr int kSignalCount = int(sizeof(kHandledSignals) / sizeof(kHandledSignals[0]));

// The two ends of the self-pipe: the handler writes into 0, the notifier reads 1.
int g_pipe[2] = { -1, -1 };
struct sigaction g_previous[kSignalCount];

void writeSignal(int signalNumber)
{
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    const ssize_t written = ::write(g_pipe[0], &byte, 1);
    Q_UNUSED(written)
    errno = savedErrno;
}

} // namespace

TerminationSignalHandler::TerminationSignalHandler(QWidget *window, QObject *parent)
    : QObject(parent),
      m_window(window)
{
    // One set of handlers per process.
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // A full pipe must not block the handler, nor an empty one the reader.
    for (const int end : g_pipe)
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);

    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, SIGNAL(activated(int)), this, SLOT(onSignalReceived()));

    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_handler = writeSignal;
        sigemptyset(&action.sa_mask);
        // The handler gives way to the default one after its first use, so a
        // second signal ends a program that could not close.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(kHandledSignals[i], &action, &g_previous[i]);
    }
    m_active = true;
}

TerminationSignalHandler::~TerminationSignalHandler()
{
    if (!m_active)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kHandledSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignalHandler::onSignalReceived()
{
    char bytes[16];
    while (::read(g_pipe[1], bytes, sizeof(bytes)) > 0) { }
    if (m_window)
        m_window->close();
}
