// What the store could not do quietly, waiting to be shown: a damaged file kept
// aside, a file that could not be read, a file that could not be saved. Recorded
// by the store, shown by the engine once per file and run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace murattal {

enum class NoticeKind { set_aside, unreadable, cannot_save };

struct Notice {
  NoticeKind kind;
  std::filesystem::path path;  // the data file concerned
  friend bool operator==(const Notice&, const Notice&) = default;
};

struct StoreNotices {
  std::vector<Notice> pending;         // recorded, not yet looked at by the engine
  std::vector<Notice> shown;           // already shown in this run
  std::vector<std::string> log_lines;  // for standard error, taken by the loop's owner
};

}  // namespace murattal
