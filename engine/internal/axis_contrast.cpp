#include "engine/internal/axis_contrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace projconv {

namespace {

// How many times the noise the spread of the samples must reach. Noise
// alone spreads them by itself; noise whose neighbours are alike (as a
// detector's often are) looks smaller from the differences than it is, so
// the bar stands well above 1. A few small objects on an open beam clear it.
constexpr double kLeastContrast = 1.5;
// The median of |a - b| for two independent normal samples of deviation 1.
constexpr double kMedianOfDifference = 0.6744897501960817 * 1.4142135623730951;

}  // namespace

bool ShowsContrast(const AxisImage& image) {
  if (image.width() < 2 || image.height() < 1) return false;
  double sum = 0.0, squares = 0.0;
  for (std::int64_t y = 0; y < image.height(); ++y) {
    for (std::int64_t x = 0; x < image.width(); ++x) {
      const double v = image.Row(y)[x];
      sum += v;
      squares += v * v;
    }
  }
  const double n = double(image.count()), mean = sum / n;
  const double spread = std::sqrt(std::max(0.0, squares / n - mean * mean));
  if (!(spread > 0.0)) return false;

  std::vector<float> steps;
  steps.reserve(std::size_t((image.width() - 1) * image.height()));
  for (std::int64_t y = 0; y < image.height(); ++y) {
    const float* row = image.Row(y);
    for (std::int64_t x = 0; x + 1 < image.width(); ++x) {
      steps.push_back(std::abs(row[x + 1] - row[x]));
    }
  }
  const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  const double noise = double(*middle) / kMedianOfDifference;
  return spread > kLeastContrast * noise;
}

}  // namespace projconv
