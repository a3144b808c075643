#include "cli/axis_report.h"

#include <algorithm>
#include <charconv>

namespace projconv {

namespace {

// `value` with `decimals` digits after the point, never "-0.000": a sign
// in front of a rounded zero tells nothing and looks like a measurement.
std::string Fixed(double value, int decimals) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  std::string fixed(text, end);
  const bool zero = std::all_of(fixed.begin(), fixed.end(),
                                [](char c) { return c == '-' || c == '0' || c == '.'; });
  if (zero && !fixed.empty() && fixed.front() == '-') fixed.erase(0, 1);
  return fixed;
}

std::string Column(const AxisLine& line, std::int64_t row, const char* where) {
  return Fixed(line.ColumnAt(double(row)), 3) + " at the " + where + " row (" +
         std::to_string(row) + ")";
}

}  // namespace

std::string AxisOptionsLine(const AxisSettings& found) {
  return "--angle " + Fixed(found.angle, 3) + " --centre " + std::to_string(found.rotCentreX) +
         "," + std::to_string(found.rotCentreY) + " --crop " + std::to_string(found.cropLeft) +
         "," + std::to_string(found.cropTop) + "," + std::to_string(found.cropRight) + "," +
         std::to_string(found.cropBottom);
}

std::string AxisReportText(const AxisSettings& found, std::int64_t height, const std::string& first,
                           const std::string& opposite) {
  const AxisLine& line = found.line;
  // The tilt is the axis's own lean, the angle the turn that undoes it.
  return "projconv-batch: the rotation axis of " + first + " and " + opposite + "\n" +
         "  tilt      " + Fixed(-found.angle, 4) +
         " degrees from upright, counter-clockwise as displayed (the axis moves " +
         Fixed(line.slope, 6) + " columns right per row down)\n" + "  column    " +
         Column(line, 0, "top") + ", " + Column(line, std::int64_t(line.row), "middle") + ", " +
         Column(line, height - 1, "bottom") + "\n" + "  centre    " + Fixed(found.centreX, 3) +
         "," + Fixed(found.centreY, 3) + "\n" + "  residual  " + Fixed(line.residual, 4) +
         " (0 for a perfect match, about 1 for none)\n";
}

}  // namespace projconv
