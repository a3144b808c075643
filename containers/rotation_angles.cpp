/*
 * Gives each input's angle from the step rule or the list, and counts how many batch images a list
 * covers.
 */
#include "containers/rotation_angles.h"

#include <algorithm>
#include <charconv>

namespace projconv {

std::optional<double> RotationAngles::OfInput(std::int64_t k) const {
  if (stepped) return first + static_cast<double>(k) * step;
  if (k < 0 || std::uint64_t(k) >= listed.size()) return std::nullopt;
  return listed[std::size_t(k)];
}

std::int64_t RotationAngles::ImagesWithAngles() const {
  if (stepped || !Given()) return -1;
  // E.g. 10 listed, skip 4: 6 images; skip 12 gives 0, not -2.
  return std::max<std::int64_t>(std::int64_t(listed.size()) - skip, 0);
}

std::string AngleText(double degrees) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, degrees).ptr;
  return std::string(text, end);
}

}  // namespace projconv
