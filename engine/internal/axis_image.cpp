/*
 * Prepares the float images the axis measurement works on: clamping outlier samples, halving by 2
 * x 2 means and smoothing with a separable binomial filter. An AxisImage either owns a buffer
 * filled through OwnRow or views caller samples through Row. Halved and Smoothed split their
 * output rows into fixed bands of kRowsPerBand rows via ForEachRowBand, so each band is written by
 * exactly one task of the pool.
 */
#include "engine/internal/axis_image.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace projconv {

namespace {

// Fixed band height: the split into bands depends only on the row count, never on the number of
// workers.
constexpr std::int64_t kRowsPerBand = 16;
// Samples looked at for the range of ordinary values.
constexpr std::size_t kQuantileSamples = 1 << 16;

// The binomial weights 1 8 28 56 70 56 28 8 1 (over 256), a smoothing about
// 1.4 samples wide.
constexpr int kReach = 4;
// The weights sum to 256, so a flat row stays flat after the 1/256 scaling in Weighed.
constexpr float kWeights[2 * kReach + 1] = {1, 8, 28, 56, 70, 56, 28, 8, 1};

// The weighted sum of sample(-kReach) .. sample(kReach).
template <typename Sample>
float Weighed(const Sample& sample) {
  float sum = 0.0f;
  for (int t = -kReach; t <= kReach; ++t) sum += kWeights[t + kReach] * sample(t);
  return sum * (1.0f / 256.0f);
}

// Row `row` smoothed along itself into `to`.
void SmoothRow(const float* row, std::int64_t w, float* to) {
  // Clamping the index repeats the first and last sample beyond the row's ends.
  const auto at = [&](std::int64_t k) { return row[std::clamp<std::int64_t>(k, 0, w - 1)]; };
  // The edges with their repeated samples, the inside without a test.
  const std::int64_t edge = std::min<std::int64_t>(kReach, w);
  // Loops cover every x exactly once: for w = 20, x runs 0..3 clamped, 4..15 direct, 16..19
  // clamped; for w = 6 the middle loop is empty and the last starts at 4.
  for (std::int64_t x = 0; x < edge; ++x) to[x] = Weighed([&](int t) { return at(x + t); });
  for (std::int64_t x = kReach; x < w - kReach; ++x) {
    to[x] = Weighed([&](int t) { return row[x + t]; });
  }
  for (std::int64_t x = std::max(edge, w - kReach); x < w; ++x) {
    to[x] = Weighed([&](int t) { return at(x + t); });
  }
}

// The samples an image holds but for a few dead or hot ones: from the
// 0.1 % to the 99.9 % quantile of every few samples, widened by that span
// again on either side, and the median.
struct OrdinaryRange {
  float low, high, middle;
};

std::optional<OrdinaryRange> OrdinaryRangeOf(std::span<const float> samples) {
  // Stride over the samples: 1,000,000 samples gives every = 15, about 66,700 looked at.
  const std::size_t every = std::max<std::size_t>(1, samples.size() / kQuantileSamples);
  std::vector<float> some;
  for (std::size_t k = 0; k < samples.size(); k += every) {
    if (std::isfinite(samples[k])) some.push_back(samples[k]);
  }
  // No finite sample at all yields no range.
  if (some.empty()) return std::nullopt;
  const auto at = [&](double share) {
    // Index truncated: with 1001 values, share 0.001 picks index 1.
    const auto k = some.begin() + std::ptrdiff_t(share * double(some.size() - 1));
    // Each call reorders `some` again, but only the element at k is needed from it.
    std::nth_element(some.begin(), k, some.end());
    return *k;
  };
  const float low = at(0.001), high = at(0.999), middle = at(0.5);
  const float span = high - low;
  // Low 10 and high 20 give the range -0 .. 30, median unchanged.
  return OrdinaryRange{low - span, high + span, middle};
}

}  // namespace

// Samples are left uninitialised; callers must write every row through OwnRow.
AxisImage::AxisImage(std::int64_t width, std::int64_t height)
    : owned_(std::make_unique_for_overwrite<float[]>(std::size_t(width * height))),
      samples_(owned_.get()),
      width_(width),
      height_(height) {}

// owned_ stays empty, so a viewing image is only read through Row.
AxisImage AxisImage::Viewing(const float* samples, std::int64_t width, std::int64_t height) {
  AxisImage image;
  image.samples_ = samples;
  image.width_ = width;
  image.height_ = height;
  return image;
}

std::int64_t RowBands(std::int64_t count) {
  // Rounds up: 33 rows make 3 bands.
  return (count + kRowsPerBand - 1) / kRowsPerBand;
}

void ForEachRowBand(
    WorkerPool& pool, std::int64_t first, std::int64_t count,
    FunctionRef<void(std::int64_t band, std::int64_t begin, std::int64_t end)> body) {
  pool.ForEach(RowBands(count), [&](std::int64_t band, int) {
    const std::int64_t begin = first + band * kRowsPerBand;
    // The last band is cut short: first -5, count 33 gives band 2 the rows 27 .. 27.
    body(band, begin, std::min(first + count, begin + kRowsPerBand));
  });
}

AxisImage OrdinaryImage(std::span<const float> samples, std::int64_t width, std::int64_t height) {
  const std::span<const float> used = samples.first(std::size_t(width * height));
  const std::optional<OrdinaryRange> range = OrdinaryRangeOf(used);
  if (!range) {
    AxisImage image(width, height);
    // With no finite sample to go by, every sample becomes zero.
    std::fill_n(image.OwnRow(0), used.size(), 0.0f);
    return image;
  }
  const auto ordinary = [&](float v) { return v >= range->low && v <= range->high; };
  if (std::all_of(used.begin(), used.end(), ordinary)) {
    // No copy: `samples` must outlive the returned image.
    return AxisImage::Viewing(used.data(), width, height);
  }
  AxisImage image(width, height);
  std::transform(used.begin(), used.end(), image.OwnRow(0), [&](float v) {
    // NaN fails `ordinary`, so it always forces this copy; infinities are clamped to the range's
    // ends.
    return std::isnan(v) ? range->middle : std::clamp(v, range->low, range->high);
  });
  return image;
}

AxisImage Halved(const AxisImage& image, WorkerPool& pool) {
  AxisImage half(image.width() / 2, image.height() / 2);
  ForEachRowBand(pool, 0, half.height(), [&](std::int64_t, std::int64_t begin, std::int64_t end) {
    for (std::int64_t y = begin; y < end; ++y) {
      const float* a = image.Row(2 * y);
      const float* b = image.Row(2 * y + 1);
      float* to = half.OwnRow(y);
      for (std::int64_t x = 0; x < half.width(); ++x) {
        // Each pair is summed first, in a fixed order, so the result does not vary between runs.
        to[x] = 0.25f * ((a[2 * x] + a[2 * x + 1]) + (b[2 * x] + b[2 * x + 1]));
      }
    }
  });
  return half;
}

AxisImage Smoothed(const AxisImage& image, WorkerPool& pool) {
  const std::int64_t w = image.width(), h = image.height();
  AxisImage smooth(w, h);
  ForEachRowBand(pool, 0, h, [&](std::int64_t, std::int64_t begin, std::int64_t end) {
    // Scratch row for each band, so tasks share no writable state.
    std::vector<float> down(static_cast<std::size_t>(w));
    const float* rows[2 * kReach + 1];
    for (std::int64_t y = begin; y < end; ++y) {
      // Down the columns first, into one row, then along it.
      for (int t = -kReach; t <= kReach; ++t) {
        // Rows beyond the top or bottom repeat the edge row.
        rows[t + kReach] = image.Row(std::clamp<std::int64_t>(y + t, 0, h - 1));
      }
      for (std::int64_t x = 0; x < w; ++x) {
        down[std::size_t(x)] = Weighed([&](int t) { return rows[t + kReach][x]; });
      }
      SmoothRow(down.data(), w, smooth.OwnRow(y));
    }
  });
  return smooth;
}

}  // namespace projconv
