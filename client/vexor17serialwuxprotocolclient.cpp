#include "vexor17serialwuxprotocolclient.h"

namespace {

IVexor17SerialConnectionClient::MessageIds messageIds()
{
    IVexor17SerialConnectionClient::MessageIds ids;
    ids.ignored = 0x2FF;
    ids.uptime = 0x500;
    ids.cycleNumber = 0x501;
    ids.firstObject = 0x510;
    ids.lastObject = 0x54F;
    ids.firstObjectLane = 0x410;
    ids.lastObjectLane = 0x44F;
    ids.firstRawObject = 0x610;
    ids.lastRawObject = 0x68F;
    ids.firstPolygonStats = 0x5D0;
    ids.lastPolygonStats = 0x5DF;
    ids.reply = 0x400;
    ids.positionCommand = 0x3A0;
    ids.paramCommand = 0x3F2;
    ids.ack = { 0x3F0 };
    return ids;
}

} // namespace

Vexor17SerialWuxProtocolClient::Vexor17SerialWuxProtocolClient(QObject *parent)
    : IVexor17SerialConnectionClient(messageIds(), parent)
{ }

Vexor17SerialWuxProtocolClient::~Vexor17SerialWuxProtocolClient()
{
    // While the client is still whole: every queued command is reported
    // cancelled and radar state 0 goes out, and receivers may still call
    // its command slots.
    disconnectFromServer();
}
