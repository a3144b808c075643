// Each band of rows is summed into a column profile, in both images. Where
// the opposite image is the first one mirrored about a column c, the first
// profile is the opposite's read backwards and shifted by w - 1 - 2c: the
// shift at which the two profiles correlate best gives the axis's column in
// that band, and a line through the bands' columns gives its lean. The
// profiles are correlated by their correlation coefficient over the columns
// they share, which neither a uniform offset nor a gain between the images
// changes. A band without features (only noise, or sky) correlates weakly
// at every shift and is left out; one whose column lies off the line the
// others agree on (an object leaving the field at the top) too.

#include "engine/internal/axis_profiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace projconv {

namespace {

// Below this correlation a band's best shift is taken for chance.
constexpr double kLeastCorrelation = 0.5;
// Bands farther than this from the line the others agree on, in columns of
// the image profiled, are left out.
constexpr double kFarthestBand = 1.5;
constexpr std::int64_t kMostBands = 8;
// A lean needs this many bands to agree on it: two may well be one object
// seen twice, which leans any way at all.
constexpr std::size_t kFewestBands = 3;
// A lean beyond this (about 11 degrees) is no detector's tilt but bands
// that disagree.
constexpr double kSteepest = 0.2;

struct BandColumn {
  double row = 0.0, column = 0.0, weight = 0.0;
};

std::vector<double> Profile(const AxisImage& image, std::int64_t begin, std::int64_t end) {
  std::vector<double> profile(std::size_t(image.width()), 0.0);
  for (std::int64_t y = begin; y < end; ++y) {
    const float* row = image.Row(y);
    for (std::int64_t x = 0; x < image.width(); ++x) profile[std::size_t(x)] += row[x];
  }
  return profile;
}

// The correlation coefficient of a[x] and b[x + shift] over the x both hold.
double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::int64_t shift) {
  const auto w = std::int64_t(a.size());
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  const std::int64_t from = std::max<std::int64_t>(0, -shift), to = std::min(w, w - shift);
  for (std::int64_t x = from; x < to; ++x) {
    const double u = a[std::size_t(x)], v = b[std::size_t(x + shift)];
    sa += u;
    sb += v;
    saa += u * u;
    sbb += v * v;
    sab += u * v;
  }
  const double n = double(to - from);
  const double spread = (n * saa - sa * sa) * (n * sbb - sb * sb);
  return spread > 0.0 ? (n * sab - sa * sb) / std::sqrt(spread) : 0.0;
}

// The axis column of one band of rows, weighted by how well the profiles
// correlate there; shifts leaving the two profiles less than half the width
// in common are not tried.
BandColumn BandAxis(const AxisImage& first, const AxisImage& opposite, std::int64_t begin,
                    std::int64_t end) {
  const std::vector<double> a = Profile(first, begin, end);
  std::vector<double> b = Profile(opposite, begin, end);
  std::reverse(b.begin(), b.end());
  const std::int64_t w = first.width(), most = w / 2;
  std::vector<double> r(std::size_t(2 * most + 1));
  for (std::int64_t t = -most; t <= most; ++t) r[std::size_t(t + most)] = Correlation(a, b, t);
  const auto best = std::int64_t(std::max_element(r.begin(), r.end()) - r.begin());
  BandColumn band{0.5 * double(begin + end - 1), 0.0, r[std::size_t(best)]};
  double shift = double(best - most);
  if (best > 0 && best < std::int64_t(r.size()) - 1) {
    // The top of the parabola through the best shift and its neighbours.
    const double left = r[std::size_t(best - 1)], mid = r[std::size_t(best)],
                 right = r[std::size_t(best + 1)];
    const double curve = left - 2.0 * mid + right;
    if (curve < 0.0) shift += 0.5 * (left - right) / curve;
  }
  band.column = 0.5 * (double(w - 1) - shift);
  return band;
}

// The weighted least-squares line column = c + s (row - at) through `bands`.
bool FitLine(const std::vector<BandColumn>& bands, double at, double& column, double& slope) {
  double sw = 0, sy = 0, sc = 0, syy = 0, syc = 0;
  for (const BandColumn& b : bands) {
    const double y = b.row - at;
    sw += b.weight;
    sy += b.weight * y;
    sc += b.weight * b.column;
    syy += b.weight * y * y;
    syc += b.weight * y * b.column;
  }
  const double spread = sw * syy - sy * sy;
  if (bands.size() < kFewestBands || !(spread > 0.0)) return false;
  slope = (sw * syc - sy * sc) / spread;
  column = (sc - slope * sy) / sw;
  return true;
}

// The line most bands agree on: of the lines through two bands, the one
// with the most weight of bands within kFarthestBand of it, fitted again to
// those. A band fooled by an object that has no mirror image in it (one
// leaving the field, or another object at the mirrored place) is then left
// out however far off it lies. False when fewer than kFewestBands agree or
// the lean is beyond kSteepest.
bool AgreedLine(const std::vector<BandColumn>& bands, double at, double& column, double& slope) {
  std::vector<BandColumn> best;
  double bestWeight = 0.0;
  for (std::size_t a = 0; a < bands.size(); ++a) {
    for (std::size_t b = a + 1; b < bands.size(); ++b) {
      const double s = (bands[b].column - bands[a].column) / (bands[b].row - bands[a].row);
      std::vector<BandColumn> near;
      double weight = 0.0;
      for (const BandColumn& band : bands) {
        if (std::abs(bands[a].column + s * (band.row - bands[a].row) - band.column) <=
            kFarthestBand) {
          near.push_back(band);
          weight += band.weight;
        }
      }
      if (weight > bestWeight) {
        best = std::move(near);
        bestWeight = weight;
      }
    }
  }
  return FitLine(best, at, column, slope) && std::abs(slope) < kSteepest;
}

double Mean(const AxisImage& image) {
  double sum = 0.0;
  for (std::int64_t y = 0; y < image.height(); ++y) {
    for (std::int64_t x = 0; x < image.width(); ++x) sum += image.Row(y)[x];
  }
  return sum / double(image.count());
}

}  // namespace

MirrorModel ProfileGuess(const AxisImage& first, const AxisImage& opposite, double row) {
  MirrorModel model;
  model.row = row;
  model.offset = Mean(first) - Mean(opposite);
  const std::int64_t count = std::clamp<std::int64_t>(first.height() / 16, 1, kMostBands);
  std::vector<BandColumn> bands;
  for (std::int64_t k = 0; k < count; ++k) {
    BandColumn band =
        BandAxis(first, opposite, k * first.height() / count, (k + 1) * first.height() / count);
    if (band.weight >= kLeastCorrelation) bands.push_back(band);
  }
  double column = 0.0, slope = 0.0;
  if (AgreedLine(bands, row, column, slope)) {
    model.column = column;
    model.angle = std::atan(slope);
    return model;
  }
  // Too few bands agree on a lean: the whole image's profiles, upright.
  model.column = BandAxis(first, opposite, 0, first.height()).column;
  return model;
}

}  // namespace projconv
