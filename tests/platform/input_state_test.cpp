// One table of input cases run against both back ends: the window (synthesized
// SDL events through the SDL back end under the dummy video driver) and the
// simulated twin (its scripted input). Both must see the same frames.

#include "platform/input_state.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/touch.h"
#include "platform/recording_ad_sdk.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sim/sim_platform.h"

namespace murattal {
namespace {

// ---- the two feeds ----

class Feed {
 public:
  // The table test owns its feed through a pointer to this base, so destroying it has to go
  // through a virtual destructor to reach the platform inside.
  virtual ~Feed() = default;
  virtual Platform& platform() = 0;
  virtual void down(float x, float y) = 0;
  virtual void move(float x, float y) = 0;
  virtual void up() = 0;  // where the pointer last was
  virtual void wheel(float dy) = 0;
  virtual void type(const std::string& utf8) = 0;
  virtual void key_down(int code, bool repeat) = 0;
  virtual void key_up(int code) = 0;
  virtual void message_ok() = 0;  // the user's OK on the dialog
  virtual void frame() = 0;       // delivers the events above in one frame
};

class TwinFeed : public Feed {
 public:
  Platform& platform() override { return sim_; }
  void down(float x, float y) override { sim_.touch_down(x, y); }
  void move(float x, float y) override { sim_.touch_move(x, y); }
  void up() override { sim_.touch_up(); }
  void wheel(float dy) override { sim_.wheel(dy); }
  void type(const std::string& utf8) override { sim_.type(utf8); }
  void key_down(int code, bool repeat) override { sim_.key_down(code, repeat); }
  void key_up(int code) override { sim_.key_up(code); }
  void message_ok() override { sim_.message_ok(); }
  // Nothing is drawn between begin and end. The checks run after this returns, so what the frame
  // saw has to stay readable until the next frame begins. The window feed is read at the same
  // point.
  void frame() override {
    sim_.begin_frame();
    sim_.end_frame();
  }

 private:
  SimPlatform sim_{OsType::linux, false, 1700000000};
};

// Turns the app's key codes into SDL's, so that the back end's own translation in the other
// direction is under test too. The default branch serves printable characters such as 'a' or ']',
// whose SDL keycodes are their ASCII values. A named key added to the table needs its own case
// here unless its two codes agree.
SDL_Keycode sdl_key(int code) {
  switch (code) {
    case kKeyReturn: return SDLK_RETURN;
    case kKeyBackspace: return SDLK_BACKSPACE;
    case kKeyEscape: return SDLK_ESCAPE;
    case kKeySpace: return SDLK_SPACE;
    case kKeyMediaPlay: return SDLK_AUDIOPLAY;
    case kKeyMediaNext: return SDLK_AUDIONEXT;
    case kKeyMediaPrev: return SDLK_AUDIOPREV;
    case kKeyLeft: return SDLK_LEFT;
    case kKeyRight: return SDLK_RIGHT;
    default: return static_cast<SDL_Keycode>(code);
  }
}

// A window of exactly the canvas size, so window pixels are canvas units.
class WindowFeed : public Feed {
 public:
  WindowFeed() {
    SdlOptions o;
    o.window_height = kCanvasHeight;
    // Only input is under test, so no sound is opened and frames do not wait for a display
    // refresh.
    o.audio = false;
    o.vsync = false;
    std::string error;
    p_ = SdlPlatform::create(OsType::linux, sdk_, tracking_, o, &error);
    // A constructor has no value to return and ADD_FAILURE does not stop the test, so p_ stays
    // null here. The caller must ask ok() before it uses platform() or any event method that
    // reaches the window.
    if (!p_) ADD_FAILURE() << error;
  }
  bool ok() const { return p_ != nullptr; }
  Platform& platform() override { return *p_; }
  void down(float x, float y) override { button(SDL_MOUSEBUTTONDOWN, x, y); }
  // SDL mouse events carry whole pixels, so the cast drops fractions. The table uses whole
  // coordinates and loses nothing by it. The position is also remembered, because up() takes none
  // of its own.
  void move(float x, float y) override {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(x);
    e.motion.y = static_cast<Sint32>(y);
    x_ = x;
    y_ = y;
    push(e);
  }
  void up() override { button(SDL_MOUSEBUTTONUP, x_, y_); }
  void wheel(float dy) override {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The app reads wheel travel in canvas units while SDL reports notches, so the travel is
    // divided by the step the back end scales with. A row that turns the wheel by 140 can then
    // expect 140 back. The whole-number field gets the same value cut toward zero.
    e.wheel.preciseY = dy / kWheelStep;
    e.wheel.y = static_cast<Sint32>(e.wheel.preciseY);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
  }
  void type(const std::string& utf8) override {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a small fixed array, and a longer string would be cut to fit.
    // The longest text in the table, three Arabic letters, a euro sign and an a, is 6 + 3 + 1 = 10
    // bytes and fits.
    SDL_strlcpy(e.text.text, utf8.c_str(), sizeof e.text.text);
    push(e);
  }
  void key_down(int code, bool repeat) override { key(SDL_KEYDOWN, code, repeat); }
  void key_up(int code) override { key(SDL_KEYUP, code, false); }
  // The box is read when the step runs, before the frame is delivered, so the dialog must already
  // have been on screen in an earlier frame. That is why the table puts no Ok in the same frame as
  // the Show that opens the message.
  void message_ok() override {
    // A click in the middle of the OK control as the dialog was last drawn.
    const SDL_FRect ok = p_->message_dialog().ok_box();
    // button() overwrites the remembered pointer. Without putting it back, a later up() would
    // release on the OK control instead of where the case last pressed or moved.
    const float x = x_, y = y_;
    button(SDL_MOUSEBUTTONDOWN, ok.x + ok.w / 2, ok.y + ok.h / 2);
    button(SDL_MOUSEBUTTONUP, ok.x + ok.w / 2, ok.y + ok.h / 2);
    x_ = x;
    y_ = y;
  }
  // The pushed events wait in SDL's queue until begin_frame, so everything pushed since the last
  // call lands in this one frame. The draw list is empty because the app itself draws nothing
  // here.
  void frame() override {
    EXPECT_TRUE(p_->begin_frame());
    p_->present(DrawList{});
  }

 private:
  // Pushed events the video driver did not take (text while text input is off) are dropped.
  static void push(SDL_Event& e) { SDL_PushEvent(&e); }
  // Shared by press and release. It records the position it is given, which is how a press
  // followed by up() releases at the same point.
  void button(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    x_ = x;
    y_ = y;
    push(e);
  }
  // Sends the key alone. A key press brings no text with it here, so a case that wants a character
  // as well adds a Type step, as a real keyboard's two events would.
  void key(Uint32 type, int code, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sdl_key(code);
    e.key.repeat = repeat ? 1 : 0;
    push(e);
  }

  // The order of these members matters: the tracking is built from the SDK and the platform is
  // created with both. Members are destroyed in reverse, so the platform goes first, while the two
  // it was given still exist.
  RecordingAdSdk sdk_;
  RecordingTracking tracking_{sdk_};
  std::unique_ptr<SdlPlatform> p_;
  // The pointer's last position in window pixels. A release before any move or press would happen
  // at the origin.
  float x_ = 0, y_ = 0;
};

// ---- the table ----

// A step before a frame: the app's own calls (show, raise, lower) run at once, as
// in the previous frame's draw; input events are delivered in the frame.
struct Step {
  enum Op { down, move, up, wheel, type, key_down, key_repeat, key_up, ok, show, raise, lower } op;
  // For a wheel step y carries the travel and x is not used.
  float x = 0, y = 0;
  std::string text{};
  int code = 0;
};
// These builders let a row read as a script. Each one sets just the fields its operation uses and
// leaves the others at their defaults.
Step Down(float x, float y) { return {.op = Step::down, .x = x, .y = y}; }
Step Move(float x, float y) { return {.op = Step::move, .x = x, .y = y}; }
Step Up() { return {.op = Step::up}; }
Step Wheel(float dy) { return {.op = Step::wheel, .y = dy}; }
Step Type(std::string s) { return {.op = Step::type, .text = std::move(s)}; }
Step KeyDown(int code) { return {.op = Step::key_down, .code = code}; }
Step Repeat(int code) { return {.op = Step::key_repeat, .code = code}; }
Step KeyUp(int code) { return {.op = Step::key_up, .code = code}; }
Step Ok() { return {.op = Step::ok}; }
Step Show(std::string s) { return {.op = Step::show, .text = std::move(s)}; }
Step Raise() { return {.op = Step::raise}; }
Step Lower() { return {.op = Step::lower}; }

// What the app sees in a frame. The touch flags, the wheel, Return and the
// desktop keys are always checked; the rest only when given.
struct Want {
  // The letters must stand in the order p, h, r, because touch_seen() builds its string that way.
  // A tap that begins and ends within one frame is "phr", and the default says that no touch may
  // be seen.
  std::string touch = "";  // "p" pressed, "h" held, "r" released
  std::optional<std::pair<float, float>> at{};
  float wheel = 0;
  bool ret = false;        // Keyboard_ReturnKey_pressed
  // The order is that of keys_seen(), not the order of pressing. The listening keys have marks as
  // well: ] and [ for speed, t for sleep, c for continuous, < and > for left and right.
  std::string keys = "";   // desktop keys: e escape, s space, p play/pause, n next, v previous
  std::optional<bool> up{};
  std::optional<std::string> text{};
  std::optional<char32_t> last_char{};
  // Zero stands for no key in both of these.
  std::optional<int> last_key{}, held{};
  std::optional<std::vector<int>> pressed{}, released{};  // among kProbes
  std::optional<std::string> message{};  // "" for none on screen
};

// A named empty list, because writing {} for an optional field would leave it without a value and
// the check would be skipped. With kNone the row demands that none of the probed keys is reported.
const std::vector<int> kNone{};
// Expected lists must follow this order, since probes() walks it from the front, and a key missing
// here goes unnoticed. The line feed is included because Return leaves a line feed as the last
// character, yet only Return itself may be reported as the key.
const std::vector<int> kProbes{kKeyBackspace, kKeyLineFeed, kKeyReturn, kKeyEscape, kKeySpace, 'a'};

// All the steps run first, then one frame is delivered, then want is compared. State carries over
// from one frame of a case to the next.
struct Frame {
  std::vector<Step> steps;
  Want want;
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct Case {
  const char* name;
  std::vector<Frame> frames;
};

// Built on the first call and kept, so the references and indexes handed to the tests stay good.
// It copies kNone, which is defined earlier in the file and therefore constructed before any use
// of the table during start-up.
const std::vector<Case>& cases() {
  // Input adds up within a frame: two wheel steps of -70 are read as -140. Erasing goes by code
  // point, not by byte: from three letters, a euro sign and an a, the first Backspace removes the
  // a, the next repeat removes the three bytes of the euro sign, and two repeats in one frame
  // leave a single letter. Lowering and raising the keyboard keeps the typed text, while raising
  // clears the last character, last key and held key.
  static const std::vector<Case> table{
      {"tap_within_one_frame",
       {{{Down(100, 200), Up()}, {.touch = "phr", .at = {{100, 200}}}}, {{}, {.at = {{100, 200}}}}}},
      {"drag_over_frames",
       {{{Down(100, 200)}, {.touch = "ph", .at = {{100, 200}}}},
        {{Move(110, 260)}, {.touch = "h", .at = {{110, 260}}}},
        {{Up()}, {.touch = "r", .at = {{110, 260}}}},
        {{}, {}}}},
      {"release_and_press_again_in_one_frame",
       {{{Down(100, 200)}, {.touch = "ph"}}, {{Up(), Down(300, 400)}, {.touch = "phr", .at = {{300, 400}}}},
        {{Up()}, {.touch = "r"}}}},
      {"hover_and_a_release_without_a_press_are_no_touch",
       {{{Move(50, 60)}, {.at = {{50, 60}}}}, {{Up()}, {.at = {{50, 60}}}}}},
      {"wheel_is_travel_without_a_touch",
       {{{Wheel(140)}, {.wheel = 140}},
        {{Wheel(-70), Wheel(-70)}, {.wheel = -140}},
        {{}, {}},
        {{Down(100, 200)}, {.touch = "ph"}},
        {{Wheel(70)}, {.touch = "h", .wheel = 70}},
        {{Up()}, {.touch = "r"}}}},
      {"typing_needs_the_raised_keyboard",
       {{{Type("x"), KeyDown('a'), KeyUp('a')}, {.up = false, .text = "", .last_key = 0, .pressed = kNone}},
        {{Raise(), Type("ال"), Type("ف")}, {.up = true, .text = "الف", .last_char = U'ف'}},
        {{KeyDown('a'), Type("a")}, {.text = "الفa", .last_key = 'a', .held = 'a', .pressed = {{'a'}}}},
        {{KeyUp('a')}, {.held = 0, .pressed = kNone, .released = {{'a'}}}},
        {{Lower(), Type("ب")}, {.up = false, .text = "الفa"}}}},
      {"letter_then_return_reports_a_line_feed_in_that_frame_only",
       {{{Raise(), Type("a")}, {.last_char = U'a'}},
        {{KeyDown(kKeyReturn), KeyUp(kKeyReturn)},
         {.ret = true, .text = "a", .last_char = U'\n', .last_key = kKeyReturn, .held = 0,
          .pressed = {{kKeyReturn}}, .released = {{kKeyReturn}}}},
        {{}, {.ret = false, .last_char = U'\n', .last_key = kKeyReturn}},
        {{Type("b\n")}, {.ret = true, .text = "ab", .last_char = U'\n'}},
        {{}, {.ret = false}}}},
      {"return_held_counts_when_pressed_and_when_released",
       {{{Raise(), KeyDown(kKeyReturn)}, {.ret = true, .held = kKeyReturn}},
        {{Repeat(kKeyReturn)}, {.ret = false, .held = kKeyReturn, .pressed = kNone}},
        {{KeyUp(kKeyReturn)}, {.ret = true, .held = 0, .released = {{kKeyReturn}}}}}},
      {"return_once_then_raising_again_and_typing_works",
       {{{Raise(), Type("ا"), KeyDown(kKeyReturn), KeyUp(kKeyReturn)}, {.ret = true, .up = true}},
        {{Lower()}, {.up = false}},
        {{Raise()}, {.ret = false, .up = true, .last_char = 0, .last_key = 0}},
        {{Type("ب")}, {.ret = false, .up = true, .text = "اب"}},
        {{}, {.ret = false, .up = true, .text = "اب"}}}},
      {"held_backspace_erases_with_the_repeat",
       {{{Raise(), Type("الف€a")}, {.text = "الف€a"}},
        {{KeyDown(kKeyBackspace)},
         {.text = "الف€", .last_char = 8, .last_key = kKeyBackspace, .held = kKeyBackspace,
          .pressed = {{kKeyBackspace}}}},
        {{Repeat(kKeyBackspace)}, {.text = "الف", .held = kKeyBackspace, .pressed = kNone}},
        {{Repeat(kKeyBackspace), Repeat(kKeyBackspace)}, {.text = "ا", .held = kKeyBackspace}},
        {{Repeat(kKeyBackspace), KeyUp(kKeyBackspace)},
         {.text = "", .held = 0, .released = {{kKeyBackspace}}}},
        {{KeyDown(kKeyBackspace), KeyUp(kKeyBackspace)}, {.text = ""}}}},
      {"raise_forgets_the_last_character_key_and_held_key",
       {{{Raise(), Type("a"), KeyDown(kKeyBackspace)}, {.last_char = 8, .held = kKeyBackspace}},
        {{Lower(), Raise()}, {.text = "", .last_char = 0, .last_key = 0, .held = 0}}}},
      {"desktop_keys_with_the_keyboard_down",
       {{{KeyDown(kKeyEscape)}, {.keys = "e", .pressed = kNone}},
        {{Repeat(kKeyEscape), KeyUp(kKeyEscape)}, {.keys = ""}},
        {{KeyDown(kKeySpace), Type(" "), KeyUp(kKeySpace)}, {.keys = "s", .text = ""}},
        {{KeyDown(kKeyMediaPlay), KeyUp(kKeyMediaPlay), KeyDown(kKeyMediaNext), KeyUp(kKeyMediaNext),
          KeyDown(kKeyMediaPrev), KeyUp(kKeyMediaPrev)},
         {.keys = "pnv"}},
        {{}, {.keys = ""}}}},
      {"desktop_keys_while_typing_and_space_types",
       {{{Raise(), KeyDown(kKeyEscape), KeyUp(kKeyEscape)}, {.keys = "e", .pressed = {{kKeyEscape}}}},
        {{KeyDown(kKeySpace), Type(" "), KeyUp(kKeySpace)}, {.keys = "", .text = " ", .pressed = {{kKeySpace}}}},
        {{KeyDown(kKeyMediaNext), KeyUp(kKeyMediaNext)}, {.keys = "n"}}}},
      // The player's keys act only with the keyboard down; while it is up they type.
      {"listening_keys_only_with_the_keyboard_down",
       {{{KeyDown(']'), Type("]"), KeyUp(']'), KeyDown('['), KeyUp('['), KeyDown('t'), KeyUp('t'),
          KeyDown('c'), KeyUp('c'), KeyDown(kKeyLeft), KeyUp(kKeyLeft), KeyDown(kKeyRight), KeyUp(kKeyRight)},
         {.keys = "][tc<>", .text = ""}},
        {{Repeat(kKeyRight)}, {.keys = ""}},
        {{Raise(), KeyDown(']'), Type("]"), KeyUp(']'), KeyDown('t'), Type("t"), KeyUp('t'), KeyDown(kKeyLeft),
          KeyUp(kKeyLeft)},
         {.keys = "", .text = "]t"}}}},
      {"message_dialog_takes_taps_wheel_and_keys_until_ok",
       {{{Show("m1"), Show("m2"), Down(100, 200), Up()}, {.at = {{-1, -1}}, .message = "m1"}},
        {{Wheel(70), KeyDown(kKeyEscape), KeyUp(kKeyEscape), Down(100, 200)}, {.message = "m1"}},
        {{Up(), Ok()}, {.message = "m2"}},
        {{Ok(), Down(100, 200), Up()}, {.message = ""}},  // the closing frame sees no touch
        {{Down(100, 200), Up()}, {.touch = "phr", .at = {{100, 200}}, .message = ""}}}},
      {"typing_goes_on_under_a_message",
       {{{Raise(), Show("m"), Type("a")}, {.text = "a", .message = "m"}}}},
      {"a_touch_held_when_a_message_comes_up_is_let_go",
       {{{Down(100, 200)}, {.touch = "ph"}},
        {{Show("m")}, {.message = "m"}},
        {{Up()}, {.message = "m"}},
        {{Ok()}, {.message = ""}},
        {{}, {.message = ""}},
        {{Down(120, 220), Up()}, {.touch = "phr", .at = {{120, 220}}}}}},
  };
  return table;
}

// ---- running a case ----

std::string keys_seen(const Keyboard& k) {
  // Asks for presses that are new in this frame, so a key that merely repeats adds nothing. The
  // fixed order makes the result comparable as a plain string: the next key struck before
  // play/pause would still read "pn".
  std::string s;
  if (k.pressed(Key::escape)) s += 'e';
  if (k.pressed(Key::space)) s += 's';
  if (k.pressed(Key::media_play)) s += 'p';
  if (k.pressed(Key::media_next)) s += 'n';
  if (k.pressed(Key::media_prev)) s += 'v';
  if (k.pressed(Key::speed_up)) s += ']';
  if (k.pressed(Key::speed_down)) s += '[';
  if (k.pressed(Key::sleep)) s += 't';
  if (k.pressed(Key::continuous)) s += 'c';
  if (k.pressed(Key::left)) s += '<';
  if (k.pressed(Key::right)) s += '>';
  return s;
}

std::string touch_seen(const TouchFrame& t) {
  std::string s;
  if (t.pressed) s += 'p';
  if (t.held) s += 'h';
  if (t.released) s += 'r';
  return s;
}

// The member pointer selects key_pressed or key_released, so one loop answers both questions and
// both lists come out in the order of kProbes.
std::vector<int> probes(const Keyboard& k, bool (Keyboard::*seen)(int) const) {
  std::vector<int> out;
  for (int code : kProbes)
    if ((k.*seen)(code)) out.push_back(code);
  return out;
}

// The two back ends expose the open message differently and Platform offers no common way to ask.
// Whatever is not the simulated twin is taken to be the SDL platform without a check, so another
// back end would need its own branch here. An empty result means no message, so a case should not
// show one with empty text.
std::string message_seen(Platform& p) {
  if (auto* sim = dynamic_cast<SimPlatform*>(&p)) return sim->message_open() ? *sim->message_open() : "";
  const MessageDialog& d = static_cast<SdlPlatform&>(p).message_dialog();
  return d.shown() ? d.text() : "";
}

// Input steps only queue something for the coming frame, while show, raise and lower act on the
// platform straight away. A Lower written before a Type in the same frame therefore has the
// keyboard down by the time the text is delivered, and the text is not taken.
void run_step(Feed& feed, const Step& s) {
  Keyboard& k = feed.platform().keyboard();
  switch (s.op) {
    case Step::down: feed.down(s.x, s.y); break;
    case Step::move: feed.move(s.x, s.y); break;
    case Step::up: feed.up(); break;
    case Step::wheel: feed.wheel(s.y); break;
    case Step::type: feed.type(s.text); break;
    case Step::key_down: feed.key_down(s.code, false); break;
    // A repeat is a key press with the repeat flag set. There is no separate feed call for it.
    case Step::key_repeat: feed.key_down(s.code, true); break;
    case Step::key_up: feed.key_up(s.code); break;
    case Step::ok: feed.message_ok(); break;
    case Step::show: feed.platform().show_message(s.text); break;
    case Step::raise: k.raise(); break;
    case Step::lower: k.lower(); break;
  }
}

// The first group of checks has no condition, so a row with an empty Want still asserts a quiet
// frame: no touch, no wheel, no Return and no desktop key. It does not assert anything about the
// text or the message.
void check(Platform& p, const Want& w) {
  const TouchFrame& t = p.touch();
  Keyboard& k = p.keyboard();
  EXPECT_EQ(touch_seen(t), w.touch);
  if (w.at) {
    EXPECT_FLOAT_EQ(t.x, w.at->first);
    EXPECT_FLOAT_EQ(t.y, w.at->second);
    // One window pixel per canvas unit here, and the twin's raw y is its canvas y.
    EXPECT_FLOAT_EQ(t.raw_y, w.at->second);
  }
  EXPECT_FLOAT_EQ(t.wheel, w.wheel);
  EXPECT_EQ(Keyboard_ReturnKey_pressed(k), w.ret);
  EXPECT_EQ(keys_seen(k), w.keys);
  if (w.up) {
    EXPECT_EQ(k.is_up(), *w.up);
  }
  if (w.text) {
    EXPECT_EQ(k.typed_text(), *w.text);
  }
  if (w.last_char) {
    // Compared as plain numbers so that a mismatch prints readable values, for example 10 for a
    // line feed.
    EXPECT_EQ(static_cast<std::uint32_t>(k.last_char()), static_cast<std::uint32_t>(*w.last_char));
  }
  if (w.last_key) {
    EXPECT_EQ(k.last_key(), *w.last_key);
  }
  if (w.held) {
    EXPECT_EQ(k.held_key(), *w.held);
  }
  if (w.pressed) {
    EXPECT_EQ(probes(k, &Keyboard::key_pressed), *w.pressed);
  }
  if (w.released) {
    EXPECT_EQ(probes(k, &Keyboard::key_released), *w.released);
  }
  if (w.message) {
    EXPECT_EQ(message_seen(p), *w.message);
  }
}

enum class Backend { window, twin };

// The parameter holds an index into cases() instead of the case itself, which keeps it small to
// copy and to print. The fixture has no state, as each test builds its own feed.
class InputTable : public ::testing::TestWithParam<std::tuple<Backend, std::size_t>> {};

TEST_P(InputTable, FramesAsTheAppSeesThem) {
  const auto [backend, index] = GetParam();
  const Case& c = cases()[index];
  std::unique_ptr<Feed> feed;
  if (backend == Backend::window) {
    // Kept under its own type until it has been checked, because ok() is not part of Feed.
    auto w = std::make_unique<WindowFeed>();
    // Stops the test here when the window could not be made. Going on would dereference a null
    // platform.
    ASSERT_TRUE(w->ok());
    feed = std::move(w);
  } else {
    feed = std::make_unique<TwinFeed>();
  }
  // Creating a window queues events of its own, and this frame lets them pass before the first
  // checked one. The twin gets the same frame so that both back ends are in step.
  feed->frame();  // a first frame with nothing in it
  for (std::size_t f = 0; f < c.frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    for (const Step& s : c.frames[f].steps) run_step(*feed, s);
    feed->frame();
    check(feed->platform(), c.frames[f].want);
  }
}

// Pairs each back end with each index, the upper bound being excluded, so a new row in the table
// is run on both without further work. The names read like window_tap_within_one_frame and
// twin_tap_within_one_frame.
INSTANTIATE_TEST_SUITE_P(
    BothBackEnds, InputTable,
    ::testing::Combine(::testing::Values(Backend::window, Backend::twin), ::testing::Range<std::size_t>(0, cases().size())),
    [](const ::testing::TestParamInfo<InputTable::ParamType>& param) {
      // The conditional yields a plain C string, and wrapping it in std::string is what lets the
      // case name be appended.
      return std::string(std::get<0>(param.param) == Backend::window ? "window_" : "twin_") +
             cases()[std::get<1>(param.param)].name;
    });

// ---- pure helpers ----

TEST(InputState, EraseLastCodePointTakesWholeLetters) {
  // Each pair is the input and what should be left of it. The last letters differ in UTF-8 length,
  // from one byte for b through three for the euro sign to four for U+1F600, and the a before them
  // must survive. An empty string stays empty.
  const std::vector<std::pair<std::string, std::string>> table{
      {"ab", "a"}, {"aé", "a"}, {"aب", "a"}, {"a€", "a"}, {"a\U0001F600", "a"}, {"", ""}};
  // Taken by copy, since the erase works in place and the table is const.
  for (auto [in, want] : table) {
    erase_last_code_point(in);
    EXPECT_EQ(in, want);
  }
}

}  // namespace
}  // namespace murattal
