#pragma once

#include "cli/axis_options.h"
#include "engine/conversion_parameters.h"
#include "engine/flat_field.h"

namespace projconv {

// --find-axis: reads the pair `request` names from the sequence `settings`
// describes (corrected as a batch with `correction` would be, its flats
// combined on `threads` workers), measures the axis and prints the options
// for the next run on standard output, and unless `quiet` what was measured
// on standard error. Converts and writes nothing. Returns the program's exit
// status: 0 measured, 1 no measurement possible, 2 a refused batch or an
// input or flat that cannot be used.
int RunFindAxis(const ConversionParameters& settings, const AxisRequest& request,
                const CorrectionParameters& correction, bool quiet, int threads);

}  // namespace projconv
