// inotify over the data folder and its subfolders (the groups' song folders).
#include "platform/sdl/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace murattal {

namespace {
// IN_CLOSE_WRITE reports a file once its writer closes it, so a long copy does not wake the watch
// for each block written.
constexpr std::uint32_t kFileChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;
}  // namespace

FolderWatch::FolderWatch(const std::filesystem::path& folder) : folder_(folder) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  root_ = ::inotify_add_watch(fd_, folder.c_str(), kFileChanges | IN_ONLYDIR);
  if (root_ < 0) {
    ::close(fd_);
    // The destructor and take_changes() test fd_, so the closed descriptor must not stay in it.
    fd_ = -1;
    return;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_directory(ec)) watch_subfolder(entry.path());
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::watch_subfolder(const std::filesystem::path& dir) {
  (void)::inotify_add_watch(fd_, dir.c_str(), kFileChanges | IN_ONLYDIR);
}

void FolderWatch::take_changes() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event e;
      // Copied out, so the fields are read from a proper object and not through a cast of the byte
      // buffer.
      std::memcpy(&e, buf + at, sizeof e);
      const bool new_folder = e.wd == root_ && (e.mask & IN_ISDIR) && (e.mask & (IN_CREATE | IN_MOVED_TO));
      const char* name = buf + at + sizeof e;
      // len counts the null padding after the name, so the name ends at its first null.
      if (new_folder && e.len > 0) watch_subfolder(folder_ / std::string(name, ::strnlen(name, e.len)));
      // The name's length varies: a 16-byte header with len 16 puts the next event 32 bytes on.
      at += static_cast<ssize_t>(sizeof e + e.len);
    }
  }
}

}  // namespace murattal
