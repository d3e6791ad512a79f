// Helper of the kill-during-save test: saves a large work-profile file with
// the real store again and again until it is killed. Run in the folder of
// the file; it loads the file, gives every profile the next generation's
// name and road, saves, and repeats. Before each save it prints
// "saving <generation>", after it "saved <generation>", each on its own line
// and flushed, so that the test knows what the file may hold when it kills.
// Usage: faults_profile_saver <profiles>

#include "workprofilehandler.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int kSections = 20;

QString profileName(int index, int generation)
{
    return QStringLiteral("Profile %1 generation %2").arg(index).arg(generation);
}

// A road document that differs from generation to generation.
QJsonObject road(int index, int generation)
{
    QJsonArray sections;
    for (int i = 0; i < kSections; ++i)
        sections.append(QJsonObject{ { QStringLiteral("is_curved"), i % 2 == 1 },
                                     { QStringLiteral("length"), 10 + generation % 50 + i },
                                     { QStringLiteral("radius"), i % 2 ? 100 + index : 0 } });
    return QJsonObject{ { QStringLiteral("origin_offset"), generation },
                        { QStringLiteral("parts"),
                          QJsonObject{ { QStringLiteral("-1"),
                                         QJsonObject{ { QStringLiteral("width"), 3.5 },
                                                      { QStringLiteral("is_lane"), true } } } } },
                        { QStringLiteral("sections"), sections } };
}

int generationOf(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '));
    return words.size() == 4 ? words.last().toInt() : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int profiles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    if (profiles < 1) {
        std::fprintf(stderr, "usage: faults_profile_saver <profiles>\n");
        return 2;
    }
    const QString fileName = WorkProfileHandler::defaultFileName();
    WorkProfileHandler store(nullptr);
    store.load(fileName);
    store.isValidId(0);
    int generation = generationOf(store.profile(0).value(QStringLiteral("name")).toString());
    while (store.profileNames().size() < profiles)
        store.appendProfile(-1);

    for (;;) {
        ++generation;
        for (int i = 0; i < profiles; ++i) {
            store.applyProfile(i);
            store.renameProfile(i, profileName(i, generation));
            store.setRoadConfig(road(i, generation));
        }
        store.applyProfile(generation % profiles);
        std::printf("saving %d\n", generation);
        std::fflush(stdout);
        QString error;
        if (!store.save(fileName, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}
