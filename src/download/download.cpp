#include "download/download.h"

#include <algorithm>
#include <system_error>

#include "ads/ads.h"
#include "catalogue/catalogue.h"

namespace murattal {

namespace fs = std::filesystem;

namespace {

// A finished download that cannot be used, a failed request or another request's
// event: the download ends with the message and a fresh main scene.
void end_with_error(DownloadScope& d, std::string_view message = kDownloadErrorMessage) {
  d.m.downloading = 0;
  d.platform.show_message(std::string(message));
  d.scenes.restart_main_scene();
}

void finished(DownloadScope& d, const HttpEvent& e) {
  MainApp& m = d.m;
  m.lc_path = e.path;
  if (m.unpacking != 0) return;  // this archive is already being unpacked
  std::error_code ec;
  const auto size = fs::file_size(d.workdir / m.lc_path, ec);
  const int group = m.download_artist;
  if (ec || !valid_group(d.g, group) || size < static_cast<std::uintmax_t>(std::max(0, d.g.fileSize[group]))) {
    end_with_error(d);
    return;
  }
  m.unzip_request = d.platform.unzipper().unzip(d.workdir / m.lc_path, d.workdir, d.g.foldername[group]);
  m.unpacking = 1;
}

}  // namespace

void start_download(MainApp& m, Platform& p, int group) {
  p.set_power_saving(false);
  m.timers.set(FrameTimers::kArchiveRequest, kRequestDelayFrames);
  m.current_artist = group;
  m.download_artist = group;
  m.downloading = 1;
}

void send_archive_request(const Globals& g, MainApp& m, Platform& p, const fs::path& workdir) {
  if (!valid_group(g, m.download_artist)) return;
  const std::string url = g.server + g.foldername[m.download_artist] + ".zip";
  m.http_return = p.http().download(url, workdir, std::string(kArchiveFile));
}

void download_http_event(DownloadScope& d, const HttpEvent& e) {
  MainApp& m = d.m;
  if (!d.platform.online() || m.downloading == 0) return;
  if (e.id != m.http_return) {
    end_with_error(d, kCannotStartMessage);
    return;
  }
  if (e.done && e.total) {
    m.size_downloaded = *e.done;
    m.size_of_file = *e.total;
    // A server that sends no length gives no ratio: the last one stays.
    if (*e.total > 0) m.ratio_download = std::clamp(*e.done / *e.total, 0.0, 1.0);
  }
  if (e.status == HttpEvent::kFinished)
    finished(d, e);
  else if (e.status == HttpEvent::kFailed)
    end_with_error(d);
}

void download_unpacked(DownloadScope& d, const UnzipEvent& e) {
  MainApp& m = d.m;
  if (m.unpacking == 0 || e.id != m.unzip_request) return;
  m.unpacking = 0;
  if (e.extracted < 1) {
    end_with_error(d);
    return;
  }
  show_promo(d.g, d.platform);
  d.platform.set_power_saving(true);
  m.downloading = 0;
  std::error_code ec;
  fs::remove(d.workdir / m.lc_path, ec);
  d.scenes.restart_main_scene();
}

}  // namespace murattal
