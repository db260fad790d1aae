// The frames a window sleeps through: two twins driven alike, one running every
// frame, the other running the frames its app calls quiet as quiet frames, as the
// window does when it wakes. On every screen the quiet frames draw what is on
// screen, and after each frame that follows them both twins are in the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/dump.h"
#include "catalogue/catalogue.h"
#include "download/download.h"
#include "harness.h"
#include "playback/audio_adapter.h"
#include "playback/controller.h"
#include "state/screen_states.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;

constexpr long kForever = DrawList::kHoldsForever;

// Whether two pictures look alike: the same items, placed within half a canvas
// unit, scaled within half a unit of a 100-unit image, and at opacities within
// half a step of 255. An empty string, or the first item that differs.
std::string unlike(const DrawList& a, const DrawList& b) {
  if (a.items().size() != b.items().size())
    return std::to_string(a.items().size()) + " items, then " + std::to_string(b.items().size());
  const auto near = [](float p, float q, float by) { return std::fabs(p - q) <= by; };
  for (std::size_t k = 0; k < a.items().size(); ++k) {
    const DrawItem& p = a.items()[k];
    const DrawItem& q = b.items()[k];
    const bool same = p.op == q.op && p.name == q.name && p.frame == q.frame && p.text == q.text &&
                      p.color == q.color && p.halign == q.halign && p.valign == q.valign && p.font == q.font &&
                      p.outline == q.outline && near(p.x, q.x, 0.5f) && near(p.y, q.y, 0.5f) &&
                      near(p.x2, q.x2, 0.5f) && near(p.y2, q.y2, 0.5f) && near(p.xscale, q.xscale, 0.005f) &&
                      near(p.yscale, q.yscale, 0.005f) && near(p.alpha, q.alpha, 0.5f / 255);
    if (!same) return "item " + std::to_string(k) + " (" + p.name + p.text + ") changed";
  }
  return {};
}

// The whole state as the headless dump shows it, the twin's own folder named alike.
std::string state_of(Harness& h) {
  std::string s = dump_app(h.app, h.sim).dump();
  const std::string dir = h.dir().string();
  for (std::size_t at = s.find(dir); at != std::string::npos; at = s.find(dir, at)) s.replace(at, dir.size(), "DIR");
  return s;
}

void quiet_frame(Harness& h) {
  h.sim.begin_frame();
  EXPECT_TRUE(h.app.run_quiet_frame()) << "a frame the app called quiet was not";
  h.sim.end_frame();
}

void put_song(Harness& h, int song) {
  const fs::path file = h.dir() / song_path(h.app.g, song);
  fs::create_directories(file.parent_path());
  fs::copy_file(fixture("two_seconds.ogg"), file, fs::copy_options::overwrite_existing);
}

void away(Harness& h) { h.sim.touch_move(10, 1250); }  // on no control of any screen

void main_menu_at_rest(Harness& h) {
  h.to_main_menu();
  h.frames(120);
}

void open_all_songs(Harness& h) {
  h.to_main_menu();
  for (int song = 0; song < 7; ++song) put_song(h, song);
  h.tap(300, 400);
  away(h);
  h.frames(60);
}

// The player as a song row leaves it, on a track of `seconds`, at `position`.
void play(Harness& h, double seconds, double position, bool paused) {
  h.to_main_menu();
  put_song(h, 0);
  MainApp& m = h.m();
  h.app.g.previous_state = Screen::all_song;
  m.state = Screen::songShow;
  playback_open(h.app.playback(m), 0);
  h.sim.audio().set_track_length(seconds);
  h.frames(5);  // timer 0 reads the length
  set_track_position(h.sim, position);
  if (paused) playback_toggle_pause(h.app.playback(m));
  away(h);
  h.frames(60);  // the picture fades in
}

struct Scenario {
  const char* name;
  void (*set_up)(Harness&);
  long first_at_least, first_at_most;  // the answer after set-up
  long frames;                         // frames to run after it
};

const Scenario kScenarios[] = {
    {"main menu as the splash ends: fade and grow-in, then rest", [](Harness& h) { h.to_main_menu(); }, 1, 1,
     600},
    {"main menu at rest, pointer away", main_menu_at_rest, kForever, kForever, 600},
    {"main menu, pointer resting on a list button: the pulse",
     [](Harness& h) {
       main_menu_at_rest(h);
       h.sim.touch_move(350, 435);
       h.frames(1);
     },
     1, 1, 300},
    {"settings at rest",
     [](Harness& h) {
       main_menu_at_rest(h);
       h.tap(575, 1200);
       away(h);
       h.frames(60);
     },
     kForever, kForever, 300},
    {"settings, pointer on a theme preview: it breathes",
     [](Harness& h) {
       main_menu_at_rest(h);
       h.tap(575, 1200);
       h.sim.touch_move(150, 400);
       h.frames(60);
     },
     1, 1, 300},
    {"all songs at rest", open_all_songs, kForever, kForever, 300},
    {"all songs let go past the top: the springs, then rest",
     [](Harness& h) {
       open_all_songs(h);
       h.drag(360, 500, 900);
     },
     1, 1, 300},
    {"player paused: the clock's next minute", [](Harness& h) { play(h, 300, 10, true); }, 2, 60 * kFrameRate,
     3000},
    {"player playing a five-minute track: its times and bar",
     [](Harness& h) { play(h, 300, 10.3, false); }, 2, 18, 1200},
    {"player playing into the end of a short track, repeat off",
     [](Harness& h) { play(h, 8, 3, false); }, 1, 60, 600},
    {"player playing at speed 2 with a sleep timer: its fade",
     [](Harness& h) {
       play(h, 3600, 10.3, false);
       PlaybackScope p = h.app.playback(h.m());
       playback_set_speed(p, 2);
       playback_cycle_sleep(p);  // 15 minutes
       h.m().playback.sleep_frames = kSleepFadeFrames + 30;
       h.frames(1);
     },
     1, 30, 900},
    {"recently played, plays 10 s and 50 s ago: their elapsed times",
     [](Harness& h) {
       main_menu_at_rest(h);
       Globals& g = h.app.g;
       for (int row = 0; row < 2; ++row) {
         g.play_list_history.set(1, row, h.sim.now() - (row == 0 ? 10 : 50));
         g.play_list_history.set(2, row, static_cast<double>(row));
       }
       h.tap(350, 595);
       away(h);
       h.frames(30);
     },
     2, 60, 3000},
    {"group selection: the clock",
     [](Harness& h) {
       main_menu_at_rest(h);
       h.m().state = Screen::select_artist;
       h.frames(60);
     },
     2, 60 * kFrameRate, 3000},
    {"a download waiting for its request, from the main menu: timer 1",
     [](Harness& h) {
       main_menu_at_rest(h);
       h.sim.set_online(true);
       start_download(h.m(), h.sim, 0);
       h.frames(1);
     },
     kRequestDelayFrames - 1, kRequestDelayFrames - 1, 300},
    {"all songs with a download running: the overlay counts its frames",
     [](Harness& h) {
       open_all_songs(h);
       h.sim.set_online(true);
       start_download(h.m(), h.sim, 0);
       h.frames(1);
     },
     1, 1, 200},
};

TEST(QuietFrames, HoldThePictureAndLeaveTheStateAsEveryFrameWould) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    Harness full, lean;
    s.set_up(full);
    s.set_up(lean);
    ASSERT_EQ(state_of(full), state_of(lean));
    const long first = full.app.frames_until_change();
    EXPECT_GE(first, s.first_at_least);
    EXPECT_LE(first, s.first_at_most);
    for (long ran = 0; ran < s.frames;) {
      const long n = full.app.frames_until_change();
      ASSERT_EQ(n, lean.app.frames_until_change()) << "after " << ran << " frames";
      const long span = std::min(n, s.frames - ran);
      const DrawList shown = full.app.draw_list();
      for (long k = 1; k < span; ++k) {
        full.frames(1);
        const std::string change = unlike(shown, full.app.draw_list());
        ASSERT_EQ(change, "") << "in frame " << k << " of " << n << " held, after " << ran << " frames";
        quiet_frame(lean);
      }
      full.frames(1);
      lean.frames(1);
      ran += span;
      // Both ran the same full frames when none was quiet.
      if (span > 1) {
        ASSERT_EQ(state_of(full), state_of(lean)) << "after " << ran << " frames";
      }
    }
    EXPECT_EQ(state_of(full), state_of(lean));
  }
}

// The window's audio position moves with the device, which renders a block
// ahead of the frames: while it sleeps towards the end-of-track window, the
// position may reach it a few frames before the sleep was planned to end. The
// frame in which it does is not run quiet, and runs in full: the end rule acts.
TEST(QuietFrames, AFrameTheAudioClockBroughtForwardRunsInFull) {
  Harness h;
  play(h, 600, 597.6, false);  // at 598.6 once the picture has faded in: the window opens at 599
  const long planned = h.app.frames_until_change();
  ASSERT_GT(planned, 20);
  for (long k = 1; k < planned - 10; ++k) quiet_frame(h);
  // A device block (2048 frames at 44.1 kHz) rendered ahead carries the position
  // into the end window.
  set_track_position(h.sim, 599.01);
  const long frame = h.app.frame;
  h.sim.begin_frame();
  EXPECT_FALSE(h.app.run_quiet_frame());
  h.sim.end_frame();
  EXPECT_EQ(h.app.frame, frame) << "nothing ran";
  EXPECT_EQ(h.m().state, Screen::songShow);
  h.frames(1);
  EXPECT_EQ(h.m().state, Screen::main) << "the end-of-track rule, repeat off";
}

}  // namespace
}  // namespace murattal::testing
