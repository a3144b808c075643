/*
 * Builds synthetic projection pairs with a known rotation axis for the axis finder's tests. Random
 * Gaussian blobs are placed around the axis and each one is projected at angle 0 and at pi; the
 * detector frame is turned by the tilt about the axis's point on the middle row. The summed
 * attenuation becomes transmission exp(-sum) times kOpenBeam, plus Gaussian noise. One Random
 * instance drives the blobs and then both projections in that order, so a seed fixes the whole
 * pair; the offset is added to the opposite image only.
 */
#include "tests/engine/axis_pair.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace projconv::engine_test {

namespace {

struct Blob {
  double x, y, z, sigma, strength;  // y from the middle row, x and z from the axis
};

// A 64-bit xorshift generator; Uniform scales the top 53 bits of the state into [low, high).
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Uniform(double low, double high) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return low + (high - low) * double(state_ >> 11) / double(1ull << 53);
  }
  double Normal() {  // Box-Muller
    // u starts at 1e-12 so the log never sees zero.
    const double u = Uniform(1e-12, 1.0), v = Uniform(0.0, 1.0);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
  }

 private:
  std::uint64_t state_;
};

// Blobs stay within a quarter width of the axis in x and z, so they remain in view at both angles.
std::vector<Blob> Blobs(const AxisPairShape& s, Random& random) {
  const double w = double(s.width), h = double(s.height);
  std::vector<Blob> blobs;
  for (int k = 0; k < s.blobs; ++k) {
    blobs.push_back({random.Uniform(-0.25, 0.25) * w, random.Uniform(-0.4, 0.4) * h,
                     random.Uniform(-0.25, 0.25) * w, random.Uniform(w / 80, w / 25),
                     random.Uniform(0.1, 0.6)});
  }
  // With centre y at 2 - h / 2, this blob sits about 2 rows below the top edge, so part of it
  // falls outside the image at both angles.
  if (s.leavingBlob) blobs.push_back({0.2 * w, 2.0 - h / 2, 0.0, w / 30, 0.8});
  return blobs;
}

// The transmission image at angle `theta`, with noise.
std::vector<float> Projection(const AxisPairShape& s, const std::vector<Blob>& blobs, double theta,
                              Random& random) {
  const double tilt = s.tiltDegrees * std::numbers::pi / 180.0;
  const double ct = std::cos(tilt), st = std::sin(tilt), middle = double(s.height / 2);
  std::vector<double> sum(std::size_t(s.width * s.height), 0.0);
  for (const Blob& b : blobs) {
    // The detector's axis frame (u across, v along the axis) is the image's
    // turned by the tilt about the axis's point on the middle row.
    const double u = b.x * std::cos(theta) + b.z * std::sin(theta), v = b.y;
    const double cx = s.column + u * ct + v * st, cy = middle - u * st + v * ct;
    // Beyond five sigma the Gaussian falls below exp(-12.5), so the loop only visits that box,
    // clamped to the image.
    const double reach = 5.0 * b.sigma;
    const auto x0 = std::max<std::int64_t>(0, std::int64_t(cx - reach));
    const auto x1 = std::min<std::int64_t>(s.width, std::int64_t(cx + reach) + 1);
    const auto y0 = std::max<std::int64_t>(0, std::int64_t(cy - reach));
    const auto y1 = std::min<std::int64_t>(s.height, std::int64_t(cy + reach) + 1);
    for (std::int64_t y = y0; y < y1; ++y) {
      for (std::int64_t x = x0; x < x1; ++x) {
        const double dx = double(x) - cx, dy = double(y) - cy;
        sum[std::size_t(y * s.width + x)] +=
            b.strength * std::exp(-(dx * dx + dy * dy) / (2.0 * b.sigma * b.sigma));
      }
    }
  }
  std::vector<float> image(sum.size());
  for (std::size_t k = 0; k < sum.size(); ++k) {
    // Noise is added to the transmission before the scale, so its size is relative to the open
    // beam.
    image[k] = float(kOpenBeam * (std::exp(-sum[k]) + s.noise * random.Normal()));
  }
  return image;
}

}  // namespace

AxisPair MakeAxisPair(const AxisPairShape& shape) {
  Random random(shape.seed);
  const std::vector<Blob> blobs = Blobs(shape, random);
  AxisPair pair{Projection(shape, blobs, 0.0, random),
                Projection(shape, blobs, std::numbers::pi, random)};
  for (float& v : pair.opposite) v += float(shape.offset);
  return pair;
}

}  // namespace projconv::engine_test
