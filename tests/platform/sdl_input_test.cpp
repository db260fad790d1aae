// The window-to-canvas mapping with letterbox bars, SDL's key and wheel events,
// and the window platform's event handling (dummy video). The input rules
// themselves are tested against both back ends in tests/input.

#include <SDL.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/sdl/canvas_map.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/sdl/sdl_platform.h"

namespace murattal {
namespace {

// ---- canvas mapping ----

TEST(CanvasMapTest, WindowPointsMapThroughTheLetterbox) {
  struct Case {
    const char* name;
    int out_w, out_h;
    float ratio;  // output pixels per window unit
    float wx, wy;
    float want_scale, want_x, want_y;
  };
  // The scale is the smaller of output width / 720 and output height / 1280, and the space left
  // over is split evenly. A 1000 x 1280 output has scale 1 and 280 spare pixels, so each bar is
  // 140 wide and window x 140 is canvas x 0. A point in a bar is not clamped: x 70 becomes -70.
  const std::vector<Case> cases{
      {"exact size", 720, 1280, 1, 360, 640, 1, 360, 640},
      {"double size", 1440, 2560, 1, 1440, 2560, 2, 720, 1280},
      {"bars left and right", 1000, 1280, 1, 140, 0, 1, 0, 0},
      {"bars above and below", 720, 1600, 1, 720, 1440, 1, 720, 1280},
      {"small window", 360, 640, 1, 90, 160, 0.5f, 180, 320},
      {"HiDPI: 2 pixels per window unit", 720, 1280, 2, 180, 320, 1, 360, 640},
      {"a point in a bar is off the canvas", 1000, 1280, 1, 70, 640, 1, -70, 640},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Letterbox box = fit_canvas(k.out_w, k.out_h);
    EXPECT_FLOAT_EQ(box.scale, k.want_scale);
    // The ratio turns window units into output pixels before the bars and the scale are applied:
    // at ratio 2, the window point (180, 320) is output pixel (360, 640).
    CanvasPoint p = window_to_canvas(box, k.wx, k.wy, k.ratio, k.ratio);
    EXPECT_NEAR(p.x, k.want_x, 1e-3);
    EXPECT_NEAR(p.y, k.want_y, 1e-3);
  }
}

TEST(CanvasMapTest, FirstWindowKeepsTheCanvasShapeOnTheDisplay) {
  // Both limits are met here: on 1920 x 1080 the height decides, while on 400 x 1080 the width
  // does, since a full-height window would need about 607 pixels across.
  for (auto [dw, dh] : std::vector<std::pair<int, int>>{{1920, 1080}, {1080, 1920}, {400, 1080}, {1024, 768}}) {
    WindowSize s = initial_window_size(dw, dh);
    EXPECT_LE(s.height, dh);
    EXPECT_LE(s.width, dw);
    // Whole-pixel sizes cannot hold 720:1280 exactly, so the shape may be off by a rounding.
    EXPECT_NEAR(static_cast<double>(s.width) / s.height, 720.0 / 1280.0, 0.01) << dw << "x" << dh;
  }
}

// ---- SDL events into the input state ----

TEST(SdlEvents, KeyVariantsAndWheelDirections) {
  SDL_Event e{};
  struct KeyCase {
    SDL_Keycode sym;
    int code;
  };
  // Several SDL keys fold into one code: the main, keypad and second Return all count as Return,
  // and the Back key counts as Escape. Printable keys keep their character as the code.
  for (const KeyCase k : {KeyCase{SDLK_RETURN, kKeyReturn}, KeyCase{SDLK_KP_ENTER, kKeyReturn},
                          KeyCase{SDLK_RETURN2, kKeyReturn}, KeyCase{SDLK_AC_BACK, kKeyEscape},
                          KeyCase{SDLK_AUDIOPLAY, kKeyMediaPlay}, KeyCase{SDLK_b, 'b'},
                          KeyCase{SDLK_LEFT, kKeyLeft}, KeyCase{SDLK_RIGHT, kKeyRight},
                          KeyCase{SDLK_RIGHTBRACKET, ']'}, KeyCase{SDLK_t, 't'}})
    EXPECT_EQ(key_code(k.sym), k.code) << k.sym;

  struct WheelCase {
    float precise;
    Uint32 direction;
    float travel;
  };
  // Travel is the precise wheel amount times kWheelStep, so half a notch counts as half a step. A
  // flipped wheel reports the opposite sign, which has to be undone.
  for (const WheelCase w : {WheelCase{1, SDL_MOUSEWHEEL_NORMAL, kWheelStep},
                            WheelCase{-0.5f, SDL_MOUSEWHEEL_NORMAL, -kWheelStep / 2},
                            WheelCase{1, SDL_MOUSEWHEEL_FLIPPED, -kWheelStep}}) {
    InputState in;
    // The order matters: begin_frame opens the frame, feed_input collects its events, and touch()
    // shows the wheel travel only after latch.
    in.begin_frame();
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = w.precise;
    e.wheel.direction = w.direction;
    EXPECT_TRUE(feed_input(in, e));
    in.latch();
    EXPECT_FLOAT_EQ(in.touch().wheel, w.travel);
  }
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  InputState in;
  // The return value says whether the event was taken as input; plain mouse motion is not.
  EXPECT_FALSE(feed_input(in, e));
}

// ---- the window platform under the dummy video driver ----

struct NullSdk : AdSdk {
  void init() override {}
  void set_child_directed(int) override {}
  void set_under_age(int) override {}
  void set_max_rating(int) override {}
  void consent_update(int) override {}
  int consent_status() override { return 0; }
  void consent_form_load() override {}
  bool consent_form_available() override { return false; }
  void consent_form_show() override {}
  void non_personalised() override {}
  void banner_create(int, bool) override {}
  void banner_show() override {}
  void banner_hide() override {}
  std::optional<double> banner_height() override { return std::nullopt; }
  void interstitial_load() override {}
  bool interstitial_loaded() override { return false; }
  void interstitial_show() override {}
  void openad_load(int) override {}
  bool openad_loaded() override { return false; }
  void openad_show() override {}
  bool ad_showing() override { return false; }
};

// Answers zero to both queries and ignores requests, so the platform can be built without a
// tracking service.
struct NullTracking : Tracking {
  int available() override { return 0; }
  int status() override { return 0; }
  void request() override {}
};

// Builds a fresh platform for each test and feeds it through SDL's event queue. Pushed events have
// no effect until the next begin_frame reads them.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SdlOptions o;
    o.window_height = 640;  // 360 x 640: half the canvas, no bars
    o.audio = false;
    std::string error;
    p_ = SdlPlatform::create(OsType::android, sdk_, tracking_, o, &error);
    ASSERT_NE(p_, nullptr) << error;
    ASSERT_TRUE(p_->begin_frame());
  }

  // A left-button event at window coordinates (x, y).
  static void button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    // SDL copies the event into its queue, so the local one may go out of scope.
    SDL_PushEvent(&e);
  }
  static void window_event(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    SDL_PushEvent(&e);
  }

  // The platform is declared last and so destroyed first, while the two stubs it was given still
  // exist.
  NullSdk sdk_;
  NullTracking tracking_;
  std::unique_ptr<SdlPlatform> p_;
};

TEST_F(WindowTest, ClickWithinOneFrameIsSeenInCanvasUnits) {
  EXPECT_EQ(p_->os(), OsType::android);
  // Both events are queued before the frame begins, so a click shorter than a frame must still
  // show as pressed, held and released together.
  button(SDL_MOUSEBUTTONDOWN, 180, 320);
  button(SDL_MOUSEBUTTONUP, 180, 320);
  ASSERT_TRUE(p_->begin_frame());
  const TouchFrame& t = p_->touch();
  EXPECT_TRUE(t.pressed);
  EXPECT_TRUE(t.held);
  EXPECT_TRUE(t.released);
  // The window is half the canvas size, so 180 / 0.5 gives 360 and 320 / 0.5 gives 640; raw_y
  // stays in window units.
  EXPECT_FLOAT_EQ(t.x, 360);
  EXPECT_FLOAT_EQ(t.y, 640);
  EXPECT_FLOAT_EQ(t.raw_y, 320);
  ASSERT_TRUE(p_->begin_frame());
  // The flags last for one frame: with no new events, the next begin_frame clears them.
  EXPECT_FALSE(p_->touch().pressed || p_->touch().held || p_->touch().released);
}

TEST_F(WindowTest, MessageDialogTakesTouchesUntilOk) {
  p_->show_message("خطا في التنزيل");
  // A second message does not replace the first; it waits until the first is closed.
  p_->show_message("App is restarting ...");
  ASSERT_TRUE(p_->begin_frame());
  p_->present(DrawList{});  // lays the dialog out
  const SDL_FRect ok = p_->message_dialog().ok_box();
  // Window units are half canvas units here.
  const int ok_x = static_cast<int>((ok.x + ok.w / 2) / 2), ok_y = static_cast<int>((ok.y + ok.h / 2) / 2);
  // 30 canvas units above the OK box, which is 15 window units here.
  const int above_x = ok_x, above_y = static_cast<int>((ok.y - 30) / 2);

  struct Step {
    int x, y;
    const char* text_after;  // "" when no message is left
  };
  // The OK point was measured on the first message and is used for the second as well, so it has
  // to fall inside both boxes.
  const std::vector<Step> steps{
      {above_x, above_y, "خطا في التنزيل"},  // on the panel, not on OK
      {10, 10, "خطا في التنزيل"},            // on the dimmed app
      {ok_x, ok_y, "App is restarting ..."},  // OK: the next message comes up
      {ok_x, ok_y, ""},
  };
  for (const Step& s : steps) {
    button(SDL_MOUSEBUTTONDOWN, s.x, s.y);
    button(SDL_MOUSEBUTTONUP, s.x, s.y);
    ASSERT_TRUE(p_->begin_frame());
    const TouchFrame& t = p_->touch();
    // This holds for the last OK too: the tap that closes the dialog must not also press something
    // in the app beneath it.
    EXPECT_FALSE(t.pressed || t.held || t.released) << "a touch reached the app at " << s.x << "," << s.y;
    // The app is given a point left of the canvas, so nothing drawn there can count as touched.
    EXPECT_LT(t.x, 0);
    if (*s.text_after) {
      ASSERT_TRUE(p_->message_dialog().shown());
      EXPECT_EQ(p_->message_dialog().text(), s.text_after);
    } else {
      EXPECT_FALSE(p_->message_dialog().shown());
    }
    // Lays out the message that is now on top, so that its OK box is in place before the next
    // click.
    p_->present(DrawList{});
  }
  button(SDL_MOUSEBUTTONDOWN, 180, 320);
  button(SDL_MOUSEBUTTONUP, 180, 320);
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_TRUE(p_->touch().released);
}

TEST_F(WindowTest, ResumeIsNoticedOnceAfterTheWindowWasAway) {
  EXPECT_FALSE(p_->take_resume_notice());
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);  // focus without having lost it
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_FALSE(p_->take_resume_notice());
  // Three events of one return arrive within a single frame and must give one notice, which
  // take_resume_notice then clears.
  window_event(SDL_WINDOWEVENT_MINIMIZED);
  window_event(SDL_WINDOWEVENT_RESTORED);
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_TRUE(p_->take_resume_notice());
  EXPECT_FALSE(p_->take_resume_notice());
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoop) {
  // A quit request shows only in begin_frame's result, which is what the caller's loop has to
  // test.
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(p_->begin_frame());
}

TEST_F(WindowTest, ClockCountsSecondsSinceTheEpoch) {
  EXPECT_NEAR(p_->now(), static_cast<double>(std::time(nullptr)), 5);
  EXPECT_FALSE(p_->time_of_day_text().empty());
}

}  // namespace
}  // namespace murattal
