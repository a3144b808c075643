// Measuring the rotation axis from two projections half a turn apart.
//
// Why a reflection. A turn of half a revolution about the axis takes every
// point of the object to its mirror image through the axis, and the beam
// crosses the object the same way forwards and backwards. So the projection
// at 180 degrees is the one at 0 degrees reflected about the axis as the
// detector sees it: a straight line across the image. When the detector is
// tilted against the axis, that line leans, and the reflection then moves a
// feature up or down as well as across: at a thousand columns from the axis,
// a tilt of 2 degrees moves it some 70 rows. Mirroring each row on its own
// is therefore not enough; the whole image must be reflected about the
// leaning line.
//
// What is fitted. The line (its column at the middle row and its lean), and
// a gain and an offset between the two images' samples, that make the
// opposite image, reflected about the line, match the first one best in the
// sum of squared differences. The opposite image is read at each reflected
// point by bilinear interpolation, in double; the sum is minimised by damped
// Gauss-Newton steps whose derivatives come from the interpolated surface
// itself.
//
// Where it starts. Least squares only finds the minimum it starts near, so
// the search starts from a coarse guess (engine/internal/axis_profiles.cpp:
// the columns of bands of rows, correlated against the opposite's mirrored)
// on the images reduced to about 256 columns, and is refined at every size
// up to the full one, each size starting from the line of the one before.
// Each size is smoothed a little before it is matched, and the two images
// are compared at the points of a grid turned against the samples
// (engine/internal/axis_mirror_fit.cpp): interpolating between noisy
// samples averages their noise, more half-way between samples than on
// them, and on the samples' own grid every reflected point of an upright
// axis falls at the same fraction of a sample, so the misfit would pull
// the line to where that fraction hides most noise. Images wider than 1024
// samples are matched at half size or less: their 2 x 2 means hold all the
// precision needs, at a quarter of the work.
//
// The misfit reported with the line is that of the match itself: the root
// mean square of the differences over the points compared, divided by the
// first image's own spread about its mean there (0 a perfect match, about
// 1 no better than none).
//
// Why it is robust. The gain and offset absorb a change of the beam's
// intensity between the two images. Only the samples whose reflection falls
// inside the image are compared, so an object that leaves the field at the
// top or bottom in one image does not count against the other. And the
// measurement is refused rather than reported when the images show nothing
// above their noise, when the best match still leaves too large a misfit
// (the two are not the same object), or when the fit does not settle on a
// line inside the image.

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/axis_finder.h"
#include "engine/internal/axis_contrast.h"
#include "engine/internal/axis_image.h"
#include "engine/internal/axis_mirror_fit.h"
#include "engine/internal/axis_profiles.h"
#include "engine/internal/worker_pool.h"

namespace projconv {

namespace {

// The images are halved until they are at most this wide for the coarse
// guess; the fit ends at the largest size at most kFinestWidth wide, where
// the 2 x 2 means have lost nothing the precision needs and the work is a
// quarter of the full size's.
constexpr std::int64_t kCoarseWidth = 256;
constexpr std::int64_t kFinestWidth = 1024;
// No image, and no halved one, smaller than this either way.
constexpr std::int64_t kSmallest = 32;
// A misfit above this share of the first image's own spread: no common object.
constexpr double kLargestResidual = 0.5;
// A lean beyond this is no tilt of a detector.
constexpr double kSteepestDegrees = 15.0;
constexpr double kDegree = 0.017453292519943295;
// Steps of the fit at the coarse size, where it may start a few samples off,
// and at each finer size, where it starts within a sample.
constexpr int kCoarseSteps = 40;
constexpr int kFineSteps = 12;

// Row or column `v` of an image in the image halved `levels` times, whose
// sample i stands at 2^levels (i + 0.5) - 0.5.
double Reduced(double v, int levels) {
  return (v + 0.5) / std::ldexp(1.0, levels) - 0.5;
}

// The model of one size as a start at the size twice as large.
MirrorModel Doubled(MirrorModel m) {
  m.column = 2.0 * (m.column + 0.5) - 0.5;
  m.row = 2.0 * (m.row + 0.5) - 0.5;
  return m;
}

std::optional<AxisLine> Refused(std::string& why, std::string reason) {
  why = std::move(reason);
  return std::nullopt;
}

// Refines `model`, given at the coarsest size, through every size down to
// `finest`; the fit there, its model given at the full size, settled or
// not. Nothing (with `why`) when a size cannot be matched at all.
std::optional<MirrorFit> Refined(const std::vector<AxisImage>& firsts,
                                 const std::vector<AxisImage>& opposites, int finest,
                                 MirrorModel model, WorkerPool& pool, std::string& why) {
  const int coarse = int(firsts.size()) - 1;
  for (int level = coarse;; --level) {
    const std::size_t k = std::size_t(level);
    std::optional<MirrorFit> fit =
        FitMirror(Smoothed(firsts[k], pool), Smoothed(opposites[k], pool), model,
                  level == coarse ? kCoarseSteps : kFineSteps, pool);
    if (!fit) {
      why = "The two images, mirrored, overlap too little to be matched";
      return std::nullopt;
    }
    if (level > finest) {
      model = Doubled(fit->model);
      continue;
    }
    for (int n = level; n > 0; --n) fit->model = Doubled(fit->model);
    return fit;
  }
}

// The line of a fit at the full size; nothing (with `why`) when the fit
// leaves too large a misfit, did not settle, or settled on no axis a
// detector could have.
std::optional<AxisLine> Verdict(const MirrorFit& fit, std::int64_t width, double middle,
                                std::string& why) {
  const MirrorModel& model = fit.model;
  const double residual = fit.match.Residual();
  if (!(residual <= kLargestResidual)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", residual);
    return Refused(why, std::string("The two images have no features in common: their best "
                                    "mirrored match leaves a misfit of ") +
                            text + " of the first image's contrast");
  }
  if (!fit.converged) {
    return Refused(why, "The match of the two images, mirrored, does not settle on one axis");
  }
  if (!(model.gain > 0.0)) {
    return Refused(why, "The two images match only with one of them inverted");
  }
  if (!(std::abs(model.angle) < kSteepestDegrees * kDegree)) {
    return Refused(why, "The axis found leans more than " + std::to_string(int(kSteepestDegrees)) +
                            " degrees");
  }
  const double slope = std::tan(model.angle);
  const AxisLine line{model.column + slope * (middle - model.row), middle, slope, residual};
  if (!(line.column >= 0.0 && line.column <= double(width - 1))) {
    return Refused(why, "The axis found lies outside the image");
  }
  return line;
}

}  // namespace

std::optional<AxisLine> MeasureAxis(std::span<const float> first, std::span<const float> opposite,
                                    std::int64_t width, std::int64_t height, std::string& why) {
  if (width < kSmallest || height < kSmallest) {
    return Refused(why, "The images are too small to find the axis in: they need at least " +
                            std::to_string(kSmallest) + " x " + std::to_string(kSmallest) +
                            " samples");
  }
  const auto count = std::size_t(width) * std::size_t(height);
  if (first.size() < count || opposite.size() < count) {
    return Refused(why, "The images hold fewer samples than " + std::to_string(width) + " x " +
                            std::to_string(height));
  }
  WorkerPool& pool = ProcessWorkers(UsableProcessors());
  std::vector<AxisImage> firsts, opposites;
  firsts.push_back(OrdinaryImage(first, width, height));
  opposites.push_back(OrdinaryImage(opposite, width, height));
  int finest = 0;
  while (firsts.back().width() > kCoarseWidth && firsts.back().height() / 2 >= kSmallest) {
    if (firsts.back().width() > kFinestWidth) ++finest;
    firsts.push_back(Halved(firsts.back(), pool));
    opposites.push_back(Halved(opposites.back(), pool));
  }
  if (!ShowsContrast(firsts.back())) {
    return Refused(why, "The first image is flat: it shows no contrast above its noise");
  }
  if (!ShowsContrast(opposites.back())) {
    return Refused(why, "The opposite image is flat: it shows no contrast above its noise");
  }

  const double middle = double(height / 2);
  const int coarse = int(firsts.size()) - 1;
  const MirrorModel guess = ProfileGuess(Smoothed(firsts.back(), pool),
                                         Smoothed(opposites.back(), pool), Reduced(middle, coarse));
  const std::optional<MirrorFit> fit = Refined(firsts, opposites, finest, guess, pool, why);
  if (!fit) return std::nullopt;
  return Verdict(*fit, width, middle, why);
}

}  // namespace projconv
