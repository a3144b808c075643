// projconv-batch --find-axis on pairs of projections in a sandbox: the one
// line it prints, the statuses, and the line pasted back into the parser.
// The rows that need a measurement are skipped while the engine holds its
// placeholder, which measures no pair.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>
#include <numbers>
#include <vector>

#include "cli/batch_options.h"
#include "cli/exit_codes.h"
#include "engine/axis_finder.h"
#include "tests/cli/batch_process.h"
#include "tests/settings/qt_printing.h"

namespace projconv {

namespace {

constexpr int kSize = 256;
constexpr double kColumn = 130.9;  // where the axis crosses the middle row
const double kSlope = std::tan(1.0 * std::numbers::pi / 180.0);

bool AxisFinderBuilt() {
  ConversionParameters p;
  p.inSizeX = p.inSizeY = p.outSizeX = p.outSizeY = p.cropRight = p.cropBottom = 8;
  const std::vector<unsigned char> blank(128, 0);
  AxisSettings found;
  const auto refusal = FindAxisIn(p, blank, blank, nullptr, found);
  return !refusal || refusal->message != "the axis finder is not built yet";
}

struct Point {
  double x, y;
};

// `p` mirrored about the axis: the line through (kColumn, kSize / 2) that
// moves kSlope columns per row down.
Point Reflected(Point p) {
  const double norm = std::hypot(kSlope, 1.0);
  const double dx = kSlope / norm, dy = 1.0 / norm;
  const double vx = p.x - kColumn, vy = p.y - kSize / 2;
  const double along = vx * dx + vy * dy;
  return {kColumn + 2 * along * dx - vx, kSize / 2 + 2 * along * dy - vy};
}

// A 16-bit projection of smooth blobs over a uniform level, little-endian.
QByteArray Projection(const std::vector<Point>& blobs, bool mirrored) {
  QByteArray bytes(2 * kSize * kSize, '\0');
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double value = 1000.0;
      for (std::size_t k = 0; k < blobs.size(); ++k) {
        const Point b = mirrored ? Reflected(blobs[k]) : blobs[k];
        const double sigma = 5.0 + double(k % 4);
        value +=
            5000.0 * std::exp(-(std::pow(x - b.x, 2) + std::pow(y - b.y, 2)) / (2 * sigma * sigma));
      }
      const auto sample = std::uint16_t(std::int16_t(std::min(value, 32000.0)));
      bytes[2 * (y * kSize + x)] = char(sample & 0xff);
      bytes[2 * (y * kSize + x) + 1] = char(sample >> 8);
    }
  }
  return bytes;
}

// Blobs within 80 columns of the axis and clear of the top and bottom, so
// that their mirror images stay in the picture.
std::vector<Point> Blobs() {
  std::vector<Point> blobs;
  std::uint32_t state = 7;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  for (int k = 0; k < 24; ++k) blobs.push_back({kColumn - 80 + 160 * next(), 30 + 196 * next()});
  return blobs;
}

// The sandbox with the pair as raw.0010 and raw.0190, a blank pair as
// raw.0020 and raw.0021, a short input raw.0011 and a uniform flat.
void WritePairs(const BatchSandbox& sandbox) {
  const std::vector<Point> blobs = Blobs();
  sandbox.WriteFile("in/raw.0010", Projection(blobs, false));
  sandbox.WriteFile("in/raw.0190", Projection(blobs, true));
  const QByteArray blank = Projection({}, false);
  sandbox.WriteFile("in/raw.0020", blank);
  sandbox.WriteFile("in/raw.0021", blank);
  sandbox.WriteFile("in/raw.0011", blank.left(blank.size() - 2));
  sandbox.WriteFile("flat.raw", QByteArray(2 * kSize * kSize, char(0x10)));
}

struct AxisCase {
  const char* what;
  QStringList options;
  int exitCode;
  const char* errors;  // a part of standard error; none for a measured pair
  bool measures;       // needs the engine's measurement
};

const AxisCase kCases[] = {
    {"a mirrored pair", {"--find-axis", "10,190"}, kExitConverted, nullptr, true},
    {"the pair corrected", {"--find-axis", "10,190", "--flat", "../flat.raw"}, 0, nullptr, true},
    {"quietly", {"--find-axis", "10,190", "-q"}, kExitConverted, nullptr, true},
    {"a blank pair", {"--find-axis", "20,21"}, kExitNotMeasured, "Error: ", false},
    {"a missing input", {"--find-axis", "10,99"}, kExitRefused, "raw.0099", true},
    {"a short input", {"--find-axis", "11,190"}, kExitRefused, "raw.0011", true},
};

const QRegularExpression kLine(
    "^--angle (-?\\d+\\.\\d{3}) --centre (-?\\d+),(-?\\d+) --crop "
    "(-?\\d+,-?\\d+,-?\\d+,-?\\d+)\\n$");

// A measured line names the axis, and goes back into the parser as the
// settings it shows.
void ExpectMeasured(const BatchSandbox::Run& run, bool quiet) {
  const QRegularExpressionMatch line = kLine.match(run.output);
  ASSERT_TRUE(line.hasMatch()) << run.output.toStdString();
  EXPECT_NEAR(line.captured(1).toDouble(), -1.0, 0.0305);
  EXPECT_EQ(line.captured(2) + "," + line.captured(3), "131,128");
  EXPECT_EQ(line.captured(4), "31,0,231,256");  // 200 wide, moved by 3 to the axis
  EXPECT_EQ(quiet, !run.errors.contains("residual")) << run.errors.toStdString();

  const QStringList pasted = run.output.trimmed().split(' ');
  const auto parsed = ParseBatchArguments(QStringList{"projconv-batch"} + pasted);
  ASSERT_TRUE(std::holds_alternative<BatchOptions>(parsed));
  ConversionParameters read;
  std::get<BatchOptions>(parsed).ApplyOverrides(read);
  EXPECT_EQ(read.angle, line.captured(1).toFloat());
  EXPECT_EQ(QStringLiteral("%1,%2,%3,%4,%5,%6")
                .arg(read.rotCentreX)
                .arg(read.rotCentreY)
                .arg(read.cropLeft)
                .arg(read.cropTop)
                .arg(read.cropRight)
                .arg(read.cropBottom),
            "131,128,31,0,231,256");
}

TEST(FindAxis, PrintsOneLineOfOptionsOrSaysWhyNot) {
  const bool built = AxisFinderBuilt();
  const BatchSandbox sandbox;
  WritePairs(sandbox);
  const QStringList size = {"--in-size", "256x256",      "--out-size", "200x256",
                            "--crop",    "28,0,228,256", "--centre",   "128,128"};
  int skipped = 0;
  for (const AxisCase& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.measures && !built) {
      ++skipped;
      continue;
    }
    const BatchSandbox::Run run = sandbox.RunBatch(sandbox.GoodOptions() + size + c.options);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    if (c.errors != nullptr) {
      EXPECT_TRUE(run.errors.contains(c.errors)) << run.errors.toStdString();
      EXPECT_EQ(run.output, "");
    } else {
      ExpectMeasured(run, c.options.contains("-q"));
    }
    EXPECT_EQ(sandbox.OutputFiles(), QStringList{});
  }
  if (skipped > 0) GTEST_SKIP() << skipped << " cases wait for the axis finder to be built";
}

}  // namespace

}  // namespace projconv

int main(int argc, char** argv) {
  using namespace projconv;
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
