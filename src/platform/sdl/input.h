// Touch and keyboard state of the window, latched once per frame: the primary
// touch as the app reads it, and the text-input keyboard with its key reports.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/services.h"
#include "platform/types.h"

namespace murattal {

// The primary touch, fed with pointer events as they arrive and read as one
// TouchFrame per frame, so a press and a release within one frame are both seen.
class TouchLatch {
 public:
  // Starts a new frame: forgets this frame's press and release.
  void begin_frame();
  void down(float x, float y, float raw_y);
  void move(float x, float y, float raw_y);
  void up(float x, float y, float raw_y);  // ignored unless the touch is down
  // Lets go of a touch without a release, for a touch taken by the dialog.
  void cancel();
  const TouchFrame& frame() const { return frame_; }

 private:
  bool down_ = false;
  TouchFrame frame_;
};

// Return and line feed as the keyboard reports them.
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyLineFeed = 10;
inline constexpr int kKeyBackspace = 8;

// The keyboard over SDL text input. Characters arrive only while it is up.
class SdlKeyboard : public Keyboard {
 public:
  bool is_up() const override { return up_; }
  void raise() override;
  void lower() override;
  std::string& typed_text() override { return text_; }
  char32_t last_char() const override { return last_char_; }
  int last_key() const override { return last_key_; }
  int held_key() const override { return held_key_; }
  bool key_pressed(int code) const override { return code != 0 && pressed_ == code; }
  bool key_released(int code) const override { return code != 0 && released_ == code; }

  void begin_frame();
  // Takes SDL_TEXTINPUT, SDL_KEYDOWN and SDL_KEYUP; ignores everything else.
  void handle(const SDL_Event& e);

 private:
  bool up_ = false;
  std::string text_;
  char32_t last_char_ = 0;
  int last_key_ = 0;
  int held_key_ = 0;
  int pressed_ = 0, released_ = 0;
};

// Removes the last UTF-8 code point of text (a whole multi-byte letter).
void erase_last_code_point(std::string& text);

}  // namespace murattal
