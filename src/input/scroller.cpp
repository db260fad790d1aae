#include "input/scroller.h"

#include <cmath>

namespace murattal {

namespace {
constexpr double kTopBound = 200;   // a drag starting at or past this freezes
constexpr double kSpring = 0.2;     // fraction of the overshoot recovered per frame
constexpr double kTapTolerance = 4;
// Movement left smaller than this never shows.
constexpr double kRestTolerance = 0.01;
}  // namespace

void slide_ini(Scroller& s) { s = Scroller{}; }

void slide_updatedown(Scroller& s, const TouchFrame& t) {
  if (t.pressed) {
    s.can_click = s._y_slide;
    s.drag_x = t.raw_y;
    s.verifica = false;
  }
  // The bound test runs before the move, so the last step may overshoot it.
  const auto can_move = [&s] { return s.ysli < kTopBound && std::fabs(s.ysli) <= s.limite_abajo + kTopBound; };
  if (t.held && can_move()) {
    s.ysli += t.raw_y - s.drag_x;
    s.drag_x = t.raw_y;
  }
  // The wheel moves the list as a drag of the same length, under the same test;
  // it neither presses nor releases, so the springs keep their state.
  if (t.wheel != 0 && can_move()) s.ysli += t.wheel;
  if (t.released) s.verifica = true;
  if (s.verifica) {
    if (s.ysli >= 0) s.ysli += (0 - s.ysli) * kSpring;
    if (s.ysli < -s.limite_abajo) s.ysli += (-s.limite_abajo - s.ysli) * kSpring;
  }
  // lerp(ysli, ysli - 120 + (start_y + 100), 0.2), that is ysli + 396
  s._y_slide = s.ysli + (s.start_y + 100 - 120) * kSpring;
}

bool slide_springing(const Scroller& s) {
  Scroller next = s;
  slide_updatedown(next, TouchFrame{});  // a frame without touch: only the springs act
  // Each step takes a fifth or more of what is left (both springs, when a list
  // shorter than the screen has them pull against each other, converge faster),
  // so at most five times this step is left to move.
  return std::fabs(next.ysli - s.ysli) * 5 >= kRestTolerance;
}

bool slide_can_touch(const Scroller& s) { return std::fabs(s.can_click - s._y_slide) < kTapTolerance; }

}  // namespace murattal
