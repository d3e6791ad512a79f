// Registers the radar value types with the meta-type system before main()
// runs: the main window's string-based connections carry them by name.

#include "lanebounds.h"
#include "polygonstats.h"
#include "radarposition.h"
#include "rawroadobject.h"
#include "roadobject.h"

namespace {

const int kRegistered = [] {
    qRegisterMetaType<RoadObject>("RoadObject");
    qRegisterMetaType<RawRoadObject>("RawRoadObject");
    qRegisterMetaType<RadarPosition>("RadarPosition");
    qRegisterMetaType<PolygonStats>("PolygonStats");
    qRegisterMetaType<LaneBounds>("LaneBounds");
    qRegisterMetaType<LanesBoundsOnMark>("LanesBoundsOnMark");
    qRegisterMetaType<LanesBoundsData>("LanesBoundsData");
    return 0;
}();

} // namespace
