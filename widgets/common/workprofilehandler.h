#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

// The work-profile store: holds the operator's work profiles in memory, knows the current one,
// applies a profile by emitting one change signal per setting in a fixed order (framed by
// applyingProfileStarted and applyingProfileFinished), and stores every change made through
// its setter slots in the current profile before re-emitting it. The store itself never acts
// on a setting. The main window wires every control to a setter and every change signal back
// to the controls and panels, loads the file at start-up and saves it on close.
//
// The file is UTF-8, indented JSON: {"current_id": <index>, "profiles": [<profile>, ...]}.
class WorkProfileHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WorkProfileHandler)

public:
    // Ids of the controls kept under "view"/"controls", 0 to 14.
    static constexpr int kControlCount = 15;
    // Copy tags of the polygon panels' limitations presets, 0 to 8.
    static constexpr int kLimitationsCopyTagCount = 9;
    // "raw_objects_growth" is read within -kMaxRawObjectsGrowth..kMaxRawObjectsGrowth, the
    // growth rates the main window offers (the sign says whether it is on).
    static constexpr int kMaxRawObjectsGrowth = 100;

    explicit WorkProfileHandler(QObject *parent = nullptr);
    ~WorkProfileHandler() override;

    // The work-profile file in the working directory: "./.vexor17-road-app-gui_config.json".
    static QString defaultFileName();
    // The radar server address of the default profile.
    static QString defaultServerUrl();

    // Reads the profiles and the current index from the file. A missing or unreadable file,
    // text that is not JSON, a root that is not an object or an empty root leaves the store
    // as it is. A file that exists but cannot be read is never overwritten (see save). A file
    // that holds no usable profile, or one that a save would change in meaning (a value of
    // another kind or out of its range, a root key other than "profiles" and "current_id",
    // a "current_id" that is no valid index), is kept aside by the next save. Values that
    // read otherwise than they are written are stored in the form they are read in.
    void load(const QString &fileName);

    // Writes the whole file atomically: a failed or interrupted save leaves the old file whole.
    // When the last load found the same file unusable, it is first copied, once, to the first
    // free name of "<file>.bak", "<file>.bak.1", "<file>.bak.2", ...; if that copy fails the
    // file is not overwritten. A file that the last load could not read is not written at all.
    // Returns false when nothing was written; errorString (if given) then says why.
    bool save(const QString &fileName, QString *errorString = nullptr) const;

    // Makes profile id current (a negative id means the current one, an invalid id profile 0)
    // and emits every setting of a copy of it, in the fixed order. Nothing is saved.
    void applyProfile(int id);

    int currentId() const;
    // True when 0 <= id < number of profiles; an empty store first gets the default profile.
    bool isValidId(int id);
    // The "name" of every profile, in order.
    QStringList profileNames() const;
    // Profile id as an object (empty when id is out of range or the entry is no object).
    QJsonObject profile(int id) const;
    // All profiles, in file order.
    QJsonArray profiles() const;

    // Appends a copy of profile sourceId named "<name> (copy)", or the default profile when
    // sourceId is not valid; returns the new index. The current index does not change.
    int appendProfile(int sourceId);
    // Removes profile id unless it is the current one; the current index keeps its profile.
    void removeProfile(int id);
    // Sets the name of profile id; emits nothing.
    void renameProfile(int id, const QString &name);

    QJsonObject defaultProfile() const;
    QJsonObject defaultConnection() const;
    QJsonObject defaultView() const;
    QJsonObject defaultData() const;

    // A copy of object with value written at the key path; missing intermediate objects are
    // created and intermediate values that are no objects replaced. An empty path returns
    // object unchanged.
    QJsonObject setValueAtPath(const QJsonObject &object, const QStringList &path,
                               const QJsonValue &value) const;
    // Writes value at the key path of the current profile.
    void modifyCurrentProfile(const QStringList &path, const QJsonValue &value);

    // The number a JSON value holds when it is a whole number in the int range, else 0.
    static int jsonInt(const QJsonValue &value);
    // The stored "raw_objects_growth" as it is read: jsonInt kept within
    // -kMaxRawObjectsGrowth..kMaxRawObjectsGrowth.
    static int readRawObjectsGrowth(const QJsonValue &value);

public slots:
    void setProtocolVersion(int value);
    void setProtocolForcing(bool value);
    void setRadarServerUrl(const QString &url);
    void setControlVisible(int id, bool value);
    void setControlCollapsed(int id, bool value);
    void setDrawVertical(bool value);
    void setKeepAspectRatio(bool value);
    void setShowSightLine(bool value);
    void setShowLaneBoundsOnScheme(bool value);
    void setShowCurrentTracksOnScheme(bool value);
    void setShowAverageTracksOnScheme(bool value);
    void setTracksDisplayMode(int value);
    void setRawObjectsGrowth(int value);
    void setShowPolygonStats(bool value);
    void setRoadConfig(const QJsonObject &config);
    void setShowLaneBoundsOnVideo(bool value);
    void setShowLaneLinesOnVideo(bool value);
    void setShowDistLinesOnVideo(bool value);
    void setShowObjectDimensionsOnVideo(bool value);
    void setShowCurrentTracksOnVideo(bool value);
    void setShowAverageTracksOnVideo(bool value);
    void setXoltConfig(const QJsonObject &config);
    void setPaintObjects(bool value);
    void setAutoChangeView(bool value);
    void setAutoGetData(bool value);
    void setLanesBounds(const QJsonObject &bounds);
    void setPositionPresets(const QJsonArray &presets, int copyTag);
    void setLimitationsPresets(const QJsonArray &presets, int copyTag);

signals:
    void applyingProfileStarted(const QString &name);
    void protocolVersionChanged(int value);
    void protocolForcingChanged(bool value);
    void radarServerUrlChanged(const QString &url);
    void controlVisibleChanged(int id, bool value);
    void controlCollapsedChanged(int id, bool value);
    void drawVerticalChanged(bool value);
    void keepAspectRatioChanged(bool value);
    void showSightLineChanged(bool value);
    void showLaneBoundsOnSchemeChanged(bool value);
    void showCurrentTracksOnSchemeChanged(bool value);
    void showAverageTracksOnSchemeChanged(bool value);
    void tracksDisplayModeChanged(int value);
    void rawObjectsGrowthChanged(int value);
    void showPolygonStatsChanged(bool value);
    void roadConfigChanged(const QJsonObject &config);
    void showLaneBoundsOnVideoChanged(bool value);
    void showLaneLinesOnVideoChanged(bool value);
    void showDistLinesOnVideoChanged(bool value);
    void showObjectDimensionsOnVideoChanged(bool value);
    void showCurrentTracksOnVideoChanged(bool value);
    void showAverageTracksOnVideoChanged(bool value);
    void xoltConfigChanged(const QJsonObject &config);
    void paintObjectsChanged(bool value);
    void autoChangeViewChanged(bool value);
    void autoGetDataChanged(bool value);
    void lanesBoundsChanged(const QJsonObject &bounds);
    void positionPresetsChanged(const QJsonArray &presets, int copyTag);
    void limitationsPresetsChanged(const QJsonArray &presets, int copyTag);
    void applyingProfileFinished();

private:
    // Copies the file aside to the next free backup name when the last load found it unusable.
    bool keepUnusableFile(const QString &fileName, QString *errorString) const;

    QJsonArray m_profiles;
    int m_currentId = 0;
    // The file that the last load found unusable, until it has been copied aside.
    mutable QString m_unusableFileName;
    // The file that the last load found but could not read, and why.
    QString m_unreadableFileName;
    QString m_unreadableReason;
};
