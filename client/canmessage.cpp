/*
 * Builds CAN records from a data word and writes them back in wire order.
 */
#include "canmessage.h"

CanMessage::CanMessage(ushort id, quint64 word)
    : id(id),
      dlc(kMaxDataLength)
{
    // data[i] gets byte i of the word, lowest first, e.g. data[7] holds W[63:56].
    for (int i = 0; i < kMaxDataLength; ++i)
        data[i] = uchar(word >> (8 * i));
}

QByteArray CanMessage::toByteArray() const
{
    const int length = qMin<int>(dlc, kMaxDataLength);
    QByteArray bytes(kHeaderSize + length, '\0');
    bytes[0] = char(id >> 8);
    bytes[1] = char(id & 0xFF);
    bytes[2] = char(length);
    for (int i = 0; i < length; ++i)
        bytes[kHeaderSize + i] = char(data[length - 1 - i]);
    return bytes;
}
