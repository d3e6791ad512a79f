#pragma once

#include <QString>
#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// Real write failures for tests: while a FileSizeLimit lives, no file of this process may grow
// beyond the given size, so that a write past it fails as on a full disk (with EFBIG; SIGXFSZ,
// which would end the process, is ignored meanwhile). The limit holds for the whole process,
// so a test sets it only in a child process that runs its current row again (runInChild):
// the test runner and its log are never limited.
//
//     if (!FileSizeLimit::isChild()) {
//         QString log;
//         QVERIFY2(FileSizeLimit::runInChild(&log), qPrintable(log));
//         return;
//     }
//     ... set up, unlimited ...
//     {
//         FileSizeLimit limit(bytes);
//         QVERIFY(limit.isActive());
//         ... the write that must fail ...
//     }
//     ... check what is left on disk ...
class FileSizeLimit
{
    Q_DISABLE_COPY(FileSizeLimit)

public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();

    // Whether the limit and the signal disposition were set.
    bool isActive() const { return m_active; }
    // Puts back the earlier limit and disposition (also done on destruction).
    void lift();

    // True in the child process that runInChild starts.
    static bool isChild();
    // Runs the current test function with the current data row again in a child process of
    // this test program and waits for it; true when the row passed there. log receives the
    // child's output.
    static bool runInChild(QString *log);
    // What the system says of a write beyond the limit, as Qt reports it.
    static QString reason();

private:
    struct rlimit m_previousLimit = {};
    struct sigaction m_previousAction = {};
    bool m_active = false;
};
