// The headless mode: runs the whole app on the simulated back end and executes a
// script of frames, input and checks, printing only what `dump` asks for.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/types.h"

namespace murattal {

struct HeadlessOptions {
  std::filesystem::path script;
  std::optional<std::filesystem::path> workdir;  // a fresh temporary one when absent
  OsType os = OsType::linux;
  bool online = false;
  double now = 1700000000;
};

// Renders a draw list (and any message dialogs) to a PNG; supplied by the real
// renderer, so the core stays free of SDL.
using ScreenshotFn = std::function<bool(const DrawList&, const std::vector<std::string>& messages,
                                        const std::string& png_path)>;

// Exit status: 0 at the end of the script, 1 on a failed expect, 2 on a script error.
int run_headless(const HeadlessOptions& options, const ScreenshotFn& screenshot, std::ostream& out,
                 std::ostream& err);
int run_headless_script(std::istream& script, const HeadlessOptions& options,
                        const ScreenshotFn& screenshot, std::ostream& out, std::ostream& err);

}  // namespace murattal
