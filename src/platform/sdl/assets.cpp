// Art folder lookup relative to the executable.

#include "platform/sdl/assets.h"

#include <system_error>

namespace murattal {

namespace fs = std::filesystem;

// Derives the art folder from the executable's path, accepting a candidate only when it contains
// an images directory; lookup errors count as not found, so callers test for an empty path.
static bool has_images(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "images", ec);
}

fs::path find_assets_dir_from(const fs::path& exe_path) {
  std::error_code ec;
  fs::path exe_dir = fs::absolute(exe_path, ec).parent_path();
  if (ec || exe_dir.empty()) return {};
  fs::path installed = exe_dir.parent_path() / "share" / "murattal";
  if (has_images(installed)) return installed.lexically_normal();
  for (fs::path dir = exe_dir;; dir = dir.parent_path()) {
    if (has_images(dir / "assets")) return (dir / "assets").lexically_normal();
    // The root itself has been probed by now; its parent_path is itself, so without this the loop
    // would never end.
    if (dir == dir.root_path() || dir.parent_path() == dir) break;
  }
  return {};
}

fs::path find_assets_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return find_assets_dir_from(exe);
}

}  // namespace murattal
