// Headless screenshots: a draw list rendered into a 720 x 1280 image with SDL's
// software renderer. Needs no window, no video subsystem and no sound device.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_list.h"

namespace murattal {

// A software-rendered canvas that keeps its fonts and rasterised art between
// frames, so repeated renders cost only the drawing.
class OffscreenCanvas {
 public:
  explicit OffscreenCanvas(const std::filesystem::path& assets_dir);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  bool ok() const;
  // Draws the list and, on top, the first of dialog_messages as the message dialog.
  void render(const DrawList& list, const std::vector<std::string>& dialog_messages = {});
  bool save_png(const std::string& png_path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Renders once and writes png_path. False on any failure.
bool render_png(const DrawList& list, const std::string& png_path, const std::filesystem::path& assets_dir,
                const std::vector<std::string>& dialog_messages = {});

}  // namespace murattal
