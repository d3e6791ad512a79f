#pragma once

#include "polygondirectionstats.h"

#include <QDateTime>
#include <QMetaType>

// The statistics of one detection polygon in one frame.
class PolygonStats
{
public:
    PolygonStats() = default;
    PolygonStats(uchar polygonId, const PolygonDirectionStats &outgoing,
                 const PolygonDirectionStats &oncoming, const QDateTime &updated);

    void update(const PolygonDirectionStats &outgoing, const PolygonDirectionStats &oncoming,
                const QDateTime &updated);
    // True when `updated` lies more than 500 ms before `time`.
    bool isOutdated(const QDateTime &time) const;

    uchar polygonId = 0;
    PolygonDirectionStats outgoing;
    PolygonDirectionStats oncoming;
    QDateTime updated;
};

Q_DECLARE_METATYPE(PolygonStats)
