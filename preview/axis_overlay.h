#pragma once

// The measured axis as the input's pane draws it: a line through the axis
// at the input's top and bottom rows, in input samples, which the pane maps
// to the picture's scale as it maps the crop window.

#include <array>
#include <cstdint>

#include "engine/axis_finder.h"
#include "preview/crop_overlay.h"
#include "preview/side_by_side.h"

namespace projconv {

// The axis's points on row 0 and on the last row of an input `height` rows
// tall (one row: both on row 0).
std::array<SourcePoint, 2> AxisEnds(const AxisLine& line, std::int32_t height);

// The axis line's colour: apart from the crop window's orange and the
// centre's blue, and clear on grey.
inline constexpr Rgb kAxisColour{255, 64, 160};

}  // namespace projconv
