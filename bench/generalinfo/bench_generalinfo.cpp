// Frame benchmark of the general information: the panel in its group box
// as the main window holds it, shown, fed the frames of a working radar at
// 20 frames a second (a frame time, a cycle number counting up, an uptime
// 50 ms later each frame; the cycle rate measured from cycle 201 on). Times
// the frame's work (the panel's slots) and, apart, the repaint that the
// event loop runs after it; prints the medians in microseconds, and the
// texts and glyphs drawn a frame.
//
// The measured frames' work and repaints run in feedFrame and paintFrame,
// for valgrind --tool=callgrind --toggle-collect=...
//
// With --scene NAME the frames are those of a road scene (straight,
// flowing, jam, capacity, rush, or all of them in turn): their times, and
// the uptime as the scene runs. The panel shows nothing of the traffic, so
// every scene gives it the same work; the figures stand beside the other
// displays' for the same scene.
//
//   bench_generalinfo [--frames N] [--scene NAME|all]

#include "backdroplabel.h"
#include "collapsiblegroupbox.h"
#include "generalinfowidget.h"
#include "scenefeed.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kDefaultFrames = 2000;
// Enough for the rate to be measured once (cycle 201) before the timing.
constexpr int kWarmUpFrames = 220;
constexpr qint64 kFrameMs = 50;
constexpr int kRadarWorking = 2;
// The uptime of the first frame: an hour and a bit, so that every field shows.
constexpr qint64 kFirstUptimeMs = 3 * 86400000LL + 3723456;

// What a frame brings the panel: its time, its cycle number and the
// radar's uptime.
struct Frame
{
    QDateTime time;
    qulonglong cycle = 0;
    qint64 uptimeMs = 0;
};

// Frame `index` of the benchmark's own clock, or of a road scene's as it
// is now.
Frame frameAt(const QDateTime &start, int index, const SceneFeed *scene)
{
    Frame frame;
    frame.cycle = qulonglong(index + 1);
    if (scene) {
        frame.time = scene->time();
        frame.uptimeMs = kFirstUptimeMs + qint64(std::llround(scene->scene().time() * 1000.0));
    } else {
        frame.time = start.addMSecs(index * kFrameMs);
        frame.uptimeMs = kFirstUptimeMs + index * kFrameMs;
    }
    return frame;
}

void feed(GeneralInfoWidget &panel, const Frame &frame)
{
    const qint64 ms = frame.uptimeMs;
    panel.setFrameDateTimeUtc(frame.time);
    panel.showCycleNumber(frame.cycle);
    panel.showUptimeInfo(int(ms / 86400000), int(ms / 3600000 % 24), int(ms / 60000 % 60),
                         int(ms / 1000 % 60), int(ms % 1000));
}

// The measured frames' work and repaint.
Q_NEVER_INLINE void feedFrame(GeneralInfoWidget &panel, const QDateTime &start, int index,
                              const SceneFeed *scene)
{
    feed(panel, frameAt(start, index, scene));
}

Q_NEVER_INLINE void paintFrame()
{
    QCoreApplication::processEvents();
}

QString median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return QString::number(values[values.size() / 2], 'f', 1);
}

} // namespace

namespace {

// The panel fed `frames` measured frames after the warm-up; with a scene,
// the scene's frames.
void run(QTextStream &out, int frames, SceneFeed *scene)
{
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    auto *box = new CollapsibleGroupBox(&window);
    box->setTitle(QStringLiteral("General info   "));
    box->setBacklighted(false);
    outer->addWidget(box);
    outer->addStretch();
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setSpacing(8);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    auto *panel = new GeneralInfoWidget(box);
    boxLayout->addWidget(panel);
    window.resize(360, 160);
    panel->showRadarState(kRadarWorking);
    window.show();
    QCoreApplication::processEvents();

    const QDateTime start = QDateTime::currentDateTimeUtc();
    int index = 0;
    for (; index < kWarmUpFrames; ++index) {
        if (scene)
            scene->next();
        feed(*panel, frameAt(start, index, scene));
        QCoreApplication::processEvents();
    }

    const QList<BackdropLabel *> labels = panel->findChildren<BackdropLabel *>();
    const auto glyphPaints = [&labels] {
        qint64 paints = 0;
        for (const BackdropLabel *label : labels)
            paints += label->glyphPaints();
        return paints;
    };
    const auto drawnGlyphs = [&labels] {
        qint64 glyphs = 0;
        for (const BackdropLabel *label : labels)
            glyphs += label->drawnGlyphs();
        return glyphs;
    };
    const qint64 paintsBefore = glyphPaints();
    const qint64 glyphsBefore = drawnGlyphs();
    std::vector<double> frameUs;
    std::vector<double> paintUs;
    QElapsedTimer timer;
    for (int i = 0; i < frames; ++i, ++index) {
        // The radar's work, not the panel's.
        if (scene)
            scene->next();
        timer.start();
        feedFrame(*panel, start, index, scene);
        const qint64 fed = timer.nsecsElapsed();
        paintFrame();
        frameUs.push_back(fed / 1e3);
        paintUs.push_back((timer.nsecsElapsed() - fed) / 1e3);
    }

    out << "general information, "
        << (scene ? scene->scene().name() + QStringLiteral(" scene, ") : QString()) << frames
        << " frames at " << 1000 / kFrameMs << " frames a second (medians):\n"
        << "  frame " << median(frameUs) << " us, repaint after it " << median(paintUs) << " us\n"
        << "  a frame: " << QString::number(double(glyphPaints() - paintsBefore) / frames, 'f', 2)
        << " texts drawn from glyphs, "
        << QString::number(double(drawnGlyphs() - glyphsBefore) / frames, 'f', 2)
        << " glyphs drawn\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    int frames = kDefaultFrames;
    const int framesAt = arguments.indexOf(QStringLiteral("--frames"));
    if (framesAt > 0 && framesAt + 1 < arguments.size())
        frames = std::max(1, arguments.at(framesAt + 1).toInt());
    QTextStream out(stdout);
    const int sceneAt = arguments.indexOf(QStringLiteral("--scene"));
    if (sceneAt < 0) {
        run(out, frames, nullptr);
        return 0;
    }
    QVector<RoadScene::Kind> scenes;
    if (!SceneFeed::scenesNamed(arguments.value(sceneAt + 1), &scenes)) {
        QTextStream(stderr) << "usage: bench_generalinfo [--frames N] [--scene "
                            << SceneFeed::sceneChoices() << "]\n";
        return 2;
    }
    for (const RoadScene::Kind kind : qAsConst(scenes)) {
        SceneFeed scene(kind);
        run(out, frames, &scene);
    }
    return 0;
}
