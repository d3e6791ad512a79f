#pragma once

#include "canmessage.h"
#include "ivexor17serialconnectionclient.h"
#include "vexor17serialtkvprotocolclient.h"
#include "vexor17serialwuxprotocolclient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimer>

#include <memory>

// Helpers shared by the protocol tests: a probe that reaches the protected
// decoding entry points of either protocol variant, and builders of records
// and frames.

class ProtocolProbeAccess
{
public:
    virtual ~ProtocolProbeAccess() = default;
    virtual IVexor17SerialConnectionClient *client() = 0;
    // processRadarData, returning the frame's state.
    virtual int decode(const QDateTime &frameTime, const QByteArray &payload) = 0;
    // A whole binary message as the socket delivers it.
    virtual void receive(const QByteArray &message) = 0;
    virtual void reportCommandState(int command, int state, int error) = 0;
    // Frames counted as valid so far.
    virtual qulonglong validFrames() const = 0;
    // The command queue's 900 ms time-out and 100 ms send timers.
    virtual QTimer *commandTimeoutTimer() const = 0;
    virtual QTimer *commandSendTimer() const = 0;
};

template <class Client> class ProtocolProbe final : public Client, public ProtocolProbeAccess
{
public:
    explicit ProtocolProbe(QObject *parent = nullptr)
        : Client(parent)
    { }

    IVexor17SerialConnectionClient *client() override { return this; }
    int decode(const QDateTime &frameTime, const QByteArray &payload) override
    {
        return this->processRadarData(frameTime, payload);
    }
    void receive(const QByteArray &message) override { this->onServerDataReceived(message); }
    void reportCommandState(int command, int state, int error) override
    {
        this->onRadarCommandState(command, state, error);
    }
    qulonglong validFrames() const override { return this->framesValidCount(); }
    QTimer *commandTimeoutTimer() const override { return this->timeoutTimer(); }
    QTimer *commandSendTimer() const override { return this->sendTimer(); }
};

// 0 type T, 1 type W.
inline std::unique_ptr<ProtocolProbeAccess> makeProbe(int variant)
{
    if (variant == 0)
        return std::make_unique<ProtocolProbe<Vexor17SerialTkvProtocolClient>>();
    return std::make_unique<ProtocolProbe<Vexor17SerialWuxProtocolClient>>();
}

inline std::unique_ptr<IVexor17SerialConnectionClient> makeClient(int variant)
{
    if (variant == 0)
        return std::make_unique<Vexor17SerialTkvProtocolClient>();
    return std::make_unique<Vexor17SerialWuxProtocolClient>();
}

inline const char *variantName(int variant)
{
    return variant == 0 ? "T" : "W";
}

// Type T id shifted to the variant (type W ids are 0x100 lower).
inline ushort variantId(int variant, ushort typeTId)
{
    return ushort(variant == 0 ? typeTId : typeTId - 0x100);
}

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

inline QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Sets W[hi:lo] of a data word to `value`.
inline quint64 withBits(quint64 word, int hi, int lo, quint64 value)
{
    const int width = hi - lo + 1;
    const quint64 mask = width >= 64 ? ~quint64(0) : ((quint64(1) << width) - 1);
    return (word & ~(mask << lo)) | ((value & mask) << lo);
}

inline QByteArray record(ushort id, quint64 word)
{
    return CanMessage(id, word).toByteArray();
}

inline QByteArray ack(ushort id, uchar code)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(id >> 8);
    bytes[1] = char(id & 0xFF);
    bytes[3] = char(code);
    return bytes;
}

// The 12-byte time header in front of a payload.
inline QByteArray withTimeHeader(const QDateTime &utc, const QByteArray &payload)
{
    const QDate d = utc.date();
    const QTime t = utc.time();
    QByteArray bytes("#DT");
    bytes.append(char(d.day()));
    bytes.append(char(d.month()));
    bytes.append(char(d.year() & 0xFF));
    bytes.append(char((d.year() >> 8) & 0xFF));
    bytes.append(char(t.hour()));
    bytes.append(char(t.minute()));
    bytes.append(char(t.second()));
    bytes.append(char(t.msec() & 0xFF));
    bytes.append(char((t.msec() >> 8) & 0xFF));
    return bytes + payload;
}

inline quint64 cycleWord(quint32 cycle)
{
    return quint64(cycle) << 32;
}

// A reply record: `key` in W[15:0], the rest of the word as given.
inline QByteArray reply(int variant, ushort key, quint64 word = 0)
{
    return record(variantId(variant, 0x500), withBits(word, 15, 0, key));
}

// The four text reply records of a 24-byte text starting at `firstKey`.
inline QByteArray textReplies(int variant, ushort firstKey, const QByteArray &text)
{
    QByteArray padded = text.left(24);
    padded.append(QByteArray(24 - padded.size(), '\0'));
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) {
        quint64 word = 0;
        for (int c = 0; c < 6; ++c)
            word = withBits(word, 23 + 8 * c, 16 + 8 * c, uchar(padded.at(6 * i + c)));
        bytes += reply(variant, ushort(firstKey + i), word);
    }
    return bytes;
}

// The three parameter reply records.
inline QByteArray paramReplies(int variant, uchar type, uchar action, uchar number, int value,
                               uchar flag = 1)
{
    quint64 h = 0;
    h = withBits(h, 63, 56, number);
    h = withBits(h, 55, 48, type);
    h = withBits(h, 47, 40, action);
    h = withBits(h, 35, 32, flag);
    return reply(variant, 11035) + reply(variant, 11036, h)
            + reply(variant, 11037, quint64(quint32(value)) << 32);
}
