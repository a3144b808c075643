#pragma once

// Finding the rotation axis from two projections taken half a turn apart.
//
// Seen from the detector, the projection at 180 degrees is the one at 0
// degrees mirrored about the rotation axis. So the axis is the straight line
// about which the second image, mirrored, best matches the first; its tilt
// and its column are what the conversion's rotation and crop window must
// undo to put the axis upright in the middle of every output.
//
// Coordinates are the input's: x the column from the left edge, y the row
// from the top, both in samples, a sample's value standing at its integer
// position. The conversion maps an output point P of the window onto the
// input point C + R(angle) (P - C), where C is the rotation centre and
// R turns by the angle; so the input line through C in direction
// (-sin angle, cos angle) comes out as the vertical line through C, in the
// window's middle column when the window is centred on C horizontally.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/conversion_parameters.h"
#include "engine/flat_field.h"
#include "engine/refusal.h"

namespace projconv {

// The axis as measured, in the input's coordinates, with its decimals.
struct AxisLine {
  double column = 0.0;    // where the axis crosses row `row`
  double row = 0.0;       // the middle row: height / 2, rounded down
  double slope = 0.0;     // columns the axis moves right per row down
  double residual = 0.0;  // misfit of the mirrored match: 0 perfect, 1 no better than none

  double ColumnAt(double y) const { return column + slope * (y - row); }
};

// The axis in the conversion's terms, ready for the next batch: the angle
// that makes it upright, the centre on it, and the crop window moved
// sideways to have it in its middle.
struct AxisSettings {
  AxisLine line;
  double angle = 0.0;                           // degrees, as ConversionParameters::angle
  double centreX = 0.0, centreY = 0.0;          // unrounded point on the axis at the middle row
  std::int32_t rotCentreX = 0, rotCentreY = 0;  // the same, rounded to the nearest sample
  std::int32_t cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
};

// The axis from two decoded images of `width` x `height` work samples, row
// by row (as the conversion's smoothing starts from them). Nothing when the
// pair does not support a measurement (blank or flat images, no features in
// common); `why` then says what was missing.
std::optional<AxisLine> MeasureAxis(std::span<const float> first, std::span<const float> opposite,
                                    std::int64_t width, std::int64_t height, std::string& why);

// The settings that put `line` upright in the middle of the window of
// `parameters` (its crop keeps its size, narrowed equally on both sides
// where it would leave the image).
AxisSettings SettingsForAxis(const ConversionParameters& parameters, const AxisLine& line);

// Reads inputs number `first` and `opposite` of the batch `parameters`
// describes, decodes them as the batch does (corrected with `flat` when
// given), and measures the axis. A refusal of kind AxisNotMeasured when the
// pair does not support a measurement; any other kind for bad parameters or
// an input that is missing or short, with the batch's own message.
std::optional<Refusal> FindAxis(const ConversionParameters& parameters, std::int64_t first,
                                std::int64_t opposite, const FlatField* flat, AxisSettings& found);

// The same from two input files held in memory (header included, as a batch
// reads them; bytes beyond a whole input are ignored).
std::optional<Refusal> FindAxisIn(const ConversionParameters& parameters,
                                  std::span<const unsigned char> firstFile,
                                  std::span<const unsigned char> oppositeFile,
                                  const FlatField* flat, AxisSettings& found);

}  // namespace projconv
