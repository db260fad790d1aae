#include "platform/sim/sim_platform.h"

#include <cmath>
#include <ctime>
#include <filesystem>

#include "platform/sim/ogg_length.h"

namespace murattal {

// ---- keyboard -------------------------------------------------------------

namespace {

// Removes the last UTF-8 code point of a text.
void pop_code_point(std::string& s) {
  while (!s.empty()) {
    const auto byte = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((byte & 0xC0) != 0x80) break;  // stop after the lead byte
  }
}

char32_t last_code_point(const std::string& s) {
  std::size_t at = s.size();
  while (at > 0 && (static_cast<unsigned char>(s[at - 1]) & 0xC0) == 0x80) --at;
  if (at == 0) return 0;
  --at;
  const auto lead = static_cast<unsigned char>(s[at]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (std::size_t k = at + 1; k < s.size() && extra-- > 0; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  return cp;
}

constexpr int kKeyBackspace = 8;
constexpr int kKeyReturn = 13;

}  // namespace

void SimKeyboard::type(const std::string& text) { pending_.push_back({Pending::typed, text}); }
void SimKeyboard::backspace() { pending_.push_back({Pending::backspace, {}}); }
void SimKeyboard::key_return() { pending_.push_back({Pending::ret, {}}); }

void SimKeyboard::begin_frame() {
  pressed_.clear();
  released_.clear();
  for (const Pending& p : pending_) {
    if (!up_) continue;
    switch (p.kind) {
      case Pending::typed:
        text_ += p.text;
        if (!p.text.empty()) last_char_ = last_code_point(p.text);
        break;
      case Pending::backspace:
        pop_code_point(text_);
        last_key_ = kKeyBackspace;
        pressed_.insert(kKeyBackspace);
        released_.insert(kKeyBackspace);
        break;
      case Pending::ret:
        last_key_ = kKeyReturn;
        pressed_.insert(kKeyReturn);
        released_.insert(kKeyReturn);
        break;
    }
  }
  pending_.clear();
}

// ---- audio ----------------------------------------------------------------

void SimAudio::start(const std::string& path, double length) {
  loaded_ = true;
  playing_ = length > 0;
  paused_ = false;
  path_ = path;
  position_ = 0;
  length_ = length;
}

int SimAudio::create(const std::string& path) {
  const double length = ogg_vorbis_file_length(path);
  if (length <= 0) return -1;  // the file is missing or cannot be decoded
  streams_.push_back({path, length});
  return static_cast<int>(streams_.size()) - 1;
}

void SimAudio::release(int snd) {
  if (snd >= 0 && snd < static_cast<int>(streams_.size())) streams_[snd].path.clear();
}

int SimAudio::play(int snd) {
  if (snd < 0 || snd >= static_cast<int>(streams_.size()) || streams_[snd].path.empty()) return -1;
  start(streams_[snd].path, streams_[snd].length);
  current_ = snd;
  return snd;
}

void SimAudio::stop_all() { playing_ = paused_ = false; }
void SimAudio::pause(int snd) {
  if (snd >= 0 && playing_) paused_ = true;
}
void SimAudio::resume(int snd) {
  if (snd >= 0) paused_ = false;
}
double SimAudio::position(int instance) { return instance >= 0 ? position_ : 0; }
void SimAudio::set_position(int instance, double seconds) {
  if (instance >= 0) position_ = seconds;
}
double SimAudio::length(int snd) {
  return snd >= 0 && snd < static_cast<int>(streams_.size()) ? streams_[snd].length : 0;
}

void SimAudio::play(const std::string& path) {
  current_ = -1;
  const double length = ogg_vorbis_file_length(path);
  if (length <= 0) {
    loaded_ = playing_ = paused_ = false;
    return;
  }
  start(path, length);
}
void SimAudio::stop() { playing_ = paused_ = false; }
void SimAudio::pause() { paused_ = playing_; }
void SimAudio::resume() { paused_ = false; }
void SimAudio::seek(double seconds) {
  if (loaded_) position_ = seconds;
}
std::optional<double> SimAudio::is_playing() {
  if (!loaded_) return std::nullopt;
  return playing_ && !paused_ ? 1.0 : 0.0;
}
std::optional<double> SimAudio::length() {
  if (!loaded_) return std::nullopt;
  return length_;
}
std::optional<double> SimAudio::position() {
  if (!loaded_) return std::nullopt;
  return position_;
}

void SimAudio::set_track_length(double seconds) {
  length_ = seconds;
  if (current_ >= 0) streams_[current_].length = seconds;
}

void SimAudio::advance(double seconds) {
  if (!playing_ || paused_) return;
  position_ += seconds;
  if (length_ > 0 && position_ >= length_) reach_end();
}

void SimAudio::reach_end() {
  position_ = length_;
  playing_ = paused_ = false;
}

// ---- platform ---------------------------------------------------------------

SimPlatform::SimPlatform(OsType os, bool online, double start_time)
    : os_(os), online_(online), start_time_(start_time) {}

std::string SimPlatform::time_of_day_text() {
  // The virtual clock reads as UTC so that scripts give the same text everywhere.
  const auto t = static_cast<std::time_t>(std::floor(now()));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &tm);
  return text;
}

void SimPlatform::touch_down(float x, float y) { touch_events_.push_back({TouchEvent::down, x, y}); }
void SimPlatform::touch_move(float x, float y) { touch_events_.push_back({TouchEvent::move, x, y}); }
void SimPlatform::touch_up() { touch_events_.push_back({TouchEvent::up, 0, 0}); }

void SimPlatform::begin_frame() {
  touch_.pressed = touch_.released = false;
  for (const TouchEvent& e : touch_events_) {
    switch (e.kind) {
      case TouchEvent::down:
        touch_.pressed = true;
        touch_is_down_ = true;
        touch_.x = e.x;
        touch_.y = touch_.raw_y = e.y;
        break;
      case TouchEvent::move:
        touch_.x = e.x;
        touch_.y = touch_.raw_y = e.y;
        break;
      case TouchEvent::up:
        if (touch_is_down_) touch_.released = true;
        touch_is_down_ = false;
        break;
    }
  }
  touch_events_.clear();
  touch_.held = touch_is_down_ || touch_.pressed;
  keyboard_.begin_frame();
}

void SimPlatform::end_frame() {
  const double frame = 1.0 / kFrameRate;
  elapsed_ += frame;
  audio_.advance(frame);
}

}  // namespace murattal
