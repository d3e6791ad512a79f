// The work-profile file: the store loads any bytes as its file, applies the
// current profile, takes a few settings, and saves. What it saved must load
// back to the same file: a second save writes the same bytes, and the file
// it wrote is never one that a load finds unusable (and would set aside).
//
// Input: the file's bytes.

#include "fuzzapplication.h"

#include "workprofilehandler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void fail(const char *what)
{
    std::fprintf(stderr, "work-profile round trip: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::instance();
    const QDir dir(scratch().path());
    const QString input = dir.filePath(QStringLiteral("input.json"));
    const QString first = dir.filePath(QStringLiteral("first.json"));
    const QString second = dir.filePath(QStringLiteral("second.json"));
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            fail("cannot write the input file");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    WorkProfileHandler store(nullptr);
    store.load(input);
    store.applyProfile(-1);
    store.setControlVisible(1, true);
    store.setRawObjectsGrowth(store.profile(store.currentId())
                                      .value(QStringLiteral("view"))
                                      .toObject()
                                      .value(QStringLiteral("traffic_scheme"))
                                      .toObject()
                                      .value(QStringLiteral("raw_objects_growth"))
                                      .toInt());
    store.appendProfile(store.currentId());
    store.applyProfile(store.currentId());
    if (!store.save(first))
        fail("the first save failed");

    WorkProfileHandler again(nullptr);
    again.load(first);
    if (again.profiles() != store.profiles() || again.currentId() != store.currentId())
        fail("the saved file loads otherwise");
    if (!again.save(second))
        fail("the second save failed");
    if (readAll(first) != readAll(second))
        fail("a second save wrote other bytes");
    // A usable file is never copied aside.
    if (QFileInfo::exists(first + QStringLiteral(".bak")))
        fail("the saved file was set aside as unusable");

    FuzzApplication::settle();
    return 0;
}
