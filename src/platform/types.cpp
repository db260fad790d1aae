/*
 * Turns a time into a whole number of frames, and system values into names and back through one
 * shared table.
 */
#include "platform/types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace murattal {

namespace {
constexpr std::array<std::pair<OsType, std::string_view>, 5> kOsNames{{
    {OsType::windows, "windows"},
    {OsType::linux, "linux"},
    {OsType::macos, "macos"},
    {OsType::android, "android"},
    {OsType::ios, "ios"},
}};
}  // namespace

long frames_after(double seconds) {
  constexpr double kEarlyFrames = 1e-3;
  constexpr long kMost = std::numeric_limits<long>::max();
  if (std::isnan(seconds)) return 1;
  // 0.05 s is 3 frames: ceil(2.999) gives 3 even when rounding leaves the product just above 3.
  const double frames = std::ceil(seconds * kFrameRate - kEarlyFrames);
  // The bound is tested before the cast, which is undefined for a double outside long's range;
  // zero and negative times give 1.
  return frames >= static_cast<double>(kMost) ? kMost : static_cast<long>(std::max(frames, 1.0));
}

std::string_view os_name(OsType os) {
  for (const auto& [type, name] : kOsNames)
    if (type == os) return name;
  return "linux";
}

std::optional<OsType> parse_os(std::string_view name) {
  for (const auto& [type, n] : kOsNames)
    if (n == name) return type;
  // The match is exact, so "Linux" gives nullopt.
  return std::nullopt;
}

}  // namespace murattal
