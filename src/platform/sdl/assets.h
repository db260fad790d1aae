// Finds the art folder from where the executable lives, never from the current
// directory, so the app runs the same from the build tree and when installed.
#pragma once

#include <filesystem>

namespace murattal {

// The folder holding images/ for an executable at exe_path: first the installed
// <exedir>/../share/murattal, then <dir>/assets for <exedir> and each parent up
// to the root. Empty when none holds the images.
std::filesystem::path find_assets_dir_from(const std::filesystem::path& exe_path);

// find_assets_dir_from for the running executable (/proc/self/exe).
std::filesystem::path find_assets_dir();

}  // namespace murattal
