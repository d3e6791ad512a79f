#include "vexor17serialwuxprotocolclient.h"

namespace {

constexpr ushort kIgnoredId = 0x2FF;
constexpr ushort kUptimeId = 0x500;
constexpr ushort kCycleNumberId = 0x501;
constexpr ushort kFirstObjectId = 0x510;
constexpr ushort kLastObjectId = 0x54F;
constexpr ushort kFirstObjectLaneId = 0x410;
constexpr ushort kLastObjectLaneId = 0x44F;
constexpr ushort kFirstRawObjectId = 0x610;
constexpr ushort kLastRawObjectId = 0x68F;
constexpr ushort kFirstPolygonStatsId = 0x5D0;
constexpr ushort kLastPolygonStatsId = 0x5DF;
constexpr ushort kReplyId = 0x400;
constexpr ushort kPositionCommandId = 0x3A0;
constexpr ushort kParamCommandId = 0x3F2;
constexpr ushort kAckId = 0x3F0;

} // namespace

Vexor17SerialWuxProtocolClient::Vexor17SerialWuxProtocolClient(QObject *parent)
    : IVexor17SerialConnectionClient(parent)
{
}

Vexor17SerialWuxProtocolClient::~Vexor17SerialWuxProtocolClient()
{
    // While the client is still whole: every queued command is reported
    // cancelled and radar state 0 goes out, and receivers may still call
    // its command slots.
    disconnectFromServer();
}

ushort Vexor17SerialWuxProtocolClient::ignoredMessageId() const
{
    return kIgnoredId;
}

ushort Vexor17SerialWuxProtocolClient::uptimeMessageId() const
{
    return kUptimeId;
}

ushort Vexor17SerialWuxProtocolClient::cycleNumberMessageId() const
{
    return kCycleNumberId;
}

ushort Vexor17SerialWuxProtocolClient::firstObjectMessageId() const
{
    return kFirstObjectId;
}

ushort Vexor17SerialWuxProtocolClient::lastObjectMessageId() const
{
    return kLastObjectId;
}

ushort Vexor17SerialWuxProtocolClient::firstObjectLaneMessageId() const
{
    return kFirstObjectLaneId;
}

ushort Vexor17SerialWuxProtocolClient::lastObjectLaneMessageId() const
{
    return kLastObjectLaneId;
}

ushort Vexor17SerialWuxProtocolClient::firstRawObjectMessageId() const
{
    return kFirstRawObjectId;
}

ushort Vexor17SerialWuxProtocolClient::lastRawObjectMessageId() const
{
    return kLastRawObjectId;
}

ushort Vexor17SerialWuxProtocolClient::firstPolygonStatsMessageId() const
{
    return kFirstPolygonStatsId;
}

ushort Vexor17SerialWuxProtocolClient::lastPolygonStatsMessageId() const
{
    return kLastPolygonStatsId;
}

ushort Vexor17SerialWuxProtocolClient::replyMessageId() const
{
    return kReplyId;
}

ushort Vexor17SerialWuxProtocolClient::positionCommandMessageId() const
{
    return kPositionCommandId;
}

ushort Vexor17SerialWuxProtocolClient::paramCommandMessageId() const
{
    return kParamCommandId;
}

QList<ushort> Vexor17SerialWuxProtocolClient::ackMessageIds() const
{
    return {kAckId};
}
