// Safe unpacking of a group archive: the checks every entry passes before it is
// written (name, type, size, CRC-32), working from bytes, and the unpack loop over
// any archive reader, which writes only the files asked for. A file is written
// under a temporary name in its folder and renamed to its own name only after its
// check, so a song path never holds a partial file. No threads and no libzip
// here: the reader is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace murattal {

// An archive read entry by entry, one open entry at a time, in chunks.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  virtual std::size_t count() = 0;
  virtual std::optional<ArchiveEntry> entry(std::size_t index) = 0;
  // False when the entry cannot be read (encrypted, unknown method, damaged).
  virtual bool open(std::size_t index) = 0;
  // Bytes of the open entry: how many were read, 0 at its end, -1 on an error.
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
  virtual void close() = 0;
};

std::uint32_t crc32_update(std::uint32_t crc, std::string_view bytes);
inline std::uint32_t crc32(std::string_view bytes) { return crc32_update(0, bytes); }

// Where an entry may be written, relative to the working directory; nullopt for a
// name that is absolute, has a ".", ".." or empty part, holds a backslash or a NUL,
// or lies outside `subfolder` (any folder when it is empty). A trailing "/" marks
// a folder and is dropped.
std::optional<std::filesystem::path> entry_target(std::string_view name, std::string_view subfolder);

// Only regular files and folders are written: links, devices and pipes never are.
bool entry_type_allowed(std::uint32_t unix_mode);
inline bool entry_is_folder(std::string_view name) { return !name.empty() && name.back() == '/'; }

// Follows an entry's bytes as they stream by.
class EntryCheck {
 public:
  explicit EntryCheck(const ArchiveEntry& e) : size_(e.size), crc_(e.crc) {}
  // False once more bytes than declared have arrived.
  bool feed(std::string_view bytes);
  // Exactly the declared size, with the declared CRC-32.
  bool passed() const { return seen_ == size_ && crc_seen_ == crc_; }

 private:
  std::uint64_t size_, seen_ = 0;  // seen_ counts every byte fed, past the size too
  std::uint32_t crc_, crc_seen_ = 0;
};

struct UnpackReport {
  int extracted = 0;  // files written whole at their own names
  int refused = 0;    // entries whose name or type is unsafe, never written
  int failed = 0;     // wanted files that could not be read, checked or written, or past the bound
  int skipped = 0;    // safe entries not wanted: folder entries, files outside the plan
};

// What an unpacking writes.
struct UnpackPlan {
  std::string folder;               // entries outside it are refused; "" for any folder
  std::vector<std::string> files;   // the only files written ("part1/001.ogg"); empty for every safe file
  std::uint64_t max_bytes = 0;      // the most bytes the wanted files may declare in all; 0 for no bound
};

// How the caller follows and stops an unpacking.
struct UnpackHooks {
  std::function<bool()> stop;  // asked between chunks: true ends the unpacking
  std::function<void(std::uint64_t written, std::uint64_t total)> progress;  // after each chunk
  // Held while a checked file is put in place, with `stop` asked again under it,
  // so that once a stop is set under this lock no further file appears.
  std::mutex* commit = nullptr;
};

// The temporary name a file is written under: "<name>.unpack" beside it.
std::filesystem::path unpack_temp_path(const std::filesystem::path& file);

// Writes the wanted entries of the archive under dir. Entries never make
// folders: a file's folders are made as needed, never through a link. Each file
// goes to its temporary name, then, once its check passed, replaces whatever
// stands at its name (a folder included), else is removed.
UnpackReport unpack_archive(ArchiveReader& reader, const std::filesystem::path& dir, const UnpackPlan& plan,
                            const UnpackHooks& hooks = {});

}  // namespace murattal
