#pragma once

#include <QString>

// The keys of the camera configuration document, shared by the projection
// that reads it and the editor that writes it.
namespace XoltConfigKeys {

inline const QString xOffset = QStringLiteral("x_offset");
inline const QString yOffset = QStringLiteral("y_offset");
inline const QString zOffset = QStringLiteral("z_offset");
inline const QString azimuthMisalignment = QStringLiteral("azimuth_misalignment");
inline const QString altitudeMisalignment = QStringLiteral("altitude_misalignment");
inline const QString horizontalViewAngle = QStringLiteral("horizontal_view_angle");
inline const QString videoDelay = QStringLiteral("video_delay");

// The editor's initial form, which an empty document is answered with.
constexpr double kDefaultZOffset = 0.1;
constexpr double kDefaultViewAngle = 12.0;

} // namespace XoltConfigKeys
