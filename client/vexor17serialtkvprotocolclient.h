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
};
