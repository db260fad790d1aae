// What the real fonts and art make of the screens' layout, rendered offscreen:
// the player's times clear of the seek bar and the canvas edge, each filter tab's
// label inside its tab, the group selection's clock and network indicator not
// hidden under the header.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/harness.h"
#include "catalogue/catalogue.h"
#include "platform/sdl/offscreen.h"
#include "playback/audio_adapter.h"
#include "shot.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;

// Renders the items of a frame that keep says to keep.
class Canvas {
 public:
  Canvas() : canvas_(test::assets_dir()) {}
  std::unique_ptr<Shot> render(const DrawList& frame, const std::function<bool(const DrawItem&)>& keep) {
    DrawList list;
    for (const DrawItem& d : frame.items()) {
      if (!keep(d)) continue;
      if (d.op == DrawItem::Op::image)
        list.image(d.name, d.frame, d.x, d.y, d.xscale, d.yscale, d.alpha, d.color);
      else if (d.op == DrawItem::Op::text)
        list.text(d.text, d.x, d.y, d.halign, d.valign, d.xscale, d.yscale, d.color, d.alpha, d.font);
      else if (d.op == DrawItem::Op::rect)
        list.rect(d.x, d.y, d.x2, d.y2, d.color, d.alpha, d.outline);
      else
        list.roundrect(d.x, d.y, d.x2, d.y2, d.color, d.alpha, d.outline);
    }
    canvas_.render(list);
    const fs::path png = dir_.path() / "shot.png";
    EXPECT_TRUE(canvas_.save_png(png.string()));
    auto shot = std::make_unique<Shot>(png);
    EXPECT_TRUE(shot->ok());
    return shot;
  }
  // The ink box of one item drawn alone over black.
  std::array<int, 4> ink(const DrawList& frame, const DrawItem* item) {
    return render(frame, [item](const DrawItem& d) { return &d == item; })->ink();
  }

 private:
  test::TempDir dir_;
  OffscreenCanvas canvas_;
};

// The times were drawn at 0.7 at (50, 742) and (652, 742), beside the bar's ends,
// where at full size "62:05" ran off the canvas and into the knob.
TEST(ScreenInk, PlayerTimesAtFullSizeStayClearOfTheBarTheKnobAndTheEdges) {
  Harness h;
  h.to_main_menu();
  const fs::path song = h.dir() / song_path(h.app.g, 0);
  fs::create_directories(song.parent_path());
  fs::copy_file(test::fixture("two_seconds.ogg"), song);
  h.app.g.previous_state = Screen::all_song;
  MainApp& m = h.m();
  m.state = Screen::songShow;
  e_play(h.sim, m.audio, m.timers, song.string());
  h.sim.audio().set_track_length(3726);  // 62:06, the longest recitation
  h.frames(5);
  Canvas canvas;
  for (double position : {0.0, 3724.9}) {  // the knob at either end of the bar
    SCOPED_TRACE(position);
    h.sim.audio().set_track_position(position);
    h.frames(1);
    const DrawList& d = h.app.draw_list();
    const DrawItem* name = find_text(d, h.app.g.song_audio_name[0]);
    ASSERT_NE(name, nullptr);
    const int name_top = canvas.ink(d, name)[1];
    int times = 0;
    for (const DrawItem& t : d.items()) {
      // Neither the clock above nor the listening row's speed below.
      if (t.op != DrawItem::Op::text || t.font != FontId::number || t.y < 700 || t.y > 800) continue;
      ++times;
      const auto box = canvas.ink(d, &t);
      SCOPED_TRACE(t.text);
      EXPECT_EQ(t.xscale, 1);
      EXPECT_GE(box[0], 0);
      EXPECT_LT(box[2], 720);
      EXPECT_GT(box[1], 775);  // below the knob, which reaches 18 beyond the bar's ends
      EXPECT_LT(box[3], name_top);
    }
    EXPECT_EQ(times, 2);
  }
}

// The tabs' art once reached 12 units past the box of 154 a tab answers.
TEST(ScreenInk, EachFilterTabLabelLiesInsideItsTab) {
  Harness h;
  h.to_main_menu();
  h.tap(300, 400);
  h.frames(30);
  const DrawList& d = h.app.draw_list();
  const Titles& t = h.m().titles;
  Canvas canvas;
  int tabs = 0;
  for (const DrawItem& tab : d.items()) {
    if (tab.op != DrawItem::Op::image || tab.name != "tab_spr") continue;
    const DrawItem* label = find_drawn(d, [&](const DrawItem& x) {
      const bool title = x.text == t.all_title || x.text == t.fav_title || x.text == t.download_title;
      return x.op == DrawItem::Op::text && title && x.y == 140 && x.x > tab.x && x.x < tab.x + 154;
    });
    ASSERT_NE(label, nullptr) << tab.x;
    // The tab's pill, as its art draws it within the tab's box.
    const float x0 = tab.x + 1, y0 = tab.y + 1, x1 = tab.x + 153, y1 = tab.y + 43;
    const auto ink = canvas.ink(d, label);
    SCOPED_TRACE(tab.x);
    EXPECT_GT(ink[0], x0);
    EXPECT_LT(ink[2], x1);
    EXPECT_GT(ink[1], y0);
    EXPECT_LT(ink[3], y1);
    ++tabs;
  }
  EXPECT_EQ(tabs, 3);
}

// Drawn before the opaque header, the clock and the network indicator of the
// group selection were hidden under it.
TEST(ScreenInk, GroupSelectionShowsItsClockAndNetworkIndicator) {
  Harness h(OsType::linux, true);
  h.to_main_menu();
  h.m().state = Screen::select_artist;
  h.frames(60);
  const DrawList& d = h.app.draw_list();
  ASSERT_NE(find_text(d, h.sim.time_of_day_text()), nullptr);
  Canvas canvas;
  const auto everything = canvas.render(d, [](const DrawItem&) { return true; });
  const auto without = canvas.render(d, [&](const DrawItem& x) {
    return x.name != "network_spr" && x.text != h.sim.time_of_day_text();
  });
  struct Area {
    const char* what;
    int x0, y0, x1, y1;
  };
  for (const Area& a : {Area{"clock", 580, 20, 700, 60}, Area{"network", 500, 10, 564, 58}}) {
    int changed = 0;
    for (int y = a.y0; y < a.y1; ++y)
      for (int x = a.x0; x < a.x1; ++x) {
        const Rgb p = everything->at(x, y), q = without->at(x, y);
        changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 96;
      }
    EXPECT_GT(changed, 50) << a.what;
  }
}

}  // namespace
}  // namespace murattal::testing
