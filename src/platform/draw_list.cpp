/*
 * Each call fills one DrawItem and appends it, so the order of calls is the order of the items, on
 * which comparing two lists depends. Fields an operation does not use keep their defaults, so they
 * cannot make two equal drawings differ. None of these calls touches how long the picture holds.
 */
#include "platform/draw_list.h"

#include <utility>

namespace murattal {

void DrawList::image(std::string name, int frame, float x, float y, float xscale, float yscale,
                     float alpha, Color tint) {
  DrawItem d;
  d.op = DrawItem::Op::image;
  d.name = std::move(name);
  d.frame = frame;
  d.x = x;
  d.y = y;
  d.xscale = xscale;
  d.yscale = yscale;
  d.alpha = alpha;
  d.color = tint;
  items_.push_back(std::move(d));
}

void DrawList::text(std::string text, float x, float y, HAlign h, VAlign v, float xscale,
                    float yscale, Color color, float alpha, FontId font) {
  DrawItem d;
  d.op = DrawItem::Op::text;
  d.text = std::move(text);
  d.x = x;
  d.y = y;
  d.halign = h;
  d.valign = v;
  d.xscale = xscale;
  d.yscale = yscale;
  d.color = color;
  d.alpha = alpha;
  d.font = font;
  items_.push_back(std::move(d));
}

// The two rectangle shapes differ only in op. The corners are stored as given, without sorting
// them.
static DrawItem make_rect(DrawItem::Op op, float x1, float y1, float x2, float y2, Color color,
                          float alpha, bool outline) {
  DrawItem d;
  d.op = op;
  d.x = x1;
  d.y = y1;
  d.x2 = x2;
  d.y2 = y2;
  d.color = color;
  d.alpha = alpha;
  d.outline = outline;
  return d;
}

void DrawList::rect(float x1, float y1, float x2, float y2, Color color, float alpha, bool outline) {
  items_.push_back(make_rect(DrawItem::Op::rect, x1, y1, x2, y2, color, alpha, outline));
}

void DrawList::roundrect(float x1, float y1, float x2, float y2, Color color, float alpha,
                         bool outline) {
  // The corner radius is no part of the item, so it is left to whatever renders the list.
  items_.push_back(make_rect(DrawItem::Op::roundrect, x1, y1, x2, y2, color, alpha, outline));
}

}  // namespace murattal
