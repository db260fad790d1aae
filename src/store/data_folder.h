// The data folder, and a file in it, with the services its files go through: the
// writer that stores them off the frame thread and the list notices go to. Owned
// by the engine and passed to every store call; a plain path converts to one with
// neither, whose writes are made at once and whose notices are dropped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/notices.h"

namespace murattal {

// What the store needs of a write-behind writer; the background writer of the
// window mode implements it, the twin has none.
class StoreWriter {
 public:
  // A change handed over and not yet on disk, as reads must see it.
  struct Pending {
    bool removed = false;  // the file is to be removed
    std::string bytes;     // the content, when not removed
  };

  // Hand over the new content of `file`, or its removal. Never waits for the disk.
  virtual void put(const std::filesystem::path& file, std::string bytes) = 0;
  virtual void remove(const std::filesystem::path& file) = 0;
  // The newest change of `file` not yet stored; nullopt when the disk is current.
  virtual std::optional<Pending> pending(const std::filesystem::path& file) const = 0;
  // Waits until every change handed over is stored or has failed.
  virtual void flush() = 0;
  // Files whose write failed since the last call, oldest first.
  virtual std::vector<std::filesystem::path> take_failures() = 0;

 protected:
  ~StoreWriter() = default;
};

struct StoreIo {
  StoreWriter* writer = nullptr;           // none: every write is made before the call returns
  std::vector<Notice>* notices = nullptr;  // none: notices are dropped
};

struct DataFolder : std::filesystem::path, StoreIo {
  DataFolder() = default;
  // Implicit, so that a plain path passes where a data folder is asked for.
  DataFolder(const std::filesystem::path& folder, StoreIo io = {})
      : std::filesystem::path(folder), StoreIo(io) {}
};

struct DataFile : std::filesystem::path, StoreIo {
  DataFile() = default;
  DataFile(const std::filesystem::path& file, StoreIo io = {})
      : std::filesystem::path(file), StoreIo(io) {}
};

// A file of the folder keeps the folder's services; it wins over path's own "/".
inline DataFile operator/(const DataFolder& folder, const std::filesystem::path& name) {
  return DataFile(static_cast<const std::filesystem::path&>(folder) / name, folder);
}

}  // namespace murattal
