// The main menu: its hit boxes, the states they lead to, the playlist sorts and
// which controls lower the keyboard.
#include <gtest/gtest.h>

#include "../app/harness.h"
#include "store/playlists.h"

namespace murattal::testing {
namespace {

// The four list buttons also store their own screen in previous_state, the value the group
// selection's back control later returns to; the icons below them leave it at none. Taps in a gap,
// on a box's edge or beside an icon must change nothing, the keyboard included. Each row gets a
// fresh Harness, so no state carries over from the tap before.
TEST(MainMenu, EachControlLeadsToItsScreen) {
  struct Case {
    float x, y;
    Screen state;
    Screen previous_state;
    bool lowers_keyboard;
  };
  const Case cases[] = {
      {300, 400, Screen::all_song, Screen::all_song, true},
      {300, 600, Screen::history_latest, Screen::history_latest, true},
      {300, 700, Screen::moreplay_playlist, Screen::moreplay_playlist, true},
      {300, 900, Screen::mylist_playlist, Screen::mylist_playlist, true},
      {175, 1200, Screen::download_clean, Screen::none, false},
      {375, 1200, Screen::about, Screen::none, true},
      {575, 1200, Screen::setting, Screen::none, false},
      {300, 515, Screen::main, Screen::none, false},   // the gap between two buttons
      {50, 400, Screen::main, Screen::none, false},    // the edge of a box
      {650, 1200, Screen::main, Screen::none, false},  // beside the last icon
  };
  for (const Case& c : cases) {
    Harness h;
    h.to_main_menu();
    // Raised before the tap, so that a control which lowers the keyboard can be told from one
    // which leaves it alone.
    h.sim.keyboard().raise();
    h.tap(c.x, c.y);
    EXPECT_EQ(h.m().state, c.state) << c.x << "," << c.y;
    EXPECT_EQ(h.app.g.previous_state, c.previous_state) << c.x << "," << c.y;
    EXPECT_EQ(!h.sim.keyboard().is_up(), c.lowers_keyboard) << c.x << "," << c.y;
  }
}

TEST(MainMenu, ButtonsActWhileTheListStillMoves) {
  Harness h;
  h.frames(162);  // the scroller is still easing down from 200
  // Guards the premise: with the scroller already at rest, the tap below would prove nothing about
  // a moving list.
  ASSERT_GT(h.m().slide.ysli, 4);
  h.tap(300, 400);
  EXPECT_EQ(h.m().state, Screen::all_song);
}

TEST(MainMenu, PlaylistButtonsSizeAndSortTheirTables) {
  Harness h;
  h.to_main_menu();
  Globals& g = h.app.g;
  const auto& dir = h.dir();
  // The times are added out of order, so the newest-first rows checked below (500, 300, 100) can
  // come only from the sort on the tap.
  playlist_history_add(g, dir, "part2/053.ogg", 1700000100, 22);
  playlist_history_add(g, dir, "part1/001.ogg", 1700000500, 0);
  playlist_history_add(g, dir, "part3/060.ogg", 1700000300, 79);
  // Three adds end as a stored count of 2, which still ranks above the single add of the next
  // line.
  for (int k = 0; k < 3; ++k) playlist_more_playing_add(g, dir, "part1/093.ogg", 1);
  playlist_more_playing_add(g, dir, "part2/098.ogg", 57);

  h.tap(300, 600);
  EXPECT_EQ(g.history_list_size, 80);
  EXPECT_EQ(g.play_list_history.text(0, 0), "part1/001.ogg");
  EXPECT_EQ(g.play_list_history.text(0, 1), "part3/060.ogg");
  EXPECT_EQ(g.play_list_history.text(0, 2), "part2/053.ogg");
  EXPECT_EQ(g.play_list_history.number(1, 79), -1);  // never played: last
  // Equal keys keep their order: the never-played rows stay in song order.
  EXPECT_EQ(g.play_list_history.text(0, 3), "part1/093.ogg");

  // Put back by hand, so the next tap lands on the menu while the filled tables stay.
  h.m().state = Screen::main;
  h.tap(300, 700);
  EXPECT_EQ(g.moreplaying_size, 80);
  EXPECT_EQ(g.play_list_moreplaying.text(0, 0), "part1/093.ogg");
  EXPECT_EQ(g.play_list_moreplaying.number(1, 0), 2);
  EXPECT_EQ(g.play_list_moreplaying.text(0, 1), "part2/098.ogg");

  h.m().state = Screen::main;
  h.tap(300, 900);
  EXPECT_EQ(g.mylist_size, 80);
  EXPECT_EQ(g.play_list_mylist.text(0, 5), "part1/099.ogg");  // never sorted
}

TEST(MainMenu, TouchedButtonLooks) {
  Harness h;
  h.to_main_menu();
  // The finger stays down: a full tap would open the playlist, and the pressed look would no
  // longer be in the draw list.
  h.sim.touch_down(300, 700);
  h.frames(1);
  int outlined = 0, red = 0;
  for (const DrawItem& d : h.app.draw_list().items()) {
    outlined += d.op == DrawItem::Op::roundrect && d.outline;
    red += d.op == DrawItem::Op::text && d.color == kRed;
  }
  EXPECT_EQ(outlined, 1);
  EXPECT_EQ(red, 1);
}

}  // namespace
}  // namespace murattal::testing
