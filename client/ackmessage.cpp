/*
 * Encodes acknowledgement records for the wire and adapts the list-based parser to the array-based
 * one.
 */
#include "ackmessage.h"

#include <vector>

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
    // The inline parser scans a pointer range; an empty list gives an empty range, which accepts
    // every id.
    const std::vector<ushort> ids(ackIds.cbegin(), ackIds.cend());
    return parseAckMessage(bytes, remaining, ids.data(), ids.data() + ids.size());
}
