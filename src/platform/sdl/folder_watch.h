// The data folder and the folders in it, watched (inotify) for files that come,
// go or are written, so that a song file copied in by hand shows on a window
// asleep between frames at once. No SDL here.
#pragma once

#include <filesystem>

namespace murattal {

class FolderWatch {
 public:
  // Watches nothing (fd() -1) when the folder or inotify cannot be had.
  explicit FolderWatch(const std::filesystem::path& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Readable when something changed.
  int fd() const { return fd_; }
  // Reads the changes; a folder made in the data folder is watched from then on.
  void take_changes();

 private:
  void watch_subfolder(const std::filesystem::path& dir);

  std::filesystem::path folder_;
  int fd_ = -1;
  int root_ = -1;  // the watch of the data folder itself
};

}  // namespace murattal
