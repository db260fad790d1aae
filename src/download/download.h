// The group archive download of Main_app_obj: its start, the delayed request of
// frame timer 1, the steps of each HTTP and unpacking event, the cancel, and the
// group's files on disk (its archive, partial file and song files). The
// download keeps the group it was started for (`download_artist`) and the
// identifiers of its request and unpacking: events of any other never count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "state/globals.h"
#include "state/main_app.h"
#include "state/scene_requests.h"
#include "store/data_folder.h"

namespace murattal {

inline constexpr int kRequestDelayFrames = 2 * kFrameRate;
// A body cut in the middle is asked again this often, after 1, 2 and 4 seconds.
inline constexpr int kCutRetries = 3;
inline constexpr std::string_view kDownloadErrorMessage = "خطا في التنزيل";

// The group's archive in the working directory ("part1.zip"); its partial file
// and resume record lie beside it (store/resume_record.h).
std::string archive_file(const Globals& g, int group);
// The most bytes a group's archive may have: well past its expected size, so a
// body without an end, or a bomb inside the archive, stops there.
std::uint64_t archive_bound(const Globals& g, int group);

// What the download's steps work with: the state, the platform, the data folder,
// the restarts, and the lines for standard error.
struct DownloadScope {
  Globals& g;
  MainApp& m;
  Platform& platform;
  const DataFolder& workdir;
  SceneRequests& scenes;
  std::vector<std::string>& log_lines;
};

// Starts the download of a group: keeps the screen awake, arms timer 1 for the
// request, and sets current_artist, download_artist and downloading. A download
// of the same group already under way goes on; one of another group is cancelled.
void start_download(MainApp& m, Platform& p, int group);

// Timer 1: asks for the archive of download_artist (server + folder + ".zip"),
// continuing its partial file, and keeps the request's identifier in
// http_return. An archive already whole on disk is unpacked without a request.
void send_archive_request(DownloadScope& d);

// The archive at lc_path (relative to the data folder, or absolute), whole: its
// size check against download_artist's expected size, then its unpacking. An
// imported archive (`importing`) is only read, whatever the outcome.
void begin_unpacking(DownloadScope& d);

// One HTTP event, in the order of the download's steps.
void download_http_event(DownloadScope& d, const HttpEvent& e);

// A progress report or the end of the archive's unpacking.
void download_unpacked(DownloadScope& d, const UnzipEvent& e);

// Stops the download under way, if any: the request or the unpacking is
// cancelled (its partial file, its archive and the songs already whole stay),
// timer 1 is disarmed and power saving is back on. Nothing of it reaches the
// screen afterwards.
void cancel_download(MainApp& m, Platform& p);

// Deletes the group's songs (whatever stands at a song path, a folder included),
// its archive, partial file and record and the unpacking's temporary files,
// after cancelling a download under way. Returns how many song paths still hold
// something.
int delete_group_files(const Globals& g, MainApp& m, Platform& p, const std::filesystem::path& dir, int group);

// At the first start, with the data folder's lock held, so that no download is
// live: removes the unpacking's temporary files, a partial file that cannot be
// resumed (no record, or a record without its file) and an older version's
// "temp.zip" files. A group's archive and a resumable partial file stay.
void remove_download_leftovers(const Globals& g, const std::filesystem::path& dir);

}  // namespace murattal
