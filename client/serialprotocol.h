#pragma once

#include <QtGlobal>

// Numbers of the radar's parameter protocol shared by the encoding of
// commands and the decoding of their replies: parameter actions and numbers,
// the numbering of polygon and lane parameters, and the steps of the radar
// position fields.
namespace SerialProtocol {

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
constexpr int kPolygonPointLowEnd = 64; // numbers 0..63: points 0..7
constexpr int kPolygonPointHighFirst = 128; // numbers 128..191: points 8..15
constexpr int kPolygonPointHighEnd = 192;
constexpr int kPolygonExtraBase = 16;
constexpr int kPolygonExtraParamLast = 9;
constexpr uchar kGlobalLimitations = 8;
constexpr int kLanesParamStride = 20;
constexpr int kLanesConfigEnd = 220;
constexpr int kLanesBoundsEnd = 200;
constexpr int kLanesBoundsHighBlock = 10;

// Position fields, in both directions.
constexpr double kPositionLengthStep = 0.01;
constexpr double kPositionAngleStepDeg = 0.01;
constexpr double kHalfTurnDeg = 180.0;
constexpr double kFullTurnDeg = 360.0;

inline uchar lowByte(int value)
{
    return uchar(uint(value) & 0xFFu);
}

} // namespace SerialProtocol
