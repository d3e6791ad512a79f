#pragma once

#include <QJsonArray>
#include <QJsonObject>

// Documents that several tests share.
namespace TestDocuments {

inline QJsonObject roadPart(double width, bool isLane)
{
    return QJsonObject{ { "width", width }, { "is_lane", isLane } };
}

// The road configuration editor's default road: one 3.5-m lane each side,
// 2-m roadsides, no median strip, one straight section of 100 m.
inline QJsonObject defaultRoad()
{
    const QJsonObject parts{ { "-2", roadPart(2, false) },
                             { "-1", roadPart(3.5, true) },
                             { "0", roadPart(0, false) },
                             { "1", roadPart(3.5, true) },
                             { "2", roadPart(2, false) } };
    const QJsonArray sections{ QJsonObject{
            { "is_curved", false }, { "length", 100 }, { "radius", 0 } } };
    return QJsonObject{ { "origin_offset", 0 }, { "parts", parts }, { "sections", sections } };
}

// The camera configuration editor's default document.
inline QJsonObject defaultCamera()
{
    return QJsonObject{ { "x_offset", 0.0 },
                        { "y_offset", 0.0 },
                        { "z_offset", 0.1 },
                        { "azimuth_misalignment", 0.0 },
                        { "altitude_misalignment", 0.0 },
                        { "horizontal_view_angle", 12.0 },
                        { "video_delay", 0 } };
}

} // namespace TestDocuments
