// Write-behind for the data files: the frame thread hands over a file's new
// content and goes on; a worker thread stores it through safe_write (temporary
// file, sync, rename, sync of the folder), so the frame never waits on a disk.
// Used by the window mode through the data folder's services; the simulated twin
// has none and writes at once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace murattal {

class FileWriter {
 public:
  // A change handed over and not yet on disk, as reads must see it.
  struct Pending {
    bool removed = false;  // the file is to be removed
    std::string bytes;     // the content, when not removed
  };

  FileWriter();  // starts the worker
  ~FileWriter();  // stores everything handed over, then stops the worker
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Hand over the new content of `file`, or its removal. Never waits for the disk.
  // A file's newest change replaces an older one the worker has not started on,
  // so a burst of writes of one file costs one write at the end.
  void put(const std::filesystem::path& file, std::string bytes);
  void remove(const std::filesystem::path& file);

  // The newest change of `file` not yet stored; nullopt when the disk is current.
  std::optional<Pending> pending(const std::filesystem::path& file) const;

  // Waits until every change handed over is stored or has failed.
  void flush();

  // Files whose write failed since the last call, oldest first. A failed change
  // is dropped, so reads see the file as it is on disk.
  std::vector<std::filesystem::path> take_failures();

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace murattal
