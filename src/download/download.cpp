#include "download/download.h"

#include <algorithm>
#include <system_error>

#include "ads/ads.h"
#include "catalogue/catalogue.h"
#include "download/import.h"
#include "store/archive.h"
#include "store/resume_record.h"

namespace murattal {

namespace fs = std::filesystem;

namespace {

// The bound on an archive: half as much again as expected, and a margin for a
// group whose expected size is small.
constexpr std::uint64_t kBoundMarginBytes = 1 << 20;

std::uint64_t expected_size(const Globals& g, int group) {
  return static_cast<std::uint64_t>(std::max(0, g.fileSize[group]));
}

std::vector<std::string> group_song_paths(const Globals& g, int group) {
  std::vector<std::string> paths;
  for (int song = g.songer_i_start[group]; song < g.songer_i_end[group]; ++song)
    if (std::string p = song_path(g, song); !p.empty()) paths.push_back(std::move(p));
  return paths;
}

bool is_regular(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

// Every song of the group stands at its song path as a file.
bool group_whole(const DownloadScope& d, int group) {
  const auto paths = group_song_paths(d.g, group);
  return std::all_of(paths.begin(), paths.end(), [&](const std::string& p) { return is_regular(d.workdir / p); });
}

void log_failure(DownloadScope& d, const std::string& why) {
  const std::string what = d.m.importing != 0 ? "the import of " + printable_path(d.m.lc_path)
                                              : "the download of " + archive_file(d.g, d.m.download_artist);
  d.log_lines.push_back("murattal: " + what + " failed: " + why);
}

// A finished download that cannot be used or a failed request: the download
// ends with the message and a fresh main scene.
void end_with_error(DownloadScope& d, const std::string& why) {
  log_failure(d, why);
  d.m.downloading = 0;
  d.m.unpacking = 0;
  d.platform.show_message(d.m.importing != 0 ? import_failed_message(d.g, d.m.download_artist)
                                             : std::string(kDownloadErrorMessage));
  d.scenes.restart_main_scene();
}

void failed(DownloadScope& d, const HttpEvent& e) {
  MainApp& m = d.m;
  if (e.failure.reason == HttpFailure::Reason::cut && m.download_retries < kCutRetries) {
    // The partial file stays: the next request continues it. The event's own
    // frame counts the timer down too, hence the one more.
    m.timers.set(FrameTimers::kArchiveRequest, (kFrameRate << m.download_retries) + 1);
    ++m.download_retries;
    m.http_return = 0;
    return;
  }
  end_with_error(d, e.failure.text.empty() ? std::string("the request failed") : e.failure.text);
}

}  // namespace

void begin_unpacking(DownloadScope& d) {
  MainApp& m = d.m;
  const int group = m.download_artist;
  const fs::path archive = d.workdir / m.lc_path;
  std::error_code ec;
  const auto size = is_regular(archive) ? fs::file_size(archive, ec) : 0;
  if (ec || size < expected_size(d.g, group)) {
    // Too short to be the group's archive, of no use to a later try; a file the
    // user gave stays as it is.
    if (m.importing == 0) fs::remove(archive, ec);
    end_with_error(d, "the archive has " + std::to_string(size) + " bytes, fewer than the " +
                          std::to_string(expected_size(d.g, group)) + " expected");
    return;
  }
  m.unpacking = 1;
  m.ratio_unpack = 0;
  m.unzip_request = d.platform.unzipper().unzip({archive, d.workdir, d.g.foldername[group],
                                                 group_song_paths(d.g, group), archive_bound(d.g, group),
                                                 m.importing != 0});
}

std::string archive_file(const Globals& g, int group) {
  return valid_group(g, group) ? g.foldername[group] + ".zip" : std::string();
}

std::uint64_t archive_bound(const Globals& g, int group) {
  const std::uint64_t expected = valid_group(g, group) ? expected_size(g, group) : 0;
  return expected + expected / 2 + kBoundMarginBytes;
}

void start_download(MainApp& m, Platform& p, int group) {
  m.current_artist = group;
  if (m.downloading != 0 && m.download_artist == group) return;
  cancel_download(m, p);
  p.set_power_saving(false);
  m.timers.set(FrameTimers::kArchiveRequest, kRequestDelayFrames);
  m.download_artist = group;
  m.downloading = 1;
  m.http_return = 0;
  m.unzip_request = 0;
  m.download_retries = 0;
  m.importing = 0;
  m.ratio_download = m.ratio_unpack = 0;
  m.size_downloaded = m.size_of_file = 0;
}

void send_archive_request(DownloadScope& d) {
  MainApp& m = d.m;
  const int group = m.download_artist;
  if (m.downloading == 0 || m.unpacking != 0 || !valid_group(d.g, group)) return;
  const std::string file = archive_file(d.g, group);
  // Left whole by a run that ended while unpacking it, or by a cancelled unpacking.
  std::error_code ec;
  if (is_regular(d.workdir / file) && fs::file_size(d.workdir / file, ec) >= expected_size(d.g, group) && !ec) {
    m.lc_path = file;
    m.ratio_download = 1;
    begin_unpacking(d);
    return;
  }
  const std::string url = d.g.server + d.g.foldername[group] + ".zip";
  m.http_return = d.platform.http().download(
      {url, d.workdir, file, true, expected_size(d.g, group), archive_bound(d.g, group)});
}

void download_http_event(DownloadScope& d, const HttpEvent& e) {
  MainApp& m = d.m;
  // Only the request of the download under way counts: a cancelled or
  // superseded one never reaches these steps, whatever the network status.
  if (m.downloading == 0 || m.unpacking != 0 || e.id == 0 || e.id != m.http_return) return;
  if (e.done && e.total) {
    m.size_downloaded = *e.done;
    m.size_of_file = *e.total;
    // A server that sends no length gives no ratio: the last one stays.
    if (*e.total > 0) m.ratio_download = std::clamp(*e.done / *e.total, 0.0, 1.0);
  }
  if (e.status == HttpEvent::kFinished) {
    m.lc_path = e.path;
    begin_unpacking(d);
  } else if (e.status == HttpEvent::kFailed) {
    failed(d, e);
  }
}

void download_unpacked(DownloadScope& d, const UnzipEvent& e) {
  MainApp& m = d.m;
  if (m.downloading == 0 || m.unpacking == 0 || e.id != m.unzip_request) return;
  if (e.status == UnzipEvent::kInProgress) {
    if (e.total > 0) m.ratio_unpack = std::clamp(e.written / e.total, 0.0, 1.0);
    return;
  }
  m.unpacking = 0;
  // Success is the whole group on disk, every file of it checked.
  if (e.failed > 0 || !group_whole(d, m.download_artist)) {
    end_with_error(d, std::to_string(e.extracted) + " songs unpacked, " + std::to_string(e.failed) +
                          " could not be, and the group is not whole");
    return;
  }
  m.ratio_unpack = 1;
  if (m.importing != 0) d.platform.show_message(import_done_message(d.g, m.download_artist));
  show_promo(d.g, d.platform);
  d.platform.set_power_saving(true);
  m.downloading = 0;
  d.scenes.restart_main_scene();
}

void cancel_download(MainApp& m, Platform& p) {
  if (m.downloading == 0 && m.unpacking == 0) return;
  if (m.unpacking != 0)
    p.unzipper().cancel(m.unzip_request);
  else if (m.http_return != 0)
    p.http().cancel(m.http_return);
  m.timers.set(FrameTimers::kArchiveRequest, -1);
  m.downloading = 0;
  m.unpacking = 0;
  m.importing = 0;
  p.set_power_saving(true);
}

int delete_group_files(const Globals& g, MainApp& m, Platform& p, const fs::path& dir, int group) {
  if (!valid_group(g, group)) return 0;
  if (m.downloading != 0 && m.download_artist == group) cancel_download(m, p);
  std::error_code ec;
  const fs::path archive = dir / archive_file(g, group);
  fs::remove(archive, ec);
  remove_partial(archive);
  int left = 0;
  for (const std::string& song : group_song_paths(g, group)) {
    const fs::path file = dir / song;
    fs::remove(unpack_temp_path(file), ec);
    fs::remove_all(file, ec);  // a link goes itself, never what it points at
    if (fs::symlink_status(file, ec).type() != fs::file_type::not_found) ++left;
  }
  return left;
}

void remove_download_leftovers(const Globals& g, const fs::path& dir) {
  std::error_code ec;
  // An older version's archive and partial files.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().starts_with("temp.zip") && is_regular(it->path())) fs::remove(it->path(), ec);
  for (int group = 0; group < g.max_artist && valid_group(g, group); ++group) {
    const fs::path archive = dir / archive_file(g, group);
    if (!is_regular(partial_path(archive)) || !load_record(archive)) remove_partial(archive);
    ec.clear();
    for (fs::directory_iterator it(dir / g.foldername[group], ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".unpack" && is_regular(it->path())) fs::remove(it->path(), ec);
  }
}

}  // namespace murattal
