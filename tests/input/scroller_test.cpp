/*
 * Feeds the scroller hand-made touch frames and checks the list offset ysli after them: drags and
 * wheel steps move it, and while no finger is down springs pull it back between 0 and minus
 * limite_abajo. A gesture is a press, then holds, then a release, passed in that order to
 * slide_updatedown; idle frames afterwards let the springs settle. A spring takes a fifth of the
 * remaining distance per frame, and the expected numbers follow from that. The last test checks
 * the hit boxes alone, without a scroller.
 */
#include "input/scroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/touch.h"

namespace murattal {
namespace {

// A scroller at rest at the top of a list with the given limit.
Scroller at_rest(double limit, double ysli = 0) {
  Scroller s;
  s.ysli = ysli;
  s.limite_abajo = limit;
  // True lets the springs act from the next frame; it is false while a finger is down.
  s.verifica = true;
  // Keeps _y_slide 396 above ysli, the same distance the resting test expects once the list has
  // settled.
  s._y_slide = ysli + 396;
  return s;
}

TouchFrame none() { return {}; }
// The first two flags are both set on the frame a touch begins; a hold keeps only the second, and
// a release has only the third.
TouchFrame press(float y) { return {true, true, false, 100, y, y}; }
TouchFrame hold(float y) { return {false, true, false, 100, y, y}; }
TouchFrame release(float y) { return {false, false, true, 100, y, y}; }

TEST(Scroller, ResetEasesFromTwoHundredTowardsTheTop) {
  Scroller s;
  slide_ini(s);
  std::vector<double> seen;
  for (int k = 0; k < 4; ++k) {
    slide_updatedown(s, none());
    seen.push_back(s._y_slide);
  }
  // The reset puts ysli at 200, and four fifths remain after each frame: 160, 128, 102.4, 81.92,
  // with 396 added to each.
  const std::vector<double> expected{556, 524, 498.4, 477.92};
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(seen[k], expected[k], 1e-9);
}

TEST(Scroller, DragFollowsTheRawPositionAndTapToleranceIsBelowFour) {
  struct Case {
    float travel;
    bool is_tap;
  };
  for (const Case c : {Case{0, true}, Case{3, true}, Case{-3, true}, Case{4, false}, Case{-40, false}}) {
    Scroller s = at_rest(1000, -300);  // mid-list: no spring acts
    slide_updatedown(s, press(500));
    slide_updatedown(s, hold(500 + c.travel));
    slide_updatedown(s, release(500 + c.travel));
    EXPECT_NEAR(s.ysli, -300 + c.travel, 1e-9) << c.travel;
    EXPECT_EQ(slide_can_touch(s), c.is_tap) << c.travel;
  }
}

TEST(Scroller, PulledPastTheTopSpringsBackFromTheReleaseFrame) {
  Scroller s = at_rest(1000);
  slide_updatedown(s, press(500));
  slide_updatedown(s, hold(550));
  EXPECT_NEAR(s.ysli, 50, 1e-9);
  slide_updatedown(s, release(550));
  EXPECT_NEAR(s.ysli, 40, 1e-9);
  slide_updatedown(s, none());
  EXPECT_NEAR(s.ysli, 32, 1e-9);
  slide_updatedown(s, none());
  EXPECT_NEAR(s.ysli, 25.6, 1e-9);
}

TEST(Scroller, PastTwoHundredTheTouchFreezesTheList) {
  Scroller s = at_rest(1000);
  slide_updatedown(s, press(0));
  // The offset is still 0 when the limit is tested, so the whole 210 goes through; from then on it
  // is past 200 and neither later hold moves it.
  slide_updatedown(s, hold(210));
  EXPECT_NEAR(s.ysli, 210, 1e-9);  // the test runs before the move, so it overshoots once
  slide_updatedown(s, hold(400));
  slide_updatedown(s, hold(-300));
  EXPECT_NEAR(s.ysli, 210, 1e-9);
  slide_updatedown(s, release(-300));
  for (int k = 0; k < 200; ++k) slide_updatedown(s, none());
  EXPECT_NEAR(s.ysli, 0, 1e-6);
}

TEST(Scroller, TouchOnTheFirstFrameAfterResetCannotDrag) {
  Scroller s;
  slide_ini(s);
  slide_updatedown(s, press(600));
  slide_updatedown(s, hold(400));
  // A reset list already sits at 200, where dragging is frozen, so 200 units of finger travel
  // change nothing until the release lets the spring act.
  EXPECT_EQ(s.ysli, 200);
  slide_updatedown(s, release(400));
  EXPECT_LT(s.ysli, 200);
}

TEST(Scroller, RestingPositionForEachLimit) {
  // For limit -140 the top spring leaves 0.8y, then the end spring adds a fifth of the way to 140:
  // y = 0.64y + 28, so y = 28 / 0.36 = 77.8, which is 140 * 5/9. The top spring must run first;
  // the other order would settle at 4/9.
  struct Case {
    double limit, rest;
  };
  // A negative limit makes both springs act each frame: rest at 5/9 of its size.
  for (const Case c : {Case{0, 0}, Case{1000, 0}, Case{-140, 140 * 5.0 / 9}, Case{-560, 560 * 5.0 / 9}}) {
    Scroller s = at_rest(c.limit, 150);
    for (int k = 0; k < 400; ++k) slide_updatedown(s, none());
    EXPECT_NEAR(s.ysli, c.rest, 1e-6) << c.limit;
    EXPECT_NEAR(s._y_slide, c.rest + 396, 1e-6);
  }
}

TEST(Scroller, SpringsUntilWhatIsLeftToMoveCannotShow) {
  struct Case {
    double limit, ysli;  // let go there
  };
  // Past the top, past the end, and a short list whose two springs pull against each other.
  for (const Case c : {Case{0, 300}, Case{1000, 120}, Case{100, -250}, Case{-140, 0}, Case{-560, 200}}) {
    Scroller s = at_rest(c.limit, c.ysli);
    EXPECT_TRUE(slide_springing(s)) << c.limit;
    int frames = 0;
    // The cap of 1000 ends the loop even if the springs never report rest. From 300 with limit 0,
    // the distance falls below 0.01 after 47 frames.
    for (; slide_springing(s) && frames < 1000; ++frames) slide_updatedown(s, none());
    EXPECT_LT(frames, 100) << c.limit;
    const double resting = s.ysli;
    for (int k = 0; k < 400; ++k) slide_updatedown(s, none());
    EXPECT_LT(std::fabs(s.ysli - resting), 0.01) << c.limit;
  }
  // A held touch keeps the springs off, so the list waits for the finger.
  Scroller held = at_rest(0, 300);
  slide_updatedown(held, press(600));
  EXPECT_FALSE(slide_springing(held));
  EXPECT_FALSE(slide_springing(at_rest(500, -200)));  // between the ends
}

TEST(Scroller, ReleasedBetweenTheEndsStaysPut) {
  Scroller s = at_rest(500);
  slide_updatedown(s, press(600));
  slide_updatedown(s, hold(400));
  slide_updatedown(s, release(400));
  for (int k = 0; k < 50; ++k) slide_updatedown(s, none());
  // Exact equality holds because no spring touches an offset between -500 and 0.
  EXPECT_EQ(s.ysli, -200);
}

TEST(Scroller, PulledPastTheEndSpringsToTheLimit) {
  Scroller s = at_rest(100, -100);
  slide_updatedown(s, press(600));
  slide_updatedown(s, hold(450));
  slide_updatedown(s, release(450));
  // The drag of -150 leaves ysli at -250, and the release frame already takes back a fifth of the
  // 150 overshoot, giving -220.
  EXPECT_NEAR(s.ysli, -250 + (-100 + 250) * 0.2, 1e-9);
  for (int k = 0; k < 200; ++k) slide_updatedown(s, none());
  EXPECT_NEAR(s.ysli, -100, 1e-6);
}

TouchFrame wheel(float dy, bool held = false) {
  // The held frame stays at y 500, matching press(500), so the wheel is the only movement in it.
  TouchFrame t = held ? hold(500) : none();
  t.wheel = dy;
  return t;
}

TEST(Scroller, WheelMovesAsADragOfTheSameLengthWould) {
  // Each case: a list, one wheel step, and ysli after it and after the springs settle.
  struct Case {
    const char* name;
    double limit, ysli;
    float dy;
    double after, settled;
  };
  // Movement is tested first, then the step is applied, then the springs act. At -301 with limit
  // 100 the offset is beyond -300, so the wheel is ignored and the spring alone gives -260.8; at
  // -190 with limit 0 the step is still allowed, reaching -230 before the spring returns it to
  // -184.
  const Case cases[] = {
      {"mid-list moves and stays", 1000, -300, -140, -440, -440},
      {"past the top springs back in the same frame", 1000, 0, 50, 40, 0},
      {"past the end springs to the limit", 100, -100, -150, -250 + 150 * 0.2, -100},
      {"frozen at 200 after a reset", 1000, 200, -70, 200 - 200 * 0.2, 0},
      {"below -(limit + 200) cannot move", 100, -301, 70, -301 + 201 * 0.2, -100},
      {"the test runs before the move: one step overshoots", 0, -190, -40, -230 + 230 * 0.2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scroller s = at_rest(c.limit, c.ysli);
    slide_updatedown(s, wheel(c.dy));
    EXPECT_NEAR(s.ysli, c.after, 1e-9);
    EXPECT_TRUE(s.verifica);
    for (int k = 0; k < 300; ++k) slide_updatedown(s, none());
    EXPECT_NEAR(s.ysli, c.settled, 1e-6);
  }
}

TEST(Scroller, WheelDuringATouchMakesItADrag) {
  Scroller s = at_rest(1000, -300);
  slide_updatedown(s, press(500));
  EXPECT_TRUE(slide_can_touch(s));
  slide_updatedown(s, wheel(-70, true));
  EXPECT_FALSE(s.verifica);  // springs stay off while the finger is down
  // The finger lifts exactly where it went down, so only the 70 units of wheel travel can rule out
  // a tap.
  slide_updatedown(s, release(500));
  EXPECT_NEAR(s.ysli, -370, 1e-9);
  EXPECT_FALSE(slide_can_touch(s));  // the release is not a tap
}

TEST(Touch, HitBoxesAreOpenOnEverySide) {
  struct Case {
    float x, y;
    bool inside;
  };
  // Points lying exactly on an edge miss, while a hundredth inside the corner hits.
  for (const Case c : {Case{50, 60, true}, Case{10, 60, false}, Case{90, 60, false}, Case{50, 20, false},
                       Case{50, 100, false}, Case{10.01f, 20.01f, true}}) {
    TouchFrame t;
    t.x = c.x;
    t.y = c.y;
    t.released = true;
    EXPECT_EQ(check_touch(t, 10, 20, 90, 100), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(tapped(t, 10, 20, 90, 100), c.inside);
  }
}

}  // namespace
}  // namespace murattal
