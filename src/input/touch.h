// Immediate-mode input: hit boxes and the primary touch of this frame, and the two
// operations that raise and lower the on-screen keyboard. Pure logic.
#pragma once

#include "platform/services.h"

namespace murattal {

// The pointer lies strictly inside the box (its edges are outside).
constexpr bool check_touch(const TouchFrame& t, float x1, float y1, float x2, float y2) {
  return x1 < t.x && t.x < x2 && y1 < t.y && t.y < y2;
}
constexpr bool left_mouse_realased(const TouchFrame& t) { return t.released; }
constexpr bool left_mouse(const TouchFrame& t) { return t.held; }

// A released tap inside a box: where the finger lifted is what counts.
constexpr bool tapped(const TouchFrame& t, float x1, float y1, float x2, float y2) {
  return check_touch(t, x1, y1, x2, y2) && left_mouse_realased(t);
}

// The keyboard's Return key, counted only in the frame in which it is reported:
// key 13 or 10 pressed or released, or a line feed typed, in this frame. (A test
// of the last character or key would stay true and lower a keyboard that has
// just been raised again.)
inline bool Keyboard_ReturnKey_pressed(const Keyboard& k) {
  return k.key_pressed(kKeyReturn) || k.key_pressed(kKeyLineFeed) || k.key_released(kKeyReturn) ||
         k.key_released(kKeyLineFeed) || k.char_typed(U'\n');
}

inline void keyboard_show(Keyboard& k) {
  if (!k.is_up()) k.raise();
}
inline void keyboard_hide(Keyboard& k) {
  if (k.is_up()) k.lower();
}

}  // namespace murattal
