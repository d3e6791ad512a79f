#pragma once

#include <QString>

// The keys of the road configuration document, shared by the builder that
// reads it and the editor that writes it.
namespace RoadConfigKeys {

inline const QString originOffset = QStringLiteral("origin_offset");
inline const QString parts = QStringLiteral("parts");
inline const QString sections = QStringLiteral("sections");
inline const QString width = QStringLiteral("width");
inline const QString isLane = QStringLiteral("is_lane");
inline const QString isCurved = QStringLiteral("is_curved");
inline const QString length = QStringLiteral("length");
inline const QString radius = QStringLiteral("radius");

} // namespace RoadConfigKeys
