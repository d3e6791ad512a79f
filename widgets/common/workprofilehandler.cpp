/*
 * Keeps the operator's work profiles as a JSON array plus the index of the current one, loads them
 * from and saves them to a JSON file, and broadcasts their settings as signals. load strips keys
 * holding NUL, rewrites each value into the kind profileKeys says it is read as, and records the
 * file either as unreadable, which save then refuses to overwrite, or as unusable, which save
 * first copies to a free .bak name. applyProfile emits one signal per setting from a copy of the
 * chosen profile, and each setter writes one value along a key path into the current profile
 * before emitting the matching signal. isValidId appends a default profile whenever the array is
 * empty, so every method that checks an id also makes sure there is a profile to read.
 */
#include "workprofilehandler.h"

#include "commitwholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QVector>

#include <cmath>
#include <limits>

namespace {

// The path is relative to the working directory, so which file is found depends on where the
// program starts.
constexpr char kFileName[] = "./.vexor17-road-app-gui_config.json";
constexpr char kBackupSuffix[] = ".bak";
constexpr char kServerUrl[] = "ws://127.0.0.1:7578/";
// Written into default profiles only; a profile without the key reads 0 in applyProfile, not this
// value.
constexpr int kDefaultRawObjectsGrowth = -25;
// The position presets are applied for the radar-position panel's copy tag only.
constexpr int kPositionPresetsCopyTag = 0;

// Keys of the file's root.
const QString kProfilesKey = QStringLiteral("profiles");
const QString kCurrentIdKey = QStringLiteral("current_id");

// Keys of a profile.
const QString kName = QStringLiteral("name");
const QString kConnection = QStringLiteral("connection");
const QString kRadarProtocol = QStringLiteral("radar_protocol");
const QString kProtocolForcing = QStringLiteral("protocol_forcing");
const QString kRadarServerUrl = QStringLiteral("radar_server_url");
const QString kView = QStringLiteral("view");
const QString kControls = QStringLiteral("controls");
const QString kVisible = QStringLiteral("visible");
const QString kCollapsed = QStringLiteral("collapsed");
const QString kTrafficScheme = QStringLiteral("traffic_scheme");
const QString kDrawVertical = QStringLiteral("draw_vertical");
const QString kKeepAspectRatio = QStringLiteral("keep_aspect_ratio");
const QString kShowSightLine = QStringLiteral("show_sightline");
const QString kShowLaneBoundaries = QStringLiteral("show_lane_boundaries");
const QString kShowCurrentTracks = QStringLiteral("show_current_tracks");
const QString kShowAverageTracks = QStringLiteral("show_average_tracks");
const QString kTracksDisplayMode = QStringLiteral("tracks_display_mode");
const QString kRawObjectsGrowth = QStringLiteral("raw_objects_growth");
const QString kShowPolygonStats = QStringLiteral("show_polygon_stats");
const QString kRoadConfig = QStringLiteral("road_config");
const QString kMonitoringSystem = QStringLiteral("monitoring_system");
const QString kShowLaneMarkings = QStringLiteral("show_lane_markings");
const QString kShowDistanceLines = QStringLiteral("show_distance_lines");
const QString kShowObjectDimensions = QStringLiteral("show_object_dimensions");
const QString kXoltConfig = QStringLiteral("xolt_config");
const QString kPaintObjects = QStringLiteral("paint_objects");
const QString kAutoChangeView = QStringLiteral("auto_change_view");
const QString kData = QStringLiteral("data");
const QString kAutoGetData = QStringLiteral("auto_get_data");
const QString kLaneBoundsData = QStringLiteral("lane_bounds_data");
const QString kPresets = QStringLiteral("presets");
const QString kPositionPresets = QStringLiteral("position_presets");
const QString kLimitationsPresets = QStringLiteral("limitations_presets");

// Whether control id is shown in the default profile; id 13 has no entry there.
bool isDefaultVisible(int id)
{
    switch (id) {
    case 2:
    case 10:
    case 11:
    case 12:
    case 14: return false;
    default: return true;
    }
}

// defaultView writes no entry for this control, so applying a default profile emits false for both
// its visible and its collapsed state.
constexpr int kControlWithoutDefault = 13;

// True when the profiles hold at least one profile object.
bool holdsUsableProfile(const QJsonObject &root)
{
    // A missing or non-array profiles value reads as an empty array, which holds nothing usable.
    const QJsonArray profiles = root.value(kProfilesKey).toArray();
    for (const QJsonValue &profile : profiles) {
        if (profile.isObject())
            return true;
    }
    return false;
}

// What the store reads at a key: a value of another kind reads as false, 0,
// an empty string, object or array.
enum class ValueKind { Bool, Int, String, Object, Array };

// One rule per key: children matter only for Object, and minimum and maximum only for Int; their
// defaults span the full int range, so jsonInt's result passes through unclamped.
struct KeyRule
{
    QString key;
    ValueKind kind;
    // For objects: the keys read inside, or none.
    QVector<KeyRule> children;
    // For ints: the range the value is read within.
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
};

KeyRule boolKey(const QString &key)
{
    return KeyRule{ key, ValueKind::Bool, {} };
}

QVector<KeyRule> numberedKeys(int count, ValueKind kind, const QVector<KeyRule> &children = {})
{
    QVector<KeyRule> keys;
    // Keys are the decimal indices: a count of 3 gives "0", "1" and "2", each with the same kind
    // and children.
    for (int i = 0; i < count; ++i)
        keys.append(KeyRule{ QString::number(i), kind, children });
    return keys;
}

// Every key of a profile that the store reads, with the kind it reads.
const QVector<KeyRule> &profileKeys()
{
    // Built once, on the first call, and shared by every later normalization.
    static const QVector<KeyRule> keys{
        { kName, ValueKind::String, {} },
        { kConnection,
          ValueKind::Object,
          { { kRadarProtocol, ValueKind::Int, {} },
            boolKey(kProtocolForcing),
            { kRadarServerUrl, ValueKind::String, {} } } },
        { kView,
          ValueKind::Object,
          { { kControls, ValueKind::Object,
              numberedKeys(WorkProfileHandler::kControlCount, ValueKind::Object,
                           { boolKey(kVisible), boolKey(kCollapsed) }) },
            { kTrafficScheme,
              ValueKind::Object,
              { boolKey(kDrawVertical),
                boolKey(kKeepAspectRatio),
                boolKey(kShowSightLine),
                boolKey(kShowLaneBoundaries),
                boolKey(kShowCurrentTracks),
                boolKey(kShowAverageTracks),
                { kTracksDisplayMode, ValueKind::Int, {} },
                { kRawObjectsGrowth,
                  ValueKind::Int,
                  {},
                  -WorkProfileHandler::kMaxRawObjectsGrowth,
                  WorkProfileHandler::kMaxRawObjectsGrowth },
                boolKey(kShowPolygonStats),
                { kRoadConfig, ValueKind::Object, {} } } },
            { kMonitoringSystem,
              ValueKind::Object,
              { boolKey(kShowLaneBoundaries),
                boolKey(kShowLaneMarkings),
                boolKey(kShowDistanceLines),
                boolKey(kShowObjectDimensions),
                boolKey(kShowCurrentTracks),
                boolKey(kShowAverageTracks),
                { kXoltConfig, ValueKind::Object, {} } } },
            boolKey(kPaintObjects),
            boolKey(kAutoChangeView) } },
        { kData,
          ValueKind::Object,
          { boolKey(kAutoGetData), { kLaneBoundsData, ValueKind::Object, {} } } },
        { kPresets,
          ValueKind::Object,
          { { kPositionPresets, ValueKind::Object, numberedKeys(1, ValueKind::Array) },
            { kLimitationsPresets, ValueKind::Object,
              numberedKeys(WorkProfileHandler::kLimitationsCopyTagCount, ValueKind::Array) } } },
    };
    return keys;
}

// Replaces every value that the store would read otherwise than it is written
// (a value of another kind, an int out of its range) by what the store reads;
// true when anything was replaced.
bool normalizeObject(QJsonObject &object, const QVector<KeyRule> &keys)
{
    bool changed = false;
    for (const KeyRule &rule : keys) {
        // Absent keys stay absent; applyProfile reads them as false, 0 or empty, just as it reads
        // a value of another kind.
        const auto found = object.constFind(rule.key);
        if (found == object.constEnd())
            continue;
        const QJsonValue value = found.value();
        QJsonValue read = value;
        switch (rule.kind) {
        // A non-bool value, such as the number 1, reads as false, so false is written in its
        // place.
        case ValueKind::Bool: read = value.toBool(); break;
        case ValueKind::Int:
            // Non-numeric, fractional or out-of-range numbers read 0 through jsonInt before the
            // rule's bounds apply, so a display mode of 2.5 becomes 0.
            read = qBound(rule.minimum, WorkProfileHandler::jsonInt(value), rule.maximum);
            break;
        case ValueKind::String: read = value.toString(); break;
        // A non-object becomes an empty object; an object is normalized by its child rules, and
        // one without rules, such as road_config, is kept whole.
        case ValueKind::Object: {
            QJsonObject inner = value.toObject();
            // The result is ignored here; comparing the rebuilt object with the old value below
            // detects the change.
            normalizeObject(inner, rule.children);
            read = inner;
            break;
        }
        case ValueKind::Array: read = value.toArray(); break;
        }
        // Only a replaced value is written back, so a file already in the read form reports no
        // change.
        if (read != value) {
            object.insert(rule.key, read);
            changed = true;
        }
    }
    return changed;
}

// Qt's JSON objects find a key by its place in their sorted order, which a
// key holding a NUL character upsets: a look-up may then miss any key of the
// object, and the profile would lose its settings. Such keys mean nothing to
// the store; they are left out, and true is set in dropped.
QJsonValue withoutNulKeys(const QJsonValue &value, bool *dropped)
{
    // Arrays are rebuilt element by element because objects nested in them can hold such keys too.
    if (value.isArray()) {
        QJsonArray array;
        const QJsonArray items = value.toArray();
        for (const QJsonValue &item : items)
            array.append(withoutNulKeys(item, dropped));
        return array;
    }
    if (!value.isObject())
        return value;
    const QJsonObject object = value.toObject();
    QJsonObject clean;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The key is dropped together with its whole value, nested objects included.
        if (it.key().contains(QChar(0))) {
            *dropped = true;
            continue;
        }
        clean.insert(it.key(), withoutNulKeys(it.value(), dropped));
    }
    return clean;
}

QString absolutePath(const QString &fileName)
{
    // Cleaned absolute paths make "./x.json" and "x.json" compare equal when both are taken from
    // the same working directory; symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

void setError(QString *errorString, const QString &text)
{
    // Callers may pass a null errorString when they do not want the reason.
    if (errorString)
        *errorString = text;
}

} // namespace

WorkProfileHandler::WorkProfileHandler(QObject *parent)
    : QObject(parent)
{ }

WorkProfileHandler::~WorkProfileHandler() = default;

QString WorkProfileHandler::defaultFileName()
{
    return QString::fromLatin1(kFileName);
}

QString WorkProfileHandler::defaultServerUrl()
{
    return QString::fromLatin1(kServerUrl);
}

int WorkProfileHandler::jsonInt(const QJsonValue &value)
{
    // Anything but a JSON number reads 0, as do non-finite, fractional and out-of-range numbers:
    // 3.0 gives 3, while 3.5 and 1e10 give 0.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return 0;
    return int(number);
}

void WorkProfileHandler::load(const QString &fileName)
{
    // Each load starts with neither record, so only the latest file read can block a save or cause
    // a backup.
    m_unusableFileName.clear();
    m_unreadableFileName.clear();
    m_unreadableReason.clear();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read (no permission, locked, a
        // folder) still holds the operator's profiles.
        const QFileInfo info(fileName);
        // A dangling symbolic link does not exist for QFileInfo but is still counted as present; a
        // truly absent file records nothing and leaves the profiles as they were.
        if (info.exists() || info.isSymLink()) {
            m_unreadableFileName = fileName;
            m_unreadableReason = file.errorString();
        }
        return;
    }
    const QByteArray content = file.readAll();
    // A read that fails part way is treated like an unopenable file, so save will not overwrite
    // it.
    if (file.error() != QFileDevice::NoError) {
        m_unreadableFileName = fileName;
        m_unreadableReason = file.errorString();
        return;
    }
    file.close();

    bool droppedKeys = false;
    // Invalid JSON, or a root that is not an object, yields an empty object here.
    const QJsonObject root =
            withoutNulKeys(QJsonDocument::fromJson(content).object(), &droppedKeys).toObject();
    // changesOnSave means that saving would write the file in a different form, so the original
    // must be copied first.
    bool changesOnSave = droppedKeys || !holdsUsableProfile(root);
    // An empty root leaves the profiles untouched and only marks the file for a backup before it
    // is overwritten.
    if (root.isEmpty()) {
        m_unusableFileName = fileName;
        return;
    }

    // Only these two keys are written back.
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        // Any other root key would vanish on the next save, so the original is worth a copy.
        if (it.key() != kProfilesKey && it.key() != kCurrentIdKey)
            changesOnSave = true;
    }

    // Values that read otherwise than they are written take the form they
    // are read in, so the saved file means what the program used.
    m_profiles = root.value(kProfilesKey).toArray();
    for (int i = 0; i < m_profiles.size(); ++i) {
        QJsonObject profile = m_profiles.at(i).toObject();
        const bool entryChanged = normalizeObject(profile, profileKeys());
        // A non-object entry becomes an empty object, which counts as a change even though
        // normalization finds nothing to do.
        if (entryChanged || !m_profiles.at(i).isObject()) {
            m_profiles.replace(i, profile);
            changesOnSave = true;
        }
    }

    const QJsonValue storedId = root.value(kCurrentIdKey);
    const int id = jsonInt(storedId);
    // isValidId may first append the default profile; an id outside the array falls back to 0.
    m_currentId = isValidId(id) ? id : 0;
    // A stored id that reads differently, such as the string "2", 1.5, or 7 with three profiles,
    // marks the file for rewriting; an absent id does not.
    if (!storedId.isUndefined() && (!storedId.isDouble() || storedId.toDouble() != m_currentId))
        changesOnSave = true;

    if (changesOnSave)
        m_unusableFileName = fileName;
}

int WorkProfileHandler::readRawObjectsGrowth(const QJsonValue &value)
{
    // A stored growth beyond kMaxRawObjectsGrowth reads as that bound, and a non-integer reads 0.
    return qBound(-kMaxRawObjectsGrowth, jsonInt(value), kMaxRawObjectsGrowth);
}

bool WorkProfileHandler::keepUnusableFile(const QString &fileName, QString *errorString) const
{
    // Only the file found unusable at load, compared by cleaned absolute path, is copied; saving
    // under another name needs no copy.
    if (m_unusableFileName.isEmpty() || absolutePath(m_unusableFileName) != absolutePath(fileName))
        return true;
    // A file deleted since load has nothing left to keep, so the record is dropped and the save
    // goes on.
    if (!QFileInfo::exists(fileName)) {
        m_unusableFileName.clear();
        return true;
    }

    QFile original(fileName);
    // Failing to read the original aborts the save and leaves the file as it is.
    if (!original.open(QIODevice::ReadOnly)) {
        setError(errorString,
                 tr("Cannot read %1 to keep a copy of it: %2")
                         .arg(fileName, original.errorString()));
        return false;
    }
    const QByteArray content = original.readAll();
    if (original.error() != QFileDevice::NoError) {
        setError(errorString,
                 tr("Cannot read %1 to keep a copy of it: %2")
                         .arg(fileName, original.errorString()));
        return false;
    }
    original.close();

    // Earlier copies are kept: this one takes the first free name of
    // "<file>.bak", "<file>.bak.1", "<file>.bak.2", ...
    QString backupName = fileName + QLatin1String(kBackupSuffix);
    // With x.json.bak and x.json.bak.1 already present, the copy goes to x.json.bak.2; a dangling
    // link also counts as taken.
    for (int n = 1; QFileInfo::exists(backupName) || QFileInfo(backupName).isSymLink(); ++n)
        backupName =
                fileName + QLatin1String(kBackupSuffix) + QLatin1Char('.') + QString::number(n);

    QFile backup(backupName);
    // NewOnly makes the open fail, rather than overwrite, if a file has taken the name since the
    // check.
    if (!backup.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setError(errorString,
                 tr("Cannot keep a copy of %1 as %2: %3")
                         .arg(fileName, backupName, backup.errorString()));
        return false;
    }
    // A short write or a failed flush removes the partial copy and aborts the save, so the
    // original is never overwritten without a full copy.
    if (backup.write(content) != content.size() || !backup.flush()) {
        setError(errorString,
                 tr("Cannot keep a copy of %1 as %2: %3")
                         .arg(fileName, backupName, backup.errorString()));
        backup.close();
        backup.remove();
        return false;
    }
    backup.close();
    // Cleared so that later saves after the same load make no further copies.
    m_unusableFileName.clear();
    return true;
}

bool WorkProfileHandler::save(const QString &fileName, QString *errorString) const
{
    // The profiles of a file that could not be read were never loaded:
    // writing would replace them.
    if (!m_unreadableFileName.isEmpty()
        && absolutePath(m_unreadableFileName) == absolutePath(fileName)) {
        setError(errorString,
                 tr("%1 could not be read when the program started (%2); it is "
                    "left as it is so that the profiles it holds are not lost.")
                         .arg(fileName, m_unreadableReason));
        return false;
    }
    // A failed backup leaves errorString as keepUnusableFile set it, and the file untouched.
    if (!keepUnusableFile(fileName, errorString))
        return false;

    QJsonObject root;
    // Only profiles and current_id are written; anything else the file held is gone after this
    // save.
    root.insert(kProfilesKey, m_profiles);
    // The id written is the one in use, which load and applyProfile keep within the array.
    root.insert(kCurrentIdKey, m_currentId);
    const QByteArray content = QJsonDocument(root).toJson(QJsonDocument::Indented);

    // With QSaveFile the existing file is replaced only on commit; a file that is not committed is
    // discarded.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(errorString,
                 tr("Cannot open %1 for writing: %2").arg(fileName, file.errorString()));
        return false;
    }
    QString reason;
    if (!commitWholeFile(file, content, &reason)) {
        setError(errorString, tr("Cannot write %1: %2").arg(fileName, reason));
        return false;
    }
    return true;
}

void WorkProfileHandler::applyProfile(int id)
{
    // A negative id reapplies the current profile.
    if (id < 0)
        id = m_currentId;
    // An unknown id falls back to profile 0, which isValidId guarantees exists.
    m_currentId = isValidId(id) ? id : 0;

    // Receivers may call setters while this runs: everything is read from this copy.
    const QJsonObject profile = m_profiles.at(m_currentId).toObject();

    // The settings signals come in a fixed order between applyingProfileStarted and
    // applyingProfileFinished.
    emit applyingProfileStarted(profile.value(kName).toString());

    const QJsonObject connection = profile.value(kConnection).toObject();
    emit protocolVersionChanged(jsonInt(connection.value(kRadarProtocol)));
    emit protocolForcingChanged(connection.value(kProtocolForcing).toBool());
    emit radarServerUrlChanged(connection.value(kRadarServerUrl).toString());

    const QJsonObject view = profile.value(kView).toObject();
    const QJsonObject controls = view.value(kControls).toObject();
    // Every control from 0 to kControlCount - 1 gets both signals; a missing entry gives false for
    // each.
    for (int control = 0; control < kControlCount; ++control) {
        const QJsonObject entry = controls.value(QString::number(control)).toObject();
        emit controlVisibleChanged(control, entry.value(kVisible).toBool());
        emit controlCollapsedChanged(control, entry.value(kCollapsed).toBool());
    }

    const QJsonObject scheme = view.value(kTrafficScheme).toObject();
    emit drawVerticalChanged(scheme.value(kDrawVertical).toBool());
    emit keepAspectRatioChanged(scheme.value(kKeepAspectRatio).toBool());
    emit showSightLineChanged(scheme.value(kShowSightLine).toBool());
    emit showLaneBoundsOnSchemeChanged(scheme.value(kShowLaneBoundaries).toBool());
    emit showCurrentTracksOnSchemeChanged(scheme.value(kShowCurrentTracks).toBool());
    emit showAverageTracksOnSchemeChanged(scheme.value(kShowAverageTracks).toBool());
    emit tracksDisplayModeChanged(jsonInt(scheme.value(kTracksDisplayMode)));
    // Clamped here as well because setRawObjectsGrowth stores values as given; an absent key gives
    // 0.
    emit rawObjectsGrowthChanged(readRawObjectsGrowth(scheme.value(kRawObjectsGrowth)));
    emit showPolygonStatsChanged(scheme.value(kShowPolygonStats).toBool());
    // A missing road configuration is sent as an empty object.
    emit roadConfigChanged(scheme.value(kRoadConfig).toObject());

    const QJsonObject monitoring = view.value(kMonitoringSystem).toObject();
    emit showLaneBoundsOnVideoChanged(monitoring.value(kShowLaneBoundaries).toBool());
    emit showLaneLinesOnVideoChanged(monitoring.value(kShowLaneMarkings).toBool());
    emit showDistLinesOnVideoChanged(monitoring.value(kShowDistanceLines).toBool());
    emit showObjectDimensionsOnVideoChanged(monitoring.value(kShowObjectDimensions).toBool());
    emit showCurrentTracksOnVideoChanged(monitoring.value(kShowCurrentTracks).toBool());
    emit showAverageTracksOnVideoChanged(monitoring.value(kShowAverageTracks).toBool());
    emit xoltConfigChanged(monitoring.value(kXoltConfig).toObject());

    emit paintObjectsChanged(view.value(kPaintObjects).toBool());
    emit autoChangeViewChanged(view.value(kAutoChangeView).toBool());

    const QJsonObject data = profile.value(kData).toObject();
    emit autoGetDataChanged(data.value(kAutoGetData).toBool());
    emit lanesBoundsChanged(data.value(kLaneBoundsData).toObject());

    const QJsonObject presets = profile.value(kPresets).toObject();
    const QJsonObject positionPresets = presets.value(kPositionPresets).toObject();
    emit positionPresetsChanged(
            positionPresets.value(QString::number(kPositionPresetsCopyTag)).toArray(),
            kPositionPresetsCopyTag);
    const QJsonObject limitationsPresets = presets.value(kLimitationsPresets).toObject();
    // Limitations presets are sent for every copy tag, and a missing tag is sent as an empty
    // array.
    for (int tag = 0; tag < kLimitationsCopyTagCount; ++tag)
        emit limitationsPresetsChanged(limitationsPresets.value(QString::number(tag)).toArray(),
                                       tag);

    emit applyingProfileFinished();
}

int WorkProfileHandler::currentId() const
{
    return m_currentId;
}

bool WorkProfileHandler::isValidId(int id)
{
    // Seeds the default profile lazily: any caller that validates an id may grow an empty array to
    // one entry.
    if (m_profiles.isEmpty())
        m_profiles.append(defaultProfile());
    return id >= 0 && id < m_profiles.size();
}

QStringList WorkProfileHandler::profileNames() const
{
    QStringList names;
    names.reserve(m_profiles.size());
    // A non-object entry, or one without a name, yields an empty string, which keeps the names
    // aligned with the ids.
    for (const QJsonValue &profile : m_profiles)
        names.append(profile.toObject().value(kName).toString());
    return names;
}

QJsonObject WorkProfileHandler::profile(int id) const
{
    // Unlike isValidId, this never adds a profile; an out-of-range id returns an empty object.
    if (id < 0 || id >= m_profiles.size())
        return QJsonObject();
    return m_profiles.at(id).toObject();
}

QJsonArray WorkProfileHandler::profiles() const
{
    return m_profiles;
}

int WorkProfileHandler::appendProfile(int sourceId)
{
    QJsonObject copy;
    // With an empty array, isValidId seeds the default first, so even a copy made from an invalid
    // id lands at index 1.
    if (isValidId(sourceId)) {
        copy = m_profiles.at(sourceId).toObject();
        // For example, "Default profile" becomes "Default profile (copy)" in the untranslated
        // text.
        copy.insert(kName, copy.value(kName).toString() + tr(" (copy)"));
    } else {
        copy = defaultProfile();
    }
    m_profiles.append(copy);
    // Returns the index of the new profile, which is the last one.
    return m_profiles.size() - 1;
}

void WorkProfileHandler::removeProfile(int id)
{
    // The current profile is never removed by this call.
    if (!isValidId(id) || id == m_currentId)
        return;
    // Removing a lower index shifts the current profile down: current 3 with profile 1 removed
    // becomes 2.
    if (id < m_currentId)
        --m_currentId;
    m_profiles.removeAt(id);
}

void WorkProfileHandler::renameProfile(int id, const QString &name)
{
    if (!isValidId(id))
        return;
    // QJsonArray hands out copies, so the profile is changed as a copy and put back.
    QJsonObject renamed = m_profiles.at(id).toObject();
    renamed.insert(kName, name);
    m_profiles.replace(id, renamed);
}

QJsonObject WorkProfileHandler::defaultProfile() const
{
    QJsonObject profile;
    profile.insert(kName, tr("Default profile"));
    profile.insert(kConnection, defaultConnection());
    profile.insert(kView, defaultView());
    profile.insert(kData, defaultData());
    // Defaults leave out show_polygon_stats, lane_bounds_data and every preset, which then read as
    // false, an empty object and empty arrays.
    profile.insert(kPresets, QJsonObject());
    return profile;
}

QJsonObject WorkProfileHandler::defaultConnection() const
{
    QJsonObject connection;
    connection.insert(kRadarProtocol, 0);
    connection.insert(kProtocolForcing, true);
    connection.insert(kRadarServerUrl, defaultServerUrl());
    return connection;
}

QJsonObject WorkProfileHandler::defaultView() const
{
    QJsonObject controls;
    for (int id = 0; id < kControlCount; ++id) {
        if (id == kControlWithoutDefault)
            continue;
        QJsonObject entry;
        entry.insert(kVisible, isDefaultVisible(id));
        entry.insert(kCollapsed, false);
        controls.insert(QString::number(id), entry);
    }

    QJsonObject scheme;
    scheme.insert(kDrawVertical, true);
    scheme.insert(kKeepAspectRatio, true);
    scheme.insert(kShowSightLine, true);
    scheme.insert(kShowLaneBoundaries, false);
    scheme.insert(kShowCurrentTracks, true);
    scheme.insert(kShowAverageTracks, false);
    scheme.insert(kTracksDisplayMode, 0);
    scheme.insert(kRawObjectsGrowth, kDefaultRawObjectsGrowth);
    scheme.insert(kRoadConfig, QJsonObject());

    QJsonObject monitoring;
    monitoring.insert(kShowLaneBoundaries, false);
    monitoring.insert(kShowLaneMarkings, true);
    monitoring.insert(kShowDistanceLines, false);
    monitoring.insert(kShowObjectDimensions, false);
    monitoring.insert(kShowCurrentTracks, true);
    monitoring.insert(kShowAverageTracks, false);
    monitoring.insert(kXoltConfig, QJsonObject());

    QJsonObject view;
    view.insert(kControls, controls);
    view.insert(kTrafficScheme, scheme);
    view.insert(kMonitoringSystem, monitoring);
    view.insert(kPaintObjects, true);
    view.insert(kAutoChangeView, true);
    return view;
}

QJsonObject WorkProfileHandler::defaultData() const
{
    QJsonObject data;
    data.insert(kAutoGetData, true);
    return data;
}

QJsonObject WorkProfileHandler::setValueAtPath(const QJsonObject &object, const QStringList &path,
                                               const QJsonValue &value) const
{
    // An empty path changes nothing.
    if (path.isEmpty())
        return object;
    const QString &key = path.first();
    QJsonObject result = object;
    if (path.size() == 1)
        result.insert(key, value);
    else
        result.insert(key, setValueAtPath(object.value(key).toObject(), path.mid(1), value));
    return result;
}

void WorkProfileHandler::modifyCurrentProfile(const QStringList &path, const QJsonValue &value)
{
    // Makes sure a profile exists; if m_currentId is out of range, nothing is stored.
    if (!isValidId(m_currentId))
        return;
    m_profiles.replace(m_currentId,
                       setValueAtPath(m_profiles.at(m_currentId).toObject(), path, value));
}

void WorkProfileHandler::setProtocolVersion(int value)
{
    // Every setter stores before it emits, so receivers that read profile() during the signal see
    // the new value; values are stored as given, without the normalization that load applies.
    modifyCurrentProfile({ kConnection, kRadarProtocol }, value);
    emit protocolVersionChanged(value);
}

void WorkProfileHandler::setProtocolForcing(bool value)
{
    modifyCurrentProfile({ kConnection, kProtocolForcing }, value);
    emit protocolForcingChanged(value);
}

void WorkProfileHandler::setRadarServerUrl(const QString &url)
{
    modifyCurrentProfile({ kConnection, kRadarServerUrl }, url);
    emit radarServerUrlChanged(url);
}

void WorkProfileHandler::setControlVisible(int id, bool value)
{
    modifyCurrentProfile({ kView, kControls, QString::number(id), kVisible }, value);
    emit controlVisibleChanged(id, value);
}

void WorkProfileHandler::setControlCollapsed(int id, bool value)
{
    modifyCurrentProfile({ kView, kControls, QString::number(id), kCollapsed }, value);
    emit controlCollapsedChanged(id, value);
}

void WorkProfileHandler::setDrawVertical(bool value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kDrawVertical }, value);
    emit drawVerticalChanged(value);
}

void WorkProfileHandler::setKeepAspectRatio(bool value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kKeepAspectRatio }, value);
    emit keepAspectRatioChanged(value);
}

void WorkProfileHandler::setShowSightLine(bool value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kShowSightLine }, value);
    emit showSightLineChanged(value);
}

void WorkProfileHandler::setShowLaneBoundsOnScheme(bool value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kShowLaneBoundaries }, value);
    emit showLaneBoundsOnSchemeChanged(value);
}

void WorkProfileHandler::setShowCurrentTracksOnScheme(bool value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kShowCurrentTracks }, value);
    emit showCurrentTracksOnSchemeChanged(value);
}

void WorkProfileHandler::setShowAverageTracksOnScheme(bool value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kShowAverageTracks }, value);
    emit showAverageTracksOnSchemeChanged(value);
}

void WorkProfileHandler::setTracksDisplayMode(int value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kTracksDisplayMode }, value);
    emit tracksDisplayModeChanged(value);
}

void WorkProfileHandler::setRawObjectsGrowth(int value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kRawObjectsGrowth }, value);
    emit rawObjectsGrowthChanged(value);
}

void WorkProfileHandler::setShowPolygonStats(bool value)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kShowPolygonStats }, value);
    emit showPolygonStatsChanged(value);
}

void WorkProfileHandler::setRoadConfig(const QJsonObject &config)
{
    modifyCurrentProfile({ kView, kTrafficScheme, kRoadConfig }, config);
    emit roadConfigChanged(config);
}

void WorkProfileHandler::setShowLaneBoundsOnVideo(bool value)
{
    modifyCurrentProfile({ kView, kMonitoringSystem, kShowLaneBoundaries }, value);
    emit showLaneBoundsOnVideoChanged(value);
}

void WorkProfileHandler::setShowLaneLinesOnVideo(bool value)
{
    modifyCurrentProfile({ kView, kMonitoringSystem, kShowLaneMarkings }, value);
    emit showLaneLinesOnVideoChanged(value);
}

void WorkProfileHandler::setShowDistLinesOnVideo(bool value)
{
    modifyCurrentProfile({ kView, kMonitoringSystem, kShowDistanceLines }, value);
    emit showDistLinesOnVideoChanged(value);
}

void WorkProfileHandler::setShowObjectDimensionsOnVideo(bool value)
{
    modifyCurrentProfile({ kView, kMonitoringSystem, kShowObjectDimensions }, value);
    emit showObjectDimensionsOnVideoChanged(value);
}

void WorkProfileHandler::setShowCurrentTracksOnVideo(bool value)
{
    modifyCurrentProfile({ kView, kMonitoringSystem, kShowCurrentTracks }, value);
    emit showCurrentTracksOnVideoChanged(value);
}

void WorkProfileHandler::setShowAverageTracksOnVideo(bool value)
{
    modifyCurrentProfile({ kView, kMonitoringSystem, kShowAverageTracks }, value);
    emit showAverageTracksOnVideoChanged(value);
}

void WorkProfileHandler::setXoltConfig(const QJsonObject &config)
{
    modifyCurrentProfile({ kView, kMonitoringSystem, kXoltConfig }, config);
    emit xoltConfigChanged(config);
}

void WorkProfileHandler::setPaintObjects(bool value)
{
    modifyCurrentProfile({ kView, kPaintObjects }, value);
    emit paintObjectsChanged(value);
}

void WorkProfileHandler::setAutoChangeView(bool value)
{
    modifyCurrentProfile({ kView, kAutoChangeView }, value);
    emit autoChangeViewChanged(value);
}

void WorkProfileHandler::setAutoGetData(bool value)
{
    modifyCurrentProfile({ kData, kAutoGetData }, value);
    emit autoGetDataChanged(value);
}

void WorkProfileHandler::setLanesBounds(const QJsonObject &bounds)
{
    modifyCurrentProfile({ kData, kLaneBoundsData }, bounds);
    emit lanesBoundsChanged(bounds);
}

void WorkProfileHandler::setPositionPresets(const QJsonArray &presets, int copyTag)
{
    // The copy tag becomes the key under position_presets.
    modifyCurrentProfile({ kPresets, kPositionPresets, QString::number(copyTag) }, presets);
    emit positionPresetsChanged(presets, copyTag);
}

void WorkProfileHandler::setLimitationsPresets(const QJsonArray &presets, int copyTag)
{
    // Limitations presets are kept per copy tag in the same way.
    modifyCurrentProfile({ kPresets, kLimitationsPresets, QString::number(copyTag) }, presets);
    emit limitationsPresetsChanged(presets, copyTag);
}
