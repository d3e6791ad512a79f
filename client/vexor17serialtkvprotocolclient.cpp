#include "vexor17serialtkvprotocolclient.h"

namespace {

IVexor17SerialConnectionClient::MessageIds messageIds()
{
    IVexor17SerialConnectionClient::MessageIds ids;
    ids.ignored = 0x3FF;
    ids.uptime = 0x600;
    ids.cycleNumber = 0x601;
    ids.firstObject = 0x610;
    ids.lastObject = 0x64F;
    ids.firstObjectLane = 0x510;
    ids.lastObjectLane = 0x54F;
    ids.firstRawObject = 0x710;
    ids.lastRawObject = 0x78F;
    ids.firstPolygonStats = 0x6D0;
    ids.lastPolygonStats = 0x6DF;
    ids.reply = 0x500;
    ids.positionCommand = 0x4A0;
    ids.paramCommand = 0x4F2;
    ids.ack = { 0x4F0 };
    return ids;
}

} // namespace

Vexor17SerialTkvProtocolClient::Vexor17SerialTkvProtocolClient(QObject *parent)
    : IVexor17SerialConnectionClient(messageIds(), parent)
{ }

Vexor17SerialTkvProtocolClient::~Vexor17SerialTkvProtocolClient()
{
    // While the client is still whole: every queued command is reported
    // cancelled and radar state 0 goes out, and receivers may still call
    // its command slots.
    disconnectFromServer();
}
