/*
 * Reads --find-axis FIRST,OPPOSITE into an AxisRequest. ReadPair checks and stores each occurrence
 * of the option, and ReadAxisOption then refuses it alongside any option in kExcluded. The request
 * keeps asked = false when the option is absent, and then nothing else is checked.
 */
#include "cli/axis_options.h"

#include <QStringList>

#include "form/number_text.h"

namespace projconv {

namespace {

// What a measurement has no use for: it converts nothing, so nothing is
// counted, numbered, shared out, followed or written.
constexpr const char* kExcluded[] = {"preview",  "probe",    "count",    "out-start",
                                     "shard",    "follow",   "settle",   "skip-existing",
                                     "progress", "out-type", "out-file", "sidecar"};

std::optional<std::int32_t> InputNumber(const QString& text) {
  // The whole text must be a 32-bit whole number with no blanks around it. Refusing negative
  // numbers gives the range of 0 to 2147483647 that the message names.
  const auto number = TextToInt(text.toStdString(), Blanks::Refused);
  if (!number || *number < 0) return std::nullopt;
  return number;
}

std::optional<QString> ReadPair(const QString& value, AxisRequest& request) {
  const QStringList parts = value.split(QLatin1Char(','));
  // Both numbers need exactly two parts, so "3" and "3,4,5" are refused. A bad part on either side
  // gives the same message.
  const auto first = parts.size() == 2 ? InputNumber(parts[0]) : std::nullopt;
  const auto opposite = parts.size() == 2 ? InputNumber(parts[1]) : std::nullopt;
  if (!first || !opposite) {
    return QStringLiteral(
               "--find-axis: \"%1\" is not FIRST,OPPOSITE, two input numbers from 0 to "
               "2147483647")
        .arg(value);
  }
  // A single input cannot be its own opposite half a turn later; for example, "5,5" is refused.
  if (*first == *opposite) {
    return QStringLiteral(
               "--find-axis: \"%1\" names input %2 twice; OPPOSITE is the input taken half a "
               "turn after FIRST")
        .arg(value)
        .arg(*first);
  }
  // Each valid occurrence overwrites the whole request, so the last one given counts.
  request = AxisRequest{true, *first, *opposite};
  return std::nullopt;
}

}  // namespace

void DefineAxisOption(QCommandLineParser& parser) {
  parser.addOption(
      {QStringLiteral("find-axis"),
       QStringLiteral("Convert nothing: measure the rotation axis from the inputs numbered FIRST "
                      "and OPPOSITE, taken half a turn apart (the first and the last of a "
                      "180-degree scan), corrected with --flat when given, and print the --angle, "
                      "--centre and --crop that put it upright in the middle of the crop window, "
                      "as options for the next run; what was measured goes to standard error."),
       QStringLiteral("FIRST,OPPOSITE")});
}

std::optional<QString> ReadAxisOption(const QCommandLineParser& parser, AxisRequest& request) {
  // Every occurrence must be valid; the last one counts.
  for (const QString& value : parser.values(QStringLiteral("find-axis"))) {
    if (auto problem = ReadPair(value, request)) return problem;
  }
  if (!request.asked) return std::nullopt;
  // Checked in kExcluded's order, so the option named is the first in that list that is set, not
  // necessarily the first on the command line.
  for (const char* other : kExcluded) {
    if (parser.isSet(QLatin1String(other))) {
      return QStringLiteral("--find-axis and --%1 exclude each other").arg(QLatin1String(other));
    }
  }
  return std::nullopt;
}

}  // namespace projconv
