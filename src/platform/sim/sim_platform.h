// The deterministic twin of the SDL back end: a virtual clock of 1/60 s per frame,
// scripted touch and keyboard, simulated audio, the recording advertising SDK,
// and recorded dialogs and URLs. Used by tests and by the headless mode; it never
// opens a window, a sound device or a socket.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_state.h"
#include "platform/recording_ad_sdk.h"
#include "platform/services.h"

namespace murattal {

// The simulated playback: the position advances by one frame's time times the
// speed per frame while a track plays and is not paused. It answers as the
// window's does: a stopped track is at 0, one that ended is at its end and a seek
// plays it on, a file that cannot be decoded leaves no track.
class SimAudio : public Playback {
 public:
  int open(const std::string& path) override;
  void play() override;
  void pause() override;
  void resume() override;
  void stop() override;
  void seek(double seconds) override;
  double position() const override { return state_ == State::none ? 0 : position_; }
  double length() const override { return state_ == State::none ? 0 : length_; }
  bool playing() const override { return state_ == State::playing || state_ == State::paused; }
  bool paused() const override { return state_ == State::paused; }
  bool ended() const override { return state_ == State::ended; }
  void set_speed(double factor) override;
  void set_volume(double gain) override;

  // The scripts' and tests' hold on time: a frame passes, the length or the
  // position is set, the track reaches its end.
  void advance(double seconds);
  void set_track_length(double seconds) { length_ = seconds; }
  void set_track_position(double seconds) { position_ = seconds; }
  void reach_end();

  const std::string& path() const { return path_; }
  double track_position() const { return position_; }
  double track_length() const { return length_; }
  double speed() const { return speed_; }
  double volume() const { return volume_; }

 private:
  enum class State { none, ready, playing, paused, stopped, ended };
  State state_ = State::none;
  int tracks_opened_ = 0;
  std::string path_;
  double position_ = 0, length_ = 0;
  double speed_ = 1, volume_ = 1;
};

// The desktop's media controls as a script sees them: what the player last
// published, every jump it reported, and requests the script sends.
class SimMediaControls : public MediaControls {
 public:
  void publish(const MediaStatus& status) override { status_ = status; }
  void seeked(double seconds) override { seeks_.push_back(seconds); }
  std::vector<MediaRequest> take_requests() override { return std::exchange(requests_, {}); }

  void request(MediaRequest r) { requests_.push_back(r); }
  const MediaStatus& status() const { return status_; }
  const std::vector<double>& seeks() const { return seeks_; }

 private:
  MediaStatus status_;
  std::vector<double> seeks_;
  std::vector<MediaRequest> requests_;
};

// Simulated HTTP: every request is recorded and answered only by the test or the
// script (SimPlatform's http_event, http_finish, http_cut), with identifiers 1,
// 2, 3, ... in the order sent. A resumed request records where its partial file
// lets it continue, as the real back end computes it. With a real back end
// attached the requests go to it instead and are still recorded.
class SimHttp : public Http {
 public:
  struct Request {
    int id;
    std::string url;
    std::filesystem::path dir;
    std::string file;
    std::uint64_t from = 0;  // the byte the request asks from: 0 for the whole file
    bool cancelled = false;
  };
  void attach(std::shared_ptr<EventSink> sink) override;
  int download(const HttpRequest& request) override;
  void cancel(int id) override;

  void use(Http& real);
  const std::vector<Request>& requests() const { return requests_; }
  const Request* find(int id) const;
  EventSink* sink() const { return sink_.get(); }

 private:
  std::shared_ptr<EventSink> sink_;
  Http* real_ = nullptr;
  std::vector<Request> requests_;
};

// Unpacking goes to the unzipper attached (the real one: in the call on the
// simulated network, so a run is deterministic, on its worker with the real one);
// without one every archive lists nothing and unpacks to nothing.
class SimUnzipper : public Unzipper {
 public:
  void attach(std::shared_ptr<EventSink> sink) override;
  std::optional<std::vector<ArchiveEntry>> list(const std::filesystem::path& archive) override;
  int unzip(const UnzipRequest& request) override;
  void cancel(int id) override;
  void use(Unzipper& real);

 private:
  std::shared_ptr<EventSink> sink_;
  Unzipper* real_ = nullptr;
  int next_id_ = 0;
};

class SimPlatform : public Platform {
 public:
  SimPlatform(OsType os, bool online, double start_time);

  OsType os() const override { return os_; }
  double now() override { return start_time_ + elapsed_; }
  std::string time_of_day_text() override;
  bool online() override { return online_; }
  void set_power_saving(bool on) override { power_saving_ = on; }
  void set_window_title(const std::string& title) override { window_title_ = title; }
  void raise_window() override { ++window_raised_; }
  void close_window() override { window_closed_ = true; }
  MediaControls& media_controls() override { return media_; }
  std::vector<std::filesystem::path> take_dropped_files() override { return std::exchange(dropped_, {}); }
  void show_message(const std::string& text) override { input_.messages().show(text); }
  void open_url(const std::string& url) override { opened_urls_.push_back(url); }
  const TouchFrame& touch() const override { return input_.touch(); }
  Keyboard& keyboard() override { return input_; }
  Playback& playback() override { return audio_; }
  AdSdk& ad_sdk() override { return sdk_; }
  Tracking& tracking() override { return tracking_; }
  Http& http() override { return http_; }
  Unzipper& unzipper() override { return unzipper_; }

  // Frame boundaries: input queued before a frame takes effect in it; the clock
  // and the audio advance by one frame at its end.
  void begin_frame();
  void end_frame();

  // Scripted input, taking effect in the next frame in the order given, as the
  // window's events do. The raw device y of a touch is its canvas y.
  void touch_down(float x, float y);
  void touch_move(float x, float y);
  void touch_up();  // where the pointer last was
  void wheel(float dy);  // canvas units, positive moves the list down
  void type(const std::string& text);
  void key_down(int code, bool repeat = false);
  void key_up(int code);
  // A key pressed and released; a printable key (Space, `]`, `t`) also types its
  // character, as a desktop keyboard does (the text is dropped while the keyboard is down).
  void press_key(int code);
  // The user's OK on the message dialog: closes the message on screen.
  void message_ok();
  // A file dropped on the window.
  void drop_file(const std::filesystem::path& path);
  void set_online(bool online) { online_ = online; }
  void advance_clock(double seconds) { elapsed_ += seconds; }
  // Real back ends behind the simulated ones; they must outlive the platform's use.
  void use_http(Http& real) { http_.use(real); }
  void use_unzipper(Unzipper& real) { unzipper_.use(real); }
  // An event of request id, delivered before the next frame's update.
  void http_event(HttpEvent e);
  // Copies the host file source to request id's file and reports it finished with
  // that size; false when there is no such request or the copy fails.
  bool http_finish(int id, const std::filesystem::path& source);
  // The body of request id breaks off after the first `bytes` bytes of the host
  // file source: they become its partial file, with a resume record, and a failed
  // event with reason cut follows. False when there is no such request, the copy
  // fails, or bytes is not inside the file.
  bool http_cut(int id, const std::filesystem::path& source, std::uint64_t bytes);

  const SimHttp& sim_http() const { return http_; }
  SimAudio& audio() { return audio_; }
  RecordingAdSdk& sdk() { return sdk_; }
  bool power_saving() const { return power_saving_; }
  const std::string& window_title() const { return window_title_; }
  int window_raised() const { return window_raised_; }
  bool window_closed() const { return window_closed_; }
  SimMediaControls& media() { return media_; }
  const SimMediaControls& media() const { return media_; }
  // Every message shown, and the one on screen (null when none).
  const std::vector<std::string>& messages() const { return input_.messages().shown(); }
  const std::string* message_open() const { return input_.messages().on_screen(); }
  std::vector<std::string> messages_waiting() const;
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }

 private:
  struct Event {
    enum Kind { down, move, up, wheel, typed, key_down, key_up, message_ok, dropped } kind;
    float x = 0, y = 0;
    std::string text{};
    int code = 0;
    bool repeat = false;
  };
  OsType os_;
  bool online_;
  double start_time_;
  double elapsed_ = 0;
  bool power_saving_ = true;
  std::string window_title_ = "murattal";
  int window_raised_ = 0;
  bool window_closed_ = false;
  SimMediaControls media_;
  std::vector<std::string> opened_urls_;
  std::deque<Event> events_;
  std::vector<std::filesystem::path> dropped_;  // this frame's drops, until the app takes them
  float pointer_x_ = -1, pointer_y_ = -1;
  InputState input_;
  SimAudio audio_;
  RecordingAdSdk sdk_;
  RecordingTracking tracking_{sdk_};
  SimHttp http_;
  SimUnzipper unzipper_;
};

}  // namespace murattal
