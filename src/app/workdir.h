// The data folder the app runs on: made when absent, and checked before the app
// starts, so that a path that cannot be used is reported instead of failing later.
#pragma once

#include <filesystem>
#include <string>

namespace murattal {

// Creates `dir` (and its parents) when absent. "" when it is a folder the app can
// enter and list; otherwise what is wrong, with the path, for a message.
std::string prepare_data_folder(const std::filesystem::path& dir);

}  // namespace murattal
