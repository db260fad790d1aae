#include "app/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/dump.h"
#include "app/workdir.h"
#include "platform/sim/sim_platform.h"
#include "store/data_folder_lock.h"

namespace murattal {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct ScriptError {
  std::string message;
};
struct ExpectFailed {
  std::string message;
};

// A temporary working directory removed when the run ends; error() says why
// there is none.
class TempDir {
 public:
  TempDir() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
      const char* tmpdir = std::getenv("TMPDIR");
      error_ = "cannot make a temporary working directory in " +
               std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + ": " + ec.message();
      return;
    }
    std::string pattern = (base / "murattal-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
    else
      error_ = "cannot make a temporary working directory in " + base.string() + ": " +
               std::strerror(errno);
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  fs::path path_;
  std::string error_;
};

std::optional<double> read_decimal(std::string_view word) {
  double v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (word.empty() || ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::string plain_number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// The key names of the `key` command and their key codes.
constexpr std::pair<std::string_view, int> kScriptKeys[] = {
    {"escape", kKeyEscape},         {"space", kKeySpace},          {"media-play", kKeyMediaPlay},
    {"media-next", kKeyMediaNext},  {"media-prev", kKeyMediaPrev}, {"return", kKeyReturn},
    {"backspace", kKeyBackspace},
};

// The key code of a key name of the `key` command, 0 for an unknown name.
int script_key_code(std::string_view name) {
  for (const auto& [key, code] : kScriptKeys)
    if (key == name) return code;
  return 0;
}

std::string script_key_names() {
  std::string names;
  for (const auto& [key, code] : kScriptKeys) names += (names.empty() ? "" : ", ") + std::string(key);
  return names;
}

std::string range_text(double lo, double hi) { return plain_number(lo) + " to " + plain_number(hi); }

// A finite decimal number within [lo, hi]; the default bounds suit any plain number.
double script_number(std::string_view word, double lo = -1e9, double hi = 1e9) {
  const auto v = read_decimal(word);
  if (!v) throw ScriptError{"not a number: " + std::string(word)};
  if (*v < lo || *v > hi)
    throw ScriptError{"out of range (" + range_text(lo, hi) + "): " + std::string(word)};
  return *v;
}

// A count: decimal digits only, at most `most`.
std::uint64_t parse_count(std::string_view word, std::uint64_t most = 10'000'000) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) throw ScriptError{std::string(read_decimal(word) ? "not a count: " : "not a number: ") +
                                 std::string(word)};
  if (ec != std::errc{} || end != word.data() + word.size() || v > most)
    throw ScriptError{"out of range (0 to " + std::to_string(most) + "): " + std::string(word)};
  return v;
}

// Touch coordinates: the canvas and well beyond it.
constexpr double kFarCoordinate = 1e5;
// Seconds of simulated audio or clock movement.
constexpr double kLongestAudio = 1e7;
constexpr double kLongestClockStep = 1e10;
// Nesting of an expected JSON value; the dump itself nests a few levels.
constexpr std::size_t kDeepestExpected = 64;

std::vector<std::string> split_words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The text after the command word, for commands that take the rest of the line.
std::string rest_of_line(const std::string& line, const std::string& command) {
  std::size_t at = line.find(command) + command.size();
  if (at < line.size() && line[at] == ' ') ++at;
  return line.substr(at);
}

bool json_matches(const json& actual, const json& expected) {
  if (actual.is_number() && expected.is_number())
    return std::fabs(actual.get<double>() - expected.get<double>()) <= 1e-6;
  if (actual.is_array() && expected.is_array()) {
    if (actual.size() != expected.size()) return false;
    for (std::size_t k = 0; k < actual.size(); ++k)
      if (!json_matches(actual[k], expected[k])) return false;
    return true;
  }
  if (actual.is_object() && expected.is_object()) {
    if (actual.size() != expected.size()) return false;
    for (const auto& [key, value] : expected.items())
      if (!actual.contains(key) || !json_matches(actual[key], value)) return false;
    return true;
  }
  return actual == expected;
}

// Follows a dotted path ("globals.songer_i_start.1") into the dump. A key that
// itself holds dots ("workdir_files.part1/001.ogg") is matched whole, the
// longest such key first.
const json* find_path(const json& root, const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
  const json* at = &root;
  for (std::size_t k = 0; k < parts.size();) {
    if (at->is_object()) {
      const json* next = nullptr;
      std::size_t used = 0;
      std::string key;
      for (std::size_t n = k; n < parts.size(); ++n) {
        key += (n == k ? "" : ".") + parts[n];
        if (const auto it = at->find(key); it != at->end()) {
          next = &*it;
          used = n + 1 - k;
        }
      }
      if (next == nullptr) return nullptr;
      at = next;
      k += used;
    } else if (at->is_array()) {
      const std::string& part = parts[k++];
      std::size_t index = 0;
      const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
      if (ec != std::errc{} || end != part.data() + part.size() || index >= at->size()) return nullptr;
      at = &(*at)[index];
    } else {
      return nullptr;
    }
  }
  return at;
}

json parse_value(const std::string& text) {
  try {
    return json::parse(text, [](int depth, json::parse_event_t, json&) {
      if (static_cast<std::size_t>(depth) > kDeepestExpected)
        throw ScriptError{"expected value nests deeper than " + std::to_string(kDeepestExpected)};
      return true;
    });
  } catch (const json::exception&) {
    throw ScriptError{"expected value is not JSON: " + text};
  }
}

std::string to_text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

AppSettings app_settings(const HeadlessOptions& o) {
  AppSettings s;
  if (o.server) s.server = *o.server;
  return s;
}

int request_id(std::string_view word) { return static_cast<int>(parse_count(word, 1'000'000'000)); }

std::optional<double> size_word(std::string_view word) {
  if (word == "-") return std::nullopt;
  return script_number(word);
}

class ScriptRunner {
 public:
  ScriptRunner(const HeadlessOptions& o, const fs::path& workdir, const ScreenshotFn& shot,
               std::ostream& out)
      : real_http_(o.real_net && o.net.http ? o.net.http() : nullptr),
        unzipper_(o.net.unzipper ? o.net.unzipper(o.real_net) : nullptr),
        sim_(o.os, o.online, o.now),
        app_(sim_, workdir, nullptr, app_settings(o)),
        workdir_(workdir),
        limits_(o.limits),
        script_dir_(o.script.parent_path()),
        real_net_(o.real_net),
        shot_(shot),
        out_(out) {
    if (real_http_) sim_.use_http(*real_http_);
    if (unzipper_) sim_.use_unzipper(*unzipper_);
  }

  void run(const std::string& line, int number);
  std::vector<std::string> take_notice_lines() { return std::exchange(app_.notices.log_lines, {}); }

 private:
  void frames(std::uint64_t n) {
    if (limits_.total_frames >= 0 &&
        n > static_cast<std::uint64_t>(limits_.total_frames - frames_run_))
      throw ScriptError{"the script runs more than " + std::to_string(limits_.total_frames) + " frames"};
    frames_run_ += static_cast<long>(n);
    for (std::uint64_t k = 0; k < n; ++k) {
      sim_.begin_frame();
      app_.run_frame();
      sim_.end_frame();
    }
  }
  void expect(const std::vector<std::string>& w, const std::string& line, int number);
  void wait(const std::vector<std::string>& w, const std::string& line, int number);
  void sdk_set(const std::string& name, double value);
  fs::path in_workdir(const std::string& relative) const;
  void file_put(const std::string& relative, std::uint64_t bytes);

  // The real back ends outlive the simulated platform that forwards to them.
  std::unique_ptr<Http> real_http_;
  std::unique_ptr<Unzipper> unzipper_;
  SimPlatform sim_;
  App app_;
  fs::path workdir_;
  ScriptLimits limits_;
  long frames_run_ = 0;
  fs::path script_dir_;
  bool real_net_;
  const ScreenshotFn& shot_;
  std::ostream& out_;
};

// A path relative to the working directory that stays inside it: no root, no "..",
// and no link leading out.
fs::path ScriptRunner::in_workdir(const std::string& relative) const {
  const fs::path rel(relative);
  if (rel.empty() || rel.has_root_path())
    throw ScriptError{"not a path inside the working directory: " + relative};
  for (const fs::path& part : rel)
    if (part == "..") throw ScriptError{"not a path inside the working directory: " + relative};
  std::error_code ec_base, ec_full;
  const fs::path base = fs::weakly_canonical(workdir_, ec_base);
  const fs::path full = fs::weakly_canonical(workdir_ / rel, ec_full);
  if (ec_base || ec_full) throw ScriptError{"cannot resolve " + relative};
  const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end() || f == full.end())
    throw ScriptError{"leads outside the working directory: " + relative};
  return workdir_ / rel;
}

void ScriptRunner::file_put(const std::string& relative, std::uint64_t bytes) {
  const fs::path file = in_workdir(relative);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) throw ScriptError{"cannot create " + relative};
  static const std::string zeros(std::size_t{1} << 16, '\0');
  for (std::uint64_t left = bytes; left > 0 && f;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    f.write(zeros.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  f.close();
  if (!f) throw ScriptError{"cannot write " + relative};
}

void ScriptRunner::sdk_set(const std::string& name, double value) {
  AdAnswers& a = sim_.sdk().answers;
  if (name != "banner_height" && value != std::floor(value))
    throw ScriptError{"not a whole number: " + plain_number(value)};
  const int v = static_cast<int>(value);
  if (name == "consent_status") a.consent_status = v;
  else if (name == "form_available") a.form_available = v;
  else if (name == "interstitial_loaded") a.interstitial_loaded = v;
  else if (name == "openad_loaded") a.openad_loaded = v;
  else if (name == "banner_height") a.banner_height = value;
  else if (name == "ad_showing") a.ad_showing = v;
  else if (name == "tracking_available") a.tracking_available = v;
  else if (name == "tracking_status") a.tracking_status = v;
  else throw ScriptError{"unknown sdk answer: " + name};
}

void ScriptRunner::expect(const std::vector<std::string>& w, const std::string& line, int number) {
  if (w.size() < 3) throw ScriptError{"expect needs a path and a value"};
  const json expected = parse_value(rest_of_line(line, w[1]));
  const json dump = dump_app(app_, sim_);
  const json* actual = find_path(dump, w[1]);
  if (actual == nullptr || !json_matches(*actual, expected)) {
    throw ExpectFailed{"line " + std::to_string(number) + ": " + w[1] + " is " +
                       (actual ? to_text(*actual) : "absent") + ", expected " + to_text(expected)};
  }
}

void ScriptRunner::wait(const std::vector<std::string>& w, const std::string& line, int number) {
  if (w.size() < 4) throw ScriptError{"wait takes a path, a JSON value and seconds"};
  std::string value_text = rest_of_line(line, w[1]);
  value_text.erase(value_text.find_last_not_of(' ', value_text.rfind(w.back()) - 1) + 1);
  const json expected = parse_value(value_text);
  const double seconds = script_number(w.back());
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const json dump = dump_app(app_, sim_);
    const json* actual = find_path(dump, w[1]);
    if (actual != nullptr && json_matches(*actual, expected)) return;
    if (std::chrono::steady_clock::now() >= until)
      throw ExpectFailed{"line " + std::to_string(number) + ": " + w[1] + " is " +
                         (actual ? to_text(*actual) : "absent") + " after " + w.back() + " s, expected " +
                         to_text(expected)};
    frames(1);
    // Real workers get the processor between frames.
    if (real_net_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ScriptRunner::run(const std::string& raw, int number) {
  std::string line = raw.substr(0, raw.find('\r'));
  std::vector<std::string> w = split_words(line);
  if (w.empty() || w[0][0] == '#') return;
  // A trailing comment, except where the rest of the line is data.
  if (w[0] != "type" && w[0] != "expect") {
    line = line.substr(0, line.find(" #"));
    w = split_words(line);
  }
  const std::string& c = w[0];
  auto need = [&](std::size_t n) {
    if (w.size() != n + 1) throw ScriptError{c + " takes " + std::to_string(n) + " argument(s)"};
  };
  if (c == "frames") {
    need(1);
    frames(parse_count(w[1], static_cast<std::uint64_t>(std::max(0L, limits_.frames_per_command))));
  } else if (c == "tap") {
    need(2);
    sim_.touch_down(static_cast<float>(script_number(w[1], -kFarCoordinate, kFarCoordinate)),
                    static_cast<float>(script_number(w[2], -kFarCoordinate, kFarCoordinate)));
    frames(1);
    sim_.touch_up();
    frames(1);
  } else if (c == "down" || c == "move") {
    need(2);
    const auto x = static_cast<float>(script_number(w[1], -kFarCoordinate, kFarCoordinate));
    const auto y = static_cast<float>(script_number(w[2], -kFarCoordinate, kFarCoordinate));
    c == "down" ? sim_.touch_down(x, y) : sim_.touch_move(x, y);
  } else if (c == "up") {
    need(0);
    sim_.touch_up();
  } else if (c == "wheel") {
    need(1);
    sim_.wheel(static_cast<float>(script_number(w[1])));
  } else if (c == "type") {
    sim_.type(rest_of_line(line, c));
  } else if (c == "backspace") {
    need(0);
    sim_.press_key(kKeyBackspace);
  } else if (c == "key") {
    const int code = w.size() == 2 ? script_key_code(w[1]) : 0;
    if (code == 0) throw ScriptError{"key takes one of: " + script_key_names()};
    sim_.press_key(code);
  } else if (c == "message-ok") {
    need(0);
    sim_.message_ok();
  } else if (c == "online") {
    need(1);
    if (w[1] != "0" && w[1] != "1") throw ScriptError{"online takes 0 or 1"};
    sim_.set_online(w[1] == "1");
  } else if (c == "clock") {
    need(1);
    // Forward only: "+" then a plain number, no second sign.
    if (w[1].size() < 2 || w[1][0] != '+' || w[1][1] == '-' || w[1][1] == '+')
      throw ScriptError{"clock takes +SECONDS"};
    sim_.advance_clock(script_number(std::string_view(w[1]).substr(1), 0, kLongestClockStep));
  } else if (c == "sdk") {
    need(1);
    if (w[1] == "untyped")
      app_.post(SdkEvent{std::nullopt});
    else if (const auto report = parse_sdk_report(w[1]))
      app_.post(SdkEvent{report});
    else
      throw ScriptError{"unknown sdk report: " + w[1]};
  } else if (c == "sdk-set") {
    need(2);
    sdk_set(w[1], script_number(w[2], -1e6, 1e6));
  } else if (c == "resume") {
    need(0);
    app_.post(ResumeEvent{});
  } else if (c == "audio-length") {
    need(1);
    sim_.audio().set_track_length(script_number(w[1], 0, kLongestAudio));
  } else if (c == "audio-pos") {
    need(1);
    sim_.audio().set_track_position(script_number(w[1], 0, kLongestAudio));
  } else if (c == "audio-end") {
    need(0);
    sim_.audio().reach_end();
  } else if (c == "file-put") {
    need(2);
    file_put(w[1], parse_count(w[2], limits_.file_bytes));
  } else if (c == "file-rm") {
    need(1);
    std::error_code ec;
    fs::remove(in_workdir(w[1]), ec);  // an absent file is no error
  } else if (c == "http-event") {
    need(4);
    const int status = static_cast<int>(script_number(w[2]));
    if (w[2] != "0" && w[2] != "1" && w[2] != "-1") throw ScriptError{"http-event status is 0, 1 or -1"};
    sim_.http_event({request_id(w[1]), status, size_word(w[3]), size_word(w[4]), {}});
  } else if (c == "http-finish") {
    need(2);
    const fs::path source = w[2];
    if (!sim_.http_finish(request_id(w[1]), source.is_absolute() ? source : script_dir_ / source))
      throw ScriptError{"no request " + w[1] + " or cannot copy " + w[2]};
  } else if (c == "wait") {
    wait(w, line, number);
  } else if (c == "expect") {
    expect(w, line, number);
  } else if (c == "dump") {
    need(0);
    out_ << to_text(dump_app(app_, sim_)) << '\n';
  } else if (c == "screenshot") {
    need(1);
    if (!shot_ || !shot_(app_.draw_list(), sim_.messages_waiting(), w[1]))
      throw ScriptError{"cannot write screenshot " + w[1]};
  } else {
    throw ScriptError{"unknown command: " + c};
  }
}

// Reads a script file whole, at most kMaxScriptBytes. Never blocks on opening (a
// pipe without a writer) and reads devices and pipes only up to the bound.
std::string read_script(const fs::path& path, std::string& bytes) {
  const std::string where = "the script " + path.string();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot read " + where + ": " + std::strerror(errno);
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0) {
    problem = "cannot read " + where + ": " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    problem = where + " is a folder, not a file";
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[1 << 16];
    while (bytes.size() <= kMaxScriptBytes) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = "cannot read " + where + ": " + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (problem.empty() && bytes.size() > kMaxScriptBytes)
      problem = where + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
  }
  ::close(fd);
  return problem;
}

}  // namespace

int run_headless_script(std::istream& script, const HeadlessOptions& options,
                        const ScreenshotFn& screenshot, std::ostream& out, std::ostream& err) {
  std::optional<TempDir> temp;
  fs::path workdir;
  if (options.workdir) {
    workdir = *options.workdir;
  } else {
    temp.emplace();
    if (temp->path().empty()) {
      err << "murattal: " << temp->error() << '\n';
      return 1;
    }
    workdir = temp->path();
  }
  if (const std::string problem = prepare_data_folder(workdir); !problem.empty()) {
    err << "murattal: " << problem << '\n';
    return 1;
  }
  const DataFolderLock lock(workdir);
  if (!lock.may_run(err)) return 1;
  ScriptRunner runner(options, workdir, screenshot, out);
  int number = 0;
  for (std::string line; std::getline(script, line);) {
    ++number;
    // An editor's byte-order mark before the first command is no part of it.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    try {
      runner.run(line, number);
      for (const auto& notice : runner.take_notice_lines()) err << notice << '\n';
    } catch (const ScriptError& e) {
      err << "line " << number << ": " << e.message << '\n';
      return 2;
    } catch (const ExpectFailed& e) {
      err << e.message << '\n';
      return 1;
    }
  }
  return 0;
}

int run_headless(const HeadlessOptions& options, const ScreenshotFn& screenshot, std::ostream& out,
                 std::ostream& err) {
  std::string bytes;
  if (const std::string problem = read_script(options.script, bytes); !problem.empty()) {
    err << "murattal: " << problem << '\n';
    return 2;
  }
  std::istringstream script(std::move(bytes));
  return run_headless_script(script, options, screenshot, out, err);
}

}  // namespace murattal
