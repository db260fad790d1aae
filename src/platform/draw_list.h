// Drawing is data: each frame the app appends operations to a draw list; the SDL
// back end renders it and the simulated one keeps it for tests. No SDL here.
#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/types.h"

namespace murattal {

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };
enum class FontId { text, number };

struct DrawItem {
  enum class Op { image, text, rect, roundrect };
  Op op = Op::image;
  // image: art name and frame, drawn with its origin at (x, y)
  std::string name;
  int frame = 0;
  float x = 0, y = 0;
  float xscale = 1, yscale = 1;
  float alpha = 1;
  Color color = kWhite;  // tint of an image, colour of a text or rectangle
  // text: UTF-8, drawn character by character from left to right
  std::string text;
  HAlign halign = HAlign::left;
  VAlign valign = VAlign::top;
  FontId font = FontId::text;
  // rectangles: corners (x, y) to (x2, y2)
  float x2 = 0, y2 = 0;
  bool outline = false;

  friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

class DrawList {
 public:
  void image(std::string name, int frame, float x, float y, float xscale = 1, float yscale = 1,
             float alpha = 1, Color tint = kWhite);
  void text(std::string text, float x, float y, HAlign h, VAlign v, float xscale = 1,
            float yscale = 1, Color color = kWhite, float alpha = 1, FontId font = FontId::text);
  void rect(float x1, float y1, float x2, float y2, Color color, float alpha = 1, bool outline = false);
  void roundrect(float x1, float y1, float x2, float y2, Color color, float alpha = 1,
                 bool outline = false);

  // A drawer whose look moves by itself (an animation, a clock, a playing time)
  // says within how many frames from this one it next changes; the least one said
  // holds. A window whose picture holds sleeps until then, unless input or an
  // event comes first.
  static constexpr long kHoldsForever = std::numeric_limits<long>::max();
  void changes_within(long frames) { holds_for_ = std::min(holds_for_, std::max(frames, 1L)); }
  // The same in seconds from this frame (see frames_after).
  void changes_after(double seconds) { changes_within(frames_after(seconds)); }
  long holds_for() const { return holds_for_; }

  void clear() {
    items_.clear();
    holds_for_ = kHoldsForever;
  }
  const std::vector<DrawItem>& items() const { return items_; }

  // Same items in the same order: the same picture, however long each holds.
  friend bool operator==(const DrawList& a, const DrawList& b) { return a.items_ == b.items_; }

 private:
  std::vector<DrawItem> items_;
  long holds_for_ = kHoldsForever;
};

}  // namespace murattal
