/*
 * Keeps one polygon's statistics for both directions with the time they arrived; update replaces
 * all three together, and isOutdated uses the tracked objects' 500 ms age limit.
 */
#include "polygonstats.h"

#include "roadobject.h"

PolygonStats::PolygonStats(uchar polygonId, const PolygonDirectionStats &outgoing,
                           const PolygonDirectionStats &oncoming, const QDateTime &updated)
    : polygonId(polygonId),
      outgoing(outgoing),
      oncoming(oncoming),
      updated(updated)
{ }

void PolygonStats::update(const PolygonDirectionStats &outgoing,
                          const PolygonDirectionStats &oncoming, const QDateTime &updated)
{
    this->outgoing = outgoing;
    this->oncoming = oncoming;
    this->updated = updated;
}

bool PolygonStats::isOutdated(const QDateTime &time) const
{
    // msecsTo is negative when time lies before updated, so an earlier time never counts as
    // outdated.
    return updated.msecsTo(time) > RoadObject::kOutdatedAfterMs;
}
