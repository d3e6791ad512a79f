#include "canmessage.h"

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
    for (int i = 0; i < length; ++i)
        message.data[i] = wire[length - 1 - i];
    return message;
}

quint64 CanMessage::word() const
{
    quint64 w = 0;
    for (int i = kMaxDataLength - 1; i >= 0; --i)
        w = (w << 8) | data[i];
    return w;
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
