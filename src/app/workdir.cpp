#include "app/workdir.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace murattal {

namespace fs = std::filesystem;

std::string prepare_data_folder(const fs::path& dir) {
  if (dir.empty()) return "no data folder was given";
  const std::string where = "the data folder " + dir.string();
  std::error_code made;
  fs::create_directories(dir, made);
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

}  // namespace murattal
