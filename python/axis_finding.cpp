/*
 * Implements Python's find_axis. It takes the two buffers and the keywords, and builds parameters
 * whose crop defaults to the whole input. It checks those parameters and the buffer lengths as a
 * batch would and combines any flats and darks. It then measures with the GIL released. Refusals
 * are raised through Refuse, and a measurement becomes a dict.
 */
#include "python/axis_finding.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <tuple>

#include "engine/axis_finder.h"
#include "python/argument_values.h"
#include "python/byte_view.h"
#include "python/call_arguments.h"
#include "python/image_correction.h"
#include "python/image_keywords.h"

namespace projconv {

namespace {

// The measurement's own parameters: the input's layout, and the crop window
// the settings move to the axis (the whole input unless given). The output
// plays no part in it; it is given the input's size so that the batch's
// checks pass over it.
ConversionParameters TakeParameters(CallArguments& call) {
  ConversionParameters p;
  TakeTuple(call, p, "in-size");
  // Defaults are filled in before "crop" is taken, so an omitted crop keeps the whole input:
  // in-size 2048x1024 gives crop 0,0,2048,1024, centre 1024,512 and an output of the input's size.
  p.cropLeft = p.cropTop = 0;
  p.cropRight = p.outSizeX = p.inSizeX;
  p.cropBottom = p.outSizeY = p.inSizeY;
  p.rotCentreX = p.inSizeX / 2;
  p.rotCentreY = p.inSizeY / 2;
  p.angle = 0.0f;
  TakeTuple(call, p, "crop", true);
  TakeInputLayout(call, p);
  // Scale is optional; when it is absent, the ConversionParameters default stands.
  if (const Argument scale = call.Take("scale")) p.scale = static_cast<float>(FloatOf(scale));
  return p;
}

// As a batch ends at such a file, in the engine's words, after the keyword
// that holds it.
void CheckWhole(const ByteView& data, const char* keyword, std::uint64_t length) {
  const std::size_t size = data.bytes().size();
  // An empty buffer gets its own message before the length test, which is reached only for a
  // non-empty but short buffer.
  if (size == 0) throw py::value_error(std::string(keyword) + ": The input file gave no bytes");
  // Extra trailing bytes are accepted; only a shortfall is refused, e.g. 1000 bytes against a
  // length of 1024.
  if (size < length) {
    throw py::value_error(std::string(keyword) + ": The input holds " + std::to_string(size) +
                          " bytes, a whole input needs " + std::to_string(length));
  }
}

// Tilt is the angle negated, and the three columns come from the fitted line at row 0, at the
// line's own row and at height - 1.
py::dict Measurement(const AxisSettings& found, std::int32_t height) {
  const AxisLine& line = found.line;
  py::dict out;
  out["angle"] = found.angle;
  out["centre"] = std::make_tuple(found.centreX, found.centreY);
  out["crop"] = std::make_tuple(found.cropLeft, found.cropTop, found.cropRight, found.cropBottom);
  out["residual"] = line.residual;
  out["tilt"] = -found.angle;
  out["column_top"] = line.ColumnAt(0.0);
  out["column_middle"] = line.ColumnAt(line.row);
  out["column_bottom"] = line.ColumnAt(double(height) - 1.0);
  return out;
}

}  // namespace

py::dict PyFindAxis(const py::args& args, const py::kwargs& kwargs) {
  CallArguments call("find_axis", args, kwargs, {"first", "opposite"});
  const ByteView first(call.Take("first"));
  const ByteView opposite(call.Take("opposite"));
  const ConversionParameters p = TakeParameters(call);
  const ImageCorrection correction = TakeImageCorrection(call);
  call.Finish();

  CheckSizes(p);
  if (const std::optional<Refusal> refusal = CheckParameters(p, false)) Refuse(*refusal, nullptr);
  // Sizes beyond what memory can address are the finder's to refuse.
  if (const std::optional<std::uint64_t> length = InputReadLength(p)) {
    // Both buffers are checked against one length because they share one layout; the keyword in
    // the message tells which one fell short.
    CheckWhole(first, "first", *length);
    CheckWhole(opposite, "opposite", *length);
  }
  // The flat field is combined before the GIL is released; an empty optional passes nullptr,
  // meaning no correction.
  const std::optional<FlatField> field = CombinedField(correction, p, 0);
  AxisSettings found;
  std::optional<Refusal> refusal;
  {
    // The release covers only FindAxisIn on the raw bytes, and the GIL is back before Refuse
    // raises.
    py::gil_scoped_release released;
    refusal = FindAxisIn(p, first.bytes(), opposite.bytes(), field ? &*field : nullptr, found);
  }
  if (refusal) Refuse(*refusal, nullptr);
  // The input's height is passed, so column_bottom lies on the input's last row, not the crop's.
  return Measurement(found, p.inSizeY);
}

// The signature line and the "--" line come before the description; the keywords it lists must
// match those TakeParameters and TakeImageCorrection take.
const char* const kFindAxisDoc =
    R"(find_axis(first, opposite, *, in_size, crop=None, sample_type='int16', byte_order='little', signed=True, header_len=0, scale=1.0, flat=None, dark=None, combine='mean', correct='transmission', correct_scale=None)
--

Measures the rotation axis from two projections taken half a turn apart.

first, opposite: the bytes of two raw input files, header included, as
    convert_image takes its data: for a 180-degree scan the first and the
    last, for a 360-degree scan the first and the one half-way.
in_size, sample_type, byte_order, signed, header_len, scale: the inputs'
    layout, as convert_image takes it.
crop: (left, top, right, bottom), the crop window the result moves to the
    axis; None for the whole input.
flat, dark, combine, correct, correct_scale: the flat-field correction, as
    convert_image takes it; both inputs are corrected before the measurement.

The second input, mirrored, is matched to the first about a straight line:
the rotation axis. Returns a dict of the measurement, unrounded:
"angle" (degrees, as convert_image's angle: the turn that makes the axis
upright), "centre" ((x, y) floats: the axis on the middle row, in_size's
height // 2), "crop" ((left, top, right, bottom) ints: the window moved
sideways to have the axis, its centre rounded to the nearest sample, in its
middle column, narrowed by as much on both sides where it would leave the
input), "residual" (the misfit of the match: 0 perfect, about 1 no better
than none), "tilt" (the axis's lean in degrees from upright, counter-clockwise
as displayed; the angle's negative), "column_top", "column_middle" and
"column_bottom" (the axis's column at the first, middle and last row).
A pair that does not support a measurement (blank or flat images, nothing in
common) raises ValueError saying why; so do parameters the converter refuses,
and an input shorter than the header and one image, after the keyword at
fault. An argument of the wrong type raises TypeError. The GIL is released
while the axis is measured.)";

}  // namespace projconv
