// What the flat-field correction costs: combining the flats and darks once
// per batch (median and mean of 50 flats of 2048 x 2048), and converting one
// image of workload B (2048 x 2048 turned by 3.7 degrees onto 1024 x 1024)
// with and without the correction by 20 flats and 10 darks, from memory so
// that only the engine is timed. Prints seconds; the medians of several
// runs. Usage: flat_field_bench FOLDER (a tmpfs folder for the frames).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/flat_field.h"
#include "engine/internal/image_pipeline.h"
#include "engine/projection_job.h"

namespace {

using projconv::ConversionParameters;
using Clock = std::chrono::steady_clock;

// The side of every synthetic frame, of the input and of the flats and darks: each frame is kSide
// x kSide samples of two bytes each.
constexpr int kSide = 2048;

// Makes one frame of little-endian 16-bit samples from a linear congruential generator. Each
// sample is `level` plus the top ten bits of the state, so it lies from level to level + 1023, and
// the same seed always gives the same bytes.
std::vector<unsigned char> Frame(std::uint32_t seed, int level) {
  std::vector<unsigned char> bytes(std::size_t(2) * kSide * kSide);
  // Multiplying the seed by a large odd constant makes seeds next to each other start the
  // generator from states far apart.
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t k = 0; k < bytes.size(); k += 2) {
    state = state * 1664525u + 1013904223u;
    // state >> 22 keeps 10 bits, 0 to 1023. For example, level 3000 gives samples from 3000 to
    // 4023, and level 1500 gives samples from 1500 to 2523; both fit in 16 bits.
    const auto v = std::uint16_t(level + (state >> 22));
    bytes[k] = std::uint8_t(v & 0xff);
    bytes[k + 1] = std::uint8_t(v >> 8);
  }
  return bytes;
}

// Writes frames named kind_0.raw up to kind_(count - 1).raw, the names that the "%d" patterns of
// Correction read. Seeds f + level make flats (3000 onwards) and darks (100 onwards) use different
// seeds.
bool WriteFrames(const std::string& folder, const char* kind, int count, int level) {
  for (int f = 0; f < count; ++f) {
    const std::vector<unsigned char> bytes = Frame(std::uint32_t(f + level), level);
    std::ofstream file(folder + "/" + kind + "_" + std::to_string(f) + ".raw", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that failed to open leaves the stream failed, so this one check catches both a file
    // that cannot be opened and a write that failed.
    if (!file.flush()) return false;
  }
  return true;
}

// Runs `body` `runs` times and returns the middle of the sorted durations. With an odd count this
// is one run's time; for example, 3 runs return the second fastest.
template <class Body>
double MedianSeconds(int runs, const Body& body) {
  std::vector<double> seconds;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    body();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// Workload B: the whole 2048-square input is cropped, turned by 3.7 degrees about the point
// 1024,1024 and written as a 1024-square output.
ConversionParameters WorkloadB(const std::string& folder) {
  ConversionParameters p;
  p.inFolder = folder;
  p.inSizeX = p.inSizeY = kSide;
  p.outSizeX = p.outSizeY = 1024;
  p.cropRight = p.cropBottom = kSide;
  p.rotCentreX = p.rotCentreY = 1024;
  p.angle = 3.7f;
  return p;
}

// Flats are always named. Darks are named only when `darks` > 0, so Correction(combine, 50, 0)
// times the combining of flats alone.
projconv::CorrectionParameters Correction(projconv::Combining combine, int flats, int darks) {
  projconv::CorrectionParameters c;
  c.flat = {"flat_%d.raw", 0, flats};
  if (darks > 0) c.dark = {"dark_%d.raw", 0, darks};
  c.combine = combine;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: flat_field_bench FOLDER\n");
    return 64;
  }
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!WriteFrames(folder, "flat", 50, 3000) || !WriteFrames(folder, "dark", 10, 100)) {
    std::fprintf(stderr, "flat_field_bench: can not write the frames into %s\n", folder.c_str());
    return 1;
  }
  const ConversionParameters b = WorkloadB(folder);

  // One FlatField is refilled by each load. The last load (20 flats, 10 darks, Mean) is the one
  // the timed conversions use.
  projconv::FlatField field;
  bool refused = false;
  for (const auto combine : {projconv::Combining::Median, projconv::Combining::Mean}) {
    // `refused` is set inside the timed body and checked only after MedianSeconds returns, so all
    // three runs take place before main gives status 1.
    const double s = MedianSeconds(3, [&] {
      if (auto refusal = projconv::LoadFlatField(b, Correction(combine, 50, 0), field)) {
        std::fprintf(stderr, "%s\n", refusal->message.c_str());
        refused = true;
      }
    });
    if (refused) return 1;
    std::printf("%-6s of 50 flats 2048x2048: %.3f s\n", projconv::CombiningName(combine), s);
  }

  // A returned refusal converts to true, so this ends with status 1.
  if (projconv::LoadFlatField(b, Correction(projconv::Combining::Mean, 20, 10), field)) return 1;
  const std::vector<unsigned char> input = Frame(77, 1500);
  // One image as a batch makes it: read into the prepared buffers, converted.
  const auto convert = [&](const projconv::FlatField* flat) {
    projconv::ProjectionJob job;
    job.SetParameters(b);
    job.UseFlatField(flat);
    // The result of Prepare is only reported; the timing below runs either way.
    if (job.Prepare(false)) std::fprintf(stderr, "the conversion was refused\n");
    // The read area is taken once. Each timed run copies the same input bytes into it before
    // converting, so the copy is part of the time measured.
    const auto area = job.pipeline().buffers().ReadArea(b.sampleType);
    return MedianSeconds(15, [&] {
      std::copy(input.begin(), input.end(), area.begin());
      job.TransformImage();
    });
  };
  for (const auto mode :
       {projconv::CorrectionMode::Transmission, projconv::CorrectionMode::Attenuation}) {
    // The mode is set on the shared field before both conversions. The plain conversion passes
    // nullptr, so it does not use the mode.
    field.mode = mode;
    const double plain = convert(nullptr);
    // The printed ratio, corrected / plain, is the cost of the correction relative to a plain
    // conversion; for example, 0.0120 s against 0.0100 s prints 1.20x.
    const double corrected = convert(&field);
    std::printf("B, one image: %.4f s plain, %.4f s corrected (%s): %.2fx\n", plain, corrected,
                projconv::CorrectionModeName(mode), corrected / plain);
  }
  return 0;
}
