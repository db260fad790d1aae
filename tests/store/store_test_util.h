// Helpers for the store's tests: a disk that takes no more bytes (even for root,
// which ignores permission bits), named pipes, and the leftovers in a folder.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

namespace murattal::test {

// While alive, every write of a byte to a file fails with EFBIG, as on a full disk;
// with `room`, a write past that many bytes of a file does.
class DiskFull {
 public:
  explicit DiskFull(rlim_t room = 0) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    none.rlim_cur = room;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~DiskFull() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

inline bool make_fifo(const std::filesystem::path& at) { return ::mkfifo(at.c_str(), 0644) == 0; }

// The names in a folder, folders included.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace murattal::test
