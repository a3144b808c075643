#pragma once

// The images the axis measurement works on: float samples row by row, the
// two projections as given and their halved and smoothed copies.

#include <cstdint>
#include <memory>
#include <span>

#include "engine/internal/worker_pool.h"

namespace projconv {

// An image that owns its samples, or looks at samples someone else holds
// for as long as it lives. Moved, never copied.
class AxisImage {
 public:
  // An image of its own, the samples not yet set.
  AxisImage(std::int64_t width, std::int64_t height);
  // An image of the samples at `samples`, which must outlive it.
  static AxisImage Viewing(const float* samples, std::int64_t width, std::int64_t height);

  AxisImage(AxisImage&&) = default;
  AxisImage& operator=(AxisImage&&) = default;

  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }
  std::int64_t count() const { return width_ * height_; }
  const float* Row(std::int64_t y) const { return samples_ + y * width_; }
  float* OwnRow(std::int64_t y) { return owned_.get() + y * width_; }

 private:
  AxisImage() = default;
  std::unique_ptr<float[]> owned_;
  const float* samples_ = nullptr;
  std::int64_t width_ = 0, height_ = 0;
};

// Runs body(band, begin, end) over bands of rows `first` .. `first + count - 1`
// on the pool. The bands are the same whatever the number of workers, so
// sums kept per band and added in band order come out the same everywhere.
std::int64_t RowBands(std::int64_t count);
void ForEachRowBand(
    WorkerPool& pool, std::int64_t first, std::int64_t count,
    FunctionRef<void(std::int64_t band, std::int64_t begin, std::int64_t end)> body);

// `samples` as an image: viewed where every sample is an ordinary value,
// otherwise a copy with the few dead or hot samples (a flat-field correction
// turns a dead pixel into a huge number) held to the range of the others,
// and those that are not numbers set to their median: one such sample must
// not outweigh all the others in a sum of squares.
AxisImage OrdinaryImage(std::span<const float> samples, std::int64_t width, std::int64_t height);

// Half the size each way (an odd last row or column dropped), each sample the
// mean of a 2 x 2 block: sample (i, j) stands at (2i + 0.5, 2j + 0.5) of
// `image`.
AxisImage Halved(const AxisImage& image, WorkerPool& pool);

// Smoothed with the binomial weights 1 8 28 56 70 56 28 8 1 (over 256)
// along each direction, the edge samples repeated beyond the edges.
AxisImage Smoothed(const AxisImage& image, WorkerPool& pool);

}  // namespace projconv
