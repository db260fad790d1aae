// Atomic file replacement and whole-file reads over POSIX calls. Called by the INI
// and playlist code only; never writes the target in place.
#include "store/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace murattal {
namespace {

// Writes all of `bytes` to `fd`, retrying short writes and interruptions.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes a finished rename durable. Some file systems refuse to sync a folder;
// the rename has happened either way, so the result is not reported.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path safe_write_temp_path(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  return temp;
}

bool safe_write(const std::filesystem::path& file, std::string_view bytes) {
  if (file.filename().empty()) return false;
  const std::filesystem::path temp = safe_write_temp_path(file);

  // O_TRUNC rather than O_EXCL: a temporary left by an earlier crash is ours to reuse.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;

  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  sync_folder(file.parent_path());
  return true;
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool path_exists(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  // Any error other than "not there" (a folder we may not search) counts as
  // present: callers use this to avoid replacing what they could not read.
  return status.type() != std::filesystem::file_type::not_found;
}

std::optional<std::filesystem::path> keep_bad_copy(const std::filesystem::path& file,
                                                   std::string_view bytes) {
  constexpr int kMaxCopies = 1000;
  for (int n = 0; n < kMaxCopies; ++n) {
    std::filesystem::path copy = file;
    copy += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
    if (path_exists(copy)) {
      const auto old = read_file_bytes(copy);
      if (old && *old == bytes) return copy;
      continue;
    }
    if (safe_write(copy, bytes)) return copy;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace murattal
