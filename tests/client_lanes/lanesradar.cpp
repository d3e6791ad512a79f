/*
 * Stands in for a radar on the far side of FakeRadarServer for lane tests. It parses parameter
 * commands from incoming binary data, logs each one, answers lane commands as m_answer says and
 * other commands with a plain ack, and keeps written values for later reads. Every 20 ms, and
 * right after each incoming message, it sends a frame holding any acks, a rising cycle number and
 * at most one queued parameter reply. Tests preset values with setValue, setMask or setBound and
 * read the lane log with laneCommands.
 */
#include "lanesradar.h"

#include "fakeradarserver.h"

#include <QtEndian>

#include <cmath>

namespace {

constexpr ushort kParamCommandId = 0x4F2;
constexpr ushort kAckId = 0x4F0;
constexpr ushort kReplyId = 0x500;
constexpr ushort kCycleNumberId = 0x601;
constexpr ushort kKeyParamHead = 11035;
constexpr ushort kKeyParamAddress = 11036;
constexpr ushort kKeyParamValue = 11037;
constexpr int kFrameIntervalMs = 20;
constexpr int kParamStride = 20;
constexpr int kHighBlock = 10;
constexpr double kFixedOne = 1000000.0;
constexpr uchar kTypeSetInt = 0;
constexpr uchar kTypeSetFixed = 1;
constexpr uchar kTypeGetInt = 2;
constexpr uchar kTypeGetFixed = 3;

// Builds an 11-byte record: the id big-endian, payload length 8, then the 64-bit word big-endian.
QByteArray canRecord(ushort id, quint64 word)
{
    QByteArray bytes(11, '\0');
    bytes[0] = char(id >> 8);
    bytes[1] = char(id & 0xFF);
    bytes[2] = char(8);
    qToBigEndian(word, bytes.data() + 3);
    return bytes;
}

// Builds a 4-byte record: the ack id big-endian, a zero byte and the result code, where 0 is what
// an accepted command gets.
QByteArray ackRecord(uchar code)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(kAckId >> 8);
    bytes[1] = char(kAckId & 0xFF);
    bytes[3] = char(code);
    return bytes;
}

// Extracts the inclusive bit range hi..lo: bits(w, 31, 24) is (w >> 24) & 0xFF. The width must
// stay below 64 for the mask shift to be defined.
quint64 bits(quint64 word, int hi, int lo)
{
    return (word >> lo) & ((quint64(1) << (hi - lo + 1)) - 1);
}

} // namespace

LanesRadar::LanesRadar(FakeRadarServer *server, QObject *parent)
    : QObject(parent),
      m_server(server)
{
    connect(server, &FakeRadarServer::binaryReceived, this, &LanesRadar::onBinary);
    // The timer starts at once, so frames flow as soon as the object exists.
    connect(&m_frameTimer, &QTimer::timeout, this, [this]() { sendFrame(); });
    m_frameTimer.start(kFrameIntervalMs);
}

LanesRadar::~LanesRadar() = default;

void LanesRadar::setSending(bool isSending)
{
    if (isSending)
        m_frameTimer.start(kFrameIntervalMs);
    else
        m_frameTimer.stop();
}

void LanesRadar::setValue(uchar action, uchar number, qint32 value)
{
    m_values.insert(key(action, number), value);
}

void LanesRadar::setMask(int mark, quint32 mask)
{
    // Marks 0 to 9 use the low bounds action and 10 and up the high one; within a block each mark
    // takes 20 params, with the mask at 1: mark 12 puts its mask at 1 + 20·2 = 41.
    const uchar action = mark >= kHighBlock ? kActionBoundsHigh : kActionBoundsLow;
    setValue(action, uchar(1 + kParamStride * (mark % kHighBlock)), qint32(mask));
}

void LanesRadar::setBound(int mark, int param, double metres)
{
    const uchar action = mark >= kHighBlock ? kActionBoundsHigh : kActionBoundsLow;
    // Metres are stored as fixed point with six decimals, rounded: 1.5 m becomes 1500000.
    setValue(action, uchar(param + kParamStride * (mark % kHighBlock)),
             qint32(std::lround(metres * kFixedOne)));
}

QList<LanesRadar::Command> LanesRadar::laneCommands() const
{
    QList<Command> lanes;
    for (const Command &command : m_commands) {
        if (command.action >= kActionLanesConfig && command.action <= kActionBoundsHigh)
            lanes.append(command);
    }
    return lanes;
}

void LanesRadar::onBinary(const QByteArray &data)
{
    QByteArray answer;
    int offset = 0;
    // Each record is a 2-byte id, a length byte and that many payload bytes; a truncated tail ends
    // the scan.
    while (offset + 3 <= data.size()) {
        const int length = uchar(data.at(offset + 2));
        if (offset + 3 + length > data.size())
            break;
        const ushort id = ushort((uchar(data.at(offset)) << 8) | uchar(data.at(offset + 1)));
        if (id == kParamCommandId && length == 8) {
            const quint64 word = qFromBigEndian<quint64>(data.constData() + offset + 3);
            Command command;
            // The big-endian word holds the value in bits 63..32, then the action, type and number
            // bytes.
            command.value = qint32(quint32(bits(word, 63, 32)));
            command.action = uchar(bits(word, 31, 24));
            command.type = uchar(bits(word, 23, 16));
            command.number = uchar(bits(word, 15, 8));
            m_commands.append(command);
            const bool lanes =
                    command.action >= kActionLanesConfig && command.action <= kActionBoundsHigh;
            const Answer how = lanes ? m_answer : Answer::Ack;
            // Silent drops the whole message: acks gathered for earlier records in it are not
            // sent, and no frame goes out.
            if (how == Answer::Silent)
                return;
            answer += ackRecord(how == Answer::Refuse ? kRefuseCode : 0);
            // Only an ack changes state: set types store the value, and get types queue a
            // three-record reply of head, address and value keys, with the address echoing number,
            // type and action.
            if (how == Answer::Ack) {
                const ushort k = key(command.action, command.number);
                if (command.type == kTypeSetInt || command.type == kTypeSetFixed) {
                    m_values.insert(k, command.value);
                } else if (command.type == kTypeGetInt || command.type == kTypeGetFixed) {
                    const quint64 address = (quint64(command.number) << 56)
                            | (quint64(command.type) << 48) | (quint64(command.action) << 40)
                            | (quint64(1) << 32) | kKeyParamAddress;
                    const quint64 value =
                            (quint64(quint32(m_values.value(k))) << 32) | kKeyParamValue;
                    m_replies.append(canRecord(kReplyId, kKeyParamHead)
                                     + canRecord(kReplyId, address) + canRecord(kReplyId, value));
                }
            }
        }
        offset += 3 + length;
    }
    // Acks go out at once, ahead of the cycle record, instead of waiting for the timer.
    sendFrame(answer);
}

void LanesRadar::sendFrame(const QByteArray &extra)
{
    // The cycle counter rises before use, so the first frame carries 1 in its high 32 bits.
    QByteArray frame = extra + canRecord(kCycleNumberId, quint64(++m_cycle) << 32);
    // One parameter reply a frame: a reply key may not come twice in one.
    if (!m_replies.isEmpty())
        frame += m_replies.takeFirst();
    m_server->sendBinary(frame);
}
