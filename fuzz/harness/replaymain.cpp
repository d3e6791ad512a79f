// Replays inputs through a fuzz target's entry point without libFuzzer: every
// argument is a file or a folder whose files (not its subfolders) are run in
// name order. A crash or sanitizer report ends the process as it would end
// the fuzzer; otherwise it prints how many inputs ran and exits with 0.
// Exits with 2 when an argument does not exist or a folder is empty, so that
// a lost corpus does not pass unnoticed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool runFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray input = file.readAll();
    std::fprintf(stderr, "Running: %s (%d bytes)\n", qPrintable(path), int(input.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()),
                           size_t(input.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(path);
        if (info.isDir()) {
            const QStringList names = QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (names.isEmpty()) {
                std::fprintf(stderr, "no inputs in %s\n", qPrintable(path));
                return 2;
            }
            for (const QString &name : names) {
                if (!runFile(QDir(path).filePath(name)))
                    return 2;
                ++inputs;
            }
        } else if (info.isFile()) {
            if (!runFile(path))
                return 2;
            ++inputs;
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", qPrintable(path));
            return 2;
        }
    }
    std::fprintf(stderr, "Replayed %d inputs\n", inputs);
    return 0;
}
