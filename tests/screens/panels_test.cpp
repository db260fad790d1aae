// The group selection, settings and about screens: what their taps and drags
// change, what they save, and what they draw.
#include <gtest/gtest.h>

#include <cmath>

#include "../app/harness.h"
#include "store/ini_file.h"
#include "store/settings.h"

namespace murattal::testing {
namespace {

// Keeps draw order, so index 0 is the image drawn first. The pointers refer to the draw list's own
// items, so collect them again after a new frame. With no match the result is empty, and a
// caller's at(0) throws.
std::vector<const DrawItem*> images(const DrawList& d, const std::string& name) {
  std::vector<const DrawItem*> out;
  for (const DrawItem& it : d.items())
    if (it.op == DrawItem::Op::image && it.name == name) out.push_back(&it);
  return out;
}

// A main scene at rest on the given screen: the scroller has eased to _y_slide 396.
void open(Harness& h, Screen state) {
  // Set directly, with no tap on the way, so a test that depends on previous_state has to write it
  // itself.
  h.to_main_menu();
  h.m().state = state;
  h.frames(120);
}

// An entry's value is its position less one, so entry 0 stores -1 for all groups. The choice must
// reach three places in one tap: the global, current_artist and the file.
TEST(SelectArtist, TapSelectsSavesAndHighlightsAtOnce) {
  struct Case {
    int entry;  // 0: all groups
    int value;
  };
  for (const Case c : {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{3, 2}}) {
    Harness h;
    open(h, Screen::select_artist);
    // Starting from group 1 makes entries 0, 1 and 3 real changes, while entry 2 taps the group
    // already selected and must still save it.
    h.app.g.artist_selected = 1;
    const double slide = h.m().slide._y_slide;
    // Entries are 110 units apart and move with the scroller: at a slide of 396, entry 2 starts at
    // 186 + 220 + 396 = 802 and is tapped at 852.
    const auto top = static_cast<float>(186 + 110 * c.entry + slide);
    h.tap(300, top + 50);
    EXPECT_EQ(h.app.g.artist_selected, c.value) << c.entry;
    EXPECT_EQ(h.m().current_artist, c.value) << c.entry;
    EXPECT_EQ(read_artist_selected(h.dir()), c.value) << c.entry;
    EXPECT_EQ(h.m().state, Screen::select_artist);
    // The tapped entry shows its selected look in the tap's own frame.
    EXPECT_EQ(images(h.app.draw_list(), "artist_bg_spr").at(c.entry)->frame, 1) << c.entry;
    h.frames(1);
    const auto bgs = images(h.app.draw_list(), "artist_bg_spr");
    ASSERT_EQ(bgs.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bgs[k]->frame, k == c.entry ? 1 : 0) << c.entry << " " << k;
  }
}

TEST(SelectArtist, MovingListAndEdgesSelectNothing) {
  Harness h;
  open(h, Screen::select_artist);
  const auto top = static_cast<float>(186 + 110 + h.m().slide._y_slide);
  h.drag(300, top + 50, top + 40);  // the list follows the finger by 10 units
  EXPECT_EQ(h.app.g.artist_selected, -1);
  // Lets the list settle after the drag; the entry's top is then computed afresh, since a stale
  // slide would miss the exact edge.
  h.frames(60);
  const auto rest_top = static_cast<float>(186 + 110 + h.m().slide._y_slide);
  h.tap(300, rest_top);  // exactly on the entry's top edge
  EXPECT_EQ(h.app.g.artist_selected, -1);
  // The selection was -1 from the start, so only the absent file shows that neither touch saved
  // anything.
  EXPECT_FALSE(std::filesystem::exists(h.dir() / "artist"));
}

TEST(SelectArtist, DrawsClockNetworkAndBackToThePreviousList) {
  Harness h;
  open(h, Screen::select_artist);
  h.sim.set_online(true);
  // The draw list holds the last frame drawn, so the network change shows only after another one.
  h.frames(1);
  const DrawItem* clock = find_text(h.app.draw_list(), h.sim.time_of_day_text());
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->font, FontId::number);
  EXPECT_EQ(clock->x, 580);
  EXPECT_EQ(images(h.app.draw_list(), "network_spr").at(0)->frame, 1);
  h.app.g.previous_state = Screen::all_song;
  h.tap(67, 110);
  EXPECT_EQ(h.m().state, Screen::all_song);
}

// Previews step 200 units across and 350 down, so theme 3 wraps to (75, 600). The check mark sits
// 90 right of and 190 below its preview's corner: (165, 440) for theme 0, and y 790 for theme 3.
// The position arrays hold four entries, so a fifth theme needs one more in each.
TEST(Settings, ThemeGridPlacesPreviewsAndSavesATap) {
  Harness h;
  open(h, Screen::setting);
  const auto previews = images(h.app.draw_list(), "theme_bcr");
  // The first is the background; then one preview per theme, three to a row.
  ASSERT_EQ(previews.size(), 1u + h.m().max_themes);
  const float xs[] = {75, 275, 475, 75}, ys[] = {250, 250, 250, 600};
  for (int i = 0; i < h.m().max_themes; ++i) {
    EXPECT_EQ(previews[1 + i]->x, xs[i]) << i;
    EXPECT_EQ(previews[1 + i]->y, ys[i]) << i;
    EXPECT_FLOAT_EQ(previews[1 + i]->xscale, 0.25f) << i;
  }
  const auto check = images(h.app.draw_list(), "check_spr");
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0]->x, 165);
  EXPECT_EQ(check[0]->y, 440);

  h.tap(75 + 90, 600 + 160);  // the fourth theme
  EXPECT_EQ(h.m().themevar, 3);
  EXPECT_EQ(read_themevar(h.dir(), h.m().max_themes), 3);
  h.frames(1);
  EXPECT_EQ(images(h.app.draw_list(), "theme_bcr").at(0)->frame, 3);  // the background follows
  EXPECT_EQ(images(h.app.draw_list(), "check_spr").at(0)->y, 790);
}

// The value is (x - 85) / 550, and the bar reacts just inside 90 and 640, so it runs slightly past
// 1 at the right. The level shown is the percentage raised to a whole number: 0.909 gives 1 and
// 100.909 gives 101.
TEST(Settings, TransparencyBarFollowsTheHeldTouchUnclamped) {
  struct Case {
    float x;
    double alpha;
    const char* level;
  };
  const Case cases[] = {
      {90.001f, 5.001 / 550, "1"},     // the bar's far left: never 0
      {639.999f, 554.999 / 550, "101"},  // its far right: past 100
      {360, 275.0 / 550, "50"},
  };
  for (const Case& c : cases) {
    Harness h;
    open(h, Screen::setting);
    // Held and never released: the bar acts on the touch itself and saves in the same frame.
    h.sim.touch_down(c.x, 1070);
    h.frames(1);
    EXPECT_NEAR(h.m().app_alpha, c.alpha, 1e-4) << c.x;
    EXPECT_NEAR(read_app_alpha(h.dir()), c.alpha, 1e-4) << c.x;
    h.frames(1);  // the level is drawn after the bar's change
    EXPECT_NE(find_text(h.app.draw_list(), c.level), nullptr) << c.x;
  }
}

// Computed in single precision, a tap at x 140 stored 0.10000000149 and showed 11.
TEST(Settings, TransparencyLevelsOnWholeTenthsShowTheirTenths) {
  // Each x is 85 plus a multiple of 55: 250 gives 165 / 550 = 0.3. Because the level is rounded
  // up, the slightest excess over a tenth would show one more.
  const struct {
    float x;
    const char* level;
  } cases[] = {{140, "10"}, {195, "20"}, {250, "30"}, {305, "40"}, {415, "60"}, {525, "80"}};
  for (const auto& c : cases) {
    Harness h;
    open(h, Screen::setting);
    h.sim.touch_down(c.x, 1070);
    h.frames(2);
    const double tenths = std::stod(c.level) / 100;
    // Compared exactly on purpose: a tolerance would hide the tiny excess that tips the level
    // over. The file must return the same double too.
    EXPECT_EQ(h.m().app_alpha, tenths) << c.x;
    EXPECT_EQ(read_app_alpha(h.dir()), tenths) << c.x;
    EXPECT_NE(find_text(h.app.draw_list(), c.level), nullptr) << c.x;
  }
}

// The touch need not begin on the bar: once it slides in, each held frame sets and saves a value.
TEST(Settings, SlidingIntoTheBarWritesEveryHeldFrameAndLiftingKeepsTheValue) {
  Harness h;
  open(h, Screen::setting);
  h.sim.touch_down(360, 1000);  // above the bar
  h.frames(1);
  EXPECT_DOUBLE_EQ(h.m().app_alpha, 0.5);
  // A touch above the bar must leave the default 0.5 alone and write no file.
  EXPECT_FALSE(std::filesystem::exists(h.dir() / "theme"));
  // Reading the file after each step, at 115, 215 and 315 over 550, shows that saving does not
  // wait for the lift.
  for (float x = 200; x <= 400; x += 100) {
    h.sim.touch_move(x, 1070);
    h.frames(1);
    EXPECT_NEAR(read_app_alpha(h.dir()), (x - 85) / 550, 1e-6) << x;
  }
  h.sim.touch_up();
  h.frames(1);
  EXPECT_NEAR(h.m().app_alpha, 315.0 / 550, 1e-6);
  // The last held value, 315 / 550, is 57.27 percent, raised to 58.
  EXPECT_NE(find_text(h.app.draw_list(), "58"), nullptr);
}

// Nothing is saved beforehand, so the check mark on the first preview and the level come from the
// defaults.
TEST(Settings, NoThemeFileShowsThemeZeroAndLevelFifty) {
  Harness h;
  open(h, Screen::setting);
  EXPECT_EQ(images(h.app.draw_list(), "check_spr").at(0)->x, 165);
  EXPECT_NE(find_text(h.app.draw_list(), "50"), nullptr);
}

// The place of the release decides, not only that of the press: a finger that slides off the
// button cancels the link.
TEST(About, LinkOpensOnlyOnAReleaseInside) {
  Harness h;
  open(h, Screen::about);
  h.sim.touch_down(300, 650);
  h.frames(1);
  h.sim.touch_move(300, 750);  // released below the button
  // Moved and lifted before the next frame, so the screen sees the new place and the release
  // together.
  h.sim.touch_up();
  h.frames(1);
  EXPECT_TRUE(h.sim.opened_urls().empty());
  h.tap(150, 650);  // on the left edge
  EXPECT_TRUE(h.sim.opened_urls().empty());
  h.tap(300, 650);
  // Asserted, so that a missing link ends the test before the first element is read. Exactly one
  // also shows that the two earlier touches added nothing.
  ASSERT_EQ(h.sim.opened_urls().size(), 1u);
  EXPECT_EQ(h.sim.opened_urls()[0], h.m().url_fb_page);
  EXPECT_EQ(h.m().state, Screen::about);
}

TEST(About, NameLineReadsApplicationThenName) {
  Harness h;
  open(h, Screen::about);
  const Titles& t = h.m().titles;
  // Looks for the joined string, so the two parts must be drawn as one text in this order.
  const DrawItem* line = find_text(h.app.draw_list(), t.appTitle + t.about_app);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->x, 360);
  EXPECT_EQ(line->y, 400);
  EXPECT_NE(find_text(h.app.draw_list(), t.about_text), nullptr);
  EXPECT_NE(find_text(h.app.draw_list(), t.about_about), nullptr);
}

// Settings and about go back to the main menu, the group selection to previous_state. Going back
// also lowers the keyboard; on the main menu the key does nothing, so the keyboard stays up.
TEST(BackControl, EscapeDoesWhatEachScreensBackDoes) {
  struct Case {
    Screen state;
    Screen previous_state;
    Screen after;
  };
  const Case cases[] = {
      {Screen::setting, Screen::none, Screen::main},
      {Screen::about, Screen::none, Screen::main},
      {Screen::select_artist, Screen::all_song, Screen::all_song},
      {Screen::main, Screen::none, Screen::main},  // the main menu has no back control
  };
  for (const Case& c : cases) {
    Harness h;
    open(h, c.state);
    // Written before the key is pressed, because the group selection reads its way back from here.
    h.app.g.previous_state = c.previous_state;
    h.sim.keyboard().raise();
    h.sim.press_key(kKeyEscape);
    h.frames(1);
    EXPECT_EQ(h.m().state, c.after) << c.state;
    EXPECT_EQ(h.sim.keyboard().is_up(), c.state == Screen::main) << c.state;
  }
}

}  // namespace
}  // namespace murattal::testing
