// What a new frame has to redraw of the last one: the output pixels of the items
// that differ between the two draw lists, or the whole frame when that costs no
// more. Pure arithmetic over draw lists, no SDL, so it is tested on its own.
#pragma once

#include <functional>

#include "platform/draw_list.h"
#include "platform/sdl/canvas_map.h"

namespace murattal {

// A rectangle of output pixels from (x1, y1) to (x2, y2), in fractions of a
// pixel. The default one is empty and becomes whatever is added to it.
struct PixelArea {
  float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;

  bool empty() const { return !(x1 < x2 && y1 < y2); }
  void add(const PixelArea& a);
  bool overlaps(const PixelArea& a) const { return x1 < a.x2 && x2 > a.x1 && y1 < a.y2 && y2 > a.y1; }
};

// Whole output pixels from (x, y), w x h.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;

  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Damage {
  bool whole = false;  // redraw the whole frame
  PixelRect region;    // else redraw these pixels; empty when nothing visible changed
};

// The output pixels an item may touch; empty when it draws nothing.
using ItemPixels = std::function<PixelArea(const DrawItem&)>;

// The damage of drawing next where drawn was drawn last, on an output where the
// canvas sits in box: the items between the lists' common start and common end,
// old and new, within the canvas. Past half the canvas the whole frame is redrawn.
Damage find_damage(const DrawList& drawn, const DrawList& next, const Letterbox& box, const ItemPixels& pixels);

}  // namespace murattal
