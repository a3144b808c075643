#pragma once

// Whether an image shows anything to match: contrast above its noise.

#include "engine/internal/axis_image.h"

namespace projconv {

// True when the samples of `image` spread more than a few times what its
// noise alone would spread them: the noise taken from the differences of
// neighbours along the rows, which smooth features hardly change.
bool ShowsContrast(const AxisImage& image);

}  // namespace projconv
