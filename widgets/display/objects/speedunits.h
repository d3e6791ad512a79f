#pragma once

// The radar reports speeds in m/s; every view shows them in km/h.
constexpr double kMpsToKmh = 3.6;
