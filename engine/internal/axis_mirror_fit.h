#pragma once

// The fine step of the axis measurement: the line, and the gain and offset
// between the two images, that make the opposite image reflected about the
// line match the first one best in the least-squares sense.

#include <cstdint>
#include <optional>

#include "engine/internal/axis_image.h"

namespace projconv {

// The reflection that carries the first image onto the opposite one: the
// line through (column, row) leaning `angle` radians from the vertical
// (tan(angle) columns to the right per row down), and the opposite's
// samples taken as gain * sample + offset.
struct MirrorModel {
  double column = 0.0;
  double row = 0.0;
  double angle = 0.0;
  double gain = 1.0;
  double offset = 0.0;
};

// How well a model matches, over the points of the first image whose
// reflection falls inside the opposite one.
struct MirrorMatch {
  std::int64_t pixels = 0;
  double meanSquare = 0.0;  // of first - (gain * reflected opposite + offset)
  double variance = 0.0;    // of the first image's samples themselves
  double Residual() const;  // sqrt(meanSquare / variance)
};

// Refines `start` by damped Gauss-Newton steps, at most `steps` of them.
// Nothing when no model near `start` overlaps the opposite image with at
// least a quarter of the first; `converged` tells whether the fit ended at a
// step that moved no point by a hundredth of a sample, and `match` is that
// of the model found.
struct MirrorFit {
  MirrorModel model;
  bool converged = false;
  MirrorMatch match;
};
std::optional<MirrorFit> FitMirror(const AxisImage& first, const AxisImage& opposite,
                                   const MirrorModel& start, int steps, WorkerPool& pool);

}  // namespace projconv
