#pragma once

#include "ivexor17serialconnectionclient.h"

// The radar client for protocol variant type T (RadarProtocol 0): the CAN
// protocol on the type T message ids.
class Vexor17SerialTkvProtocolClient : public IVexor17SerialConnectionClient
{
    Q_OBJECT
    Q_DISABLE_COPY(Vexor17SerialTkvProtocolClient)

public:
    explicit Vexor17SerialTkvProtocolClient(QObject *parent = nullptr);
    ~Vexor17SerialTkvProtocolClient() override;

    ushort ignoredMessageId() const override;
    ushort uptimeMessageId() const override;
    ushort cycleNumberMessageId() const override;
    ushort firstObjectMessageId() const override;
    ushort lastObjectMessageId() const override;
    ushort firstObjectLaneMessageId() const override;
    ushort lastObjectLaneMessageId() const override;
    ushort firstRawObjectMessageId() const override;
    ushort lastRawObjectMessageId() const override;
    ushort firstPolygonStatsMessageId() const override;
    ushort lastPolygonStatsMessageId() const override;
    ushort replyMessageId() const override;
    ushort positionCommandMessageId() const override;
    ushort paramCommandMessageId() const override;
    QList<ushort> ackMessageIds() const override;
};
