/*
 * Defines projconv-batch's command line on QCommandLineParser and reads it into BatchOptions. Each
 * entry of kParameterOptions is turned once into a ValueOption, whose reader checks one argument
 * and returns either a SettingsOverride, a function that sets parameter members later, or a
 * message. Each two-choice parameter becomes a pair of flags. ParseBatchArguments defines the
 * options, reads them in a fixed order (source, values, flags, probe, then the other option
 * groups) and refuses combinations the chosen output cannot serve. The overrides take effect only
 * through ApplyOverrides, in the order they were read.
 */
#include "cli/batch_options.h"

#include <QCommandLineParser>
#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "cli/exit_status_table.h"
#include "containers/output_formats.h"
#include "engine/parameter_table.h"
#include "form/number_text.h"
#include "settings/name_text.h"

namespace projconv {

namespace {

using S = ConversionParameters;

// Options are read by the dialog's rules, but strictly: the whole argument
// must be the number. The dialog's edits forgive blanks around a number; in a
// shell argument a blank is a quoting slip, better named than taken.
std::optional<std::int32_t> Whole(const QString& text) {
  // Blanks::Refused makes " 5" and "5 " errors, as the comment above explains.
  return TextToInt(text.toStdString(), Blanks::Refused);
}
std::optional<float> Real(const QString& text) {
  return TextToFloat(text.toStdString(), Blanks::Refused);
}

// More threads than this cannot help a single image of at most 2^31 rows
// split in stretches; the limit keeps a typo from starting thousands.
constexpr int kMaxThreads = 64;

// A value read into an override, or what is wrong with it.
using ValueReading = std::variant<SettingsOverride, QString>;

// An option with a value that overrides one or more parameters.
struct ValueOption {
  const char* name;
  const char* valueName;
  const char* description;
  // Runs once for each occurrence of the option and returns either the override or the message for
  // that argument.
  std::function<ValueReading(const QString&)> read;
};

// The string is converted with NameOfText when it is read, and the override captures that
// converted copy, so applying the override later needs neither the parser nor the QString.
std::function<ValueReading(const QString&)> Text(std::string S::*member) {
  return [member](const QString& value) -> ValueReading {
    // An empty folder would put the files at the root of the file system.
    if (value.isEmpty()) return QStringLiteral("the value is empty");
    return [member, text = NameOfText(value)](S& s) { s.*member = text; };
  };
}

// Any 32-bit whole number is accepted here; the override stores it as it is.
std::function<ValueReading(const QString&)> Integer(std::int32_t S::*member) {
  return [member](const QString& value) -> ValueReading {
    const auto number = Whole(value);
    if (!number)
      return QStringLiteral("\"%1\" is not a whole number in the 32-bit range").arg(value);
    return [member, n = *number](S& s) { s.*member = n; };
  };
}

// Several whole numbers joined by `separator`, such as 512x512 or 0,0,512,512.
std::function<ValueReading(const QString&)> Integers(std::vector<std::int32_t S::*> members,
                                                     QChar separator, const char* form) {
  // Splits at the separator and reads each part. For example, "512x512" with two members gives 512
  // and 512, while "512x" gives the parts "512" and "", only one of which is a number.
  return [members, separator, form](const QString& value) -> ValueReading {
    const QStringList parts = value.split(separator);
    std::vector<std::int32_t> numbers;
    for (const QString& part : parts) {
      if (const auto number = Whole(part)) numbers.push_back(*number);
    }
    // Comparing both counts with the member count catches both the wrong number of parts and a
    // part that did not parse, because such a part never reaches `numbers`.
    if (parts.size() != qsizetype(members.size()) || numbers.size() != members.size()) {
      return QStringLiteral("\"%1\" is not %2 with whole numbers in the 32-bit range")
          .arg(value, QLatin1String(form));
    }
    return [members, numbers](S& s) {
      // numbers[i] goes to members[i], in the order that ParametersOfOption listed the rows.
      for (std::size_t i = 0; i < members.size(); ++i) s.*members[i] = numbers[i];
    };
  };
}

std::function<ValueReading(const QString&)> Float(float S::*member) {
  return [member](const QString& value) -> ValueReading {
    const auto number = Real(value);
    // Whatever TextToFloat refuses, with blanks refused too, gets this message.
    if (!number) return QStringLiteral("\"%1\" is not a finite number").arg(value);
    return [member, f = *number](S& s) { s.*member = f; };
  };
}

// For two-valued enum parameters: the value must match one of the two names exactly, as QString
// comparison is case-sensitive. The first name gives the enum value 0 and the second the value 1.
template <typename Choice>
std::function<ValueReading(const QString&)> OneOf(Choice S::*member, const char* zero,
                                                  const char* one) {
  return [=](const QString& value) -> ValueReading {
    if (value != QLatin1String(zero) && value != QLatin1String(one)) {
      return QStringLiteral("\"%1\" is neither %2 nor %3")
          .arg(value, QLatin1String(zero), QLatin1String(one));
    }
    // The enumerator is made from 0 or 1, so row.choices must list the names in the order of those
    // two enum values.
    return [member, n = Choice(value == QLatin1String(one) ? 1 : 0)](S& s) { s.*member = n; };
  };
}

// How the option's value is read into the parameters it sets.
std::function<ValueReading(const QString&)> Reader(
    const ParameterOption& option, const std::vector<const ParameterDescriptor*>& rows) {
  // An option bound to several rows is always read as separated whole numbers. If any of those
  // rows is not an int32 member, std::get throws std::bad_variant_access.
  if (rows.size() > 1) {
    std::vector<std::int32_t S::*> members;
    for (const ParameterDescriptor* row : rows) {
      members.push_back(std::get<std::int32_t S::*>(row->member));
    }
    return Integers(members, QLatin1Char(option.separator), option.valueName);
  }
  const ParameterDescriptor& row = *rows.front();
  // The type the member pointer points to chooses the reader at compile time: string, float, enum
  // (using the row's first two choice names), and otherwise a 32-bit integer.
  return std::visit(
      [&row](auto member) -> std::function<ValueReading(const QString&)> {
        using T = std::remove_cvref_t<decltype(std::declval<S&>().*member)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return Text(member);
        } else if constexpr (std::is_same_v<T, float>) {
          return Float(member);
        } else if constexpr (std::is_enum_v<T>) {
          return OneOf(member, row.choices[0].name, row.choices[1].name);
        } else {
          return Integer(member);
        }
      },
      row.member);
}

const std::vector<ValueOption>& ValueOptions() {
  // The list is built on the first call by a lambda that runs once, as a function-local static is
  // initialised only once. DefineOptions and ReadValues then share it, so both see the same
  // options in the same order.
  static const std::vector<ValueOption> options = [] {
    std::vector<ValueOption> made;
    for (std::size_t i = 0; i < kParameterOptions.size(); ++i) {
      const ParameterOption& option = kParameterOptions[i];
      // The index i selects the option and, through ParametersOfOption(int(i)), the rows it sets.
      made.push_back({option.name, option.valueName, option.description,
                      Reader(option, ParametersOfOption(int(i)))});
    }
    return made;
  }();
  return options;
}

// The choices projconv-batch takes as a flag for each of their two values.
std::vector<const ParameterDescriptor*> FlagChoices() {
  // The same lookup with -1 in place of an option index gives these rows. ReadFlags reads
  // choices[0] and choices[1] of each, while DefineOptions makes a flag of every choice.
  return ParametersOfOption(-1);
}

void DefineOptions(QCommandLineParser& parser) {
  // Makes "-defaults" read as "--defaults" rather than as a cluster of one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Converts one numbered sequence of raw projection images into headerless 16-bit files."));
  parser.addOption({QStringLiteral("settings"),
                    QStringLiteral("Take the parameters from this settings file; keys it lacks "
                                   "take their defaults."),
                    QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("defaults"),
                    QStringLiteral("Start from the built-in defaults instead of the desktop "
                                   "program's settings.")});
  // Value options are added in table order, which is also the order in which the help lists them.
  for (const ValueOption& option : ValueOptions()) {
    parser.addOption({QLatin1String(option.name), QLatin1String(option.description),
                      QLatin1String(option.valueName)});
  }
  for (const ParameterDescriptor* choice : FlagChoices()) {
    for (const ChoiceName& flag : choice->choices) {
      // Each choice name is an option of its own without a value; ReadFlags turns the one given
      // into an override.
      parser.addOption({QLatin1String(flag.name), QLatin1String(flag.flagHelp)});
    }
  }
  // These groups define their own options; the order of the calls is the order of the help text.
  DefineCorrectionOptions(parser);
  parser.addOption({QStringLiteral("preview"),
                    QStringLiteral("Convert nothing: draw the first input file with the crop "
                                   "window and the centre of rotation over it, beside the image "
                                   "the batch writes first, into FILE as a PNG picture."),
                    QStringLiteral("FILE")});
  DefineOutputOptions(parser);
  DefineAngleOptions(parser);
  DefineSequenceOptions(parser);
  DefineProbeOption(parser);
  DefineAxisOption(parser);
  parser.addOption({QStringLiteral("threads"),
                    QStringLiteral("Threads that convert each image, 1 to 64; by default one per "
                                   "processor this program may run on. The output is the same "
                                   "for any number."),
                    QStringLiteral("N")});
  // One option with two names, so isSet("quiet") is true for -q as well.
  parser.addOption({{QStringLiteral("q"), QStringLiteral("quiet")},
                    QStringLiteral("No progress, no summary and no message at the normal end of a "
                                   "sequence that converted files; errors are still shown.")});
  parser.addOption(
      {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")});
  parser.addOption({QStringLiteral("version"), QStringLiteral("Show the version and exit.")});
}

std::optional<UsageError> ReadValues(const QCommandLineParser& parser, BatchOptions& options) {
  // Overrides are appended option by option in table order, and for each option in command-line
  // order. For one option, the last occurrence is therefore applied last.
  for (const ValueOption& option : ValueOptions()) {
    // Every occurrence must be valid; the last one counts.
    for (const QString& value : parser.values(QLatin1String(option.name))) {
      // Every occurrence is read, so an invalid earlier value is refused even when a later one is
      // valid.
      ValueReading reading = option.read(value);
      if (auto* problem = std::get_if<QString>(&reading)) {
        return UsageError{QStringLiteral("--%1: %2").arg(QLatin1String(option.name), *problem)};
      }
      // Only the override can be left at this point, because a message returned above.
      options.overrides.push_back(std::get<SettingsOverride>(std::move(reading)));
    }
  }
  return std::nullopt;
}

std::optional<UsageError> ReadFlags(const QCommandLineParser& parser, BatchOptions& options) {
  for (const ParameterDescriptor* choice : FlagChoices()) {
    const QLatin1String zero(choice->choices[0].name);
    const QLatin1String one(choice->choices[1].name);
    // Giving both names of one choice is refused rather than letting one of them win.
    if (parser.isSet(zero) && parser.isSet(one)) {
      return UsageError{QStringLiteral("--%1 and --%2 exclude each other").arg(zero, one)};
    }
    if (parser.isSet(zero) || parser.isSet(one)) {
      // Captures the member and 0 or 1, where 1 means the second name was given, matching OneOf.
      options.overrides.push_back([member = choice->member, n = parser.isSet(one) ? 1 : 0](S& s) {
        std::visit(
            [&](auto m) {
              using T = std::remove_cvref_t<decltype(s.*m)>;
              // Sets only enum members; for any other member type the lambda does nothing.
              if constexpr (std::is_enum_v<T>) s.*m = T(n);
            },
            member);
      });
    }
  }
  options.quiet = parser.isSet(QStringLiteral("quiet"));
  if (parser.isSet(QStringLiteral("threads"))) {
    // Unlike the value options, only the last --threads is read and checked.
    const auto threads = Whole(parser.value(QStringLiteral("threads")));
    // Accepts 1 to kMaxThreads (64). For example, "0" and "65" are refused. When the option is
    // absent, options.threads keeps its default.
    if (!threads || *threads < 1 || *threads > kMaxThreads) {
      return UsageError{QStringLiteral("--threads: \"%1\" is not a number from 1 to %2")
                            .arg(parser.value(QStringLiteral("threads")))
                            .arg(kMaxThreads)};
    }
    options.threads = *threads;
  }
  if (parser.isSet(QStringLiteral("preview"))) {
    // Only an empty name is refused here; the file is not touched.
    options.previewFile = parser.value(QStringLiteral("preview"));
    if (options.previewFile.isEmpty()) {
      return UsageError{QStringLiteral("--preview: the file name is empty")};
    }
  }
  return std::nullopt;
}

// After the values and flags: what they say of the layout narrows the probe.
std::optional<UsageError> ReadProbe(const QCommandLineParser& parser, BatchOptions& options) {
  ConversionParameters given;
  // Applies the overrides read so far to built-in defaults, without any settings file. ReadProbe
  // must therefore run after ReadValues and ReadFlags.
  options.ApplyOverrides(given);
  if (auto problem = ReadProbeOption(parser, given, options.probe)) return UsageError{*problem};
  return std::nullopt;
}

std::optional<UsageError> ReadSource(const QCommandLineParser& parser, BatchOptions& options) {
  // When neither option is given, options.source keeps the default of BatchOptions.
  const bool named = parser.isSet(QStringLiteral("settings"));
  if (named && parser.isSet(QStringLiteral("defaults"))) {
    return UsageError{QStringLiteral("--settings and --defaults exclude each other")};
  }
  if (named) {
    options.source = SettingsSource::NamedFile;
    options.settingsFile = parser.value(QStringLiteral("settings"));
    if (options.settingsFile.isEmpty()) {
      return UsageError{QStringLiteral("--settings: the file name is empty")};
    }
  } else if (parser.isSet(QStringLiteral("defaults"))) {
    options.source = SettingsSource::Defaults;
  }
  return std::nullopt;
}

// "raw or tiff": the --out-type names of the formats `pick` holds for.
QString NamesWhere(bool (*pick)(const OutputFormat&)) {
  // ListedNames joins the names of the formats that `pick` accepts, using ", " and " or ".
  return QString::fromStdString(ListedNames(", ", " or ", pick));
}

}  // namespace

void BatchOptions::ApplyOverrides(ConversionParameters& settings) const {
  // Applied in the order they were read, so a later override of the same member replaces an
  // earlier one.
  for (const SettingsOverride& apply : overrides) apply(settings);
}

ParsedArguments ParseBatchArguments(const QStringList& arguments,
                                    const EnvironmentLookup& environment) {
  QCommandLineParser parser;
  DefineOptions(parser);
  // Unknown options and missing values end parsing here with the parser's own message.
  if (!parser.parse(arguments)) return UsageError{parser.errorText()};
  // Help and version are checked before any value is read, so --help is answered even when other
  // arguments are invalid.
  if (parser.isSet(QStringLiteral("help"))) return InfoRequest::Help;
  if (parser.isSet(QStringLiteral("version"))) return InfoRequest::Version;
  if (!parser.positionalArguments().isEmpty()) {
    return UsageError{
        QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first())};
  }

  BatchOptions options;
  // The order matters: ReadProbe needs the overrides from ReadValues and ReadFlags. The first
  // error stops the reading.
  for (auto read : {ReadSource, ReadValues, ReadFlags, ReadProbe}) {
    if (auto error = read(parser, options)) return *error;
  }
  if (auto problem = ReadAxisOption(parser, options.axis)) return UsageError{*problem};
  if (auto problem = ReadOutputOptions(parser, options.output)) return UsageError{*problem};
  if (auto problem = ReadAngleOptions(parser, options.angles)) return UsageError{*problem};
  if (auto problem = ReadCorrectionOptions(parser, options.correction)) {
    return UsageError{*problem};
  }
  if (auto problem = ReadSequenceOptions(parser, environment, options.sequence)) {
    return UsageError{*problem};
  }
  // Checks that span groups run only after every group has been read.
  if (options.sequence.span.keepExisting && !WritesRawFiles(options.output.type)) {
    // Only a headerless file's size tells that it is whole.
    return UsageError{QStringLiteral("--skip-existing: only %1 output files can be kept")
                          .arg(NamesWhere([](const OutputFormat& f) { return f.rawFiles; }))};
  }
  // A sharded sequence cannot write a single output file.
  if (options.sequence.shard && IsSingleFile(options.output.type)) {
    // Each task would make the one file anew over the others' images.
    return UsageError{QStringLiteral("--shard: the shards of a sequence cannot share one "
                                     "--out-file; use --out-type %1, or a run without --shard "
                                     "for each file")
                          .arg(NamesWhere([](const OutputFormat& f) { return !f.singleFile; }))};
  }
  return options;
}

QString BatchHelpText() {
  QCommandLineParser parser;
  // The same DefineOptions that ParseBatchArguments uses, so the help lists exactly the options
  // the parser takes; the text and the exit-status table follow them.
  DefineOptions(parser);
  // No indented line may start with a dash, nor any line end in a colon, but
  // for the options and the heading: the manual page is made from this text.
  return parser.helpText() + QStringLiteral(R"(
The parameters come from --settings FILE, or the built-in defaults with
--defaults; otherwise from the desktop program's settings file
($XDG_CONFIG_HOME/projconv.ini, else ~/.config/projconv.ini) when it exists,
and the built-in defaults when it does not. The options for single parameters
then override them.

Messages go to standard error as "Caption: text". A file that ends the batch
for a reason the system gives is followed by that reason on a line of its own,
such as "Info: Reason: Permission denied". On a terminal a progress line shows
the files written, images per second and megabytes read plus written per
second, and, once the input files that follow one another from the first number
have been counted, how many there are and the time left; otherwise only a
summary line is printed at the end.

Folders, patterns and file names are used as the bytes they are given as, on
the command line and in the settings file, UTF-8 or not.

With --probe FILE nothing is converted and no settings are read. Standard
output gets the layouts that read FILE as the smoothest pictures, best first,
one per line, each as the options that read it so, which projconv-batch takes
as they are; standard error gets their scores, lower for smoother pictures
(noise scores about 1). A file that reads as noise in every layout gets none.
A layout's samples end where the file does, unless --in-size and --header-len
are both given.

With --find-axis FIRST,OPPOSITE nothing is converted. The two inputs are read
and decoded as the batch reads them, corrected when a flat field is given, and
the straight line about which the second, mirrored, best matches the first is
measured. Standard output gets one line that projconv-batch takes as it
stands, "--angle A --centre X,Y --crop L,T,R,B": the angle that makes the
axis upright, a point of the axis on the middle row, and the crop window moved
sideways to have the axis in its middle (narrowed by as much on both sides
where it would leave the image). Standard error gets what was measured, with
its decimals: the tilt, the axis column at the top, middle and bottom rows,
and the residual of the match (0 perfect, about 1 no match). A pair that does
not support a measurement gets no line, and exit status 1.

Exit status:
)") + QString::fromStdString(ExitStatusHelpTable());
}

}  // namespace projconv
