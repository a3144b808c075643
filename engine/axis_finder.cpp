// The axis measured from two inputs of a batch: read and decoded as the
// batch reads and decodes them, then measured (engine/axis_measure.cpp).

#include "engine/axis_finder.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/internal/batch_messages.h"
#include "engine/internal/int16_decoding.h"
#include "engine/name_pattern.h"
#include "engine/projection_job.h"
#include "engine/single_image.h"

namespace projconv {

namespace {

// The samples of one whole input file as the conversion holds them before
// smoothing: a 16-bit sample byte-swapped and halved as the layout says,
// as a signed value; a float sample times the scale, rounded to float;
// either corrected with `flat` when given.
std::vector<float> Decoded(const ConversionParameters& p, std::span<const unsigned char> file,
                           const FlatField* flat) {
  const std::int64_t width = p.inSizeX, height = p.inSizeY;
  // Samples start right after the header; the float branch reads 4 bytes per sample from here, the
  // 16-bit branch 2.
  const unsigned char* at = file.data() + p.headerLen;
  std::vector<float> image(std::size_t(width * height));
  // Each sample goes through this one path, so the flat correction sees the same row-major index k
  // = y * width + x in both branches.
  const auto put = [&](std::size_t k, double v) {
    image[k] = flat != nullptr ? CorrectedSample(*flat, k, v) : float(v);
  };
  if (p.sampleType == SampleType::Integer16) {
    // Each row is copied into a buffer that can be written, because DecodeInt16Samples swaps and
    // converts the bytes in place and `file` is const.
    std::vector<unsigned char> row(std::size_t(2 * width));
    for (std::int64_t y = 0; y < height; ++y) {
      std::memcpy(row.data(), at + 2 * y * width, row.size());
      DecodeInt16Samples(row.data(), width, p.byteOrder == ByteOrder::BigEndian,
                         p.signedness == Signedness::Unsigned);
      for (std::int64_t x = 0; x < width; ++x) {
        std::int16_t v;
        // Read through memcpy rather than a cast, since the header length need not leave the
        // samples aligned.
        std::memcpy(&v, row.data() + 2 * x, sizeof v);
        put(std::size_t(y * width + x), double(v));
      }
    }
    return image;
  }
  const double scale = p.scale;
  for (std::size_t k = 0; k < image.size(); ++k) {
    float v;
    std::memcpy(&v, at + 4 * k, sizeof v);
    // Scaled in double and then rounded to float before widening again, so the value matches the
    // one the conversion holds and not a more precise one.
    put(k, double(static_cast<float>(double(v) * scale)));
  }
  return image;
}

std::optional<Refusal> FlatMismatch(const ConversionParameters& p, const FlatField* flat) {
  // The count is taken in 64 bits, so a large width times a large height cannot overflow: 50000 x
  // 50000 gives 2500000000.
  const std::uint64_t n = std::uint64_t(p.inSizeX) * std::uint64_t(p.inSizeY);
  // No flat field needs no check, and an empty dark image is allowed; otherwise both must hold one
  // sample per input sample.
  if (flat == nullptr ||
      (flat->denominator.size() == n && (flat->dark.empty() || flat->dark.size() == n))) {
    return std::nullopt;
  }
  return Refusal{RefusalKind::FlatField, "The flat field holds " +
                                             std::to_string(flat->denominator.size()) +
                                             " samples, an input image " + std::to_string(n)};
}

// Decodes and measures two whole inputs of a layout already checked.
std::optional<Refusal> Measured(const ConversionParameters& p,
                                std::span<const unsigned char> firstFile,
                                std::span<const unsigned char> oppositeFile, const FlatField* flat,
                                AxisSettings& found) {
  // Checked before decoding, because CorrectedSample indexes the flat field by sample position.
  if (auto refusal = FlatMismatch(p, flat)) return refusal;
  try {
    const std::vector<float> first = Decoded(p, firstFile, flat);
    const std::vector<float> opposite = Decoded(p, oppositeFile, flat);
    std::string why;
    const std::optional<AxisLine> line = MeasureAxis(first, opposite, p.inSizeX, p.inSizeY, why);
    if (!line) return Refusal{RefusalKind::AxisNotMeasured, why};
    // `found` is written only on success; every refusal leaves it as it was.
    found = SettingsForAxis(p, *line);
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return Refusal{RefusalKind::Memory, "Memory allocation problem"};
  }
}

// A file held in memory that is no whole input, as a conversion refuses it.
std::optional<Refusal> ShortOfAnInput(const char* which, std::size_t bytes, std::uint64_t length) {
  // No bytes at all is its own kind of refusal, apart from a short file.
  if (bytes == 0) {
    return Refusal{RefusalKind::NoInput, std::string("The ") + which + " input gave no bytes"};
  }
  // More bytes than needed pass, since only the first `length` are decoded.
  if (bytes >= length) return std::nullopt;
  return Refusal{RefusalKind::ShortInput,
                 std::string("The ") + which + " input holds " + std::to_string(bytes) +
                     " bytes, a whole input needs " + std::to_string(length)};
}

// Input number `number` of the batch on `job`, read as the batch reads it;
// a refusal naming the file when it is missing, unreadable or short.
std::optional<Refusal> ReadInput(const ProjectionJob& job, std::int64_t number,
                                 std::vector<unsigned char>& bytes) {
  // The name pattern formats an int32, so numbers outside its range have no file at all.
  if (number < INT32_MIN || number > INT32_MAX) {
    return Refusal{RefusalKind::InputFile, "There is no input number " + std::to_string(number)};
  }
  const std::string name =
      JoinPath(job.inFolder, NamePattern::Parse(job.inFormat)->Format(std::int32_t(number)));
  // Read through the job so that the file is opened and sized just as a batch would do it.
  InputBytes input = ReadInputBytes(job, name);
  const auto fault = [&](const std::string& what) {
    return Refusal{RefusalKind::InputFile, "The input file " + name + " " + what};
  };
  switch (input.status) {
    case InputBytes::Status::Refused:
      return Refusal{RefusalKind::Memory, input.message};
    case InputBytes::Status::NotOpened:
      return fault("can not be opened (" + FileFailureReason(input.error, false) + ")");
    case InputBytes::Status::NotAFile:
      return fault("is not a file");
    // A read that stopped without an error code falls through, so the length check below reports
    // it as a short file.
    case InputBytes::Status::NotRead:
      if (input.error != 0) return fault("can not be read (" + DescribeError(input.error) + ")");
      break;
    case InputBytes::Status::Read:
      break;
  }
  // readLength is what a whole input needs, header included.
  if (input.bytes.size() < input.readLength) {
    return fault("holds " + std::to_string(input.bytes.size()) + " bytes, a whole input needs " +
                 std::to_string(input.readLength));
  }
  bytes = std::move(input.bytes);
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> FindAxis(const ConversionParameters& parameters, std::int64_t first,
                                std::int64_t opposite, const FlatField* flat, AxisSettings& found) {
  // Parameters are checked before any file is opened.
  if (auto refusal = CheckParameters(parameters, true)) return refusal;
  ProjectionJob job;
  job.SetParameters(parameters);
  std::vector<unsigned char> firstFile, oppositeFile;
  // The first input is read before the opposite one, and the opposite one is not read when the
  // first is refused.
  if (auto refusal = ReadInput(job, first, firstFile)) return refusal;
  if (auto refusal = ReadInput(job, opposite, oppositeFile)) return refusal;
  return Measured(parameters, firstFile, oppositeFile, flat, found);
}

std::optional<Refusal> FindAxisIn(const ConversionParameters& parameters,
                                  std::span<const unsigned char> firstFile,
                                  std::span<const unsigned char> oppositeFile,
                                  const FlatField* flat, AxisSettings& found) {
  if (auto refusal = CheckParameters(parameters, false)) return refusal;
  // Without a length that can be held in memory, no whole input can be checked, so this is refused
  // as a memory problem.
  const std::optional<std::uint64_t> length = InputReadLength(parameters);
  if (!length) return Refusal{RefusalKind::Memory, "Memory allocation problem"};
  if (auto refusal = ShortOfAnInput("first", firstFile.size(), *length)) return refusal;
  if (auto refusal = ShortOfAnInput("opposite", oppositeFile.size(), *length)) return refusal;
  // Both spans are at least one whole input here, so Decoded reads only within them.
  return Measured(parameters, firstFile, oppositeFile, flat, found);
}

}  // namespace projconv
