#pragma once

#include "ackmessage.h"
#include "canmessage.h"
#include "ivexor17client.h"

#include <QList>
#include <QVector>

#include <vector>

// The CAN-record protocol of the radar, common to both protocol variants:
// cuts each frame's payload into acknowledgement and CAN records, feeds the
// command queue and the caches of IVexor17Client, decodes uptime, cycle
// number and the multiplexed replies (position, parameter values, hardware
// and firmware texts), and encodes every radar command as CAN records. The
// variants differ only in their message ids, which each gives to this
// constructor as one table.
class IVexor17SerialConnectionClient : public IVexor17Client
{
    Q_OBJECT
    Q_DISABLE_COPY(IVexor17SerialConnectionClient)

public:
    // Parameter command types (ParamType).
    enum : uchar {
        ParamSetInt = 0,
        ParamSetFixed = 1,
        ParamGetInt = 2,
        ParamGetFixed = 3,
        ParamSetGetInt = 4,
        ParamSetGetFixed = 5
    };
    // Internal numbers of the position commands; their states are reported
    // under the per-field numbers 14..25.
    enum : int {
        SetPositionOffsetsCommand = 100,
        SetPositionHeightAnglesCommand = 101,
        SetPositionRollCommand = 102,
        GetPositionCommand = 103
    };

    // The message ids of a protocol variant; ranges are inclusive.
    struct MessageIds
    {
        ushort ignored = 0;
        ushort uptime = 0;
        ushort cycleNumber = 0;
        ushort firstObject = 0;
        ushort lastObject = 0;
        ushort firstObjectLane = 0;
        ushort lastObjectLane = 0;
        ushort firstRawObject = 0;
        ushort lastRawObject = 0;
        ushort firstPolygonStats = 0;
        ushort lastPolygonStats = 0;
        ushort reply = 0;
        ushort positionCommand = 0;
        ushort paramCommand = 0;
        QList<ushort> ack;
    };

    explicit IVexor17SerialConnectionClient(const MessageIds &ids, QObject *parent = nullptr);
    ~IVexor17SerialConnectionClient() override;

    // Cuts a payload into records: at each position any number of
    // acknowledgement records (ids in `ackIds`), then one CAN record, and so
    // on. Stops at the first position that holds neither; the bytes from
    // there on are ignored. Both lists keep arrival order.
    static void splitPayload(const QByteArray &payload, const QList<ushort> &ackIds,
                             QVector<AckMessage> *acks, QVector<CanMessage> *records);

    // The three set-position records (offsets; height and angles; roll).
    // Lengths are sent in 0.01 m steps, at most 1310.71 m; angles in 0.01
    // degree steps, negative ones counted from 360, and an angle that does
    // not fit 16 bits is first brought into [0, 360). A missing (NaN) value
    // is sent as 0.
    static QVector<quint64> positionCommandWords(const RadarPosition &pos);
    // The data word of a parameter command.
    static quint64 paramCommandWord(uchar paramType, uchar action, uchar paramNumber, int value);

    // Polygon parameter numbers (id 0..7 a polygon, 8 the global limitations).
    static uchar polygonBasicParamNumber(uchar id, uchar param);
    static uchar polygonPointParamNumber(uchar id, uchar param);
    static uchar polygonExtraParamNumber(uchar id, uchar param);

    // Message ids of the protocol variant.
    ushort ignoredMessageId() const { return m_ids.ignored; }
    ushort uptimeMessageId() const { return m_ids.uptime; }
    ushort cycleNumberMessageId() const { return m_ids.cycleNumber; }
    ushort firstObjectMessageId() const { return m_ids.firstObject; }
    ushort lastObjectMessageId() const { return m_ids.lastObject; }
    ushort firstObjectLaneMessageId() const { return m_ids.firstObjectLane; }
    ushort lastObjectLaneMessageId() const { return m_ids.lastObjectLane; }
    ushort firstRawObjectMessageId() const { return m_ids.firstRawObject; }
    ushort lastRawObjectMessageId() const { return m_ids.lastRawObject; }
    ushort firstPolygonStatsMessageId() const { return m_ids.firstPolygonStats; }
    ushort lastPolygonStatsMessageId() const { return m_ids.lastPolygonStats; }
    ushort replyMessageId() const { return m_ids.reply; }
    ushort positionCommandMessageId() const { return m_ids.positionCommand; }
    ushort paramCommandMessageId() const { return m_ids.paramCommand; }
    QList<ushort> ackMessageIds() const { return m_ids.ack; }

signals:
    // Per message id: records decoded, the last record's wire form and frame
    // time; only while statistics are enabled.
    void canMessageInfo(ushort id, qulonglong count, const QByteArray &serialized,
                        const QDateTime &dateTime);

public slots:
    void resetStatistics() override;

    void sendCmdGetHardwareInfo() override;
    void sendCmdGetFirmwareInfo() override;
    void sendCmdSelfDiagnostics() override;
    void sendCmdSetTransmitterState(bool isEnabled) override;
    void sendCmdGetTransmitterState() override;
    void sendCmdSetImitatorMode(uchar mode) override;
    void sendCmdGetImitatorMode() override;
    void sendCmdSetObjectsMode(uchar mode) override;
    void sendCmdGetObjectsMode() override;
    void sendCmdSetFakeObjectsMode(bool isEnabled) override;
    void sendCmdGetFakeObjectsMode() override;
    void sendCmdSaveToFlash() override;
    void sendCmdRestart() override;
    // Queued as the three commands 100, 101, 102.
    void sendCmdSetPosition(RadarPosition pos) override;
    // Queued as command 103.
    void sendCmdGetPosition() override;
    void sendCmdSetRadarSensitivity(int value) override;
    void sendCmdGetRadarSensitivity() override;
    void sendCmdSetFrequencyIndex(int value) override;
    void sendCmdGetFrequencyIndex() override;
    void sendCmdSetPolygonUsage(uchar mask) override;
    void sendCmdGetPolygonUsage() override;
    void sendCmdSetPolygonBasicParam(uchar id, uchar param, QVariant value) override;
    void sendCmdGetPolygonBasicParam(uchar id, uchar param) override;
    void sendCmdSetPolygonPointParam(uchar id, uchar param, double value) override;
    void sendCmdGetPolygonPointParam(uchar id, uchar param) override;
    void sendCmdSetPolygonExtraParam(uchar id, uchar param, QVariant value) override;
    void sendCmdGetPolygonExtraParam(uchar id, uchar param) override;
    void sendCmdReinitPolygons() override;
    void sendCmdResetPolygonStats(uchar mask) override;
    void sendCmdSetLanesTotalCount(int value) override;
    void sendCmdGetLanesTotalCount() override;
    void sendCmdRunLanesCommand(int command) override;
    void sendCmdGetLanesFoundCount() override;
    void sendCmdGetLanesState() override;
    void sendCmdSetLanesConfigParam(uchar id, uchar param, QVariant value) override;
    void sendCmdGetLanesConfigParam(uchar id, uchar param) override;
    void sendCmdGetLanesBoundsParam(uchar id, uchar param) override;
    void sendCmdSetCalibrationCommand(int command) override;
    void sendCmdGetCalibrationCommand() override;
    void sendCmdGetCalibrationState() override;
    void sendCmdSetCalibrationLastParam(uchar param, int value) override;
    void sendCmdGetCalibrationLastParam(uchar param) override;
    void sendCmdGetCalibrationCurrParam(uchar param) override;
    void sendCmdResetCalibrationParams() override;
    void sendCmdApplyCalibrationParams() override;
    void sendCmdSetDebugVariableValue(uchar id, int value) override;
    void sendCmdGetDebugVariableValue(uchar id) override;
    void sendCmdFreeCommand(uchar paramType, uchar action, uchar paramNumber,
                            int paramValue) override;

protected:
    // Decodes one payload; returns -1 (a record failed), 0 (no CAN record),
    // 1 (cycle number unchanged) or 2 (cycle number advanced).
    int processRadarData(const QDateTime &frameTime, const QByteArray &payload) override;
    // Reports queue states; the position commands 100..103 under 14..25. A usage set that is
    // done reports its mask as polygonUsage first.
    void onRadarCommandState(int command, int state, int error) override;

    // Decodes one CAN record; false for an unknown id, a length other than 8
    // or a reply key already seen in this frame.
    bool dispatchCanMessage(const CanMessage &message, const QDateTime &frameTime);
    void updateCanStatistics(const CanMessage &message, const QDateTime &frameTime);

    // Replies of the current frame.
    bool storeReply(const CanMessage &message);
    void processReplies();
    void processPositionReply(quint64 a, quint64 b, quint64 c);
    void processParamReply(quint64 h, quint64 v);
    // `isFirmware` false: hardware text.
    void processInfoText(const quint64 words[4], bool isFirmware);

    // One parameter command on paramCommandMessageId, five attempts.
    void sendParamCommand(int command, uchar paramType, uchar action, uchar paramNumber, int value);
    // A polygon parameter command, integer or fixed point: a set sends
    // `value`, a get sends 0.
    void sendPolygonParamCommand(int command, bool isSet, bool fixed, uchar action,
                                 uchar paramNumber, const QVariant &value);

private:
    // A parameter reply that passed the type check.
    struct ParamReply
    {
        uchar type = 0;
        uchar action = 0;
        uchar number = 0;
        int value = 0;
        bool isInteger = false; // else fixed point
    };

    // One group of parameters each: the rows of the reply table for its
    // actions. Each removes the answered get command and emits its signal.
    void processDeviceParamReply(const ParamReply &reply);
    void processPolygonBasicParamReply(const ParamReply &reply);
    void processPolygonPointParamReply(const ParamReply &reply);
    void processPolygonExtraParamReply(const ParamReply &reply);
    void processLanesConfigParamReply(const ParamReply &reply);
    void processLanesBoundsParamReply(const ParamReply &reply);
    void processCalibrationParamReply(const ParamReply &reply);

    struct CanStatistics
    {
        ushort id = 0;
        qulonglong count = 0;
        CanMessage last; // turned into its wire form only when reported
        QDateTime dateTime;
    };

    // The statistics entry of `id` by binary search, made when missing.
    CanStatistics &findOrAddCanStatisticsEntry(ushort id);
    void reportPolygonUsageSet(int state, int error);

    const MessageIds m_ids;
    // m_ids.ack as a plain array for the cutting of every frame.
    const std::vector<ushort> m_ackIds;
    quint32 m_lastCycleNumber = 0;
    QMap<ushort, quint64> m_replies;
    // One entry per message id, in ascending id.
    std::vector<CanStatistics> m_canStatistics;
    // For each standard CAN id, 1 + the index of its entry, or 0; empty
    // until the first entry is made.
    std::vector<int> m_canStatisticsIndex;
    // Reused from frame to frame.
    std::vector<AckMessage> m_acks;
    std::vector<CanMessage> m_records;
    // The masks of the usage sets in the queue, in queue order.
    QList<uchar> m_usageMasksSent;
};
