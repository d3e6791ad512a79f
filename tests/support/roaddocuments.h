#pragma once

#include <QJsonArray>
#include <QJsonObject>

// Road documents as the road configuration editor writes them, for the tests
// and benchmarks of everything that the road builder feeds.
namespace RoadDocuments {

// One entry of "parts": a lane or a strip of the given width, metres.
inline QJsonObject part(double width, bool isLane)
{
    return QJsonObject{ { "width", width }, { "is_lane", isLane } };
}

// One entry of "sections": a straight (radius 0) or a curved piece of road.
inline QJsonObject section(bool isCurved, double radius, double length)
{
    return QJsonObject{ { "is_curved", isCurved }, { "radius", radius }, { "length", length } };
}

// The editor's default road: one 3.5-m lane each side, 2-m roadsides, no
// median strip, one straight section of 100 m.
inline QJsonObject defaultRoad()
{
    return QJsonObject{ { "origin_offset", 0 },
                        { "parts",
                          QJsonObject{ { "-2", part(2, false) },
                                       { "-1", part(3.5, true) },
                                       { "0", part(0, false) },
                                       { "1", part(3.5, true) },
                                       { "2", part(2, false) } } },
                        { "sections", QJsonArray{ section(false, 0, 100) } } };
}

} // namespace RoadDocuments
