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

// The pending notices not shown yet in this run, each once, in the order
// recorded; marks them shown and empties the pending list.
std::vector<Notice> take_new_notices(StoreNotices& notices);
// The message dialog's texts for notices taken together: one per kind, in the
// order the kinds first come, saying what was kept (Arabic), then every file of
// that kind, each on a line of its own. And the line for standard error of one notice.
std::vector<std::string> notice_messages(const std::vector<Notice>& notices);
std::string notice_log_line(const Notice& notice);

}  // namespace murattal
