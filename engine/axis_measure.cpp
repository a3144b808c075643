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
// Each size is smoothed a little before it is matched: interpolating between
// noisy samples averages their noise, more between samples than on them, so
// unsmoothed images would pull the line towards the places where the
// reflected points fall half-way between samples.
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
// `finest`, and gives it at the full size; nothing (with `why`) when a size
// cannot be matched.
std::optional<MirrorModel> Refined(const std::vector<AxisImage>& firsts,
                                   const std::vector<AxisImage>& opposites, int finest,
                                   MirrorModel model, WorkerPool& pool, std::string& why) {
  const int coarse = int(firsts.size()) - 1;
  for (int level = coarse; level >= finest; --level) {
    const std::size_t k = std::size_t(level);
    const std::optional<MirrorFit> fit =
        FitMirror(Smoothed(firsts[k], pool), Smoothed(opposites[k], pool), model,
                  level == coarse ? kCoarseSteps : kFineSteps, pool);
    if (!fit) {
      why = "The two images, mirrored, overlap too little to be matched";
      return std::nullopt;
    }
    if (level == finest && !fit->converged) {
      why = "The match of the two images, mirrored, does not settle on one axis";
      return std::nullopt;
    }
    model = level > 0 ? Doubled(fit->model) : fit->model;
  }
  for (int level = finest - 1; level > 0; --level) model = Doubled(model);
  return model;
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
  firsts.push_back(FiniteImage(first, width, height));
  opposites.push_back(FiniteImage(opposite, width, height));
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
  const std::optional<MirrorModel> model = Refined(firsts, opposites, finest, guess, pool, why);
  if (!model) return std::nullopt;
  if (!(model->gain > 0.0)) {
    return Refused(why, "The two images match only with one of them inverted");
  }
  if (!(std::abs(model->angle) < kSteepestDegrees * kDegree)) {
    return Refused(why, "The axis found leans more than " + std::to_string(int(kSteepestDegrees)) +
                            " degrees");
  }
  if (!(model->column >= 0.0 && model->column <= double(width - 1))) {
    return Refused(why, "The axis found lies outside the image");
  }
  AxisLine line{model->column, middle, std::tan(model->angle), 0.0};
  line.residual = MatchOf(firsts[0], opposites[0], *model, pool).Residual();
  if (!(line.residual <= kLargestResidual)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", line.residual);
    return Refused(why, std::string("The two images have no features in common: their best "
                                    "mirrored match leaves a misfit of ") +
                            text + " of the first image's contrast");
  }
  return line;
}

}  // namespace projconv
