// What measuring the axis costs: MeasureAxis on a synthetic pair of
// 2048 x 2048 projections half a turn apart (the tests' generator: smooth
// blobs, a tilted detector, 1 % noise), on the processors this process may
// run on (`taskset -c 0,1 axis_bench` for two). Prints the median seconds of
// several runs and how far the measured axis lies from the true one.
// Meaningful only in a Release build.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/axis_finder.h"
#include "engine/internal/worker_pool.h"
#include "tests/engine/axis_pair.h"

int main() {
  using Clock = std::chrono::steady_clock;
  projconv::engine_test::AxisPairShape shape;
  shape.width = shape.height = 2048;
  shape.tiltDegrees = 1.3;
  shape.column = 1024.0 + 150.37;
  shape.offset = 200.0;
  const projconv::engine_test::AxisPair pair = projconv::engine_test::MakeAxisPair(shape);

  std::vector<double> seconds;
  std::optional<projconv::AxisLine> line;
  std::string why;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    line = projconv::MeasureAxis(pair.first, pair.opposite, shape.width, shape.height, why);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (!line) {
      std::fprintf(stderr, "axis_bench: not measured: %s\n", why.c_str());
      return 1;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  const double tilt = std::atan(line->slope) * 180.0 / 3.141592653589793;
  std::printf("MeasureAxis 2048 x 2048 on %d processors: %.3f s (median of %zu)\n",
              projconv::UsableProcessors(), seconds[seconds.size() / 2], seconds.size());
  std::printf("tilt off by %.4f degrees, column off by %.4f samples, residual %.3f\n",
              tilt - shape.tiltDegrees, line->column - shape.column, line->residual);
  return 0;
}
