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
constexpr ushort kParamKeyFirst = 11035;
constexpr ushort kParamKeyHeader = 11036;
constexpr ushort kParamKeyValue = 11037;
constexpr ushort kHardwareKeyFirst = 106;
constexpr ushort kFirmwareKeyFirst = 51;
constexpr int kTextWords = 4;
constexpr int kCharsPerTextWord = 6;

// Mandatory get commands answered by the replies.
constexpr int kPositionFieldGets[]
    = {IVexor17Client::CmdGetXOffset, IVexor17Client::CmdGetYOffset,  IVexor17Client::CmdGetHeight,
       IVexor17Client::CmdGetAzimuth, IVexor17Client::CmdGetAltitude, IVexor17Client::CmdGetRoll};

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
            removeMandatoryGetCommand(
                polygonCommandNumber(CmdGetPolygonPointParam, uchar(j), uchar(i)));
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
