// Binary messages from the radar server into the radar client, in either
// protocol variant, and on through the display chain with the objects
// history shown (off screen, recording): the client's frames reach the
// scheme, the objects table, the history and the object helper in the main
// window's receiver order. The history keeps at most its row limit, groups
// the rows of an object and ends a group when the object goes missing; the
// scheme is painted now and then, as frames would repaint it.
//
// Input: one byte of settings, then messages, each a big-endian 16-bit
// length and its bytes (as the client frames target reads them). Settings:
// bit 0 the variant (0 type T, 1 type W), bit 5 objects painted in colours,
// bit 6 the history paused and continued halfway, bit 7 the table cleared
// halfway.

#include "displaychain.h"
#include "fuzzapplication.h"

#include "historytablewidget.h"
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
constexpr int kPaintEvery = 16;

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
                       DisplayChain::History);
    DisplayChain::View view;
    view.paintObjects = settings & 0x20;
    chain.applyView(view);
    chain.applyRoad(DisplayChain::defaultRoad());
    HistoryTableWidget *history = chain.history();

    auto client = std::make_unique<FrameFeeder<Client>>();
    chain.attach(client.get());
    const int halfway = messages.size() / 2;
    int count = 0;
    for (const QByteArray &message : messages) {
        if (count == halfway && (settings & 0x40)) {
            history->on_pauseWorkButton_toggled(true);
            history->on_pauseWorkButton_toggled(false);
        }
        if (count == halfway && (settings & 0x80))
            history->on_clearTableButton_clicked();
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
