#pragma once

// "Find the axis" as the preview asks for it: two inputs of the sequence the
// controls describe, named as a batch names them, the flats and darks read
// when the correction asks for them, then the measurement. Made without a
// toolkit; the measuring call is passed in, so that the dialog's tests can
// stand in for the engine.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/axis_finder.h"
#include "engine/conversion_parameters.h"
#include "engine/flat_field.h"

namespace projconv {

// FindAxis's own signature.
using AxisMeasure = std::function<std::optional<Refusal>(
    const ConversionParameters& parameters, std::int64_t first, std::int64_t opposite,
    const FlatField* flat, AxisSettings& found)>;

struct AxisRequest {
  ConversionParameters parameters;  // as typed, read as the preview reads them
  std::int32_t first = 0;
  std::int32_t opposite = 0;
  CorrectionParameters correction;  // none unless the flat field is ticked
  std::int32_t workerThreads = 0;   // for combining the flats; 0 for one per processor
};

struct AxisAnswer {
  std::int32_t first = 0;  // the pair asked about
  std::int32_t opposite = 0;
  std::optional<AxisSettings> found;  // nothing when not measured
  std::string why;                    // one line, when nothing was found
};

// Whether both read the same inputs the same way: the files, their layout
// and the correction; not which two of them.
bool SameInputs(const AxisRequest& a, const AxisRequest& b);

// Names a missing input as the preview names its own first input ("No input
// file ..."), then reads the flats and darks and measures with `measure`.
AxisAnswer SearchAxis(const AxisRequest& request, const AxisMeasure& measure);

}  // namespace projconv
