// The headless script's commands as one table: each row is a command's name, its
// arguments and its meaning as docs/headless.md's command table writes them, and
// its handler, run on a session of the app over the simulated platform. Adding a
// command is one row here and its line in that table; a test holds the two equal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/headless.h"
#include "app/headless_parse.h"
#include "platform/sim/sim_platform.h"

namespace murattal {

// One run of a script: the simulated platform, the app on it and what the
// commands reach for.
struct ScriptSession {
  ScriptSession(const HeadlessOptions& o, const std::filesystem::path& workdir, const ScreenshotFn& shot,
                std::ostream& out);
  // Runs one line of the script; throws ScriptError or ExpectFailed.
  void run(const std::string& line, int number);
  // Runs n frames, within the script's bound on all frames.
  void frames(std::uint64_t n);
  std::vector<std::string> take_notice_lines() { return std::exchange(app.notices.log_lines, {}); }

  // The real back ends outlive the simulated platform that forwards to them.
  std::unique_ptr<Http> real_http;
  std::unique_ptr<Unzipper> unzipper;
  SimPlatform sim;
  App app;
  std::filesystem::path workdir;
  ScriptLimits limits;
  long frames_run = 0;
  std::filesystem::path script_dir;  // where http-finish finds a relative SOURCE
  bool real_net;
  const ScreenshotFn& shot;
  std::ostream& out;
};

// How a command takes the words after its name.
enum class Words {
  counted,  // exactly as many as its arguments; a trailing " #" comment is cut first
  checked,  // its handler checks them; the comment is cut first
  text,     // the rest of the line is data, " #" included; its handler checks it
};

struct ScriptCommand {
  std::string_view name;
  std::string_view args;  // as the docs write them ("X Y", "0|1"), "" for none
  Words words;
  // Its meaning in the docs' table; "" for a command that shares the row above
  // (`down X Y` / `move X Y` / `up`).
  std::string_view doc;
  void (*run)(ScriptSession& s, const ScriptLine& line);
};

// Every command, in the order of the docs' table.
std::span<const ScriptCommand> script_commands();

}  // namespace murattal
