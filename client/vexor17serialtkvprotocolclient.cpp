#include "vexor17serialtkvprotocolclient.h"

namespace {

constexpr ushort kIgnoredId = 0x3FF;
constexpr ushort kUptimeId = 0x600;
constexpr ushort kCycleNumberId = 0x601;
constexpr ushort kFirstObjectId = 0x610;
constexpr ushort kLastObjectId = 0x64F;
constexpr ushort kFirstObjectLaneId = 0x510;
constexpr ushort kLastObjectLaneId = 0x54F;
constexpr ushort kFirstRawObjectId = 0x710;
constexpr ushort kLastRawObjectId = 0x78F;
constexpr ushort kFirstPolygonStatsId = 0x6D0;
constexpr ushort kLastPolygonStatsId = 0x6DF;
constexpr ushort kReplyId = 0x500;
constexpr ushort kPositionCommandId = 0x4A0;
constexpr ushort kParamCommandId = 0x4F2;
constexpr ushort kAckId = 0x4F0;

} // namespace

Vexor17SerialTkvProtocolClient::Vexor17SerialTkvProtocolClient(QObject *parent)
    : IVexor17SerialConnectionClient(parent)
{
}

Vexor17SerialTkvProtocolClient::~Vexor17SerialTkvProtocolClient()
{
    // While the client is still whole: every queued command is reported
    // cancelled and radar state 0 goes out, and receivers may still call
    // its command slots.
    disconnectFromServer();
}

ushort Vexor17SerialTkvProtocolClient::ignoredMessageId() const
{
    return kIgnoredId;
}

ushort Vexor17SerialTkvProtocolClient::uptimeMessageId() const
{
    return kUptimeId;
}

ushort Vexor17SerialTkvProtocolClient::cycleNumberMessageId() const
{
    return kCycleNumberId;
}

ushort Vexor17SerialTkvProtocolClient::firstObjectMessageId() const
{
    return kFirstObjectId;
}

ushort Vexor17SerialTkvProtocolClient::lastObjectMessageId() const
{
    return kLastObjectId;
}

ushort Vexor17SerialTkvProtocolClient::firstObjectLaneMessageId() const
{
    return kFirstObjectLaneId;
}

ushort Vexor17SerialTkvProtocolClient::lastObjectLaneMessageId() const
{
    return kLastObjectLaneId;
}

ushort Vexor17SerialTkvProtocolClient::firstRawObjectMessageId() const
{
    return kFirstRawObjectId;
}

ushort Vexor17SerialTkvProtocolClient::lastRawObjectMessageId() const
{
    return kLastRawObjectId;
}

ushort Vexor17SerialTkvProtocolClient::firstPolygonStatsMessageId() const
{
    return kFirstPolygonStatsId;
}

ushort Vexor17SerialTkvProtocolClient::lastPolygonStatsMessageId() const
{
    return kLastPolygonStatsId;
}

ushort Vexor17SerialTkvProtocolClient::replyMessageId() const
{
    return kReplyId;
}

ushort Vexor17SerialTkvProtocolClient::positionCommandMessageId() const
{
    return kPositionCommandId;
}

ushort Vexor17SerialTkvProtocolClient::paramCommandMessageId() const
{
    return kParamCommandId;
}

QList<ushort> Vexor17SerialTkvProtocolClient::ackMessageIds() const
{
    return {kAckId};
}
