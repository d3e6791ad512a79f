// Pick-up benchmark: the search in each mode on a synthetic scene (a camera
// 6.1 m high with a 40-degree view over a 1280 x 720 px picture; checkpoints
// made with the forward mapping of a known mounting). Prints the median
// milliseconds of a whole pick-up per mode and how far the result is off.

#include "ivexor17client.h"
#include "projectiondrawer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Size of the synthetic picture; the checkpoints' screen positions lie in it.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Odd, so the median after sorting is the single middle element, at index 2 of 5.
constexpr int kRuns = 5;
constexpr double kViewAngle = 40.0;
// The result and the truth differ in azimuth and elevation in radians, and this turns that
// difference into degrees for printing.
constexpr double kRadToDeg = 180.0 / 3.141592653589793;

// The mounting from which the checkpoints are mapped. Each mode's search result is compared
// against it.
const RadarPosition kTruth(0.0, -4.3, 6.2, 4.7, 11.3, 0.0, true);

// The view angle here is the one mode 3's reported view angle is measured against.
QJsonObject camera()
{
    return QJsonObject{ { "z_offset", 0.1 }, { "horizontal_view_angle", kViewAngle } };
}

QVector<ProjectionDrawer::Checkpoint> checkpoints(ProjectionDrawer &drawer, bool withX)
{
    // With the true mounting shown, `mapToScreen` projects through it.
    drawer.showPosition(kTruth);
    QVector<ProjectionDrawer::Checkpoint> result;
    // There are four road points at distances 22 and 70 m and lateral offsets 1.75 and -5.25 m.
    // Each checkpoint pairs a pixel with the point's lateral offset.
    for (const QPointF &road :
         { QPointF(22, 1.75), QPointF(70, 1.75), QPointF(22, -5.25), QPointF(70, -5.25) }) {
        QPoint screen;
        drawer.mapToScreen(road, &screen);
        result.append({ screen, road.y() });
    }
    // The fifth mark at 45 m carries the distance 45, not a lateral offset.
    if (withX) {
        QPoint screen;
        drawer.mapToScreen(QPointF(45, -1.75), &screen);
        result.append({ screen, 45.0 });
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "pick-up search, " << kWidth << " x " << kHeight << " px, median of " << kRuns
        << " runs\n";

    // Only mode 3 gets the fifth checkpoint and reports the view angle.
    for (int mode = 1; mode <= 3; ++mode) {
        // A new picture and drawer for each mode keep one mode's search from affecting the next.
        QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        ProjectionDrawer drawer(&picture);
        drawer.setEnabled(true);
        drawer.showRadarState(IVexor17Client::RadarWorking);
        drawer.setXoltConfig(camera());
        const QVector<ProjectionDrawer::Checkpoint> marks = checkpoints(drawer, mode == 3);

        std::vector<double> times;
        RadarPosition found;
        double viewAngle = 0.0;
        bool picked = false;
        for (int run = 0; run < kRuns; ++run) {
            // Each run starts from the true mounting.
            drawer.showPosition(kTruth);
            // The spies exist before `beginPickup`, so they catch the signals sent during the
            // pickup.
            QSignalSpy position(&drawer, SIGNAL(pickedRadarPosition(RadarPosition)));
            QSignalSpy result(&drawer, SIGNAL(pickupResult(bool, double)));
            drawer.beginPickup();
            QElapsedTimer timer;
            timer.start();
            // Only the search itself is timed.
            drawer.pickup(mode, marks);
            times.push_back(timer.nsecsElapsed() / 1e6);
            drawer.endPickup();
            // `picked` reflects the last run alone, while `found` keeps the last successful run's
            // values.
            picked = !result.isEmpty() && result.constFirst().at(0).toBool();
            if (picked) {
                found = position.constFirst().at(0).value<RadarPosition>();
                viewAngle = result.constFirst().at(1).toDouble();
            }
        }
        std::sort(times.begin(), times.end());
        out << "  mode " << mode << ": " << QString::number(times.at(times.size() / 2), 'f', 1)
            << " ms";
        if (picked) {
            out << "; off by Y " << QString::number(found.yOffset - kTruth.yOffset, 'f', 3)
                << " m, height " << QString::number(found.height - kTruth.height, 'f', 3)
                << " m, azimuth "
                << QString::number((found.azimuth - kTruth.azimuth) * kRadToDeg, 'f', 3)
                << " deg, elevation "
                << QString::number((found.altitude - kTruth.altitude) * kRadToDeg, 'f', 3)
                << " deg";
            if (mode == 3)
                out << ", view angle " << QString::number(viewAngle - kViewAngle, 'f', 3) << " deg";
        } else {
            out << "; not picked";
        }
        out << "\n";
        out.flush();
    }
    return 0;
}
