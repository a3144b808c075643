/*
 * Keeps a batch whose angles come from a file from running past its last angle. LimitToAngles
 * shortens the span before the batch runs, and AnglesRunOut checks afterwards whether the batch
 * stopped exactly at that shortened end with a further input waiting. Both count angles from the
 * span's skip, which LimitToAngles copies into `angles`.
 */
#include "cli/angle_limit.h"

#include <unistd.h>

#include "engine/name_pattern.h"
#include "engine/sample_math.h"

namespace projconv {

bool LimitToAngles(SequenceSpan& span, RotationAngles& angles) {
  angles.skip = span.skip;
  const std::int64_t available = angles.ImagesWithAngles();
  // A negative count leaves the span alone, and so does a limit already at or below the count. For
  // example, with 100 angles a limit of 40 stays 40, while a limit of -1 or 250 becomes 100.
  if (available < 0 || (span.limit >= 0 && span.limit <= available)) return false;
  span.limit = available;
  return true;
}

std::optional<std::string> AnglesRunOut(const ConversionParameters& settings,
                                        const SequenceSpan& span, const RotationAngles& angles,
                                        BatchResult& result) {
  const std::int64_t done = result.filesWritten + result.filesKept;
  // The angles ran out only if the batch stopped at its limit after writing or keeping exactly as
  // many inputs as there are angles.
  if (result.end != BatchEnd::LimitReached || done != angles.ImagesWithAngles()) {
    return std::nullopt;
  }
  const std::optional<NamePattern> pattern = NamePattern::Parse(settings.inFormat);
  if (!pattern) return std::nullopt;
  const std::string next =
      JoinPath(settings.inFolder, pattern->Format(Wrap32(settings.startNumber + span.skip + done)));
  // Without following, an input must already exist to be named; while following, it could still
  // arrive.
  if (span.followSeconds < 0 && ::access(next.c_str(), F_OK) != 0) return std::nullopt;
  result.fileName = next;
  result.reason = "no rotation angle in " + angles.file;
  return next + " has no rotation angle: --angles-file " + angles.file + " holds " +
         std::to_string(angles.listed.size()) + "; the batch ended before it";
}

}  // namespace projconv
