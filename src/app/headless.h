// The headless mode: runs the whole app on the simulated back end and executes a
// script of frames, input and checks, printing only what `dump` asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/services.h"
#include "platform/types.h"

namespace murattal {

// The most one script may ask for; a script beyond them is a script error.
struct ScriptLimits {
  long frames_per_command = 10'000'000;     // `frames N`
  long total_frames = -1;                   // over the whole run, -1 for no bound
  std::uint64_t file_bytes = 1ull << 30;    // `file-put PATH BYTES`
};

// A script file larger than this is refused unread.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;

// The real HTTP and unpacking back ends, made by the caller since the core links
// neither curl nor libzip.
struct NetBackEnds {
  std::function<std::unique_ptr<Http>()> http;
  // worker: on a thread of its own; else inside the call.
  std::function<std::unique_ptr<Unzipper>(bool worker)> unzipper;
};

struct HeadlessOptions {
  std::filesystem::path script;
  std::optional<std::filesystem::path> workdir;  // a fresh temporary one when absent
  OsType os = OsType::linux;
  bool online = false;
  double now = 1700000000;
  ScriptLimits limits;
  std::optional<std::string> server;  // the download server's base URL
  bool real_net = false;              // the real HTTP and unpacking workers
  NetBackEnds net;                    // without an unzipper, archives unpack to nothing
};

// Renders a draw list (and any message dialogs) to a PNG; supplied by the real
// renderer, so the core stays free of SDL.
using ScreenshotFn = std::function<bool(const DrawList&, const std::vector<std::string>& messages,
                                        const std::string& png_path)>;

// Exit status: 0 at the end of the script, 1 on a failed expect or a working
// directory that cannot be used, 2 on a script error or a script file that cannot be read.
int run_headless(const HeadlessOptions& options, const ScreenshotFn& screenshot, std::ostream& out,
                 std::ostream& err);
int run_headless_script(std::istream& script, const HeadlessOptions& options,
                        const ScreenshotFn& screenshot, std::ostream& out, std::ostream& err);

}  // namespace murattal
