#pragma once

#include <QByteArray>
#include <QtEndian>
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
    static std::optional<CanMessage> parse(const uchar *bytes, int remaining)
    {
        CanMessage message;
        if (!parseInto(bytes, remaining, &message))
            return std::nullopt;
        return message;
    }
    // The same as parse, into *message; false (and *message untouched) when
    // the bytes hold no complete record. Inline, as the decoder runs it for
    // every record of every frame.
    static bool parseInto(const uchar *bytes, int remaining, CanMessage *message)
    {
        if (!bytes || remaining < kHeaderSize)
            return false;
        const int length = bytes[2];
        if (length > kMaxDataLength || length + kHeaderSize > remaining)
            return false;
        message->id = ushort((bytes[0] << 8) | bytes[1]);
        message->dlc = uchar(length);
        const uchar *wire = bytes + kHeaderSize;
        if (length == kMaxDataLength) {
            // Eight wire bytes are the data word in big-endian order; the
            // data bytes hold it in little-endian order.
            qToLittleEndian(qFromBigEndian<quint64>(wire), message->data);
            return true;
        }
        int i = 0;
        for (; i < length; ++i)
            message->data[i] = wire[length - 1 - i];
        for (; i < kMaxDataLength; ++i)
            message->data[i] = 0;
        return true;
    }

    // Bytes the record occupies on the wire.
    int wireSize() const { return kHeaderSize + dlc; }
    // The data word W.
    quint64 word() const { return qFromLittleEndian<quint64>(data); }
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
