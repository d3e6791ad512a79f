#pragma once

#include "polygonstats.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>

// Receives the signals of a radar client through string-based connections,
// as the main window does, and records each emission as "name(arguments)" in
// arrival order: texts in double quotes, booleans as true and false, and
// pingLatency without its varying value. The values of objects, raw points,
// polygons and positions are kept too, and for each entry the class the
// client had when it emitted (which tells a whole client from one being torn
// down).
class SignalRecorder : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SignalRecorder)

public:
    explicit SignalRecorder(QObject *parent = nullptr);

    // Connects to every signal of the client's interface; false if any
    // connection fails.
    bool attach(QObject *client);
    void clear();
    // The recorded events whose name is one of `names` (all when empty).
    QStringList events(const QStringList &names = QStringList()) const;
    // How often exactly this event was recorded.
    int count(const QString &event) const { return log.count(event); }

    static QString format(const QVariant &value);

    QStringList log;
    // Parallel to `log`: the sender's class name at each emission.
    QStringList senderClasses;
    QList<RoadObject> objects;
    QList<RawRoadObject> rawObjects;
    QList<PolygonStats> polygons;
    QList<RadarPosition> positions;

public slots:
    void onConnecting();
    void onConnected();
    void onNotconnected();
    void onDisconnected();
    void onPingLatency(qulonglong latency);
    void onPlayerModeChanged(bool isEnabled);
    void onRadarStateChanged(int state);
    void onFrameStarted();
    void onFrameDateTimeUtc(QDateTime time);
    void onUptimeInfo(int days, int hours, int minutes, int seconds, int milliseconds);
    void onCycleNumber(qulonglong value);
    void onRoadObject(RoadObject object);
    void onRawRoadObject(RawRoadObject object);
    void onPolygonStats(PolygonStats stats);
    void onFrameFinished();
    void onRadarCommandStateChanged(int command, int state, int error);
    void onHardwareInfo(QString info);
    void onFirmwareInfo(QString info, int major, int minor, int patch);
    void onSelfDiagnosticsResult(ushort data);
    void onTransmitterStateChanged(bool isEnabled);
    void onImitatorModeChanged(uchar mode);
    void onObjectsModeChanged(uchar mode);
    void onFakeObjectsModeChanged(bool isEnabled);
    void onRadarPosition(RadarPosition pos);
    void onFrequencyIndex(int value);
    void onRadarSensitivity(int value);
    void onPolygonUsage(uchar mask);
    void onPolygonBasicParam(uchar id, uchar param, QVariant value);
    void onPolygonPointParam(uchar id, uchar param, double value);
    void onPolygonExtraParam(uchar id, uchar param, QVariant value);
    void onLanesTotalCount(int value);
    void onLanesFoundCount(int value);
    void onLanesState(int value);
    void onLanesConfigParam(uchar id, uchar param, QVariant value);
    void onLanesBoundsParam(uchar id, uchar param, QVariant value);
    void onCalibrationCommand(int command);
    void onCalibrationState(int state);
    void onCalibrationLastParam(uchar param, int value);
    void onCalibrationCurrParam(uchar param, int value);
    void onDebugVariableValue(uchar id, int value);
    void onFreeCommandValue(uchar id0, uchar id1, uchar id2, int value);
    void onServerCommandResult(int command, bool result, int error, QString comment);
    void onServerStateChanged(int state, QString ktnxUrl, QString portName);
    void onUsedProtocolChanged(int protocol);
    void onDataRecordingChanged(bool isRecording);

private:
    void add(const char *name, const QVariantList &args = QVariantList());
};
