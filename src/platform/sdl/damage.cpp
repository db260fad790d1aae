// The changed region between two draw lists, from the items that differ.

#include "platform/sdl/damage.h"

#include <algorithm>
#include <cmath>

#include "platform/types.h"

namespace murattal {

// Compares two draw lists by trimming their common start and end, then unites the output areas of
// everything between into one rectangle. Old items count as well as new ones, because what they
// covered must be repainted too. That rectangle either triggers a full redraw or is clipped to the
// canvas and widened to whole pixels.
void PixelArea::add(const PixelArea& a) {
  x1 = std::min(x1, a.x1);
  y1 = std::min(y1, a.y1);
  x2 = std::max(x2, a.x2);
  y2 = std::max(y2, a.y2);
}

Damage find_damage(const DrawList& drawn, const DrawList& next, const Letterbox& box, const ItemPixels& pixels) {
  const auto& old_items = drawn.items();
  const auto& new_items = next.items();
  std::size_t head = 0;
  while (head < old_items.size() && head < new_items.size() && old_items[head] == new_items[head]) ++head;
  std::size_t tail = 0;
  // Stopping short of head keeps an item from matching twice: from [A] to [A, A], head is 1 and
  // tail stays 0, so the added A is still damage.
  while (tail < old_items.size() - head && tail < new_items.size() - head &&
         old_items[old_items.size() - 1 - tail] == new_items[new_items.size() - 1 - tail])
    ++tail;
  PixelArea dirty;
  for (std::size_t i = head; i < old_items.size() - tail; ++i) dirty.add(pixels(old_items[i]));
  for (std::size_t i = head; i < new_items.size() - tail; ++i) dirty.add(pixels(new_items[i]));
  Damage damage;
  if (dirty.empty()) return damage;
  // Past half the canvas a whole redraw costs no more.
  const float canvas_area = kCanvasWidth * kCanvasHeight * box.scale * box.scale;
  if ((dirty.x2 - dirty.x1) * (dirty.y2 - dirty.y1) > canvas_area / 2) {
    damage.whole = true;
    return damage;
  }
  // Whole pixels covering the area, within the canvas (the bars stay black).
  const float cx1 = std::round(box.offset_x), cy1 = std::round(box.offset_y);
  const float cx2 = cx1 + std::round(kCanvasWidth * box.scale), cy2 = cy1 + std::round(kCanvasHeight * box.scale);
  const int x1 = static_cast<int>(std::floor(std::max(dirty.x1, cx1)));
  const int y1 = static_cast<int>(std::floor(std::max(dirty.y1, cy1)));
  const int x2 = static_cast<int>(std::ceil(std::min(dirty.x2, cx2)));
  const int y2 = static_cast<int>(std::ceil(std::min(dirty.y2, cy2)));
  // Damage lying only in the bars clips to nothing, which leaves region empty.
  if (x1 < x2 && y1 < y2) damage.region = {x1, y1, x2 - x1, y2 - y1};
  return damage;
}

}  // namespace murattal
