#include "platform/input_state.h"

#include <algorithm>

#include "text/utf8.h"

namespace murattal {

namespace {

// The desktop keys by code, and whether they count while the keyboard is up
// (the others type there).
struct DesktopKey {
  int code;
  Key key;
  bool while_typing;
};
constexpr DesktopKey kDesktopKeys[] = {
    {kKeyEscape, Key::escape, true},         {kKeySpace, Key::space, false},
    {kKeyMediaPlay, Key::media_play, true},  {kKeyMediaNext, Key::media_next, true},
    {kKeyMediaPrev, Key::media_prev, true},  {']', Key::speed_up, false},
    {'[', Key::speed_down, false},           {'t', Key::sleep, false},
    {'c', Key::continuous, false},           {kKeyLeft, Key::left, false},
    {kKeyRight, Key::right, false},
};

bool contains(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// ---- messages ----

void MessageQueue::show(const std::string& text) {
  waiting_.push_back(text);
  shown_.push_back(text);
}

void MessageQueue::dismiss() {
  if (!waiting_.empty()) waiting_.pop_front();
}

// ---- frame ----

void InputState::begin_frame() {
  touch_.pressed = false;
  touch_.released = false;
  touch_.held = down_;
  touch_.wheel = 0;
  pressed_.clear();
  released_.clear();
  typed_.clear();
  desktop_.reset();
  dialog_at_start_ = messages_.open();
}

void InputState::latch() {
  if (dialog_at_start_ || messages_.open()) {
    down_ = false;
    touch_ = TouchFrame{};
    desktop_.reset();
  }
}

// ---- touch ----

void InputState::pointer_down(float x, float y, float raw_y) {
  if (messages_.open()) return;
  down_ = true;
  touch_.pressed = true;
  touch_.held = true;
  pointer_move(x, y, raw_y);
}

void InputState::pointer_move(float x, float y, float raw_y) {
  if (messages_.open()) return;
  touch_.x = x;
  touch_.y = y;
  touch_.raw_y = raw_y;
}

void InputState::pointer_up(float x, float y, float raw_y) {
  if (messages_.open()) return;
  pointer_move(x, y, raw_y);
  if (!down_) return;
  down_ = false;
  touch_.released = true;
  // Held stays true only when the touch also went down in this frame.
  touch_.held = touch_.pressed;
}

void InputState::wheel(float dy) {
  if (messages_.open()) return;
  touch_.wheel += dy;
}

// ---- keyboard ----

void InputState::raise() {
  if (up_) return;
  up_ = true;
  // A freshly raised keyboard has reported nothing yet, so an old Return does
  // not lower it again at once.
  last_char_ = 0;
  last_key_ = 0;
  held_key_ = 0;
  if (switch_) switch_(true);
}

void InputState::lower() {
  if (!up_) return;
  up_ = false;
  held_key_ = 0;
  if (switch_) switch_(false);
}

void InputState::text(std::string_view utf8) {
  if (!up_) return;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = utf8_decode_next(utf8, i);
    if (c == U'\r') c = U'\n';
    if (c != U'\n') utf8_append(text_, c);
    last_char_ = c;
    typed_.push_back(c);
  }
}

void InputState::key_down(int code, bool repeat) {
  if (!repeat) {
    for (const auto& [key_code, key, while_typing] : kDesktopKeys)
      if (key_code == code && (while_typing || !up_)) desktop_.set(static_cast<std::size_t>(key));
  }
  if (!up_) return;
  held_key_ = code;
  last_key_ = code;
  if (!repeat) pressed_.push_back(code);
  if (code == kKeyReturn || code == kKeyLineFeed) {
    last_char_ = U'\n';
  } else if (code == kKeyBackspace) {
    // A held Backspace goes on erasing with the key's auto-repeat.
    erase_last_code_point(text_);
    last_char_ = static_cast<char32_t>(kKeyBackspace);
  }
}

void InputState::key_up(int code) {
  if (!up_) return;
  released_.push_back(code);
  if (held_key_ == code) held_key_ = 0;
}

bool InputState::key_pressed(int code) const { return code != 0 && contains(pressed_, code); }
bool InputState::key_released(int code) const { return code != 0 && contains(released_, code); }
bool InputState::char_typed(char32_t c) const { return typed_.find(c) != std::u32string::npos; }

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

}  // namespace murattal
