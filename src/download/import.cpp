/*
 * Lets the user supply a group's archive as a local file in place of a download. The archive's
 * entry list decides which group it belongs to; the state is then set as if that group's download
 * had just finished, and the ordinary unpacking steps take over. Refusals happen before any of
 * that state is touched.
 */
#include "download/import.h"

#include <system_error>

#include "catalogue/catalogue.h"
#include "store/archive.h"
#include "text/utf8.h"

namespace murattal {

namespace fs = std::filesystem;

namespace {

// The group's name as the catalogue holds it, through its first song.
std::string group_text(const Globals& g, int group) {
  return valid_group(g, group) ? group_name_text(g, g.songer_i_start[group]) : std::string();
}

// The log gets the exact reason and the user a general message; the constant false lets
// import_archive return the call directly.
bool refuse(DownloadScope& d, const fs::path& file, std::string_view message, const std::string& why) {
  d.log_lines.push_back("murattal: cannot import " + printable_path(file) + ": " + why);
  d.platform.show_message(std::string(message));
  return false;
}

}  // namespace

std::string import_done_message(const Globals& g, int group) { return "تم استيراد " + group_text(g, group); }

std::string import_failed_message(const Globals& g, int group) {
  return "تعذّر استيراد " + group_text(g, group) + ": الملف ناقص أو تالف";
}

// An unsafe entry outranks the other problems, since the scan continues after a second group is
// found. Entries outside every group's folder are tolerated as long as another entry identifies
// one.
ArchiveGroup archive_group(const Globals& g, std::span<const ArchiveEntry> entries) {
  int found = -1;
  bool several = false;
  for (const ArchiveEntry& e : entries) {
    if (!entry_target(e.name, "") || !entry_type_allowed(e.unix_mode))
      return {-1, ArchiveGroup::Problem::unsafe_entry};
    for (int group = 0; group < g.max_artist && valid_group(g, group); ++group) {
      if (!entry_target(e.name, g.foldername[group])) continue;
      // Sticky, because `found` moves on: after part1, part2, part2 the last two agree, yet the
      // archive still spans two groups.
      several = several || (found >= 0 && found != group);
      found = group;
    }
  }
  if (several) return {-1, ArchiveGroup::Problem::several_groups};
  if (found < 0) return {-1, ArchiveGroup::Problem::no_group};
  return {found, ArchiveGroup::Problem::none};
}

bool import_archive(DownloadScope& d, const fs::path& file) {
  MainApp& m = d.m;
  if (m.downloading != 0 || m.unpacking != 0)
    return refuse(d, file, kImportBusyMessage, "a download or an import is under way");
  // Only a regular file is opened: a folder, a pipe or a device never is.
  std::error_code ec;
  // Resolves links and fails for a missing file. The result is absolute, so begin_unpacking does
  // not look for it inside the data folder.
  const fs::path archive = fs::canonical(file, ec);
  if (ec) return refuse(d, file, kImportNoFileMessage, ec.message());
  if (fs::status(archive, ec).type() != fs::file_type::regular)
    return refuse(d, file, kImportNoFileMessage, "not a regular file");
  const auto entries = d.platform.unzipper().list(archive);
  if (!entries) return refuse(d, file, kImportNotArchiveMessage, "not a zip archive, or a damaged one");
  const ArchiveGroup found = archive_group(d.g, *entries);
  switch (found.problem) {
    case ArchiveGroup::Problem::none: break;
    case ArchiveGroup::Problem::unsafe_entry:
      return refuse(d, file, kImportUnsafeMessage, "an entry's name or type is unsafe");
    case ArchiveGroup::Problem::no_group:
      return refuse(d, file, kImportNoGroupMessage, "no entry lies in a group's folder");
    case ArchiveGroup::Problem::several_groups:
      return refuse(d, file, kImportNoGroupMessage, "the entries lie in several groups' folders");
  }
  // The download of the group from here on, its archive whole at lc_path.
  m.timers.set(FrameTimers::kArchiveRequest, -1);
  m.current_artist = m.download_artist = found.group;
  m.downloading = 1;
  // Must be set before begin_unpacking, which reads it to leave the user's file in place and to
  // pick the import's own failure message.
  m.importing = 1;
  m.http_return = m.unzip_request = m.download_retries = 0;
  m.size_downloaded = m.size_of_file = 0;
  m.ratio_download = 1;
  m.lc_path = archive.string();
  d.platform.set_power_saving(false);
  begin_unpacking(d);
  // begin_unpacking returns nothing; the flag stays 0 when the archive is too short, and the error
  // has then already been shown.
  return m.unpacking != 0;
}

std::string printable_path(const fs::path& path) { return utf8_encode(utf8_decode(path.string())); }

}  // namespace murattal
