// The song row: its band, what it draws for a present and a missing song, the tap
// thresholds, the still-list test and what the play steps write.
#include <gtest/gtest.h>

#include "list_util.h"
#include "screens/song_row.h"
#include "store/playlists.h"

namespace murattal::testing {
namespace {

// Calls the row function directly, so no frame loop or scroller moves y. Both band limits are
// exclusive: 200 and 1100 draw nothing, 200.01 and 1099.99 do. An open search adds a second
// condition and replaces neither limit, so a matching name at 1100 still stays undrawn.
TEST(SongRow, DrawsOnlyInsideTheBandAndWhenTheSearchPasses) {
  struct Case {
    double y;
    const char* typed;  // nullptr: no search open
    bool drawn;
  };
  const Case cases[] = {
      {200, nullptr, false},      {200.01, nullptr, true}, {1099.99, nullptr, true},
      {1100, nullptr, false},     {-50, nullptr, false},   {600, "الف", true},
      {600, "الب", false},  // song 0 is "الفاتحة"
      {1100, "الف", false},
  };
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    h.m().is_search = c.typed != nullptr;
    h.sim.keyboard().typed_text() = c.typed ? c.typed : "";
    Ui ui = h.app.ui(h.m());
    // Opening the list has already filled the draw list; without this clear the emptiness check
    // below would see those items instead of the row's own.
    h.app.draw().clear();
    EXPECT_EQ(Draw_audio_button(ui, c.y, 0).drawn, c.drawn) << c.y;
    EXPECT_EQ(h.app.draw_list().items().empty(), !c.drawn) << c.y;
  }
}

// The pointer goes down and is not lifted, so the frame draws the row under a held touch and no
// tap completes to leave the list.
TEST(SongRow, PresentRowIsTintedUnderThePointerOnly) {
  struct Case {
    float pointer_y;
    bool tinted;
  };
  // Song 0 rests at y 396: its box runs from 326 to 466, edges outside.
  const Case cases[] = {{396, true}, {465, true}, {466, false}, {327, true}, {326, false}};
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    put_song(h, 0);
    h.sim.touch_down(360, c.pointer_y);
    h.frames(1);
    const auto rows = drawn(h, "buttonSPR");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].y, 396);
    EXPECT_EQ(rows[0].color, c.tinted ? h.m().col_over_button : kWhite) << c.pointer_y;
    EXPECT_FLOAT_EQ(rows[0].alpha, 0.7f);
  }
}

TEST(SongRow, MissingRowIsGreyWithItsDownloadIconAndAFavouriteShowsItsStar) {
  Harness h;
  open_all_songs(h);
  // Song 1 is made present as a contrast to song 0, which stays missing. Rows are drawn in list
  // order, so index 0 below is song 0 and index 1 is song 1.
  put_song(h, 1);
  h.app.g.fav[0] = 1;
  h.sim.touch_down(360, 396);  // the pointer over the missing row changes nothing
  h.frames(1);
  const auto rows = drawn(h, "buttonSPR");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].color, (Color{128, 128, 128}));
  EXPECT_FLOAT_EQ(rows[0].alpha, 0.4f);
  EXPECT_EQ(rows[1].color, kWhite);  // song 1 is present
  const auto icons = drawn(h, "download_mini_spr");
  ASSERT_FALSE(icons.empty());
  EXPECT_EQ(icons[0].x, 40);
  EXPECT_EQ(icons[0].y, 396);
  const auto stars = drawn(h, "star_spr");
  // Exactly one star: the other rows in the band are no favourites and must draw none.
  ASSERT_EQ(stars.size(), 1u);
  EXPECT_EQ(stars[0].x, 70);
  EXPECT_EQ(stars[0].y, 396);
  EXPECT_FLOAT_EQ(stars[0].xscale, 0.8f);
  EXPECT_FLOAT_EQ(stars[0].yscale, 0.8f);
  const auto names = texts_at_x(h, 510);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0].color, (Color{128, 128, 128}));
  EXPECT_FLOAT_EQ(names[0].alpha, 0.6f);
  EXPECT_EQ(names[0].y, 356);
}

TEST(SongRow, GrowsInAndLeavesTheGroupNameOutWhileItIsFlat) {
  struct Case {
    double main_sc;
    bool group_name;
  };
  // The group name's height is MainSC less 0.3, so at 0.3 it would be zero and the name is left
  // out; at 0.5 it is drawn 0.2 high. Its width stays 0.7 throughout.
  const Case cases[] = {{0.2, false}, {0.3, false}, {0.5, true}, {1, true}};
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    put_song(h, 0);
    h.m().MainSC = c.main_sc;
    h.frames(1);
    const auto rows = drawn(h, "buttonSPR");
    ASSERT_FALSE(rows.empty());
    EXPECT_FLOAT_EQ(rows[0].yscale, static_cast<float>(c.main_sc));
    int group_names = 0;
    for (const DrawItem& d : texts_at_x(h, 500)) {
      // Other rows have group names at this x too; only those level with song 0's centre are
      // counted.
      if (d.y != 396) continue;
      ++group_names;
      EXPECT_FLOAT_EQ(d.yscale, static_cast<float>(c.main_sc - 0.3));
      EXPECT_FLOAT_EQ(d.xscale, 0.7f);
    }
    EXPECT_EQ(group_names, c.group_name ? 1 : 0) << c.main_sc;
  }
}

TEST(SongRow, TapThresholdsAndBoxes) {
  struct Case {
    bool present;
    double centre;
    float tap_x;
    bool acts;  // plays a present song, starts the download of a missing one
  };
  // A present row answers once its centre is past 250, a missing one already past 230. The boxes
  // differ as well: x 10 plays a present song but does nothing on a missing one, which still
  // answers at 699.
  const Case cases[] = {
      {true, 250, 360, false}, {true, 251, 360, true},   {true, 400, 10, true},
      {false, 230, 360, false}, {false, 231, 360, true}, {false, 400, 10, false},
      {false, 400, 699, true},
  };
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    if (c.present) put_song(h, 0);
    scroll_to(h, c.centre);  // song 0 is the first row
    h.tap(c.tap_x, static_cast<float>(c.centre));
    // Both outcomes are checked for each case, so a present song must not start a download and a
    // missing one must not open the player.
    EXPECT_EQ(h.m().state == Screen::songShow, c.present && c.acts) << c.centre << "," << c.tap_x;
    EXPECT_EQ(h.m().downloading, !c.present && c.acts ? 1 : 0) << c.centre << "," << c.tap_x;
  }
}

TEST(SongRow, ATapOnAMovingListDoesNothing) {
  struct Case {
    float moved;
    bool plays;
  };
  // A move of 3 still counts as a tap, one of 4 as scrolling.
  const Case cases[] = {{3, true}, {4, false}};
  for (const Case& c : cases) {
    Harness h;
    open_all_songs(h);
    put_song(h, 1);
    h.drag(360, 536, 536 - c.moved);  // song 1  // upwards: no spring to undo the move
    EXPECT_EQ(h.m().state == Screen::songShow, c.plays) << c.moved;
  }
}

TEST(SongRow, MissingSongStartsItsGroupsDownloadOnTheAllSongsScreenOnly) {
  Harness h;
  open_all_songs(h);
  h.tap(360, 536 + 140 * 2);  // song 2, group 0
  EXPECT_EQ(h.m().downloading, 1);
  EXPECT_EQ(h.m().current_artist, 0);
  // The tap only arms the request: the countdown still stands at its full 120, where -1 would mean
  // disarmed. Power saving is off for as long as the download runs.
  EXPECT_EQ(h.m().timers.left[FrameTimers::kArchiveRequest], 120);
  EXPECT_FALSE(h.sim.power_saving());
  EXPECT_EQ(h.m().state, Screen::all_song);
}

TEST(SongRow, PlayStepsStartTheSongAndSaveBothTables) {
  Harness h;
  open_all_songs(h);
  // The row plays only if a file stands at the song's path, so a real fixture is copied there
  // before the tap.
  const std::string path = song_path(h.app.g, 30);
  std::filesystem::create_directories((h.dir() / path).parent_path());
  std::filesystem::copy_file(fixture("two_seconds.ogg"), h.dir() / path);
  h.app.g.artist_selected = 1;  // songs 21 to 57
  scroll_to(h, 300 - 140 * 9);  // song 30, the tenth row, at y 300
  // Read before the tap, because the clock runs on during its frames; the stored play time is
  // therefore compared with a tolerance of 1.
  const double now = h.sim.now();
  h.tap(360, 300);
  MainApp& m = h.m();
  EXPECT_EQ(m.state, Screen::songShow);
  EXPECT_EQ(m.selected_song_i, 30);
  EXPECT_EQ(m.current_artist, 1);
  // The list position is kept as an offset from the rest position 396: the first row stands at 300
  // - 1260 = -960, which gives -1356.
  EXPECT_DOUBLE_EQ(m.previous_ysli, 300 - 140 * 9 - 396);
  EXPECT_DOUBLE_EQ(m.MainSC, 0.05);  // reset in the tap frame, one grow-in step since
  EXPECT_EQ(m.pause, 0);
  // The length is still -1 here, while the kTrackLength timer checked below has 5 left.
  EXPECT_EQ(m.length, -1);
  EXPECT_EQ(m.rate, 0);
  EXPECT_TRUE(h.sim.audio().playing());
  EXPECT_EQ(h.sim.audio().path(), (h.dir() / path).string());
  EXPECT_EQ(m.timers.left[FrameTimers::kTrackLength], 5);

  const Globals& g = h.app.g;
  // Field 1 is the play count and the first play lifts it to 0, so 0 means played once. Field 2
  // holds the song index, which is what lists the row on the playlist screens.
  EXPECT_EQ(g.play_list_moreplaying.number(1, 30), 0);  // from -1, never played
  EXPECT_EQ(g.play_list_moreplaying.number(2, 30), 30);
  EXPECT_NEAR(g.play_list_history.number(1, 30), now, 1);
  EXPECT_EQ(g.play_list_history.number(2, 30), 30);

  // Saved at once: a fresh start from the same folder reads the same tables.
  Harness again(OsType::linux, false, &h.dir());
  // The first harness is still alive, so the tables read here were written by the play itself and
  // not on closing.
  again.frames(1);
  EXPECT_EQ(again.app.g.play_list_moreplaying, g.play_list_moreplaying);
  EXPECT_EQ(again.app.g.play_list_history, g.play_list_history);
}

}  // namespace
}  // namespace murattal::testing
