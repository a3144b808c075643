/*
 * Reads the two ways of giving rotation angles into RotationAngles. --angles FIRST:STEP is parsed
 * at once, while --angles-file only records the name, and LoadAngleFile reads that file later into
 * angles.listed. LoadAngleFile does nothing when stepped angles were given or no file is named.
 * Every number goes through from_chars, so numbers are read the same way in any locale.
 */
#include "cli/angle_options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "settings/name_text.h"

namespace projconv {

namespace {

// The whole of `text` as a finite number, written as C writes it: no
// spaces, commas or nan.
std::optional<double> Degrees(std::string_view text) {
  double value = 0;
  // from_chars ignores the locale and accepts neither leading spaces nor a plus sign. The end
  // check refuses trailing text such as "1.5deg", and isfinite refuses "inf" and "nan".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string_view Trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  // A line of blanks only gives an empty view, which LoadAngleFile counts as a blank line;
  // trimming "\r" lets files with CRLF line ends read like others.
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Appends the whole file to `text`, or returns a message. errno from a failed read is saved before
// fclose and restored afterwards, so the message names the read error and not anything fclose set.
std::optional<QString> ReadText(const std::string& path, std::string& text) {
  std::FILE* const file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) {
    char block[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error == 0) return std::nullopt;
    errno = error;
  }
  // Reached when fopen fails or a read fails; errno holds the cause from fopen or the restored
  // read error.
  return QStringLiteral("--angles-file %1 cannot be read (%2)")
      .arg(NameToText(path), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

void DefineAngleOptions(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("angles"),
                    QStringLiteral("The rotation angle of each input in degrees, for the "
                                   "outputs to carry: input number n at FIRST + (n - --start) x "
                                   "STEP. Written as /exchange/theta in HDF5 output, as each "
                                   "page's description in TIFF output and as \"angles\" in the "
                                   "sidecar."),
                    QStringLiteral("FIRST:STEP")});
  parser.addOption({QStringLiteral("angles-file"),
                    QStringLiteral("As --angles, but one angle per line of FILE, for the inputs "
                                   "in their order from --start. The batch ends before an input "
                                   "the file holds no angle for, status 2."),
                    QStringLiteral("FILE")});
}

std::optional<QString> ReadAngleOptions(const QCommandLineParser& parser, RotationAngles& angles) {
  const bool stepped = parser.isSet(QStringLiteral("angles"));
  const bool listed = parser.isSet(QStringLiteral("angles-file"));
  // Checked before anything is stored, so a refused command line leaves `angles` untouched.
  if (stepped && listed) return QStringLiteral("--angles and --angles-file exclude each other");
  if (listed) {
    angles.file = NameOfText(parser.value(QStringLiteral("angles-file")));
    if (angles.file.empty()) return QStringLiteral("--angles-file: the file name is empty");
  }
  // When only a file is named, this returns here with just angles.file set; the file is read
  // later.
  if (!stepped) return std::nullopt;
  const QString value = parser.value(QStringLiteral("angles"));
  const std::string text = value.toStdString();
  // Splits at the first colon only. For example, "10:0.5:1" leaves "0.5:1" as the step, which
  // Degrees refuses.
  const auto colon = text.find(':');
  const std::optional<double> first =
      colon == std::string::npos ? std::nullopt : Degrees(std::string_view(text).substr(0, colon));
  const std::optional<double> step =
      first ? Degrees(std::string_view(text).substr(colon + 1)) : std::nullopt;
  if (!step) {
    return QStringLiteral("--angles: \"%1\" is not FIRST:STEP, two numbers of degrees").arg(value);
  }
  // `angles` changes only after both numbers are valid.
  angles.stepped = true;
  angles.first = *first;
  angles.step = *step;
  return std::nullopt;
}

std::optional<AngleFileProblem> LoadAngleFile(RotationAngles& angles) {
  if (angles.stepped || angles.file.empty()) return std::nullopt;
  std::string text;
  if (auto problem = ReadText(angles.file, text)) return AngleFileProblem{false, *problem};
  // Blank lines may end the file, but not stand for an input.
  std::string_view rest = text;
  std::size_t blankSince = 0;
  for (std::size_t line = 1; !rest.empty(); ++line) {
    // A last line without a line feed runs to the end of the text; remove_prefix then empties
    // `rest` and the loop ends.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view entry = Trimmed(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (entry.empty()) {
      blankSince = blankSince == 0 ? line : blankSince;
      continue;
    }
    const std::optional<double> angle = blankSince == 0 ? Degrees(entry) : std::nullopt;
    if (!angle) {
      // An entry that is not a number is reported at its own line, but an entry after blanks is
      // reported where those blanks began.
      const std::size_t bad = blankSince == 0 ? line : blankSince;
      return AngleFileProblem{
          true, QStringLiteral("--angles-file: line %1 of %2 holds no angle in degrees")
                    .arg(bad)
                    .arg(NameToText(angles.file))};
    }
    angles.listed.push_back(*angle);
  }
  return std::nullopt;
}

}  // namespace projconv
