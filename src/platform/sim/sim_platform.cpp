#include "platform/sim/sim_platform.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/ogg_decoder.h"
#include "store/archive.h"
#include "store/resume_record.h"
#include "store/safe_write.h"

namespace murattal {

namespace {

// curl's code for a body that ended before its length: what a cut looks like.
constexpr int kCurlPartialFile = 18;

}  // namespace

// ---- audio ----------------------------------------------------------------

void SimAudio::start(const std::string& path, double length) {
  loaded_ = true;
  playing_ = length > 0;
  paused_ = false;
  ended_ = false;
  path_ = path;
  position_ = 0;
  length_ = length;
}

void SimAudio::halt() {
  playing_ = paused_ = ended_ = false;
  position_ = 0;
}

// A seek on a track that played to its end starts it again there, as the window does.
void SimAudio::seek_to(double seconds) {
  position_ = seconds < 0 ? 0 : seconds;
  if (ended_) {
    ended_ = false;
    playing_ = true;
  }
}

int SimAudio::create(const std::string& path) {
  const double length = ogg_vorbis_file_length(path);
  if (length <= 0) return -1;  // the file is missing or cannot be decoded
  streams_.push_back({path, length});
  return static_cast<int>(streams_.size()) - 1;
}

void SimAudio::release(int snd) {
  if (snd < 0 || snd >= static_cast<int>(streams_.size()) || streams_[snd].path.empty()) return;
  if (snd == current_ && instance_ >= 0) stop_all();
  streams_[snd].path.clear();
}

int SimAudio::play(int snd) {
  if (snd < 0 || snd >= static_cast<int>(streams_.size()) || streams_[snd].path.empty()) return -1;
  start(streams_[snd].path, streams_[snd].length);
  current_ = snd;
  instance_ = next_instance_++;
  return instance_;
}

void SimAudio::stop_all() {
  halt();
  instance_ = -1;
}
void SimAudio::pause(int snd) {
  if (snd >= 0 && snd == current_ && instance_ >= 0 && playing_) paused_ = true;
}
void SimAudio::resume(int snd) {
  if (snd >= 0 && snd == current_ && instance_ >= 0) paused_ = false;
}
double SimAudio::position(int instance) { return live(instance) ? position_ : 0; }
void SimAudio::set_position(int instance, double seconds) {
  if (live(instance)) seek_to(seconds);
}
double SimAudio::length(int snd) {
  const bool open = snd >= 0 && snd < static_cast<int>(streams_.size()) && !streams_[snd].path.empty();
  return open ? streams_[snd].length : 0;
}

void SimAudio::play(const std::string& path) {
  current_ = -1;
  instance_ = -1;
  const double length = ogg_vorbis_file_length(path);
  if (length <= 0) {
    loaded_ = playing_ = paused_ = ended_ = false;
    return;
  }
  start(path, length);
}
void SimAudio::stop() {
  if (loaded_) halt();
}
void SimAudio::pause() { paused_ = playing_; }
void SimAudio::resume() { paused_ = false; }
void SimAudio::seek(double seconds) {
  if (loaded_ && (playing_ || ended_)) seek_to(seconds);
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
  if (!playing_) return;
  position_ = length_;
  playing_ = paused_ = false;
  ended_ = true;
}

// ---- HTTP and unpacking -------------------------------------------------------

void SimHttp::attach(std::shared_ptr<EventSink> sink) {
  sink_ = std::move(sink);
  if (real_) real_->attach(sink_);
}

void SimHttp::use(Http& real) {
  real_ = &real;
  if (sink_) real_->attach(sink_);
}

int SimHttp::download(const HttpRequest& request) {
  const auto point = request.resume ? resume_point(request.dir / request.file, request.url) : std::nullopt;
  const int id = real_ ? real_->download(request) : static_cast<int>(requests_.size()) + 1;
  requests_.push_back({id, request.url, request.dir, request.file, point ? point->from : 0});
  return id;
}

void SimHttp::cancel(int id) {
  for (Request& r : requests_)
    if (r.id == id) r.cancelled = true;
  if (real_) real_->cancel(id);
}

const SimHttp::Request* SimHttp::find(int id) const {
  for (const Request& r : requests_)
    if (r.id == id) return &r;
  return nullptr;
}

void SimUnzipper::attach(std::shared_ptr<EventSink> sink) {
  sink_ = std::move(sink);
  if (real_) real_->attach(sink_);
}

void SimUnzipper::use(Unzipper& real) {
  real_ = &real;
  if (sink_) real_->attach(sink_);
}

int SimUnzipper::unzip(const UnzipRequest& request) {
  if (real_) return real_->unzip(request);
  const int id = ++next_id_;
  if (sink_) sink_->post_unzip({id, UnzipEvent::kFinished});
  return id;
}

void SimUnzipper::cancel(int id) {
  if (real_) real_->cancel(id);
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
  std::strftime(text, sizeof text, "%H:%M", &tm);
  return text;
}

void SimPlatform::http_event(HttpEvent e) {
  if (const SimHttp::Request* r = http_.find(e.id); r && e.path.empty()) e.path = r->file;
  if (EventSink* sink = http_.sink()) sink->post_http(std::move(e));
}

bool SimPlatform::http_finish(int id, const std::filesystem::path& source) {
  const SimHttp::Request* r = http_.find(id);
  if (r == nullptr) return false;
  std::error_code ec;
  const std::filesystem::path target = r->dir / r->file;
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  const auto size = static_cast<double>(std::filesystem::file_size(target, ec));
  if (ec) return false;
  remove_partial(target);
  http_event({id, HttpEvent::kFinished, size, size, r->file, {}});
  return true;
}

bool SimPlatform::http_cut(int id, const std::filesystem::path& source, std::uint64_t bytes) {
  const SimHttp::Request* r = http_.find(id);
  const auto body = r ? read_file_bytes(source) : std::nullopt;
  if (!body || bytes == 0 || bytes >= body->size()) return false;
  const std::filesystem::path target = r->dir / r->file;
  // The server's validator: the same file gives the same one.
  char etag[16];
  std::snprintf(etag, sizeof etag, "\"%08x\"", static_cast<unsigned>(crc32(*body)));
  if (!safe_write(partial_path(target), std::string_view(*body).substr(0, bytes)) ||
      !save_record(target, {r->url, etag, "", body->size()}))
    return false;
  http_event({id, HttpEvent::kFailed, static_cast<double>(bytes), static_cast<double>(body->size()), r->file,
              {HttpFailure::Reason::cut, kCurlPartialFile, "transfer closed with outstanding read data remaining"}});
  return true;
}

void SimPlatform::touch_down(float x, float y) { events_.push_back({.kind = Event::down, .x = x, .y = y}); }
void SimPlatform::touch_move(float x, float y) { events_.push_back({.kind = Event::move, .x = x, .y = y}); }
void SimPlatform::touch_up() { events_.push_back({.kind = Event::up}); }
void SimPlatform::wheel(float dy) { events_.push_back({.kind = Event::wheel, .y = dy}); }
void SimPlatform::type(const std::string& text) { events_.push_back({.kind = Event::typed, .text = text}); }
void SimPlatform::key_down(int code, bool repeat) {
  events_.push_back({.kind = Event::key_down, .code = code, .repeat = repeat});
}
void SimPlatform::key_up(int code) { events_.push_back({.kind = Event::key_up, .code = code}); }
void SimPlatform::message_ok() { events_.push_back({.kind = Event::message_ok}); }

void SimPlatform::press_key(int code) {
  key_down(code);
  if (code >= kKeySpace && code < 0x7f) type(std::string(1, static_cast<char>(code)));
  key_up(code);
}

std::vector<std::string> SimPlatform::messages_waiting() const {
  const auto& waiting = input_.messages().waiting();
  return {waiting.begin(), waiting.end()};
}

void SimPlatform::begin_frame() {
  input_.begin_frame();
  for (const Event& e : events_) {
    switch (e.kind) {
      case Event::down:
      case Event::move:
        pointer_x_ = e.x;
        pointer_y_ = e.y;
        if (e.kind == Event::down) {
          input_.pointer_down(e.x, e.y, e.y);
        } else {
          input_.pointer_move(e.x, e.y, e.y);
        }
        break;
      case Event::up: input_.pointer_up(pointer_x_, pointer_y_, pointer_y_); break;
      case Event::wheel: input_.wheel(e.y); break;
      case Event::typed: input_.text(e.text); break;
      case Event::key_down: input_.key_down(e.code, e.repeat); break;
      case Event::key_up: input_.key_up(e.code); break;
      case Event::message_ok: input_.messages().dismiss(); break;
    }
  }
  events_.clear();
  input_.latch();
}

void SimPlatform::end_frame() {
  const double frame = 1.0 / kFrameRate;
  elapsed_ += frame;
  audio_.advance(frame);
}

}  // namespace murattal
