// The measured axis in the terms of the next batch's parameters.

#include <algorithm>
#include <cmath>

#include "engine/axis_finder.h"
#include "engine/internal/sample_arithmetic.h"

namespace projconv {

namespace {

std::int32_t Nearest(double v) {
  return std::int32_t(std::clamp(std::floor(v + 0.5), -2147483648.0, 2147483647.0));
}

}  // namespace

AxisSettings SettingsForAxis(const ConversionParameters& parameters, const AxisLine& line) {
  AxisSettings s;
  s.line = line;
  // The window's vertical runs along (-sin angle, cos angle) in the input,
  // which leans `slope` columns per row: tan(angle) = -slope.
  s.angle = -std::atan(line.slope) / sample_arithmetic::kDegreesToRadians;
  s.centreY = line.row;
  s.centreX = line.ColumnAt(line.row);
  s.rotCentreX = Nearest(s.centreX);
  s.rotCentreY = Nearest(s.centreY);

  // The window keeps its size and moves to have the centre in its middle;
  // where that leaves the image it is narrowed by as much on both sides.
  const std::int64_t width = std::int64_t{parameters.cropRight} - parameters.cropLeft;
  std::int64_t left = s.rotCentreX - width / 2;
  std::int64_t right = left + width;
  const std::int64_t over = std::max({std::int64_t{0}, -left, right - parameters.inSizeX});
  left += over;
  right -= std::min(over, right - left);
  s.cropLeft = std::int32_t(std::clamp<std::int64_t>(left, INT32_MIN, INT32_MAX));
  s.cropRight = std::int32_t(std::clamp<std::int64_t>(std::max(left, right), INT32_MIN, INT32_MAX));
  s.cropTop = parameters.cropTop;
  s.cropBottom = parameters.cropBottom;
  return s;
}

}  // namespace projconv
