// Binary messages from the radar server into the radar client, in either
// protocol variant, and on through the display chain with the camera
// projection: the client's frames reach the scheme, the table, the
// projection and the object helper in the main window's receiver order, the
// helper's raw points, draw order and average tracks reach the projection,
// which paints its picture into an image over the default road.
//
// Input: one byte of settings, then messages, each a big-endian 16-bit
// length and its bytes (as the client frames target reads them). Settings:
// bit 0 the variant (0 type T, 1 type W), bit 1 lane lines, bit 2 distance
// lines, bit 3 object dimensions, bit 4 current tracks, bit 5 objects painted
// in colours, bit 6 average tracks, bit 7 a video delay of 200 ms. The
// projection's clock moves on 50 ms with every message.

#include "displaychain.h"
#include "fuzzapplication.h"

#include "radarposition.h"
#include "vexor17serialtkvprotocolclient.h"
#include "vexor17serialwuxprotocolclient.h"
#include "xoltconfigkeys.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr int kMaxMessages = 256;
// The projection is painted after every this many messages and after the last.
constexpr int kPaintEvery = 4;
constexpr qint64 kMessageMs = 50;
constexpr int kDelayMs = 200;
// The radar's mounting until the client reports one: 6 m high, 10 degrees down.
constexpr double kMountingHeight = 6.0;
constexpr double kMountingAltitude = 10.0;
constexpr double kViewAngle = 40.0;

// Reaches the client's socket slot for binary messages.
template <class Client> class FrameFeeder final : public Client
{
public:
    FrameFeeder()
        : Client(nullptr)
    { }
    void receive(const QByteArray &message) { this->onServerDataReceived(message); }
};

template <class Client> void run(const QList<QByteArray> &messages, quint8 settings)
{
    DisplayChain chain(DisplayChain::kDefaultWidth, DisplayChain::kDefaultHeight,
                       DisplayChain::Projection);
    DisplayChain::View view;
    view.videoLaneLines = settings & 0x02;
    view.videoDistLines = settings & 0x04;
    view.videoObjectDimensions = settings & 0x08;
    view.videoCurrentTracks = settings & 0x10;
    view.paintObjects = settings & 0x20;
    view.videoAverageTracks = settings & 0x40;
    view.showAverageTracks = settings & 0x40;
    chain.applyView(view);
    QJsonObject camera = DisplayChain::defaultCamera();
    camera.insert(XoltConfigKeys::horizontalViewAngle, kViewAngle);
    camera.insert(XoltConfigKeys::videoDelay, (settings & 0x80) ? kDelayMs : 0);
    chain.applyCamera(camera);
    chain.showPosition(RadarPosition(0.0, 0.0, kMountingHeight, 0.0, kMountingAltitude, 0.0, true));
    chain.applyRoad(DisplayChain::defaultRoad());

    auto client = std::make_unique<FrameFeeder<Client>>();
    chain.attach(client.get());
    int count = 0;
    for (const QByteArray &message : messages) {
        client->receive(message);
        chain.advanceClock(kMessageMs);
        if (++count % kPaintEvery == 0)
            chain.paintProjection();
    }
    chain.paintProjection();
    chain.paintProjectionUncached();
    client.reset();
    FuzzApplication::settle();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::instance();
    const QByteArray input = FuzzApplication::bytes(data, size);
    if (input.isEmpty())
        return 0;
    const quint8 settings = quint8(input.at(0));
    const QList<QByteArray> messages =
            FuzzApplication::lengthPrefixedMessages(input.mid(1), kMaxMessages);
    if (settings & 0x01)
        run<Vexor17SerialWuxProtocolClient>(messages, settings);
    else
        run<Vexor17SerialTkvProtocolClient>(messages, settings);
    return 0;
}
