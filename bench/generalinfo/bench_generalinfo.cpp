// Frame benchmark of the general information: the panel in its group box
// as the main window holds it, shown, fed the frames of a working radar at
// 20 frames a second (a frame time, a cycle number counting up, an uptime
// 50 ms later each frame; the cycle rate measured from cycle 201 on). Times
// the frame's work (the panel's slots) and, apart, the repaint that the
// event loop runs after it, with the layouts that the window redoes; prints
// the medians in microseconds, and the layouts and paints a frame.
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
// With --style NAME (or -style NAME, QApplication's own option) the panel
// is shown in that widget style (one of QStyleFactory::keys(), or all of
// them in turn); without it, in the application's default style.
//
// With --plain-labels the value labels are plain transparent labels, not
// opaque ones (SolidLabel), so that a new value repaints the group box and
// the panel beneath them too.
//
//   bench_generalinfo [--frames N] [--scene NAME|all] [--style NAME|all] [--plain-labels]

#include "generalinfowindow.h"
#include "scenefeed.h"
#include "solidlabel.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kDefaultFrames = 2000;
// Enough for the rate to be measured once (cycle 201) before the timing.
constexpr int kWarmUpFrames = 220;
constexpr qint64 kFrameMs = 50;
// The uptime of the first frame: an hour and a bit, so that every field shows.
constexpr qint64 kFirstUptimeMs = 3 * 86400000LL + 3723456;

using Frame = GeneralInfoWindow::Frame;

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

// The measured frames' work and repaint.
Q_NEVER_INLINE void feedFrame(GeneralInfoWindow &info, const QDateTime &start, int index,
                              const SceneFeed *scene)
{
    info.feed(frameAt(start, index, scene));
}

Q_NEVER_INLINE void paintFrame()
{
    QCoreApplication::processEvents();
}

// Counts the events of one type that the watched objects receive.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    { }

    void watch(QObject *object) { object->installEventFilter(this); }
    qint64 count() const { return m_count; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    qint64 m_count = 0;
};

QString median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return QString::number(values[values.size() / 2], 'f', 1);
}

} // namespace

namespace {

// The panel fed `frames` measured frames after the warm-up; with a scene,
// the scene's frames; in the application's style, named `style`.
void run(QTextStream &out, int frames, SceneFeed *scene, const QString &style, bool plainLabels)
{
    GeneralInfoWindow info;
    QWidget &window = info.window;
    CollapsibleGroupBox *box = info.box;
    GeneralInfoWidget *panel = info.panel;
    for (SolidLabel *label : panel->findChildren<SolidLabel *>())
        label->setPaintsBackground(!plainLabels);
    panel->showRadarState(GeneralInfoWindow::kRadarWorking);
    window.show();
    QCoreApplication::processEvents();

    const QDateTime start = QDateTime::currentDateTimeUtc();
    int index = 0;
    for (; index < kWarmUpFrames; ++index) {
        if (scene)
            scene->next();
        info.feed(frameAt(start, index, scene));
        QCoreApplication::processEvents();
    }

    // Layouts that the window, the box or the panel redo, and the paints of
    // the value labels and of the box beneath them.
    EventCounter layouts(QEvent::LayoutRequest);
    layouts.watch(&window);
    layouts.watch(box);
    layouts.watch(panel);
    EventCounter labelPaints(QEvent::Paint);
    labelPaints.watch(info.cycleValue());
    labelPaints.watch(info.uptimeValue());
    EventCounter boxPaints(QEvent::Paint);
    boxPaints.watch(box);
    std::vector<double> frameUs;
    std::vector<double> paintUs;
    std::vector<double> bothUs;
    QElapsedTimer timer;
    for (int i = 0; i < frames; ++i, ++index) {
        // The radar's work, not the panel's.
        if (scene)
            scene->next();
        timer.start();
        feedFrame(info, start, index, scene);
        const qint64 fed = timer.nsecsElapsed();
        paintFrame();
        const qint64 both = timer.nsecsElapsed();
        frameUs.push_back(fed / 1e3);
        paintUs.push_back((both - fed) / 1e3);
        bothUs.push_back(both / 1e3);
    }

    const auto perFrame = [frames](qint64 count) {
        return QString::number(double(count) / frames, 'f', 2);
    };
    out << "general information, "
        << (scene ? scene->scene().name() + QStringLiteral(" scene, ") : QString()) << style
        << " style, " << (plainLabels ? "plain" : "opaque") << " value labels, " << frames << " frames at " << 1000 / kFrameMs
        << " frames a second (medians):\n"
        << "  frame " << median(frameUs) << " us, paint and layout after it " << median(paintUs)
        << " us, both " << median(bothUs) << " us\n"
        << "  a frame: " << perFrame(layouts.count()) << " layout requests, "
        << perFrame(labelPaints.count()) << " value label paints, "
        << perFrame(boxPaints.count()) << " group box paints\n";
    out.flush();
}

} // namespace

namespace {

// Takes the style options (--style NAME, -style NAME, --style=NAME or
// -style=NAME) out of argv, which QApplication would take one style from
// and warn of "all" or a style it does not know; the names given, in order.
QStringList takeStyleNames(int &argc, char **argv)
{
    QStringList names;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if ((argument == "--style" || argument == "-style") && i + 1 < argc) {
            names.append(QString::fromLocal8Bit(argv[++i]));
        } else if (argument.startsWith("--style=") || argument.startsWith("-style=")) {
            names.append(QString::fromLocal8Bit(argument.mid(argument.indexOf('=') + 1)));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList styleNames = takeStyleNames(argc, argv);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    const auto usage = [&err] {
        err << "usage: bench_generalinfo [--frames N] [--scene " << SceneFeed::sceneChoices()
            << "] [--style " << QStyleFactory::keys().join(QLatin1Char('|'))
            << "|all] [--plain-labels]\n";
        return 2;
    };
    int frames = kDefaultFrames;
    const int framesAt = arguments.indexOf(QStringLiteral("--frames"));
    if (framesAt > 0 && framesAt + 1 < arguments.size())
        frames = std::max(1, arguments.at(framesAt + 1).toInt());

    // Without a style option, the application's default style.
    QStringList styles;
    for (const QString &name : styleNames) {
        if (name == QLatin1String("all"))
            styles += QStyleFactory::keys();
        else if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive))
            styles.append(name);
        else
            return usage();
    }

    QVector<RoadScene::Kind> scenes;
    const int sceneAt = arguments.indexOf(QStringLiteral("--scene"));
    if (sceneAt > 0 && !SceneFeed::scenesNamed(arguments.value(sceneAt + 1), &scenes))
        return usage();

    const bool plainLabels = arguments.contains(QStringLiteral("--plain-labels"));
    QTextStream out(stdout);
    const auto runStyle = [&](const QString &style) {
        if (sceneAt < 0) {
            run(out, frames, nullptr, style, plainLabels);
            return;
        }
        for (const RoadScene::Kind kind : qAsConst(scenes)) {
            SceneFeed scene(kind);
            run(out, frames, &scene, style, plainLabels);
        }
    };
    if (styles.isEmpty()) {
        runStyle(QApplication::style()->objectName());
        return 0;
    }
    for (const QString &style : qAsConst(styles)) {
        QApplication::setStyle(QStyleFactory::create(style));
        runStyle(style);
    }
    return 0;
}
