// The window mode: the app on the SDL back end, and the offscreen screenshot the
// headless mode uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/types.h"

namespace murattal {

struct WindowOptions {
  std::filesystem::path workdir;
  OsType os = OsType::linux;
  std::optional<long> frames;  // close after this many frames
  bool ads_preview = false;
};

int run_window(const WindowOptions& options);
bool screenshot_png(const DrawList& list, const std::vector<std::string>& messages,
                    const std::string& png_path);

}  // namespace murattal
