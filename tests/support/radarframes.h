#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Builders of the binary messages that a type T radar server relays, and a
// reader of the parameter commands that the client sends, for tests that
// talk to the real client through FakeRadarServer.
namespace RadarFrames {

constexpr quint16 kAckId = 0x4F0;
constexpr quint16 kCycleId = 0x601;
constexpr quint16 kReplyId = 0x500;
constexpr quint16 kParamCommandId = 0x4F2;
constexpr quint16 kParamHeadKey = 11035;
constexpr quint16 kParamTypeKey = 11036;
constexpr quint16 kParamValueKey = 11037;
constexpr quint16 kFirmwareFirstKey = 51;
constexpr quint16 kPositionFirstKey = 128;
constexpr quint16 kPositionSecondKey = 144;
constexpr quint16 kPositionThirdKey = 160;
constexpr int kTextWords = 4;
constexpr int kCharsPerWord = 6;

inline QByteArray ackRecord(quint8 code)
{
    QByteArray record;
    record.append(char(kAckId >> 8)).append(char(kAckId & 0xFF)).append(char(0)).append(char(code));
    return record;
}

// A CAN record with dlc 8 whose data word is w (wire data byte 0 = w[63:56]).
inline QByteArray canRecord(quint16 id, quint64 w)
{
    QByteArray record;
    record.append(char(id >> 8)).append(char(id & 0xFF)).append(char(8));
    for (int shift = 56; shift >= 0; shift -= 8)
        record.append(char((w >> shift) & 0xFF));
    return record;
}

// A measurement-cycle record: frames whose cycle number advances keep the
// radar working, frames that repeat it make it busy.
inline QByteArray cycleRecord(quint32 cycle)
{
    return canRecord(kCycleId, quint64(cycle) << 32);
}

// The three reply records of a parameter value.
inline QByteArray paramReply(quint8 type, quint8 action, quint8 number, qint32 value)
{
    const quint64 head = kParamHeadKey;
    const quint64 typeWord = (quint64(number) << 56) | (quint64(type) << 48)
            | (quint64(action) << 40) | (quint64(1) << 32) | kParamTypeKey;
    const quint64 valueWord = (quint64(quint32(value)) << 32) | kParamValueKey;
    return canRecord(kReplyId, head) + canRecord(kReplyId, typeWord)
            + canRecord(kReplyId, valueWord);
}

// The three reply records of the radar position: lengths in metres, angles in degrees, sent
// in steps of 0.01 (lengths as sign and magnitude, angles below 0 as 360 plus the angle).
inline QByteArray positionReply(double x, double y, double height, double azimuth,
                                double altitude, double roll)
{
    const auto steps = [](double value) { return quint64(qRound64(qAbs(value) * 100.0)); };
    const auto sign = [](double value) { return quint64(value < 0 ? 1 : 0); };
    const auto angle = [](double degrees) {
        return quint64(qRound64((degrees < 0 ? degrees + 360.0 : degrees) * 100.0)) & 0xFFFF;
    };
    const quint64 a = (sign(y) << 62) | ((steps(y) & 0x3FFFF) << 44) | (sign(x) << 42)
            | ((steps(x) & 0x3FFFF) << 24) | kPositionFirstKey;
    const quint64 b = (angle(roll) << 48) | (angle(altitude) << 32) | (angle(azimuth) << 16)
            | kPositionSecondKey;
    const quint64 c = (sign(height) << 33) | ((steps(height) & 0x1FFFF) << 16)
            | kPositionThirdKey;
    return canRecord(kReplyId, a) + canRecord(kReplyId, b) + canRecord(kReplyId, c);
}

// The four reply records of the firmware text (at most 24 characters).
inline QByteArray firmwareReply(const QString &text)
{
    QByteArray bytes = text.toUtf8().left(kTextWords * kCharsPerWord);
    bytes.append(QByteArray(kTextWords * kCharsPerWord - bytes.size(), char(0)));
    QByteArray records;
    for (int word = 0; word < kTextWords; ++word) {
        // Characters sit in W[23:16], W[31:24], ..., W[63:56], in that order.
        quint64 w = quint64(kFirmwareFirstKey + word);
        for (int i = 0; i < kCharsPerWord; ++i)
            w |= quint64(quint8(bytes.at(word * kCharsPerWord + i))) << (16 + 8 * i);
        records += canRecord(kReplyId, w);
    }
    return records;
}

// A parameter command as the client sends it.
struct ParamCommand
{
    bool valid = false;
    qint32 value = 0;
    quint8 action = 0;
    quint8 type = 0;
    quint8 number = 0;
};

inline ParamCommand readParamCommand(const QByteArray &message)
{
    ParamCommand command;
    if (message.size() != 11 || quint8(message.at(0)) != (kParamCommandId >> 8)
        || quint8(message.at(1)) != (kParamCommandId & 0xFF) || message.at(2) != 8)
        return command;
    quint32 value = 0;
    for (int i = 3; i < 7; ++i)
        value = (value << 8) | quint8(message.at(i));
    command.valid = true;
    command.value = qint32(value);
    command.action = quint8(message.at(7));
    command.type = quint8(message.at(8));
    command.number = quint8(message.at(9));
    return command;
}

} // namespace RadarFrames
