// The real platform: an SDL window showing the canvas letterboxed, mouse and
// finger input, text-input keyboard, song playback and the message dialog.
// The window loop drives it: wait_frames(), a quiet frame for each frame slept
// through, then begin_frame(), the app's frame and present(), until false.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/curl_http.h"
#include "platform/net/zip_unpacker.h"
#include "platform/services.h"
#include "platform/sdl/fd_watch.h"
#include "platform/sdl/folder_watch.h"
#include "platform/sdl/input.h"
#include "platform/sdl/message_dialog.h"
#include "platform/sdl/network.h"
#include "platform/sdl/mpris.h"
#include "platform/sdl/playback.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_libs.h"

namespace murattal {

struct SdlOptions {
  std::filesystem::path assets_dir;  // empty: find_assets_dir()
  int window_height = 0;             // 0: 90 % of the display's height
  bool fullscreen = false;
  bool vsync = true;                 // frames are paced to 60 per second either way
  bool audio = true;                 // false: no sound device is opened
  std::string download_server;       // on a loopback address it counts as reachable
  std::filesystem::path data_folder; // watched for song files copied in by hand; empty: none
  HttpOptions http;
};

// The window's renderer: software, drawing into the window's own pixels, unless
// SDL_RENDER_DRIVER names another or it cannot be made. *vsynced: presents wait for
// the display (asked with vsync, on a 60 Hz display).
SDL_Renderer* create_window_renderer(SDL_Window* window, bool vsync, bool* vsynced);

class SdlPlatform : public Platform {
 public:
  // The window, or null with *error saying why (no display: suggests --headless).
  static std::unique_ptr<SdlPlatform> create(OsType os, AdSdk& sdk, Tracking& tracking,
                                             const SdlOptions& options, std::string* error);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Sleeps until the frame `frames` ticks of 1/60 s after the last one, or until
  // an event comes (input, the window's, a worker's wake), whichever is first,
  // but never before the next tick. Returns how many frames are due: the ones
  // slept through, to run as quiet frames, and the one to run now; at least 1 and
  // at most `frames` (frames the window was too late for are dropped, as a busy
  // machine drops them). The events wait for begin_frame().
  long wait_frames(long frames);
  // No sleep outlasts a day, so its deadline stays far from overflowing.
  static constexpr long kMaxSleepFrames = 24L * 3600 * kFrameRate;
  // A frame slept through: no events; the touch stays where it was, with no
  // press, release, key or wheel.
  void begin_quiet_frame();
  // Reads this frame's events. False once the user has closed the window.
  bool begin_frame();
  // The last begin_frame() read at least one event: what it changed is drawn in
  // the next frame too, so that one runs at once.
  bool took_events() const { return took_events_; }
  // True once after the window came back from the background or from losing focus.
  bool take_resume_notice();
  // Draws the list and the message dialog over it, and shows the frame; does
  // nothing when neither changed since the last frame shown and the window needs
  // no repaint (exposed, resized, moved to another display).
  void present(const DrawList& list);
  // Frames drawn and shown so far.
  long presents() const { return presents_; }
  SDL_Window* window() const { return window_; }

  // "role: family (file)" for each font in use, for --version and debugging.
  std::vector<std::string> font_descriptions() const { return renderer_->fonts().describe(); }
  const std::filesystem::path& assets_dir() const { return assets_dir_; }
  // The message dialog over the messages waiting, the one shown first.
  const MessageDialog& message_dialog() const { return dialog_; }

  OsType os() const override { return os_; }
  double now() override;
  std::string time_of_day_text() override;
  bool online() override;
  void set_power_saving(bool on) override;
  void show_message(const std::string& text) override;
  void open_url(const std::string& url) override;
  void set_window_title(const std::string& title) override;
  void raise_window() override;
  void close_window() override { quit_ = true; }
  MediaControls& media_controls() override { return mpris_; }
  std::vector<std::filesystem::path> take_dropped_files() override { return std::exchange(dropped_, {}); }
  const TouchFrame& touch() const override { return input_.touch(); }
  Keyboard& keyboard() override { return input_; }
  Playback& playback() override { return playback_; }
  AdSdk& ad_sdk() override { return sdk_; }
  Tracking& tracking() override { return tracking_; }
  Http& http() override { return http_; }
  Unzipper& unzipper() override { return unzipper_; }
  // Pushes one SDL user event, which wakes wait_frames(), until begin_frame() reads it.
  WakeHook wake_hook() override;
  // Wakes a sleeping window when fd has something to read; begin_frame() then
  // runs on_ready, which reads it (the session bus's connection, for one).
  void watch(int fd, std::function<void()> on_ready) { watch_.add(fd, std::move(on_ready)); }

 private:
  SdlPlatform(OsType os, AdSdk& sdk, Tracking& tracking, const SdlOptions& options);
  bool open_window(const SdlOptions& options, std::string* error);
  void handle(const SDL_Event& e);
  void pointer(Uint32 type, float window_x, float window_y);
  void update_output_size();
  void set_icon();

  SdlLibraries libs_;  // first in, last out
  OsType os_;
  AdSdk& sdk_;
  Tracking& tracking_;
  std::filesystem::path assets_dir_;
  bool video_ = false;
  bool vsync_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  InputState input_;
  MessageDialog dialog_{input_.messages()};
  float pixel_ratio_x_ = 1, pixel_ratio_y_ = 1;  // output pixels per window unit

  bool finger_down_ = false;
  SDL_FingerID finger_ = 0;

  SdlPlayback playback_;

  // The desktop's media controls; off without a session bus.
  std::string mpris_error_;
  Mpris mpris_;

  // Their workers end with the platform.
  CurlHttp http_;
  ZipUnpacker unzipper_{ZipUnpacker::Mode::worker};
  bool server_on_loopback_ = false;

  std::vector<std::filesystem::path> dropped_;  // SDL_DROPFILE's paths, until the app takes them
  bool quit_ = false;
  bool away_ = false;  // minimised, hidden or without focus
  bool resumed_ = false;
  bool online_ = false;
  std::chrono::steady_clock::time_point online_checked_{};
  bool online_known_ = false;
  struct Waker {
    Uint32 type = 0;  // our SDL user event
    std::atomic<bool> pushed{false};
  };
  std::shared_ptr<Waker> waker_ = std::make_shared<Waker>();
  std::vector<SDL_Event> woken_;  // the events that ended the last sleep, for begin_frame()
  // A change of the network sends online() to look again; a change in the data
  // folder only wakes the window, whose rows test their files in every frame.
  NetworkChanges network_changes_;
  std::unique_ptr<FolderWatch> folder_watch_;
  FdWatch watch_{wake_hook()};  // stops before what it watches closes
  bool took_events_ = false;
  Uint64 next_frame_ = 0;  // performance counter value of the next frame's start
  bool redraw_ = true;     // the next present draws the whole frame, changed or not
  long presents_ = 0;      // frames drawn and shown
};

}  // namespace murattal
