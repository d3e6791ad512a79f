#include "canmessage.h"

#include <QtEndian>

CanMessage::CanMessage(ushort id, quint64 word)
    : id(id),
      dlc(kMaxDataLength)
{
    for (int i = 0; i < kMaxDataLength; ++i)
        data[i] = uchar(word >> (8 * i));
}

std::optional<CanMessage> CanMessage::parse(const uchar *bytes, int remaining)
{
    if (!bytes || remaining < kHeaderSize)
        return std::nullopt;
    const int length = bytes[2];
    if (length > kMaxDataLength || length + kHeaderSize > remaining)
        return std::nullopt;

    CanMessage message;
    message.id = ushort((bytes[0] << 8) | bytes[1]);
    message.dlc = uchar(length);
    const uchar *wire = bytes + kHeaderSize;
    if (length == kMaxDataLength) {
        // Eight wire bytes are the data word in big-endian order; the data
        // bytes hold it in little-endian order.
        qToLittleEndian(qFromBigEndian<quint64>(wire), message.data);
        return message;
    }
    for (int i = 0; i < length; ++i)
        message.data[i] = wire[length - 1 - i];
    return message;
}

quint64 CanMessage::word() const
{
    return qFromLittleEndian<quint64>(data);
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
