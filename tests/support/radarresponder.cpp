#include "radarresponder.h"

#include "fakeradarserver.h"

namespace {

constexpr int kFramesToWork = 4;
constexpr quint8 kSetFixed = 1;
constexpr quint8 kGetInt = 2;
constexpr quint8 kSetGetInt = 4;
constexpr quint8 kSetGetFixed = 5;
constexpr quint8 kInfoNumber = 40;
constexpr qint32 kFirmwareValue = 128;
constexpr quint8 kDone = 0;

bool isSet(quint8 type)
{
    return type <= kSetFixed || type == kSetGetInt || type == kSetGetFixed;
}

} // namespace

RadarResponder::RadarResponder(FakeRadarServer *server, QObject *parent)
    : QObject(parent),
      m_server(server)
{
    connect(server, &FakeRadarServer::binaryReceived, this, &RadarResponder::answer);
}

RadarResponder::~RadarResponder() = default;

void RadarResponder::startWorking()
{
    for (int i = 0; i < kFramesToWork; ++i)
        m_server->sendBinary(RadarFrames::cycleRecord(++m_cycle));
}

void RadarResponder::sendFrame(const QByteArray &records)
{
    m_server->sendBinary(records + RadarFrames::cycleRecord(++m_cycle));
}

void RadarResponder::setAnswer(quint8 action, quint8 number, qint32 value)
{
    m_answers.insert(key(action, number), value);
}

void RadarResponder::setAckCode(quint8 action, quint8 number, quint8 code)
{
    m_ackCodes.insert(key(action, number), code);
}

void RadarResponder::withholdSetReplies(quint8 action, quint8 number)
{
    m_withheld.insert(key(action, number));
}

bool RadarResponder::hasReceived(quint8 type, quint8 action, quint8 number) const
{
    return indexOf(type, action, number) >= 0;
}

int RadarResponder::indexOf(quint8 type, quint8 action, quint8 number, int from) const
{
    for (int i = qMax(0, from); i < commands.size(); ++i) {
        const RadarFrames::ParamCommand &c = commands.at(i);
        if (c.type == type && c.action == action && c.number == number)
            return i;
    }
    return -1;
}

int RadarResponder::countOf(quint8 type, quint8 action, quint8 number, int from) const
{
    int count = 0;
    for (int i = qMax(0, from); i < commands.size(); ++i) {
        const RadarFrames::ParamCommand &c = commands.at(i);
        if (c.type == type && c.action == action && c.number == number)
            ++count;
    }
    return count;
}

void RadarResponder::answer(const QByteArray &message)
{
    messages.append(message);
    const RadarFrames::ParamCommand command = RadarFrames::readParamCommand(message);
    if (!command.valid)
        return;
    commands.append(command);
    if (silentActions.contains(command.action))
        return;
    const int parameter = key(command.action, command.number);
    const quint8 code = m_ackCodes.value(parameter, kDone);
    QByteArray records = RadarFrames::ackRecord(code);
    if (code == kDone) {
        if (keepsSetValues && isSet(command.type))
            m_answers.insert(parameter, command.value);
        if (command.type == kGetInt && command.action == 0 && command.number == kInfoNumber
            && command.value == kFirmwareValue)
            records += RadarFrames::firmwareReply(firmware);
        const auto found = m_answers.constFind(parameter);
        const bool withheld = isSet(command.type) && m_withheld.contains(parameter);
        if (found != m_answers.constEnd() && command.type >= kGetInt && !withheld)
            records += RadarFrames::paramReply(command.type, command.action, command.number,
                                               found.value());
    }
    sendFrame(records);
}
