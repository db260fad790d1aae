#include "platform/types.h"

#include <array>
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

std::string_view os_name(OsType os) {
  for (const auto& [type, name] : kOsNames)
    if (type == os) return name;
  return "linux";
}

std::optional<OsType> parse_os(std::string_view name) {
  for (const auto& [type, n] : kOsNames)
    if (n == name) return type;
  return std::nullopt;
}

}  // namespace murattal
