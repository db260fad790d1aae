// The headless script's command table and the session it runs on. Each handler
// reads its words strictly and drives the simulated platform or the app; none
// touches a file outside the working directory but those the script names:
// screenshot's, http-finish's SOURCE and drop's PATH, which is only read.
#include "app/headless_commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>
#include <utility>

#include "app/dump.h"

namespace murattal {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Touch coordinates: the canvas and well beyond it.
constexpr double kFarCoordinate = 1e5;
// Seconds of simulated audio or clock movement.
constexpr double kLongestAudio = 1e7;
constexpr double kLongestClockStep = 1e10;

float coordinate(const std::string& word) {
  return static_cast<float>(script_number(word, -kFarCoordinate, kFarCoordinate));
}
double audio_seconds(const std::string& word) { return script_number(word, 0, kLongestAudio); }
// The cap of 1,000,000,000 lies below 2,147,483,647, the largest 32-bit int, which is what lets
// the cast keep the value.
int request_id(std::string_view word) { return static_cast<int>(parse_count(word, 1'000'000'000)); }

// A host file named by a script: relative to the script's folder unless absolute.
fs::path host_file(const ScriptSession& s, const std::string& word) {
  const fs::path source = word;
  // For a script named without a folder script_dir is empty, and the joined path is then the word
  // itself, taken from the process's current directory.
  return source.is_absolute() ? source : s.script_dir / source;
}

std::optional<double> size_word(std::string_view word) {
  // Tested before the number is read, since a lone "-" is no number. nullopt means that the event
  // carries no size, which differs from a size of 0.
  if (word == "-") return std::nullopt;
  return script_number(word);
}

// The key names of the `key` command and their key codes.
constexpr std::pair<std::string_view, int> kScriptKeys[] = {
    {"escape", kKeyEscape},         {"space", kKeySpace},          {"media-play", kKeyMediaPlay},
    {"media-next", kKeyMediaNext},  {"media-prev", kKeyMediaPrev}, {"return", kKeyReturn},
    {"backspace", kKeyBackspace},   {"speed-up", ']'},             {"speed-down", '['},
    {"sleep", 't'},                 {"continuous", 'c'},           {"left", kKeyLeft},
    {"right", kKeyRight},
};

void press_named_key(ScriptSession& s, const ScriptLine& l) {
  // The size test sits inside the search, so `key` alone, an unknown name and a known name with
  // extra words all end in the same error below.
  for (const auto& [name, code] : kScriptKeys)
    if (l.size() == 2 && l[1] == name) return s.sim.press_key(code);
  // The list in the error comes from the table and follows a new row by itself; the help text in
  // kCommands is written by hand and has to be changed along with it.
  std::string names;
  for (const auto& [name, code] : kScriptKeys) names += (names.empty() ? "" : ", ") + std::string(name);
  throw ScriptError{"key takes one of: " + names};
}

// The desktop's media requests by their script names, with how many numbers follow.
struct MediaWord {
  std::string_view name;
  MediaAction action;
  // Counts the words after the action, so a whole line has 2 + numbers words: `media set-position
  // 3 12.5` has four.
  std::size_t numbers;
};
constexpr MediaWord kMediaWords[] = {
    {"play", MediaAction::play, 0},       {"pause", MediaAction::pause, 0},
    {"play-pause", MediaAction::play_pause, 0}, {"stop", MediaAction::stop, 0},
    {"next", MediaAction::next, 0},       {"previous", MediaAction::previous, 0},
    {"seek", MediaAction::seek_by, 1},    {"set-position", MediaAction::set_position, 2},
    {"rate", MediaAction::set_rate, 1},   {"loop", MediaAction::set_loop, 1},
    {"raise", MediaAction::raise, 0},     {"quit", MediaAction::quit, 0},
};

void media_request(ScriptSession& s, const ScriptLine& l) {
  for (const MediaWord& w : kMediaWords) {
    // The size is tested before l[1] is read; a bare `media` skips every row and ends in the list
    // of names below.
    if (l.size() < 2 || l[1] != w.name) continue;
    if (l.size() != 2 + w.numbers) throw ScriptError{"media " + l[1] + " takes " + std::to_string(w.numbers) + " numbers"};
    MediaRequest r{w.action};
    // The one action with two numbers. Its first is the song, whose bounds keep the cast to int in
    // range; the second is the position in seconds. The actions with one number, `loop` included,
    // carry it in value.
    if (w.action == MediaAction::set_position) {
      r.song = static_cast<int>(script_number(l[2], -1, 1e6));
      r.value = script_number(l[3]);
    } else if (w.numbers == 1) {
      r.value = script_number(l[2]);
    }
    return s.sim.media().request(r);
  }
  std::string names;
  for (const MediaWord& w : kMediaWords) names += (names.empty() ? "" : ", ") + std::string(w.name);
  throw ScriptError{"media takes one of: " + names};
}

// The answers `sdk-set` may change.
struct SdkAnswer {
  std::string_view name;
  // Exactly one of the two member pointers is set in each row: sdk_set tests whole and takes
  // fractional when it is null, so a row with neither would write through a null pointer.
  int AdAnswers::*whole;          // a whole number
  double AdAnswers::*fractional;  // any number
};
constexpr SdkAnswer kSdkAnswers[] = {
    {"consent_status", &AdAnswers::consent_status, nullptr},
    {"form_available", &AdAnswers::form_available, nullptr},
    {"interstitial_loaded", &AdAnswers::interstitial_loaded, nullptr},
    {"openad_loaded", &AdAnswers::openad_loaded, nullptr},
    {"banner_height", nullptr, &AdAnswers::banner_height},
    {"ad_showing", &AdAnswers::ad_showing, nullptr},
    {"tracking_available", &AdAnswers::tracking_available, nullptr},
    {"tracking_status", &AdAnswers::tracking_status, nullptr},
};

void sdk_set(ScriptSession& s, const std::string& name, double value) {
  const auto answer = std::ranges::find(kSdkAnswers, name, &SdkAnswer::name);
  const bool known = answer != std::end(kSdkAnswers);
  // The test of known comes first because an unknown name leaves answer at the end of the table,
  // where it must not be read. An unknown name with a fraction gets this error, not the next:
  // `sdk-set foo 1.5` is "not a whole number", `sdk-set foo 1` is "unknown sdk answer".
  if ((!known || answer->whole) && value != std::floor(value))
    throw ScriptError{"not a whole number: " + plain_number(value)};
  if (!known) throw ScriptError{"unknown sdk answer: " + name};
  AdAnswers& a = s.sim.sdk().answers;
  // The arrow binds tighter than .*, so this reads the member pointer from the row and applies it
  // to a. The `sdk-set` command bounds value to a million either way, which keeps the cast in
  // range.
  if (answer->whole) a.*answer->whole = static_cast<int>(value);
  else a.*answer->fractional = value;
}

void file_put(ScriptSession& s, const std::string& relative, std::uint64_t bytes) {
  // Comes before anything is created, so a path leading out of the working directory leaves no
  // folder behind.
  const fs::path file = inside_folder(s.workdir, relative);
  std::error_code ec;
  // The error is not looked at here: if the folder is missing, opening the file fails and reports
  // it.
  fs::create_directories(file.parent_path(), ec);
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) throw ScriptError{"cannot create " + relative};
  // One block of 64 KiB, made on the first call and reused, so a large file needs no buffer of its
  // own size. 150,000 bytes are written as 65,536, 65,536 and 18,928.
  static const std::string zeros(std::size_t{1} << 16, '\0');
  for (std::uint64_t left = bytes; left > 0 && f;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    f.write(zeros.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  // Closing writes out what the stream still buffers, so a full disk may show only now; the test
  // has to follow it.
  f.close();
  if (!f) throw ScriptError{"cannot write " + relative};
}

// The dump value at `path` and whether it matches; its text for a failure.
std::pair<bool, std::string> check(ScriptSession& s, const std::string& path, const json& expected) {
  // The dump is built anew for each check, and actual points into it, so the value is turned into
  // text before returning. A path that is not there never matches, not even an expected null.
  const json dump = dump_app(s.app, s.sim);
  const json* actual = find_path(dump, path);
  return {actual != nullptr && json_matches(*actual, expected), actual ? to_text(*actual) : "absent"};
}

void expect(ScriptSession& s, const ScriptLine& l) {
  // Three words at least: the command, the path and the start of the value. The command is
  // Words::text and run does not count its words, so the handler must.
  if (l.size() < 3) throw ScriptError{"expect needs a path and a value"};
  // Takes everything after the path, so a JSON value may hold spaces.
  const json expected = parse_value(l.after(1));
  if (const auto [ok, actual] = check(s, l[1], expected); !ok)
    throw ExpectFailed{"line " + std::to_string(l.number()) + ": " + l[1] + " is " + actual + ", expected " +
                       to_text(expected)};
}

void wait(ScriptSession& s, const ScriptLine& l) {
  if (l.size() < 4) throw ScriptError{"wait takes a path, a JSON value and seconds"};
  // The value lies between the path and the last word: in `wait main.state [1, 2] 5` the path is
  // main.state, the value [1, 2] and the limit 5 seconds.
  const json expected = parse_value(l.between(1));
  const std::string& seconds = l[l.size() - 1];
  // The steady clock keeps the limit in real time whatever happens to the system's clock; the
  // simulated clock plays no part in it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(script_number(seconds));
  for (;;) {
    // Checking comes before the time limit and before any frame: a value that already matches
    // costs no frame, and a limit of 0 seconds still gets one check.
    const auto [ok, actual] = check(s, l[1], expected);
    if (ok) return;
    if (std::chrono::steady_clock::now() >= until)
      throw ExpectFailed{"line " + std::to_string(l.number()) + ": " + l[1] + " is " + actual + " after " +
                         seconds + " s, expected " + to_text(expected)};
    // These frames count towards the script's total, so a bounded run can end in a script error
    // before the time is up.
    s.frames(1);
    // Real workers get the processor between frames.
    if (s.real_net) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

using Line = const ScriptLine&;

// Each row holds the name, the argument names, how the words are treated, the help text and the
// handler. For Words::counted the argument names are also the rule, since arity counts them;
// Words::checked leaves the count to the handler, and Words::text gives it the rest of the line
// with any " #" in it. An empty help text means that a row above describes the command too, as
// `down` does for `move` and `up`, so such rows belong together.
constexpr ScriptCommand kCommands[] = {
    {"frames", "N", Words::counted, "run N frames",
     [](ScriptSession& s, Line l) {
       // A negative limit becomes 0 first; cast as it is, -1 would turn into the largest 64-bit
       // number and bound nothing.
       s.frames(parse_count(l[1], static_cast<std::uint64_t>(std::max(0L, s.limits.frames_per_command))));
     }},
    {"tap", "X Y", Words::counted,
     "runs two frames: the touch goes down at canvas (X, Y) in the first and is released there in the second",
     [](ScriptSession& s, Line l) {
       // Touch calls take effect in the next frame, so the frame between them is the one in which
       // the app sees the touch held. A tap uses up two frames of the script's total.
       s.sim.touch_down(coordinate(l[1]), coordinate(l[2]));
       s.frames(1);
       s.sim.touch_up();
       s.frames(1);
     }},
    {"down", "X Y", Words::counted,
     "the primary touch goes down, moves, is released, taking effect in the next frame (raw device y = "
     "canvas y)",
     [](ScriptSession& s, Line l) { s.sim.touch_down(coordinate(l[1]), coordinate(l[2])); }},
    {"move", "X Y", Words::counted, "",
     [](ScriptSession& s, Line l) { s.sim.touch_move(coordinate(l[1]), coordinate(l[2])); }},
    {"up", "", Words::counted, "", [](ScriptSession& s, Line) { s.sim.touch_up(); }},
    {"wheel", "DY", Words::counted,
     "the mouse wheel: the list moves by DY canvas units in the next frame (positive moves it down, towards "
     "its top), as a drag of that length would, under the same bounds, springs and limits; it is never a "
     "touch, a tap or a release. In the window one notch is 70 units",
     [](ScriptSession& s, Line l) { s.sim.wheel(static_cast<float>(script_number(l[1]))); }},
    {"type", "TEXT", Words::text,
     "text typed (rest of the line, UTF-8), appended to the typed text; ignored while the keyboard is down",
     [](ScriptSession& s, Line l) { s.sim.type(l.after(0)); }},
    {"key", "NAME", Words::checked,
     "a key pressed and released in the next frame, NAME one of `escape`, `space`, `media-play` "
     "(play/pause), `media-next`, `media-prev`, `return`, `backspace`, and the player's `speed-up` (`]`), "
     "`speed-down` (`[`), `sleep` (`t`), `continuous` (`c`), `left` and `right` (the arrow keys). While the "
     "keyboard is up it reports the key (last key, pressed and released in that frame): `return` as key 13 "
     "with the last character a line feed, `backspace` as key 8 removing the last character; `space`, "
     "`speed-up`, `speed-down`, `sleep` and `continuous` also type their character. While it is down the key "
     "reports nothing to it. `escape` and the media keys count as desktop keys of that frame whether or not "
     "the keyboard is up; the others count only while it is down",
     press_named_key},
    {"media", "ACTION [N...]", Words::checked,
     "a request of the desktop's media controls, taken before the next frame: `play`, `pause`, "
     "`play-pause`, `stop`, `next`, `previous`, `seek S` (seconds on, negative back), `set-position SONG S` "
     "(ignored unless SONG is on the player), `rate R`, `loop 0|1`, `raise`, `quit`",
     media_request},
    {"backspace", "", Words::counted, "the same as `key backspace`",
     [](ScriptSession& s, Line) { s.sim.press_key(kKeyBackspace); }},
    {"message-ok", "", Words::counted,
     "the user's OK on the message dialog in the next frame: the message on screen closes and the next one "
     "shown, if any, comes up; nothing when no message is on screen",
     [](ScriptSession& s, Line) { s.sim.message_ok(); }},
    {"drop", "PATH", Words::text,
     "the host file PATH (the rest of the line, spaces and any bytes included; relative to the script's "
     "folder unless absolute) is dropped on the window in the next frame, as the window's "
     "`--import PATH` does at start: the drops before the main scene wait for it. The file is only read",
     [](ScriptSession& s, Line l) {
       // No word count guards a Words::text command, and an empty path joined to the script's
       // folder would name that folder itself.
       if (l.after(0).empty()) throw ScriptError{"drop needs a path"};
       s.sim.drop_file(host_file(s, l.after(0)));
     }},
    {"online", "0|1", Words::counted, "network status from now on",
     [](ScriptSession& s, Line l) {
       // Compares the words, not numbers, so `online 01` is refused.
       if (l[1] != "0" && l[1] != "1") throw ScriptError{"online takes 0 or 1"};
       s.sim.set_online(l[1] == "1");
     }},
    {"clock", "+S", Words::counted,
     "move the date-time forward by S seconds without running frames; never back",
     [](ScriptSession& s, Line l) {
       // Forward only: "+" then a plain number, no second sign.
       if (l[1].size() < 2 || l[1][0] != '+' || l[1][1] == '-' || l[1][1] == '+')
         throw ScriptError{"clock takes +SECONDS"};
       // The "+" is cut off before the number is read: `clock +90` moves the time by 90 seconds.
       // The lower bound of 0 keeps the step from going back.
       s.sim.advance_clock(script_number(std::string_view(l[1]).substr(1), 0, kLongestClockStep));
     }},
    {"sdk", "REPORT", Words::counted,
     "an SDK report: `init_finished`, `consent_info_updated`, `consent_info_failed`, `consent_form_loaded`, "
     "`consent_form_failed`, `consent_form_shown`, `consent_form_show_failed`, `other`, `untyped`",
     [](ScriptSession& s, Line l) {
       // Stands for a report without a type, so it is sent as an empty optional and is not looked
       // up among the report names. All of these events wait in the app's inbox until the next
       // frame.
       if (l[1] == "untyped")
         s.app.post(SdkEvent{std::nullopt});
       else if (const auto report = parse_sdk_report(l[1]))
         s.app.post(SdkEvent{report});
       else
         throw ScriptError{"unknown sdk report: " + l[1]};
     }},
    {"sdk-set", "NAME VALUE", Words::counted,
     "what the simulated SDK or tracking extension answers from now on: `consent_status`, "
     "`form_available`, `interstitial_loaded`, `openad_loaded`, `banner_height`, `ad_showing`, "
     "`tracking_available`, `tracking_status`",
     [](ScriptSession& s, Line l) { sdk_set(s, l[1], script_number(l[2], -1e6, 1e6)); }},
    {"resume", "", Words::counted, "the system's resume notice",
     [](ScriptSession& s, Line) { s.app.post(ResumeEvent{}); }},
    {"audio-length", "S", Words::counted,
     "simulated audio: length of the current track, its position, the track reaching its end",
     [](ScriptSession& s, Line l) { s.sim.audio().set_track_length(audio_seconds(l[1])); }},
    {"audio-pos", "S", Words::counted, "",
     [](ScriptSession& s, Line l) { s.sim.audio().set_track_position(audio_seconds(l[1])); }},
    {"audio-end", "", Words::counted, "", [](ScriptSession& s, Line) { s.sim.audio().reach_end(); }},
    {"file-put", "PATH BYTES", Words::counted,
     "create a file of that many zero bytes (folders made as needed), delete one (an absent one is no "
     "error). PATH is relative and stays inside the working directory: an absolute path, `..` or a link "
     "leading out is a script error",
     [](ScriptSession& s, Line l) { file_put(s, l[1], parse_count(l[2], s.limits.file_bytes)); }},
    {"file-rm", "PATH", Words::counted, "",
     [](ScriptSession& s, Line l) {
       std::error_code ec;
       fs::remove(inside_folder(s.workdir, l[1]), ec);  // an absent file is no error
     }},
    {"http-event", "ID STATUS DONE TOTAL", Words::counted,
     "queue an event of request ID, delivered before the next frame's update: STATUS `0` finished, `1` in "
     "progress, `-1` failed; DONE and TOTAL are byte counts, or `-` for a size the event does not carry; "
     "the event's path is the request's file",
     [](ScriptSession& s, Line l) {
       const int status = static_cast<int>(script_number(l[2]));
       // The word itself is compared, so 0, 1 and -1 pass only in this spelling.
       if (l[2] != "0" && l[2] != "1" && l[2] != "-1") throw ScriptError{"http-event status is 0, 1 or -1"};
       s.sim.http_event({request_id(l[1]), status, size_word(l[3]), size_word(l[4]), {}, {}});
     }},
    {"http-finish", "ID SOURCE", Words::counted,
     "copy the host file SOURCE (relative to the script's folder unless absolute) to request ID's file in "
     "the working directory and queue a finished event with that file's size as both sizes; a script "
     "error when no request ID was sent",
     [](ScriptSession& s, Line l) {
       // One false stands for an unknown request as well as a failed copy, which is why the
       // message names both.
       if (!s.sim.http_finish(request_id(l[1]), host_file(s, l[2])))
         throw ScriptError{"no request " + l[1] + " or cannot copy " + l[2]};
     }},
    {"http-cut", "ID SOURCE BYTES", Words::counted,
     "the body of request ID breaks off after the first BYTES bytes of the host file SOURCE: they become "
     "the request's partial file with its resume record, and a failed event with the reason of a cut "
     "follows; a script error when no request ID was sent or BYTES is not inside the file",
     [](ScriptSession& s, Line l) {
       // BYTES has the same upper limit as `file-put`, 1 GiB by default. False covers three causes
       // here, and the message lists them all.
       if (!s.sim.http_cut(request_id(l[1]), host_file(s, l[2]), parse_count(l[3], s.limits.file_bytes)))
         throw ScriptError{"no request " + l[1] + ", cannot read " + l[2] + " or " + l[3] + " is not inside it"};
     }},
    {"wait", "PATH JSON SECONDS", Words::checked,
     "run frames until the dump value at PATH equals JSON (compared as by `expect`), checking before each "
     "frame; exit 1 (`line L: PATH is X after S s, expected Y`) when SECONDS of real time pass first. "
     "Meant for `--net real`",
     wait},
    {"expect", "PATH VALUE", Words::text,
     "PATH is a dotted path into the dump object (`main.state`, `globals.songer_i_start.1`); a key that "
     "holds dots is matched whole (`workdir_files.part1/001.ogg`); VALUE is JSON; numbers compare within "
     "1e-6, arrays and objects element by element",
     expect},
    {"dump", "", Words::counted, "print the dump object as one JSON line",
     [](ScriptSession& s, Line) { s.out << to_text(dump_app(s.app, s.sim)) << '\n'; }},
    {"screenshot", "FILE", Words::counted,
     "render the current frame with the real renderer offscreen (fonts and art as in the window), with "
     "the message on screen if any, and write a PNG",
     [](ScriptSession& s, Line l) {
       // shot is empty when the caller has no renderer, and calling it would throw; that case
       // gives the same script error as a failed write. The file name is handed on as written,
       // without host_file.
       if (!s.shot || !s.shot(s.app.draw_list(), s.sim.messages_waiting(), l[1]))
         throw ScriptError{"cannot write screenshot " + l[1]};
     }},
};

const ScriptCommand* find_command(std::string_view name) {
  for (const ScriptCommand& c : kCommands)
    if (c.name == name) return &c;
  // Null means an unknown name; the error is left to run, which still needs the line for it.
  return nullptr;
}

std::size_t arity(std::string_view args) {
  // Counts the spaces between the names: "ID STATUS DONE TOTAL" has three and gives 4. The names
  // must therefore be parted by exactly one space. For `media` the result means nothing, as its
  // words are checked by its handler.
  return args.empty() ? 0 : static_cast<std::size_t>(std::ranges::count(args, ' ')) + 1;
}

AppSettings app_settings(const HeadlessOptions& o) {
  AppSettings s;
  // Without a server option the default of AppSettings stays.
  if (o.server) s.server = *o.server;
  return s;
}

}  // namespace

std::span<const ScriptCommand> script_commands() { return kCommands; }

// The real HTTP back end is made only for a real_net run, while an unzipper is made whenever the
// caller supplies one, real_net just choosing whether it works on its own thread. The app gets no
// writer, so files are on disk when a store call returns and the next command can check them.
ScriptSession::ScriptSession(const HeadlessOptions& o, const fs::path& dir, const ScreenshotFn& screenshot,
                             std::ostream& output)
    : real_http(o.real_net && o.net.http ? o.net.http() : nullptr),
      unzipper(o.net.unzipper ? o.net.unzipper(o.real_net) : nullptr),
      sim(o.os, o.online, o.now),
      app(sim, dir, nullptr, app_settings(o)),
      workdir(dir),
      limits(o.limits),
      script_dir(o.script.parent_path()),
      real_net(o.real_net),
      shot(screenshot),
      out(output) {
  // The platform takes references while the session keeps the objects, so both back ends must live
  // as long as sim may call them.
  if (real_http) sim.use_http(*real_http);
  if (unzipper) sim.use_unzipper(*unzipper);
}

void ScriptSession::frames(std::uint64_t n) {
  // Compares with what is left instead of adding, so a huge n cannot overflow. With a total of 100
  // and 90 already run, 11 is more than the 10 left and throws before any of the 11 runs. A
  // negative total means no bound.
  if (limits.total_frames >= 0 && n > static_cast<std::uint64_t>(limits.total_frames - frames_run))
    throw ScriptError{"the script runs more than " + std::to_string(limits.total_frames) + " frames"};
  // `frames`, `tap` and `wait` all run their frames through this method; a handler that called
  // run_frame itself would escape the count and the platform's begin and end around each frame.
  frames_run += static_cast<long>(n);
  for (std::uint64_t k = 0; k < n; ++k) {
    sim.begin_frame();
    app.run_frame();
    sim.end_frame();
  }
}

void ScriptSession::run(const std::string& raw, int number) {
  // Cuts at the first carriage return, so scripts with Windows line ends work.
  ScriptLine line(raw.substr(0, raw.find('\r')), number);
  // The size is tested first, since a blank line has no first word to look into.
  if (line.size() == 0 || line[0][0] == '#') return;
  // Looked up before a comment is cut, because the command decides whether " #" starts one: `tap
  // 10 20 # ok` loses its end, while `type a #b` types "a #b". An `expect` line cannot carry a
  // trailing comment either, as it would become part of the value.
  const ScriptCommand* command = find_command(line[0]);
  // A trailing comment, except where the rest of the line is data.
  if (command == nullptr || command->words != Words::text)
    line = ScriptLine(line.text().substr(0, line.text().find(" #")), number);
  if (command == nullptr) throw ScriptError{"unknown command: " + line[0]};
  // The line's size includes the command word, hence n + 1: `tap 10` has two words where three are
  // needed, and the error says that tap takes 2.
  if (const std::size_t n = arity(command->args); command->words == Words::counted && line.size() != n + 1)
    throw ScriptError{line[0] + " takes " + std::to_string(n) + " argument(s)"};
  // What a handler throws passes through to run_headless_script, which ends the run there: exit 2
  // for a ScriptError, 1 for an ExpectFailed.
  command->run(*this, line);
}

}  // namespace murattal
