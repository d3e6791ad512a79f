#include "ackmessage.h"

QByteArray AckMessage::toByteArray() const
{
    QByteArray bytes(kWireSize, '\0');
    bytes[0] = char(id >> 8);
    bytes[1] = char(id & 0xFF);
    bytes[2] = char(spare);
    bytes[3] = char(code);
    return bytes;
}

std::optional<AckMessage> parseAckMessage(const uchar *bytes, int remaining,
                                          const QList<ushort> &ackIds)
{
    if (!bytes || remaining < AckMessage::kWireSize)
        return std::nullopt;
    const ushort id = ushort((bytes[0] << 8) | bytes[1]);
    if (!ackIds.isEmpty() && !ackIds.contains(id))
        return std::nullopt;
    return AckMessage(id, bytes[3], bytes[2]);
}
