// Frame benchmark of the objects history: the window shown at 720 x 400 px,
// filled to its 1000 rows, then frames of 64 tracked objects each (every
// object measured in every frame, so each frame inserts 64 rows into the
// running groups and trims 64 from the top). Times the frame's work (frame
// start to frame end) and, apart, the repaint that the event loop runs after
// it. Prints the medians and the slowest frame in milliseconds; fails when
// the median frame takes more than 3 ms.

#include "historytablewidget.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kObjects = 64;
constexpr int kFrames = 200;
constexpr int kWarmUpFrames = 30;
constexpr qint64 kFrameMs = 50;
constexpr double kBudgetMs = 3.0;
constexpr int kWidth = 720;
constexpr int kHeight = 400;

void frame(HistoryTableWidget &window, int index, const QDateTime &start)
{
    const QDateTime time = start.addMSecs(index * kFrameMs);
    window.startFilling();
    window.setFrameDateTimeUtc(time);
    for (int id = 0; id < kObjects; ++id) {
        RoadObject object(quint8(id), 15.0 + id * 0.1, 0.2, 10.0 + index * 0.75, -5.0 + id * 0.15,
                          4.5, time);
        object.setLane(quint8(id % 4));
        window.addObject(object);
    }
    window.finishFilling();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    HistoryTableWidget window(nullptr);
    window.setPaintObjects(true);
    window.resize(kWidth, kHeight);
    window.show();
    QCoreApplication::processEvents();

    const QDateTime start = QDateTime::currentDateTimeUtc();
    int index = 0;
    while (index < kWarmUpFrames) {
        frame(window, index++, start);
        QCoreApplication::processEvents();
    }

    std::vector<double> frameMs;
    std::vector<double> paintMs;
    QElapsedTimer timer;
    for (int i = 0; i < kFrames; ++i) {
        timer.start();
        frame(window, index++, start);
        const qint64 framed = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        frameMs.push_back(framed / 1e6);
        paintMs.push_back((timer.nsecsElapsed() - framed) / 1e6);
    }
    const double frameMedian = median(frameMs);
    QTextStream out(stdout);
    out << "history, " << kObjects << " objects a frame, " << HistoryTableWidget::kMaxRows
        << " rows: frame median " << QString::number(frameMedian, 'f', 3) << " ms (slowest "
        << QString::number(*std::max_element(frameMs.begin(), frameMs.end()), 'f', 3)
        << " ms, budget " << kBudgetMs << " ms); repaint after it, median "
        << QString::number(median(paintMs), 'f', 3) << " ms\n";
    return frameMedian <= kBudgetMs ? 0 : 1;
}
