// Canvas fitting and the window-to-canvas mapping used by input and rendering.

#include "platform/sdl/canvas_map.h"

#include <algorithm>

#include "platform/types.h"

namespace murattal {

// Scales the canvas by the tighter axis and centres it, then maps window points back by undoing
// that offset and scale; the first window's size comes from the same aspect ratio.
Letterbox fit_canvas(int out_w, int out_h) {
  Letterbox box;
  // The default scale of 1 keeps window_to_canvas from dividing by zero.
  if (out_w <= 0 || out_h <= 0) return box;
  box.scale = std::min(static_cast<float>(out_w) / kCanvasWidth,
                       static_cast<float>(out_h) / kCanvasHeight);
  box.offset_x = (static_cast<float>(out_w) - kCanvasWidth * box.scale) / 2;
  box.offset_y = (static_cast<float>(out_h) - kCanvasHeight * box.scale) / 2;
  return box;
}

CanvasPoint window_to_canvas(const Letterbox& box, float window_x, float window_y,
                             float pixel_ratio_x, float pixel_ratio_y) {
  return {(window_x * pixel_ratio_x - box.offset_x) / box.scale,
          (window_y * pixel_ratio_y - box.offset_y) / box.scale};
}

WindowSize initial_window_size(int display_w, int display_h) {
  int h = std::max(display_h * 9 / 10, 160);
  int w = h * kCanvasWidth / kCanvasHeight;
  int max_w = std::max(display_w * 9 / 10, 90);
  // A 400 x 1080 area gives h = 972 and w = 546, over max_w = 360, so the result is 360 x 640.
  if (w > max_w) {
    w = max_w;
    h = w * kCanvasHeight / kCanvasWidth;
  }
  return {w, h};
}

}  // namespace murattal
