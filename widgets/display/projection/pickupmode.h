#pragma once

// What the parameter pick-up searches for. Carried as int by the menu
// actions of the main window and by the projection window's pickupParameters.
enum class PickupMode : int {
    // Y offset, azimuth and elevation; the radar height and the camera view
    // angle are known.
    Position = 1,
    // Y offset, height, azimuth and elevation; the view angle is known.
    PositionHeight = 2,
    // Y offset, height, azimuth, elevation and the camera view angle; needs a
    // fifth checkpoint whose X coordinate is known.
    PositionHeightAngle = 3,
};
