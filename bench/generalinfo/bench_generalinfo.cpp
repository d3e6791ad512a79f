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
//   bench_generalinfo [--frames N]

#include "backdroplabel.h"
#include "collapsiblegroupbox.h"
#include "generalinfowidget.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int kDefaultFrames = 2000;
// Enough for the rate to be measured once (cycle 201) before the timing.
constexpr int kWarmUpFrames = 220;
constexpr qint64 kFrameMs = 50;
constexpr int kRadarWorking = 2;
// The uptime of the first frame: an hour and a bit, so that every field shows.
constexpr qint64 kFirstUptimeMs = 3 * 86400000LL + 3723456;

void feed(GeneralInfoWidget &panel, const QDateTime &start, int index)
{
    const qint64 ms = kFirstUptimeMs + index * kFrameMs;
    panel.setFrameDateTimeUtc(start.addMSecs(index * kFrameMs));
    panel.showCycleNumber(qulonglong(index + 1));
    panel.showUptimeInfo(int(ms / 86400000), int(ms / 3600000 % 24), int(ms / 60000 % 60),
                         int(ms / 1000 % 60), int(ms % 1000));
}

// The measured frames' work and repaint.
Q_NEVER_INLINE void feedFrame(GeneralInfoWidget &panel, const QDateTime &start, int index)
{
    feed(panel, start, index);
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
        feed(*panel, start, index);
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
        timer.start();
        feedFrame(*panel, start, index);
        const qint64 fed = timer.nsecsElapsed();
        paintFrame();
        frameUs.push_back(fed / 1e3);
        paintUs.push_back((timer.nsecsElapsed() - fed) / 1e3);
    }

    QTextStream out(stdout);
    out << "general information, " << frames << " frames at " << 1000 / kFrameMs
        << " frames a second (medians):\n"
        << "  frame " << median(frameUs) << " us, repaint after it " << median(paintUs) << " us\n"
        << "  a frame: " << QString::number(double(glyphPaints() - paintsBefore) / frames, 'f', 2)
        << " texts drawn from glyphs, "
        << QString::number(double(drawnGlyphs() - glyphsBefore) / frames, 'f', 2)
        << " glyphs drawn\n";
    return 0;
}
