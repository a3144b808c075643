/*
 * Gives the axis line's two ends for the input pane; a height of 0 or 1 puts both on row 0.
 */
#include "preview/axis_overlay.h"

#include <algorithm>

namespace projconv {

std::array<SourcePoint, 2> AxisEnds(const AxisLine& line, std::int32_t height) {
  const double last = std::max(height - 1, 0);
  return {SourcePoint{line.ColumnAt(0.0), 0.0}, SourcePoint{line.ColumnAt(last), last}};
}

}  // namespace projconv
