// The input the app reads in a frame, and its rules, fed with plain events by
// both back ends (the window and the simulated twin), so they agree by
// construction. A frame is begin_frame(), the events that arrived, latch().
#pragma once

#include <bitset>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace murattal {

// The messages of show_message: every one shown, and the ones waiting for OK;
// the first waiting one is on screen.
class MessageQueue {
 public:
  void show(const std::string& text);
  // The user's OK: closes the message on screen; the next one comes up.
  void dismiss();
  bool open() const { return !waiting_.empty(); }
  const std::string* on_screen() const { return open() ? &waiting_.front() : nullptr; }
  const std::deque<std::string>& waiting() const { return waiting_; }
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::deque<std::string> waiting_;
  std::vector<std::string> shown_;
};

class InputState final : public Keyboard {
 public:
  // Called with true when the keyboard is raised and false when it is lowered,
  // for a back end that must switch its text input on and off.
  void set_text_input_switch(std::function<void(bool)> on_change) { switch_ = std::move(on_change); }

  // Starts a frame: forgets the presses, releases, keys and wheel of the last one.
  void begin_frame();
  // Ends the frame's events: fixes what the app reads in this frame. While a
  // message is on screen, and in the frame that closes it, no touch, wheel or
  // desktop key reaches the app, and a touch held under the dialog is let go.
  void latch();

  // Pointer events: canvas position and raw vertical device position. Ignored
  // while a message is on screen (the dialog takes them).
  void pointer_down(float x, float y, float raw_y);
  void pointer_move(float x, float y, float raw_y);
  void pointer_up(float x, float y, float raw_y);  // no release unless the touch is down
  // Wheel travel in canvas units; positive moves the list down.
  void wheel(float dy);
  // Text typed (UTF-8); a line feed or carriage return in it is the Return key's
  // character and is not added to the buffer.
  void text(std::string_view utf8);
  // Key codes as in services.h; repeat is true for the auto-repeat of a held key.
  void key_down(int code, bool repeat);
  void key_up(int code);

  const TouchFrame& touch() const { return touch_; }
  MessageQueue& messages() { return messages_; }
  const MessageQueue& messages() const { return messages_; }

  // Keyboard
  bool is_up() const override { return up_; }
  void raise() override;
  void lower() override;
  std::string& typed_text() override { return text_; }
  char32_t last_char() const override { return last_char_; }
  int last_key() const override { return last_key_; }
  int held_key() const override { return held_key_; }
  bool key_pressed(int code) const override;
  bool key_released(int code) const override;
  bool char_typed(char32_t c) const override;
  bool pressed(Key k) const override { return desktop_.test(static_cast<std::size_t>(k)); }

 private:
  // Touch
  bool down_ = false;
  TouchFrame touch_;
  bool dialog_at_start_ = false;
  // Keyboard
  bool up_ = false;
  std::string text_;
  char32_t last_char_ = 0;
  int last_key_ = 0;
  int held_key_ = 0;
  std::vector<int> pressed_, released_;
  std::u32string typed_;  // characters typed in this frame
  std::bitset<kKeyCount> desktop_;
  std::function<void(bool)> switch_;

  MessageQueue messages_;
};

// Removes the last UTF-8 code point of text (a whole multi-byte letter).
void erase_last_code_point(std::string& text);

}  // namespace murattal
