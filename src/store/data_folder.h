// The data folder, and a file in it, with the services its files go through: the
// writer that stores them off the frame thread and the list notices go to. Owned
// by the engine and passed to every store call; a plain path converts to one with
// neither, whose writes are made at once and whose notices are dropped.
#pragma once

#include <filesystem>
#include <vector>

#include "state/notices.h"

namespace murattal {

class FileWriter;

struct StoreIo {
  FileWriter* writer = nullptr;           // none: every write is made before the call returns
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
