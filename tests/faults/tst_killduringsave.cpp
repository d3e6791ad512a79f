// A process that saves a large work-profile file with the real store is
// killed with SIGKILL at varied moments, many times over (VEXOR17_KILLS
// kills, 50 by default). After every kill the file must be a whole document
// of one generation, the last one saved or the one being saved, with every
// profile in it; never a mix, an empty file or a lost profile. The store
// must also never find it unusable and set it aside.

#include "connectwarnings.h"
#include "workprofilehandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr int kDefaultKills = 50;
constexpr int kProfiles = 200;
// Kills land this long after the helper's first line, spread over a few
// saves of the file.
constexpr int kMaxKillDelayMs = 400;
constexpr int kStartTimeoutMs = 30000;

int killsToMake()
{
    bool ok = false;
    const int kills = qEnvironmentVariableIntValue("VEXOR17_KILLS", &ok);
    return ok && kills > 0 ? kills : kDefaultKills;
}

int generationOf(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '));
    return words.size() == 4 ? words.last().toInt() : -1;
}

} // namespace

class tst_KillDuringSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fileStaysWholeUnderKills();
};

void tst_KillDuringSave::initTestCase()
{
    ConnectWarnings::install();
}

void tst_KillDuringSave::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_KillDuringSave::fileStaysWholeUnderKills()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = QDir(dir.path()).filePath(WorkProfileHandler::defaultFileName());
    const int kills = killsToMake();
    QRandomGenerator random(20240517);

    // The old document that the first helper finds: generation 0.
    {
        WorkProfileHandler store(nullptr);
        store.isValidId(0);
        while (store.profileNames().size() < kProfiles)
            store.appendProfile(-1);
        for (int i = 0; i < kProfiles; ++i) {
            store.applyProfile(i);
            store.renameProfile(i, QStringLiteral("Profile %1 generation 0").arg(i));
            store.setRoadConfig(QJsonObject{ { QStringLiteral("origin_offset"), 0 } });
        }
        QVERIFY(store.save(fileName));
    }

    int survived = 0;
    int killedWhileSaving = 0;
    int fileGeneration = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess saver;
        saver.setWorkingDirectory(dir.path());
        saver.setProcessChannelMode(QProcess::SeparateChannels);
        saver.start(QStringLiteral(VEXOR17_PROFILE_SAVER), { QString::number(kProfiles) });
        QVERIFY2(saver.waitForStarted(kStartTimeoutMs), qPrintable(saver.errorString()));
        // The first line comes when the first save begins.
        QTRY_VERIFY_WITH_TIMEOUT(saver.canReadLine() || saver.state() != QProcess::Running,
                                 kStartTimeoutMs);
        QCOMPARE(saver.state(), QProcess::Running);

        bool killed = false;
        const int delayMs = int(random.bounded(kMaxKillDelayMs));
        QTimer::singleShot(delayMs, &saver, [&saver, &killed] {
            ::kill(pid_t(saver.processId()), SIGKILL);
            killed = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(killed, kStartTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(saver.state(), QProcess::NotRunning, kStartTimeoutMs);
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        // What the helper said before it died: the last save that ended and
        // the one that was running, if any.
        int lastSaved = fileGeneration;
        int saving = -1;
        const QList<QByteArray> lines = saver.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2)
                continue;
            if (words.at(0) == "saving") {
                saving = words.at(1).toInt();
            } else if (words.at(0) == "saved") {
                lastSaved = words.at(1).toInt();
                saving = -1;
            }
        }
        if (saving >= 0)
            ++killedWhileSaving;

        // The file is whole JSON of one generation.
        QFile file(fileName);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("kill %1").arg(kill)));
        const QByteArray content = file.readAll();
        file.close();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        QVERIFY2(error.error == QJsonParseError::NoError,
                 qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(error.errorString())));

        WorkProfileHandler store(nullptr);
        store.load(fileName);
        const QStringList names = store.profileNames();
        QCOMPARE(names.size(), kProfiles);
        const int generation = generationOf(names.first());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(names.at(i),
                     QStringLiteral("Profile %1 generation %2").arg(i).arg(generation));
        QVERIFY2(generation == lastSaved || generation == saving,
                 qPrintable(QStringLiteral("kill %1: generation %2, last saved %3, saving %4")
                                    .arg(kill)
                                    .arg(generation)
                                    .arg(lastSaved)
                                    .arg(saving)));
        // Every profile's road is of that generation too.
        for (int i = 0; i < names.size(); ++i) {
            const QJsonObject road = store.profile(i)
                                             .value(QStringLiteral("view"))
                                             .toObject()
                                             .value(QStringLiteral("traffic_scheme"))
                                             .toObject()
                                             .value(QStringLiteral("road_config"))
                                             .toObject();
            QCOMPARE(road.value(QStringLiteral("origin_offset")).toInt(), generation);
        }
        fileGeneration = generation;
        ++survived;
    }

    // A sound file is never set aside.
    const QStringList backups =
            QDir(dir.path()).entryList({ QStringLiteral("*.bak*") }, QDir::Files | QDir::Hidden);
    QVERIFY2(backups.isEmpty(), qPrintable(backups.join(QLatin1Char(' '))));
    QVERIFY2(killedWhileSaving > 0, "no kill landed during a save; the test proved nothing");
    qInfo("kills: %d made, %d survived, %d during a save", kills, survived, killedWhileSaving);
}

QTEST_GUILESS_MAIN(tst_KillDuringSave)
#include "tst_killduringsave.moc"
