// The shared vertical list scroller: turns drags of the primary touch into the
// scroll offset _y_slide, springs back past either end and tells a tap from a
// drag. No coasting: between its ends a list stays where it was released.
#pragma once

#include "platform/types.h"
#include "state/scroller.h"

namespace murattal {

void slide_ini(Scroller& s);
void slide_updatedown(Scroller& s, const TouchFrame& t);
// The springs will still move the list by a hundredth of a unit or more: it was
// let go past an end and has not yet come to rest.
bool slide_springing(const Scroller& s);
// The list moved less than 4 units since the touch went down.
bool slide_can_touch(const Scroller& s);

}  // namespace murattal
