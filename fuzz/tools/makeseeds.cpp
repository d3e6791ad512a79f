// Writes seed inputs of the client targets: frames that the demo radar server
// sends a client that talks to it (objects, raw points, polygon statistics,
// acknowledgements and replies), in both protocol variants, and the server's
// text messages. Usage: fuzz_make_seeds <corpus folder>; it writes into
// <corpus>/client_frames/ and <corpus>/server_text/.

#include "demoradarserver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <cstdio>

namespace {

// Each seed file holds at most 8 frames, so with 4 seeds per variant the wait below stops at 32
// frames or after 10 s.
constexpr int kFramesPerSeed = 8;
constexpr int kSeedsPerVariant = 4;
constexpr int kWaitMs = 10000;
// Parameter commands the client sends: type 2 (get integer), action 1.
constexpr quint16 kParamCommandId = 0x4F2;
// Ids are those of variant 0; variant 1 sends them less 0x100, so 0x4A0 becomes 0x3A0 and 0x4F2
// becomes 0x3F2.
constexpr quint16 kPositionCommandId = 0x4A0;

// Builds an 11-byte record: the id big-endian, the count 8 of the bytes that follow, four zero
// bytes, then 1, 2, the parameter number and 0; id 0x4F2 with number 3 gives 04 F2 08 00 00 00 00
// 01 02 03 00.
QByteArray paramGet(quint16 id, quint8 number)
{
    QByteArray record;
    record.append(char(id >> 8)).append(char(id & 0xFF)).append(char(8));
    record.append(QByteArray(4, 0));
    record.append(char(1)).append(char(2)).append(char(number)).append(char(0));
    return record;
}

// Also 11 bytes: the id big-endian, the count 8, seven zero bytes and a final 2.
QByteArray positionGet(quint16 id)
{
    QByteArray record;
    record.append(char(id >> 8)).append(char(id & 0xFF)).append(char(8));
    record.append(QByteArray(7, 0)).append(char(2));
    return record;
}

// Reports on stderr and returns false when the file cannot be opened or takes fewer bytes than
// given.
bool writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        return false;
    }
    return true;
}

// Prefixes each message with its size, high byte first, as the client targets read it; a 300-byte
// message gets 01 2C.
QByteArray lengthPrefixed(const QList<QByteArray> &messages)
{
    QByteArray bytes;
    for (const QByteArray &message : messages)
        bytes.append(char(message.size() >> 8)).append(char(message.size() & 0xFF)).append(message);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Exit code 2 means wrong usage, 1 a failure to listen or write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    corpus.mkpath(QStringLiteral("client_frames"));
    corpus.mkpath(QStringLiteral("server_text"));

    DemoRadarServer server(nullptr);
    if (!server.listen(0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Text messages of both variants' sockets are collected here and written only after both runs.
    QList<QString> texts;
    for (int variant = 0; variant < 2; ++variant) {
        const quint16 shift = variant == 0 ? 0 : 0x100;
        QWebSocket socket;
        QList<QByteArray> frames;
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [&frames](const QByteArray &data) { frames.append(data); });
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [&texts](const QString &text) { texts.append(text); });
        // On connecting, the socket sends command 2 with the variant as radar_protocol, then
        // command 3 to start recording, then the position get and three parameter gets.
        QObject::connect(&socket, &QWebSocket::connected, [&socket, variant, shift] {
            socket.sendTextMessage(QString::fromUtf8(
                    QJsonDocument(QJsonObject{ { QStringLiteral("command"), 2 },
                                               { QStringLiteral("radar_protocol"), variant } })
                            .toJson(QJsonDocument::Compact)));
            socket.sendTextMessage(QStringLiteral("{\"command\":3,\"recording\":true}"));
            // Gets that the server answers in the frames that follow.
            socket.sendBinaryMessage(positionGet(kPositionCommandId - shift));
            for (quint8 number : { quint8(1), quint8(2), quint8(3) })
                socket.sendBinaryMessage(paramGet(kParamCommandId - shift, number));
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port())));
        QElapsedTimer clock;
        clock.start();
        // Each pass waits up to 50 ms for events; if fewer than 32 frames come within 10 s, fewer
        // or shorter seeds are written.
        while (frames.size() < kFramesPerSeed * kSeedsPerVariant && clock.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Events are processed once more after closing so the close can go through before the
        // socket is destroyed.
        socket.close();
        QCoreApplication::processEvents();
        // The first frames may still be of the other variant.
        for (int seed = 0; seed < kSeedsPerVariant; ++seed) {
            const QList<QByteArray> part = frames.mid(seed * kFramesPerSeed, kFramesPerSeed);
            // A slice past the end is empty, so no empty seed file is written.
            if (part.isEmpty())
                break;
            // Settings byte: the variant and a different view per seed.
            const char settings = char(variant | (seed << 1) | (seed % 2 ? 0x20 : 0xC0));
            const QString name = QStringLiteral("client_frames/demo-%1-%2")
                                         .arg(variant == 0 ? 't' : 'w')
                                         .arg(seed);
            if (!writeFile(corpus.filePath(name), QByteArray(1, settings) + lengthPrefixed(part)))
                return 1;
        }
    }
    // One file per text plus demo-all, which joins every text with a line feed as the server-text
    // target splits them.
    QByteArray allTexts;
    for (int i = 0; i < texts.size(); ++i) {
        allTexts += texts.at(i).toUtf8() + '\n';
        if (!writeFile(corpus.filePath(QStringLiteral("server_text/demo-%1").arg(i)),
                       texts.at(i).toUtf8()))
            return 1;
    }
    if (!writeFile(corpus.filePath(QStringLiteral("server_text/demo-all")), allTexts))
        return 1;
    return 0;
}
