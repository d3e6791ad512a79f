/*
 * Lowers the soft RLIMIT_FSIZE for a FileSizeLimit's lifetime while SIGXFSZ is ignored, so that
 * oversize writes fail with EFBIG instead of ending the process; lift or destruction restores
 * both. runInChild runs the current test row again in a new process of the same binary, marked by
 * an environment variable that isChild checks. It judges the child by its exit status and by the
 * child's PASS line for that row.
 */
#include "filesizelimit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kChildVariable[] = "VEXOR17_FILE_SIZE_LIMIT_CHILD";
// A sanitizer build of a window test starts slowly.
constexpr int kChildTimeoutMs = 240000;

} // namespace

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Both previous settings are saved before anything changes; if either call fails, m_active
    // stays false.
    if (::getrlimit(RLIMIT_FSIZE, &m_previousLimit) != 0
        || ::sigaction(SIGXFSZ, &ignore, &m_previousAction) != 0)
        return;
    struct rlimit limited = m_previousLimit;
    limited.rlim_cur = rlim_t(bytes);
    // If the limit cannot be set, the signal disposition is put back, so a failed constructor
    // changes nothing.
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
        return;
    }
    m_active = true;
}

FileSizeLimit::~FileSizeLimit()
{
    lift();
}

void FileSizeLimit::lift()
{
    if (!m_active)
        return;
    // Raising the soft limit back up to the hard one needs no privilege.
    ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
    ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
    m_active = false;
}

bool FileSizeLimit::isChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

bool FileSizeLimit::runInChild(QString *log)
{
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QString row = tag.isEmpty() ? function : function + QLatin1Char(':') + tag;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The only argument is the row as function or function:tag, so QTest in the child runs just
    // that row.
    child.start(QCoreApplication::applicationFilePath(), { row });
    const bool finished = child.waitForFinished(kChildTimeoutMs);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    *log = QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        log->prepend(QStringLiteral("%1 did not finish in time\n").arg(row));
        return false;
    }
    // The child's own verdict on this one row: "PASS   : <class>::<function>(<tag>)".
    const QString passed = QStringLiteral("::%1(%2)").arg(function, tag);
    bool rowPassed = false;
    const QStringList lines = log->split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("PASS   : ")) && line.trimmed().endsWith(passed))
            rowPassed = true;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && rowPassed;
}

QString FileSizeLimit::reason()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}
