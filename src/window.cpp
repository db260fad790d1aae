// The window mode on the SDL back end, and the headless mode's screenshots.
#include "window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <utility>

#include "app/app.h"
#include "app/workdir.h"
#include "platform/ad_preview.h"
#include "platform/disk/file_writer.h"
#include "platform/net/curl_http.h"
#include "platform/net/zip_unpacker.h"
#include "platform/recording_ad_sdk.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_platform.h"
#include "store/data_folder_lock.h"

namespace murattal {

namespace {

// With MURATTAL_FRAME_STATS=PATH the window loop measures the longest gaps
// between frame starts and between the ends of presents, apart for frames with a
// download running (or unpacking) and the others, and writes them to PATH as JSON
// at exit. The first second is start-up and left out of the idle figures, and a
// gap the window chose to sleep through is no stall: only frames that follow a
// frame that wanted the next at once count.
class FrameStats {
 public:
  explicit FrameStats(const char* path) : path_(path ? path : "") {}
  bool on() const { return !path_.empty(); }

  void frame_start(bool busy, bool after_sleep) {
    const auto now = Clock::now();
    measured_ = frames_ > 0 && !after_sleep;
    if (measured_) add(busy_ || busy, &Phase::frame_gap, now - last_start_);
    last_start_ = now;
    busy_ = busy;
  }
  void presented(bool busy) {
    const auto now = Clock::now();
    busy_ = busy_ || busy;
    if (measured_) add(busy_, &Phase::present_gap, now - last_present_);
    last_present_ = now;
    phase(busy_).frames += frames_ > 0 ? 1 : 0;
    ++frames_;
  }

  void write() const {
    if (!on()) return;
    std::ofstream out(path_);
    out << "{\"frames\": " << frames_ << ", \"idle\": " << json(idle_) << ", \"download\": " << json(download_)
        << "}\n";
    if (!out) std::cerr << "murattal: could not write the frame statistics to " << path_ << '\n';
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr long kWarmUpFrames = 60;
  struct Phase {
    long frames = 0, over_50ms = 0;
    double frame_gap = 0, present_gap = 0;  // milliseconds
  };
  Phase& phase(bool busy) { return busy ? download_ : idle_; }
  void add(bool busy, double Phase::*field, Clock::duration gap) {
    if (!busy && frames_ < kWarmUpFrames) return;
    const double ms = std::chrono::duration<double, std::milli>(gap).count();
    Phase& p = phase(busy);
    p.*field = std::max(p.*field, ms);
    if (field == &Phase::frame_gap && ms > 50) ++p.over_50ms;
  }
  static std::string json(const Phase& p) {
    return "{\"frames\": " + std::to_string(p.frames) + ", \"max_frame_gap_ms\": " + std::to_string(p.frame_gap) +
           ", \"max_present_gap_ms\": " + std::to_string(p.present_gap) +
           ", \"frame_gaps_over_50ms\": " + std::to_string(p.over_50ms) + "}";
  }

  std::string path_;
  long frames_ = 0;
  bool busy_ = false;
  bool measured_ = false;  // this frame's gaps count
  Clock::time_point last_start_{}, last_present_{};
  Phase idle_, download_;
};

// The window sleeps a minute at most, so the quiet frames it runs on waking stay
// a short burst.
constexpr long kLongestSleepFrames = 60L * kFrameRate;

bool download_running(const App& app) {
  return app.main && (app.main->downloading != 0 || app.main->unpacking != 0);
}

}  // namespace

int run_window(const WindowOptions& options) {
  if (const std::string problem = prepare_data_folder(options.workdir); !problem.empty()) {
    std::cerr << "murattal: " << problem << '\n';
    return 1;
  }
  const DataFolderLock lock(options.workdir);
  if (!lock.may_run(std::cerr)) return 1;
  // The desktop build has no advertising SDK: its calls are recorded, nothing shows.
  RecordingAdSdk sdk;
  RecordingTracking tracking(sdk);
  AppSettings settings;
  if (options.server) settings.server = *options.server;
  SdlOptions sdl;
  sdl.download_server = settings.server;
  sdl.data_folder = options.workdir;
  std::string error;
  const auto platform = SdlPlatform::create(options.os, sdk, tracking, sdl, &error);
  if (!platform) {
    std::cerr << "murattal: " << error << '\n';
    return 1;
  }
  // Files are stored behind the frames. The end of the loop flushes them and says
  // what failed; the writer, which outlives the app, stores what is left on any
  // other way out.
  FileWriter writer(platform->wake_hook());
  App app(*platform, options.workdir, &writer, settings);
  if (options.import_file) app.import_file(*options.import_file);
  std::optional<AdPreview> preview;
  if (options.ads_preview) preview.emplace(sdk);
  FrameStats stats(std::getenv("MURATTAL_FRAME_STATS"));
  long preview_holds = DrawList::kHoldsForever;
  long owed = 0;  // frames slept through that are still to run, in full
  for (long ran = 0; !options.frames || ran < *options.frames;) {
    long wait = 1, due = 1;
    if (owed > 0) {
      --owed;
    } else {
      // Until the picture can next change, and for one frame more after events,
      // so that what they changed is drawn.
      if (!platform->took_events()) wait = std::min({app.frames_until_change(), preview_holds, kLongestSleepFrames});
      if (options.frames) wait = std::min(wait, *options.frames - ran);
      due = platform->wait_frames(wait);
    }
    // The frames slept through run first, in order, before what woke the window;
    // from one that can change after all, they run in full.
    long quiet = 1;
    for (; quiet < due; ++quiet, ++ran) {
      platform->begin_quiet_frame();
      if (!app.run_quiet_frame()) break;
    }
    owed = due - quiet;
    if (!platform->begin_frame()) break;
    ++ran;
    if (stats.on()) stats.frame_start(download_running(app), wait > 1);
    if (platform->take_resume_notice()) app.post(ResumeEvent{});
    app.run_frame();
    for (const auto& line : std::exchange(app.notices.log_lines, {})) std::cerr << line << '\n';
    if (preview) {
      DrawList shown = app.draw_list();
      preview->frame(shown, platform->touch());
      preview_holds = shown.holds_for();
      platform->present(shown);
    } else {
      platform->present(app.draw_list());
    }
    if (stats.on()) stats.presented(download_running(app));
  }
  stats.write();
  app.close();
  for (const auto& line : std::exchange(app.notices.log_lines, {})) std::cerr << line << '\n';
  return 0;
}

NetBackEnds real_net_back_ends() {
  return {[] { return std::unique_ptr<Http>(std::make_unique<CurlHttp>()); },
          [](bool worker) {
            return std::unique_ptr<Unzipper>(std::make_unique<ZipUnpacker>(
                worker ? ZipUnpacker::Mode::worker : ZipUnpacker::Mode::in_call));
          }};
}

Screenshots::Screenshots() = default;
Screenshots::~Screenshots() = default;

bool Screenshots::operator()(const DrawList& list, const std::vector<std::string>& messages,
                             const std::string& png_path) {
  if (!canvas_) canvas_ = std::make_unique<OffscreenCanvas>(find_assets_dir());
  canvas_->render(list, messages);
  return canvas_->save_png(png_path);
}

}  // namespace murattal
