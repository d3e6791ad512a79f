// Text messages from the radar server (JSON about the server's state, its
// radar protocol and raw-data recording) into the radar client, and on to
// the status labels that show them, painted into an image.
//
// Input: messages, one a line (a line feed ends each; the last needs none),
// as UTF-8; bytes that are no UTF-8 arrive as replacement characters, as
// they would from the socket.

#include "fuzzapplication.h"

#include "datarecordingwidget.h"
#include "serverprotocolwidget.h"
#include "serverstatewidget.h"
#include "vexor17serialtkvprotocolclient.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxMessages = 256;
constexpr int kImageWidth = 200;
constexpr int kImageHeight = 24;

class TextFeeder final : public Vexor17SerialTkvProtocolClient
{
public:
    TextFeeder()
        : Vexor17SerialTkvProtocolClient(nullptr)
    { }
    void receive(const QString &message) { onServerTextReceived(message); }
};

void paint(QWidget &widget, QImage &image)
{
    image.fill(Qt::white);
    widget.render(&image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::instance();
    const QList<QByteArray> lines = FuzzApplication::bytes(data, size).split('\n');
    {
        TextFeeder client;
        ServerStateWidget serverState(nullptr);
        ServerProtocolWidget protocol(nullptr);
        DataRecordingWidget recording(nullptr);
        QObject::connect(&client, SIGNAL(playerModeChanged(bool)), &serverState,
                         SLOT(setPlayerMode(bool)));
        QObject::connect(&client, SIGNAL(serverStateChanged(int, QString, QString)), &serverState,
                         SLOT(showServerState(int, QString, QString)));
        QObject::connect(&client, SIGNAL(usedProtocolChanged(int)), &protocol,
                         SLOT(showServerProtocol(int)));
        QObject::connect(&client, SIGNAL(dataRecordingChanged(bool)), &recording,
                         SLOT(showDataRecording(bool)));
        serverState.showConnected();
        protocol.showConnected();
        recording.showConnected();

        int count = 0;
        for (const QByteArray &line : lines) {
            if (++count > kMaxMessages)
                break;
            client.receive(QString::fromUtf8(line));
        }
        QImage image(kImageWidth, kImageHeight, QImage::Format_ARGB32_Premultiplied);
        paint(serverState, image);
        paint(protocol, image);
        paint(recording, image);
    }
    FuzzApplication::settle();
    return 0;
}
