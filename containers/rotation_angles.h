#pragma once

// The rotation angle of each input, in degrees, which the outputs carry for
// a reconstruction to read: /exchange/theta in an HDF5 file, the sidecar's
// "angles", each TIFF page's description. Input k of the sequence (file
// number startNumber + k) is at first + k * step, or at listed[k] when the
// angles come from a file, which may hold fewer than there are inputs.
//
// Recorded with them, as attributes of /exchange/data and in the sidecar's
// "angles_from", is where they came from:
//   angles_first, angles_step   the evenly spaced angles
//   angles_file                 the file the listed ones were read from

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace projconv {

struct RotationAngles {
  bool stepped = false;  // first and step, rather than a list
  double first = 0;
  double step = 0;
  std::vector<double> listed;
  std::string file;  // where `listed` came from; empty when there is no list
  // Inputs passed over before the batch's first image, which is image 0.
  std::int64_t skip = 0;

  bool Given() const { return stepped || !file.empty(); }
  // The angle of input k of the sequence; none past the end of a list.
  std::optional<double> OfInput(std::int64_t k) const;
  std::optional<double> OfImage(std::int64_t number) const { return OfInput(skip + number); }
  // How many inputs from the batch's first have an angle; -1 for all.
  std::int64_t ImagesWithAngles() const;
};

// An angle as the shortest text that reads back as the same double.
std::string AngleText(double degrees);

// Calls visit(name, value) for where the angles came from, as listed above;
// value is a double or a std::string.
template <typename Visit>
void ForEachAngleSource(const RotationAngles& angles, Visit&& visit) {
  if (angles.stepped) {
    visit("angles_first", angles.first);
    visit("angles_step", angles.step);
  } else {
    visit("angles_file", angles.file);
  }
}

}  // namespace projconv
