// The player screen on the simulated platform: track changes and their ranges,
// the end-of-track rule, the seek bar, the toggles and their files, pause, and
// what the screen draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../app/harness.h"
#include "catalogue/catalogue.h"
#include "store/ini_file.h"
#include "store/playlists.h"
#include "store/resume_positions.h"
#include "store/settings.h"
#include "text/time_texts.h"
#include "playback/controller.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;

// The song's file, a real two-second recording, at its song path.
void put_song(Harness& h, int song) {
  const fs::path file = h.dir() / song_path(h.app.g, song);
  fs::create_directories(file.parent_path());
  fs::copy_file(fixture("two_seconds.ogg"), file, fs::copy_options::overwrite_existing);
}

// The player as a song row leaves it: the song's file present and playing, its
// group in current_artist, and the length read five frames later.
struct Player {
  explicit Player(int song, int artist_selected = -1, OsType os = OsType::linux) : h(os) {
    if (os == OsType::android) h.app.post(SdkEvent{SdkReport::init_finished});
    h.to_main_menu();
    Globals& g = h.app.g;
    g.artist_selected = artist_selected;
    g.previous_state = Screen::all_song;
    put_song(h, song);
    h.m().state = Screen::songShow;
    playback_open(h.app.playback(h.m()), song);
  }
  // Starts over with a track of the given length, read by the timer as usual.
  void with_length(double seconds) {
    h.sim.audio().set_track_length(seconds);
    h.frames(5);
    ASSERT_EQ(h.m().length, seconds);
  }
  MainApp& m() { return h.m(); }
  Harness h;
};

int group_start(const Globals& g, int group) { return g.songer_i_start.at(group); }
int group_last(const Globals& g, int group) { return g.songer_i_end.at(group) - 1; }

TEST(PlayerTrackChange, WalksItsRangeAndWraps) {
  const Globals g = test::with_catalogue();
  ASSERT_EQ(g.songer_i_start.size(), 3u);
  struct Case {
    const char* what;
    int artist_selected;
    int current_artist;  // -1: the song's own group
    int song;
    bool next;
    int expected;
  };
  const Case cases[] = {
      {"all groups: next in the middle", -1, -1, 10, true, 11},
      {"all groups: next on the last song", -1, -1, g.max_song, true, 0},
      {"all groups: previous on the first song", -1, -1, 0, false, g.max_song},
      {"all groups: next crosses into the next group", -1, -1, group_last(g, 0), true, group_start(g, 1)},
      {"all groups: previous crosses back", -1, -1, group_start(g, 2), false, group_last(g, 1)},
      {"one group: next on its last song", 1, -1, group_last(g, 1), true, group_start(g, 1)},
      {"one group: previous on its first song", 1, -1, group_start(g, 1), false, group_last(g, 1)},
      {"one group: previous in the middle", 1, -1, group_start(g, 1) + 3, false, group_start(g, 1) + 2},
      // From a playlist the song's group may differ from the selected one: its group is walked.
      {"song of another group", 0, 2, group_last(g, 2), true, group_start(g, 2)},
  };
  for (const Case& c : cases) {
    Player p(c.song, c.artist_selected);
    if (c.current_artist >= 0) p.m().current_artist = c.current_artist;
    p.with_length(2);
    put_song(p.h, c.expected);
    p.h.sim.audio().set_track_position(1.5);
    p.h.tap(c.next ? 502 : 202, 1060);
    EXPECT_EQ(p.m().selected_song_i, c.expected) << c.what;
    EXPECT_EQ(p.m().state, Screen::songShow) << c.what;
    EXPECT_TRUE(p.h.sim.audio().playing()) << c.what;
    EXPECT_EQ(p.h.sim.audio().path(), (p.h.dir() / song_path(p.h.app.g, c.expected)).string()) << c.what;
    EXPECT_LT(p.h.sim.audio().track_position(), 0.1) << c.what;  // from its start
    EXPECT_EQ(p.m().length, -1) << c.what;  // until the timer reads the new one
    EXPECT_EQ(p.m().rate, 0) << c.what;
    EXPECT_EQ(p.m().current_artist, c.current_artist >= 0 ? c.current_artist : get_current_artist(g, c.song))
        << c.what;
    p.h.frames(5);
    EXPECT_NEAR(p.m().length, 2.0, 0.01) << c.what;
  }
}

TEST(PlayerTrackChange, OntoAMissingFileStopsAndShowsTheMainMenu) {
  for (const OsType os : {OsType::linux, OsType::android}) {
    Player p(20, -1, os);
    p.with_length(2);
    const int calls = static_cast<int>(p.h.sim.sdk().calls.size());
    p.h.tap(502, 1060);
    EXPECT_EQ(p.m().selected_song_i, 21) << os_name(os);
    EXPECT_EQ(p.m().state, Screen::main) << os_name(os);
    EXPECT_FALSE(p.h.sim.audio().playing()) << os_name(os);
    EXPECT_EQ(p.m().length, -1) << os_name(os);
    // No advert is offered and nothing is recorded in the playlists.
    EXPECT_EQ(static_cast<int>(p.h.sim.sdk().calls.size()), calls) << os_name(os);
  }
}

TEST(PlayerTrackChange, PauseThenNextPlaysUnpaused) {
  for (const OsType os : {OsType::linux, OsType::android}) {
    Player p(5, -1, os);
    p.with_length(2);
    put_song(p.h, 6);
    p.h.sim.sdk().calls.clear();
    p.h.tap(352, 1060);
    EXPECT_EQ(p.m().pause, 1) << os_name(os);
    EXPECT_TRUE(p.h.sim.audio().paused()) << os_name(os);
    EXPECT_EQ(p.h.count_calls("interstitial_load"), 1) << os_name(os);  // pausing offers an advert
    p.h.frames(1);  // the tap acts after the control is drawn: the new look shows next frame
    EXPECT_EQ(image_at(p.h.app.draw_list(), "pause_spr", 352)->frame, 1) << os_name(os);
    const double held = p.h.sim.audio().track_position();
    p.h.frames(30);
    EXPECT_EQ(p.h.sim.audio().track_position(), held) << os_name(os);

    p.h.tap(502, 1060);
    EXPECT_EQ(p.m().selected_song_i, 6) << os_name(os);
    EXPECT_EQ(p.m().pause, 0) << os_name(os);
    EXPECT_TRUE(p.h.sim.audio().playing()) << os_name(os);
    EXPECT_FALSE(p.h.sim.audio().paused()) << os_name(os);
    p.h.frames(1);
    EXPECT_EQ(image_at(p.h.app.draw_list(), "pause_spr", 352)->frame, 0) << os_name(os);
    EXPECT_EQ(p.h.count_calls("interstitial_load"), 1) << os_name(os);
  }
}

TEST(PlayerPause, ResumeContinuesWithoutAnAdvert) {
  for (const OsType os : {OsType::linux, OsType::android}) {
    Player p(5, -1, os);
    p.with_length(2);
    p.h.tap(352, 1060);
    p.h.sim.sdk().calls.clear();
    p.h.tap(352, 1060);
    EXPECT_EQ(p.m().pause, 0) << os_name(os);
    EXPECT_FALSE(p.h.sim.audio().paused()) << os_name(os);
    EXPECT_TRUE(p.h.sim.sdk().calls.empty()) << os_name(os);
    const double at = p.h.sim.audio().track_position();
    p.h.frames(6);
    EXPECT_NEAR(p.h.sim.audio().track_position(), at + 6 * kFrame, 1e-9) << os_name(os);
  }
}

TEST(PlayerEndOfTrack, RepeatsOrReturnsToTheMainMenu) {
  struct Case {
    const char* what;
    double length, position;
    int repeat;
    int frames;
    Screen state;
    bool restarted;
  };
  const Case cases[] = {
      {"repeat on, last second", 10, 9.0, 1, 1, Screen::songShow, true},
      {"repeat off, last second", 10, 9.0, 0, 1, Screen::main, false},
      {"just before the last second", 10, 8.99, 0, 1, Screen::songShow, false},
      // A track of 5 s or less never meets the rule: it ends and the player stays.
      {"a 5-second track plays out", 5, 4.9, 0, 30, Screen::songShow, false},
      {"a 5-second track with repeat plays out", 5, 4.9, 1, 30, Screen::songShow, false},
      // Longer than 5 and at most 6 s: met as soon as the position passes 5 s.
      {"a 5.5-second track passes 5 s", 5.5, 4.99, 0, 2, Screen::main, false},
      {"a 6-second track passes 5 s with repeat", 6, 4.99, 1, 2, Screen::songShow, true},
  };
  for (const Case& c : cases) {
    Player p(3);
    p.m().audio_repeat = c.repeat;
    p.with_length(c.length);
    p.h.sim.audio().set_track_position(c.position);
    p.h.frames(c.frames);
    EXPECT_EQ(p.m().state, c.state) << c.what;
    if (c.state == Screen::main) {
      EXPECT_FALSE(p.h.sim.audio().playing()) << c.what;
      EXPECT_EQ(p.m().MainSC, 0.05) << c.what;  // reset, then one grow-in step
    } else if (c.restarted) {
      EXPECT_LT(p.h.sim.audio().track_position(), 0.1) << c.what;
      EXPECT_TRUE(p.h.sim.audio().playing()) << c.what;
    } else {
      EXPECT_GT(p.h.sim.audio().track_position(), c.position) << c.what;
    }
  }
}

TEST(PlayerEndOfTrack, AppliesWhilePausedAndOffersNoAdvert) {
  Player p(3);
  p.with_length(10);
  p.h.sim.audio().set_track_position(8);
  p.h.tap(352, 1060);
  ASSERT_TRUE(p.h.sim.audio().paused());
  p.h.sim.sdk().calls.clear();
  p.h.tap(97.5f + 0.95f * 525, 757);  // paused, seeks into the last second
  p.h.frames(1);
  EXPECT_EQ(p.m().state, Screen::main);
  EXPECT_FALSE(p.h.sim.audio().playing());
  EXPECT_TRUE(p.h.sim.sdk().calls.empty());  // no advert, the banner stays
}

TEST(PlayerSeekBar, SeeksByTheCentredBarAndNeverBeforeTheStart) {
  struct Case {
    float x;
    double expected;  // seconds of a 100-second track
  };
  const Case cases[] = {
      {360, 50},
      {614, (614 - 97.5) / 525 * 100},  // the drawn bar's right end: 98.4 %
      {97.5f, 0},
      {91, 0},  // the first 7.5 units would ask for a position below 0
  };
  for (const OsType os : {OsType::linux, OsType::android}) {
    for (const Case& c : cases) {
      Player p(4, -1, os);
      p.with_length(100);
      p.h.tap(c.x, 757);
      // The tap seeks in its release frame; the track then plays one frame on.
      EXPECT_NEAR(p.h.sim.audio().track_position(), c.expected + kFrame, 1e-4) << os_name(os) << " " << c.x;
      p.h.frames(1);
      EXPECT_NEAR(p.m().rate, (c.expected + kFrame) / 100, 1e-6) << os_name(os) << " " << c.x;
    }
  }
}

TEST(PlayerSeekBar, BoxEdgesAndUnknownLengthSeekNowhereOrToTheStart) {
  Player p(4);
  for (const float x : {400.f, 91.f}) {  // before the length is read: to the start
    p.h.sim.audio().set_track_position(1.0);
    p.h.tap(x, 757);
    EXPECT_NEAR(p.h.sim.audio().track_position(), kFrame, 1e-9) << x;
    EXPECT_EQ(p.m().length, -1);
  }
  p.with_length(100);
  for (const auto& [x, y] : {std::pair{90.f, 757.f}, {615.f, 757.f}, {400.f, 737.f}, {400.f, 767.f}}) {
    p.h.sim.audio().set_track_position(10);
    p.h.tap(x, y);
    EXPECT_NEAR(p.h.sim.audio().track_position(), 10 + 2 * kFrame, 1e-9) << x << "," << y;
  }
}

TEST(PlayerSeekBar, LengthZeroShowsNoProgressAndZeroTimes) {
  Player p(4);
  p.with_length(0);
  p.h.frames(1);
  EXPECT_EQ(p.m().rate, 0);
  const DrawList& d = p.h.app.draw_list();
  EXPECT_EQ(image_at(d, "knob_spr", 90)->y, 757);
  ASSERT_NE(text_at(d, 615, 800), nullptr);
  EXPECT_EQ(text_at(d, 615, 800)->text, "0:00");
  // The elapsed time once still showed the position beside a bar at its start
  // (3 s: short of the end-of-track rule, which a length of 0 meets past 5 s).
  p.h.sim.audio().set_track_position(3);
  p.h.frames(1);
  ASSERT_NE(text_at(d, 90, 800), nullptr);
  EXPECT_EQ(text_at(d, 90, 800)->text, "0:00");
  EXPECT_EQ(text_at(d, 615, 800)->text, "0:00");
  p.h.tap(400, 757);
  EXPECT_EQ(p.m().rate, 0);
}

TEST(PlayerToggles, EachWritesItsFile) {
  Player p(7);
  p.with_length(2);
  Globals& g = p.h.app.g;
  const fs::path& dir = p.h.dir();

  p.h.tap(620, 110);
  EXPECT_EQ(g.fav.at(7), 1);
  p.h.frames(1);
  EXPECT_EQ(image_at(p.h.app.draw_list(), "fav_spr", 620)->frame, 1);
  Globals saved = test::with_catalogue();
  readfav(saved, dir);
  EXPECT_EQ(saved.fav.at(7), 1);
  p.h.tap(620, 110);
  readfav(saved, dir);
  EXPECT_EQ(saved.fav.at(7), 0);
  EXPECT_EQ(g.fav.at(7), 0);

  p.h.tap(520, 110);
  EXPECT_EQ(p.m().audio_repeat, 1);
  EXPECT_EQ(read_audio_repeat(dir), 1);
  p.h.frames(1);
  EXPECT_EQ(image_at(p.h.app.draw_list(), "repeat_spr", 520)->frame, 1);
  p.h.tap(520, 110);
  EXPECT_EQ(read_audio_repeat(dir), 0);

  p.h.tap(420, 110);
  EXPECT_EQ(p.m().mylist_is_added, 1);
  p.h.frames(1);
  EXPECT_EQ(image_at(p.h.app.draw_list(), "mylist_spr", 420)->frame, 1);
  EXPECT_EQ(ini_read_number(dir / "setting.ini", "mylist", "value", -1), 1);
  playlist_create(saved, dir);
  EXPECT_EQ(saved.play_list_mylist.number(1, 7), 1);
  EXPECT_EQ(saved.play_list_mylist.number(1, 8), 0);
}

TEST(PlayerToggles, MyListFlagBelongsToTheScreenNotTheSong) {
  Player p(7);
  p.with_length(2);
  put_song(p.h, 8);
  p.h.tap(420, 110);  // adds song 7
  p.h.tap(502, 1060);
  ASSERT_EQ(p.m().selected_song_i, 8);
  EXPECT_EQ(image_at(p.h.app.draw_list(), "mylist_spr", 420)->frame, 1);  // still the added look
  p.h.tap(420, 110);  // song 8 is marked 0: it stays out
  EXPECT_EQ(p.h.app.g.play_list_mylist.number(1, 8), 0);
  EXPECT_EQ(p.h.app.g.play_list_mylist.number(1, 7), 1);
  p.h.tap(420, 110);
  EXPECT_EQ(p.h.app.g.play_list_mylist.number(1, 8), 1);
  EXPECT_EQ(ini_read_number(p.h.dir() / "setting.ini", "mylist", "value", -1), 1);
}

// The first song from the all-songs screen, as a user opens it; the track lasts
// `seconds` (the fixture's own is 2) from before it first plays, and its length
// is read.
void open_first_song(Harness& h, double seconds) {
  h.tap(300, 400);
  h.frames(60);
  h.sim.touch_down(360, 396);
  h.frames(1);
  h.sim.touch_up();
  h.sim.begin_frame();
  h.app.run_frame();
  h.sim.audio().set_track_length(seconds);
  h.sim.end_frame();
  ASSERT_EQ(h.m().state, Screen::songShow);
  h.frames(5);
}

TEST(PlayerResume, LeftByBackOrByClosingTheAppTheRowStartsFiveSecondsBefore) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "the app closed" : "back");
    TempFolder dir;
    {
      Harness h(OsType::linux, false, &dir.path());
      h.to_main_menu();
      put_song(h, 0);
      open_first_song(h, 600);
      h.sim.audio().set_track_position(200);
      if (close) {
        h.app.close();
      } else {
        h.sim.press_key(kKeyEscape);
        h.frames(1);
        EXPECT_EQ(h.m().state, Screen::all_song);
        EXPECT_FALSE(h.sim.audio().playing());
      }
    }
    Harness h(OsType::linux, false, &dir.path());
    h.to_main_menu();
    EXPECT_EQ(resume_place(h.app.g, "part1/001.ogg"), (ResumePlace{200, 600}));
    open_first_song(h, 600);
    EXPECT_NEAR(h.sim.audio().track_position(), 195 + 6 * kFrame, 1e-9);
    // The seek bar still reaches the start.
    h.tap(91, 757);
    EXPECT_NEAR(h.sim.audio().track_position(), kFrame, 1e-9);
  }
}

TEST(PlayerResume, ASuraHeardToItsEndStartsFromTheStart) {
  Harness h;
  h.to_main_menu();
  put_song(h, 0);
  open_first_song(h, 600);
  h.sim.audio().set_track_position(599.5);
  h.frames(1);
  EXPECT_EQ(h.m().state, Screen::main);
  EXPECT_EQ(resume_place(h.app.g, "part1/001.ogg"), (ResumePlace{0, 600}));
  open_first_song(h, 600);
  EXPECT_NEAR(h.sim.audio().track_position(), 6 * kFrame, 1e-9);
}

TEST(PlayerDraw, TextsOnlyOnceTheLengthIsKnown) {
  Player p(9);
  p.h.frames(4);
  const DrawList& d = p.h.app.draw_list();
  EXPECT_EQ(text_at(d, 360, 870), nullptr);
  EXPECT_EQ(text_at(d, 360, 930), nullptr);
  EXPECT_EQ(text_at(d, 90, 800), nullptr);
  EXPECT_EQ(text_at(d, 615, 800), nullptr);
  p.h.frames(1);  // the timer reads the length in this frame, after its draw
  p.h.sim.audio().set_track_position(0.5);
  p.h.frames(1);
  const Globals& g = p.h.app.g;
  const DrawItem* name = text_at(d, 360, 870);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text, g.song_audio_name[9]);
  EXPECT_EQ(name->halign, HAlign::center);
  const DrawItem* group = text_at(d, 360, 930);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text, get_artist_name(g, 9));
  EXPECT_EQ(group->xscale, 0.8f);
  EXPECT_EQ(group->yscale, 0.8f);
  const DrawItem* elapsed = text_at(d, 90, 800);
  const DrawItem* remaining = text_at(d, 615, 800);
  ASSERT_NE(elapsed, nullptr);
  ASSERT_NE(remaining, nullptr);
  EXPECT_EQ(elapsed->text, "0:01");  // 0.5 s raised to the next second
  EXPECT_EQ(remaining->text, "0:02");  // 1.5 s left of 2
  EXPECT_EQ(elapsed->font, FontId::number);
  EXPECT_EQ(remaining->font, FontId::number);
  // Full size, as the clock: under the bar's ends, the elapsed time from its
  // left end and the remaining time up to its right end.
  for (const DrawItem* t : {elapsed, remaining}) {
    EXPECT_EQ(t->xscale, 1);
    EXPECT_EQ(t->yscale, 1);
  }
  EXPECT_EQ(elapsed->halign, HAlign::left);
  EXPECT_EQ(remaining->halign, HAlign::right);
  EXPECT_NEAR(p.m().rate, 0.25, 1e-9);
  EXPECT_NEAR(image_at(d, "knob_spr", 90 + 525 * 0.25f)->y, 757, 0);
}

TEST(PlayerDraw, FadesInOverTheBrighterOverlayWithClockAndNetwork) {
  Player p(9);
  p.h.sim.set_online(true);
  MainApp& m = p.m();
  m.app_alpha = 0.5;
  m.alpha_music = 0.5;
  p.h.frames(1);
  const DrawList& d = p.h.app.draw_list();
  EXPECT_NEAR(m.alpha_music, 0.52, 1e-9);
  EXPECT_NEAR(image_at(d, "background_spr", 0)->alpha, 0.7, 1e-6);
  const DrawItem* picture = image_at(d, "music_spr", 16);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->y, 174);
  EXPECT_NEAR(picture->alpha, 0.52 * 0.5 + 0.2, 1e-6);
  EXPECT_EQ(image_at(d, "network_spr", 500)->frame, 1);
  const DrawItem* clock = text_at(d, 580, 20);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->font, FontId::number);
  EXPECT_EQ(image_at(d, "header_spr", 0), nullptr);  // no header on the player
  const DrawItem* previous = image_at(d, "next_spr", 202);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->xscale, -1);
}

TEST(PlayerKeys, SpaceAndMediaKeysActAsTheControls) {
  Player p(30);
  p.with_length(2);
  put_song(p.h, 31);
  put_song(p.h, 29);
  struct Step {
    int key;
    int pause;
    int song;
  };
  for (const Step s : {Step{kKeySpace, 1, 30}, Step{kKeyMediaPlay, 0, 30}, Step{kKeyMediaPlay, 1, 30},
                       Step{kKeyMediaNext, 0, 31}, Step{kKeyMediaPrev, 0, 30}, Step{kKeyMediaPrev, 0, 29}}) {
    p.h.sim.press_key(s.key);
    p.h.frames(1);
    EXPECT_EQ(p.m().pause, s.pause) << s.key;
    EXPECT_EQ(p.h.sim.audio().paused(), s.pause == 1) << s.key;
    EXPECT_EQ(p.m().selected_song_i, s.song) << s.key;
  }
}

TEST(PlayerKeys, SpaceTypesWhileTheKeyboardIsUpAndKeysActOnlyOnThePlayer) {
  Player p(30);
  p.with_length(2);
  p.h.sim.keyboard().raise();
  p.h.sim.press_key(kKeySpace);
  p.h.frames(1);
  EXPECT_EQ(p.m().pause, 0);
  EXPECT_EQ(p.h.sim.keyboard().typed_text(), " ");
  p.h.sim.keyboard().lower();
  p.m().state = Screen::main;
  for (const int key : {kKeySpace, kKeyMediaPlay, kKeyMediaNext}) {
    p.h.sim.press_key(key);
    p.h.frames(1);
  }
  EXPECT_EQ(p.m().pause, 0);
  EXPECT_EQ(p.m().selected_song_i, 30);
}

// The listening row: each control and its key act through the controller, and
// its looks follow what the controller holds.
TEST(PlayerListening, ControlsAndKeysActAndTheirLooksFollow) {
  Player p(12);
  p.with_length(600);
  PlaybackState& pb = p.m().playback;
  const DrawList& d = p.h.app.draw_list();
  const auto look = [&](const char* image) { return find_drawn(d, [&](const DrawItem& it) {
                                                return it.op == DrawItem::Op::image && it.name == image;
                                              })->frame; };
  p.h.frames(1);
  EXPECT_EQ(look("speed_spr"), 0);
  EXPECT_EQ(look("sleep_spr"), 0);
  EXPECT_EQ(look("continuous_spr"), 0);
  EXPECT_NE(find_text(d, speed_text(1)), nullptr);
  EXPECT_NE(find_text(d, p.m().titles.sleep_title), nullptr);
  EXPECT_NE(find_text(d, p.m().titles.continuous_title), nullptr);

  p.h.tap(95, 1145);  // the speed control opens its presets
  EXPECT_EQ(p.m().speed_presets, 1);
  p.h.frames(1);
  EXPECT_NE(find_text(d, speed_text(0.75)), nullptr);
  p.h.tap(68 + 96 * 5, 950);  // 1.5
  EXPECT_EQ(pb.speed, 1.5);
  EXPECT_EQ(p.m().speed_presets, 0);
  EXPECT_EQ(read_speed(p.h.dir()), 1.5);
  p.h.frames(1);
  EXPECT_EQ(look("speed_spr"), 1);
  EXPECT_NE(find_text(d, speed_text(1.5)), nullptr);

  const struct {
    int key;
    double speed;
    int sleep_step, continuous;
    double position;
  } steps[] = {
      {']', 1.55, 0, 0, 100},  {'[', 1.5, 0, 0, 100},       {'[', 1.45, 0, 0, 100},
      {'t', 1.45, 1, 0, 100},  {'t', 1.45, 2, 0, 100},      {'c', 1.45, 2, 1, 100},
      {kKeyRight, 1.45, 2, 1, 105}, {kKeyLeft, 1.45, 2, 1, 95},
  };
  for (const auto& s : steps) {
    p.h.sim.audio().set_track_position(100);
    p.h.sim.press_key(s.key);
    p.h.frames(1);
    EXPECT_EQ(pb.speed, s.speed) << s.key;
    EXPECT_EQ(pb.sleep_step, s.sleep_step) << s.key;
    EXPECT_EQ(pb.continuous, s.continuous) << s.key;
    // A frame of playing moves on by the frame's time at the speed.
    EXPECT_NEAR(p.h.sim.audio().track_position(), s.position + kFrame * s.speed, 1e-9) << s.key;
  }
  p.h.frames(1);
  EXPECT_EQ(look("sleep_spr"), 1);
  EXPECT_EQ(look("continuous_spr"), 1);
  EXPECT_NE(find_text(d, "30:00"), nullptr);  // the whole seconds left, in the digits font
  EXPECT_EQ(find_text(d, "30:00")->font, FontId::number);

  p.h.tap(320, 1145);  // the sleep timer's next steps: 45, 60, the end of the sura, off
  p.h.tap(320, 1145);
  p.h.tap(320, 1145);
  p.h.frames(1);
  EXPECT_EQ(sleep_mode(pb), SleepMode::end_of_track);
  EXPECT_NE(find_text(d, p.m().titles.end_of_sura_title), nullptr);
  EXPECT_EQ(find_text(d, p.m().titles.sleep_title), nullptr);
  p.h.tap(320, 1145);
  EXPECT_EQ(sleep_mode(pb), SleepMode::off);
  p.h.tap(585, 1145);
  EXPECT_EQ(pb.continuous, 0);
  EXPECT_EQ(read_continuous(p.h.dir()), 0);
}

TEST(PlayerListening, PresetsCloseOnATapElsewhereWhichStillActs) {
  Player p(12);
  p.with_length(600);
  p.h.tap(95, 1145);
  ASSERT_EQ(p.m().speed_presets, 1);
  p.h.tap(352, 1060);  // the pause control
  EXPECT_EQ(p.m().speed_presets, 0);
  EXPECT_EQ(p.m().pause, 1);
  EXPECT_EQ(p.m().playback.speed, 1);
  p.h.tap(95, 1145);
  p.h.tap(95, 1145);  // the speed control again closes them
  EXPECT_EQ(p.m().speed_presets, 0);
}

// The presets belong to the visit to the player: whichever way it was left, a
// row opens the player again with them closed, the sura's name in sight.
TEST(PlayerListening, PresetsLeftOpenAreClosedWhenARowOpensThePlayerAgain) {
  const struct {
    const char* way_out;
    std::function<void(Harness&)> leave;
  } cases[] = {
      {"back", [](Harness& h) { h.sim.press_key(kKeyEscape); }},
      {"the end of the track",
       [](Harness& h) {
         h.sim.audio().set_track_length(600);
         h.frames(5);
         h.sim.audio().set_track_position(599.5);
       }},
      {"the next key onto a missing file", [](Harness& h) { h.sim.press_key(kKeyMediaNext); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way_out);
    Harness h;
    h.to_main_menu();
    put_song(h, 0);
    h.tap(300, 400);  // the all-songs screen
    h.frames(60);
    h.tap(360, 396);  // its first row
    ASSERT_EQ(h.m().state, Screen::songShow);
    h.tap(95, 1145);
    ASSERT_EQ(h.m().speed_presets, 1);
    c.leave(h);
    h.frames(2);
    ASSERT_NE(h.m().state, Screen::songShow);
    if (h.m().state == Screen::main) h.tap(300, 400);
    h.frames(60);
    h.tap(360, 396);
    ASSERT_EQ(h.m().state, Screen::songShow);
    EXPECT_EQ(h.m().speed_presets, 0);
  }
}

TEST(PlayerListening, KeysTypeWhileTheKeyboardIsUpAndActOnlyOnThePlayer) {
  Player p(12);
  p.with_length(600);
  p.h.sim.keyboard().raise();
  for (const int key : {int{']'}, int{'t'}, int{'c'}, kKeyRight}) {
    p.h.sim.press_key(key);
    p.h.frames(1);
  }
  EXPECT_EQ(p.h.sim.keyboard().typed_text(), "]tc");
  p.h.sim.keyboard().lower();
  p.m().state = Screen::main;
  for (const int key : {int{']'}, int{'t'}, int{'c'}}) {
    p.h.sim.press_key(key);
    p.h.frames(1);
  }
  const PlaybackState& pb = p.m().playback;
  EXPECT_EQ(pb.speed, 1);
  EXPECT_EQ(pb.sleep_step, 0);
  EXPECT_EQ(pb.continuous, 0);
}

// A paused player draws the same frame again and again, so an idle window may sleep.
TEST(PlayerListening, PausedWithTheSleepTimerRunningEveryFrameIsTheSame) {
  Player p(12);
  p.with_length(600);
  p.h.sim.press_key('t');
  p.h.frames(90);
  p.h.tap(352, 1060);
  p.h.frames(2);
  const std::vector<DrawItem> before = p.h.app.draw_list().items();
  p.h.frames(300);
  EXPECT_TRUE(p.h.app.draw_list().items() == before);
  EXPECT_NE(find_text(p.h.app.draw_list(), "14:59"), nullptr);
}

// A window that sleeps until its picture next changes wakes for each second of
// the sleep timer, even when the slowed times and bar turn later.
TEST(PlayerListening, TheSleepTimersSecondsBoundHowLongAFrameHolds) {
  Player p(12);
  p.with_length(3600);
  playback_set_speed(p.h.app.playback(p.m()), 0.5);
  p.h.sim.press_key('t');
  p.h.frames(41);
  p.h.sim.audio().set_track_position(100.05);  // the times turn 0.95 s of the recording on: 1.9 s
  p.h.frames(1);
  const long left = p.m().playback.sleep_frames;
  ASSERT_GT(left, 0);
  EXPECT_LE(p.h.app.draw_list().holds_for(), left % kFrameRate == 0 ? kFrameRate : left % kFrameRate);
  p.h.tap(352, 1060);  // paused: the timer waits and holds nothing back
  p.h.frames(1);
  EXPECT_GT(p.h.app.draw_list().holds_for(), 1000);
}

// The end of a headless script closes the app as the window's exit does.
TEST(PlayerResume, TheEndOfAHeadlessScriptKeepsThePlace) {
  TempFolder dir;
  fs::create_directories(dir.path() / "part1");
  fs::copy_file(fixture("two_seconds.ogg"), dir.path() / "part1/001.ogg");
  HeadlessOptions o;
  o.workdir = dir.path();
  const ScriptRun played = run_script("frames 161\ntap 300 400\nframes 60\ntap 360 396\naudio-length 600\n"
                                      "frames 5\naudio-pos 200\n", o);
  ASSERT_EQ(played.status, 0) << played.err;
  const ScriptRun again = run_script("frames 161\nexpect globals.resume_positions [[\"part1/001.ogg\", 200, 600]]\n", o);
  EXPECT_EQ(again.status, 0) << again.err;
}

// Continuous play moves on as a track change does: nothing recorded, no advert,
// and after the range's last song the main menu.
TEST(PlayerContinuous, PlaysOnRecordingNothingThenShowsTheMainMenu) {
  Player p(12, 0);  // one group selected: its last song ends the range
  const Globals& g = p.h.app.g;
  const int last = g.songer_i_end[0] - 1;
  put_song(p.h, 13);
  put_song(p.h, last);
  p.h.sim.press_key('c');
  p.h.frames(1);
  p.with_length(60);
  const PlaylistTable history = g.play_list_history, freq = g.play_list_moreplaying;
  p.h.sim.sdk().calls.clear();
  p.h.sim.audio().set_track_position(59.5);
  p.h.frames(1);
  EXPECT_EQ(p.m().selected_song_i, 13);
  EXPECT_EQ(p.m().state, Screen::songShow);
  p.with_length(60);
  p.h.sim.audio().set_track_position(59.5);
  p.h.frames(1);
  EXPECT_EQ(p.m().selected_song_i, last);  // the missing songs between are skipped
  p.with_length(60);
  p.h.sim.audio().set_track_position(59.5);
  p.h.frames(1);
  EXPECT_EQ(p.m().state, Screen::main);
  EXPECT_FALSE(p.h.sim.audio().playing());
  EXPECT_EQ(g.play_list_history, history);
  EXPECT_EQ(g.play_list_moreplaying, freq);
  EXPECT_TRUE(p.h.sim.sdk().calls.empty());
}

}  // namespace
}  // namespace murattal::testing
