/*
 * Plays the outside world for a run without window, sound or network, where time moves only when
 * the caller says so. Scripted input is queued and reaches the input state at begin_frame;
 * end_frame then moves the clock and the audio on by one frame. Downloads are recorded, and their
 * outcome is posted to the attached sink by the script's calls unless a real back end does the
 * work. The HTTP and unzip fakes each hold that sink and an optional real back end, and pass calls
 * on to it.
 */
#include "platform/sim/sim_platform.h"

#include <algorithm>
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

int SimAudio::open(const std::string& path) {
  const double length = ogg_vorbis_file_length(path);
  // A failed open also lets go of the track held before, and uses up no number: after tracks 0 and
  // 1 and a failure, the next good file is 2. Speed and volume are left alone, since they hold
  // across tracks.
  if (length <= 0) {  // the file is missing or cannot be decoded
    state_ = State::none;
    path_.clear();
    position_ = length_ = 0;
    return -1;
  }
  state_ = State::ready;
  path_ = path;
  position_ = 0;
  length_ = length;
  return tracks_opened_++;
}

void SimAudio::play() {
  if (state_ == State::none) return;
  // Only an ended track needs the rewind: stop has already set the position to 0, and a paused or
  // freshly opened one goes on from where it stands.
  if (state_ == State::ended) position_ = 0;
  state_ = State::playing;
}

void SimAudio::pause() {
  if (state_ == State::playing) state_ = State::paused;
}

void SimAudio::resume() {
  if (state_ == State::paused) state_ = State::playing;
}

void SimAudio::stop() {
  if (state_ == State::none) return;
  state_ = State::stopped;
  position_ = 0;
}

// A place past the end ends the track with the next frame, as the window's does
// with its next buffer; the length a test or script sets may exceed the file's.
void SimAudio::seek(double seconds) {
  if (state_ == State::none || state_ == State::stopped) return;
  // The finite test comes first because std::max would hand a NaN straight through, and every
  // later position would then be NaN.
  position_ = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
  if (state_ == State::ended) state_ = State::playing;
}

void SimAudio::set_speed(double factor) {
  // An infinite factor gives 1, not the fastest speed; finite ones are clamped, so 3 becomes 2.
  speed_ = std::isfinite(factor) ? std::clamp(factor, kSlowestSpeed, kFastestSpeed) : 1;
}

void SimAudio::set_volume(double gain) { volume_ = std::isfinite(gain) ? std::clamp(gain, 0.0, 1.0) : 1; }

void SimAudio::advance(double seconds) {
  if (state_ != State::playing) return;
  position_ += seconds * speed_;
  // With 10 s of length, a position of 9.99 and speed 2, a frame of 1/60 s reaches about 10.02, so
  // the track ends and is set back to exactly 10. A length set to 0 never ends the track here.
  if (length_ > 0 && position_ >= length_) reach_end();
}

void SimAudio::reach_end() {
  // playing() is true for a paused track too, so a script can end one; a ready, stopped or already
  // ended track is left as it is.
  if (!playing()) return;
  position_ = length_;
  state_ = State::ended;
}

// ---- HTTP and unpacking -------------------------------------------------------

void SimHttp::attach(std::shared_ptr<EventSink> sink) {
  sink_ = std::move(sink);
  if (real_) real_->attach(sink_);
}

void SimHttp::use(Http& real) {
  real_ = &real;
  // attach and use may come in either order: whichever is second hands the sink to the real back
  // end.
  if (sink_) real_->attach(sink_);
}

int SimHttp::download(const HttpRequest& request) {
  // The resume point is read before the real back end starts, as its download may change the
  // partial file and record this depends on.
  const auto point = request.resume ? resume_point(request.dir / request.file, request.url) : std::nullopt;
  const int id = real_ ? real_->download(request) : static_cast<int>(requests_.size()) + 1;
  requests_.push_back({id, request.url, request.dir, request.file, point ? point->from : 0});
  return id;
}

void SimHttp::cancel(int id) {
  for (Request& r : requests_)
    if (r.id == id) r.cancelled = true;
  // Without a real back end only the flag is set; no event is posted until the script sends one.
  if (real_) real_->cancel(id);
}

// The pointer is into requests_, so the next download may invalidate it.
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
  // The finished event is posted before the caller has the identifier, with all counts 0.
  if (sink_) sink_->post_unzip({id, UnzipEvent::kFinished});
  return id;
}

std::optional<std::vector<ArchiveEntry>> SimUnzipper::list(const std::filesystem::path& archive) {
  return real_ ? real_->list(archive) : std::nullopt;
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
  // An event that names no path gets its request's file; one for an unknown id goes out as given.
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
  // The partial file goes only once the copy has succeeded, so a failed finish leaves it for a
  // resume.
  remove_partial(target);
  http_event({id, HttpEvent::kFinished, size, size, r->file, {}});
  return true;
}

bool SimPlatform::http_cut(int id, const std::filesystem::path& source, std::uint64_t bytes) {
  const SimHttp::Request* r = http_.find(id);
  const auto body = r ? read_file_bytes(source) : std::nullopt;
  // The cut must fall strictly inside the body: for a 1000-byte source, 1 to 999 are accepted.
  if (!body || bytes == 0 || bytes >= body->size()) return false;
  const std::filesystem::path target = r->dir / r->file;
  // The server's validator: the same file gives the same one.
  char etag[16];
  std::snprintf(etag, sizeof etag, "\"%08x\"", static_cast<unsigned>(crc32(*body)));
  // Both the partial file and its record are written before the failure is posted, so a resume
  // made in answer to the event can find them.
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
void SimPlatform::drop_file(const std::filesystem::path& path) {
  events_.push_back({.kind = Event::dropped, .text = path.string()});
}

void SimPlatform::press_key(int code) {
  key_down(code);
  // Codes 32 to 126 also type; Backspace (8) and the media and arrow keys (from 0x200001) do not,
  // which also keeps the cast to char in range.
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
        // Remembered because an up event carries no position of its own.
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
      case Event::dropped: dropped_.emplace_back(e.text); break;
    }
  }
  events_.clear();
  // Latching comes after the whole queue is applied, so that the frame sees all of its input.
  input_.latch();
}

void SimPlatform::end_frame() {
  const double frame = 1.0 / kFrameRate;
  elapsed_ += frame;
  audio_.advance(frame);
}

}  // namespace murattal
