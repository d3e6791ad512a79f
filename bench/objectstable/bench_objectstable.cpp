// Frame benchmark of the objects table: the panel shown at 900 x 700 px in
// both-tables mode, fed frames of 64 tracked objects and 128 raw points as
// the client and the object helper deliver them (rows reused from the frame
// before): frames where every text changes, frames that repeat the one
// before (nothing changes), and full-load frames as the demo radar sends
// them (vehicles move and sway at constant speeds, the raw points stand,
// every time changes). Times the frame's work (frame start to frame end)
// and, apart, the repaint that the event loop runs after it, and a repaint
// of both tables' whole viewports after a frame (as when the window is
// uncovered); prints the medians in milliseconds and the cells painted a
// full-load frame (the cells that the repainted region of the viewports
// touches). With --fill-all the table fills the cells of every row with
// every frame, not only of the rows in view. Under callgrind
// (--collect-atstart=no) only the full-load frames and their repaints are
// counted. With --scene NAME it times instead the frames of a road scene
// (straight, flowing, jam, capacity, rush, or all of them in turn) as the
// radar client and the object helper deliver them, the same figures as for
// the full-load frames. --style NAME (or -style NAME) paints with that style
// of QStyleFactory, --style all with each in turn; the style's name heads the
// figures.

#include "objectstablewidget.h"

#include "ivexor17client.h"
#include "scenefeed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTextStream>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The most the radar reports in one frame.
constexpr int kObjectsPerFrame = 64;
constexpr int kRawPointsPerFrame = 128;
constexpr int kFrames = 200;
constexpr int kWarmUpFrames = 20;
constexpr qint64 kFrameMs = 50;
constexpr int kWidth = 900;
constexpr int kHeight = 700;

void frame(ObjectsTableWidget &table, const QDateTime &time, int index)
{
    table.startFilling();
    for (int i = 0; i < kObjectsPerFrame; ++i) {
        RoadObject o(uchar(i), 15.0 + 0.1 * index, 0.2 * std::sin(i), 10.0 + 3.0 * i + index,
                     -5.0 + 0.15 * i, 4.5, time);
        o.setLane(uchar(i % 4));
        table.addObject(o);
    }
    for (int i = 0; i < kRawPointsPerFrame; ++i)
        table.addRawObject(RawRoadObject(uchar(i), -12.0 - 0.01 * index, 20.0 + i, -10.0 + 0.15 * i,
                                         200 + i, time));
    table.finishFilling();
}

// A full-load frame: speeds, lengths and lanes stay, positions move, the
// standing raw points keep their values; only the time is new.
void movingFrame(ObjectsTableWidget &table, const QDateTime &time, int index)
{
    table.startFilling();
    for (int i = 0; i < kObjectsPerFrame; ++i) {
        const double speed = 1.0 + 0.1 * (i / 8);
        RoadObject o(uchar(i), speed, 0.06 * std::cos(0.2 * index + i),
                     0.2 + 3.0 * i + speed * index * 0.05, -5.0 + 0.3 * std::sin(0.2 * index + i),
                     4.0 + (i % 3) * 0.5, time);
        o.setLane(uchar(1 + i / 32));
        table.addObject(o);
    }
    for (int i = 0; i < kRawPointsPerFrame; ++i)
        table.addRawObject(RawRoadObject(uchar(i), 0.0, 20.0 + i, -10.0 + 0.15 * i, 200 + i, time));
    table.finishFilling();
}

QString median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return QString::number(values[values.size() / 2], 'f', 3);
}

// The scene's frame as the client and the object helper deliver it.
void sceneFrame(ObjectsTableWidget &table, const SceneFeed &feed)
{
    table.startFilling();
    for (const RoadObject &object : feed.objects())
        table.addObject(object);
    for (const RawRoadObject &raw : feed.rawPoints())
        table.addRawObject(raw);
    table.finishFilling();
}

// Counts the cells of both tables that their viewports' paint events reach.
class CellCounter : public QObject
{
public:
    explicit CellCounter(ObjectsTableWidget &table)
        : m_tables{ table.objectsTable(), table.rawObjectsTable() }
    {
        for (QTableWidget *t : m_tables)
            t->viewport()->installEventFilter(this);
    }

    qint64 cells() const { return m_cells; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        for (QTableWidget *t : m_tables) {
            if (watched != t->viewport())
                continue;
            const QRegion &region = static_cast<QPaintEvent *>(event)->region();
            const int rows = t->rowCount();
            for (int row = std::max(0, t->rowAt(0)); row < rows; ++row) {
                if (t->rowViewportPosition(row) >= t->viewport()->height())
                    break;
                for (int column = 0; column < t->columnCount(); ++column) {
                    if (region.intersects(t->visualRect(t->model()->index(row, column))))
                        ++m_cells;
                }
            }
        }
        return false;
    }

private:
    QTableWidget *m_tables[2];
    qint64 m_cells = 0;
};

void showTable(ObjectsTableWidget &table, bool fillAll)
{
    // --fill-all: every row filled with every frame, as the rows in view are.
    table.setFillsRowsOutOfView(fillAll);
    table.resize(kWidth, kHeight);
    table.setPaintObjects(true);
    table.showRadarState(IVexor17Client::RadarWorking);
    table.showObjectsMode(2);
    table.show();
    QCoreApplication::processEvents();
}

// The frames of a scene: their work, the repaint after each, the cells it
// painted, and every fourth a repaint of both tables whole.
void runScene(QTextStream &out, RoadScene::Kind kind, bool fillAll)
{
    ObjectsTableWidget table(nullptr);
    showTable(table, fillAll);
    const CellCounter counter(table);
    SceneFeed feed(kind);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        feed.next();
        sceneFrame(table, feed);
        QCoreApplication::processEvents();
    }
    std::vector<double> frameMs;
    std::vector<double> paintMs;
    std::vector<double> fullPaintMs;
    qint64 cells = 0;
    int mostObjects = 0;
    QElapsedTimer timer;
    for (int i = 0; i < kFrames; ++i) {
        const qint64 cellsBefore = counter.cells();
        // The scene's own work is no part of the frame's.
        feed.next();
        timer.start();
        CALLGRIND_TOGGLE_COLLECT;
        sceneFrame(table, feed);
        const qint64 framed = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        CALLGRIND_TOGGLE_COLLECT;
        cells += counter.cells() - cellsBefore;
        mostObjects = std::max(mostObjects, int(feed.objects().size()));
        frameMs.push_back(framed / 1e6);
        paintMs.push_back((timer.nsecsElapsed() - framed) / 1e6);
        if (i % 4 == 0) {
            timer.start();
            table.objectsTable()->viewport()->repaint();
            table.rawObjectsTable()->viewport()->repaint();
            fullPaintMs.push_back(timer.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
        }
    }
    out << "objects table, " << QApplication::style()->objectName() << " style, "
        << RoadScene::nameOf(kind) << " scene, up to " << mostObjects << " objects and "
        << kRawPointsPerFrame << " raw points a frame, " << kWidth << " x " << kHeight
        << " px (medians of " << kFrames << "):\n"
        << "  frame " << median(frameMs) << " ms, repaint after it " << median(paintMs) << " ms, "
        << QString::number(double(cells) / kFrames, 'f', 1) << " cells painted a frame\n"
        << "  whole tables repainted after it: " << median(fullPaintMs) << " ms\n";
    out.flush();
}

// The full-load frames of straight traffic, new and repeated.
void runFrames(QTextStream &out, bool fillAll)
{
    ObjectsTableWidget table(nullptr);
    showTable(table, fillAll);
    const CellCounter counter(table);

    const QDateTime start = QDateTime::currentDateTimeUtc();
    int index = 0;
    for (; index < kWarmUpFrames; ++index) {
        frame(table, start.addMSecs(index * kFrameMs), index);
        QCoreApplication::processEvents();
    }

    // changed: every frame new; repeated: the same frame again.
    std::vector<double> frameMs[3];
    std::vector<double> paintMs[3];
    std::vector<double> fullPaintMs;
    qint64 movingCells = 0;
    QElapsedTimer timer;
    for (int i = 0; i < kFrames; ++i) {
        const bool repeat = i % 2 == 1;
        if (!repeat)
            ++index;
        timer.start();
        frame(table, start.addMSecs(index * kFrameMs), index);
        const qint64 framed = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        frameMs[repeat].push_back(framed / 1e6);
        paintMs[repeat].push_back((timer.nsecsElapsed() - framed) / 1e6);
    }
    for (int i = 0; i < kFrames; ++i) {
        ++index;
        const qint64 cellsBefore = counter.cells();
        timer.start();
        CALLGRIND_TOGGLE_COLLECT;
        movingFrame(table, start.addMSecs(index * kFrameMs), index);
        const qint64 framed = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        CALLGRIND_TOGGLE_COLLECT;
        movingCells += counter.cells() - cellsBefore;
        frameMs[2].push_back(framed / 1e6);
        paintMs[2].push_back((timer.nsecsElapsed() - framed) / 1e6);
        if (i % 4 == 0) {
            timer.start();
            table.objectsTable()->viewport()->repaint();
            table.rawObjectsTable()->viewport()->repaint();
            fullPaintMs.push_back(timer.nsecsElapsed() / 1e6);
            // What the repaints leave to the event loop is not the next
            // frame's.
            QCoreApplication::processEvents();
        }
    }
    out << "objects table, " << QApplication::style()->objectName() << " style, "
        << kObjectsPerFrame << " objects and " << kRawPointsPerFrame << " raw points a frame, "
        << kWidth << " x " << kHeight << " px (medians of " << kFrames / 2 << "):\n"
        << "  new frame: frame " << median(frameMs[0]) << " ms, repaint after it "
        << median(paintMs[0]) << " ms\n"
        << "  repeated frame: frame " << median(frameMs[1]) << " ms, repaint after it "
        << median(paintMs[1]) << " ms\n"
        << "  full-load frame (medians of " << kFrames << "): frame " << median(frameMs[2])
        << " ms, repaint after it " << median(paintMs[2]) << " ms, "
        << QString::number(double(movingCells) / kFrames, 'f', 1) << " cells painted a frame\n"
        << "  whole tables repainted after it: " << median(fullPaintMs) << " ms\n";
    out.flush();
}

// The styles of a --style argument: a style's name, or "all" for every
// style there is. False for a style there is not.
bool stylesNamed(const QString &value, QStringList *styles)
{
    const QStringList keys = QStyleFactory::keys();
    if (value == QLatin1String("all")) {
        *styles = keys;
        return !styles->isEmpty();
    }
    for (const QString &key : keys) {
        if (key.compare(value, Qt::CaseInsensitive) == 0) {
            *styles = QStringList{ key };
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The style is taken here, before QApplication takes its own -style
    // (and --style) option out of the arguments.
    QString style;
    bool styleGiven = false;
    std::vector<char *> kept;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if ((argument == "-style" || argument == "--style") && i + 1 < argc) {
            style = QString::fromLocal8Bit(argv[++i]);
            styleGiven = true;
        } else if (argument.startsWith("-style=") || argument.startsWith("--style=")) {
            style = QString::fromLocal8Bit(argument.mid(argument.indexOf('=') + 1));
            styleGiven = true;
        } else {
            kept.push_back(argv[i]);
        }
    }
    int keptCount = int(kept.size());
    kept.push_back(nullptr);
    QApplication app(keptCount, kept.data());
    const QStringList arguments = app.arguments();
    const bool fillAll = arguments.contains(QStringLiteral("--fill-all"));
    const int sceneOption = arguments.indexOf(QStringLiteral("--scene"));
    QVector<RoadScene::Kind> scenes;
    // Without --style, the platform's own style.
    QStringList styles{ QString() };
    if ((sceneOption > 0 && !SceneFeed::scenesNamed(arguments.value(sceneOption + 1), &scenes))
        || (styleGiven && !stylesNamed(style, &styles))) {
        QTextStream(stderr) << "usage: bench_objectstable [--fill-all] [--scene "
                            << SceneFeed::sceneChoices() << "] [--style "
                            << QStyleFactory::keys().join(QLatin1Char('|')) << "|all]\n";
        return 2;
    }
    QTextStream out(stdout);
    for (const QString &name : qAsConst(styles)) {
        if (!name.isEmpty())
            QApplication::setStyle(QStyleFactory::create(name));
        if (sceneOption < 0)
            runFrames(out, fillAll);
        for (const RoadScene::Kind kind : qAsConst(scenes))
            runScene(out, kind, fillAll);
    }
    return 0;
}
