#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// One CAN record as the radar server relays it: id, length and up to eight
// data bytes. The data bytes are kept in reverse wire order, so that reading
// them as one little-endian 64-bit number gives the data word W, in which wire
// data byte 0 is W[63:56] and wire data byte 7 is W[7:0]. The protocol client
// cuts received payloads into these records and builds its commands from them.
class CanMessage
{
public:
    static constexpr int kHeaderSize = 3; // id high, id low, length
    static constexpr int kMaxDataLength = 8;

    CanMessage() = default;
    // A record with eight data bytes holding the data word.
    CanMessage(ushort id, quint64 word);

    // The record at `bytes` with `remaining` bytes left, or nothing when they
    // hold no complete record (fewer than 3 bytes, a length above 8, or fewer
    // data bytes than announced). Never reads beyond `remaining` bytes.
    static std::optional<CanMessage> parse(const uchar *bytes, int remaining);

    // Bytes the record occupies on the wire.
    int wireSize() const { return kHeaderSize + dlc; }
    // The data word W.
    quint64 word() const;
    // W[hi:lo], for 0 <= lo <= hi <= 63.
    static quint64 bits(quint64 word, int hi, int lo)
    {
        const int width = hi - lo + 1;
        const quint64 mask = width >= 64 ? ~quint64(0) : ((quint64(1) << width) - 1);
        return (word >> lo) & mask;
    }

    // The wire form: id high byte, id low byte, length, data bytes in wire order.
    QByteArray toByteArray() const;

    ushort id = 0;
    uchar dlc = 0;
    uchar data[kMaxDataLength] = {};
};
