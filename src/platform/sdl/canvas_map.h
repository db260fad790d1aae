// How the 720 x 1280 canvas sits in an output of any size: scaled to fit,
// centred, with bars on the two spare sides. Pure arithmetic, no SDL.
#pragma once

namespace murattal {

struct Letterbox {
  float scale = 1;                   // output pixels per canvas unit
  float offset_x = 0, offset_y = 0;  // output pixel of canvas (0, 0)
};

struct CanvasPoint {
  float x = 0, y = 0;
};

struct WindowSize {
  int width = 0, height = 0;
};

// The canvas fitted into an output of out_w x out_h pixels.
Letterbox fit_canvas(int out_w, int out_h);

// A point given in window coordinates, where one window unit is pixel_ratio
// output pixels (above 1 on HiDPI displays), in canvas units. Points in the bars
// fall outside 0..720 x 0..1280.
CanvasPoint window_to_canvas(const Letterbox& box, float window_x, float window_y,
                             float pixel_ratio_x = 1, float pixel_ratio_y = 1);

// The first window size on a display with this usable area: 90 % of its height
// at the canvas's 9:16 shape, narrowed when the display is not wide enough.
WindowSize initial_window_size(int display_w, int display_h);

}  // namespace murattal
