/*
 * Chooses the folder that holds the application's data and makes it ready for use. The choice is a
 * pure function of three strings, with a thin wrapper that reads them from the process;
 * preparation is separate and reports by message.
 */
#include "app/workdir.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace murattal {

namespace fs = std::filesystem;

std::string prepare_data_folder(const fs::path& dir) {
  if (dir.empty()) return "no data folder was given";
  const std::string where = "the data folder " + dir.string();
  std::error_code made;
  fs::create_directories(dir, made);
  // A creation error is not returned at once: the folder's state decides, and `made` only supplies
  // the more telling reason when the folder turns out unusable.
  std::error_code ec;
  const fs::file_status st = fs::status(dir, ec);
  if (ec) return "cannot use " + where + ": " + (made ? made : ec).message();
  if (!fs::is_directory(st)) {
    if (made) return "cannot create " + where + ": " + made.message();
    return "cannot use " + where + ": it is not a folder";
  }
  if (::access(dir.c_str(), R_OK | X_OK) != 0)
    return "cannot use " + where + ": " + std::strerror(errno);
  return {};
}

namespace {

std::optional<fs::path> absolute_or_none(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

// With "data" and "/home/u" the relative first value is skipped and the result is
// /home/u/.local/share/murattal.
std::optional<fs::path> xdg_data_folder(const char* xdg_data_home, const char* home, const char* passwd_home) {
  if (const auto xdg = absolute_or_none(xdg_data_home)) return *xdg / "murattal";
  auto base = absolute_or_none(home);
  if (!base) base = absolute_or_none(passwd_home);
  if (!base) return std::nullopt;
  return *base / ".local/share/murattal";
}

std::optional<fs::path> user_data_folder() {
  // The entry is null when the user has no record, and it points to storage that a later lookup
  // may overwrite, so it is used immediately.
  const passwd* entry = ::getpwuid(::geteuid());
  return xdg_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), entry ? entry->pw_dir : nullptr);
}

}  // namespace murattal
