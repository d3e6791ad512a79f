#include "commitwholefile.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {

bool fail(QSaveFile &file, const QString &reason, QString *errorString)
{
    if (errorString)
        *errorString = reason;
    // Committing a cancelled file removes it and leaves the old one in place.
    file.cancelWriting();
    file.commit();
    return false;
}

// Writes out what the file still holds in its buffer. A short write names no cause; as long
// as the writes get on, the rest is written again, until the system refuses it and says why
// (no space left on the device, file too large).
bool flushAll(QSaveFile &file)
{
    for (;;) {
        const qint64 pending = file.bytesToWrite();
        if (file.flush())
            return true;
        if (file.bytesToWrite() >= pending)
            return false;
    }
}

} // namespace

bool commitWholeFile(QSaveFile &file, const QByteArray &content, QString *errorString)
{
    qint64 written = 0;
    while (written < content.size()) {
        const qint64 count = file.write(content.constData() + written, content.size() - written);
        if (count <= 0)
            return fail(file, file.errorString(), errorString);
        written += count;
    }
    if (!flushAll(file))
        return fail(file, file.errorString(), errorString);
#ifdef Q_OS_UNIX
    // commit syncs the file too but does not look at the result; a file the system could not
    // write out must not replace the old one.
    if (::fsync(file.handle()) != 0)
        return fail(file, QString::fromLocal8Bit(std::strerror(errno)), errorString);
#endif
    if (!file.commit()) {
        if (errorString)
            *errorString = file.errorString();
        return false;
    }
    return true;
}
