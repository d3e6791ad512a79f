/*
 * Builds the radar's outgoing commands and turns their completion states into per-command reports.
 * Most sendCmd methods choose a parameter type, action, parameter number and value, and
 * sendParamCommand packs these into one 64-bit word with paramCommandWord, wraps it in a
 * CanMessage under paramCommandMessageId, and queues its bytes with enqueueRadarCommand under a
 * command number. Setting the position works differently: positionCommandWords splits a
 * RadarPosition into three records, which are queued as three separate commands under
 * positionCommandMessageId. onRadarCommandState then spreads those records' states over the
 * per-field command numbers. Polygon, lane, calibration and debug requests derive their command
 * numbers from id and parameter through helpers such as polygonCommandNumber.
 * sendCmdSetPolygonUsage and reportPolygonUsageSet share m_usageMasksSent as a first-in, first-out
 * queue of masks waiting to finish.
 */
#include "ivexor17serialconnectionclient.h"
#include "serialprotocol.h"

#include <cmath>

using namespace SerialProtocol;

namespace {

// Set-position records.
constexpr quint64 kSentLengthMask = 0x1FFFF; // 17 bits
constexpr quint64 kSentAngleMask = 0xFFFF; // 16 bits
// Record kinds, each placed in bits 63..56 of its set-position word by positionCommandWords.
constexpr quint64 kPositionRecordOffsets = 0x00;
constexpr quint64 kPositionRecordHeightAngles = 0x10;
constexpr quint64 kPositionRecordRoll = 0x20;
// Placed in bits 47..40 of the roll record, above the 16-bit roll angle.
constexpr quint64 kPositionRollMarker = 0xFF;

// |value| / step rounded half away from zero, at most `mask`.
quint64 sentMagnitude(double value, double step, quint64 mask)
{
    // An infinite value saturates to mask and NaN sends 0, so the cast below only ever sees a
    // finite number.
    if (!std::isfinite(value))
        return std::isnan(value) ? 0 : mask;
    // Example with a step of 0.1: -0.37 gives round(3.7) = 4, and the sign is sent on its own by
    // sentSign.
    const double steps = std::round(std::fabs(value) / step);
    // The comparison is done in double before the cast, so a huge value clamps to mask instead of
    // overflowing quint64. Any value at or above mask sends mask, which is 0x1FFFF for lengths.
    return steps >= double(mask) ? mask : quint64(steps);
}

// Returns 1 for any non-NaN value whose sign bit is set, including -0.0, so negative zero goes out
// as sign 1 with magnitude 0.
quint64 sentSign(double value)
{
    return std::signbit(value) && !std::isnan(value) ? 1 : 0;
}

// An angle in radians as 0.01 degree steps; negative angles count from 360.
// An angle that does not fit the field is first brought into [0, 360).
quint64 sentAngle(double radians)
{
    // NaN and infinities send 0 degrees.
    if (!std::isfinite(radians))
        return 0;
    double degrees = radians / M_PI * kHalfTurnDeg;
    // The field has no sign bit, so a negative angle is shifted up a full turn first: -10 degrees
    // becomes 350, which is 35000 steps.
    if (radians < 0)
        degrees += kFullTurnDeg;
    double steps = std::round(degrees / kPositionAngleStepDeg);
    // Only angles still outside 0..kSentAngleMask steps after that shift, such as several turns,
    // take this path. Smaller angles keep their unwrapped value.
    if (steps < 0 || steps > double(kSentAngleMask)) {
        // std::fmod keeps the sign of the dividend, which is why a negative remainder is lifted
        // once more below.
        degrees = std::fmod(degrees, kFullTurnDeg);
        if (degrees < 0)
            degrees += kFullTurnDeg;
        steps = std::round(degrees / kPositionAngleStepDeg);
        if (steps > double(kSentAngleMask))
            steps = 0; // 360.00 degrees after rounding
    }
    // The mask keeps the result within the 16 bits that positionCommandWords shifts into place.
    return quint64(steps) & kSentAngleMask;
}

} // namespace

// Word layout: the value's raw 32 bits sit in 63..32, and the quint32 cast keeps a negative int as
// its two's-complement bits rather than sign-extending it. The action goes in 31..24, the
// parameter type in 23..16 and the parameter number in 15..8. The low byte is 0.
quint64 IVexor17SerialConnectionClient::paramCommandWord(uchar paramType, uchar action,
                                                         uchar paramNumber, int value)
{
    return (quint64(quint32(value)) << 32) | (quint64(action) << 24) | (quint64(paramType) << 16)
            | (quint64(paramNumber) << 8);
}

// Offsets record: Y sign at 55, Y magnitude from 32, X sign at 31, X magnitude from 8.
// Height/angles record: altitude at 40, azimuth at 24, height sign at 23, height magnitude from 0.
// Roll record: marker at 40, roll at 0. sendCmdSetPosition indexes the returned vector in this
// order.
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
    const quint64 roll =
            (kPositionRecordRoll << 56) | (kPositionRollMarker << 40) | sentAngle(pos.roll);
    return { offsets, heightAngles, roll };
}

// The number is id + kPolygonParamStride * param + kPolygonBasicBase, cut to a byte, so ids vary
// fastest and each param steps by the stride. processPolygonBasicParamReply splits it back with %
// and /. Any id above kPolygonLast yields kPolygonNone.
uchar IVexor17SerialConnectionClient::polygonBasicParamNumber(uchar id, uchar param)
{
    if (id > kPolygonLast)
        return kPolygonNone;
    return lowByte(id + kPolygonParamStride * param + kPolygonBasicBase);
}

// Each polygon owns kPolygonPointStride consecutive numbers starting at stride * id. A param index
// at or past the stride moves into a second range shifted by kPolygonPointHighShift, and
// processPolygonPointParamReply reads that range back as the high indices.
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
    // Any id above kPolygonLast sends the bare parameter index as the number.
    // processPolygonExtraParamReply reads numbers up to kPolygonExtraParamLast back as id
    // kGlobalLimitations.
    if (id > kPolygonLast)
        return param;
    return lowByte(id + kPolygonParamStride * param + kPolygonExtraBase);
}

// Common path for the parameter commands. The command number is not part of the bytes sent; it
// only tags the queued request so that its states can be reported through onRadarCommandState.
void IVexor17SerialConnectionClient::sendParamCommand(int command, uchar paramType, uchar action,
                                                      uchar paramNumber, int value)
{
    const CanMessage record(paramCommandMessageId(),
                            paramCommandWord(paramType, action, paramNumber, value));
    enqueueRadarCommand(command, record.toByteArray(), kDefaultAttempts);
}

void IVexor17SerialConnectionClient::sendPolygonParamCommand(int command, bool isSet, bool fixed,
                                                             uchar action, uchar paramNumber,
                                                             const QVariant &value)
{
    // A get sends value 0 with a get type. A set converts the QVariant to fixed point through
    // toFixed, or to int, depending on fixed.
    uchar type = fixed ? ParamGetFixed : ParamGetInt;
    int sent = 0;
    if (isSet) {
        type = fixed ? ParamSetFixed : ParamSetInt;
        sent = fixed ? toFixed(value.toDouble()) : value.toInt();
    }
    sendParamCommand(command, type, action, paramNumber, sent);
}

// The position records and the single position request are queued under internal command numbers,
// and their states are reported here under the per-field numbers instead. For example, one state
// for SetPositionHeightAnglesCommand emits three signals: CmdSetHeight, CmdSetAzimuth and
// CmdSetAltitude.
void IVexor17SerialConnectionClient::onRadarCommandState(int command, int state, int error)
{
    static const int kOffsets[] = { CmdSetXOffset, CmdSetYOffset };
    static const int kHeightAngles[] = { CmdSetHeight, CmdSetAzimuth, CmdSetAltitude };
    static const int kRoll[] = { CmdSetRoll };
    static const int kGet[] = { CmdGetXOffset, CmdGetYOffset,  CmdGetHeight,
                                CmdGetAzimuth, CmdGetAltitude, CmdGetRoll };

    // The generic lambda takes each static array by reference, so the range-for knows its length.
    const auto report = [this, state, error](const auto &numbers) {
        for (int number : numbers)
            emit radarCommandStateChanged(number, state, error);
    };
    switch (command) {
    case SetPositionOffsetsCommand: report(kOffsets); break;
    case SetPositionHeightAnglesCommand: report(kHeightAngles); break;
    case SetPositionRollCommand: report(kRoll); break;
    case GetPositionCommand: report(kGet); break;
    case CmdSetPolygonUsage: reportPolygonUsageSet(state, error); break;
    default: emit radarCommandStateChanged(command, state, error); break;
    }
}

// Each finished CmdSetPolygonUsage consumes the oldest mask queued by sendCmdSetPolygonUsage,
// which pairs masks with completions in send order. Only a done state publishes the mask; a failed
// or cancelled set drops it. Other states leave the queue untouched.
void IVexor17SerialConnectionClient::reportPolygonUsageSet(int state, int error)
{
    const bool ended =
            state == CommandDone || state == CommandFailed || state == CommandCancelled;
    // If a command ends while no mask is queued, the state is only forwarded.
    if (ended && !m_usageMasksSent.isEmpty()) {
        const uchar mask = m_usageMasksSent.takeFirst();
        // The radar has taken the mask: it is the one in use from now on, also for the panels
        // that build the next mask on it before the value reply comes.
        if (state == CommandDone)
            emit polygonUsage(mask);
    }
    emit radarCommandStateChanged(CmdSetPolygonUsage, state, error);
}

// processInfoText clears this command when the hardware text words arrive under their own reply
// keys.
void IVexor17SerialConnectionClient::sendCmdGetHardwareInfo()
{
    sendParamCommand(CmdGetHardwareInfo, ParamGetInt, kActionGeneral, kNumberInfo,
                     kValueHardwareInfo);
}

void IVexor17SerialConnectionClient::sendCmdGetFirmwareInfo()
{
    sendParamCommand(CmdGetFirmwareInfo, ParamGetInt, kActionGeneral, kNumberInfo,
                     kValueFirmwareInfo);
}

// A get with value 1. processDeviceParamReply keeps the low 16 bits of the answer to number 0.
void IVexor17SerialConnectionClient::sendCmdSelfDiagnostics()
{
    sendParamCommand(CmdSelfDiagnostics, ParamGetInt, kActionSelfDiagnostics, 0, 1);
}

// Sent as ParamSetGetInt, one of the two types isIntegerType accepts in replies, so the answer
// passes the integer check in processDeviceParamReply.
void IVexor17SerialConnectionClient::sendCmdSetTransmitterState(bool isEnabled)
{
    sendParamCommand(CmdSetTransmitterState, ParamSetGetInt, kActionTransmitter, kNumberTransmitter,
                     isEnabled ? 1 : 0);
}

void IVexor17SerialConnectionClient::sendCmdGetTransmitterState()
{
    sendParamCommand(CmdGetTransmitterState, ParamGetInt, kActionTransmitter, kNumberTransmitter,
                     0);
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

// The three records go out as separate commands, in the order offsets, height/angles, roll. Each
// gets its own state, which onRadarCommandState spreads over the field commands.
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

// Sent with a set type and kValueGetPosition. The answer comes back as the three position words
// that processReplies matches by key, not as a parameter reply.
void IVexor17SerialConnectionClient::sendCmdGetPosition()
{
    sendParamCommand(GetPositionCommand, ParamSetInt, kActionGeneral, kNumberGetPosition,
                     kValueGetPosition);
}

void IVexor17SerialConnectionClient::sendCmdSetRadarSensitivity(int value)
{
    sendParamCommand(CmdSetRadarSensitivity, ParamSetInt, kActionSensitivity, kNumberSensitivity,
                     value);
}

void IVexor17SerialConnectionClient::sendCmdGetRadarSensitivity()
{
    sendParamCommand(CmdGetRadarSensitivity, ParamGetInt, kActionSensitivity, kNumberSensitivity,
                     0);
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
    // The mask is appended before the command is queued. reportPolygonUsageSet takes masks in this
    // order as each set finishes.
    m_usageMasksSent.append(mask);
    sendParamCommand(CmdSetPolygonUsage, ParamSetGetInt, kActionPolygonBasic, kNumberPolygonUsage,
                     mask);
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonUsage()
{
    sendParamCommand(CmdGetPolygonUsage, ParamGetInt, kActionPolygonBasic, kNumberPolygonUsage, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetPolygonBasicParam(uchar id, uchar param,
                                                                 QVariant value)
{
    // fixedPolygonBasicParams decides whether the value goes out as fixed point or int.
    // processPolygonBasicParamReply uses the same set to decode the reply, so both sides must
    // agree.
    sendPolygonParamCommand(polygonCommandNumber(CmdSetPolygonBasicParam, id, param), true,
                            fixedPolygonBasicParams().contains(param), kActionPolygonBasic,
                            polygonBasicParamNumber(id, param), value);
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonBasicParam(uchar id, uchar param)
{
    sendPolygonParamCommand(polygonCommandNumber(CmdGetPolygonBasicParam, id, param), false,
                            fixedPolygonBasicParams().contains(param), kActionPolygonBasic,
                            polygonBasicParamNumber(id, param), QVariant());
}

void IVexor17SerialConnectionClient::sendCmdSetPolygonPointParam(uchar id, uchar param,
                                                                 double value)
{
    // Points always use fixed-point types, which matches processPolygonPointParamReply dropping
    // integer replies.
    sendParamCommand(polygonCommandNumber(CmdSetPolygonPointParam, id, param), ParamSetFixed,
                     kActionPolygonPoint, polygonPointParamNumber(id, param), toFixed(value));
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonPointParam(uchar id, uchar param)
{
    sendParamCommand(polygonCommandNumber(CmdGetPolygonPointParam, id, param), ParamGetFixed,
                     kActionPolygonPoint, polygonPointParamNumber(id, param), 0);
}

void IVexor17SerialConnectionClient::sendCmdSetPolygonExtraParam(uchar id, uchar param,
                                                                 QVariant value)
{
    // Membership in fixedPolygonExtraParams selects fixed point or int here, and the same test
    // decodes the reply in processPolygonExtraParamReply.
    sendPolygonParamCommand(polygonCommandNumber(CmdSetPolygonExtraParam, id, param), true,
                            fixedPolygonExtraParams().contains(param), kActionPolygonExtra,
                            polygonExtraParamNumber(id, param), value);
}

void IVexor17SerialConnectionClient::sendCmdGetPolygonExtraParam(uchar id, uchar param)
{
    sendPolygonParamCommand(polygonCommandNumber(CmdGetPolygonExtraParam, id, param), false,
                            fixedPolygonExtraParams().contains(param), kActionPolygonExtra,
                            polygonExtraParamNumber(id, param), QVariant());
}

void IVexor17SerialConnectionClient::sendCmdReinitPolygons()
{
    sendParamCommand(CmdReinitPolygons, ParamSetInt, kActionPolygonBasic, kNumberReinitPolygons, 1);
}

void IVexor17SerialConnectionClient::sendCmdResetPolygonStats(uchar mask)
{
    // The mask itself is the value; the number is a fixed one, not per polygon.
    sendParamCommand(CmdResetPolygonStats, ParamSetInt, kActionPolygonExtra,
                     kNumberResetPolygonStats, mask);
}

void IVexor17SerialConnectionClient::sendCmdSetLanesTotalCount(int value)
{
    sendParamCommand(CmdSetLanesTotalCount, ParamSetInt, kActionLanesConfig, kNumberLanesTotalCount,
                     value);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesTotalCount()
{
    sendParamCommand(CmdGetLanesTotalCount, ParamGetInt, kActionLanesConfig, kNumberLanesTotalCount,
                     0);
}

void IVexor17SerialConnectionClient::sendCmdRunLanesCommand(int command)
{
    // The command number comes from kLanesCommandBlock and the command's low byte, while the full
    // int is sent as the value.
    sendParamCommand(lanesCommandNumber(CmdRunLanesCommand, kLanesCommandBlock, lowByte(command)),
                     ParamSetInt, kActionLanesConfig, kNumberLanesCommand, command);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesFoundCount()
{
    sendParamCommand(CmdGetLanesFoundCount, ParamGetInt, kActionLanesConfig, kNumberLanesFoundCount,
                     0);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesState()
{
    sendParamCommand(CmdGetLanesState, ParamGetInt, kActionLanesConfig, kNumberLanesState, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetLanesConfigParam(uchar id, uchar param,
                                                                QVariant value)
{
    // Params in intLanesConfigParams travel as ints and the rest as fixed point. The number param
    // + kLanesParamStride * id is cut to a byte and split back with / and % in
    // processLanesConfigParamReply.
    const bool integer = intLanesConfigParams().contains(param);
    sendParamCommand(lanesCommandNumber(CmdSetLanesConfigParam, id, param),
                     integer ? ParamSetInt : ParamSetFixed, kActionLanesConfig,
                     lowByte(param + kLanesParamStride * id),
                     integer ? value.toInt() : toFixed(value.toDouble()));
}

void IVexor17SerialConnectionClient::sendCmdGetLanesConfigParam(uchar id, uchar param)
{
    const bool integer = intLanesConfigParams().contains(param);
    sendParamCommand(lanesCommandNumber(CmdGetLanesConfigParam, id, param),
                     integer ? ParamGetInt : ParamGetFixed, kActionLanesConfig,
                     lowByte(param + kLanesParamStride * id), 0);
}

void IVexor17SerialConnectionClient::sendCmdGetLanesBoundsParam(uchar id, uchar param)
{
    const bool integer = intLanesBoundsParams().contains(param);
    // An id at or above kLanesBoundsHighBlock is sent under the high action with the id taken
    // modulo the block, so id kLanesBoundsHighBlock + 2 goes out as high id 2.
    // processLanesBoundsParamReply adds the block back.
    const bool high = id >= kLanesBoundsHighBlock;
    sendParamCommand(lanesCommandNumber(CmdGetLanesBoundsParam, id, param),
                     integer ? ParamGetInt : ParamGetFixed,
                     high ? kActionLanesBoundsHigh : kActionLanesBoundsLow,
                     lowByte(param + kLanesParamStride * (id % kLanesBoundsHighBlock)), 0);
}

void IVexor17SerialConnectionClient::sendCmdSetCalibrationCommand(int command)
{
    sendParamCommand(CmdSetCalibrationCommand, ParamSetInt, kActionCalibration,
                     kNumberCalibrationCommand, command);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationCommand()
{
    sendParamCommand(CmdGetCalibrationCommand, ParamGetInt, kActionCalibration,
                     kNumberCalibrationCommand, 0);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationState()
{
    sendParamCommand(CmdGetCalibrationState, ParamGetInt, kActionCalibration,
                     kNumberCalibrationState, 0);
}

void IVexor17SerialConnectionClient::sendCmdSetCalibrationLastParam(uchar param, int value)
{
    // Last-param numbers start at kNumberCalibrationLastFirst, and processCalibrationParamReply
    // subtracts that base to recover param.
    sendParamCommand(calibrationCommandNumber(CmdSetCalibrationLastParam, param), ParamSetInt,
                     kActionCalibration, lowByte(param + kNumberCalibrationLastFirst), value);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationLastParam(uchar param)
{
    sendParamCommand(calibrationCommandNumber(CmdGetCalibrationLastParam, param), ParamGetInt,
                     kActionCalibration, lowByte(param + kNumberCalibrationLastFirst), 0);
}

void IVexor17SerialConnectionClient::sendCmdGetCalibrationCurrParam(uchar param)
{
    // Current-param numbers start at kNumberCalibrationCurrFirst and can only be read.
    sendParamCommand(calibrationCommandNumber(CmdGetCalibrationCurrParam, param), ParamGetInt,
                     kActionCalibration, lowByte(param + kNumberCalibrationCurrFirst), 0);
}

void IVexor17SerialConnectionClient::sendCmdResetCalibrationParams()
{
    // Reset and apply share kNumberCalibrationApply and differ only in the value, 0 or 1.
    sendParamCommand(CmdResetCalibrationParams, ParamSetInt, kActionCalibration,
                     kNumberCalibrationApply, 0);
}

void IVexor17SerialConnectionClient::sendCmdApplyCalibrationParams()
{
    sendParamCommand(CmdApplyCalibrationParams, ParamSetInt, kActionCalibration,
                     kNumberCalibrationApply, 1);
}

void IVexor17SerialConnectionClient::sendCmdSetDebugVariableValue(uchar id, int value)
{
    // The variable id is sent directly as the parameter number.
    sendParamCommand(debugVariableCommandNumber(CmdSetDebugVariableValue, id), ParamSetInt,
                     kActionDebug, id, value);
}

void IVexor17SerialConnectionClient::sendCmdGetDebugVariableValue(uchar id)
{
    sendParamCommand(debugVariableCommandNumber(CmdGetDebugVariableValue, id), ParamGetInt,
                     kActionDebug, id, 0);
}

void IVexor17SerialConnectionClient::sendCmdFreeCommand(uchar paramType, uchar action,
                                                        uchar paramNumber, int paramValue)
{
    // The caller supplies every field. freeCommandNumber derives the command number from type,
    // action and number, and processParamReply computes the same number for every accepted reply,
    // so the matching free get is cleared.
    sendParamCommand(freeCommandNumber(paramType, action, paramNumber), paramType, action,
                     paramNumber, paramValue);
}
