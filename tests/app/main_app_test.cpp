// Main_app_obj: creation from the settings files, the pulse, the grow-in, the
// scroll-limit table and the back control.
#include <gtest/gtest.h>

#include <fstream>

#include "harness.h"
#include "input/touch.h"
#include "playback/audio_adapter.h"

namespace murattal::testing {
namespace {

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// Harness reads it. The folder must exist already, as a failed open goes unreported.
void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The Harness is given no folder of settings, so each value here is the one creation falls back
// to.
TEST(MainCreation, DefaultsWithNoFiles) {
  Harness h;
  h.to_main_menu();
  const MainApp& m = h.m();
  EXPECT_EQ(m.state, Screen::main);
  EXPECT_EQ(m.themevar, 0);
  EXPECT_EQ(m.app_alpha, 0.5);
  EXPECT_EQ(m.audio_repeat, 0);
  EXPECT_EQ(m.screen_keep, 1);
  EXPECT_FALSE(h.sim.power_saving());  // the screen is kept awake
  EXPECT_EQ(m.max_themes, 4);
  EXPECT_EQ(m.current_artist, -1);
  // -1 stands for a length not yet known; it is read only some frames after a song starts.
  EXPECT_EQ(m.length, -1);
  EXPECT_FALSE(m.titles.all_title.empty());
}

TEST(MainCreation, HandEditedAppearanceValuesReadAsTheNearestSaneValue) {
  struct Case {
    const char* theme;
    const char* alpha;
    int themevar;
    double app_alpha;
  };
  // With four themes the highest index is 3, so 9 becomes 3 and -1 becomes 0, while 1.5 loses its
  // fraction. The opacity is held between 0 and 1.01: 7 gives 1.01 and -3 gives 0. Text that is no
  // number falls back to the defaults, 0 for the theme and 0.5 for the opacity, and so do nan and
  // an empty value.
  for (const Case c : {Case{"2", "0.75", 2, 0.75}, Case{"9", "7", 3, 1.01}, Case{"-1", "-3", 0, 0},
                       Case{"abc", "nan", 0, 0.5}, Case{"1.5", "", 1, 0.5}}) {
    // Declared ahead of the Harness, so the folder outlives the app that uses it, and filled
    // before the main menu is created, which is when the values are read.
    TempFolder dir;
    write_file(dir.path() / "theme", std::string("[theme]\nvalue=") + c.theme + "\n[app_alpha]\nvalue=" +
                                         c.alpha + "\n");
    write_file(dir.path() / "setting.ini", "[screen]\nvalue=0\n[repeat]\nvalue=1\n");
    write_file(dir.path() / "artist", "[artist_i]\nvalue=1\n");
    const auto& path = dir.path();
    Harness h(OsType::linux, false, &path);
    h.to_main_menu();
    EXPECT_EQ(h.m().themevar, c.themevar) << c.theme;
    EXPECT_NEAR(h.m().app_alpha, c.app_alpha, 1e-12) << c.alpha;
    EXPECT_EQ(h.m().audio_repeat, 1);
    EXPECT_EQ(h.m().screen_keep, 0);
    EXPECT_TRUE(h.sim.power_saving());
    EXPECT_EQ(h.m().current_artist, 1);
  }
}

TEST(MainFrame, GrowInAndPulse) {
  Harness h;
  h.to_main_menu();
  h.frames(1);
  EXPECT_NEAR(h.m().MainSC, 0.05, 1e-9);
  // The scale grows by 0.05 a frame, so 1 + 19 frames bring it to 1, give or take rounding. The
  // five frames after that must not add another whole step.
  h.frames(19);
  EXPECT_GE(h.m().MainSC, 1 - 1e-9);
  h.frames(5);
  EXPECT_LT(h.m().MainSC, 1.05);

  // A second twin, because the pulse is counted from the first frame of the main menu and the
  // first twin has already run 25.
  Harness p;
  p.to_main_menu();
  p.frames(1);  // the first update only turns the pulse upwards
  EXPECT_EQ(p.m().angle, 0);
  EXPECT_TRUE(p.m().active);
  p.frames(125);
  EXPECT_NEAR(p.m().angle, 1, 1e-6);
  // The way down takes one frame more than the 125 of the way up.
  p.frames(126);
  EXPECT_NEAR(p.m().angle, 0, 1e-6);
}

TEST(MainFrame, ScrollLimitOfEachList) {
  struct Case {
    Screen state;
    ListFilter list_state;
    int artist_selected;
    int favourites;
    int downloaded;
    const char* typed;
    double limit;
  };
  // For favourites and downloaded songs the limit is (count - 5) * 140: 7 favourites give 280, 3
  // downloads give -280 and none gives -700. A short list therefore has a negative limit. An open
  // search uses its count without taking 5 off, so 6 results give 840.
  const Case cases[] = {
      {Screen::all_song, ListFilter::all, -1, 0, 0, "", 79 * 140},
      {Screen::all_song, ListFilter::all, 1, 0, 0, "", 37 * 140},
      {Screen::all_song, ListFilter::fav, 1, 0, 0, "", -700},
      {Screen::all_song, ListFilter::fav, -1, 7, 0, "", 2 * 140},
      {Screen::all_song, ListFilter::downloaded, -1, 0, 3, "", -2 * 140},
      {Screen::select_artist, ListFilter::all, -1, 0, 0, "", 140},
      {Screen::download_clean, ListFilter::all, -1, 0, 0, "", 140},
      {Screen::main, ListFilter::all, -1, 0, 0, "ال", 6 * 140},  // an open search with text wins everywhere
      {Screen::main, ListFilter::all, -1, 0, 0, "", 1234},         // no row applies: the last limit stays
  };
  for (const Case& c : cases) {
    Harness h;
    h.to_main_menu();
    MainApp& m = h.m();
    m.state = c.state;
    m.list_state = c.list_state;
    h.app.g.artist_selected = c.artist_selected;
    // Marks songs 0, 10, 20 and so on, so the count cannot come from a run of neighbouring songs.
    for (int k = 0; k < c.favourites; ++k) h.app.g.fav[k * 10] = 1;
    m.downloaded_count = c.downloaded;
    // The search is open with 6 results in every case, so the rows with no typed text show that an
    // open search alone does not change the limit.
    m.count_song_search = 6;
    m.is_search = true;
    h.sim.keyboard().typed_text() = c.typed;
    // Not a multiple of 140, so a limit left untouched cannot be mistaken for a computed one.
    m.slide.limite_abajo = 1234;
    h.frames(1);
    EXPECT_EQ(m.slide.limite_abajo, c.limit) << c.state << " " << c.list_state;
  }
}

TEST(BackControl, LeadsHomeOrBackAndRestoresTheList) {
  Harness h;
  h.to_main_menu();
  MainApp& m = h.m();
  h.app.g.previous_state = Screen::all_song;
  m.state = Screen::select_artist;  // its back control leads to previous_state
  // The scroll position kept for the list being returned to; going back must put it into
  // slide.ysli.
  m.previous_ysli = -420;
  h.sim.keyboard().raise();
  m.is_search = true;
  h.tap(67, 110);
  EXPECT_EQ(m.state, Screen::all_song);
  EXPECT_EQ(m.slide.ysli, -420);
  EXPECT_EQ(m.MainSC, 0.05);  // reset by the tap, then one grow-in step
  EXPECT_FALSE(h.sim.keyboard().is_up());
  EXPECT_TRUE(m.is_search);  // an open search stays open
}

TEST(BackControl, FromThePlayerOffersAnInterstitialAndStopsPlayback) {
  Harness h;
  h.to_main_menu();
  MainApp& m = h.m();
  h.app.g.previous_state = Screen::mylist_playlist;
  e_play(h.sim, m.audio, m.timers, fixture("two_seconds.ogg").string());
  m.state = Screen::songShow;
  // Drops the calls made on the way here, so the list below holds only what the tap caused.
  h.sim.sdk().calls.clear();
  h.tap(67 + 49, 110 - 49);  // inside the box's corner
  EXPECT_EQ(m.state, Screen::mylist_playlist);
  EXPECT_FALSE(h.sim.audio().playing());
  // The interstitial is asked for and is not ready, so a load is started and nothing is shown;
  // leaving the player does not wait for it.
  EXPECT_EQ(h.sim.sdk().calls, (std::vector<std::string>{"interstitial_loaded", "interstitial_load", "banner_hide"}));
}

// The all-songs screen draws two back controls; each once took Escape, so one
// Escape hid the banner and stopped playback twice.
TEST(BackControl, OneEscapeIsOneBackOnEveryScreen) {
  struct Case {
    Screen state;
    Screen after;
  };
  // Only the player and the group selection return to previous_state, which is all_song here. The
  // other screens lead to the main menu whatever previous_state says.
  const Case cases[] = {
      {Screen::all_song, Screen::main},          {Screen::history_latest, Screen::main},
      {Screen::moreplay_playlist, Screen::main}, {Screen::mylist_playlist, Screen::main},
      {Screen::songShow, Screen::all_song},      {Screen::select_artist, Screen::all_song},
      {Screen::setting, Screen::main},           {Screen::about, Screen::main},
      {Screen::download_clean, Screen::main},    {Screen::none, Screen::main},
  };
  for (const Case& c : cases) {
    Harness h;
    h.to_main_menu();
    h.app.g.previous_state = Screen::all_song;
    h.m().state = c.state;
    // Lets the screen run once before the calls are cleared, so that anything it does on opening
    // is not counted as part of going back.
    h.frames(1);
    h.sim.sdk().calls.clear();
    h.sim.press_key(kKeyEscape);
    h.frames(1);
    EXPECT_EQ(h.m().state, c.after) << c.state;
    EXPECT_EQ(h.count_calls("banner_hide"), 1) << c.state;
    h.frames(1);  // the screen led to sees no Escape of its own
    EXPECT_EQ(h.m().state, c.after) << c.state;
  }
}

TEST(BackControl, ATapInsideBothAllSongsBackBoxesGoesBackOnce) {
  Harness h;
  h.to_main_menu();
  h.m().state = Screen::all_song;
  h.frames(1);
  h.sim.sdk().calls.clear();
  h.tap(40, 30);  // inside (-30, -40)-(70, 60) and (17, 0)-(117, 100)
  EXPECT_EQ(h.m().state, Screen::main);
  EXPECT_EQ(h.count_calls("banner_hide"), 1);
}

TEST(BackControl, EdgeOfTheBoxIsOutside) {
  Harness h;
  h.to_main_menu();
  h.m().state = Screen::setting;
  // The box reaches 50 units each way from its centre at 67, so its right edge is 117. A point on
  // the edge misses and 116 hits.
  h.tap(117, 110);
  EXPECT_EQ(h.m().state, Screen::setting);
  h.tap(116, 110);
  EXPECT_EQ(h.m().state, Screen::main);
}

TEST(Timers, TrackLengthIsReadFiveFramesAfterPlayStarts) {
  Harness h;
  h.to_main_menu();
  MainApp& m = h.m();
  e_play(h.sim, m.audio, m.timers, fixture("two_seconds.ogg").string());
  // Starting to play sets timer 0 to 5. Four frames leave it at 1 with the length unread; the
  // fifth reads the length and puts the timer back to -1, its idle value.
  h.frames(4);
  EXPECT_EQ(m.length, -1);
  EXPECT_EQ(m.timers.left[0], 1);
  h.frames(1);
  EXPECT_NEAR(m.length, 2.0, 0.01);
  EXPECT_EQ(m.timers.left[0], -1);
}

TEST(Events, ResumeAdvertOnlyOnThePlayerWhilePlaying) {
  Harness h(OsType::android);
  h.app.post(SdkEvent{SdkReport::init_finished});
  h.frames(161);
  MainApp& m = h.m();
  // An advert is ready from here on, so the zero count on the main menu is due to the screen and
  // not to a missing advert.
  h.sim.sdk().answers.openad_loaded = 1;
  e_play(h.sim, m.audio, m.timers, fixture("two_seconds.ogg").string());
  h.app.post(ResumeEvent{});
  h.frames(1);
  EXPECT_EQ(h.count_calls("openad_show"), 0);  // main menu
  m.state = Screen::songShow;
  // The first resume was used up by the frame before, so the player needs one of its own. The clip
  // lasts two seconds and is still playing after these few frames.
  h.app.post(ResumeEvent{});
  h.frames(1);
  EXPECT_EQ(h.count_calls("openad_show"), 1);
}

}  // namespace
}  // namespace murattal::testing
