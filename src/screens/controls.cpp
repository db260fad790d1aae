// The shared controls of the screens.
#include "screens/controls.h"

#include <cmath>
#include <utility>

#include "input/scroller.h"
#include "input/touch.h"
#include "screens/screen_table.h"

namespace murattal {

namespace {
// Immediate-mode controls: a call draws for the current frame and, for the buttons, returns
// whether a released tap landed in the box, leaving the caller to act. The hit tests build on each
// other: over checks the pointer, tapped adds the release, list_tapped adds a list at rest. Group
// rows derive drawing and hit box from the same scroll offset, so they cannot drift apart.
// Controls that move or age by themselves also tell the draw list when the picture next changes.
constexpr float kHeaderX = 500;
constexpr float kAppTitleY = 50;
constexpr double kFadeStep = 0.02;
constexpr float kBackHalf = 50;  // the back control's box reaches 50 units around its image
constexpr float kClockX = 580, kClockY = 20;
constexpr float kNetworkX = 500, kNetworkY = 10;
constexpr float kIconX = 575, kIconDy = 80;
constexpr float kTitleX = 400, kTitleDy = 75;
constexpr float kPulseScale = 10;  // a list button's icon grows by angle / 10 under the pointer
constexpr double kFirstGroupTop = 186, kGroupPitch = 110;
constexpr float kGroupHeight = 105, kGroupIconX = 600, kGroupLabelX = 550, kGroupLabelDy = 54;
constexpr double kLowestTapOffset = -30;
constexpr double kSecondsPerMinute = 60;

// How far group row k stands below the first row's resting place.
double group_row_offset(const Ui& ui, int k) { return ui.m.slide._y_slide + kGroupPitch * k; }
// With the list scrolled by -50, row 2 has offset -50 + 220 = 170 and its top at 186 + 170 = 356.
float group_row_top(const Ui& ui, int k) { return static_cast<float>(kFirstGroupTop + group_row_offset(ui, k)); }
}  // namespace

bool over(const Ui& ui, const Box& b) { return check_touch(ui.touch, b.x1, b.y1, b.x2, b.y2); }

bool tapped(const Ui& ui, const Box& b) { return over(ui, b) && left_mouse_realased(ui.touch); }

bool list_tapped(const Ui& ui, const Box& b) { return tapped(ui, b) && slide_can_touch(ui.m.slide); }

bool back_pressed(Ui& ui, float x, float y) {
  ui.draw.image("back_spr", 0, x, y);
  const bool tap = tapped(ui, around(x, y, kBackHalf));
  // The exchange stands first so that Escape is used up even when a tap arrives in the same frame;
  // with tap first, || would skip it and leave Escape set for a later control.
  return std::exchange(ui.escape, false) || tap;
}

bool group_row_tapped(const Ui& ui, int k, bool lowest_tap_rule) {
  const float top = group_row_top(ui, k);
  return list_tapped(ui, {0, top, kCanvasWidth, top + kGroupHeight}) &&
         (!lowest_tap_rule || group_row_offset(ui, k) > kLowestTapOffset);
}

void draw_group_row(Ui& ui, int k, const std::string& label, bool chosen) {
  const float top = group_row_top(ui, k);
  const int look = chosen ? 1 : 0;
  ui.draw.image("artist_bg_spr", look, 0, top);
  ui.draw.image("artist_icon_spr", look, kGroupIconX, top);
  ui.draw.text(label, kGroupLabelX, top + kGroupLabelDy, HAlign::right, VAlign::middle, 1, 1,
               ui.m.select_songer_color);
}

void draw_overlay(Ui& ui, float extra_alpha) {
  ui.draw.image("background_spr", 0, 0, 0, 1, 1, static_cast<float>(ui.m.app_alpha) + extra_alpha);
}

void draw_header_lines(Ui& ui) {
  ui.draw.text(ui.m.titles.appTitle, kHeaderX, kAppTitleY, HAlign::right, VAlign::middle);
  // Looked up by ui.shown rather than m.state, since a control may change the state while the
  // frame is still being drawn.
  const HeaderTitle& t = screen_entry(ui.shown).title;
  if (t.text != nullptr)
    ui.draw.text(ui.m.titles.*(t.text), kHeaderX, t.y, HAlign::right, VAlign::middle, t.scale, t.scale);
}

void draw_header(Ui& ui) {
  ui.draw.image("header_spr", 0, 0, 0);
  draw_header_lines(ui);
}

void fade_in_music(Ui& ui) {
  MainApp& m = ui.m;
  if (m.alpha_music >= 1) return;
  m.alpha_music += kFadeStep;
  // The step that reaches 1 asks for no further frame, so a finished fade causes no redraws.
  if (m.alpha_music < 1) ui.draw.changes_within(1);
}

void clock_and_network(Ui& ui) {
  ui.draw.text(ui.platform.time_of_day_text(), kClockX, kClockY, HAlign::left, VAlign::top, 1, 1,
               kWhite, 1, FontId::number);
  // Hours and minutes: the text holds until the next whole minute.
  const double now = ui.platform.now();
  // At 125 seconds the remainder is 5, so the text holds for another 55.
  ui.draw.changes_after(kSecondsPerMinute - std::fmod(now, kSecondsPerMinute));
  ui.draw.image("network_spr", ui.platform.online() ? 1 : 0, kNetworkX, kNetworkY);
}

bool list_button(Ui& ui, const Box& b, int icon, const std::string& title) {
  DrawList& d = ui.draw;
  if (over(ui, b)) {
    d.roundrect(b.x1, b.y1, b.x2, b.y2, kBlack, 0.3f);
    d.roundrect(b.x1, b.y1, b.x2, b.y2, kWhite, 1, true);
    // An angle of 2 gives a scale of 1.2.
    const float s = 1 + static_cast<float>(ui.m.angle) / kPulseScale;
    d.image("main_icon_spr", icon, kIconX, b.y1 + kIconDy, s, s, 0.8f);
    d.changes_within(1);  // the pulse moves in every frame
    d.text(title, kTitleX, b.y1 + kTitleDy, HAlign::right, VAlign::middle, 1, 1, kWhite, 0.8f);
    d.text(title, kTitleX, b.y1 + kTitleDy, HAlign::right, VAlign::middle, 1.01f, 1.01f, kRed, 0.8f);
  } else {
    d.roundrect(b.x1, b.y1, b.x2, b.y2, kBlack, 0.5f);
    d.image("main_icon_spr", icon, kIconX, b.y1 + kIconDy);
    d.text(title, kTitleX, b.y1 + kTitleDy, HAlign::right, VAlign::middle);
  }
  return tapped(ui, b);
}

bool bar_icon(Ui& ui, const char* image, const Box& b) {
  ui.draw.image(image, 0, b.x1, b.y1);
  // Frame 1 goes over frame 0 rather than replacing it, so both are drawn under the pointer.
  if (over(ui, b)) ui.draw.image(image, 1, b.x1, b.y1);
  return tapped(ui, b);
}

}  // namespace murattal
