#include "app/headless.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/app.h"
#include "app/dump.h"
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

// A temporary working directory removed when the run ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "murattal-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

double script_number(std::string_view word) {
  double v = 0;
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(v))
    throw ScriptError{"not a number: " + std::string(word)};
  return v;
}

int parse_count(std::string_view word) {
  const double v = script_number(word);
  if (v < 0 || v != std::floor(v)) throw ScriptError{"not a count: " + std::string(word)};
  return static_cast<int>(v);
}

constexpr const char* kScriptKeyNames = "escape, space, media-play, media-next, media-prev, return, backspace";

// The key code of a key name of the `key` command, 0 for an unknown name.
int script_key_code(std::string_view name) {
  if (name == "escape") return kKeyEscape;
  if (name == "space") return kKeySpace;
  if (name == "media-play") return kKeyMediaPlay;
  if (name == "media-next") return kKeyMediaNext;
  if (name == "media-prev") return kKeyMediaPrev;
  if (name == "return") return kKeyReturn;
  if (name == "backspace") return kKeyBackspace;
  return 0;
}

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

// Follows a dotted path ("globals.songer_i_start.1") into the dump.
const json* find_path(const json& root, const std::string& path) {
  const json* at = &root;
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '.');) {
    if (at->is_object()) {
      const auto it = at->find(part);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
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

std::string to_text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

class ScriptRunner {
 public:
  ScriptRunner(const HeadlessOptions& o, const fs::path& workdir, const ScreenshotFn& shot,
               std::ostream& out)
      : sim_(o.os, o.online, o.now), app_(sim_, workdir), workdir_(workdir), shot_(shot), out_(out) {}

  void run(const std::string& line, int number);
  std::vector<std::string> take_notice_lines() { return std::exchange(app_.notices.log_lines, {}); }

 private:
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      sim_.begin_frame();
      app_.run_frame();
      sim_.end_frame();
    }
  }
  void expect(const std::vector<std::string>& w, const std::string& line, int number);
  void sdk_set(const std::string& name, double value);
  fs::path in_workdir(const std::string& relative) const { return workdir_ / relative; }

  SimPlatform sim_;
  App app_;
  fs::path workdir_;
  const ScreenshotFn& shot_;
  std::ostream& out_;
};

void ScriptRunner::sdk_set(const std::string& name, double value) {
  AdAnswers& a = sim_.sdk().answers;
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
  std::string value_text = rest_of_line(line, w[1]);
  json expected;
  try {
    expected = json::parse(value_text);
  } catch (const json::exception&) {
    throw ScriptError{"expected value is not JSON: " + value_text};
  }
  const json dump = dump_app(app_, sim_);
  const json* actual = find_path(dump, w[1]);
  if (actual == nullptr || !json_matches(*actual, expected)) {
    throw ExpectFailed{"line " + std::to_string(number) + ": " + w[1] + " is " +
                       (actual ? to_text(*actual) : "absent") + ", expected " + to_text(expected)};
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
    frames(parse_count(w[1]));
  } else if (c == "tap") {
    need(2);
    sim_.touch_down(static_cast<float>(script_number(w[1])), static_cast<float>(script_number(w[2])));
    frames(1);
    sim_.touch_up();
    frames(1);
  } else if (c == "down" || c == "move") {
    need(2);
    const auto x = static_cast<float>(script_number(w[1]));
    const auto y = static_cast<float>(script_number(w[2]));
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
    if (code == 0) throw ScriptError{"key takes one of: " + std::string(kScriptKeyNames)};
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
    if (w[1][0] != '+') throw ScriptError{"clock takes +SECONDS"};
    sim_.advance_clock(script_number(w[1]));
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
    sdk_set(w[1], script_number(w[2]));
  } else if (c == "resume") {
    need(0);
    app_.post(ResumeEvent{});
  } else if (c == "audio-length") {
    need(1);
    sim_.audio().set_track_length(script_number(w[1]));
  } else if (c == "audio-pos") {
    need(1);
    sim_.audio().set_track_position(script_number(w[1]));
  } else if (c == "audio-end") {
    need(0);
    sim_.audio().reach_end();
  } else if (c == "file-put") {
    need(2);
    const fs::path file = in_workdir(w[1]);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) throw ScriptError{"cannot create " + w[1]};
    const std::string zeros(static_cast<std::size_t>(parse_count(w[2])), '\0');
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  } else if (c == "file-rm") {
    need(1);
    std::error_code ec;
    fs::remove(in_workdir(w[1]), ec);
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

}  // namespace

int run_headless_script(std::istream& script, const HeadlessOptions& options,
                        const ScreenshotFn& screenshot, std::ostream& out, std::ostream& err) {
  std::optional<TempDir> temp;
  fs::path workdir;
  if (options.workdir) {
    workdir = *options.workdir;
  } else {
    temp.emplace();
    workdir = temp->path();
  }
  std::error_code ec;
  fs::create_directories(workdir, ec);
  if (workdir.empty() || !fs::is_directory(workdir)) {
    err << "murattal: cannot use the working directory " << workdir << '\n';
    return 2;
  }
  const DataFolderLock lock(workdir);
  if (!lock.may_run(err)) return 1;
  ScriptRunner runner(options, workdir, screenshot, out);
  int number = 0;
  for (std::string line; std::getline(script, line);) {
    ++number;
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
  std::ifstream script(options.script);
  if (!script) {
    err << "murattal: cannot read the script " << options.script << '\n';
    return 2;
  }
  return run_headless_script(script, options, screenshot, out, err);
}

}  // namespace murattal
