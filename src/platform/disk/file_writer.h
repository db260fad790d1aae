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

#include "platform/services.h"
#include "store/data_folder.h"

namespace murattal {

class FileWriter final : public StoreWriter {
 public:
  // Starts the worker, which calls `wake` (when given) after each failed write.
  explicit FileWriter(WakeHook wake = {});
  ~FileWriter();  // stores everything handed over, then stops the worker
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Hand over the new content of `file`, or its removal. Never waits for the disk.
  // A file's newest change replaces an older one the worker has not started on,
  // so a burst of writes of one file costs one write at the end.
  void put(const std::filesystem::path& file, std::string bytes) override;
  void remove(const std::filesystem::path& file) override;

  // The newest change of `file` not yet stored; nullopt when the disk is current.
  std::optional<Pending> pending(const std::filesystem::path& file) const override;

  // Waits until every change handed over is stored or has failed.
  void flush() override;

  // Files whose write failed since the last call, oldest first. A failed change
  // is dropped, so reads see the file as it is on disk.
  std::vector<std::filesystem::path> take_failures() override;

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace murattal
