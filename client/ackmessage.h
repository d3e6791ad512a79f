#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <optional>

// One acknowledgement record: the radar's answer to the command in flight.
// Always four bytes on the wire: id high, id low, a spare byte, the code
// (0 done, 255 busy, any other value a rejection code).
class AckMessage
{
public:
    static constexpr int kWireSize = 4;
    static constexpr uchar kCodeDone = 0;
    static constexpr uchar kCodeBusy = 255;

    AckMessage() = default;
    AckMessage(ushort id, uchar code, uchar spare = 0)
        : id(id),
          spare(spare),
          code(code)
    { }

    QByteArray toByteArray() const;

    ushort id = 0;
    uchar spare = 0;
    uchar code = 0;
};

// The acknowledgement record at `bytes` with `remaining` bytes left, or
// nothing when fewer than 4 bytes are left or the id is not in `ackIds`
// (an empty list accepts every id).
std::optional<AckMessage> parseAckMessage(const uchar *bytes, int remaining,
                                          const QList<ushort> &ackIds);

// The same with the ids as the array from ackIds to ackIdsEnd. Inline: the
// decoder tries it at every record of every frame.
inline std::optional<AckMessage> parseAckMessage(const uchar *bytes, int remaining,
                                                 const ushort *ackIds, const ushort *ackIdsEnd)
{
    if (!bytes || remaining < AckMessage::kWireSize)
        return std::nullopt;
    const ushort id = ushort((bytes[0] << 8) | bytes[1]);
    if (ackIds != ackIdsEnd && std::find(ackIds, ackIdsEnd, id) == ackIdsEnd)
        return std::nullopt;
    return AckMessage(id, bytes[3], bytes[2]);
}
