// Headless screenshots: a draw list rendered into a 720 x 1280 PNG with SDL's
// software renderer. Needs no window, no video subsystem and no sound device.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/draw_list.h"

namespace murattal {

// Renders list (and, on top, the first of dialog_messages as the message dialog)
// with the art of assets_dir, and writes it to png_path. False on any failure.
bool render_png(const DrawList& list, const std::string& png_path, const std::filesystem::path& assets_dir,
                const std::vector<std::string>& dialog_messages = {});

}  // namespace murattal
