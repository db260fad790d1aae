// The data folder's lock over flock(2), which, unlike fcntl locks, also keeps out
// a second lock taken by the same process, and ends with the process.
#include "store/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/safe_write.h"

namespace murattal {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) : folder_(folder) {
  const std::filesystem::path file = folder / kLockFile;
  // O_NONBLOCK and the regular-file check: a pipe at the name never stalls the
  // start. O_CLOEXEC: a program the app starts must not inherit the lock.
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  // A lock file already there in a folder we may not write still locks.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | kFlags);
  if (fd < 0) {
    reason_ = std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    reason_ = std::string(kLockFile) + " is not a file";
    return;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    state_ = errno == EWOULDBLOCK ? State::busy : State::unavailable;
    reason_ = std::strerror(errno);
    ::close(fd);
    return;
  }
  fd_ = fd;
  state_ = State::owned;
  remove_stale_temporaries(folder);
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::may_run(std::ostream& err) const {
  switch (state_) {
    case State::owned:
      return true;
    case State::busy:
      err << "murattal: the data folder " << folder_
          << " is in use by another murattal; close it first, or give another folder with --workdir\n";
      return false;
    case State::unavailable:
      err << "murattal: cannot lock the data folder " << folder_ << " (" << reason_
          << "); running without the lock\n";
      return true;
  }
  return true;
}

}  // namespace murattal
