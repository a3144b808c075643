#pragma once

// --angles FIRST:STEP and --angles-file FILE: the rotation angle of each
// input, which the outputs carry (containers/rotation_angles.h).

#include <QCommandLineParser>
#include <QString>
#include <optional>

#include "containers/rotation_angles.h"

namespace projconv {

void DefineAngleOptions(QCommandLineParser& parser);

// The angles the command line gives, a file named but not read yet; or what
// is wrong with them.
std::optional<QString> ReadAngleOptions(const QCommandLineParser& parser, RotationAngles& angles);

struct AngleFileProblem {
  bool malformed;  // a line that is no angle, rather than a file that cannot be read
  QString message;
};

// Reads the angles of angles.file, one per line, when a file is named.
std::optional<AngleFileProblem> LoadAngleFile(RotationAngles& angles);

}  // namespace projconv
