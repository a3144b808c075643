#pragma once

// What --find-axis prints of a measured axis: the options for the next run
// on standard output, the measurement with its decimals on standard error.

#include <string>

#include "engine/axis_finder.h"

namespace projconv {

// "--angle A --centre X,Y --crop L,T,R,B": the angle to a thousandth of a
// degree, the centre and the window as the settings hold them. Written
// without the locale, so that projconv-batch reads it back whatever the
// user's language.
std::string AxisOptionsLine(const AxisSettings& found);

// The measurement on an input of `height` rows, from inputs named `first`
// and `opposite`, in lines that end in a line feed.
std::string AxisReportText(const AxisSettings& found, std::int64_t height, const std::string& first,
                           const std::string& opposite);

}  // namespace projconv
