// SDL's keyboard, text and wheel events as the plain events of the input state.
#pragma once

#include <SDL.h>

#include "platform/input_state.h"

namespace murattal {

// List travel of one wheel notch, in canvas units (half a song row).
inline constexpr float kWheelStep = 70;

// The key code the input state knows for an SDL key: Return, Backspace, Escape,
// Space and the media keys by the codes of services.h, any other key as SDL names it.
int key_code(SDL_Keycode sym);

// Feeds SDL_TEXTINPUT, SDL_KEYDOWN, SDL_KEYUP and SDL_MOUSEWHEEL to the input
// state; false for any other event.
bool feed_input(InputState& in, const SDL_Event& e);

}  // namespace murattal
