// The one way files are written and read whole: atomic replace through a temporary
// file beside the target. Used by the INI and playlist code; a failed write must
// never leave the old file damaged or a temporary file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace murattal {

// The temporary file a write of `file` goes through: "<name>.tmp" in the same folder.
std::filesystem::path safe_write_temp_path(const std::filesystem::path& file);

// Replaces `file` with `bytes`: writes the temporary file, syncs it to disk, renames
// it over `file`, syncs the folder. False when any step fails; `file` is then as it
// was and the temporary file is removed.
bool safe_write(const std::filesystem::path& file, std::string_view bytes);

// The whole content of a regular file; nullopt when it is absent or cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

// True when something (file, folder, link) exists at `file`.
bool path_exists(const std::filesystem::path& file);

// Keeps `bytes`, the content of `file` that is about to be replaced, as
// "<name>.bad", or "<name>.bad.1", "<name>.bad.2"... when older copies hold other
// content. A copy already holding the same bytes is reused. Returns the copy's path,
// nullopt when no copy could be written.
std::optional<std::filesystem::path> keep_bad_copy(const std::filesystem::path& file,
                                                   std::string_view bytes);

}  // namespace murattal
