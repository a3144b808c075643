#include "cli/axis_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/axis_report.h"
#include "cli/exit_codes.h"
#include "cli/terminal_text.h"
#include "engine/axis_finder.h"
#include "engine/name_pattern.h"
#include "engine/refusal.h"

namespace projconv {

namespace {

int Refuse(const Refusal& refusal) {
  std::fprintf(stderr, "Error: %s\n", TerminalText(refusal.message).c_str());
  return refusal.kind == RefusalKind::AxisNotMeasured ? kExitNotMeasured : kExitRefused;
}

// The input's full name, for the report; the number alone when the pattern
// is no name pattern (the batch's checks have refused it by then).
std::string InputName(const ConversionParameters& settings, std::int32_t number) {
  const std::optional<NamePattern> pattern = NamePattern::Parse(settings.inFormat);
  if (!pattern) return "input " + std::to_string(number);
  return JoinPath(settings.inFolder, pattern->Format(number));
}

// The batch's own checks, before the flats are read: a pair from a batch
// that would be refused gives no settings for it.
std::optional<Refusal> CheckedFlatField(const ConversionParameters& settings,
                                        const CorrectionParameters& correction, int threads,
                                        std::optional<FlatField>& field) {
  if (auto refusal = CheckParameters(settings)) return refusal;
  if (!correction.Enabled() && correction.dark.pattern.empty()) return std::nullopt;
  field.emplace();
  return LoadFlatField(settings, correction, *field, threads);
}

}  // namespace

int RunFindAxis(const ConversionParameters& settings, const AxisRequest& request,
                const CorrectionParameters& correction, bool quiet, int threads) {
  std::optional<FlatField> field;
  if (auto refusal = CheckedFlatField(settings, correction, threads, field)) {
    return Refuse(*refusal);
  }
  AxisSettings found;
  if (auto refusal =
          FindAxis(settings, request.first, request.opposite, field ? &*field : nullptr, found)) {
    return Refuse(*refusal);
  }
  std::printf("%s\n", AxisOptionsLine(found).c_str());
  // The line is all the run makes: a full disk must not pass for settings
  // found; a reader that has gone (| head -c 0) is its own choice.
  if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && errno != EPIPE) {
    std::fprintf(stderr, "Error: the axis settings could not be written: %s\n",
                 std::strerror(errno));
    return kExitFileFailed;
  }
  if (!quiet) {
    const std::string report =
        AxisReportText(found, settings.inSizeY, InputName(settings, request.first),
                       InputName(settings, request.opposite));
    std::fputs(TerminalText(report).c_str(), stderr);
  }
  return kExitConverted;
}

}  // namespace projconv
