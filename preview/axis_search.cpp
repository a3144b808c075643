/*
 * Runs the preview's axis search in a fixed order: missing files, the input layout, the flats and
 * darks when asked for, and then the passed-in measurement. It stops at the first refusal and puts
 * a one-line reason in the answer. SameInputs compares what decides how the inputs are read,
 * leaving out which two inputs are asked for.
 */
#include "preview/axis_search.h"

#include <sys/stat.h>

#include <cerrno>
#include <tuple>
#include <utility>

#include "engine/name_pattern.h"
#include "engine/refusal.h"

namespace projconv {

namespace {

// The first of the two inputs that is not there, named as the preview names
// its own; nothing when both are there or the names cannot be formed (the
// measurement then refuses them with the batch's message).
std::optional<std::string> MissingInput(const AxisRequest& request) {
  // A pattern that does not parse gives nothing here, and the later checks word the refusal.
  const std::optional<NamePattern> pattern = NamePattern::Parse(request.parameters.inFormat);
  if (!pattern) return std::nullopt;
  for (const std::int32_t number : {request.first, request.opposite}) {
    const std::string name = JoinPath(request.parameters.inFolder, pattern->Format(number));
    struct stat info {};
    // Only a missing file or folder counts; other stat failures, such as denied access, are left
    // to the later reading.
    if (::stat(name.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
      return "No input file " + name;
  }
  return std::nullopt;
}

bool Corrected(const CorrectionParameters& correction) {
  // Either pattern being set turns the correction on; with both empty the inputs are measured raw.
  return !correction.flat.pattern.empty() || !correction.dark.pattern.empty();
}

}  // namespace

bool SameInputs(const AxisRequest& a, const AxisRequest& b) {
  const auto input = [](const AxisRequest& r) {
    const ConversionParameters& p = r.parameters;
    return std::tie(p.inFolder, p.inFormat, p.headerLen, p.sampleType, p.byteOrder, p.signedness,
                    p.inSizeX, p.inSizeY, p.scale, r.correction);
  };
  return input(a) == input(b);
}

AxisAnswer SearchAxis(const AxisRequest& request, const AxisMeasure& measure) {
  AxisAnswer answer{request.first, request.opposite, std::nullopt, {}};
  if (std::optional<std::string> missing = MissingInput(request)) {
    answer.why = std::move(*missing);
    return answer;
  }
  // The layout first: the flats are read with it.
  if (std::optional<Refusal> refusal = CheckInputLayout(request.parameters)) {
    answer.why = std::move(refusal->message);
    return answer;
  }
  FlatField flat;
  const bool corrected = Corrected(request.correction);
  if (corrected) {
    if (std::optional<Refusal> refusal =
            LoadFlatField(request.parameters, request.correction, flat, request.workerThreads)) {
      answer.why = std::move(refusal->message);
      return answer;
    }
  }
  AxisSettings found;
  // Without a correction the measure gets a null flat field, so the empty FlatField is never used.
  if (std::optional<Refusal> refusal = measure(request.parameters, request.first, request.opposite,
                                               corrected ? &flat : nullptr, found)) {
    // Only a failed measurement gets the pair as a prefix, e.g. inputs 0 and 180 give "No axis
    // from inputs 0 and 180: ..."; other refusals keep the engine's message.
    answer.why = refusal->kind != RefusalKind::AxisNotMeasured
                     ? std::move(refusal->message)
                     : "No axis from inputs " + std::to_string(request.first) + " and " +
                           std::to_string(request.opposite) + ": " + refusal->message;
    return answer;
  }
  answer.found = found;
  return answer;
}

}  // namespace projconv
