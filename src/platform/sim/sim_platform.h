// The deterministic twin of the SDL back end: a virtual clock of 1/60 s per frame,
// scripted touch and keyboard, simulated audio, the recording advertising SDK,
// and recorded dialogs and URLs. Used by tests and by the headless mode; it never
// opens a window, a sound device or a socket.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/recording_ad_sdk.h"
#include "platform/services.h"

namespace murattal {

class SimKeyboard : public Keyboard {
 public:
  bool is_up() const override { return up_; }
  // Like the real keyboard, a freshly raised one has reported no key or character.
  void raise() override {
    if (up_) return;
    up_ = true;
    last_char_ = 0;
    last_key_ = 0;
  }
  void lower() override { up_ = false; }
  std::string& typed_text() override { return text_; }
  char32_t last_char() const override { return last_char_; }
  int last_key() const override { return last_key_; }
  int held_key() const override { return 0; }
  bool key_pressed(int code) const override { return pressed_.count(code) != 0; }
  bool key_released(int code) const override { return released_.count(code) != 0; }

  // Input reported in the coming frame; ignored while the keyboard is down.
  void type(const std::string& text);
  void backspace();
  void key_return();
  void begin_frame();

 private:
  struct Pending {
    enum Kind { typed, backspace, ret } kind;
    std::string text;
  };
  bool up_ = false;
  std::string text_;
  char32_t last_char_ = 0;
  int last_key_ = 0;
  std::set<int> pressed_, released_;
  std::deque<Pending> pending_;
};

// One simulated player behind both audio interfaces: the position advances by one
// frame's time per frame while a track plays and is not paused.
class SimAudio : public StreamAudio, public NativePlayer {
 public:
  // StreamAudio
  int create(const std::string& path) override;
  void release(int snd) override;
  int play(int snd) override;
  void stop_all() override;
  void pause(int snd) override;
  void resume(int snd) override;
  double position(int instance) override;
  void set_position(int instance, double seconds) override;
  double length(int snd) override;
  // NativePlayer
  void play(const std::string& path) override;
  void stop() override;
  void pause() override;
  void resume() override;
  void seek(double seconds) override;
  std::optional<double> is_playing() override;
  std::optional<double> length() override;
  std::optional<double> position() override;

  void advance(double seconds);
  void set_track_length(double seconds);
  void set_track_position(double seconds) { position_ = seconds; }
  void reach_end();

  bool playing() const { return playing_; }
  bool paused() const { return paused_; }
  const std::string& path() const { return path_; }
  double track_position() const { return position_; }
  double track_length() const { return length_; }

 private:
  struct Stream {
    std::string path;
    double length;
  };
  void start(const std::string& path, double length);
  std::vector<Stream> streams_;  // by handle; released ones keep an empty path
  int current_ = -1;             // the stream playing, -1 for the native player
  bool loaded_ = false, playing_ = false, paused_ = false;
  std::string path_;
  double position_ = 0, length_ = 0;
};

class SimPlatform : public Platform {
 public:
  SimPlatform(OsType os, bool online, double start_time);

  OsType os() const override { return os_; }
  double now() override { return start_time_ + elapsed_; }
  std::string time_of_day_text() override;
  bool online() override { return online_; }
  void set_power_saving(bool on) override { power_saving_ = on; }
  void show_message(const std::string& text) override { messages_.push_back(text); }
  void open_url(const std::string& url) override { opened_urls_.push_back(url); }
  const TouchFrame& touch() const override { return touch_; }
  Keyboard& keyboard() override { return keyboard_; }
  StreamAudio& stream_audio() override { return audio_; }
  NativePlayer& native_player() override { return audio_; }
  AdSdk& ad_sdk() override { return sdk_; }
  Tracking& tracking() override { return tracking_; }

  // Frame boundaries: input queued before a frame takes effect in it; the clock
  // and the audio advance by one frame at its end.
  void begin_frame();
  void end_frame();

  // Scripted input, taking effect in the next frame.
  void touch_down(float x, float y);
  void touch_move(float x, float y);
  void touch_up();
  void set_online(bool online) { online_ = online; }
  void advance_clock(double seconds) { elapsed_ += seconds; }

  SimKeyboard& sim_keyboard() { return keyboard_; }
  SimAudio& audio() { return audio_; }
  RecordingAdSdk& sdk() { return sdk_; }
  bool power_saving() const { return power_saving_; }
  const std::vector<std::string>& messages() const { return messages_; }
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }

 private:
  struct TouchEvent {
    enum Kind { down, move, up } kind;
    float x, y;
  };
  OsType os_;
  bool online_;
  double start_time_;
  double elapsed_ = 0;
  bool power_saving_ = true;
  std::vector<std::string> messages_, opened_urls_;
  TouchFrame touch_;
  bool touch_is_down_ = false;
  std::deque<TouchEvent> touch_events_;
  SimKeyboard keyboard_;
  SimAudio audio_;
  RecordingAdSdk sdk_;
  RecordingTracking tracking_{sdk_};
};

}  // namespace murattal
