#include "engine/internal/axis_mirror_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace projconv {

namespace {

// The fit compares the images on a grid turned this far (about 37 degrees)
// against the samples. Interpolating between noisy samples averages their
// noise, the more the farther from a sample; on the samples' own grid, and
// an upright axis, every reflected point would fall at the same fraction of
// a sample, and the misfit would pull the line to where that fraction
// averages most noise away. On the turned grid the fractions of both
// images' points spread evenly whatever the line, for any lean of the axis
// up to 15 degrees (the reflected grid is then turned by 7 to 67 degrees).
constexpr double kTurn = 0.65;

// A fit ends at a step that moves no point by this much (in samples of the
// size fitted) while the steps are damped no more than this.
constexpr double kSmallestMove = 0.01;
constexpr double kLittleDamping = 0.1;

// The unknowns in the order the normal equations hold them.
enum Unknown { kColumn, kAngle, kGain, kOffset, kUnknowns };

// Sums over the matched samples: the normal equations J'J (upper triangle,
// row by row) and J'r of the residuals r, their squares, and the first
// image's own sum and sum of squares.
struct Sums {
  std::array<double, kUnknowns*(kUnknowns + 1) / 2> normal{};
  std::array<double, kUnknowns> gradient{};
  double squares = 0.0, first = 0.0, firstSquares = 0.0;
  std::int64_t pixels = 0;

  void Add(const Sums& o) {
    for (std::size_t k = 0; k < normal.size(); ++k) normal[k] += o.normal[k];
    for (std::size_t k = 0; k < gradient.size(); ++k) gradient[k] += o.gradient[k];
    squares += o.squares;
    first += o.first;
    firstSquares += o.firstSquares;
    pixels += o.pixels;
  }
  double MeanSquare() const { return pixels > 0 ? squares / double(pixels) : HUGE_VAL; }
};

// The reflection about the model's line: p' = q + M (p - q), q the line's
// point, M = [[-cos 2a, sin 2a], [sin 2a, cos 2a]].
struct Reflection {
  explicit Reflection(const MirrorModel& m)
      : model(m), cos2(std::cos(2.0 * m.angle)), sin2(std::sin(2.0 * m.angle)) {}
  MirrorModel model;
  double cos2, sin2;
};

// The bilinear surface through an image's samples at a point inside it.
struct Surface {
  Surface(const AxisImage& image, double x, double y) {
    const auto x0 = std::int64_t(x), y0 = std::int64_t(y);
    fx = x - double(x0);
    fy = y - double(y0);
    const float* s = image.Row(y0) + x0;
    a = s[0], b = s[1], c = s[image.width()], d = s[image.width() + 1];
    top = a + fx * (b - a);
    low = c + fx * (d - c);
  }
  double Value() const { return top + fy * (low - top); }
  double SlopeX() const { return (b - a) + fy * ((d - c) - (b - a)); }
  double SlopeY() const { return low - top; }

  double fx, fy, a, b, c, d, top, low;
};

// The points the two images are compared at: a grid of unit spacing about
// a sample in the first image's middle, turned by kTurn against its
// samples. Row j of it holds the points middle + i (cos, sin) + j (-sin, cos).
struct Grid {
  explicit Grid(const AxisImage& image)
      : cosT(std::cos(kTurn)),
        sinT(std::sin(kTurn)),
        middleX(double((image.width() - 1) / 2)),
        middleY(double((image.height() - 1) / 2)),
        right(double(image.width() - 1)),
        bottom(double(image.height() - 1)),
        reach(std::int64_t(std::ceil(0.5 * std::hypot(right, bottom))) + 1) {}

  // The range of i whose points lie in [0, right) x [0, bottom); empty when
  // first > last.
  void Span(std::int64_t j, std::int64_t& first, std::int64_t& last) const {
    double low = -double(reach), high = double(reach);
    Clip(middleX - double(j) * sinT, cosT, right, low, high);
    Clip(middleY + double(j) * cosT, sinT, bottom, low, high);
    first = std::int64_t(std::ceil(low));
    last = std::int64_t(std::floor(high));
  }
  // Narrows [low, high] to the i with 0 <= base + i step < limit.
  static void Clip(double base, double step, double limit, double& low, double& high) {
    if (std::abs(step) < 1e-12) {
      if (!(base >= 0.0 && base < limit)) high = low - 1.0;
      return;
    }
    const double a = -base / step, b = (limit - base) / step;
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
  }

  double cosT, sinT, middleX, middleY, right, bottom;
  std::int64_t reach;
};

// Adds the points of grid row j to `s`.
void AddRow(const AxisImage& first, const AxisImage& opposite, const Reflection& r,
            const Grid& grid, std::int64_t j, Sums& s) {
  const MirrorModel& m = r.model;
  const double right = double(opposite.width() - 1), bottom = double(opposite.height() - 1);
  std::int64_t i0 = 0, i1 = -1;
  grid.Span(j, i0, i1);
  for (std::int64_t i = i0; i <= i1; ++i) {
    const double x = grid.middleX + double(i) * grid.cosT - double(j) * grid.sinT;
    const double y = grid.middleY + double(i) * grid.sinT + double(j) * grid.cosT;
    if (!(x >= 0.0 && x < grid.right && y >= 0.0 && y < grid.bottom)) continue;
    const double dx = x - m.column, dy = y - m.row;
    const double xr = m.column - r.cos2 * dx + r.sin2 * dy;
    const double yr = m.row + r.sin2 * dx + r.cos2 * dy;
    if (!(xr >= 0.0 && xr < right && yr >= 0.0 && yr < bottom)) continue;
    const Surface o(opposite, xr, yr);
    const double v = o.Value();
    const double f = Surface(first, x, y).Value();
    const double res = f - (m.gain * v + m.offset);
    s.squares += res * res;
    s.first += f;
    s.firstSquares += f * f;
    ++s.pixels;
    // How the reflected point moves with the column and the angle, read on
    // the interpolated surface's own slopes.
    const double gx = o.SlopeX(), gy = o.SlopeY();
    const std::array<double, kUnknowns> jac = {
        -m.gain * (gx * (1.0 + r.cos2) - gy * r.sin2),
        -2.0 * m.gain * (gx * (r.sin2 * dx + r.cos2 * dy) + gy * (r.cos2 * dx - r.sin2 * dy)), -v,
        -1.0};
    std::size_t k = 0;
    for (int p = 0; p < kUnknowns; ++p) {
      for (int q = p; q < kUnknowns; ++q) s.normal[k++] += jac[p] * jac[q];
      s.gradient[p] += jac[p] * res;
    }
  }
}

Sums Pass(const AxisImage& first, const AxisImage& opposite, const MirrorModel& model,
          WorkerPool& pool) {
  const Reflection reflection(model);
  const Grid grid(first);
  const std::int64_t rows = 2 * grid.reach + 1;
  std::vector<Sums> bands(std::size_t(RowBands(rows)));
  ForEachRowBand(pool, -grid.reach, rows,
                 [&](std::int64_t band, std::int64_t begin, std::int64_t end) {
                   for (std::int64_t j = begin; j < end; ++j) {
                     AddRow(first, opposite, reflection, grid, j, bands[std::size_t(band)]);
                   }
                 });
  Sums total;
  for (const Sums& band : bands) total.Add(band);
  return total;
}

// The damped Gauss-Newton step: (J'J + lambda diag J'J) step = -J'r, solved
// by elimination with partial pivoting. Nothing when the system is singular.
std::optional<std::array<double, kUnknowns>> Step(const Sums& s, double lambda) {
  double a[kUnknowns][kUnknowns + 1];
  std::size_t k = 0;
  for (int p = 0; p < kUnknowns; ++p) {
    for (int q = p; q < kUnknowns; ++q) a[p][q] = a[q][p] = s.normal[k++];
    a[p][kUnknowns] = -s.gradient[p];
  }
  for (int p = 0; p < kUnknowns; ++p) a[p][p] *= 1.0 + lambda;
  for (int col = 0; col < kUnknowns; ++col) {
    int pivot = col;
    for (int p = col + 1; p < kUnknowns; ++p) {
      if (std::abs(a[p][col]) > std::abs(a[pivot][col])) pivot = p;
    }
    if (!(std::abs(a[pivot][col]) > 0.0)) return std::nullopt;
    std::swap(a[col], a[pivot]);
    for (int p = col + 1; p < kUnknowns; ++p) {
      const double factor = a[p][col] / a[col][col];
      for (int q = col; q <= kUnknowns; ++q) a[p][q] -= factor * a[col][q];
    }
  }
  std::array<double, kUnknowns> step{};
  for (int p = kUnknowns - 1; p >= 0; --p) {
    double v = a[p][kUnknowns];
    for (int q = p + 1; q < kUnknowns; ++q) v -= a[p][q] * step[q];
    step[p] = v / a[p][p];
    if (!std::isfinite(step[p])) return std::nullopt;
  }
  return step;
}

MirrorMatch MatchOf(const Sums& s) {
  MirrorMatch match;
  match.pixels = s.pixels;
  if (s.pixels == 0) return match;
  const double n = double(s.pixels), mean = s.first / n;
  match.meanSquare = s.squares / n;
  match.variance = std::max(0.0, s.firstSquares / n - mean * mean);
  return match;
}

MirrorModel Moved(MirrorModel m, const std::array<double, kUnknowns>& step) {
  m.column += step[kColumn];
  m.angle += step[kAngle];
  m.gain += step[kGain];
  m.offset += step[kOffset];
  return m;
}

}  // namespace

double MirrorMatch::Residual() const {
  return variance > 0.0 ? std::sqrt(meanSquare / variance) : HUGE_VAL;
}

std::optional<MirrorFit> FitMirror(const AxisImage& first, const AxisImage& opposite,
                                   const MirrorModel& start, int steps, WorkerPool& pool) {
  const std::int64_t fewest = first.count() / 4;
  // A change of angle moves the points farthest from the line's point most.
  const double reach = 0.5 * double(std::max(first.width(), first.height()));
  MirrorFit fit{start, false, {}};
  Sums now = Pass(first, opposite, fit.model, pool);
  if (now.pixels < fewest) return std::nullopt;
  double lambda = 1e-4;
  for (int k = 0; k < steps && !fit.converged; ++k) {
    const std::optional<std::array<double, kUnknowns>> step = Step(now, lambda);
    if (!step) return std::nullopt;
    // A step this small, and hardly damped, is the minimum to within the
    // grain of the misfit, which moves a little as points enter and leave
    // the image: it ends the fit, taken or not.
    fit.converged = lambda <= kLittleDamping && std::abs((*step)[kColumn]) < kSmallestMove &&
                    std::abs((*step)[kAngle]) * reach < kSmallestMove;
    const MirrorModel tried = Moved(fit.model, *step);
    const Sums then = Pass(first, opposite, tried, pool);
    if (then.pixels < fewest || !(then.MeanSquare() < now.MeanSquare())) {
      // A step too long for the curvature the derivatives promise: shorter.
      lambda *= 8.0;
      continue;
    }
    fit.model = tried;
    now = then;
    lambda = std::max(lambda / 4.0, 1e-7);
  }
  fit.match = MatchOf(now);
  return fit;
}

}  // namespace projconv
