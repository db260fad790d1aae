// The data folder the app runs on: found by the XDG rules, made when absent, and
// checked before the app starts, so that a path that cannot be used is reported
// instead of failing later.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace murattal {

// Creates `dir` (and its parents) when absent. "" when it is a folder the app can
// enter and list; otherwise what is wrong, with the path, for a message.
std::string prepare_data_folder(const std::filesystem::path& dir);

// The data folder by the XDG rules, from what the environment and the password
// database say (null for unset): $XDG_DATA_HOME/murattal, else
// HOME/.local/share/murattal with HOME from the environment or, failing that, the
// password database. A relative path counts as unset, so the folder never depends
// on the current directory. nullopt when no home is known.
std::optional<std::filesystem::path> xdg_data_folder(const char* xdg_data_home, const char* home,
                                                     const char* passwd_home);
// The same for this process: its environment and its user's entry.
std::optional<std::filesystem::path> user_data_folder();

}  // namespace murattal
