/*
 * Tests WorkProfileHandler, a store of JSON profiles with a current id, loaded from and saved to a
 * file, applied by emitting one signal per setting, changed through setters and edited as a list.
 * init makes a fresh temporary directory the current one and cleanup restores the old one, so
 * relative names such as defaultFileName() land in a directory of their own for each case.
 * SignalRecorder connects to every signal WorkProfileHandler declares and logs each emission as
 * text, so whole apply sequences compare as string lists. The load and save cases expect a file
 * the store cannot read as it is to be copied aside under the next free ".bak" name before it is
 * first saved over, and a path that cannot be read to be left unwritten.
 */
#include "connectwarnings.h"
#include "filesizelimit.h"
#include "workprofilehandler.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appended to the profile file's name to give the name of its kept-aside copy.
const QString kBackupSuffix = QStringLiteral(".bak");

// Records every signal of a store, in order, as text such as "controlVisibleChanged(13,false)".
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    // Only methods from methodOffset() on are walked, so QObject's own signals are left out and
    // just those declared by WorkProfileHandler are recorded.
    explicit SignalRecorder(WorkProfileHandler *handler)
        : QObject(nullptr)
    {
        const QMetaObject &meta = WorkProfileHandler::staticMetaObject;
        const QMetaObject &own = *metaObject();
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod signal = meta.method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            QByteArray slotSignature = "record";
            // The signal's name is cut off and its parameter list kept:
            // "controlVisibleChanged(int,bool)" loses its 21-letter name and becomes
            // "record(int,bool)".
            slotSignature += signal.methodSignature().mid(signal.name().size());
            const int slotIndex = own.indexOfSlot(slotSignature.constData());
            // A signal whose parameter list has no record overload fails the test here, so a new
            // kind of signal cannot go unlogged.
            QVERIFY2(slotIndex >= 0, slotSignature.constData());
            QVERIFY(connect(handler, signal, this, own.method(slotIndex)));
        }
    }

    // Holds one entry per emission, in emission order, each formatted as name(arguments).
    QStringList events;

public slots:
    // One overload exists for each parameter list the signals use; the bare one logs as "name()".
    void record() { add(QString()); }
    void record(bool value) { add(boolText(value)); }
    void record(int value) { add(QString::number(value)); }
    // Strings are quoted but not escaped, so an empty name logs as "\"\"".
    void record(const QString &value) { add(QLatin1Char('"') + value + QLatin1Char('"')); }
    void record(int id, bool value)
    {
        add(QString::number(id) + QLatin1Char(',') + boolText(value));
    }
    void record(const QJsonObject &value) { add(json(value)); }
    // The array is written as compact JSON before its tag, so an empty array with tag 3 logs as
    // "[],3".
    void record(const QJsonArray &value, int tag)
    {
        add(QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact))
            + QLatin1Char(',') + QString::number(tag));
    }

private:
    static QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    static QString json(const QJsonObject &value)
    {
        return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    }
    void add(const QString &arguments)
    {
        // sender() and senderSignalIndex() are only meaningful inside a slot called by a signal,
        // which is how every record overload reaches this.
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        events << QString::fromLatin1(signal.name()) + QLatin1Char('(') + arguments
                        + QLatin1Char(')');
    }
};

// Gives an empty object when the text is not a JSON object.
QJsonObject parseObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// WriteOnly truncates an existing file; the result is true only if the file opened and every byte
// was written.
bool writeFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file that saving the default profile alone writes.
const char kDefaultFile[] = R"({
    "current_id": 0,
    "profiles": [
        {
            "connection": {
                "protocol_forcing": true,
                "radar_protocol": 0,
                "radar_server_url": )"
                            "\"ws://127.0.0.1:7578/\""
                            R"(
            },
            "data": {
                "auto_get_data": true
            },
            "name": "Default profile",
            "presets": {
            },
            "view": {
                "auto_change_view": true,
                "controls": {
                    "0": {
                        "collapsed": false,
                        "visible": true
                    },
                    "1": {
                        "collapsed": false,
                        "visible": true
                    },
                    "10": {
                        "collapsed": false,
                        "visible": false
                    },
                    "11": {
                        "collapsed": false,
                        "visible": false
                    },
                    "12": {
                        "collapsed": false,
                        "visible": false
                    },
                    "14": {
                        "collapsed": false,
                        "visible": false
                    },
                    "2": {
                        "collapsed": false,
                        "visible": false
                    },
                    "3": {
                        "collapsed": false,
                        "visible": true
                    },
                    "4": {
                        "collapsed": false,
                        "visible": true
                    },
                    "5": {
                        "collapsed": false,
                        "visible": true
                    },
                    "6": {
                        "collapsed": false,
                        "visible": true
                    },
                    "7": {
                        "collapsed": false,
                        "visible": true
                    },
                    "8": {
                        "collapsed": false,
                        "visible": true
                    },
                    "9": {
                        "collapsed": false,
                        "visible": true
                    }
                },
                "monitoring_system": {
                    "show_average_tracks": false,
                    "show_current_tracks": true,
                    "show_distance_lines": false,
                    "show_lane_boundaries": false,
                    "show_lane_markings": true,
                    "show_object_dimensions": false,
                    "xolt_config": {
                    }
                },
                "paint_objects": true,
                "traffic_scheme": {
                    "draw_vertical": true,
                    "keep_aspect_ratio": true,
                    "raw_objects_growth": -25,
                    "road_config": {
                    },
                    "show_average_tracks": false,
                    "show_current_tracks": true,
                    "show_lane_boundaries": false,
                    "show_sightline": true,
                    "tracks_display_mode": 0
                }
            }
        }
    ]
}
)";

// Three profiles with current_id 2; A sets protocol 1 and C turns paint_objects off, which lets
// the apply and removal cases tell the profiles apart.
const char kThreeProfiles[] = R"({"current_id": 2, "profiles": [
    {"name": "A", "connection": {"radar_protocol": 1}},
    {"name": "B"},
    {"name": "C", "view": {"paint_objects": false}}
]})";

} // namespace

class TestWorkProfileHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void load_data();
    void load();
    void loadKeepsStoreOnUnreadableFile();
    void backupIsMadeOnce();
    void failedBackupKeepsTheFile();
    void backupTakesNextFreeName_data();
    void backupTakesNextFreeName();
    void unreadableFileIsNeverOverwritten_data();
    void unreadableFileIsNeverOverwritten();
    void partlyBrokenFileIsKeptAside_data();
    void partlyBrokenFileIsKeptAside();
    void storedGrowthIsReadWithinRange_data();
    void storedGrowthIsReadWithinRange();
    void saveFailureIsReported_data();
    void saveFailureIsReported();
    void refusedWriteKeepsTheOldFile_data();
    void refusedWriteKeepsTheOldFile();
    void saveWritesTheDefaultFile();
    void saveAndLoadRoundTrip();
    void savedRootHoldsExactlyTwoKeys();

    void applyOrderOfDefaultProfile();
    void applyNegativeAndInvalidIds();
    void applyProfileWithoutPresetsOrObject();
    void applyReadsFromItsCopy();
    void applySavesNothing();

    void setters_data();
    void setters();
    void setterDoesNotCompare();
    void setControlVisibleCreatesPath();
    void setValueAtPath_data();
    void setValueAtPath();
    void jsonInt_data();
    void jsonInt();

    void isValidIdOnEmptyStore();
    void appendProfile();
    void removeProfile_data();
    void removeProfile();
    void renameProfile();

private:
    // Made in init and deleted in cleanup, which removes the directory with everything the case
    // wrote.
    QTemporaryDir *m_dir = nullptr;
    QString m_oldCurrent;
};

void TestWorkProfileHandler::initTestCase()
{
    ConnectWarnings::install();
}

void TestWorkProfileHandler::init()
{
    // The old current directory is saved so cleanup can restore it before the temporary directory
    // is removed.
    m_oldCurrent = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestWorkProfileHandler::cleanup()
{
    // The current directory is restored first, so the directory being removed is no longer the
    // current one.
    QDir::setCurrent(m_oldCurrent);
    delete m_dir;
    m_dir = nullptr;
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestWorkProfileHandler::load_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("profileCount");
    QTest::addColumn<int>("currentId");
    // keptAside says whether the first save is expected to copy the original bytes aside.
    QTest::addColumn<bool>("keptAside");

    const QByteArray three = "[{\"name\": \"A\"}, {\"name\": \"B\"}, {\"name\": \"C\"}]";
    // Splices the given text in raw as current_id, so withCurrent("1.5") gives a root holding the
    // three profiles and "current_id": 1.5.
    auto withCurrent = [&three](const char *currentId) {
        return QByteArray("{\"profiles\": ") + three + ", \"current_id\": " + currentId + '}';
    };

    QTest::newRow("missing file") << false << QByteArray() << 0 << 0 << false;
    // An existing empty file counts as unreadable content and is kept aside, while a missing file
    // is not.
    QTest::newRow("empty") << true << QByteArray() << 0 << 0 << true;
    QTest::newRow("not JSON") << true << QByteArray("{\"profiles\": [") << 0 << 0 << true;
    QTest::newRow("an array") << true << three << 0 << 0 << true;
    QTest::newRow("{}") << true << QByteArray("{}") << 0 << 0 << true;
    // The file lists no profiles, yet the store holds one after load, and the out-of-range
    // current_id 3 reads as 0.
    QTest::newRow("empty profiles")
            << true << QByteArray("{\"profiles\": [], \"current_id\": 3}") << 1 << 0 << true;
    QTest::newRow("profiles not an array")
            << true << QByteArray("{\"profiles\": {\"name\": \"A\"}}") << 1 << 0 << true;
    // Entries that are not objects still count as profiles, so current_id 1 stays valid here.
    QTest::newRow("no profile object")
            << true << QByteArray("{\"profiles\": [1, \"x\"], \"current_id\": 1}") << 2 << 1
            << true;
    QTest::newRow("current_id 2") << true << withCurrent("2") << 3 << 2 << false;
    // Any current_id that is not a whole number within the profile range reads as 0 and makes the
    // file be kept aside.
    QTest::newRow("current_id 1.5") << true << withCurrent("1.5") << 3 << 0 << true;
    QTest::newRow("current_id 5") << true << withCurrent("5") << 3 << 0 << true;
    QTest::newRow("current_id \"1\"") << true << withCurrent("\"1\"") << 3 << 0 << true;
    QTest::newRow("current_id -1") << true << withCurrent("-1") << 3 << 0 << true;
    QTest::newRow("current_id 1e30") << true << withCurrent("1e30") << 3 << 0 << true;
    // Keys holding a NUL character upset the look-ups of their object.
    static const char nulKeys[] = "{\"profiles\": [{\"name\": \"A\", \"vi\0\0pres\": 1, "
                                  "\"vi\0\0ppppppppppppppppppppp\0ew\": {\"a\": 1}, "
                                  "\"view\": {\"paint_objects\": true}}], \"current_id\": 0}";
    // The explicit length of sizeof minus one keeps the embedded NUL bytes, which QByteArray(const
    // char *) would stop at, and drops only the terminator.
    QTest::newRow("keys with NUL")
            << true << QByteArray(nulKeys, sizeof nulKeys - 1) << 1 << 0 << true;
    // A missing current_id reads as 0 without the file being kept aside.
    QTest::newRow("current_id missing")
            << true << QByteArray("{\"profiles\": ") + three + '}' << 3 << 0 << false;
}

void TestWorkProfileHandler::load()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(int, profileCount);
    QFETCH(int, currentId);
    QFETCH(bool, keptAside);

    // The name is relative, so it resolves inside this case's temporary directory.
    const QString fileName = WorkProfileHandler::defaultFileName();
    QCOMPARE(fileName, QStringLiteral("./.vexor17-road-app-gui_config.json"));
    if (exists)
        QVERIFY(writeFile(fileName, content));

    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    QCOMPARE(handler.profileNames().size(), profileCount);
    QCOMPARE(handler.currentId(), currentId);

    // The first apply of an empty store creates the default profile.
    handler.applyProfile(handler.currentId());
    // An empty store gets a single profile from this first apply: a row with 0 profiles then holds
    // 1, and the current id does not move.
    QCOMPARE(handler.profileNames().size(), qMax(profileCount, 1));
    QCOMPARE(handler.currentId(), currentId);

    QString error;
    QVERIFY2(handler.save(fileName, &error), qPrintable(error));
    QCOMPARE(QFile::exists(fileName + kBackupSuffix), keptAside);
    if (keptAside)
        QCOMPARE(readFile(fileName + kBackupSuffix), content);

    WorkProfileHandler reloaded(nullptr);
    reloaded.load(fileName);
    // A reload of what was saved must give the same profiles and current id as the store that
    // saved it.
    QCOMPARE(reloaded.profiles(), handler.profiles());
    QCOMPARE(reloaded.currentId(), currentId);
    // Every key of the profiles is found again.
    for (const QJsonValue &profile : reloaded.profiles()) {
        const QJsonObject object = profile.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            QVERIFY2(object.contains(it.key()), qPrintable(it.key()));
    }
}

void TestWorkProfileHandler::loadKeepsStoreOnUnreadableFile()
{
    WorkProfileHandler handler(nullptr);
    // The empty store first gets the default profile, then its copy and a second default.
    handler.appendProfile(-1);
    handler.appendProfile(0);
    const QStringList names = handler.profileNames();
    // One default profile, its copy and a second default make three names.
    QCOMPARE(names.size(), 3);

    // A directory of that name cannot be read as a file.
    QVERIFY(QDir().mkdir(QStringLiteral("folder.json")));
    handler.load(QStringLiteral("folder.json"));
    handler.load(QStringLiteral("missing.json"));
    QVERIFY(writeFile(QStringLiteral("empty-root.json"), "{}"));
    handler.load(QStringLiteral("empty-root.json"));
    // None of the three failed loads changed the store; a root of "{}" loaded into a fresh store
    // gives no profiles, but here the earlier profiles remain.
    QCOMPARE(handler.profileNames(), names);
}

void TestWorkProfileHandler::backupIsMadeOnce()
{
    const QString fileName = WorkProfileHandler::defaultFileName();
    // Cut-off JSON, so the first save over it must copy it aside first.
    const QByteArray broken = "{\"profiles\": [{\"name\": \"Lab\"";
    QVERIFY(writeFile(fileName, broken));

    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    QVERIFY(handler.save(fileName));
    QCOMPARE(readFile(fileName + kBackupSuffix), broken);

    // The file now holds this store's profiles: later saves leave the copy alone.
    QVERIFY(QFile::remove(fileName + kBackupSuffix));
    handler.setPaintObjects(false);
    QVERIFY(handler.save(fileName));
    // The file was saved by this store, so a further save makes no copy even after the first copy
    // was removed.
    QVERIFY(!QFile::exists(fileName + kBackupSuffix));

    // Saving to another file does not copy anything aside.
    QVERIFY(writeFile(QStringLiteral("other.json"), broken));
    handler.load(QStringLiteral("other.json"));
    QVERIFY(handler.save(fileName));
    QVERIFY(!QFile::exists(fileName + kBackupSuffix));
    // The copy is made only when saving over the very file that could not be read; loading one
    // broken file and saving to another makes none.
    QVERIFY(!QFile::exists(QStringLiteral("other.json") + kBackupSuffix));
}

void TestWorkProfileHandler::failedBackupKeepsTheFile()
{
    // A name that the file system takes but that is too long with ".bak"
    // appended (file names hold at most 255 bytes): no copy can be made.
    const QString fileName = QString(251, QLatin1Char('p')) + QStringLiteral(".jsn");
    const QByteArray broken = "not json at all";
    QVERIFY(writeFile(fileName, broken));

    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    QString error;
    QVERIFY(!handler.save(fileName, &error));
    QVERIFY(error.contains(fileName));
    // Without a copy the save fails, names the file in its error and leaves the original bytes in
    // place.
    QCOMPARE(readFile(fileName), broken);
}

void TestWorkProfileHandler::backupTakesNextFreeName_data()
{
    // Each entry is a suffix to add to the profile file's name; a "dir:" prefix makes a directory
    // of that name instead of a file.
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no earlier copy") << QStringList() << QStringLiteral(".bak");
    QTest::newRow("one earlier copy") << QStringList{ ".bak" } << QStringLiteral(".bak.1");
    QTest::newRow("two earlier copies")
            << QStringList{ ".bak", ".bak.1" } << QStringLiteral(".bak.2");
    // The lowest free number is taken: with ".bak" and ".bak.2" present, the copy goes to
    // ".bak.1".
    QTest::newRow("a gap is filled") << QStringList{ ".bak", ".bak.2" } << QStringLiteral(".bak.1");
    QTest::newRow("a folder takes the name")
            << QStringList{ "dir:.bak" } << QStringLiteral(".bak.1");
}

void TestWorkProfileHandler::backupTakesNextFreeName()
{
    QFETCH(QStringList, earlier);
    QFETCH(QString, expected);

    const QString fileName = WorkProfileHandler::defaultFileName();
    for (const QString &entry : qAsConst(earlier)) {
        if (entry.startsWith(QLatin1String("dir:")))
            QVERIFY(QDir().mkdir(fileName + entry.mid(4)));
        else
            QVERIFY(writeFile(fileName + entry, "earlier copy " + entry.toUtf8()));
    }
    const QByteArray broken = "{\"profiles\": [{\"name\": \"Lab\"";
    QVERIFY(writeFile(fileName, broken));

    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    handler.applyProfile(-1);
    QString error;
    QVERIFY2(handler.save(fileName, &error), qPrintable(error));
    QCOMPARE(readFile(fileName + expected), broken);
    // Every earlier copy is still there as it was.
    for (const QString &entry : qAsConst(earlier)) {
        if (entry.startsWith(QLatin1String("dir:")))
            QVERIFY(QFileInfo(fileName + entry.mid(4)).isDir());
        else
            QCOMPARE(readFile(fileName + entry), "earlier copy " + entry.toUtf8());
    }
}

void TestWorkProfileHandler::unreadableFileIsNeverOverwritten_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("no read permission") << false;
    QTest::newRow("a folder at the path") << true;
}

void TestWorkProfileHandler::unreadableFileIsNeverOverwritten()
{
    QFETCH(bool, folder);
    const QString fileName = WorkProfileHandler::defaultFileName();
    WorkProfileHandler handler(nullptr);
    if (folder) {
        QVERIFY(QDir().mkdir(fileName));
        handler.load(fileName);
    } else {
        QVERIFY(writeFile(fileName, kThreeProfiles));
        // An empty permission set removes all access to the file, including the owner's.
        QVERIFY(QFile::setPermissions(fileName, QFileDevice::Permissions()));
        // The folder itself stays open to everyone, as a home folder is.
        QVERIFY(::chmod(".", 0755) == 0);
        // Root reads any file: the load then runs with the file-system
        // identity of an ordinary user, for whom the file is unreadable.
        const bool root = ::geteuid() == 0;
        // Only the file-system identity changes, and it is reset to 0 right after the load, so the
        // rest of the case runs as before.
        if (root)
            ::setfsuid(65534);
        // Reading is probed under the same identity the load runs with, and the load is only run
        // when the probe is refused.
        const bool denied = !QFile(fileName).open(QIODevice::ReadOnly);
        if (denied)
            handler.load(fileName);
        if (root)
            ::setfsuid(0);
        // The skip comes after the identity is restored, so a skipped row leaves the process as it
        // found it.
        if (!denied)
            QSKIP("the file stays readable for this process");
    }

    // The store starts as from no file at all ...
    handler.applyProfile(handler.currentId());
    // After the failed load, the apply finds an empty store and creates only the default profile.
    QCOMPARE(handler.profileNames(), QStringList{ QStringLiteral("Default profile") });
    handler.setPaintObjects(false);

    // ... but the file is never written over, and the reason is given.
    QString error;
    QVERIFY(!handler.save(fileName, &error));
    QVERIFY2(error.contains(fileName), qPrintable(error));
    // The save is refused without an error pointer too.
    QVERIFY(!handler.save(fileName));
    if (folder) {
        QVERIFY(QFileInfo(fileName).isDir());
    } else {
        // Owner access is given back so the file can be read and compared with what was written.
        QVERIFY(QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(fileName), QByteArray(kThreeProfiles));
    }
    // No copy is made aside either, since the file was never read.
    QVERIFY(!QFileInfo::exists(fileName + kBackupSuffix));
    // Another file is written as usual.
    QVERIFY(handler.save(QStringLiteral("elsewhere.json")));
}

void TestWorkProfileHandler::partlyBrokenFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keptAside");

    // A file holding only known keys of the right types is not copied aside.
    QTest::newRow("sound file of three profiles") << QByteArray(kThreeProfiles) << false;
    QTest::newRow("a wrongly typed value and an unknown key")
            << QByteArray(R"({"current_id": 0, "old_key": 1, "profiles": [
               {"name": "A", "view": {"paint_objects": "yes"}}, {"name": "B"}]})")
            << true;
    QTest::newRow("a wrongly typed value") << QByteArray(R"({"current_id": 1, "profiles": [
               {"name": "A"}, {"name": "B", "connection": {"radar_protocol": "1"}}]})")
                                           << true;
    QTest::newRow("an unknown root key")
            << QByteArray(R"({"current_id": 0, "profiles": [{"name": "A"}], "version": 2})")
            << true;
    QTest::newRow("a wrongly typed object")
            << QByteArray(R"({"current_id": 0, "profiles": [{"name": "A", "view": []}]})") << true;
    QTest::newRow("a profile that is no object")
            << QByteArray(R"({"current_id": 0, "profiles": [{"name": "A"}, 7]})") << true;
    // The string "1" is not a number, so current_id reads as 0 and the file is copied aside.
    QTest::newRow("current_id read as 0")
            << QByteArray(R"({"current_id": "1", "profiles": [{"name": "A"}, {"name": "B"}]})")
            << true;
    // A growth beyond the range the value is read within counts as a value the store changes, so
    // the file is copied aside.
    QTest::newRow("a growth beyond the dialog's range")
            << QByteArray(R"({"current_id": 0, "profiles": [
               {"name": "A", "view": {"traffic_scheme": {"raw_objects_growth": -2147483648}}}]})")
            << true;
    // Unknown keys inside a profile are not a reason to copy the file, and the save keeps them.
    QTest::newRow("unknown keys inside a profile are kept and written back")
            << QByteArray(R"({"current_id": 0, "profiles": [{"name": "A", "notes": "x"}]})")
            << false;
}

void TestWorkProfileHandler::partlyBrokenFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keptAside);

    const QString fileName = WorkProfileHandler::defaultFileName();
    QVERIFY(writeFile(fileName, content));
    QStringList firstApply;
    {
        WorkProfileHandler handler(nullptr);
        handler.load(fileName);
        // The recorder is connected after the load, so it logs only the apply.
        SignalRecorder recorder(&handler);
        handler.applyProfile(-1);
        firstApply = recorder.events;
        QString error;
        QVERIFY2(handler.save(fileName, &error), qPrintable(error));
    }
    QCOMPARE(QFileInfo::exists(fileName + kBackupSuffix), keptAside);
    if (keptAside)
        QCOMPARE(readFile(fileName + kBackupSuffix), content);

    // The saved file means what the program read: a second session keeps no
    // further copy and applies the same.
    const QByteArray saved = readFile(fileName);
    WorkProfileHandler again(nullptr);
    again.load(fileName);
    SignalRecorder recorder(&again);
    again.applyProfile(-1);
    // Both sessions apply the same signals, so the saved file carries what the first session read.
    QCOMPARE(recorder.events, firstApply);
    QVERIFY(again.save(fileName));
    // No ".bak.1" appears, so the second save made no copy of its own.
    QVERIFY(!QFileInfo::exists(fileName + kBackupSuffix + QStringLiteral(".1")));
    // Saving the reloaded store reproduces the file byte for byte.
    QCOMPARE(readFile(fileName), saved);
    if (!keptAside)
        QCOMPARE(QJsonDocument::fromJson(saved).object(),
                 QJsonDocument::fromJson(content).object());
}

void TestWorkProfileHandler::storedGrowthIsReadWithinRange_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("emitted");

    // Values inside the int range are clamped to -100..100: -2147483648 and -101 both give -100,
    // and 2147483647 gives 100.
    QTest::newRow("smallest int") << QJsonValue(-2147483648.0) << -100;
    QTest::newRow("largest int") << QJsonValue(2147483647.0) << 100;
    // A number beyond the int range or a non-number gives 0 instead of being clamped.
    QTest::newRow("beyond int") << QJsonValue(1e12) << 0;
    QTest::newRow("-101") << QJsonValue(-101) << -100;
    QTest::newRow("-100") << QJsonValue(-100) << -100;
    QTest::newRow("-25") << QJsonValue(-25) << -25;
    QTest::newRow("0") << QJsonValue(0) << 0;
    QTest::newRow("100") << QJsonValue(100) << 100;
    QTest::newRow("a string") << QJsonValue(QStringLiteral("50")) << 0;
}

void TestWorkProfileHandler::storedGrowthIsReadWithinRange()
{
    QFETCH(QJsonValue, stored);
    QFETCH(int, emitted);

    const QString fileName = WorkProfileHandler::defaultFileName();
    QJsonObject profile{
        { QStringLiteral("name"), QStringLiteral("A") },
        { QStringLiteral("view"),
          QJsonObject{ { QStringLiteral("traffic_scheme"),
                         QJsonObject{ { QStringLiteral("raw_objects_growth"), stored } } } } }
    };
    const QJsonObject root{ { QStringLiteral("current_id"), 0 },
                            { QStringLiteral("profiles"), QJsonArray{ profile } } };
    QVERIFY(writeFile(fileName, QJsonDocument(root).toJson()));

    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    QSignalSpy spy(&handler, SIGNAL(rawObjectsGrowthChanged(int)));
    handler.applyProfile(-1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), emitted);
    // The static reader gives the same value the apply emits.
    QCOMPARE(WorkProfileHandler::readRawObjectsGrowth(stored), emitted);
}

void TestWorkProfileHandler::saveFailureIsReported_data()
{
    QTest::addColumn<QString>("fileName");

    QTest::newRow("missing folder") << QStringLiteral("no-such-folder/profiles.json");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestWorkProfileHandler::saveFailureIsReported()
{
    QFETCH(QString, fileName);
    // The directory is made in every row, so the "a folder" row's path is that directory.
    QVERIFY(QDir().mkdir(QStringLiteral("folder")));

    WorkProfileHandler handler(nullptr);
    handler.applyProfile(0);
    QString error;
    QVERIFY(!handler.save(fileName, &error));
    QVERIFY2(error.contains(fileName), qPrintable(error));
    QVERIFY(!handler.save(fileName));
    // The failed save leaves the directory in place.
    QVERIFY(QFileInfo(QStringLiteral("folder")).isDir());
}

void TestWorkProfileHandler::refusedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("profiles");

    // A few kilobytes wait in the file's buffer until the commit writes them out; a large
    // file goes to the system in one write from the start.
    QTest::newRow("the last block is refused") << 1;
    QTest::newRow("a large file is cut short") << 40;
}

void TestWorkProfileHandler::refusedWriteKeepsTheOldFile()
{
    QFETCH(int, profiles);
    // Outside the child the case calls FileSizeLimit::runInChild and checks its result, printing
    // the log on failure; the checks below run only where FileSizeLimit::isChild() is true.
    if (!FileSizeLimit::isChild()) {
        QString log;
        QVERIFY2(FileSizeLimit::runInChild(&log), qPrintable(log));
        return;
    }

    const QString fileName = WorkProfileHandler::defaultFileName();
    {
        // An earlier session writes a single profile named "Old", which serves as the file that
        // must survive.
        WorkProfileHandler old(nullptr);
        old.applyProfile(0);
        old.renameProfile(0, QStringLiteral("Old"));
        QVERIFY(old.save(fileName));
    }
    const QByteArray before = readFile(fileName);
    QVERIFY(!before.isEmpty());

    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    handler.renameProfile(0, QStringLiteral("New"));
    // Copies of profile 0 are appended until the row's count is reached: 1 adds none, 40 makes the
    // new file far larger than the old one.
    while (handler.profileNames().size() < profiles)
        handler.appendProfile(0);

    // The new file may grow to half the old one only, as on a disk that fills up.
    QString error;
    bool saved = true;
    {
        // The limit is half the old file's size in bytes, so with an old file of 1800 bytes writes
        // past 900 are refused; it is lifted when this block ends.
        FileSizeLimit limit(before.size() / 2);
        QVERIFY(limit.isActive());
        saved = handler.save(fileName, &error);
    }
    QVERIFY(!saved);
    QVERIFY2(error.contains(fileName), qPrintable(error));
    // The error carries both the file's name and the reason given by FileSizeLimit.
    QVERIFY2(error.contains(FileSizeLimit::reason()), qPrintable(error));
    QCOMPARE(readFile(fileName), before);
    // No short file and no temporary file is left beside it.
    const QString shortName = QFileInfo(fileName).fileName();
    // QDir::Hidden is needed because the default file name starts with a dot; the list must hold
    // only that file.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{ shortName });

    // With room again the same store saves.
    QVERIFY2(handler.save(fileName, &error), qPrintable(error));
    WorkProfileHandler reloaded(nullptr);
    reloaded.load(fileName);
    QCOMPARE(reloaded.profileNames().size(), profiles);
    QCOMPARE(reloaded.profileNames().first(), QStringLiteral("New"));
}

void TestWorkProfileHandler::saveWritesTheDefaultFile()
{
    WorkProfileHandler handler(nullptr);
    // Applying on an empty store creates the default profile that the save then writes.
    handler.applyProfile(0);
    const QString fileName = WorkProfileHandler::defaultFileName();
    QVERIFY(handler.save(fileName));
    // The comparison is byte for byte; keys are written in string order, which puts control "10"
    // before "2".
    QCOMPARE(readFile(fileName), QByteArray(kDefaultFile));
    // The default profile's server URL must match defaultServerUrl().
    QCOMPARE(handler.defaultProfile()
                     .value(QStringLiteral("connection"))
                     .toObject()
                     .value(QStringLiteral("radar_server_url"))
                     .toString(),
             WorkProfileHandler::defaultServerUrl());
}

void TestWorkProfileHandler::saveAndLoadRoundTrip()
{
    const QString fileName = WorkProfileHandler::defaultFileName();
    // Loading the exact default file and saving it back gives the same bytes and no copy aside.
    QVERIFY(writeFile(fileName, kDefaultFile));

    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    QCOMPARE(handler.profileNames(), QStringList{ QStringLiteral("Default profile") });
    QCOMPARE(handler.profile(0), handler.defaultProfile());
    QVERIFY(handler.save(fileName));
    QCOMPARE(readFile(fileName), QByteArray(kDefaultFile));
    QVERIFY(!QFile::exists(fileName + kBackupSuffix));

    // Edits survive the round trip; text from outside travels unchanged.
    const int copy = handler.appendProfile(0);
    // Markup, quotes and a non-ASCII letter must come back unchanged after save and load.
    handler.renameProfile(copy, QStringLiteral("<b>Lab</b> \"north\" \u00e9"));
    // Applying the copy makes it current, so the saved current_id and the setters below refer to
    // it.
    handler.applyProfile(copy);
    handler.setRadarServerUrl(QStringLiteral("ws://10.0.0.5:7578/"));
    handler.setLimitationsPresets(QJsonArray{ QJsonObject{ { QStringLiteral("name"), 1 } } }, 8);
    QVERIFY(handler.save(fileName));

    WorkProfileHandler reloaded(nullptr);
    reloaded.load(fileName);
    QCOMPARE(reloaded.currentId(), copy);
    QCOMPARE(reloaded.profiles(), handler.profiles());
    QCOMPARE(reloaded.profileNames().at(copy), QStringLiteral("<b>Lab</b> \"north\" \u00e9"));
    QVERIFY(reloaded.save(QStringLiteral("again.json")));
    // Saving the reloaded store elsewhere gives the same bytes, so the written form depends only
    // on the store's content.
    QCOMPARE(readFile(QStringLiteral("again.json")), readFile(fileName));
}

void TestWorkProfileHandler::savedRootHoldsExactlyTwoKeys()
{
    const QString fileName = WorkProfileHandler::defaultFileName();
    QVERIFY(writeFile(fileName,
                      "{\"profiles\": [{\"name\": \"A\"}], \"current_id\": 0, "
                      "\"extra\": true}"));
    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    QVERIFY(handler.save(fileName));
    const QJsonObject root = QJsonDocument::fromJson(readFile(fileName)).object();
    // keys() returns keys sorted, so this is exactly the two root keys and nothing else.
    QCOMPARE(root.keys(),
             (QStringList{ QStringLiteral("current_id"), QStringLiteral("profiles") }));
}

void TestWorkProfileHandler::applyOrderOfDefaultProfile()
{
    WorkProfileHandler handler(nullptr);
    SignalRecorder recorder(&handler);
    // The store is empty, so this apply first creates the default profile and then emits it.
    handler.applyProfile(0);

    const QStringList expected = {
        QStringLiteral("applyingProfileStarted(\"Default profile\")"),
        QStringLiteral("protocolVersionChanged(0)"),
        QStringLiteral("protocolForcingChanged(true)"),
        QStringLiteral("radarServerUrlChanged(\"ws://127.0.0.1:7578/\")"),
        QStringLiteral("controlVisibleChanged(0,true)"),
        QStringLiteral("controlCollapsedChanged(0,false)"),
        QStringLiteral("controlVisibleChanged(1,true)"),
        QStringLiteral("controlCollapsedChanged(1,false)"),
        QStringLiteral("controlVisibleChanged(2,false)"),
        QStringLiteral("controlCollapsedChanged(2,false)"),
        QStringLiteral("controlVisibleChanged(3,true)"),
        QStringLiteral("controlCollapsedChanged(3,false)"),
        QStringLiteral("controlVisibleChanged(4,true)"),
        QStringLiteral("controlCollapsedChanged(4,false)"),
        QStringLiteral("controlVisibleChanged(5,true)"),
        QStringLiteral("controlCollapsedChanged(5,false)"),
        QStringLiteral("controlVisibleChanged(6,true)"),
        QStringLiteral("controlCollapsedChanged(6,false)"),
        QStringLiteral("controlVisibleChanged(7,true)"),
        QStringLiteral("controlCollapsedChanged(7,false)"),
        QStringLiteral("controlVisibleChanged(8,true)"),
        QStringLiteral("controlCollapsedChanged(8,false)"),
        QStringLiteral("controlVisibleChanged(9,true)"),
        QStringLiteral("controlCollapsedChanged(9,false)"),
        QStringLiteral("controlVisibleChanged(10,false)"),
        QStringLiteral("controlCollapsedChanged(10,false)"),
        QStringLiteral("controlVisibleChanged(11,false)"),
        QStringLiteral("controlCollapsedChanged(11,false)"),
        QStringLiteral("controlVisibleChanged(12,false)"),
        QStringLiteral("controlCollapsedChanged(12,false)"),
        QStringLiteral("controlVisibleChanged(13,false)"),
        QStringLiteral("controlCollapsedChanged(13,false)"),
        QStringLiteral("controlVisibleChanged(14,false)"),
        QStringLiteral("controlCollapsedChanged(14,false)"),
        QStringLiteral("drawVerticalChanged(true)"),
        QStringLiteral("keepAspectRatioChanged(true)"),
        QStringLiteral("showSightLineChanged(true)"),
        QStringLiteral("showLaneBoundsOnSchemeChanged(false)"),
        QStringLiteral("showCurrentTracksOnSchemeChanged(true)"),
        QStringLiteral("showAverageTracksOnSchemeChanged(false)"),
        QStringLiteral("tracksDisplayModeChanged(0)"),
        QStringLiteral("rawObjectsGrowthChanged(-25)"),
        QStringLiteral("showPolygonStatsChanged(false)"),
        QStringLiteral("roadConfigChanged({})"),
        QStringLiteral("showLaneBoundsOnVideoChanged(false)"),
        QStringLiteral("showLaneLinesOnVideoChanged(true)"),
        QStringLiteral("showDistLinesOnVideoChanged(false)"),
        QStringLiteral("showObjectDimensionsOnVideoChanged(false)"),
        QStringLiteral("showCurrentTracksOnVideoChanged(true)"),
        QStringLiteral("showAverageTracksOnVideoChanged(false)"),
        QStringLiteral("xoltConfigChanged({})"),
        QStringLiteral("paintObjectsChanged(true)"),
        QStringLiteral("autoChangeViewChanged(true)"),
        QStringLiteral("autoGetDataChanged(true)"),
        QStringLiteral("lanesBoundsChanged({})"),
        QStringLiteral("positionPresetsChanged([],0)"),
        QStringLiteral("limitationsPresetsChanged([],0)"),
        QStringLiteral("limitationsPresetsChanged([],1)"),
        QStringLiteral("limitationsPresetsChanged([],2)"),
        QStringLiteral("limitationsPresetsChanged([],3)"),
        QStringLiteral("limitationsPresetsChanged([],4)"),
        QStringLiteral("limitationsPresetsChanged([],5)"),
        QStringLiteral("limitationsPresetsChanged([],6)"),
        QStringLiteral("limitationsPresetsChanged([],7)"),
        QStringLiteral("limitationsPresetsChanged([],8)"),
        QStringLiteral("applyingProfileFinished()"),
    };
    QCOMPARE(recorder.events, expected);
    QCOMPARE(handler.currentId(), 0);
}

void TestWorkProfileHandler::applyNegativeAndInvalidIds()
{
    const QString fileName = WorkProfileHandler::defaultFileName();
    QVERIFY(writeFile(fileName, kThreeProfiles));
    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    QCOMPARE(handler.currentId(), 2);

    QSignalSpy started(&handler, SIGNAL(applyingProfileStarted(QString)));
    QSignalSpy protocol(&handler, SIGNAL(protocolVersionChanged(int)));
    // -1 applies the current profile, C, and leaves the current id at 2.
    handler.applyProfile(-1);
    QCOMPARE(started.takeFirst().at(0).toString(), QStringLiteral("C"));
    QCOMPARE(handler.currentId(), 2);

    // An id beyond the three profiles falls back to 0: profile A is applied, with its protocol 1,
    // and becomes current.
    handler.applyProfile(5);
    QCOMPARE(started.takeFirst().at(0).toString(), QStringLiteral("A"));
    QCOMPARE(protocol.last().at(0).toInt(), 1);
    QCOMPARE(handler.currentId(), 0);

    handler.applyProfile(1);
    QCOMPARE(started.takeFirst().at(0).toString(), QStringLiteral("B"));
    QCOMPARE(handler.currentId(), 1);
}

void TestWorkProfileHandler::applyProfileWithoutPresetsOrObject()
{
    const QString fileName = WorkProfileHandler::defaultFileName();
    // current_id 1 points at the entry 42, which is no object.
    QVERIFY(writeFile(fileName, R"({"current_id": 1, "profiles": [
        {"name": "P", "presets": {"position_presets": {"0": [{"a": 1}], "1": [{"b": 2}]},
                                  "limitations_presets": {"4": [{"c": 3}], "9": [{"d": 4}]}},
         "view": {"traffic_scheme": {"raw_objects_growth": 12.5, "tracks_display_mode": 2}}},
        42
    ]})"));
    WorkProfileHandler handler(nullptr);
    handler.load(fileName);

    SignalRecorder recorder(&handler);
    handler.applyProfile(-1);
    // One start, 64 setting signals and one finish: 66 emissions, the same count the default
    // profile gives.
    QCOMPARE(recorder.events.size(), 66);
    QCOMPARE(recorder.events.first(), QStringLiteral("applyingProfileStarted(\"\")"));
    // Each setting of a non-object profile comes out blank, as false, 0, {}, "" or an empty array,
    // even where the default profile holds true.
    for (const QString &event : recorder.events.mid(1, 64)) {
        QVERIFY2(event.endsWith(QLatin1String("(false)")) || event.endsWith(QLatin1String("(0)"))
                         || event.endsWith(QLatin1String(",false)"))
                         || event.endsWith(QLatin1String("({})"))
                         || event.endsWith(QLatin1String("(\"\")"))
                         || event.contains(QLatin1String("([],")),
                 qPrintable(event));
    }

    recorder.events.clear();
    // Profile 0 is applied next: growth 12.5 is not a whole number and gives 0, position presets
    // come out only for tag 0, and the limitations tag 9 lies beyond 0..8 and is never emitted.
    handler.applyProfile(0);
    QVERIFY(recorder.events.contains(QStringLiteral("rawObjectsGrowthChanged(0)")));
    QVERIFY(recorder.events.contains(QStringLiteral("tracksDisplayModeChanged(2)")));
    const QStringList presets = recorder.events.filter(QStringLiteral("PresetsChanged"));
    QCOMPARE(presets,
             (QStringList{ QStringLiteral("positionPresetsChanged([{\"a\":1}],0)"),
                           QStringLiteral("limitationsPresetsChanged([],0)"),
                           QStringLiteral("limitationsPresetsChanged([],1)"),
                           QStringLiteral("limitationsPresetsChanged([],2)"),
                           QStringLiteral("limitationsPresetsChanged([],3)"),
                           QStringLiteral("limitationsPresetsChanged([{\"c\":3}],4)"),
                           QStringLiteral("limitationsPresetsChanged([],5)"),
                           QStringLiteral("limitationsPresetsChanged([],6)"),
                           QStringLiteral("limitationsPresetsChanged([],7)"),
                           QStringLiteral("limitationsPresetsChanged([],8)") }));
}

void TestWorkProfileHandler::applyReadsFromItsCopy()
{
    WorkProfileHandler handler(nullptr);
    handler.applyProfile(0);
    const QJsonArray written{ QJsonObject{
            { QStringLiteral("name"), QStringLiteral("written") } } };

    // A preset panel writes its presets back while the apply runs.
    connect(&handler, &WorkProfileHandler::positionPresetsChanged, &handler,
            [&handler, &written](const QJsonArray &, int) {
                // Writes into the stored profile while the apply is still emitting.
                handler.setLimitationsPresets(written, 3);
            });
    QSignalSpy spy(&handler, SIGNAL(limitationsPresetsChanged(QJsonArray, int)));
    // The apply reads from a copy taken before it started, so the writes made during it do not
    // reach its emissions.
    handler.applyProfile(0);

    // The setter's own emission, then the nine of the apply, all from the copy.
    QCOMPARE(spy.size(), 10);
    QCOMPARE(spy.at(0).at(0).toJsonArray(), written);
    for (int tag = 0; tag < WorkProfileHandler::kLimitationsCopyTagCount; ++tag) {
        QCOMPARE(spy.at(tag + 1).at(0).toJsonArray(), QJsonArray());
        QCOMPARE(spy.at(tag + 1).at(1).toInt(), tag);
    }
    const QJsonObject stored = handler.profile(0)
                                       .value(QStringLiteral("presets"))
                                       .toObject()
                                       .value(QStringLiteral("limitations_presets"))
                                       .toObject();
    // The apply does not write its copy back, so the setter's array stays in the store under tag
    // "3".
    QCOMPARE(stored.value(QStringLiteral("3")).toArray(), written);
}

void TestWorkProfileHandler::applySavesNothing()
{
    WorkProfileHandler handler(nullptr);
    handler.applyProfile(0);
    handler.setDrawVertical(false);
    // Setters change only the store in memory; nothing reaches a file without save().
    QVERIFY(!QFile::exists(WorkProfileHandler::defaultFileName()));
}

void TestWorkProfileHandler::setters_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("signal");
    // index is -1 for setters without an id; otherwise it is the control id or the presets tag.
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("path");

    const QJsonObject object{ { QStringLiteral("origin_offset"), 1.5 } };
    const QJsonArray array{ QJsonObject{ { QStringLiteral("name"), QStringLiteral("p") } } };
    // The path is given as text split at '/', naming the keys from profile 0 down to the stored
    // value.
    auto row = [](const char *slot, const char *signal, int index, const QVariant &value,
                  const QString &path) {
        QTest::newRow(slot) << QByteArray(slot) << QByteArray(signal) << index << value
                            << path.split(QLatin1Char('/'));
    };
    row("setProtocolVersion", "protocolVersionChanged(int)", -1, 1, "connection/radar_protocol");
    row("setProtocolForcing", "protocolForcingChanged(bool)", -1, false,
        "connection/protocol_forcing");
    row("setRadarServerUrl", "radarServerUrlChanged(QString)", -1,
        QStringLiteral("ws://192.168.1.2:7578/"), "connection/radar_server_url");
    row("setControlVisible", "controlVisibleChanged(int,bool)", 12, true,
        "view/controls/12/visible");
    row("setControlCollapsed", "controlCollapsedChanged(int,bool)", 5, true,
        "view/controls/5/collapsed");
    row("setDrawVertical", "drawVerticalChanged(bool)", -1, false,
        "view/traffic_scheme/draw_vertical");
    row("setKeepAspectRatio", "keepAspectRatioChanged(bool)", -1, false,
        "view/traffic_scheme/keep_aspect_ratio");
    row("setShowSightLine", "showSightLineChanged(bool)", -1, false,
        "view/traffic_scheme/show_sightline");
    row("setShowLaneBoundsOnScheme", "showLaneBoundsOnSchemeChanged(bool)", -1, true,
        "view/traffic_scheme/show_lane_boundaries");
    row("setShowCurrentTracksOnScheme", "showCurrentTracksOnSchemeChanged(bool)", -1, false,
        "view/traffic_scheme/show_current_tracks");
    row("setShowAverageTracksOnScheme", "showAverageTracksOnSchemeChanged(bool)", -1, true,
        "view/traffic_scheme/show_average_tracks");
    row("setTracksDisplayMode", "tracksDisplayModeChanged(int)", -1, 2,
        "view/traffic_scheme/tracks_display_mode");
    row("setRawObjectsGrowth", "rawObjectsGrowthChanged(int)", -1, 40,
        "view/traffic_scheme/raw_objects_growth");
    row("setShowPolygonStats", "showPolygonStatsChanged(bool)", -1, true,
        "view/traffic_scheme/show_polygon_stats");
    row("setRoadConfig", "roadConfigChanged(QJsonObject)", -1, object,
        "view/traffic_scheme/road_config");
    row("setShowLaneBoundsOnVideo", "showLaneBoundsOnVideoChanged(bool)", -1, true,
        "view/monitoring_system/show_lane_boundaries");
    row("setShowLaneLinesOnVideo", "showLaneLinesOnVideoChanged(bool)", -1, false,
        "view/monitoring_system/show_lane_markings");
    row("setShowDistLinesOnVideo", "showDistLinesOnVideoChanged(bool)", -1, true,
        "view/monitoring_system/show_distance_lines");
    row("setShowObjectDimensionsOnVideo", "showObjectDimensionsOnVideoChanged(bool)", -1, true,
        "view/monitoring_system/show_object_dimensions");
    row("setShowCurrentTracksOnVideo", "showCurrentTracksOnVideoChanged(bool)", -1, false,
        "view/monitoring_system/show_current_tracks");
    row("setShowAverageTracksOnVideo", "showAverageTracksOnVideoChanged(bool)", -1, true,
        "view/monitoring_system/show_average_tracks");
    row("setXoltConfig", "xoltConfigChanged(QJsonObject)", -1, object,
        "view/monitoring_system/xolt_config");
    row("setPaintObjects", "paintObjectsChanged(bool)", -1, false, "view/paint_objects");
    row("setAutoChangeView", "autoChangeViewChanged(bool)", -1, false, "view/auto_change_view");
    row("setAutoGetData", "autoGetDataChanged(bool)", -1, false, "data/auto_get_data");
    row("setLanesBounds", "lanesBoundsChanged(QJsonObject)", -1, object, "data/lane_bounds_data");
    row("setPositionPresets", "positionPresetsChanged(QJsonArray,int)", 0, array,
        "presets/position_presets/0");
    row("setLimitationsPresets", "limitationsPresetsChanged(QJsonArray,int)", 7, array,
        "presets/limitations_presets/7");
}

void TestWorkProfileHandler::setters()
{
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, signal);
    QFETCH(int, index);
    QFETCH(QVariant, value);
    QFETCH(QStringList, path);

    WorkProfileHandler handler(nullptr);
    handler.applyProfile(0);
    handler.appendProfile(0);
    const QJsonObject otherBefore = handler.profile(1);
    // "2" is the prefix the SIGNAL() macro puts before a signature, and QSignalSpy expects it.
    QSignalSpy spy(&handler, QByteArray("2" + signal).constData());
    QVERIFY(spy.isValid());

    bool invoked = false;
    const char *name = slot.constData();
    // The argument list follows the value's type: a bool with an index goes after the control id,
    // an array goes before its tag, and the other types are the only argument.
    switch (value.userType()) {
    case QMetaType::Bool:
        invoked = index < 0 ? QMetaObject::invokeMethod(&handler, name, Q_ARG(bool, value.toBool()))
                            : QMetaObject::invokeMethod(&handler, name, Q_ARG(int, index),
                                                        Q_ARG(bool, value.toBool()));
        break;
    case QMetaType::Int:
        invoked = QMetaObject::invokeMethod(&handler, name, Q_ARG(int, value.toInt()));
        break;
    case QMetaType::QString:
        invoked = QMetaObject::invokeMethod(&handler, name, Q_ARG(QString, value.toString()));
        break;
    case QMetaType::QJsonObject:
        invoked =
                QMetaObject::invokeMethod(&handler, name, Q_ARG(QJsonObject, value.toJsonObject()));
        break;
    case QMetaType::QJsonArray:
        invoked = QMetaObject::invokeMethod(&handler, name, Q_ARG(QJsonArray, value.toJsonArray()),
                                            Q_ARG(int, index));
        break;
    default: QFAIL("unexpected value type");
    }
    QVERIFY(invoked);

    QCOMPARE(spy.size(), 1);
    const QList<QVariant> arguments = spy.first();
    // Signals with an index carry two arguments, the others one.
    QCOMPARE(arguments.size(), index < 0 ? 1 : 2);
    if (value.userType() == QMetaType::QJsonArray) {
        QCOMPARE(arguments.at(0), value);
        QCOMPARE(arguments.at(1).toInt(), index);
    } else if (index >= 0) {
        QCOMPARE(arguments.at(0).toInt(), index);
        QCOMPARE(arguments.at(1), value);
    } else {
        QCOMPARE(arguments.at(0), value);
    }

    // Walking a missing key gives an undefined value, so a setter that stored nothing at the path
    // fails the comparison.
    QJsonValue stored = handler.profile(0);
    for (const QString &key : path)
        stored = stored.toObject().value(key);
    QCOMPARE(stored, QJsonValue::fromVariant(value));
    // Only the current profile changes; the copy at id 1 keeps everything it held.
    QCOMPARE(handler.profile(1), otherBefore);
}

void TestWorkProfileHandler::setterDoesNotCompare()
{
    WorkProfileHandler handler(nullptr);
    handler.applyProfile(0);
    QSignalSpy spy(&handler, SIGNAL(rawObjectsGrowthChanged(int)));
    handler.setRawObjectsGrowth(-40);
    handler.setRawObjectsGrowth(-40);
    // The setter emits again for an unchanged value, so two equal calls give two emissions.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), -40);
    QCOMPARE(handler.profile(0)
                     .value(QStringLiteral("view"))
                     .toObject()
                     .value(QStringLiteral("traffic_scheme"))
                     .toObject()
                     .value(QStringLiteral("raw_objects_growth")),
             QJsonValue(-40));
}

void TestWorkProfileHandler::setControlVisibleCreatesPath()
{
    const QString fileName = WorkProfileHandler::defaultFileName();
    QVERIFY(writeFile(fileName, R"({"current_id": 0, "profiles": [{"name": "bare"}]})"));
    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    handler.setControlVisible(12, true);
    // The setter creates every missing level of the path and stores only "visible", without
    // "collapsed" beside it.
    QCOMPARE(handler.profile(0),
             parseObject(R"({"name": "bare", "view": {"controls": {"12": {"visible": true}}}})"));

    // A profile entry that is no object becomes one.
    QVERIFY(writeFile(fileName, R"({"current_id": 0, "profiles": ["text"]})"));
    handler.load(fileName);
    handler.setAutoGetData(false);
    // The non-object entry is replaced by an object that holds only the new setting.
    QCOMPARE(handler.profile(0), parseObject(R"({"data": {"auto_get_data": false}})"));
}

void TestWorkProfileHandler::setValueAtPath_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    // An empty path returns the object unchanged.
    QTest::newRow("empty path") << QByteArray(R"({"a": 1})") << QStringList() << QByteArray("[2]")
                                << QByteArray(R"({"a": 1})");
    QTest::newRow("new key") << QByteArray(R"({"a": 1})") << QStringList{ "b" } << QByteArray("[2]")
                             << QByteArray(R"({"a": 1, "b": 2})");
    QTest::newRow("overwrite") << QByteArray(R"({"a": 1, "b": {"c": 3}})") << QStringList{ "b" }
                               << QByteArray("[true]") << QByteArray(R"({"a": 1, "b": true})");
    QTest::newRow("create intermediates")
            << QByteArray("{}") << QStringList{ "x", "y", "z" } << QByteArray(R"(["v"])")
            << QByteArray(R"({"x": {"y": {"z": "v"}}})");
    QTest::newRow("keep siblings")
            << QByteArray(R"({"x": {"y": {"z": 1, "w": 2}, "q": 3}, "r": 4})")
            << QStringList{ "x", "y", "z" } << QByteArray("[5]")
            << QByteArray(R"({"x": {"y": {"z": 5, "w": 2}, "q": 3}, "r": 4})");
    QTest::newRow("replace non-object intermediate")
            << QByteArray(R"({"x": [1, 2], "r": 4})") << QStringList{ "x", "y" }
            << QByteArray("[null]") << QByteArray(R"({"x": {"y": null}, "r": 4})");
    QTest::newRow("object value") << QByteArray(R"({"x": 1})") << QStringList{ "x" }
                                  << QByteArray(R"([{"k": []}])")
                                  << QByteArray(R"({"x": {"k": []}})");
}

void TestWorkProfileHandler::setValueAtPath()
{
    QFETCH(QByteArray, object);
    QFETCH(QStringList, path);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);

    const QJsonObject source = QJsonDocument::fromJson(object).object();
    // Each value is wrapped in a one-element array because QJsonDocument parses only an object or
    // an array at the top.
    const QJsonValue newValue = QJsonDocument::fromJson(value).array().at(0);
    WorkProfileHandler handler(nullptr);
    QCOMPARE(handler.setValueAtPath(source, path, newValue),
             QJsonDocument::fromJson(expected).object());
    // The source object is left unchanged; the result is a new object.
    QCOMPARE(source, QJsonDocument::fromJson(object).object());
    // The call does not touch the store, so no default profile is created.
    QCOMPARE(handler.profileNames().size(), 0);
}

void TestWorkProfileHandler::jsonInt_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("whole") << QByteArray("[7]") << 7;
    QTest::newRow("negative") << QByteArray("[-25]") << -25;
    // Only whole numbers within the int range convert: 3.0 gives 3, while 1.5 and 2147483648 give
    // 0.
    QTest::newRow("whole as double") << QByteArray("[3.0]") << 3;
    QTest::newRow("fraction") << QByteArray("[1.5]") << 0;
    QTest::newRow("int max") << QByteArray("[2147483647]") << 2147483647;
    QTest::newRow("above int range") << QByteArray("[2147483648]") << 0;
    QTest::newRow("below int range") << QByteArray("[-2147483649]") << 0;
    QTest::newRow("huge") << QByteArray("[1e300]") << 0;
    QTest::newRow("string") << QByteArray("[\"1\"]") << 0;
    QTest::newRow("bool") << QByteArray("[true]") << 0;
    // at(0) of an empty array is undefined, which also gives 0.
    QTest::newRow("missing") << QByteArray("[]") << 0;
}

void TestWorkProfileHandler::jsonInt()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QCOMPARE(WorkProfileHandler::jsonInt(QJsonDocument::fromJson(value).array().at(0)), expected);
}

void TestWorkProfileHandler::isValidIdOnEmptyStore()
{
    WorkProfileHandler handler(nullptr);
    QCOMPARE(handler.profileNames().size(), 0);
    // Asking about an id on an empty store creates the default profile even though the answer for
    // 1 is false.
    QVERIFY(!handler.isValidId(1));
    QCOMPARE(handler.profileNames(), QStringList{ QStringLiteral("Default profile") });
    QVERIFY(handler.isValidId(0));
    QVERIFY(!handler.isValidId(-1));
    QCOMPARE(handler.profile(0), handler.defaultProfile());
}

void TestWorkProfileHandler::appendProfile()
{
    const QString fileName = WorkProfileHandler::defaultFileName();
    QVERIFY(writeFile(fileName, R"({"current_id": 0, "profiles": [{"name": "Lab", "x": 1}]})"));
    WorkProfileHandler handler(nullptr);
    handler.load(fileName);

    // Copying keeps the other keys and appends " (copy)" to the name; the new id is returned.
    QCOMPARE(handler.appendProfile(0), 1);
    QCOMPARE(handler.profile(1), parseObject(R"json({"name": "Lab (copy)", "x": 1})json"));
    QCOMPARE(handler.appendProfile(-1), 2);
    QCOMPARE(handler.profile(2), handler.defaultProfile());
    // An id out of range appends the default profile, just like -1.
    QCOMPARE(handler.appendProfile(17), 3);
    QCOMPARE(handler.profile(3), handler.defaultProfile());
    // Appending does not change the current profile.
    QCOMPARE(handler.currentId(), 0);
}

void TestWorkProfileHandler::removeProfile_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("expectedCurrent");

    // Removing a profile before the current one moves the current id down: current 2 with 0
    // removed becomes 1.
    QTest::newRow("before the current") << 2 << 0 << QStringList{ "B", "C" } << 1;
    QTest::newRow("after the current") << 0 << 2 << QStringList{ "A", "B" } << 0;
    // The current profile is not removed, and neither is one out of range or negative.
    QTest::newRow("the current") << 2 << 2 << QStringList{ "A", "B", "C" } << 2;
    QTest::newRow("out of range") << 1 << 3 << QStringList{ "A", "B", "C" } << 1;
    QTest::newRow("negative") << 1 << -1 << QStringList{ "A", "B", "C" } << 1;
}

void TestWorkProfileHandler::removeProfile()
{
    QFETCH(int, current);
    QFETCH(int, removed);
    QFETCH(QStringList, names);
    QFETCH(int, expectedCurrent);

    const QString fileName = WorkProfileHandler::defaultFileName();
    QVERIFY(writeFile(fileName, kThreeProfiles));
    WorkProfileHandler handler(nullptr);
    handler.load(fileName);
    handler.applyProfile(current);
    const QString currentName = handler.profileNames().at(current);

    handler.removeProfile(removed);
    QCOMPARE(handler.profileNames(), names);
    QCOMPARE(handler.currentId(), expectedCurrent);
    // Whatever was removed, the current id still points at the profile that was current before.
    QCOMPARE(handler.profileNames().at(handler.currentId()), currentName);
}

void TestWorkProfileHandler::renameProfile()
{
    WorkProfileHandler handler(nullptr);
    SignalRecorder recorder(&handler);
    // Renaming on an empty store first creates the default profile and renames it.
    handler.renameProfile(0, QStringLiteral("North gate"));
    handler.renameProfile(4, QStringLiteral("ignored"));
    QCOMPARE(handler.profileNames(), QStringList{ QStringLiteral("North gate") });
    // Neither creating the default profile nor renaming emits any signal.
    QVERIFY(recorder.events.isEmpty());
}

QTEST_MAIN(TestWorkProfileHandler)
#include "tst_workprofilehandler.moc"
