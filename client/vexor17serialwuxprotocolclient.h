#pragma once

#include "ivexor17serialconnectionclient.h"

// The radar client for protocol variant type W (RadarProtocol 1): the CAN
// protocol on the type W message ids, each 0x100 below its type T id.
class Vexor17SerialWuxProtocolClient : public IVexor17SerialConnectionClient
{
    Q_OBJECT
    Q_DISABLE_COPY(Vexor17SerialWuxProtocolClient)

public:
    explicit Vexor17SerialWuxProtocolClient(QObject *parent = nullptr);
    ~Vexor17SerialWuxProtocolClient() override;
};
