// The only door from the system's logic to the outside world. The SDL back end
// (platform/sdl, with platform/net) and the simulated twin (platform/sim)
// implement these; the logic never includes SDL, curl or libzip. All calls happen
// on the frame thread; background work reports through an EventSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media_controls.h"
#include "platform/types.h"

namespace murattal {

// Key codes as the keyboard reports them: characters by their code point, and
// the media keys above every character.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyLineFeed = 10;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyMediaPlay = 0x200001;  // play/pause
inline constexpr int kKeyMediaNext = 0x200002;
inline constexpr int kKeyMediaPrev = 0x200003;
inline constexpr int kKeyLeft = 0x200004;  // the arrow keys
inline constexpr int kKeyRight = 0x200005;

// The desktop keys a screen may act on, each seen in the frame in which it went down.
// The player's listening keys: `]` faster, `[` slower, `t` the sleep timer, `c`
// continuous play, Left and Right a seek back and on.
enum class Key { escape, space, media_play, media_next, media_prev, speed_up, speed_down, sleep, continuous, left, right };
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::right) + 1;

// The on-screen keyboard: raised by the search, lowered by controls that leave a screen.
// Its characters and key reports arrive only while it is up.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool is_up() const = 0;
  virtual void raise() = 0;  // default layout and Return key, no capitals, no prediction
  virtual void lower() = 0;
  virtual std::string& typed_text() = 0;  // the buffer the keyboard types into
  // The last character and key the keyboard reported; they stay until another arrives.
  virtual char32_t last_char() const = 0;
  virtual int last_key() const = 0;
  virtual int held_key() const = 0;            // key code held now, 0 for none
  virtual bool key_pressed(int code) const = 0;   // in this frame
  virtual bool key_released(int code) const = 0;  // in this frame
  virtual bool char_typed(char32_t c) const = 0;  // in this frame
  // A desktop key went down in this frame, whether or not the keyboard is up;
  // Space and the listening keys count only while it is down (while it is up
  // they type).
  virtual bool pressed(Key k) const = 0;
};

// The pace playback can take, as a factor of the recording's own.
inline constexpr double kSlowestSpeed = 0.5, kFastestSpeed = 2;

// Song playback, one track at a time, streamed from its file as it plays; a
// chained file (recordings joined end to end) is one track. Times are seconds of
// the recording's own time, whatever the speed. Holding no track, every question
// answers 0 or false and every action does nothing.
class Playback {
 public:
  virtual ~Playback() = default;
  // Loads the file in place of any track held (playing, paused or ended), at its
  // start and not yet playing. Gives the track's number (0, 1, 2, ... in the order
  // opened), or -1 when the file cannot be decoded, and then holds no track.
  virtual int open(const std::string& path) = 0;
  // Plays from its place a track just opened, stopped or paused; one that ended, from its start.
  virtual void play() = 0;
  virtual void pause() = 0;   // a playing track holds its place
  virtual void resume() = 0;  // a paused track plays on
  // Silence, back at the start; the length stays known, and only play moves it on.
  virtual void stop() = 0;
  // To `seconds` within [0, length]; a track that ended plays on from there. Nothing while stopped.
  virtual void seek(double seconds) = 0;
  virtual double position() const = 0;  // 0 while stopped, the length once ended
  virtual double length() const = 0;
  virtual bool playing() const = 0;  // started, and neither stopped nor ended (paused or not)
  virtual bool paused() const = 0;
  virtual bool ended() const = 0;    // played to its end
  // The pace, kSlowestSpeed to kFastestSpeed with the pitch kept, and the volume,
  // 0 to 1; both hold for every track until changed.
  virtual void set_speed(double factor) = 0;
  virtual void set_volume(double gain) = 0;
};

// The advertising SDK with its consent flow. Reports come back as engine events.
class AdSdk {
 public:
  virtual ~AdSdk() = default;
  virtual void init() = 0;
  virtual void set_child_directed(int value) = 0;
  virtual void set_under_age(int value) = 0;
  virtual void set_max_rating(int rating) = 0;
  virtual void consent_update(int mode) = 0;
  virtual int consent_status() = 0;
  virtual void consent_form_load() = 0;
  virtual bool consent_form_available() = 0;
  virtual void consent_form_show() = 0;
  virtual void non_personalised() = 0;
  virtual void banner_create(int size, bool bottom) = 0;
  virtual void banner_show() = 0;
  virtual void banner_hide() = 0;
  virtual std::optional<double> banner_height() = 0;
  virtual void interstitial_load() = 0;
  virtual bool interstitial_loaded() = 0;
  virtual void interstitial_show() = 0;
  virtual void openad_load(int orientation) = 0;
  virtual bool openad_loaded() = 0;
  virtual void openad_show() = 0;
  virtual bool ad_showing() = 0;
};

// The iOS tracking-authorization extension.
class Tracking {
 public:
  virtual ~Tracking() = default;
  virtual int available() = 0;
  virtual int status() = 0;
  virtual void request() = 0;
};

// Why a request failed. The reason decides what the download does next: a cut
// body is asked again, anything else ends the download with its message.
struct HttpFailure {
  enum class Reason {
    none,
    http_status,  // the server answered with an error: `code` is its status
    transfer,     // no usable answer (refused, unreachable, bad redirect): `code` is curl's error
    cut,          // the body broke off in the middle: `code` is curl's error; the partial file stays
    too_short,    // the whole body is shorter than the request's least size
    too_large,    // the body ran past the request's bound
    file,         // the partial file could not be opened or written
    cancelled,
  };
  Reason reason = Reason::none;
  int code = 0;
  std::string text;  // what went wrong, plain English, for a log line
};

// What an HTTP download reports, as often as once per frame while it runs.
struct HttpEvent {
  static constexpr int kFinished = 0, kInProgress = 1, kFailed = -1;
  int id = 0;                   // the request's identifier
  int status = kInProgress;
  std::optional<double> done;   // bytes of the file so far (a resumed part included), when known
  std::optional<double> total;  // bytes of the whole file, when the server said
  std::string path;             // the request's file, as it was asked for
  HttpFailure failure;          // why it failed (status kFailed only)
};

// A download of url into dir/file. The body is written to the partial file
// "<file>.part", with a resume record "<file>.resume" beside it, and renamed to
// file once whole.
struct HttpRequest {
  std::string url;
  std::filesystem::path dir;
  std::string file;
  bool resume = false;          // continue the partial file left by an earlier request, when its record allows
  std::uint64_t min_bytes = 0;  // a whole file shorter than this fails (too_short) and is removed
  std::uint64_t max_bytes = 0;  // a body that runs past this fails (too_large) and is removed; 0 for no bound
};

// The unpacking of an archive: its progress, then once its end with what it did.
struct UnzipEvent {
  static constexpr int kFinished = 0, kInProgress = 1;
  int id = 0;
  int status = kFinished;
  double written = 0, total = 0;  // bytes of the wanted files written so far, and in all
  int extracted = 0;              // files written whole at their own names
  int failed = 0;                 // wanted files that could not be read, checked or written
  int refused = 0;                // entries with unsafe names or types, never written
  int skipped = 0;                // safe entries that are not wanted: folders, other files
};

// An unpacking: the wanted files of the archive, written into dir.
struct UnzipRequest {
  std::filesystem::path archive, dir;
  std::string folder;               // entries outside dir/folder are refused ("" for none)
  std::vector<std::string> files;   // the only files written, relative to dir; empty for every safe file
  std::uint64_t max_bytes = 0;      // the most bytes written in all; 0 for no bound
  bool keep_archive = false;        // the archive is the user's own file: never removed
};

// Wakes the window's frame thread, asleep until its picture can next change, once
// a worker has handed over something the frame thread should see (an event in the
// inbox, a failed write, a change of the network or of the data folder, the end of
// a track). Any thread may call it, as often as it likes: calls that come before
// the frame thread wakes merge into one wake. Empty in the simulated twin, which
// runs every frame.
using WakeHook = std::function<void()>;

// Where background work delivers its reports: the engine's inbox, drained once
// per frame on the frame thread. Safe to call from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void post_http(HttpEvent e) = 0;
  virtual void post_unzip(UnzipEvent e) = 0;
};

// HTTP downloads to a file, in the background.
class Http {
 public:
  virtual ~Http() = default;
  // Where the events of later requests go; kept alive by the requests that use it.
  virtual void attach(std::shared_ptr<EventSink> sink) = 0;
  // Starts the request and returns its identifier (1, 2, 3, ... in the order
  // sent). The file appears whole, under its name, only once the transfer has
  // ended well; then a finished event follows, else a failed one.
  virtual int download(const HttpRequest& request) = 0;
  // Stops a request; its partial file and record stay for a later resume. Its
  // last event is a failure with reason cancelled. An unknown or ended id is no error.
  virtual void cancel(int id) = 0;
};

// Unpacking a zip archive into a folder, in the background. The unpacker owns
// the archive's end: once an unpacking has run to its end (well or not) it
// removes the archive, unless the request keeps it; a cancelled one leaves it.
class Unzipper {
 public:
  virtual ~Unzipper() = default;
  virtual void attach(std::shared_ptr<EventSink> sink) = 0;
  // The entries the archive's directory declares, read in the call without
  // unpacking anything; nullopt for anything but a regular file holding a
  // readable zip archive. Never waits on a pipe or a device. An unzipper that
  // reads no archives lists none.
  virtual std::optional<std::vector<ArchiveEntry>> list(const std::filesystem::path&) { return std::nullopt; }
  // Starts the unpacking and returns its identifier; progress events and then a
  // finished one follow.
  virtual int unzip(const UnzipRequest& request) = 0;
  // Stops an unpacking: once this returns no further file of it is put in place.
  // Files already written whole stay, its temporary files go, the archive stays.
  virtual void cancel(int id) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual OsType os() const = 0;
  virtual double now() = 0;  // seconds since the Unix epoch
  virtual std::string time_of_day_text() = 0;
  virtual bool online() = 0;
  virtual void set_power_saving(bool on) = 0;
  virtual void show_message(const std::string& text) = 0;  // non-blocking dialog
  virtual void open_url(const std::string& url) = 0;
  // The window's title as the desktop shows it: plain UTF-8 in logical order.
  virtual void set_window_title(const std::string& title) = 0;
  // Brings the window to the front; closes the app as the window's close does.
  virtual void raise_window() = 0;
  virtual void close_window() = 0;
  virtual MediaControls& media_controls() = 0;
  // The files dropped on the window since the last call, in the order dropped.
  virtual std::vector<std::filesystem::path> take_dropped_files() = 0;
  virtual const TouchFrame& touch() const = 0;
  virtual Keyboard& keyboard() = 0;
  virtual Playback& playback() = 0;
  virtual AdSdk& ad_sdk() = 0;
  virtual Tracking& tracking() = 0;
  virtual Http& http() = 0;
  virtual Unzipper& unzipper() = 0;
  // The hook workers call after posting to the engine: asked for on the frame
  // thread, called from any.
  virtual WakeHook wake_hook() { return {}; }
};

}  // namespace murattal
