#pragma once

// Synthetic parallel-beam projections half a turn apart: smooth 3-D
// Gaussian blobs of known position seen through a detector tilted against
// the rotation axis, with noise, for testing the axis measurement.

#include <cstdint>
#include <vector>

namespace projconv::engine_test {

struct AxisPairShape {
  std::int64_t width = 512, height = 512;
  double tiltDegrees = 0.0;  // the axis leans right going down by tan(tilt) columns a row
  double column = 256.0;     // where the axis crosses row height / 2
  double offset = 0.0;       // added to every sample of the opposite image
  double noise = 0.01;       // its standard deviation, as a share of the open beam
  int blobs = 24;
  bool leavingBlob = false;  // one more, cut by the top edge
  std::uint32_t seed = 1;
};

constexpr double kOpenBeam = 10000.0;

// The projections at 0 and 180 degrees, row by row.
struct AxisPair {
  std::vector<float> first, opposite;
};

AxisPair MakeAxisPair(const AxisPairShape& shape);

}  // namespace projconv::engine_test
