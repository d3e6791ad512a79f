#include "ivexor17serialconnectionclient.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

constexpr int kObjectLaneMax = 8;

// Object record scalings.
constexpr double kLengthStep = 0.2;
constexpr int kSpeedZero = 1024;
constexpr double kSpeedStep = 0.1;
constexpr int kRangeZero = 8192;
constexpr double kRangeStep = 0.064;

// Raw point scalings.
constexpr int kAmplitudeStep = 100;
constexpr int kRadialSpeedZero = 16384;
constexpr double kRadialSpeedStep = 0.01;
constexpr int kAzimuthZero = 512;
constexpr double kAzimuthStepDeg = 0.1;

// Polygon statistics.
constexpr double kAvgSpeedStep = 0.1;

// Uptime split.
constexpr quint32 kMsPerDay = 86400000;
constexpr quint32 kMsPerHour = 3600000;
constexpr quint32 kMsPerMinute = 60000;
constexpr quint32 kMsPerSecond = 1000;
constexpr quint32 kHoursPerDay = 24;
constexpr quint32 kMinutesPerHour = 60;
constexpr quint32 kSecondsPerMinute = 60;

// Reply keys.
constexpr ushort kPositionKeyA = 128;
constexpr ushort kPositionKeyB = 144;
constexpr ushort kPositionKeyC = 160;
constexpr ushort kParamKeyFirst = 11035;
constexpr ushort kParamKeyHeader = 11036;
constexpr ushort kParamKeyValue = 11037;
constexpr ushort kHardwareKeyFirst = 106;
constexpr ushort kFirmwareKeyFirst = 51;
constexpr int kTextWords = 4;
constexpr int kCharsPerTextWord = 6;

// Position scalings (both directions).
constexpr double kPositionLengthStep = 0.01;
constexpr double kPositionAngleStepDeg = 0.01;
constexpr double kHalfTurnDeg = 180.0;
constexpr double kFullTurnDeg = 360.0;
constexpr quint64 kSentLengthMask = 0x1FFFF; // 17 bits
constexpr quint64 kSentAngleMask = 0xFFFF;   // 16 bits
constexpr quint64 kPositionRecordOffsets = 0x00;
constexpr quint64 kPositionRecordHeightAngles = 0x10;
constexpr quint64 kPositionRecordRoll = 0x20;
constexpr quint64 kPositionRollMarker = 0xFF;

// Parameter commands: action, parameter number and value of each fixed command.
constexpr uchar kActionGeneral = 0;
constexpr uchar kNumberInfo = 40;
constexpr int kValueHardwareInfo = 8192;
constexpr int kValueFirmwareInfo = 128;
constexpr uchar kNumberObjectsMode = 80;
constexpr uchar kNumberFakeObjectsMode = 68;
constexpr uchar kNumberGetPosition = 42;
constexpr int kValueGetPosition = 2;
constexpr uchar kActionSelfDiagnostics = 150;
constexpr uchar kActionTransmitter = 146;
constexpr uchar kNumberTransmitter = 1;
constexpr uchar kActionImitator = 151;
constexpr uchar kActionSaveToFlash = 136;
constexpr uchar kActionRestart = 129;
constexpr uchar kActionSensitivity = 148;
constexpr uchar kNumberSensitivity = 4;
constexpr uchar kActionFrequency = 65;
constexpr uchar kNumberFrequency = 36;
constexpr uchar kActionPolygonBasic = 70;
constexpr uchar kActionPolygonPoint = 71;
constexpr uchar kActionPolygonExtra = 72;
constexpr uchar kNumberPolygonUsage = 0;
constexpr uchar kNumberReinitPolygons = 1;
constexpr uchar kNumberResetPolygonStats = 10;
constexpr uchar kActionLanesConfig = 200;
constexpr uchar kActionLanesBoundsLow = 201;
constexpr uchar kActionLanesBoundsHigh = 202;
constexpr uchar kNumberLanesTotalCount = 246;
constexpr uchar kNumberLanesCommand = 247;
constexpr uchar kNumberLanesFoundCount = 254;
constexpr uchar kNumberLanesState = 255;
constexpr uchar kLanesCommandBlock = 9;
constexpr uchar kActionCalibration = 254;
constexpr uchar kNumberCalibrationCommand = 0;
constexpr uchar kNumberCalibrationState = 1;
constexpr uchar kNumberCalibrationApply = 7;
constexpr uchar kNumberCalibrationLastFirst = 8;
constexpr uchar kNumberCalibrationLastLast = 12;
constexpr uchar kNumberCalibrationCurrFirst = 16;
constexpr uchar kNumberCalibrationCurrLast = 20;
constexpr uchar kActionDebug = 255;

// Polygon and lane parameter numbering.
constexpr uchar kPolygonLast = 7;
constexpr uchar kPolygonNone = 255;
constexpr int kPolygonParamStride = 16;
constexpr int kPolygonBasicBase = 2;
constexpr int kPolygonBasicParamLast = 7;
constexpr int kPolygonPointStride = 8;
constexpr int kPolygonPointHighShift = 120;
constexpr int kPolygonPointLowEnd = 64;     // numbers 0..63: points 0..7
constexpr int kPolygonPointHighFirst = 128; // numbers 128..191: points 8..15
constexpr int kPolygonPointHighEnd = 192;
constexpr int kPolygonExtraBase = 16;
constexpr int kPolygonExtraParamLast = 9;
constexpr uchar kGlobalLimitations = 8;
constexpr int kLanesParamStride = 20;
constexpr int kLanesConfigEnd = 220;
constexpr int kLanesBoundsEnd = 200;
constexpr int kLanesBoundsHighBlock = 10;

// Mandatory get commands answered by the replies.
constexpr int kPositionFieldGets[] = {
    IVexor17Client::CmdGetXOffset,  IVexor17Client::CmdGetYOffset,
    IVexor17Client::CmdGetHeight,   IVexor17Client::CmdGetAzimuth,
    IVexor17Client::CmdGetAltitude, IVexor17Client::CmdGetRoll};

uchar lowByte(int value)
{
    return uchar(uint(value) & 0xFFu);
}

// |value| / step rounded half away from zero, at most `mask`.
quint64 sentMagnitude(double value, double step, quint64 mask)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? 0 : mask;
    const double steps = std::round(std::fabs(value) / step);
    return steps >= double(mask) ? mask : quint64(steps);
}

quint64 sentSign(double value)
{
    return std::signbit(value) && !std::isnan(value) ? 1 : 0;
}

// An angle in radians as 0.01 degree steps; negative angles count from 360.
// An angle that does not fit the field is first brought into [0, 360).
quint64 sentAngle(double radians)
{
    if (!std::isfinite(radians))
        return 0;
    double degrees = radians / M_PI * kHalfTurnDeg;
    if (radians < 0)
        degrees += kFullTurnDeg;
    double steps = std::round(degrees / kPositionAngleStepDeg);
    if (steps < 0 || steps > double(kSentAngleMask)) {
        degrees = std::fmod(degrees, kFullTurnDeg);
        if (degrees < 0)
            degrees += kFullTurnDeg;
        steps = std::round(degrees / kPositionAngleStepDeg);
        if (steps > double(kSentAngleMask))
            steps = 0; // 360.00 degrees after rounding
    }
    return quint64(steps) & kSentAngleMask;
}

double receivedLength(quint64 sign, quint64 magnitude)
{
    const double value = double(magnitude) * kPositionLengthStep;
    return sign ? -value : value;
}

double receivedAngleDeg(quint64 field)
{
    const double degrees = double(field) * kPositionAngleStepDeg;
    return degrees > kHalfTurnDeg ? degrees - kFullTurnDeg : degrees;
}

bool isIntegerType(uchar type)
{
    return type == IVexor17SerialConnectionClient::ParamGetInt
        || type == IVexor17SerialConnectionClient::ParamSetGetInt;
}

bool isFixedType(uchar type)
{
    return type == IVexor17SerialConnectionClient::ParamGetFixed
        || type == IVexor17SerialConnectionClient::ParamSetGetFixed;
}

} // namespace

IVexor17SerialConnectionClient::IVexor17SerialConnectionClient(QObject *parent)
    : IVexor17Client(parent)
{
}

IVexor17SerialConnectionClient::~IVexor17SerialConnectionClient() = default;

const IVexor17SerialConnectionClient::MessageIds &IVexor17SerialConnectionClient::messageIds()
{
    if (!m_ids.loaded) {
        m_ids.ignored = ignoredMessageId();
        m_ids.uptime = uptimeMessageId();
        m_ids.cycleNumber = cycleNumberMessageId();
        m_ids.firstObject = firstObjectMessageId();
        m_ids.lastObject = lastObjectMessageId();
        m_ids.firstObjectLane = firstObjectLaneMessageId();
        m_ids.lastObjectLane = lastObjectLaneMessageId();
        m_ids.firstRawObject = firstRawObjectMessageId();
        m_ids.lastRawObject = lastRawObjectMessageId();
        m_ids.firstPolygonStats = firstPolygonStatsMessageId();
        m_ids.lastPolygonStats = lastPolygonStatsMessageId();
        m_ids.reply = replyMessageId();
        m_ids.ack = ackMessageIds();
        m_ids.loaded = true;
    }
    return m_ids;
}

// ---------------------------------------------------------------------------
// Cutting and frame decoding

void IVexor17SerialConnectionClient::splitPayload(const QByteArray &payload,
                                                  const QList<ushort> &ackIds,
                                                  QVector<AckMessage> *acks,
                                                  QVector<CanMessage> *records)
{
    const uchar *bytes = reinterpret_cast<const uchar *>(payload.constData());
    const int size = payload.size();
    int offset = 0;
    while (offset < size) {
        while (const auto ack = parseAckMessage(bytes + offset, size - offset, ackIds)) {
            if (acks)
                acks->append(*ack);
            offset += AckMessage::kWireSize;
        }
        const auto record = CanMessage::parse(bytes + offset, size - offset);
        if (!record)
            break;
        if (records)
            records->append(*record);
        offset += record->wireSize();
    }
}

int IVexor17SerialConnectionClient::processRadarData(const QDateTime &frameTime,
                                                     const QByteArray &payload)
{
    // The record lists are taken out of the members while the frame runs, so
    // a frame that arrives inside a receiver's nested event loop cannot
    // disturb them.
    QVector<AckMessage> acks;
    QVector<CanMessage> records;
    acks.swap(m_acks);
    records.swap(m_records);
    acks.clear();
    records.clear();

    splitPayload(payload, messageIds().ack, &acks, &records);

    removeOutdatedRoadObjects(frameTime);
    clearRawRoadObjects();
    removeOutdatedPolygonStats(frameTime);

    emit frameStarted();
    emit frameDateTimeUtc(frameTime);

    for (const AckMessage &ack : qAsConst(acks)) {
        if (ack.code == AckMessage::kCodeDone)
            finishRadarCommand(CommandDone, ErrorNone);
        else if (ack.code == AckMessage::kCodeBusy)
            finishRadarCommand(CommandInProgress, ErrorBusy);
        else
            finishRadarCommand(CommandFailed, ack.code);
    }

    int result = RadarNoMessages;
    if (records.isEmpty()) {
        countValidFrame();
    } else {
        const quint32 previousCycle = m_lastCycleNumber;
        result = RadarBusy;
        for (const CanMessage &record : qAsConst(records)) {
            if (!dispatchCanMessage(record, frameTime)) {
                result = RadarWrongMessages;
                break;
            }
            updateCanStatistics(record, frameTime);
        }
        if (result != RadarWrongMessages) {
            if (m_lastCycleNumber != previousCycle)
                result = RadarWorking;
            countValidFrame();
        }
    }

    emitCachedData();

    if (isStatisticsEnabled()) {
        emit frameStats(framesReceivedCount(), framesValidCount());
        for (auto it = m_canStatistics.cbegin(); it != m_canStatistics.cend(); ++it)
            emit canMessageInfo(it.key(), it->count, it->last.toByteArray(), it->dateTime);
    }

    emit frameFinished();

    processReplies();

    m_acks.swap(acks);
    m_records.swap(records);
    return result;
}

bool IVexor17SerialConnectionClient::dispatchCanMessage(const CanMessage &message,
                                                        const QDateTime &frameTime)
{
    const MessageIds &ids = messageIds();
    const ushort id = message.id;
    const bool full = message.dlc == CanMessage::kMaxDataLength;
    const quint64 w = message.word();

    if (id >= ids.firstObject && id <= ids.lastObject) {
        if (!full)
            return false;
        updateRoadObject(uchar(CanMessage::bits(w, 63, 58)),
                         (int(CanMessage::bits(w, 38, 28)) - kSpeedZero) * kSpeedStep,
                         (int(CanMessage::bits(w, 49, 39)) - kSpeedZero) * kSpeedStep,
                         (int(CanMessage::bits(w, 13, 0)) - kRangeZero) * kRangeStep,
                         (int(CanMessage::bits(w, 27, 14)) - kRangeZero) * kRangeStep,
                         int(CanMessage::bits(w, 57, 50)) * kLengthStep, frameTime);
        return true;
    }
    if (id >= ids.firstObjectLane && id <= ids.lastObjectLane) {
        if (!full)
            return false;
        uchar lane = uchar(CanMessage::bits(w, 3, 0));
        if (lane > kObjectLaneMax)
            lane = RoadObject::kNoLane;
        setRoadObjectLane(uchar(CanMessage::bits(w, 63, 58)), lane);
        return true;
    }
    if (id >= ids.firstRawObject && id <= ids.lastRawObject) {
        if (!full)
            return false;
        addRawRoadObject(uchar(CanMessage::bits(w, 63, 57)),
                         (int(CanMessage::bits(w, 46, 32)) - kRadialSpeedZero) * kRadialSpeedStep,
                         (int(CanMessage::bits(w, 13, 0)) - kRangeZero) * kRangeStep,
                         (int(CanMessage::bits(w, 23, 14)) - kAzimuthZero) * kAzimuthStepDeg,
                         int(CanMessage::bits(w, 56, 47)) * kAmplitudeStep, frameTime);
        return true;
    }
    if (id >= ids.firstPolygonStats && id <= ids.lastPolygonStats) {
        if (!full)
            return false;
        updatePolygonStats(uchar(id - ids.firstPolygonStats),
                           uchar(CanMessage::bits(w, 21, 16)),
                           ushort(CanMessage::bits(w, 15, 0)),
                           int(CanMessage::bits(w, 31, 22)) * kAvgSpeedStep,
                           uchar(CanMessage::bits(w, 53, 48)),
                           ushort(CanMessage::bits(w, 47, 32)),
                           int(CanMessage::bits(w, 63, 54)) * kAvgSpeedStep, frameTime);
        return true;
    }
    if (id == ids.ignored)
        return full;
    if (id == ids.uptime) {
        if (!full)
            return false;
        const quint32 u = quint32(CanMessage::bits(w, 63, 32));
        emit uptimeInfo(int(u / kMsPerDay), int((u / kMsPerHour) % kHoursPerDay),
                        int((u / kMsPerMinute) % kMinutesPerHour),
                        int((u / kMsPerSecond) % kSecondsPerMinute), int(u % kMsPerSecond));
        return true;
    }
    if (id == ids.cycleNumber) {
        if (!full)
            return false;
        m_lastCycleNumber = quint32(CanMessage::bits(w, 63, 32));
        emit cycleNumber(qulonglong(m_lastCycleNumber));
        return true;
    }
    if (id == ids.reply)
        return full && storeReply(message);
    return false;
}

void IVexor17SerialConnectionClient::updateCanStatistics(const CanMessage &message,
                                                         const QDateTime &frameTime)
{
    CanStatistics &entry = m_canStatistics[message.id];
    ++entry.count;
    entry.last = message;
    entry.dateTime = frameTime;
}

void IVexor17SerialConnectionClient::resetStatistics()
{
    IVexor17Client::resetStatistics();
    m_canStatistics.clear();
}

// ---------------------------------------------------------------------------
// Replies

bool IVexor17SerialConnectionClient::storeReply(const CanMessage &message)
{
    const quint64 w = message.word();
    const ushort key = ushort(CanMessage::bits(w, 15, 0));
    if (m_replies.contains(key))
        return false;
    m_replies.insert(key, w);
    return true;
}

void IVexor17SerialConnectionClient::processReplies()
{
    // Taken out first: a receiver may run a nested event loop in which the
    // next frame stores its own replies.
    QMap<ushort, quint64> replies;
    replies.swap(m_replies);
    if (replies.isEmpty())
        return;

    const auto has = [&replies](ushort first, int count) {
        for (int i = 0; i < count; ++i) {
            if (!replies.contains(ushort(first + i)))
                return false;
        }
        return true;
    };

    if (replies.contains(kPositionKeyA) && replies.contains(kPositionKeyB)
        && replies.contains(kPositionKeyC)) {
        processPositionReply(replies.value(kPositionKeyA), replies.value(kPositionKeyB),
                             replies.value(kPositionKeyC));
    }
    if (has(kParamKeyFirst, 3) && CanMessage::bits(replies.value(kParamKeyHeader), 35, 32) != 0)
        processParamReply(replies.value(kParamKeyHeader), replies.value(kParamKeyValue));
    const auto text = [&replies](ushort first, quint64 *words) {
        for (int i = 0; i < kTextWords; ++i)
            words[i] = replies.value(ushort(first + i));
    };
    quint64 words[kTextWords];
    if (has(kHardwareKeyFirst, kTextWords)) {
        text(kHardwareKeyFirst, words);
        processInfoText(words, false);
    }
    if (has(kFirmwareKeyFirst, kTextWords)) {
        text(kFirmwareKeyFirst, words);
        processInfoText(words, true);
    }
}

void IVexor17SerialConnectionClient::processPositionReply(quint64 a, quint64 b, quint64 c)
{
    const double yOffset = receivedLength(CanMessage::bits(a, 62, 62), CanMessage::bits(a, 61, 44));
    const double xOffset = receivedLength(CanMessage::bits(a, 42, 42), CanMessage::bits(a, 41, 24));
    const double roll = receivedAngleDeg(CanMessage::bits(b, 63, 48));
    const double altitude = receivedAngleDeg(CanMessage::bits(b, 47, 32));
    const double azimuth = receivedAngleDeg(CanMessage::bits(b, 31, 16));
    const double height = receivedLength(CanMessage::bits(c, 33, 33), CanMessage::bits(c, 32, 16));

    for (int command : kPositionFieldGets)
        removeMandatoryGetCommand(command);
    emit radarPosition(RadarPosition(xOffset, yOffset, height, azimuth, altitude, roll, true));
}

void IVexor17SerialConnectionClient::processParamReply(quint64 h, quint64 v)
{
    const uchar number = uchar(CanMessage::bits(h, 63, 56));
    const uchar type = uchar(CanMessage::bits(h, 55, 48));
    const uchar action = uchar(CanMessage::bits(h, 47, 40));
    const int value = int(quint32(CanMessage::bits(v, 63, 32)));

    const bool isInt = isIntegerType(type);
    const bool isFixed = isFixedType(type);
    if (!isInt && !isFixed)
        return;

    const auto fixedOrByte = [value](bool fixed) {
        return fixed ? QVariant(fromFixed(value)) : QVariant(int(lowByte(value)));
    };
    const auto uintOrFixed = [value](bool integer) {
        return integer ? QVariant(uint(value)) : QVariant(fromFixed(value));
    };
    // Emits a row that needs an integer reply.
    const auto intRow = [this, isInt](int removed) {
        if (!isInt)
            return false;
        removeMandatoryGetCommand(removed);
        return true;
    };
    const auto anyRow = [this](int removed) {
        removeMandatoryGetCommand(removed);
        return true;
    };

    const int n = number;
    switch (action) {
    case kActionSelfDiagnostics:
        if (n == 0 && intRow(CmdSelfDiagnostics))
            emit selfDiagnosticsResult(ushort(uint(value) & 0xFFFFu));
        break;
    case kActionTransmitter:
        if (n == kNumberTransmitter && intRow(CmdGetTransmitterState))
            emit transmitterStateChanged(value != 0);
        break;
    case kActionImitator:
        if (n == 0 && intRow(CmdGetImitatorMode))
            emit imitatorModeChanged(lowByte(value));
        break;
    case kActionGeneral:
        if (n == kNumberObjectsMode) {
            if (intRow(CmdGetObjectsMode))
                emit objectsModeChanged(lowByte(value));
        } else if (n == kNumberFakeObjectsMode) {
            if (intRow(CmdGetFakeObjectsMode))
                emit fakeObjectsModeChanged(value != 0);
        }
        break;
    case kActionFrequency:
        if (n == kNumberFrequency && intRow(CmdGetFrequencyIndex))
            emit frequencyIndex(value);
        break;
    case kActionSensitivity:
        if (n == kNumberSensitivity && intRow(CmdGetRadarSensitivity))
            emit radarSensitivity(value);
        break;
    case kActionPolygonBasic:
        if (n == kNumberPolygonUsage) {
            if (intRow(CmdGetPolygonUsage))
                emit polygonUsage(lowByte(value));
        } else if (n >= kPolygonBasicBase) {
            const int j = (n - kPolygonBasicBase) % kPolygonParamStride;
            const int k = (n - kPolygonBasicBase) / kPolygonParamStride;
            if (j <= kPolygonLast && k <= kPolygonBasicParamLast
                && anyRow(polygonCommandNumber(CmdGetPolygonBasicParam, uchar(j), uchar(k)))) {
                emit polygonBasicParam(uchar(j), uchar(k),
                                       fixedOrByte(fixedPolygonBasicParams().contains(uchar(k))));
            }
        }
        break;
    case kActionPolygonPoint: {
        int j = -1;
        int i = -1;
        if (n < kPolygonPointLowEnd) {
            j = n / kPolygonPointStride;
            i = n % kPolygonPointStride;
        } else if (n >= kPolygonPointHighFirst && n < kPolygonPointHighEnd) {
            j = (n - kPolygonPointHighFirst) / kPolygonPointStride;
            i = (n - kPolygonPointHighFirst) % kPolygonPointStride + kPolygonPointStride;
        }
        if (j >= 0 && isFixed) {
            removeMandatoryGetCommand(polygonCommandNumber(CmdGetPolygonPointParam, uchar(j), uchar(i)));
            emit polygonPointParam(uchar(j), uchar(i), fromFixed(value));
        }
        break;
    }
    case kActionPolygonExtra: {
        int j = -1;
        int k = -1;
        if (n <= kPolygonExtraParamLast) {
            j = kGlobalLimitations;
            k = n;
        } else if (n >= kPolygonExtraBase) {
            const int m = n - kPolygonExtraBase;
            if (m % kPolygonParamStride <= kPolygonLast
                && m / kPolygonParamStride <= kPolygonExtraParamLast) {
                j = m % kPolygonParamStride;
                k = m / kPolygonParamStride;
            }
        }
        if (j >= 0 && anyRow(polygonCommandNumber(CmdGetPolygonExtraParam, uchar(j), uchar(k)))) {
            emit polygonExtraParam(uchar(j), uchar(k),
                                   fixedOrByte(fixedPolygonExtraParams().contains(uchar(k))));
        }
        break;
    }
    case kActionLanesConfig:
        if (n == kNumberLanesTotalCount) {
            if (intRow(CmdGetLanesTotalCount))
                emit lanesTotalCount(value);
        } else if (n == kNumberLanesFoundCount) {
            if (intRow(CmdGetLanesFoundCount))
                emit lanesFoundCount(value);
        } else if (n == kNumberLanesState) {
            if (intRow(CmdGetLanesState))
                emit lanesState(value);
        } else if (n < kLanesConfigEnd) {
            const uchar id = uchar(n / kLanesParamStride);
            const uchar param = uchar(n % kLanesParamStride);
            anyRow(lanesCommandNumber(CmdGetLanesConfigParam, id, param));
            emit lanesConfigParam(id, param, uintOrFixed(intLanesConfigParams().contains(param)));
        }
        break;
    case kActionLanesBoundsLow:
    case kActionLanesBoundsHigh:
        if (n < kLanesBoundsEnd) {
            const int block = action == kActionLanesBoundsHigh ? kLanesBoundsHighBlock : 0;
            const uchar id = uchar(n / kLanesParamStride + block);
            const uchar param = uchar(n % kLanesParamStride);
            anyRow(lanesCommandNumber(CmdGetLanesBoundsParam, id, param));
            emit lanesBoundsParam(id, param, uintOrFixed(intLanesBoundsParams().contains(param)));
        }
        break;
    case kActionCalibration:
        if (n == kNumberCalibrationCommand) {
            if (intRow(CmdGetCalibrationCommand))
                emit calibrationCommand(value);
        } else if (n == kNumberCalibrationState) {
            if (intRow(CmdGetCalibrationState))
                emit calibrationState(value);
        } else if (n >= kNumberCalibrationLastFirst && n <= kNumberCalibrationLastLast) {
            if (intRow(CmdGetCalibrationLastParam))
                emit calibrationLastParam(uchar(n - kNumberCalibrationLastFirst), value);
        } else if (n >= kNumberCalibrationCurrFirst && n <= kNumberCalibrationCurrLast) {
            if (intRow(CmdGetCalibrationCurrParam))
                emit calibrationCurrParam(uchar(n - kNumberCalibrationCurrFirst), value);
        }
        break;
    case kActionDebug:
        anyRow(CmdGetDebugVariableValue);
        emit debugVariableValue(number, value);
        break;
    default:
        break;
    }

    removeMandatoryGetCommand(freeCommandNumber(type, action, number));
    emit freeCommandValue(type, action, number, value);
}

void IVexor17SerialConnectionClient::processInfoText(const quint64 words[4], bool isFirmware)
{
    QByteArray bytes;
    bytes.reserve(kTextWords * kCharsPerTextWord);
    for (int i = 0; i < kTextWords; ++i) {
        for (int c = 0; c < kCharsPerTextWord; ++c)
            bytes.append(char(CanMessage::bits(words[i], 23 + 8 * c, 16 + 8 * c)));
    }
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString text = QString::fromUtf8(bytes);

    if (!isFirmware) {
        removeMandatoryGetCommand(CmdGetHardwareInfo);
        emit hardwareInfo(text);
        return;
    }

    int major = 0;
    int minor = 0;
    int patch = 0;
    static const QRegularExpression version(QStringLiteral("v\\d{1,2}\\.\\d{1,3}\\.\\d{1,3}"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = version.match(text);
    if (match.hasMatch()) {
        const QStringList parts = match.captured(0).mid(1).split(QLatin1Char('.'));
        if (parts.size() == 3) {
            major = parts.at(0).toInt();
            minor = parts.at(1).toInt();
            patch = parts.at(2).toInt();
        }
    }
    removeMandatoryGetCommand(CmdGetFirmwareInfo);
    emit firmwareInfo(text, major, minor, patch);
}

// ---------------------------------------------------------------------------
// Command encoding

quint64 IVexor17SerialConnectionClient::paramCommandWord(uchar paramType, uchar action,
                                                         uchar paramNumber, int value)
{
    return (quint64(quint32(value)) << 32) | (quint64(action) << 24) | (quint64(paramType) << 16)
        | (quint64(paramNumber) << 8);
}

QVector<quint64> IVexor17SerialConnectionClient::positionCommandWords(const RadarPosition &pos)
{
    const quint64 offsets = (kPositionRecordOffsets << 56) | (sentSign(pos.yOffset) << 55)
        | (sentMagnitude(pos.yOffset, kPositionLengthStep, kSentLengthMask) << 32)
        | (sentSign(pos.xOffset) << 31)
        | (sentMagnitude(pos.xOffset, kPositionLengthStep, kSentLengthMask) << 8);
    const quint64 heightAngles = (kPositionRecordHeightAngles << 56)
        | (sentAngle(pos.altitude) << 40) | (sentAngle(pos.azimuth) << 24)
        | (sentSign(pos.height) << 23)
        | sentMagnitude(pos.height, kPositionLengthStep, kSentLengthMask);
    const quint64 roll = (kPositionRecordRoll << 56) | (kPositionRollMarker << 40)
        | sentAngle(pos.roll);
    return {offsets, heightAngles, roll};
}

uchar IVexor17SerialConnectionClient::polygonBasicParamNumber(uchar id, uchar param)
{
    if (id > kPolygonLast)
        return kPolygonNone;
    return lowByte(id + kPolygonParamStride * param + kPolygonBasicBase);
}

uchar IVexor17SerialConnectionClient::polygonPointParamNumber(uchar id, uchar param)
{
    if (id > kPolygonLast)
        return kPolygonNone;
    if (param < kPolygonPointStride)
        return lowByte(kPolygonPointStride * id + param);
    return lowByte(kPolygonPointStride * id + param + kPolygonPointHighShift);
}

uchar IVexor17SerialConnectionClient::polygonExtraParamNumber(uchar id, uchar param)
{
    if (id > kPolygonLast)
        return param;
    return lowByte(id + kPolygonParamStride * param + kPolygonExtraBase);
}

void IVexor17SerialConnectionClient::sendParamCommand(int command, uchar paramType, uchar action,
                                                      uchar paramNumber, int value)
{
    const CanMessage record(paramCommandMessageId(),
                            paramCommandWord(paramType, action, paramNumber, value));
    enqueueRadarCommand(command, record.toByteArray(), kDefaultAttempts);
}

void IVexor17SerialConnectionClient::onRadarCommandState(int command, int state, int error)
{
    static const int kOffsets[] = {CmdSetXOffset, CmdSetYOffset};
    static const int kHeightAngles[] = {CmdSetHeight, CmdSetAzimuth, CmdSetAltitude};
    static const int kRoll[] = {CmdSetRoll};
    static const int kGet[] = {CmdGetXOffset, CmdGetYOffset, CmdGetHeight,
                               CmdGetAzimuth, CmdGetAltitude, CmdGetRoll};

    const auto report = [this, state, error](const auto &numbers) {
        for (int number : numbers)
            emit radarCommandStateChanged(number, state, error);
    };
    switch (command) {
    case SetPositionOffsetsCommand:
        report(kOffsets);
        break;
    case SetPositionHeightAnglesCommand:
        report(kHeightAngles);
        break;
    case SetPositionRollCommand:
        report(kRoll);
        break;
    case GetPositionCommand:
        report(kGet);
        break;
    default:
        emit radarCommandStateChanged(command, state, error);
        break;
    }
}

void IVexor17SerialConnectionClient::sendCmdGetHardwareInfo()
{
    sendParamCommand(CmdGetHardwareInfo, ParamGetInt, kActionGeneral, kNumberInfo, kValueHardwareInfo);
}

void IVexor17SerialConnectionClient::sendCmdGetFirmwareInfo()
{
    sendParamCommand(CmdGetFirmwareInfo, ParamGetInt, kActionGeneral, kNumberInfo, kValueFirmwareInfo);
}

void IVexor17SerialConnectionClient::sendCmdSelfDiagnostics()
{
    sendParamCommand(CmdSelfDiagnostics, ParamGetInt, kActionSelfDiagnostics, 0, 1);
}

void IVexor17SerialConnectionClient::sendCmdSetTransmitterState(bool isEnabled)
{
    sendParamCommand(CmdSetTransmitterState, ParamSetGetInt, kActionTransmitter, kNumberTransmitter, isEnabled ? 1 : 0);
}

void IVexor17SerialConnectionClient::sendCmdGetTransmitterState()
{
    sendParamCommand(CmdGetTransmitterState, ParamGetInt, kActionTransmitter, kNumberTransmitter, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetImitatorMode(uchar mode)
{
    sendParamCommand(CmdSetImitatorMode, ParamSetGetInt, kActionImitator, 0, mode);
}

void IVexor17SerialConnectionClient::sendCmdGetImitatorMode()
{
    sendParamCommand(CmdGetImitatorMode, ParamGetInt, kActionImitator, 0, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetObjectsMode(uchar mode)
{
    sendParamCommand(CmdSetObjectsMode, ParamSetGetInt, kActionGeneral, kNumberObjectsMode, mode);
}

void IVexor17SerialConnectionClient::sendCmdGetObjectsMode()
{
    sendParamCommand(CmdGetObjectsMode, ParamGetInt, kActionGeneral, kNumberObjectsMode, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetFakeObjectsMode(bool isEnabled)
{
    sendParamCommand(CmdSetFakeObjectsMode, ParamSetGetInt, kActionGeneral, kNumberFakeObjectsMode,
                     isEnabled ? 1 : 0);
}

void IVexor17SerialConnectionClient::sendCmdGetFakeObjectsMode()
{
    sendParamCommand(CmdGetFakeObjectsMode, ParamGetInt, kActionGeneral, kNumberFakeObjectsMode, 0);
}

void IVexor17SerialConnectionClient::sendCmdSaveToFlash()
{
    sendParamCommand(CmdSaveToFlash, ParamSetInt, kActionSaveToFlash, 0, 0);
}

void IVexor17SerialConnectionClient::sendCmdRestart()
{
    sendParamCommand(CmdRestart, ParamSetInt, kActionRestart, 0, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetPosition(RadarPosition pos)
{
    const QVector<quint64> words = positionCommandWords(pos);
    const ushort id = positionCommandMessageId();
    enqueueRadarCommand(SetPositionOffsetsCommand, CanMessage(id, words.at(0)).toByteArray(),
                        kDefaultAttempts);
    enqueueRadarCommand(SetPositionHeightAnglesCommand, CanMessage(id, words.at(1)).toByteArray(),
                        kDefaultAttempts);
    enqueueRadarCommand(SetPositionRollCommand, CanMessage(id, words.at(2)).toByteArray(),
                        kDefaultAttempts);
}

void IVexor17SerialConnectionClient::sendCmdGetPosition()
{
    sendParamCommand(GetPositionCommand, ParamSetInt, kActionGeneral, kNumberGetPosition,
                     kValueGetPosition);
}

void IVexor17SerialConnectionClient::sendCmdSetRadarSensitivity(int value)
{
    sendParamCommand(CmdSetRadarSensitivity, ParamSetInt, kActionSensitivity, kNumberSensitivity, value);
}

void IVexor17SerialConnectionClient::sendCmdGetRadarSensitivity()
{
    sendParamCommand(CmdGetRadarSensitivity, ParamGetInt, kActionSensitivity, kNumberSensitivity, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetFrequencyIndex(int value)
{
    sendParamCommand(CmdSetFrequencyIndex, ParamSetInt, kActionFrequency, kNumberFrequency, value);
}

void IVexor17SerialConnectionClient::sendCmdGetFrequencyIndex()
{
    sendParamCommand(CmdGetFrequencyIndex, ParamGetInt, kActionFrequency, kNumberFrequency, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetPolygonUsage(uchar mask)
{
    sendParamCommand(CmdSetPolygonUsage, ParamSetGetInt, kActionPolygonBasic, kNumberPolygonUsage, mask);
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonUsage()
{
    sendParamCommand(CmdGetPolygonUsage, ParamGetInt, kActionPolygonBasic, kNumberPolygonUsage, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetPolygonBasicParam(uchar id, uchar param,
                                                                 QVariant value)
{
    const bool fixed = fixedPolygonBasicParams().contains(param);
    sendParamCommand(polygonCommandNumber(CmdSetPolygonBasicParam, id, param), fixed ? ParamSetFixed : ParamSetInt,
                     kActionPolygonBasic, polygonBasicParamNumber(id, param),
                     fixed ? toFixed(value.toDouble()) : value.toInt());
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonBasicParam(uchar id, uchar param)
{
    const bool fixed = fixedPolygonBasicParams().contains(param);
    sendParamCommand(polygonCommandNumber(CmdGetPolygonBasicParam, id, param), fixed ? ParamGetFixed : ParamGetInt,
                     kActionPolygonBasic, polygonBasicParamNumber(id, param), 0);
}

void IVexor17SerialConnectionClient::sendCmdSetPolygonPointParam(uchar id, uchar param,
                                                                 double value)
{
    sendParamCommand(polygonCommandNumber(CmdSetPolygonPointParam, id, param), ParamSetFixed, kActionPolygonPoint,
                     polygonPointParamNumber(id, param), toFixed(value));
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonPointParam(uchar id, uchar param)
{
    sendParamCommand(polygonCommandNumber(CmdGetPolygonPointParam, id, param), ParamGetFixed, kActionPolygonPoint,
                     polygonPointParamNumber(id, param), 0);
}

void IVexor17SerialConnectionClient::sendCmdSetPolygonExtraParam(uchar id, uchar param,
                                                                 QVariant value)
{
    const bool fixed = fixedPolygonExtraParams().contains(param);
    sendParamCommand(polygonCommandNumber(CmdSetPolygonExtraParam, id, param), fixed ? ParamSetFixed : ParamSetInt,
                     kActionPolygonExtra, polygonExtraParamNumber(id, param),
                     fixed ? toFixed(value.toDouble()) : value.toInt());
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonExtraParam(uchar id, uchar param)
{
    const bool fixed = fixedPolygonExtraParams().contains(param);
    sendParamCommand(polygonCommandNumber(CmdGetPolygonExtraParam, id, param), fixed ? ParamGetFixed : ParamGetInt,
                     kActionPolygonExtra, polygonExtraParamNumber(id, param), 0);
}

void IVexor17SerialConnectionClient::sendCmdReinitPolygons()
{
    sendParamCommand(CmdReinitPolygons, ParamSetInt, kActionPolygonBasic, kNumberReinitPolygons, 1);
}

void IVexor17SerialConnectionClient::sendCmdResetPolygonStats(uchar mask)
{
    sendParamCommand(CmdResetPolygonStats, ParamSetInt, kActionPolygonExtra, kNumberResetPolygonStats, mask);
}

void IVexor17SerialConnectionClient::sendCmdSetLanesTotalCount(int value)
{
    sendParamCommand(CmdSetLanesTotalCount, ParamSetInt, kActionLanesConfig, kNumberLanesTotalCount, value);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesTotalCount()
{
    sendParamCommand(CmdGetLanesTotalCount, ParamGetInt, kActionLanesConfig, kNumberLanesTotalCount, 0);
}

void IVexor17SerialConnectionClient::sendCmdRunLanesCommand(int command)
{
    sendParamCommand(lanesCommandNumber(CmdRunLanesCommand, kLanesCommandBlock, lowByte(command)), ParamSetInt,
                     kActionLanesConfig, kNumberLanesCommand, command);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesFoundCount()
{
    sendParamCommand(CmdGetLanesFoundCount, ParamGetInt, kActionLanesConfig, kNumberLanesFoundCount, 0);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesState()
{
    sendParamCommand(CmdGetLanesState, ParamGetInt, kActionLanesConfig, kNumberLanesState, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetLanesConfigParam(uchar id, uchar param,
                                                                QVariant value)
{
    const bool integer = intLanesConfigParams().contains(param);
    sendParamCommand(lanesCommandNumber(CmdSetLanesConfigParam, id, param), integer ? ParamSetInt : ParamSetFixed,
                     kActionLanesConfig, lowByte(param + kLanesParamStride * id),
                     integer ? value.toInt() : toFixed(value.toDouble()));
}

void IVexor17SerialConnectionClient::sendCmdGetLanesConfigParam(uchar id, uchar param)
{
    const bool integer = intLanesConfigParams().contains(param);
    sendParamCommand(lanesCommandNumber(CmdGetLanesConfigParam, id, param), integer ? ParamGetInt : ParamGetFixed,
                     kActionLanesConfig, lowByte(param + kLanesParamStride * id), 0);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesBoundsParam(uchar id, uchar param)
{
    const bool integer = intLanesBoundsParams().contains(param);
    const bool high = id >= kLanesBoundsHighBlock;
    sendParamCommand(lanesCommandNumber(CmdGetLanesBoundsParam, id, param), integer ? ParamGetInt : ParamGetFixed,
                     high ? kActionLanesBoundsHigh : kActionLanesBoundsLow,
                     lowByte(param + kLanesParamStride * (id % kLanesBoundsHighBlock)), 0);
}

void IVexor17SerialConnectionClient::sendCmdSetCalibrationCommand(int command)
{
    sendParamCommand(CmdSetCalibrationCommand, ParamSetInt, kActionCalibration, kNumberCalibrationCommand, command);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationCommand()
{
    sendParamCommand(CmdGetCalibrationCommand, ParamGetInt, kActionCalibration, kNumberCalibrationCommand, 0);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationState()
{
    sendParamCommand(CmdGetCalibrationState, ParamGetInt, kActionCalibration, kNumberCalibrationState, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetCalibrationLastParam(uchar param, int value)
{
    sendParamCommand(calibrationCommandNumber(CmdSetCalibrationLastParam, param), ParamSetInt, kActionCalibration,
                     lowByte(param + kNumberCalibrationLastFirst), value);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationLastParam(uchar param)
{
    sendParamCommand(calibrationCommandNumber(CmdGetCalibrationLastParam, param), ParamGetInt, kActionCalibration,
                     lowByte(param + kNumberCalibrationLastFirst), 0);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationCurrParam(uchar param)
{
    sendParamCommand(calibrationCommandNumber(CmdGetCalibrationCurrParam, param), ParamGetInt, kActionCalibration,
                     lowByte(param + kNumberCalibrationCurrFirst), 0);
}

void IVexor17SerialConnectionClient::sendCmdResetCalibrationParams()
{
    sendParamCommand(CmdResetCalibrationParams, ParamSetInt, kActionCalibration, kNumberCalibrationApply, 0);
}

void IVexor17SerialConnectionClient::sendCmdApplyCalibrationParams()
{
    sendParamCommand(CmdApplyCalibrationParams, ParamSetInt, kActionCalibration, kNumberCalibrationApply, 1);
}

void IVexor17SerialConnectionClient::sendCmdSetDebugVariableValue(uchar id, int value)
{
    sendParamCommand(debugVariableCommandNumber(CmdSetDebugVariableValue, id), ParamSetInt, kActionDebug, id, value);
}

void IVexor17SerialConnectionClient::sendCmdGetDebugVariableValue(uchar id)
{
    sendParamCommand(debugVariableCommandNumber(CmdGetDebugVariableValue, id), ParamGetInt, kActionDebug, id, 0);
}

void IVexor17SerialConnectionClient::sendCmdFreeCommand(uchar paramType, uchar action,
                                                        uchar paramNumber, int paramValue)
{
    sendParamCommand(freeCommandNumber(paramType, action, paramNumber), paramType, action,
                     paramNumber, paramValue);
}
