// The lane-bounds document (marks "0" to "19", each lanes "0" to "8" with
// "y_min" and "y_max") as the work profile holds it: the lane-bounds getter
// reads it as the store hands it back and sends the decoded bounds to the
// traffic scheme and the projection (in the main window's receiver order),
// which paint them over the default road into images. The document written
// from the decoded bounds must read back to the same document.
//
// Input: the document's JSON text (anything that is no object reads as {}).

#include "displaychain.h"
#include "fuzzapplication.h"

#include "lanebounds.h"
#include "lanesboundsgetter.h"
#include "radarposition.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr double kMountingHeight = 6.0;
constexpr double kMountingAltitude = 10.0;
constexpr double kViewAngle = 40.0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::instance();
    const QJsonObject document =
            QJsonDocument::fromJson(FuzzApplication::bytes(data, size)).object();
    {
        DisplayChain chain(DisplayChain::kDefaultWidth, DisplayChain::kDefaultHeight,
                           DisplayChain::Projection);
        DisplayChain::View view;
        view.showLaneBounds = true;
        view.videoLaneBounds = true;
        chain.applyView(view);
        QJsonObject camera = DisplayChain::defaultCamera();
        camera.insert(QStringLiteral("horizontal_view_angle"), kViewAngle);
        chain.applyCamera(camera);
        chain.showPosition(
                RadarPosition(0.0, 0.0, kMountingHeight, 0.0, kMountingAltitude, 0.0, true));
        chain.applyRoad(DisplayChain::defaultRoad());

        LanesBoundsGetter getter(nullptr);
        chain.attachLanesBounds(&getter);
        getter.setLanesBounds(document);
        chain.paint();
        chain.paintProjection();

        const QJsonObject written = LanesBoundsGetter::toJson(getter.lanesBounds());
        if (LanesBoundsGetter::toJson(LanesBoundsGetter::fromJson(written)) != written)
            std::abort();
    }
    FuzzApplication::settle();
    return 0;
}
