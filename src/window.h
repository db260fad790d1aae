// The window mode: the app on the SDL back end, and the offscreen screenshot the
// headless mode uses.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/headless.h"
#include "platform/draw_list.h"
#include "platform/types.h"

namespace murattal {

class OffscreenCanvas;

struct WindowOptions {
  std::filesystem::path workdir;
  OsType os = OsType::linux;
  std::optional<long> frames;  // close after this many frames
  bool ads_preview = false;
  std::optional<std::string> server;  // the download server's base URL
  std::optional<std::filesystem::path> import_file;  // a group archive to import at start
};

int run_window(const WindowOptions& options);
// libcurl and libzip behind the headless mode's HTTP and unpacking.
NetBackEnds real_net_back_ends();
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
