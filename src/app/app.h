// The engine: the splash and main scenes with their objects, the frame loop,
// frame timers, the inbox of events drained between frames, and the two restarts.
// It owns the global state and the data folder's services; the platform and the
// file writer are passed in. No SDL here.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ads/ads.h"
#include "app/media_bridge.h"
#include "state/globals.h"
#include "state/notices.h"
#include "state/main_app.h"
#include "catalogue/catalogue.h"
#include "download/download.h"
#include "platform/draw_list.h"
#include "platform/services.h"
#include "playback/controller.h"
#include "screens/ui.h"
#include "store/data_folder.h"

namespace murattal {

// start_op, the splash scene's object.
struct StartOp : CatalogueCounters, SplashWait {};

// The download server's base URL by default: a group's folder name and ".zip"
// are appended.
inline constexpr std::string_view kServer = "http://127.0.0.1:8714/";

// What the command line sets for the whole run.
struct AppSettings {
  std::string server = std::string(kServer);  // a missing final "/" is added
};

enum class Scene { splash, main };

struct SdkEvent {
  std::optional<SdkReport> report;  // nullopt: a report without a type
};
struct ResumeEvent {};
using Event = std::variant<SdkEvent, ResumeEvent, HttpEvent, UnzipEvent>;

// The one queue of asynchronous events: any thread posts, the frame thread takes
// everything once per frame. A progress report replaces one of the same request
// still waiting, so a request or an unpacking reaches the frame at most once in
// progress per frame. Each post wakes a sleeping window through the platform's
// wake hook.
class Inbox final : public EventSink {
 public:
  explicit Inbox(WakeHook wake = {}) : wake_(std::move(wake)) {}
  void post(Event e);
  void post_http(HttpEvent e) override { post(std::move(e)); }
  void post_unzip(UnzipEvent e) override { post(e); }
  std::deque<Event> take();

 private:
  void queue(Event e);  // with the lock held

  const WakeHook wake_;
  std::mutex mutex_;
  std::deque<Event> events_;
};

class App final : public SceneRequests {
 public:
  // Without a writer every file is written before the store call returns (the
  // simulated twin, so scripts stay deterministic).
  App(Platform& platform, const std::filesystem::path& workdir, StoreWriter* writer = nullptr,
      AppSettings settings = {});
  App(const App&) = delete;  // the data folder points at this object's notices
  App& operator=(const App&) = delete;

  // Queues an asynchronous event for delivery before the next frame's update.
  void post(Event e) { inbox_->post(std::move(e)); }
  // A group archive to import, as a file dropped on the window is: taken before
  // the next frame's update of the main scene, waiting through the splash.
  void import_file(std::filesystem::path file) { imports_.push_back(std::move(file)); }
  // One frame: events, frame update, frame timers, frame draw, then any scene
  // change requested during it. The first call starts the application.
  void run_frame();
  // How many frames from the last one run until the picture or the state can next
  // change by itself: n means the n-1 frames before the n-th would draw what is on
  // screen and change nothing beyond the frame update's own steps (the pulse, a
  // scroller at rest, the timers counting down), so a window may run them as quiet
  // frames and sleep until the n-th, unless input or an event comes first. 1 when
  // the next frame may differ; DrawList::kHoldsForever when nothing is due. Reads
  // the playing position, so it asks the platform.
  long frames_until_change();
  // One of those frames: the frame update and the timers, without events or draw;
  // the last picture stays. False, running nothing, when frames_until_change() is
  // 1: a clock the frames do not drive (the audio device's, a block ahead of them)
  // may bring a change sooner than the sleep was planned for, and that frame runs in full.
  [[nodiscard]] bool run_quiet_frame();

  // Requests from the system's logic; they take effect at the end of the frame.
  void goto_main_scene() { request_ = Request::goto_main; }
  void restart_main_scene() override { request_ = Request::restart_main; }
  void restart_application() override { request_ = Request::restart_app; }

  Platform& platform() { return platform_; }
  const DataFolder& workdir() const { return folder_; }
  // Waits until every file handed to the writer is on disk; a failure becomes a
  // notice and its line for standard error. Called before a restart and at exit.
  void flush_files();
  // The app closes: the song on the player keeps its place, then every file is
  // flushed as by flush_files.
  void close();
  const AppSettings& settings() const { return settings_; }
  DrawList& draw() { return draw_; }
  const DrawList& draw_list() const { return draw_; }
  // What the download's steps work with.
  DownloadScope download_scope(MainApp& m) { return {g, m, platform_, folder_, *this, notices.log_lines}; }
  // What the screens of the main object work with in this frame.
  Ui ui(MainApp& m) {
    Keyboard& k = platform_.keyboard();
    return Ui{g, m, draw_, platform_, platform_.touch(), k, folder_, *this, m.state, k.pressed(Key::escape),
              media_.player_requests()};
  }
  // What the playback controller works with.
  PlaybackScope playback(MainApp& m) { return PlaybackScope{g, m, platform_, folder_}; }

  Globals g;
  StartOp start_op;
  std::optional<MainApp> main;  // Main_app_obj, while the main scene runs
  Scene scene = Scene::splash;
  int frame = 0;
  int app_restarts = 0;
  int scene_restarts = 0;
  StoreNotices notices;  // what the store could not do; log_lines wait for standard error
  bool started() const { return started_; }

 private:
  enum class Request { none, goto_main, restart_main, restart_app };
  void start_application();
  void deliver(const Event& e);
  void run_timers();
  void apply_requests();
  void take_write_failures();
  void show_notices();
  void update_window_title();
  void publish_media();
  void take_imports();

  Platform& platform_;
  DataFolder folder_;
  AppSettings settings_;
  DrawList draw_;
  // Shared with the platform's workers, which may still post after the app is gone.
  std::shared_ptr<Inbox> inbox_;
  Request request_ = Request::none;
  std::vector<std::filesystem::path> imports_;  // files to import, in the order given
  long quiet_since_draw_ = 0;  // quiet frames run since the last frame draw
  bool started_ = false;
  std::string splash_title_;
  MediaBridge media_;
  std::string window_title_ = "murattal";  // as the window was created
};

// The splash object's callbacks.
void start_op_create(App& app);
void waiting_promo(App& app);
void draw_splash(App& app, const std::string& title);

// Main_app_obj's callbacks.
void main_app_create(App& app);
void main_app_update(App& app, MainApp& m);
void main_app_draw(App& app, MainApp& m);
void main_app_timer(App& app, MainApp& m, int timer);

}  // namespace murattal
