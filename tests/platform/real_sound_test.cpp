// Real recitations through the window's playback on the dummy sound driver,
// which plays in real time: the position grows while the sound plays, holds while
// paused, moves on a seek, and the end is reported. Then the player screen on
// that sound: the end-of-track rule with repeat off and on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/app.h"
#include "catalogue/catalogue.h"
#include "platform/sdl/playback.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/sim/sim_platform.h"
#include "playback/controller.h"
#include "platform/tones.h"
#include "recitation.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

constexpr double kShort = 3.5;  // several seconds: too short for the end-of-track rule
constexpr double kLong = 6.4;   // a little over 6 s: the rule applies past 5 s

using test::wait_for;

void pause_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

class RealSound : public test::WithRecordings<RealSound> {
 public:
  static bool make(const test::TempDir& d) {
    return test::make_recitation(d / "short.ogg", "بسم الله الرحمن الرحيم", kShort) &&
           test::make_recitation(d / "long.ogg", "الحمد لله رب العالمين الرحمن الرحيم مالك يوم الدين", kLong);
  }

 protected:
  SdlLibraries libs_;
};

TEST_F(RealSound, PositionGrowsHoldsWhilePausedMovesOnSeekAndReachesTheEnd) {
  SdlPlayback p;
  ASSERT_GE(p.open(path("long.ogg")), 0);
  p.play();
  EXPECT_NEAR(p.length(), kLong, 0.01);
  ASSERT_TRUE(wait_for([&] { return p.position() > 0.2; })) << "the position grows";

  p.pause();
  const double held = p.position();
  pause_a_little();
  EXPECT_EQ(p.position(), held) << "a paused sound holds its position";

  p.seek(4.0);
  EXPECT_NEAR(p.position(), 4.0, 0.05) << "a seek while paused moves it";
  p.resume();
  ASSERT_TRUE(wait_for([&] { return p.position() > 4.1; })) << "and it plays on from there";
  p.seek(1.0);
  EXPECT_LT(p.position(), 1.5) << "a seek back while playing";

  p.seek(kLong - 0.3);
  ASSERT_TRUE(wait_for([&] { return p.ended(); }));
  EXPECT_NEAR(p.position(), kLong, 0.01) << "a track that played out reports its end";
  p.seek(0);  // repeat: it plays again from its start
  EXPECT_TRUE(p.playing());
  EXPECT_LT(p.position(), 0.5);
}

// One sequence of calls on the window's playback and on its simulated twin,
// which must answer alike; only the passing of time differs.
TEST_F(RealSound, TwinAnswersAsTheWindowDoes) {
  SdlPlayback window;
  SimAudio twin;
  struct Side {
    const char* name;
    Playback& audio;
    std::function<void()> let_play;  // some time passes while it plays (or holds)
    std::function<void()> play_out;  // it plays to its end
  };
  const Side sides[] = {
      // A loaded machine may start a sound late: the window waits until it has moved.
      {"window", window,
       [&] {
         pause_a_little();
         wait_for([&] { return window.position() > 0; });
       },
       [&] { ASSERT_TRUE(wait_for([&] { return window.ended(); })); }},
      {"twin", twin, [&] { twin.advance(0.15); }, [&] { twin.advance(100); }},
  };
  for (const Side& s : sides) {
    Playback& au = s.audio;
    const int track = au.open(path("long.ogg"));
    ASSERT_GE(track, 0) << s.name;
    EXPECT_NEAR(au.length(), kLong, 0.01) << s.name;
    au.play();
    s.let_play();
    EXPECT_GT(au.position(), 0) << s.name;

    au.pause();
    const double held = au.position();
    s.let_play();
    EXPECT_EQ(au.position(), held) << s.name;
    au.seek(-3);
    EXPECT_EQ(au.position(), 0) << s.name << ": never before the start";
    au.resume();

    au.seek(kLong - 0.3);
    s.play_out();
    EXPECT_NEAR(au.position(), kLong, 0.01) << s.name << ": played out, it stays at its end";
    EXPECT_FALSE(au.playing()) << s.name;
    au.seek(0);
    s.let_play();
    EXPECT_GT(au.position(), 0) << s.name << ": a seek starts it again";
    EXPECT_LT(au.position(), 1) << s.name;

    EXPECT_EQ(au.open(path("long.ogg")), track + 1) << s.name;
    EXPECT_EQ(au.position(), 0) << s.name << ": a new track starts at its start";
    EXPECT_FALSE(au.playing()) << s.name << ": and waits to be played";
    au.play();
    au.stop();
    EXPECT_EQ(au.position(), 0) << s.name << ": stopped";
    au.seek(2);
    EXPECT_EQ(au.position(), 0) << s.name << ": a stopped sound does not seek";
    EXPECT_EQ(au.open(path("missing.ogg")), -1) << s.name;
    au.play();
    EXPECT_FALSE(au.playing()) << s.name;
    EXPECT_EQ(au.length(), 0) << s.name;
  }
}

TEST_F(RealSound, MusicIsStreamedFromTheFileNotDecodedWhole) {
  SdlPlayback stream;
  const fs::path copy = *dir_ / "streamed.ogg";
  fs::copy_file(path("long.ogg"), copy, fs::copy_options::overwrite_existing);
  ASSERT_GE(stream.open(copy.string()), 0);
  stream.play();
  ASSERT_TRUE(wait_for([&] { return stream.position() > 0.1; }));
  // A stream reads its file as it plays: cut short under it, the sound stops
  // early, where a sound decoded whole would play its 5 seconds left.
  fs::resize_file(copy, 200);
  stream.seek(1.0);
  EXPECT_TRUE(wait_for([&] { return stream.ended(); }, 3));
  EXPECT_NEAR(stream.position(), kLong, 0.01);  // reported as its end, so the player moves on
}

// The app on the simulated platform, but with the window's playback.
class SoundPlatform : public SimPlatform {
 public:
  explicit SoundPlatform(Playback& audio) : SimPlatform(OsType::linux, false, 1700000000), audio_(audio) {}
  Playback& playback() override { return audio_; }

 private:
  Playback& audio_;
};

struct RealPlayer {
  RealPlayer(const std::string& recording, int repeat) : sim(stream), app(sim, folder.path()) {
    frames(161);
    Globals& g = app.g;
    const int song = 12;
    const fs::path file = folder.path() / song_path(g, song);
    fs::create_directories(file.parent_path());
    fs::copy_file(recording, file);
    MainApp& m = *app.main;
    g.previous_state = Screen::all_song;
    m.audio_repeat = repeat;
    m.state = Screen::songShow;
    playback_open(app.playback(m), song);
    frames(5);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      sim.begin_frame();
      app.run_frame();
      sim.end_frame();
    }
  }
  // Runs frames at about the frame rate until done() holds, up to a bound.
  bool run_until(const std::function<bool()>& done, double bound_seconds = 10) {
    return wait_for([&] {
      frames(1);
      return done();
    }, bound_seconds);
  }
  MainApp& m() { return *app.main; }
  double position() { return stream.position(); }
  void tap(float x, float y) {
    sim.touch_down(x, y);
    frames(1);
    sim.touch_up();
    frames(1);
  }

  test::TempDir folder;
  SdlPlayback stream;
  SoundPlatform sim;
  App app;
};

// The seek bar's x for a position of a track of the given length.
float seek_x(double seconds, double length) { return static_cast<float>(97.5 + 525 * seconds / length); }

TEST_F(RealSound, PlayerReturnsToTheMainMenuAtTheEndWithoutRepeat) {
  RealPlayer p(path("long.ogg"), 0);
  ASSERT_NEAR(p.m().length, kLong, 0.01);
  p.tap(seek_x(4.7, kLong), 757);
  EXPECT_NEAR(p.position(), 4.7, 0.1);
  ASSERT_TRUE(p.run_until([&] { return p.m().state == Screen::main; })) << "the rule fires past 5 s";
  EXPECT_FALSE(p.stream.playing());
}

TEST_F(RealSound, PlayerStartsTheTrackAgainWithRepeat) {
  RealPlayer p(path("long.ogg"), 1);
  p.tap(seek_x(5.0, kLong), 757);
  ASSERT_TRUE(p.run_until([&] { return p.position() < 1; })) << "back to the start";
  EXPECT_EQ(p.m().state, Screen::songShow);
  EXPECT_TRUE(p.stream.playing());
  ASSERT_TRUE(p.run_until([&] { return p.position() > 0.2; })) << "and playing on";
}

TEST_F(RealSound, PlayerStaysWhenAShortTrackPlaysOut) {
  RealPlayer p(path("short.ogg"), 0);
  ASSERT_NEAR(p.m().length, kShort, 0.01);
  p.tap(seek_x(kShort - 0.4, kShort), 757);
  ASSERT_TRUE(p.run_until([&] { return p.stream.ended(); }));
  p.frames(3);
  EXPECT_EQ(p.m().state, Screen::songShow);
  EXPECT_NEAR(p.m().rate, 1, 1e-6);  // the end is reported: the bar is full
}

TEST_F(RealSound, PauseHoldsThePlayerAndNextPlaysUnpaused) {
  RealPlayer p(path("long.ogg"), 0);
  const fs::path next = p.folder.path() / song_path(p.app.g, 13);
  fs::copy_file(path("short.ogg"), next);
  ASSERT_TRUE(p.run_until([&] { return p.position() > 0.2; }));
  p.tap(352, 1060);
  ASSERT_TRUE(p.stream.paused());
  const double held = p.position();
  pause_a_little();
  p.frames(2);
  EXPECT_EQ(p.position(), held);
  p.tap(502, 1060);
  EXPECT_EQ(p.m().selected_song_i, 13);
  EXPECT_FALSE(p.stream.paused());
  p.frames(5);
  EXPECT_NEAR(p.m().length, kShort, 0.01);
  ASSERT_TRUE(p.run_until([&] { return p.position() > 0.2; }));
}

}  // namespace
}  // namespace murattal
