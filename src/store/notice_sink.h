// Where the store records its notices: the list of the scope open on this thread.
// The engine opens a scope around each frame, so store calls need no extra
// argument and apps side by side each get their own notices; with no scope open
// a notice is dropped.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "state/notices.h"

namespace murattal {

class NoticeScope {
 public:
  explicit NoticeScope(std::vector<Notice>& to);
  ~NoticeScope();
  NoticeScope(const NoticeScope&) = delete;
  NoticeScope& operator=(const NoticeScope&) = delete;

 private:
  std::vector<Notice>* previous_;
};

void record_notice(NoticeKind kind, const std::filesystem::path& file);

// The first pending notice of each kind not shown yet in this run, in the order
// recorded; marks those kinds shown and empties the pending list.
std::vector<Notice> take_new_notices(StoreNotices& notices);
// The message dialog's text (Arabic, with the path) and the line for standard error.
std::string notice_message(const Notice& notice);
std::string notice_log_line(const Notice& notice);

}  // namespace murattal
