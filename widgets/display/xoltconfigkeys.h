#pragma once

#include <QString>

// The keys of the camera configuration document and the range of each value,
// shared by the projection that reads it and the editor that writes it. A
// value outside its range (a hand-edited or damaged document) is clamped to
// it by both.
namespace XoltConfigKeys {

inline const QString xOffset = QStringLiteral("x_offset");
inline const QString yOffset = QStringLiteral("y_offset");
inline const QString zOffset = QStringLiteral("z_offset");
inline const QString azimuthMisalignment = QStringLiteral("azimuth_misalignment");
inline const QString altitudeMisalignment = QStringLiteral("altitude_misalignment");
inline const QString horizontalViewAngle = QStringLiteral("horizontal_view_angle");
inline const QString videoDelay = QStringLiteral("video_delay");

// Camera offsets from the radar, m.
constexpr double kMinOffset = -1.0;
constexpr double kMaxOffset = 1.0;
// Camera angles relative to the radar, degrees.
constexpr double kMinMisalignment = -30.0;
constexpr double kMaxMisalignment = 30.0;
// Full horizontal view angle, degrees.
constexpr double kMinViewAngle = 1.0;
constexpr double kMaxViewAngle = 90.0;
// Video delay, ms.
constexpr int kMinVideoDelay = 0;
constexpr int kMaxVideoDelay = 5000;

// The editor's initial form, which an empty document is answered with.
constexpr double kDefaultZOffset = 0.1;
constexpr double kDefaultViewAngle = 12.0;

} // namespace XoltConfigKeys
