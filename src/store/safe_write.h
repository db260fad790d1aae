// The one way files are written and read whole: atomic replace through a temporary
// file beside the target, made at once or handed to the data folder's writer. Used
// by the INI and playlist code and by the writer's worker; a failed write must
// never leave the old file damaged or a temporary file behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "store/data_folder.h"

namespace murattal {

// Replaces `file` with `bytes`: writes a temporary file of its own name in the same
// folder ("<name>.tmp-" and 16 hex digits, so writers never share one), syncs it
// to disk, renames it over `file`, syncs the folder. False when any step fails;
// `file` is then as it was and the temporary file is removed.
bool safe_write(const std::filesystem::path& file, std::string_view bytes);

// Writes all of bytes to the open file fd, retrying short writes and
// interruptions; false on the first error.
bool write_all(int fd, std::string_view bytes);
// Removes `file` and syncs the folder; true when it is gone (or was never there).
bool safe_remove(const std::filesystem::path& file);

// The store's writes. With a writer in `file`'s services the change is handed
// over and true returned (a failure comes back later as a notice); without one
// it is made at once through safe_write / safe_remove and a failure records a
// cannot_save notice.
bool store_file(const DataFile& file, std::string bytes);
bool remove_file(const DataFile& file);

// True for the names of safe_write's temporary files.
bool is_safe_write_temp_name(std::string_view name);
// Removes the temporary files a killed writer left in `folder`. Only the owner of
// the folder may call it, since another writer's temporary would go too.
void remove_stale_temporaries(const std::filesystem::path& folder);

// How much read_file_bytes reads, and from what.
struct ReadLimits {
  // Past this many bytes a file is read only one byte further, enough to tell.
  std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
  // Named pipes and devices are read too, to their end or the bound; opening one
  // still never waits for a writer.
  bool streams = false;
};

// The whole content of a regular file, as the last store_file left it even when
// the writer has not stored it yet; nullopt, with errno saying why (EISDIR for a
// folder), when it is absent or cannot be read, or is not a regular file and
// streams were not asked for (a named pipe or a device is never waited on).
std::optional<std::string> read_file_bytes(const DataFile& file, ReadLimits limits = {});

// True when something (file, folder, link) exists at `file`, or a write of it is
// pending.
bool path_exists(const DataFile& file);

// Keeps `bytes`, the content of `file` that is about to be replaced, as
// "<name>.bad", or "<name>.bad.1", "<name>.bad.2"... when older copies hold other
// content. A copy already holding the same bytes is reused. The copy is written at
// once, so it is on disk before any replacement. Returns the copy's path and
// records a set_aside notice; nullopt when no copy could be written.
std::optional<std::filesystem::path> keep_bad_copy(const DataFile& file, std::string_view bytes);

}  // namespace murattal
