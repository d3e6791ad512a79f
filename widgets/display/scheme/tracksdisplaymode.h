#pragma once

// How the traffic scheme shows the objects' tracks. Carried as int by the
// work-profile store and the scheme's setter.
enum class TracksDisplayMode : int {
    // Objects each frame; current tracks when they are switched on.
    Normal = 0,
    // Long exposure: no objects and no current tracks; the tracks of objects
    // that have gone are drawn into the cached picture and stay there.
    Statistical = 1,
    // Objects and current tracks as in Normal, gone tracks accumulate as in
    // Statistical.
    Mixed = 2,
};
