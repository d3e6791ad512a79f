/*
 * Makes one offscreen QApplication per process on first call, flushes posted events between
 * inputs, and cuts an input into length-prefixed messages that targets feed on in order.
 */
#include "fuzzapplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

namespace {

constexpr int kLengthBytes = 2;

} // namespace

QApplication &FuzzApplication::instance()
{
    static int argc = 1;
    static char name[] = "vexor17-fuzz";
    static char *argv[] = { name, nullptr };
    static QApplication *application = [] {
        // Set before the QApplication is built, since the platform is chosen when it is
        // constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's own warnings about odd values are expected here and only slow
        // the run down.
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
        return new QApplication(argc, argv);
    }();
    return *application;
}

void FuzzApplication::settle()
{
    // No event loop runs, so deleteLater requests are delivered here explicitly before the
    // remaining posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

QByteArray FuzzApplication::bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

QList<QByteArray> FuzzApplication::lengthPrefixedMessages(const QByteArray &bytes, int maxMessages)
{
    QList<QByteArray> messages;
    int at = 0;
    while (at + kLengthBytes <= bytes.size() && messages.size() < maxMessages) {
        // Big-endian: bytes 0x01 0x02 give length 258; a zero length appends an empty message.
        const int length = (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1));
        at += kLengthBytes;
        messages.append(bytes.mid(at, length));
        at += length;
    }
    return messages;
}
