/*
 * Keeps the one table of exit statuses and their meanings, and renders it for the help as
 * plain-text columns and for documentation as a Markdown table with option names marked as code.
 * Both renderers walk kMeanings in its order, so the rows come out in the same order in both, and
 * ExitStatusMeanings hands out the same array as a span. The help's meanings are wrapped between
 * words to fit 79 columns under a 7-character status tag.
 */
#include "cli/exit_status_table.h"

#include <cctype>
#include <sstream>

#include "cli/exit_codes.h"

namespace projconv {

namespace {

// One row per distinct status; kExitNotMeasured shares 1 with kExitFileFailed, so its meaning sits
// in that row.
constexpr ExitStatusMeaning kMeanings[] = {
    {kExitConverted,
     "the sequence ended at the first missing input file after at least one was converted (or "
     "kept), or the share that --count or --shard gave was done, even an empty one; --preview "
     "wrote its picture, --probe printed the layouts, or --find-axis printed the axis"},
    {kExitNoInput,
     "the very first input file is missing: nothing was converted (a mistyped folder or "
     "pattern)"},
    {kExitFileFailed,
     "an input file could not be opened or read or was shorter than a whole input, or an output "
     "file could not be written (the --out-file, the sidecar and the --preview picture among "
     "them); or the --probe FILE could not be read, or reads as noise in every layout; or the "
     "--find-axis pair does not support a measurement (blank or flat images, nothing in "
     "common), or its line could not be written to standard output"},
    {kExitRefused,
     "the batch was refused: its parameters (such as an angle beyond -180 to 180, or outputs "
     "that would replace inputs it reads later), memory, a settings file that cannot be read, or "
     "a flat or dark file that is missing, not a file, unreadable or shorter than a whole input; "
     "or an --angles-file that cannot be read, or holds no angle for an input the batch reached "
     "(the images before it are written, with their angles); or no layout fits the --probe FILE "
     "and the options given; or an input of the pair "
     "--find-axis names is missing, unreadable or shorter than a whole input"},
    {kExitUsage,
     "the command line is malformed: an unknown option, or a value the option cannot read "
     "(letters or nan where a number belongs, a size not written WxH, a --flat-count of 0), or "
     "options that need what is not there (--dark or --correct without a flat field, "
     "--flat-first with a plain file name), or two that exclude each other (--find-axis and "
     "--count, --angles and --angles-file), or a line of the --angles-file that is no angle; the "
     "message names the option"},
    {kExitInterrupted, "interrupted (SIGINT or SIGTERM); the image in progress was finished first"},
};

// The help's columns: "  130  meaning...".
constexpr std::size_t kTagWidth = 7;
// Leaves 79 - 7 = 72 characters for each line of a meaning.
constexpr std::size_t kLineWidth = 79;

// `text` in lines of at most `width` characters, broken between words.
std::string Wrapped(const std::string& text, std::size_t width, const std::string& indent) {
  std::istringstream words(text);
  std::string lines, line, word;
  while (words >> word) {
    // A word that would pass `width` starts a new line; a single word longer than `width` still
    // goes alone and unbroken. With width 10, "aaaa bbbb cccc" gives "aaaa bbbb" (9 characters),
    // then "cccc".
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines += line + "\n" + indent;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The indent opens every line after the first and is not counted in `width`; empty text gives a
  // lone newline.
  return lines + line + "\n";
}

// "--count" as `--count`, and "--probe's" as `--probe`'s.
std::string OptionsAsCode(const std::string& text) {
  std::string marked;
  for (std::size_t k = 0; k < text.size();) {
    if (text.compare(k, 2, "--") != 0) {
      marked += text[k++];
      continue;
    }
    std::size_t end = k + 2;
    // The name runs over lowercase letters and hyphens only, so "--flat-count" stays whole and
    // "--probe's" stops at the apostrophe.
    while (end < text.size() &&
           (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
      ++end;
    }
    marked += '`';
    marked.append(text, k, end - k);
    marked += '`';
    k = end;
  }
  return marked;
}

}  // namespace

std::span<const ExitStatusMeaning> ExitStatusMeanings() {
  return kMeanings;
}

std::string ExitStatusHelpTable() {
  std::string table;
  for (const ExitStatusMeaning& row : kMeanings) {
    std::string tag = "  " + std::to_string(row.status);
    // Pads the tag to seven characters, so "  130" becomes "  130  "; every status here has at
    // most three digits, so nothing is cut off.
    tag.resize(kTagWidth, ' ');
    table += tag + Wrapped(row.meaning, kLineWidth - kTagWidth, std::string(kTagWidth, ' '));
  }
  return table;
}

std::string ExitStatusMarkdownTable() {
  std::string table = "| exit status | meaning |\n|---|---|\n";
  for (const ExitStatusMeaning& row : kMeanings) {
    // No meaning holds a vertical bar, so each one stays a single cell.
    table += "| " + std::to_string(row.status) + " | " + OptionsAsCode(row.meaning) + " |\n";
  }
  return table;
}

}  // namespace projconv
