#pragma once

// The coarse step of the axis measurement: where the axis runs, to about a
// pixel, from the column profiles of bands of rows.

#include "engine/internal/axis_image.h"
#include "engine/internal/axis_mirror_fit.h"

namespace projconv {

// A first model of the reflection between `first` and `opposite`, its line
// given at row `row`: gain 1 and the offset between the two images' means.
MirrorModel ProfileGuess(const AxisImage& first, const AxisImage& opposite, double row);

}  // namespace projconv
