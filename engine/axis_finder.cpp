// Placeholder until reading inputs lands: every pair of inputs is reported
// as not measurable, so the front ends can be built and tested against it.

#include "engine/axis_finder.h"

namespace projconv {

std::optional<Refusal> FindAxis(const ConversionParameters&, std::int64_t, std::int64_t,
                                const FlatField*, AxisSettings&) {
  return Refusal{RefusalKind::AxisNotMeasured, "the axis finder is not built yet"};
}

std::optional<Refusal> FindAxisIn(const ConversionParameters&, std::span<const unsigned char>,
                                  std::span<const unsigned char>, const FlatField*, AxisSettings&) {
  return Refusal{RefusalKind::AxisNotMeasured, "the axis finder is not built yet"};
}

}  // namespace projconv
