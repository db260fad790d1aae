// The window mode: the app on the SDL back end, and the offscreen screenshot the
// headless mode uses.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/types.h"

namespace murattal {

class OffscreenCanvas;

struct WindowOptions {
  std::filesystem::path workdir;
  OsType os = OsType::linux;
  std::optional<long> frames;  // close after this many frames
  bool ads_preview = false;
};

int run_window(const WindowOptions& options);
// Headless screenshots, rendered offscreen; the canvas (fonts, art) is made at
// the first screenshot and kept for the next ones.
class Screenshots {
 public:
  Screenshots();
  ~Screenshots();
  bool operator()(const DrawList& list, const std::vector<std::string>& messages,
                  const std::string& png_path);

 private:
  std::unique_ptr<OffscreenCanvas> canvas_;
};

}  // namespace murattal
