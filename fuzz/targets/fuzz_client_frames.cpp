// Binary messages from the radar server into the radar client, in either
// protocol variant, and on through the displays of the traffic scheme: the
// object helper, the scheme (painted into an image) and the objects table.
//
// Input: one byte of settings, then messages, each a big-endian 16-bit
// length and its bytes (a time header, acknowledgement and CAN records, as
// the server relays them). Settings: bit 0 the variant (0 type T, 1 type W),
// bit 1 the scheme drawn vertical, bit 2 aspect ratio kept, bits 3-4 the
// tracks display mode, bit 5 objects painted in colours, bit 6 average
// tracks shown, bit 7 lane bounds and polygon statistics shown.

#include "displaychain.h"
#include "fuzzapplication.h"

#include "vexor17serialtkvprotocolclient.h"
#include "vexor17serialwuxprotocolclient.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr int kMaxMessages = 256;
// The scheme is painted after every this many messages and after the last.
constexpr int kPaintEvery = 4;
constexpr int kTracksModes = 3;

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
    DisplayChain chain;
    DisplayChain::View view;
    view.drawVertical = settings & 0x02;
    view.keepAspectRatio = settings & 0x04;
    view.tracksDisplayMode = ((settings >> 3) & 0x03) % kTracksModes;
    view.paintObjects = settings & 0x20;
    view.showAverageTracks = settings & 0x40;
    view.showLaneBounds = settings & 0x80;
    view.showPolygonStats = settings & 0x80;
    chain.applyView(view);
    chain.applyRoad(DisplayChain::defaultRoad());

    auto client = std::make_unique<FrameFeeder<Client>>();
    chain.attach(client.get());
    int count = 0;
    for (const QByteArray &message : messages) {
        client->receive(message);
        if (++count % kPaintEvery == 0)
            chain.paint();
    }
    chain.paint();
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
