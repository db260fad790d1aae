// Atomic file replacement and whole-file reads over POSIX calls. Called by the INI
// and playlist code and the writer's worker; never writes the target in place,
// never blocks on open.
#include "store/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#include "store/notice_sink.h"

namespace murattal {
namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempDigits = 16;

// Makes a finished rename durable. Some file systems refuse to sync a folder;
// the rename has happened either way, so the result is not reported.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string random_digits() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::uint64_t bits = (std::uint64_t{device()} << 32) ^ device() ^ std::uint64_t(::getpid());
  std::string digits(kTempDigits, '0');
  for (char& c : digits) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return digits;
}

// Creates a temporary file of a name no other writer uses, beside `file`.
// O_EXCL: a name taken by another writer, or by a link, is never opened.
int create_temp(const std::filesystem::path& file, std::filesystem::path& temp) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = file;
    temp += std::string(kTempMark) + random_digits();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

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

bool is_safe_write_temp_name(std::string_view name) {
  if (name.size() <= kTempMark.size() + kTempDigits) return false;
  const std::string_view digits = name.substr(name.size() - kTempDigits);
  const std::string_view mark = name.substr(name.size() - kTempDigits - kTempMark.size(), kTempMark.size());
  if (mark != kTempMark) return false;
  for (char c : digits)
    if (!is_hex_digit(c)) return false;
  return true;
}

bool safe_write(const std::filesystem::path& file, std::string_view bytes) {
  if (file.filename().empty()) return false;
  std::filesystem::path temp;
  const int fd = create_temp(file, temp);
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

bool safe_remove(const std::filesystem::path& file) {
  if (::unlink(file.c_str()) != 0) return errno == ENOENT;
  sync_folder(file.parent_path());
  return true;
}

bool store_file(const DataFile& file, std::string bytes) {
  if (file.writer != nullptr) {
    file.writer->put(file, std::move(bytes));
    return true;
  }
  if (safe_write(file, bytes)) return true;
  record_notice(file, NoticeKind::cannot_save, file);
  return false;
}

bool remove_file(const DataFile& file) {
  if (file.writer != nullptr) {
    file.writer->remove(file);
    return true;
  }
  if (safe_remove(file)) return true;
  record_notice(file, NoticeKind::cannot_save, file);
  return false;
}

void remove_stale_temporaries(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_safe_write_temp_name(entry->d_name)) continue;
    const std::filesystem::path path = folder / entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

std::optional<std::string> read_file_bytes(const DataFile& file, ReadLimits limits) {
  if (file.writer != nullptr) {
    if (auto pending = file.writer->pending(file)) {
      if (pending->removed) {
        errno = ENOENT;
        return std::nullopt;
      }
      if (pending->bytes.size() > limits.max_bytes) pending->bytes.resize(limits.max_bytes + 1);
      return std::move(pending->bytes);
    }
  }
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer for ever.
  // Anything but a regular file is then refused before the first read, or with
  // streams read blocking, as a pipe with no writer ends at once.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  auto fail = [fd](int error) -> std::optional<std::string> {
    ::close(fd);
    errno = error;
    return std::nullopt;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (!S_ISREG(st.st_mode)) {
    if (!limits.streams) return fail(EINVAL);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  std::string bytes;
  char buffer[16384];
  while (bytes.size() <= limits.max_bytes) {
    const std::size_t room = limits.max_bytes - bytes.size();
    const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool path_exists(const DataFile& file) {
  if (file.writer != nullptr) {
    if (const auto pending = file.writer->pending(file)) return !pending->removed;
  }
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  // Any error other than "not there" (a folder we may not search) counts as
  // present: callers use this to avoid replacing what they could not read.
  return status.type() != std::filesystem::file_type::not_found;
}

std::optional<std::filesystem::path> keep_bad_copy(const DataFile& file, std::string_view bytes) {
  constexpr int kMaxCopies = 1000;
  for (int n = 0; n < kMaxCopies; ++n) {
    std::filesystem::path copy = file;
    copy += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
    // Copies never go through the writer: on disk before the replacement is handed over.
    if (path_exists(copy)) {
      const auto old = read_file_bytes(copy);
      if (old && *old == bytes) {
        record_notice(file, NoticeKind::set_aside, copy);
        return copy;
      }
      continue;
    }
    if (!safe_write(copy, bytes)) {
      record_notice(file, NoticeKind::cannot_save, copy);
      return std::nullopt;
    }
    record_notice(file, NoticeKind::set_aside, copy);
    return copy;
  }
  record_notice(file, NoticeKind::cannot_save, file);
  return std::nullopt;
}

}  // namespace murattal
