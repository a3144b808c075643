// The axis measurement on synthetic projection pairs of known axis: its
// precision over tilts and axis columns, the pairs it must refuse, and
// FindAxis reading, decoding and correcting inputs as a batch does.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/axis_finder.h"
#include "engine/single_image.h"
#include "tests/engine/axis_pair.h"
#include "tests/support/temp_folder.h"

namespace projconv {

// Found by the test framework through the type's namespace.
static void PrintTo(const Refusal& refusal, std::ostream* os) {
  *os << "refusal " << int(refusal.kind) << " \"" << refusal.message << "\"";
}

namespace {

using engine_test::AxisPair;
using engine_test::AxisPairShape;
using engine_test::MakeAxisPair;
using test_support::Bytes;

// Radians in one degree; TiltOf divides by it to turn a slope angle into degrees.
constexpr double kDegree = 0.017453292519943295;

// Turns a measured slope into a tilt in degrees, the unit AxisPairShape takes, so the two can be
// compared directly.
double TiltOf(const AxisLine& line) {
  return std::atan(line.slope) / kDegree;
}

// The shift is a fraction of the side away from the middle column: side 512 with shift -0.1 puts
// the axis at 512 * 0.4 + 0.37 = 205.17.
AxisPairShape Shape(std::int64_t side, double tilt, double shift, std::uint32_t seed) {
  AxisPairShape shape;
  shape.width = shape.height = side;
  shape.tiltDegrees = tilt;
  // Never on a whole or half sample.
  shape.column = double(side) * (0.5 + shift) + 0.37;
  shape.seed = seed;
  return shape;
}

// The images are square, so side serves as both width and height; why receives the reason when no
// line is returned.
std::optional<AxisLine> Measure(const AxisPair& pair, std::int64_t side, std::string& why) {
  return MeasureAxis(pair.first, pair.opposite, side, side, why);
}

// The cases vary the tilt, the axis column, an offset added to the opposite image, a blob cut off
// by the image edge, and dead pixels.
TEST(AxisMeasureTest, FindsTiltWithin3HundredthsOfADegreeAndColumnWithinAQuarterSample) {
  struct Case {
    std::int64_t side;
    double tilt, shift, offset;
    bool leavingBlob, deadPixels;
  } const cases[] = {
      {512, 0.0, 0.0, 0.0, false, false},    {512, -2.0, -0.1, 0.0, true, false},
      {512, 2.0, 0.1, 0.0, false, true},     {512, 0.7, -0.05, 0.0, true, false},
      {512, -1.3, 0.08, 300.0, false, true}, {512, 0.02, 0.03, 0.0, true, false},
      {1024, -1.7, 0.09, 0.0, true, true},   {1024, 0.4, -0.1, -500.0, false, false},
  };
  // Each case takes the next seed, so blobs and noise differ from case to case.
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    AxisPairShape shape = Shape(c.side, c.tilt, c.shift, seed++);
    shape.offset = c.offset;
    shape.leavingBlob = c.leavingBlob;
    AxisPair pair = MakeAxisPair(shape);
    // The stride 7919 is odd and the image sizes are powers of two, so the 40 indices are all
    // distinct; even k get a huge value and odd k a NaN.
    for (std::size_t k = 0; c.deadPixels && k < 40; ++k) {
      // What a flat-field correction makes of a dead pixel, and a lost sample.
      pair.first[k * 7919 % pair.first.size()] = k % 2 == 0 ? 1e10f : NAN;
    }
    std::string why;
    const std::optional<AxisLine> line = Measure(pair, c.side, why);
    SCOPED_TRACE(testing::Message() << c.side << " tilt " << c.tilt << " column " << shape.column);
    ASSERT_TRUE(line) << why;
    EXPECT_NEAR(TiltOf(*line), c.tilt, 0.03);
    EXPECT_NEAR(line->column, shape.column, 0.25);
    // The line is reported at the middle row, side / 2, which is 256 for side 512.
    EXPECT_EQ(line->row, double(c.side / 2));
    EXPECT_LT(line->residual, 0.3);
  }
}

// Three refusals: a blank first image, an opposite of pure noise with no blobs, and an opposite
// made from another seed, which shows other objects.
TEST(AxisMeasureTest, PairsWithoutACommonObjectAreNotMeasured) {
  const AxisPair pair = MakeAxisPair(Shape(256, 0.5, 0.0, 7));
  const AxisPair other = MakeAxisPair(Shape(256, 0.5, 0.0, 8));
  AxisPairShape empty = Shape(256, 0.0, 0.0, 9);
  empty.blobs = 0;
  const AxisPair noise = MakeAxisPair(empty);
  const std::vector<float> blank(256 * 256, 0.0f);
  struct Case {
    const std::vector<float>& first;
    const std::vector<float>& opposite;
    const char* reason;
  } const cases[] = {
      {blank, pair.opposite, "The first image is flat"},
      {pair.first, noise.opposite, "The opposite image is flat"},
      {pair.first, other.opposite, "no features in common"},
  };
  for (const Case& c : cases) {
    std::string why;
    // A refused pair gives no line, and why must contain the reason the case names.
    EXPECT_FALSE(MeasureAxis(c.first, c.opposite, 256, 256, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

// 16-bit unsigned big-endian samples (halved when decoded), each the
// transmission times `gain` at its column, as an uncorrected detector gives.
Bytes Encoded(const std::vector<float>& image, const std::vector<double>& gain) {
  // Each sample is rounded to a 16-bit value and written high byte first.
  Bytes bytes;
  for (std::size_t k = 0; k < image.size(); ++k) {
    const auto v = std::uint16_t(std::lround(2.0 * image[k] * gain[k]));
    bytes.push_back(std::uint8_t(v >> 8));
    bytes.push_back(std::uint8_t(v & 0xff));
  }
  return bytes;
}

// ConvertImage writes 16-bit samples, while MeasureAxis takes floats.
std::vector<float> Floats(const std::vector<std::int16_t>& samples) {
  return std::vector<float>(samples.begin(), samples.end());
}

class FindAxisTest : public ::testing::Test {
 protected:
  // raw.%04i reads raw.0003 for input 3; big-endian and unsigned match what Encoded writes.
  void SetUp() override {
    p.inFolder = folder.path();
    p.outFolder = folder.PathOf("out");
    p.inFormat = "raw.%04i";
    p.outFormat = "prj%04i.raw";
    p.byteOrder = ByteOrder::BigEndian;
    p.signedness = Signedness::Unsigned;
    p.inSizeX = p.inSizeY = kSide;
    // A window clear of the edges, so that the turned output reads no sample
    // outside the image.
    p.cropLeft = p.cropTop = 32;
    p.cropRight = p.cropBottom = kSide - 32;
    p.outSizeX = p.outSizeY = kSide - 64;
  }
  // The detector's gain across the image, which the flat field measures.
  std::vector<double> Gain() const {
    std::vector<double> gain(kSide * kSide);
    // The gain rises along each row from 0.6 at column 0 to just under 1.4 at the last column, the
    // same in every row.
    for (std::size_t k = 0; k < gain.size(); ++k) gain[k] = 0.6 + 0.8 * double(k % kSide) / kSide;
    return gain;
  }

  static constexpr std::int32_t kSide = 384;
  test_support::TempFolder folder;
  ConversionParameters p;
};

TEST_F(FindAxisTest, CorrectedPairGivesSettingsThatPutTheAxisUprightInTheWindowsMiddle) {
  const AxisPairShape shape = Shape(kSide, 1.5, 0.03, 11);
  const AxisPair pair = MakeAxisPair(shape);
  folder.WriteFile("raw.0003", Encoded(pair.first, Gain()));
  folder.WriteFile("raw.0009", Encoded(pair.opposite, Gain()));
  FlatField flat;
  // The denominator is what a sample of 10000 under gain g decodes to, floored to a half unit
  // (about 6000 for g 0.6); with scale 10000 the correction is meant to cancel the gain.
  for (const double g : Gain()) flat.denominator.push_back(std::floor(g * 2.0 * 10000.0) / 2.0);
  flat.scale = 10000.0;

  AxisSettings found;
  // FindAxis returns no refusal on success and fills found with the measured line and the settings
  // derived from it.
  ASSERT_EQ(FindAxis(p, 3, 9, &flat, found), std::nullopt);
  EXPECT_NEAR(TiltOf(found.line), shape.tiltDegrees, 0.03);
  EXPECT_NEAR(found.line.column, shape.column, 0.25);

  // Only angle, centre and horizontal crop come from found; the vertical crop and output height
  // stay as SetUp set them.
  ConversionParameters upright = p;
  upright.angle = float(found.angle);
  upright.rotCentreX = found.rotCentreX;
  upright.rotCentreY = found.rotCentreY;
  upright.cropLeft = found.cropLeft;
  upright.cropRight = found.cropRight;
  // The output width equals the crop width, so the window is not rescaled and measured columns
  // stay in input samples.
  upright.outSizeX = found.cropRight - found.cropLeft;
  const std::int64_t w = upright.outSizeX, h = upright.outSizeY;
  std::vector<std::int16_t> first(std::size_t(w * h)), opposite(first.size());
  ASSERT_EQ(ConvertImage(upright, folder.ReadFile("raw.0003"), first, 0, &flat), std::nullopt);
  ASSERT_EQ(ConvertImage(upright, folder.ReadFile("raw.0009"), opposite, 0, &flat), std::nullopt);
  std::string why;
  const std::optional<AxisLine> out = MeasureAxis(Floats(first), Floats(opposite), w, h, why);
  ASSERT_TRUE(out) << why;
  EXPECT_NEAR(TiltOf(*out), 0.0, 0.03);
  // Upright in the window's middle column, but for the centre's rounding.
  EXPECT_NEAR(out->column, found.centreX - found.cropLeft, 0.25);
  // The axis must also land within 0.75 of the window's middle column, w / 2.
  EXPECT_NEAR(out->column, double(w / 2), 0.75);
}

// raw.0000 is a good image, raw.0001 holds 100 bytes, and raw.0002 is a constant 5000, which has
// no contrast; raw.0005 does not exist.
TEST_F(FindAxisTest, InputsThatAreMissingShortOrWithoutAnAxisAreRefused) {
  const AxisPair pair = MakeAxisPair(Shape(kSide, 0.0, 0.0, 12));
  const std::vector<double> unit(kSide * kSide, 1.0);
  folder.WriteFile("raw.0000", Encoded(pair.first, unit));
  folder.WriteFile("raw.0001", Bytes(100));
  folder.WriteFile("raw.0002", Encoded(std::vector<float>(kSide * kSide, 5000.0f), unit));
  // A whole input is 2 * 384 * 384 = 294912 bytes.
  const std::string whole = std::to_string(2 * kSide * kSide);
  struct Case {
    std::int64_t first, opposite;
    RefusalKind kind;
    std::string message;
  } const cases[] = {
      {0, 5, RefusalKind::InputFile,
       "The input file " + folder.PathOf("raw.0005") +
           " can not be opened (No such file or directory)"},
      {1, 0, RefusalKind::InputFile,
       "The input file " + folder.PathOf("raw.0001") + " holds 100 bytes, a whole input needs " +
           whole},
      {0, 2, RefusalKind::AxisNotMeasured,
       "The opposite image is flat: it shows no contrast above its noise"},
  };
  for (const Case& c : cases) {
    AxisSettings found;
    EXPECT_EQ(FindAxis(p, c.first, c.opposite, nullptr, found), (Refusal{c.kind, c.message}));
  }
  // An angle of 200 is refused with the Angle kind; only the kind is checked.
  p.angle = 200.0f;
  AxisSettings found;
  EXPECT_EQ(FindAxis(p, 0, 2, nullptr, found)->kind, RefusalKind::Angle);
}

// FindAxisIn takes bytes already in memory; an empty opposite is refused as no input, and 10 bytes
// as a short input that names the size needed.
TEST_F(FindAxisTest, FilesInMemoryShortOfAnInputAreRefusedAsAConversionRefusesThem) {
  const Bytes whole(2 * kSide * kSide), shorter(10);
  AxisSettings found;
  EXPECT_EQ(FindAxisIn(p, whole, {}, nullptr, found),
            (Refusal{RefusalKind::NoInput, "The opposite input gave no bytes"}));
  EXPECT_EQ(
      FindAxisIn(p, shorter, whole, nullptr, found),
      (Refusal{RefusalKind::ShortInput, "The first input holds 10 bytes, a whole input needs " +
                                            std::to_string(whole.size())}));
}

}  // namespace

}  // namespace projconv
