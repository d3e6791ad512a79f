/*
 * Decodes the radar's reply words. storeReply gathers each incoming word into m_replies, keyed by
 * its low 16 bits. processReplies then takes the whole set at once and decodes a position when all
 * three position keys are present, a parameter reply when its three keys are, and hardware or
 * firmware text when four consecutive keys are. Parameter replies are routed by action to handlers
 * that invert the number layouts used when sending; each handler clears the matching mandatory get
 * with removeMandatoryGetCommand and emits a typed signal. Every parameter reply whose type is
 * accepted also emits freeCommandValue.
 */
#include "ivexor17serialconnectionclient.h"
#include "serialprotocol.h"

#include <QRegularExpression>
#include <QStringList>

using namespace SerialProtocol;

namespace {

// Reply keys.
constexpr ushort kPositionKeyA = 128;
constexpr ushort kPositionKeyB = 144;
constexpr ushort kPositionKeyC = 160;
// A parameter reply spans three consecutive keys. Only the header and value words are decoded.
constexpr ushort kParamKeyFirst = 11035;
constexpr ushort kParamKeyHeader = 11036;
constexpr ushort kParamKeyValue = 11037;
constexpr ushort kHardwareKeyFirst = 106;
constexpr ushort kFirmwareKeyFirst = 51;
// Info text arrives in four words of six characters each, so at most 24 bytes.
constexpr int kTextWords = 4;
constexpr int kCharsPerTextWord = 6;

// Mandatory get commands answered by the replies.
constexpr int kPositionFieldGets[] = {
    IVexor17Client::CmdGetXOffset, IVexor17Client::CmdGetYOffset,  IVexor17Client::CmdGetHeight,
    IVexor17Client::CmdGetAzimuth, IVexor17Client::CmdGetAltitude, IVexor17Client::CmdGetRoll
};

// Sign-magnitude, as sent by sentSign and sentMagnitude: the magnitude times kPositionLengthStep,
// negated when the sign bit is set.
double receivedLength(quint64 sign, quint64 magnitude)
{
    const double value = double(magnitude) * kPositionLengthStep;
    return sign ? -value : value;
}

// Undoes the wrap done on sending: more than half a turn reads as negative, so 35000 steps, which
// is 350 degrees, comes back as -10. The result is in degrees.
double receivedAngleDeg(quint64 field)
{
    const double degrees = double(field) * kPositionAngleStepDeg;
    return degrees > kHalfTurnDeg ? degrees - kFullTurnDeg : degrees;
}

bool isIntegerType(uchar type)
{
    // Only these two types count as integer replies. processParamReply drops any type that is
    // neither integer nor fixed.
    return type == IVexor17SerialConnectionClient::ParamGetInt
            || type == IVexor17SerialConnectionClient::ParamSetGetInt;
}

bool isFixedType(uchar type)
{
    return type == IVexor17SerialConnectionClient::ParamGetFixed
            || type == IVexor17SerialConnectionClient::ParamSetGetFixed;
}

// A polygon value: fixed point as double, or the low byte as int.
QVariant fixedOrByte(int value, bool fixed)
{
    // The int case keeps only the low byte, so a value of 300 gives 44.
    return fixed ? QVariant(IVexor17Client::fromFixed(value)) : QVariant(int(lowByte(value)));
}

// A lane value: unsigned int, or fixed point as double.
QVariant uintOrFixed(int value, bool integer)
{
    // A negative reply is reinterpreted as unsigned, so -1 becomes 4294967295.
    return integer ? QVariant(uint(value)) : QVariant(IVexor17Client::fromFixed(value));
}

} // namespace

// The key is bits 15..0 of the word. A key already stored since the last processReplies is refused
// with false, and the first word stays.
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

    // True only when every key from first through first + count - 1 is present.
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
    // The header's bits 35..32 must be non-zero before the reply is decoded. Any key that no group
    // matches is discarded with the local map.
    if (has(kParamKeyFirst, 3) && CanMessage::bits(replies.value(kParamKeyHeader), 35, 32) != 0)
        processParamReply(replies.value(kParamKeyHeader), replies.value(kParamKeyValue));
    const auto text = [&replies](ushort first, quint64 *words) {
        for (int i = 0; i < kTextWords; ++i)
            words[i] = replies.value(ushort(first + i));
    };
    // One buffer serves both texts, since each is filled and used before the next.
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

// The reply layout differs from the sent one. Word a holds the Y sign at 62 with an 18-bit
// magnitude in 61..44, and the X sign at 42 with its magnitude in 41..24. Word b holds roll,
// altitude and azimuth as 16-bit fields from the top. Word c holds the height sign at 33 and a
// 17-bit magnitude in 32..16.
void IVexor17SerialConnectionClient::processPositionReply(quint64 a, quint64 b, quint64 c)
{
    const double yOffset = receivedLength(CanMessage::bits(a, 62, 62), CanMessage::bits(a, 61, 44));
    const double xOffset = receivedLength(CanMessage::bits(a, 42, 42), CanMessage::bits(a, 41, 24));
    const double roll = receivedAngleDeg(CanMessage::bits(b, 63, 48));
    const double altitude = receivedAngleDeg(CanMessage::bits(b, 47, 32));
    const double azimuth = receivedAngleDeg(CanMessage::bits(b, 31, 16));
    const double height = receivedLength(CanMessage::bits(c, 33, 33), CanMessage::bits(c, 32, 16));

    // One position reply answers all six field gets at once.
    for (int command : kPositionFieldGets)
        removeMandatoryGetCommand(command);
    emit radarPosition(RadarPosition(xOffset, yOffset, height, azimuth, altitude, roll, true));
}

// Header: number in 63..56, type in 55..48, action in 47..40. The value is the top 32 bits of the
// value word, read as signed. A reply of any other type is dropped before any signal is emitted.
void IVexor17SerialConnectionClient::processParamReply(quint64 h, quint64 v)
{
    ParamReply reply;
    reply.number = uchar(CanMessage::bits(h, 63, 56));
    reply.type = uchar(CanMessage::bits(h, 55, 48));
    reply.action = uchar(CanMessage::bits(h, 47, 40));
    reply.value = int(quint32(CanMessage::bits(v, 63, 32)));
    reply.isInteger = isIntegerType(reply.type);
    if (!reply.isInteger && !isFixedType(reply.type))
        return;

    switch (reply.action) {
    case kActionSelfDiagnostics:
    case kActionTransmitter:
    case kActionImitator:
    case kActionGeneral:
    case kActionFrequency:
    case kActionSensitivity: processDeviceParamReply(reply); break;
    case kActionPolygonBasic: processPolygonBasicParamReply(reply); break;
    case kActionPolygonPoint: processPolygonPointParamReply(reply); break;
    case kActionPolygonExtra: processPolygonExtraParamReply(reply); break;
    case kActionLanesConfig: processLanesConfigParamReply(reply); break;
    case kActionLanesBoundsLow:
    case kActionLanesBoundsHigh: processLanesBoundsParamReply(reply); break;
    case kActionCalibration: processCalibrationParamReply(reply); break;
    case kActionDebug:
        removeMandatoryGetCommand(CmdGetDebugVariableValue);
        emit debugVariableValue(reply.number, reply.value);
        break;
    default: break;
    }

    // Runs after the specific handler for every accepted reply, including actions that fall to
    // default, so raw free-command requests also get their answer.
    removeMandatoryGetCommand(freeCommandNumber(reply.type, reply.action, reply.number));
    emit freeCommandValue(reply.type, reply.action, reply.number, reply.value);
}

void IVexor17SerialConnectionClient::processDeviceParamReply(const ParamReply &reply)
{
    // Every device state is an integer.
    if (!reply.isInteger)
        return;
    const int n = reply.number;
    const int value = reply.value;
    // Each action and number pair matches one get. Pairs not listed are ignored.
    if (reply.action == kActionSelfDiagnostics && n == 0) {
        removeMandatoryGetCommand(CmdSelfDiagnostics);
        emit selfDiagnosticsResult(ushort(uint(value) & 0xFFFFu));
    } else if (reply.action == kActionTransmitter && n == kNumberTransmitter) {
        removeMandatoryGetCommand(CmdGetTransmitterState);
        emit transmitterStateChanged(value != 0);
    } else if (reply.action == kActionImitator && n == 0) {
        removeMandatoryGetCommand(CmdGetImitatorMode);
        emit imitatorModeChanged(lowByte(value));
    } else if (reply.action == kActionGeneral && n == kNumberObjectsMode) {
        removeMandatoryGetCommand(CmdGetObjectsMode);
        emit objectsModeChanged(lowByte(value));
    } else if (reply.action == kActionGeneral && n == kNumberFakeObjectsMode) {
        removeMandatoryGetCommand(CmdGetFakeObjectsMode);
        emit fakeObjectsModeChanged(value != 0);
    } else if (reply.action == kActionFrequency && n == kNumberFrequency) {
        removeMandatoryGetCommand(CmdGetFrequencyIndex);
        emit frequencyIndex(value);
    } else if (reply.action == kActionSensitivity && n == kNumberSensitivity) {
        removeMandatoryGetCommand(CmdGetRadarSensitivity);
        emit radarSensitivity(value);
    }
}

void IVexor17SerialConnectionClient::processPolygonBasicParamReply(const ParamReply &reply)
{
    const int n = reply.number;
    // The usage mask also reaches polygonUsage from reportPolygonUsageSet when a set completes.
    if (n == kNumberPolygonUsage) {
        if (!reply.isInteger)
            return;
        removeMandatoryGetCommand(CmdGetPolygonUsage);
        emit polygonUsage(lowByte(reply.value));
        return;
    }
    if (n < kPolygonBasicBase)
        return;
    // This inverts polygonBasicParamNumber: j is the id and k the param. For a stride S, number
    // kPolygonBasicBase + 2*S + 3 gives id 3 and param 2.
    const int j = (n - kPolygonBasicBase) % kPolygonParamStride;
    const int k = (n - kPolygonBasicBase) / kPolygonParamStride;
    if (j > kPolygonLast || k > kPolygonBasicParamLast)
        return;
    const uchar id = uchar(j);
    const uchar param = uchar(k);
    removeMandatoryGetCommand(polygonCommandNumber(CmdGetPolygonBasicParam, id, param));
    emit polygonBasicParam(id, param,
                           fixedOrByte(reply.value, fixedPolygonBasicParams().contains(param)));
}

void IVexor17SerialConnectionClient::processPolygonPointParamReply(const ParamReply &reply)
{
    // Points are fixed point only.
    if (reply.isInteger)
        return;
    const int n = reply.number;
    int j = -1;
    int i = -1;
    // In the low range the number is stride * id + param. The high range, from
    // kPolygonPointHighFirst, carries the param indices from the stride upward.
    if (n < kPolygonPointLowEnd) {
        j = n / kPolygonPointStride;
        i = n % kPolygonPointStride;
    } else if (n >= kPolygonPointHighFirst && n < kPolygonPointHighEnd) {
        j = (n - kPolygonPointHighFirst) / kPolygonPointStride;
        i = (n - kPolygonPointHighFirst) % kPolygonPointStride + kPolygonPointStride;
    }
    // A number outside both ranges leaves j at -1 and is ignored.
    if (j < 0)
        return;
    removeMandatoryGetCommand(polygonCommandNumber(CmdGetPolygonPointParam, uchar(j), uchar(i)));
    emit polygonPointParam(uchar(j), uchar(i), fromFixed(reply.value));
}

void IVexor17SerialConnectionClient::processPolygonExtraParamReply(const ParamReply &reply)
{
    const int n = reply.number;
    int j = -1;
    int k = -1;
    // Numbers up to kPolygonExtraParamLast belong to kGlobalLimitations, which matches what
    // polygonExtraParamNumber sends for an out-of-range id.
    if (n <= kPolygonExtraParamLast) {
        j = kGlobalLimitations;
        k = n;
    } else if (n >= kPolygonExtraBase) {
        const int m = n - kPolygonExtraBase;
        // Above the base, both the id and the param must be in range, or the reply is ignored.
        if (m % kPolygonParamStride <= kPolygonLast
            && m / kPolygonParamStride <= kPolygonExtraParamLast) {
            j = m % kPolygonParamStride;
            k = m / kPolygonParamStride;
        }
    }
    if (j < 0)
        return;
    const uchar id = uchar(j);
    const uchar param = uchar(k);
    removeMandatoryGetCommand(polygonCommandNumber(CmdGetPolygonExtraParam, id, param));
    emit polygonExtraParam(id, param,
                           fixedOrByte(reply.value, fixedPolygonExtraParams().contains(param)));
}

void IVexor17SerialConnectionClient::processLanesConfigParamReply(const ParamReply &reply)
{
    const int n = reply.number;
    const int value = reply.value;
    if (n == kNumberLanesTotalCount || n == kNumberLanesFoundCount || n == kNumberLanesState) {
        // The counts and the state are integers.
        if (!reply.isInteger)
            return;
        if (n == kNumberLanesTotalCount) {
            removeMandatoryGetCommand(CmdGetLanesTotalCount);
            emit lanesTotalCount(value);
        } else if (n == kNumberLanesFoundCount) {
            removeMandatoryGetCommand(CmdGetLanesFoundCount);
            emit lanesFoundCount(value);
        } else {
            removeMandatoryGetCommand(CmdGetLanesState);
            emit lanesState(value);
        }
        return;
    }
    if (n >= kLanesConfigEnd)
        return;
    // This inverts the send-side number param + kLanesParamStride * id.
    const uchar id = uchar(n / kLanesParamStride);
    const uchar param = uchar(n % kLanesParamStride);
    removeMandatoryGetCommand(lanesCommandNumber(CmdGetLanesConfigParam, id, param));
    emit lanesConfigParam(id, param, uintOrFixed(value, intLanesConfigParams().contains(param)));
}

void IVexor17SerialConnectionClient::processLanesBoundsParamReply(const ParamReply &reply)
{
    const int n = reply.number;
    if (n >= kLanesBoundsEnd)
        return;
    // High-action replies carry the id minus kLanesBoundsHighBlock, so the block is added back
    // here.
    const int block = reply.action == kActionLanesBoundsHigh ? kLanesBoundsHighBlock : 0;
    const uchar id = uchar(n / kLanesParamStride + block);
    const uchar param = uchar(n % kLanesParamStride);
    removeMandatoryGetCommand(lanesCommandNumber(CmdGetLanesBoundsParam, id, param));
    emit lanesBoundsParam(id, param,
                          uintOrFixed(reply.value, intLanesBoundsParams().contains(param)));
}

void IVexor17SerialConnectionClient::processCalibrationParamReply(const ParamReply &reply)
{
    // Every calibration value is an integer.
    if (!reply.isInteger)
        return;
    const int n = reply.number;
    const int value = reply.value;
    if (n == kNumberCalibrationCommand) {
        removeMandatoryGetCommand(CmdGetCalibrationCommand);
        emit calibrationCommand(value);
    } else if (n == kNumberCalibrationState) {
        removeMandatoryGetCommand(CmdGetCalibrationState);
        emit calibrationState(value);
    } else if (n >= kNumberCalibrationLastFirst && n <= kNumberCalibrationLastLast) {
        // The param index is the number minus the start of its range. All last params clear the
        // same get, and the current params below do the same.
        removeMandatoryGetCommand(CmdGetCalibrationLastParam);
        emit calibrationLastParam(uchar(n - kNumberCalibrationLastFirst), value);
    } else if (n >= kNumberCalibrationCurrFirst && n <= kNumberCalibrationCurrLast) {
        removeMandatoryGetCommand(CmdGetCalibrationCurrParam);
        emit calibrationCurrParam(uchar(n - kNumberCalibrationCurrFirst), value);
    }
}

// Each word carries six characters in bits 16..63, lowest byte first. The 24 bytes are joined, cut
// at the first NUL and read as UTF-8.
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
    // Finds a 'v' followed by three dot-separated numbers anywhere in the text, in any case: "FW
    // V1.12.3" gives 1, 12, 3. Without a match the version stays 0.0.0.
    static const QRegularExpression version(QStringLiteral("v\\d{1,2}\\.\\d{1,3}\\.\\d{1,3}"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = version.match(text);
    if (match.hasMatch()) {
        // mid(1) drops the leading 'v' before splitting on dots.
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
