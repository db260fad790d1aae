// Per-frame touch latching and the SDL text-input keyboard.

#include "platform/sdl/input.h"

#include "text/utf8.h"

namespace murattal {

void TouchLatch::begin_frame() {
  frame_.pressed = false;
  frame_.released = false;
  frame_.held = down_;
}

void TouchLatch::down(float x, float y, float raw_y) {
  down_ = true;
  frame_.pressed = true;
  frame_.held = true;
  move(x, y, raw_y);
}

void TouchLatch::move(float x, float y, float raw_y) {
  frame_.x = x;
  frame_.y = y;
  frame_.raw_y = raw_y;
}

void TouchLatch::up(float x, float y, float raw_y) {
  move(x, y, raw_y);
  if (!down_) return;
  down_ = false;
  frame_.released = true;
  // Held stays true only when the touch also went down in this frame.
  frame_.held = frame_.pressed;
}

void TouchLatch::cancel() {
  down_ = false;
  frame_ = TouchFrame{};
}

void erase_last_code_point(std::string& text) {
  if (text.empty()) return;
  std::size_t i = text.size() - 1;
  // Step back over continuation bytes (10xxxxxx) to the lead byte, at most three.
  std::size_t steps = 0;
  while (i > 0 && steps < 3 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
    --i;
    ++steps;
  }
  text.erase(i);
}

void SdlKeyboard::raise() {
  if (up_) return;
  up_ = true;
  // A freshly raised keyboard has reported nothing yet, so an old Return does
  // not lower it again at once.
  last_char_ = 0;
  last_key_ = 0;
  SDL_StartTextInput();
}

void SdlKeyboard::lower() {
  if (!up_) return;
  up_ = false;
  held_key_ = 0;
  SDL_StopTextInput();
}

void SdlKeyboard::begin_frame() {
  pressed_ = 0;
  released_ = 0;
}

void SdlKeyboard::handle(const SDL_Event& e) {
  if (!up_) return;
  if (e.type == SDL_TEXTINPUT) {
    std::string_view typed(e.text.text);
    text_.append(typed);
    std::size_t i = 0;
    while (i < typed.size()) last_char_ = utf8_decode_next(typed, i);
    return;
  }
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  int code = static_cast<int>(e.key.keysym.sym);
  if (code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_RETURN2) code = kKeyReturn;
  if (e.type == SDL_KEYUP) {
    released_ = code;
    if (held_key_ == code) held_key_ = 0;
    return;
  }
  held_key_ = code;
  last_key_ = code;
  if (e.key.repeat == 0) pressed_ = code;
  if (code == kKeyReturn) {
    last_char_ = U'\n';
  } else if (code == SDLK_BACKSPACE) {
    erase_last_code_point(text_);
    last_char_ = static_cast<char32_t>(kKeyBackspace);
  }
}

}  // namespace murattal
