#pragma once

// A batch with angles from a file converts only the inputs the file has an
// angle for: it ends before the first without one, so that no output is
// ever written without its angle, and says so.

#include <optional>
#include <string>

#include "containers/rotation_angles.h"
#include "engine/batch_result.h"
#include "engine/conversion_parameters.h"
#include "engine/sequence_span.h"

namespace projconv {

// Counts `angles` from the span's first input, and ends `span` at the last
// input with an angle; true when that shortened it.
bool LimitToAngles(SequenceSpan& span, RotationAngles& angles);

// After a batch LimitToAngles shortened: when it converted every input it
// could and the next one is there (or could still come, while following),
// the message that this input has no angle; `result` then names it.
std::optional<std::string> AnglesRunOut(const ConversionParameters& settings,
                                        const SequenceSpan& span, const RotationAngles& angles,
                                        BatchResult& result);

}  // namespace projconv
