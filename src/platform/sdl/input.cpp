/*
 * Turns SDL events into calls on the input state: feed_input() picks the call by event type, and
 * key presses and releases both pass through key_code(), so a key goes up under the code it went
 * down with.
 */
#include "platform/sdl/input.h"

namespace murattal {

int key_code(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return kKeyReturn;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return kKeyEscape;  // the phone's back key
    case SDLK_SPACE: return kKeySpace;
    case SDLK_AUDIOPLAY: return kKeyMediaPlay;
    case SDLK_AUDIONEXT: return kKeyMediaNext;
    case SDLK_AUDIOPREV: return kKeyMediaPrev;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    default: return static_cast<int>(sym);
  }
}

bool feed_input(InputState& in, const SDL_Event& e) {
  switch (e.type) {
    case SDL_TEXTINPUT: in.text(e.text.text); return true;
    case SDL_KEYDOWN: in.key_down(key_code(e.key.keysym.sym), e.key.repeat != 0); return true;
    case SDL_KEYUP: in.key_up(key_code(e.key.keysym.sym)); return true;
    case SDL_MOUSEWHEEL: {
      // Wheel events that SDL makes from touch are dropped, yet count as handled.
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // Positive is a turn away from the user, which shows the rows above: the list moves down.
      float notches = e.wheel.preciseY;
      // A flipped wheel reports the opposite sign: preciseY -0.5 becomes 0.5, a travel of 35
      // units.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      in.wheel(notches * kWheelStep);
      return true;
    }
    default: return false;
  }
}

}  // namespace murattal
