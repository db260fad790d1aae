// The list scroller's state: the shared scroll offset and what the drag logic
// keeps between frames. Its steps live with the input.
#pragma once

#include "state/fields.h"

namespace murattal {

struct Scroller {
  double ysli = 200;         // 0 at the top, negative towards the end
  double limite_abajo = 0;   // lowest resting position is -limite_abajo
  double _y_slide = 0;       // offset every list adds to its rows: ysli + 396
  double can_click = 0;      // _y_slide when the touch last went down
  bool verifica = true;      // springs on (off while the touch is held)
  double drag_x = 0;         // raw vertical device position at the last drag step
  double start_y = 2000;
};

// Every field under its own name, for the dump.
inline constexpr auto kScrollerFields = std::make_tuple(
    field("ysli", &Scroller::ysli),
    field("limite_abajo", &Scroller::limite_abajo),
    field("_y_slide", &Scroller::_y_slide),
    field("can_click", &Scroller::can_click),
    field("verifica", &Scroller::verifica),
    field("drag_x", &Scroller::drag_x),
    field("start_y", &Scroller::start_y));
static_assert(lists_every_member<Scroller>(kScrollerFields));

}  // namespace murattal
