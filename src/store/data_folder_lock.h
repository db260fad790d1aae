// One running instance per data folder: an exclusive lock on "<folder>/.lock",
// held for the object's life. Taken by the window and headless modes before the
// app reads anything; a second instance on the same folder is told and stops.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace murattal {

inline constexpr std::string_view kLockFile = ".lock";

class DataFolderLock {
 public:
  enum class State {
    owned,        // this process owns the folder
    busy,         // another process holds the lock
    unavailable,  // no lock could be taken (read-only folder, ".lock" not a file)
  };

  // Never blocks. Owning the folder also removes the temporary files a killed
  // writer left in it.
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  State state() const { return state_; }
  // Says on `err` what is wrong, if anything. False when the app must not run:
  // the folder is busy. An unavailable lock is reported and the app runs, since
  // a folder where no lock can be made is one where nothing is saved either.
  bool may_run(std::ostream& err) const;

 private:
  std::filesystem::path folder_;
  State state_ = State::unavailable;
  std::string reason_;
  int fd_ = -1;
};

}  // namespace murattal
