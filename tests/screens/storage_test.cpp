// The downloads and storage screen: its selectors and action buttons, the
// sub-pages and their choices, clearing playlists, deleting a group's files and
// downloading a group; and the download overlay of the all-songs screen.
#include <cmath>
#include <cstddef>
#include <filesystem>

#include <gtest/gtest.h>

#include "list_util.h"
#include "store/playlists.h"
#include "store/settings.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;

constexpr float kSelectorX = 450, kActionX = 100;
constexpr float kPlaylistY = 370, kDeleteY = 720, kDownloadY = 1000;
constexpr float kStorageIconX = 175, kStorageIconY = 1200;
constexpr float kCancelX = 370, kCancelY = 960;
constexpr float kOverlayCentreX = 360;
constexpr float kPercentY = 550, kGroupNameY = 450;

// The first group row's top at rest: 186 + _y_slide 396.
constexpr float kRowsTop = 582, kGroupPitch = 110, kRowMiddle = 50;

float entry_y(int index) { return 470 + 105 * static_cast<float>(index - 1); }
float group_row_y(int g) { return kRowsTop + kGroupPitch * static_cast<float>(g) + kRowMiddle; }

void open_storage(Harness& h) {
  h.tap(kStorageIconX, kStorageIconY);
  h.frames(30);  // the scroller settles at the top of the group lists
  ASSERT_EQ(h.m().state, Screen::download_clean);
}

int count_images(const Harness& h, const std::string& name) { return static_cast<int>(drawn(h, name).size()); }

bool text_drawn(const Harness& h, const std::string& text, float x, float y) {
  return find_drawn(h.app.draw_list(), [&](const DrawItem& d) {
           return d.op == DrawItem::Op::text && d.text == text && d.x == x && d.y == y;
         }) != nullptr;
}

const DrawItem* text_at(const Harness& h, float x, float y) { return testing::text_at(h.app.draw_list(), x, y); }

// Picks a group on one of the group sub-pages and comes back to sub-page "main".
void choose_group(Harness& h, float selector_y, int group, float back_y) {
  h.tap(kSelectorX, selector_y);
  h.tap(360, group_row_y(group));
  h.tap(67, back_y);
  ASSERT_EQ(h.m().delete_clean_state, "main");
}

// A download started from the storage screen for group 1: the all-songs screen
// with the overlay from the next frame on.
void start_download_from_storage(Harness& h, int group = 1) {
  h.to_main_menu();
  open_storage(h);
  choose_group(h, kDownloadY, group, 110);
  h.tap(kActionX, kDownloadY);
  ASSERT_EQ(h.m().state, Screen::all_song);
}

TEST(Storage, ActionButtonsAppearOnlyOnceSomethingIsChosen) {
  Harness h;
  h.to_main_menu();
  open_storage(h);
  h.frames(1);
  EXPECT_EQ(count_images(h, "delete_spr"), 0);
  EXPECT_EQ(count_images(h, "download_spr"), 0);
  EXPECT_TRUE(text_drawn(h, h.m().titles.playlist_todelete[0], 620, 365));
  EXPECT_TRUE(text_drawn(h, h.m().titles.select_delete_Artitsi_title, 620, 715));
  EXPECT_TRUE(text_drawn(h, h.m().titles.select_artist_song_title, 620, 995));

  h.tap(kSelectorX, kPlaylistY);
  ASSERT_EQ(h.m().delete_clean_state, "playlist_delete");
  h.tap(kSelectorX, entry_y(3));
  EXPECT_EQ(h.m().selected_playlist, 3);
  EXPECT_EQ(h.m().delete_clean_state, "playlist_delete");
  h.frames(1);
  // The chosen entry in red on a full box, the others in black.
  const std::string& chosen = h.m().titles.playlist_todelete[3];
  for (int k = 1; k <= 4; ++k) {
    const DrawItem* t = text_at(h, 620, entry_y(k));
    ASSERT_NE(t, nullptr) << k;
    EXPECT_EQ(t->text, h.m().titles.playlist_todelete[k]);
    EXPECT_EQ(t->color, k == 3 ? kRed : kBlack) << k;
  }

  h.tap(67, 110);
  ASSERT_EQ(h.m().delete_clean_state, "main");
  h.frames(1);
  const auto buttons = drawn(h, "delete_spr");
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].y, 320);
  EXPECT_EQ(count_images(h, "download_spr"), 0);
  EXPECT_TRUE(text_drawn(h, chosen, 620, 365));
}

TEST(Storage, GroupChoicesSurviveTheBackControlAndLeavingTheScreen) {
  struct Case {
    float selector_y;
    const char* page;
    float back_y;  // where the page's back control stands
    int MainApp::*choice;
    const char* button;
    float text_y;
  };
  const Case cases[] = {
      {kDeleteY, "artist_delete", 250, &MainApp::selected_artist_to_delete, "delete_spr", 715},
      {kDownloadY, "artist_download", 110, &MainApp::selected_artist_to_download, "download_spr", 995},
  };
  for (const Case& c : cases) {
    Harness h;
    h.to_main_menu();
    open_storage(h);
    h.tap(kSelectorX, c.selector_y);
    ASSERT_EQ(h.m().delete_clean_state, c.page);
    h.tap(360, group_row_y(2));
    h.tap(360, group_row_y(1));  // the page stays open: the choice can change
    EXPECT_EQ(h.m().*(c.choice), 1) << c.page;
    h.frames(1);
    EXPECT_EQ(drawn(h, "artist_bg_spr")[1].frame, 1);
    EXPECT_EQ(drawn(h, "artist_icon_spr")[2].frame, 0);
    // The other page's back position does nothing here.
    h.tap(67, c.back_y == 250 ? 110 : 250);
    EXPECT_EQ(h.m().delete_clean_state, c.page);
    h.tap(67, c.back_y);
    EXPECT_EQ(h.m().delete_clean_state, "main");
    // Leaving for the main menu and coming back keeps the choice.
    h.tap(67, 110);
    ASSERT_EQ(h.m().state, Screen::main);
    open_storage(h);
    EXPECT_EQ(h.m().*(c.choice), 1);
    EXPECT_EQ(count_images(h, c.button), 1) << c.page;
    EXPECT_TRUE(text_drawn(h, h.app.g.artist_selected_name[1], 620, c.text_y));
  }
}

TEST(Storage, GroupRowsAboveTheTopIgnoreTapsOnlyWhenChoosingADownload) {
  struct Case {
    float selector_y;
    int MainApp::*choice;
    int chosen;  // after a tap on row 0, whose offset is -50
  };
  const Case cases[] = {{kDownloadY, &MainApp::selected_artist_to_download, -1},
                        {kDeleteY, &MainApp::selected_artist_to_delete, 0}};
  for (const Case& c : cases) {
    Harness h;
    h.to_main_menu();
    open_storage(h);
    h.tap(kSelectorX, c.selector_y);
    // An open search with text lets the list scroll far past its usual end.
    h.m().is_search = true;
    h.m().count_song_search = 20;
    h.sim.keyboard().typed_text() = "x";
    scroll_to(h, -50);  // row 0 from 136 to 241, row 1 (offset 60) from 246
    h.tap(360, 200);
    EXPECT_EQ(h.m().*(c.choice), c.chosen) << c.selector_y;
    h.tap(360, 300);
    EXPECT_EQ(h.m().*(c.choice), 1) << c.selector_y;
  }
}

TEST(Storage, RowsPassUnderTheHeaderOnlyWhenChoosingADownload) {
  struct Case {
    float selector_y;
    bool header_over_rows;
  };
  for (const Case& c : {Case{kDownloadY, true}, Case{kDeleteY, false}}) {
    Harness h;
    h.to_main_menu();
    open_storage(h);
    h.tap(kSelectorX, c.selector_y);
    h.frames(1);
    const auto& items = h.app.draw_list().items();
    std::ptrdiff_t last_header = -1, last_row = -1;
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (items[k].name == "header_spr") last_header = static_cast<std::ptrdiff_t>(k);
      if (items[k].name == "artist_bg_spr") last_row = static_cast<std::ptrdiff_t>(k);
    }
    EXPECT_EQ(last_header > last_row, c.header_over_rows) << c.selector_y;
    EXPECT_EQ(count_images(h, "header_spr"), c.header_over_rows ? 2 : 1);
  }
}

// Plays of songs 3 and 45 in both played tables and song 45 in my list.
void record_plays(Harness& h) {
  Globals& g = h.app.g;
  for (int song : {3, 45}) {
    playlist_history_add(g, h.dir(), song_path(g, song), 1700000000.0, song);
    playlist_more_playing_add(g, h.dir(), song_path(g, song), song);
  }
  playlist_mylist_add(g, h.dir(), song_path(g, 45), 1);
}

// The rows listed on a playlist screen opened from the main menu; back to the menu.
std::vector<std::string> listed(Harness& h, float button_y) {
  h.tap(300, button_y);
  h.frames(60);
  scroll_to(h, 396);
  auto names = row_names(h);
  h.sim.press_key(kKeyEscape);
  h.frames(1);
  return names;
}

TEST(Storage, ClearingPlaylistsDeletesTheChosenTablesAndRestartsTheApplication) {
  struct Case {
    int entry;
    bool history_empty, moreplay_empty, mylist_empty;
  };
  const Case cases[] = {
      {1, true, true, true}, {2, true, false, false}, {3, false, true, false}, {4, false, false, true}};
  for (const Case& c : cases) {
    Harness h;
    h.to_main_menu();
    record_plays(h);
    open_storage(h);
    h.tap(kSelectorX, kPlaylistY);
    h.tap(kSelectorX, entry_y(c.entry));
    h.tap(67, 110);
    h.sim.touch_down(kActionX, kPlaylistY);
    h.frames(1);
    EXPECT_EQ(drawn(h, "delete_spr")[0].frame, 1);  // pressed under the pointer
    h.sim.touch_up();
    h.frames(1);
    EXPECT_EQ(h.app.app_restarts, 1) << c.entry;
    EXPECT_EQ(h.sim.messages().back(), "App is restarting ...");
    // Start-up makes each deleted table anew; the choice is gone with the old scene.
    h.sim.message_ok();
    h.to_main_menu();
    EXPECT_EQ(h.m().selected_playlist, 0);
    for (const char* f : {"history.file", "freq.file", "mylist.file"}) EXPECT_TRUE(fs::exists(h.dir() / f)) << f;
    const auto played = names_of(h, {3, 45});
    const auto mine = names_of(h, {45});
    EXPECT_EQ(listed(h, 600), c.history_empty ? std::vector<std::string>{} : played) << c.entry;
    EXPECT_EQ(listed(h, 750), c.moreplay_empty ? std::vector<std::string>{} : played) << c.entry;
    EXPECT_EQ(listed(h, 900), c.mylist_empty ? std::vector<std::string>{} : mine) << c.entry;
  }
}

TEST(Storage, DeletingAGroupRemovesOnlyWhatStandsAtItsSongPaths) {
  Harness h;
  h.to_main_menu();
  Globals& g = h.app.g;
  const int first = g.songer_i_start[1], last = g.songer_i_end[1] - 1;
  for (int song : {3, first, first + 1, last}) put_song(h, song);
  test::put(h.dir() / "part2" / "notes.txt", "mine");
  fs::create_directories(h.dir() / song_path(g, first + 2));  // a folder where a song would be
  g.fav[first] = 1;
  writefav(g, h.dir(), first);
  record_plays(h);  // song 45 is in group 1
  const std::string fav_file = test::slurp(h.dir() / "favfile");
  const std::string mylist_file = test::slurp(h.dir() / "mylist.file");

  open_storage(h);
  choose_group(h, kDeleteY, 1, 250);
  h.tap(kActionX, kDeleteY);
  EXPECT_EQ(h.app.app_restarts, 1);
  EXPECT_EQ(h.sim.messages().back(), "App is restarting ... all files for selected was deleted");

  for (int song : {first, first + 1, last}) EXPECT_FALSE(fs::exists(h.dir() / song_path(g, song))) << song;
  EXPECT_TRUE(fs::exists(h.dir() / song_path(g, 3)));
  EXPECT_EQ(test::slurp(h.dir() / "part2" / "notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(h.dir() / song_path(g, first + 2)));  // a folder at a song path goes too
  EXPECT_EQ(test::slurp(h.dir() / "favfile"), fav_file);
  EXPECT_EQ(test::slurp(h.dir() / "mylist.file"), mylist_file);
  // After the restart the song is still in my list, drawn as missing.
  h.sim.message_ok();
  h.to_main_menu();
  EXPECT_EQ(h.app.g.fav[first], 1);
  h.tap(300, 900);
  h.frames(60);
  scroll_to(h, 396);
  EXPECT_EQ(row_names(h), names_of(h, {45}));
  ASSERT_EQ(drawn(h, "buttonSPR").size(), 1u);
  EXPECT_EQ(drawn(h, "buttonSPR")[0].color, (Color{128, 128, 128}));
}

TEST(Storage, DeletingAGroupNeverDownloadedStillRestarts) {
  Harness h;
  h.to_main_menu();
  open_storage(h);
  choose_group(h, kDeleteY, 2, 250);
  h.tap(kActionX, kDeleteY);
  EXPECT_EQ(h.app.app_restarts, 1);
  EXPECT_EQ(h.sim.messages().back(), "App is restarting ... all files for selected was deleted");
  EXPECT_FALSE(fs::exists(h.dir() / "part3"));
}

TEST(Storage, TheDownloadButtonStartsTheGroupsDownloadOnTheAllSongsScreen) {
  Harness h;
  start_download_from_storage(h, 2);
  MainApp& m = h.m();
  EXPECT_EQ(h.app.g.previous_state, Screen::all_song);
  EXPECT_EQ(m.downloading, 1);
  EXPECT_EQ(m.current_artist, 2);
  EXPECT_EQ(m.timers.left[FrameTimers::kArchiveRequest], 120);
  EXPECT_FALSE(h.sim.power_saving());
  h.frames(1);
  EXPECT_EQ(m.tcancel, 1);
  EXPECT_EQ(count_images(h, "download_panel_spr"), 1);
  EXPECT_EQ(count_images(h, "buttonSPR"), 0);
  EXPECT_TRUE(text_drawn(h, m.titles.downloadTitle, kOverlayCentreX, 120));
  EXPECT_TRUE(text_drawn(h, m.titles.downloadTitle2, kOverlayCentreX, 380));
  EXPECT_TRUE(text_drawn(h, h.app.g.artist_selected_name[2], kOverlayCentreX, kGroupNameY));
  EXPECT_TRUE(text_drawn(h, m.titles.cancel_title, 370, 965.5f));  // the middle of its button
}

// The button was drawn from 900 to 980 while taps down to 1031 cancelled.
TEST(Storage, TheCancelButtonIsDrawnOverTheBoxItAnswers) {
  Harness h;
  start_download_from_storage(h);
  h.frames(40);
  std::vector<const DrawItem*> button;
  for (const DrawItem& d : h.app.draw_list().items())
    if (d.op == DrawItem::Op::roundrect && d.x == 170) button.push_back(&d);
  ASSERT_EQ(button.size(), 2u);  // its fill and its outline
  for (const DrawItem* d : button) {
    EXPECT_EQ(d->y, 900);
    EXPECT_EQ(d->x2, 570);
    EXPECT_EQ(d->y2, 1031);
  }
  h.tap(171, 1030);  // inside the drawn button's lower corner
  EXPECT_EQ(h.m().downloading, 0);
}

TEST(Storage, CancelCountsFromTheThirtyFirstOverlayFrame) {
  struct Case {
    int frames_before;  // overlay frames before the tap, which adds two more
    bool cancels;
  };
  for (const Case& c : {Case{0, false}, Case{28, false}, Case{29, true}, Case{200, true}}) {
    Harness h;
    start_download_from_storage(h);
    h.frames(c.frames_before);
    h.tap(kCancelX, kCancelY);
    EXPECT_EQ(h.m().downloading, c.cancels ? 0 : 1) << c.frames_before;
    EXPECT_EQ(h.sim.power_saving(), c.cancels) << c.frames_before;
    EXPECT_EQ(h.m().state, Screen::all_song);
    h.frames(1);
    EXPECT_EQ(h.m().tcancel, c.cancels ? 0 : c.frames_before + 3) << c.frames_before;
    EXPECT_EQ(count_images(h, "download_panel_spr"), c.cancels ? 0 : 1);
    EXPECT_EQ(count_images(h, "tab_spr"), c.cancels ? 3 : 0);
  }
}

TEST(Storage, CancelDisarmsTheArchiveRequestAndKeepsTheListUsable) {
  Harness h;
  start_download_from_storage(h);
  h.frames(40);
  h.sim.touch_down(kCancelX, kCancelY);
  h.frames(1);
  int boxes = 0;
  for (const DrawItem& d : h.app.draw_list().items()) {
    if (d.op != DrawItem::Op::roundrect || d.x != 170 || d.y != 900) continue;
    ++boxes;
    EXPECT_FLOAT_EQ(d.alpha, 0.7f);
  }
  EXPECT_EQ(boxes, 2);  // fill and edge
  h.sim.touch_up();
  h.frames(1);
  ASSERT_EQ(h.m().downloading, 0);
  EXPECT_EQ(h.m().timers.left[FrameTimers::kArchiveRequest], -1);
  h.frames(kRequestDelayFrames);
  EXPECT_TRUE(h.sim.sim_http().requests().empty());
  put_song(h, 0);
  h.frames(60);
  scroll_to(h, 396);
  h.tap(360, 396);  // the present first song opens the player, which leads back here
  EXPECT_EQ(h.m().state, Screen::songShow);
  EXPECT_EQ(h.app.g.previous_state, Screen::all_song);
}

TEST(Storage, TheCancelDelayKeepsItsCountOnOtherScreens) {
  Harness h;
  start_download_from_storage(h);
  h.frames(10);
  h.tap(67, 50);  // back to the main menu while the download runs
  ASSERT_EQ(h.m().state, Screen::main);
  const int counted = h.m().tcancel;
  h.frames(50);
  EXPECT_EQ(h.m().tcancel, counted);
  h.tap(300, 400);
  EXPECT_EQ(h.m().tcancel, counted);
  h.frames(1);
  EXPECT_EQ(h.m().tcancel, counted + 1);
}

// The download keeps its group when the all-groups entry clears current_artist.
TEST(Storage, OverlayStillNamesTheGroupWhenAllGroupsAreChosenDuringTheDownload) {
  Harness h;
  start_download_from_storage(h);
  h.frames(60);
  scroll_to(h, 396);
  h.tap(660, 240);  // the group picker stays active during a download
  ASSERT_EQ(h.m().state, Screen::select_artist);
  h.frames(30);
  h.tap(360, 630);  // the all-groups entry
  ASSERT_EQ(h.m().current_artist, -1);
  h.tap(67, 110);
  ASSERT_EQ(h.m().state, Screen::all_song);
  h.frames(1);
  EXPECT_TRUE(text_drawn(h, h.app.g.artist_selected_name[1], kOverlayCentreX, kGroupNameY));
  EXPECT_EQ(count_images(h, "download_panel_spr"), 1);
}

TEST(Storage, PercentageAndBarFollowTheRatio) {
  struct Case {
    double ratio;
    const char* text;
    float fill_right;  // 0: no fill drawn
  };
  const Case cases[] = {{0, "0.0 %", 0},           {0.4257, "42.6 %", 327.71f}, {0.999, "99.9 %", 499.7f},
                        {1, "100.0 %", 500},       {1.7, "100.0 %", 500},       {-0.3, "0.0 %", 0},
                        {std::nan(""), "0.0 %", 0}};
  Harness h;
  start_download_from_storage(h);
  for (const Case& c : cases) {
    h.m().ratio_download = c.ratio;
    h.frames(1);
    const DrawItem* t = text_at(h, kOverlayCentreX, kPercentY);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, c.text) << c.ratio;
    int bars = 0;
    float right = 0;
    for (const DrawItem& d : h.app.draw_list().items()) {
      if (d.op != DrawItem::Op::roundrect || d.y != 500) continue;
      ++bars;
      right = d.x2;
    }
    EXPECT_EQ(bars, c.fill_right > 0 ? 3 : 2) << c.ratio;
    if (c.fill_right > 0) {
      EXPECT_NEAR(right, c.fill_right, 0.01) << c.ratio;
    }
  }
}

}  // namespace
}  // namespace murattal::testing
