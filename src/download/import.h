// A group archive from a file the user gave (dropped on the window, or named on
// the command line): which group it holds, then the finished-archive steps of a
// download over it, reading the file and never moving, changing or removing it.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "download/download.h"

namespace murattal {

// Refusals before anything is written, each ending in "nothing was imported".
inline constexpr std::string_view kImportBusyMessage = "يجري تنزيل أو استيراد الآن، فأعد الاستيراد بعد انتهائه";
inline constexpr std::string_view kImportNoFileMessage = "تعذّر فتح الملف، فلم يُستورد شيء";
inline constexpr std::string_view kImportNotArchiveMessage = "الملف ليس أرشيفًا مضغوطًا سليمًا، فلم يُستورد شيء";
inline constexpr std::string_view kImportUnsafeMessage = "في الملف مسار غير آمن، فلم يُستورد شيء";
inline constexpr std::string_view kImportNoGroupMessage = "لا يحوي الملف سور مجموعة واحدة، فلم يُستورد شيء";

// The end of an import that reached the group's checks: what the user is told,
// naming the group as the catalogue holds it.
std::string import_done_message(const Globals& g, int group);
std::string import_failed_message(const Globals& g, int group);

// The group whose folder holds an archive's entries. Entries in no group's
// folder are left out, as a download's unpacking leaves them; a name or type
// that is unsafe refuses the whole archive, and so do entries of several
// groups, or of none.
struct ArchiveGroup {
  enum class Problem { none, unsafe_entry, no_group, several_groups };
  int group = -1;
  Problem problem = Problem::none;
};
ArchiveGroup archive_group(const Globals& g, std::span<const ArchiveEntry> entries);

// Imports the archive at `file` (a link is followed): refused with its message
// while a download or an unpacking runs, or when the file is no regular file,
// no readable zip archive or not one group's; else the download of its group
// goes on from its finished archive (size check, unpacking, end). True once its
// unpacking runs.
bool import_archive(DownloadScope& d, const std::filesystem::path& file);

// A path as text that leaves the app: its bytes as UTF-8, any that are not
// replaced by U+FFFD.
std::string printable_path(const std::filesystem::path& path);

}  // namespace murattal
