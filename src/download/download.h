// The group archive download of Main_app_obj: its start, the delayed request of
// frame timer 1, the steps of each HTTP event, and the end of the unpacking. The
// download keeps the group it was started for (`download_artist`): the request,
// the size check, the unpacking and the overlay use it.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/services.h"
#include "state/globals.h"
#include "state/main_app.h"
#include "state/scene_requests.h"
#include "store/data_folder.h"

namespace murattal {

// Every download is written to this file in the working directory.
inline constexpr std::string_view kArchiveFile = "temp.zip";
inline constexpr int kRequestDelayFrames = 2 * kFrameRate;
inline constexpr std::string_view kCannotStartMessage = "لا يمكن البدأ في التنزيل";
inline constexpr std::string_view kDownloadErrorMessage = "خطا في التنزيل";

// Starts the download of a group: keeps the screen awake, arms timer 1 for the
// request, and sets current_artist, download_artist and downloading. A download
// already running is not stopped; this one replaces it.
void start_download(MainApp& m, Platform& p, int group);

// Timer 1: asks for the archive of download_artist (server + folder + ".zip"),
// written to kArchiveFile, and keeps the request's identifier in http_return.
void send_archive_request(const Globals& g, MainApp& m, Platform& p,
                          const std::filesystem::path& workdir);

// What the download's steps work with: the state, the platform, the data folder
// and the restarts.
struct DownloadScope {
  Globals& g;
  MainApp& m;
  Platform& platform;
  const DataFolder& workdir;
  SceneRequests& scenes;
};

// One HTTP event, in the order of the download's steps.
void download_http_event(DownloadScope& d, const HttpEvent& e);

// The end of the archive's unpacking.
void download_unpacked(DownloadScope& d, const UnzipEvent& e);


}  // namespace murattal
