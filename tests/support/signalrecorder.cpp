#include "signalrecorder.h"

namespace {

struct Connection
{
    const char *signal;
    const char *slot;
};

const Connection kConnections[] = {
    { SIGNAL(connecting()), SLOT(onConnecting()) },
    { SIGNAL(connected()), SLOT(onConnected()) },
    { SIGNAL(notconnected()), SLOT(onNotconnected()) },
    { SIGNAL(disconnected()), SLOT(onDisconnected()) },
    { SIGNAL(pingLatency(qulonglong)), SLOT(onPingLatency(qulonglong)) },
    { SIGNAL(playerModeChanged(bool)), SLOT(onPlayerModeChanged(bool)) },
    { SIGNAL(radarStateChanged(int)), SLOT(onRadarStateChanged(int)) },
    { SIGNAL(frameStarted()), SLOT(onFrameStarted()) },
    { SIGNAL(frameDateTimeUtc(QDateTime)), SLOT(onFrameDateTimeUtc(QDateTime)) },
    { SIGNAL(uptimeInfo(int, int, int, int, int)), SLOT(onUptimeInfo(int, int, int, int, int)) },
    { SIGNAL(cycleNumber(qulonglong)), SLOT(onCycleNumber(qulonglong)) },
    { SIGNAL(roadObject(RoadObject)), SLOT(onRoadObject(RoadObject)) },
    { SIGNAL(rawRoadObject(RawRoadObject)), SLOT(onRawRoadObject(RawRoadObject)) },
    { SIGNAL(polygonStats(PolygonStats)), SLOT(onPolygonStats(PolygonStats)) },
    { SIGNAL(frameFinished()), SLOT(onFrameFinished()) },
    { SIGNAL(radarCommandStateChanged(int, int, int)),
      SLOT(onRadarCommandStateChanged(int, int, int)) },
    { SIGNAL(hardwareInfo(QString)), SLOT(onHardwareInfo(QString)) },
    { SIGNAL(firmwareInfo(QString, int, int, int)), SLOT(onFirmwareInfo(QString, int, int, int)) },
    { SIGNAL(selfDiagnosticsResult(ushort)), SLOT(onSelfDiagnosticsResult(ushort)) },
    { SIGNAL(transmitterStateChanged(bool)), SLOT(onTransmitterStateChanged(bool)) },
    { SIGNAL(imitatorModeChanged(uchar)), SLOT(onImitatorModeChanged(uchar)) },
    { SIGNAL(objectsModeChanged(uchar)), SLOT(onObjectsModeChanged(uchar)) },
    { SIGNAL(fakeObjectsModeChanged(bool)), SLOT(onFakeObjectsModeChanged(bool)) },
    { SIGNAL(radarPosition(RadarPosition)), SLOT(onRadarPosition(RadarPosition)) },
    { SIGNAL(frequencyIndex(int)), SLOT(onFrequencyIndex(int)) },
    { SIGNAL(radarSensitivity(int)), SLOT(onRadarSensitivity(int)) },
    { SIGNAL(polygonUsage(uchar)), SLOT(onPolygonUsage(uchar)) },
    { SIGNAL(polygonBasicParam(uchar, uchar, QVariant)),
      SLOT(onPolygonBasicParam(uchar, uchar, QVariant)) },
    { SIGNAL(polygonPointParam(uchar, uchar, double)),
      SLOT(onPolygonPointParam(uchar, uchar, double)) },
    { SIGNAL(polygonExtraParam(uchar, uchar, QVariant)),
      SLOT(onPolygonExtraParam(uchar, uchar, QVariant)) },
    { SIGNAL(lanesTotalCount(int)), SLOT(onLanesTotalCount(int)) },
    { SIGNAL(lanesFoundCount(int)), SLOT(onLanesFoundCount(int)) },
    { SIGNAL(lanesState(int)), SLOT(onLanesState(int)) },
    { SIGNAL(lanesConfigParam(uchar, uchar, QVariant)),
      SLOT(onLanesConfigParam(uchar, uchar, QVariant)) },
    { SIGNAL(lanesBoundsParam(uchar, uchar, QVariant)),
      SLOT(onLanesBoundsParam(uchar, uchar, QVariant)) },
    { SIGNAL(calibrationCommand(int)), SLOT(onCalibrationCommand(int)) },
    { SIGNAL(calibrationState(int)), SLOT(onCalibrationState(int)) },
    { SIGNAL(calibrationLastParam(uchar, int)), SLOT(onCalibrationLastParam(uchar, int)) },
    { SIGNAL(calibrationCurrParam(uchar, int)), SLOT(onCalibrationCurrParam(uchar, int)) },
    { SIGNAL(debugVariableValue(uchar, int)), SLOT(onDebugVariableValue(uchar, int)) },
    { SIGNAL(freeCommandValue(uchar, uchar, uchar, int)),
      SLOT(onFreeCommandValue(uchar, uchar, uchar, int)) },
    { SIGNAL(serverCommandResult(int, bool, int, QString)),
      SLOT(onServerCommandResult(int, bool, int, QString)) },
    { SIGNAL(serverStateChanged(int, QString, QString)),
      SLOT(onServerStateChanged(int, QString, QString)) },
    { SIGNAL(usedProtocolChanged(int)), SLOT(onUsedProtocolChanged(int)) },
    { SIGNAL(dataRecordingChanged(bool)), SLOT(onDataRecordingChanged(bool)) },
};

} // namespace

SignalRecorder::SignalRecorder(QObject *parent)
    : QObject(parent)
{ }

bool SignalRecorder::attach(QObject *client)
{
    bool ok = true;
    for (const Connection &c : kConnections)
        ok = connect(client, c.signal, this, c.slot) && ok;
    return ok;
}

void SignalRecorder::clear()
{
    log.clear();
    senderClasses.clear();
    objects.clear();
    rawObjects.clear();
    polygons.clear();
    positions.clear();
}

QStringList SignalRecorder::events(const QStringList &names) const
{
    if (names.isEmpty())
        return log;
    QStringList result;
    for (const QString &event : log) {
        if (names.contains(event.section(QLatin1Char('('), 0, 0)))
            result << event;
    }
    return result;
}

QString SignalRecorder::format(const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int: return QString::number(value.toInt());
    case QMetaType::UInt: return QStringLiteral("uint:") + QString::number(value.toUInt());
    case QMetaType::Double:
        return QStringLiteral("double:") + QString::number(value.toDouble(), 'g', 12);
    case QMetaType::QString: return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    default: return value.toString();
    }
}

void SignalRecorder::add(const char *name, const QVariantList &args)
{
    QStringList parts;
    for (const QVariant &arg : args)
        parts << format(arg);
    log << QString::fromLatin1(name) + QLatin1Char('(') + parts.join(QLatin1Char(','))
                    + QLatin1Char(')');
    const QObject *client = sender();
    senderClasses << (client ? QString::fromLatin1(client->metaObject()->className()) : QString());
}

void SignalRecorder::onConnecting()
{
    add("connecting");
}
void SignalRecorder::onConnected()
{
    add("connected");
}
void SignalRecorder::onNotconnected()
{
    add("notconnected");
}
void SignalRecorder::onDisconnected()
{
    add("disconnected");
}
void SignalRecorder::onPingLatency(qulonglong latency)
{
    Q_UNUSED(latency)
    add("pingLatency");
}
void SignalRecorder::onPlayerModeChanged(bool isEnabled)
{
    add("playerModeChanged", { isEnabled });
}

void SignalRecorder::onRadarStateChanged(int state)
{
    add("radarStateChanged", { state });
}
void SignalRecorder::onFrameStarted()
{
    add("frameStarted");
}
void SignalRecorder::onFrameDateTimeUtc(QDateTime time)
{
    add("frameDateTimeUtc", { time.toString(Qt::ISODateWithMs) });
}
void SignalRecorder::onUptimeInfo(int days, int hours, int minutes, int seconds, int milliseconds)
{
    add("uptimeInfo", { days, hours, minutes, seconds, milliseconds });
}
void SignalRecorder::onCycleNumber(qulonglong value)
{
    add("cycleNumber", { QVariant(value) });
}
void SignalRecorder::onRoadObject(RoadObject object)
{
    objects << object;
    add("roadObject", { int(object.id) });
}
void SignalRecorder::onRawRoadObject(RawRoadObject object)
{
    rawObjects << object;
    add("rawRoadObject", { int(object.id) });
}
void SignalRecorder::onPolygonStats(PolygonStats stats)
{
    polygons << stats;
    add("polygonStats", { int(stats.polygonId) });
}
void SignalRecorder::onFrameFinished()
{
    add("frameFinished");
}
void SignalRecorder::onRadarCommandStateChanged(int command, int state, int error)
{
    add("radarCommandStateChanged", { command, state, error });
}
void SignalRecorder::onHardwareInfo(QString info)
{
    add("hardwareInfo", { info });
}
void SignalRecorder::onFirmwareInfo(QString info, int major, int minor, int patch)
{
    add("firmwareInfo", { info, major, minor, patch });
}
void SignalRecorder::onSelfDiagnosticsResult(ushort data)
{
    add("selfDiagnosticsResult", { int(data) });
}
void SignalRecorder::onTransmitterStateChanged(bool isEnabled)
{
    add("transmitterStateChanged", { isEnabled });
}
void SignalRecorder::onImitatorModeChanged(uchar mode)
{
    add("imitatorModeChanged", { int(mode) });
}
void SignalRecorder::onObjectsModeChanged(uchar mode)
{
    add("objectsModeChanged", { int(mode) });
}
void SignalRecorder::onFakeObjectsModeChanged(bool isEnabled)
{
    add("fakeObjectsModeChanged", { isEnabled });
}
void SignalRecorder::onRadarPosition(RadarPosition pos)
{
    positions << pos;
    add("radarPosition");
}
void SignalRecorder::onFrequencyIndex(int value)
{
    add("frequencyIndex", { value });
}
void SignalRecorder::onRadarSensitivity(int value)
{
    add("radarSensitivity", { value });
}
void SignalRecorder::onPolygonUsage(uchar mask)
{
    add("polygonUsage", { int(mask) });
}
void SignalRecorder::onPolygonBasicParam(uchar id, uchar param, QVariant value)
{
    add("polygonBasicParam", { int(id), int(param), value });
}
void SignalRecorder::onPolygonPointParam(uchar id, uchar param, double value)
{
    add("polygonPointParam", { int(id), int(param), value });
}
void SignalRecorder::onPolygonExtraParam(uchar id, uchar param, QVariant value)
{
    add("polygonExtraParam", { int(id), int(param), value });
}
void SignalRecorder::onLanesTotalCount(int value)
{
    add("lanesTotalCount", { value });
}
void SignalRecorder::onLanesFoundCount(int value)
{
    add("lanesFoundCount", { value });
}
void SignalRecorder::onLanesState(int value)
{
    add("lanesState", { value });
}
void SignalRecorder::onLanesConfigParam(uchar id, uchar param, QVariant value)
{
    add("lanesConfigParam", { int(id), int(param), value });
}
void SignalRecorder::onLanesBoundsParam(uchar id, uchar param, QVariant value)
{
    add("lanesBoundsParam", { int(id), int(param), value });
}
void SignalRecorder::onCalibrationCommand(int command)
{
    add("calibrationCommand", { command });
}
void SignalRecorder::onCalibrationState(int state)
{
    add("calibrationState", { state });
}
void SignalRecorder::onCalibrationLastParam(uchar param, int value)
{
    add("calibrationLastParam", { int(param), value });
}
void SignalRecorder::onCalibrationCurrParam(uchar param, int value)
{
    add("calibrationCurrParam", { int(param), value });
}
void SignalRecorder::onDebugVariableValue(uchar id, int value)
{
    add("debugVariableValue", { int(id), value });
}
void SignalRecorder::onFreeCommandValue(uchar id0, uchar id1, uchar id2, int value)
{
    add("freeCommandValue", { int(id0), int(id1), int(id2), value });
}
void SignalRecorder::onServerCommandResult(int command, bool result, int error, QString comment)
{
    add("serverCommandResult", { command, result, error, comment });
}
void SignalRecorder::onServerStateChanged(int state, QString ktnxUrl, QString portName)
{
    add("serverStateChanged", { state, ktnxUrl, portName });
}
void SignalRecorder::onUsedProtocolChanged(int protocol)
{
    add("usedProtocolChanged", { protocol });
}
void SignalRecorder::onDataRecordingChanged(bool isRecording)
{
    add("dataRecordingChanged", { isRecording });
}
