#pragma once

// --find-axis FIRST,OPPOSITE: measure the rotation axis from two inputs
// taken half a turn apart, instead of converting.

#include <QCommandLineParser>
#include <QString>
#include <cstdint>
#include <optional>

namespace projconv {

struct AxisRequest {
  bool asked = false;
  std::int32_t first = 0;     // input numbers, as the name pattern numbers the files
  std::int32_t opposite = 0;  // the one half a turn after `first`
};

void DefineAxisOption(QCommandLineParser& parser);

// The request, or what is wrong with it: FIRST,OPPOSITE must be two
// different whole numbers from 0 up, and the options that only make sense
// for a conversion (what is converted, how and where it is written) are
// refused with it, naming the first one given.
std::optional<QString> ReadAxisOption(const QCommandLineParser& parser, AxisRequest& request);

}  // namespace projconv
