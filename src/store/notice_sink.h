// Where the store records its notices: the list the data folder's services name,
// so apps side by side each get their own; and how the engine shows them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "state/notices.h"
#include "store/data_folder.h"

namespace murattal {

// Adds the notice to io's list unless it is there already; dropped without a list.
void record_notice(const StoreIo& io, NoticeKind kind, const std::filesystem::path& file);

// The first pending notice of each kind not shown yet in this run, in the order
// recorded; marks those kinds shown and empties the pending list.
std::vector<Notice> take_new_notices(StoreNotices& notices);
// The message dialog's text (Arabic, with the path) and the line for standard error.
std::string notice_message(const Notice& notice);
std::string notice_log_line(const Notice& notice);

}  // namespace murattal
