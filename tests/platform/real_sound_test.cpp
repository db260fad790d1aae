// Real recitations through SDL_mixer's streaming playback on the dummy sound
// driver, which plays in real time: the position grows while the sound plays,
// holds while paused, moves on a seek, and the end is reported. Then the player
// screen on that sound: the end-of-track rule with repeat off and on.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/app.h"
#include "catalogue/catalogue.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/sim/sim_platform.h"
#include "playback/controller.h"
#include "recitation.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

constexpr double kShort = 3.5;  // several seconds: too short for the end-of-track rule
constexpr double kLong = 6.4;   // a little over 6 s: the rule applies past 5 s

using test::wait_for;

void pause_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

class RealSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    made_ = test::make_recitation(*dir_ / "short.ogg", "بسم الله الرحمن الرحيم", kShort) &&
            test::make_recitation(*dir_ / "long.ogg", "الحمد لله رب العالمين الرحمن الرحيم مالك يوم الدين",
                                  kLong);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(made_) << "espeak-ng and oggenc make the test recitations";
    ASSERT_TRUE(engine_.ok()) << "the dummy sound driver should open";
  }
  static std::string path(const char* name) { return (*dir_ / name).string(); }

  static test::TempDir* dir_;
  static bool made_;
  SdlLibraries libs_;
  AudioEngine engine_;
};

test::TempDir* RealSound::dir_ = nullptr;
bool RealSound::made_ = false;

// The two front ends over the one music channel, seen through the same questions.
struct FrontEnd {
  const char* name;
  std::function<void(const std::string&)> play;
  std::function<double()> position;
  std::function<double()> length;
  std::function<void()> pause, resume;
  std::function<void(double)> seek;
};

TEST_F(RealSound, PositionGrowsHoldsWhilePausedMovesOnSeekAndReachesTheEnd) {
  SdlStreamAudio stream(engine_);
  SdlNativePlayer native(engine_);
  int snd = -1, a = -1;
  const FrontEnd ends[] = {
      {"stream",
       [&](const std::string& p) {
         stream.stop_all();
         if (snd >= 0) stream.release(snd);
         snd = stream.create(p);
         a = stream.play(snd);
       },
       [&] { return stream.position(a); }, [&] { return stream.length(snd); }, [&] { stream.pause(snd); },
       [&] { stream.resume(snd); }, [&](double s) { stream.set_position(a, s); }},
      {"native", [&](const std::string& p) { native.play(p); }, [&] { return native.position().value_or(-1); },
       [&] { return native.length().value_or(-1); }, [&] { native.pause(); }, [&] { native.resume(); },
       [&](double s) { native.seek(s); }},
  };
  for (const FrontEnd& f : ends) {
    f.play(path("long.ogg"));
    EXPECT_NEAR(f.length(), kLong, 0.01) << f.name;
    ASSERT_TRUE(wait_for([&] { return f.position() > 0.2; })) << f.name << ": the position grows";

    f.pause();
    const double held = f.position();
    pause_a_little();
    EXPECT_EQ(f.position(), held) << f.name << ": a paused sound holds its position";

    f.seek(4.0);
    EXPECT_NEAR(f.position(), 4.0, 0.05) << f.name << ": a seek while paused moves it";
    f.resume();
    ASSERT_TRUE(wait_for([&] { return f.position() > 4.1; })) << f.name << ": and it plays on from there";
    f.seek(1.0);
    EXPECT_LT(f.position(), 1.5) << f.name << ": a seek back while playing";

    f.seek(kLong - 0.3);
    ASSERT_TRUE(wait_for([] { return !Mix_PlayingMusic(); })) << f.name;
    EXPECT_NEAR(f.position(), kLong, 0.01) << f.name << ": a track that played out reports its end";
    f.seek(0);  // repeat: it plays again from its start
    EXPECT_TRUE(Mix_PlayingMusic()) << f.name;
    EXPECT_LT(f.position(), 0.5) << f.name;
  }
}

// One sequence of calls on the window's streaming audio and on its simulated
// twin, which must answer alike; only the passing of time differs.
TEST_F(RealSound, TwinAnswersAsTheWindowDoes) {
  SdlStreamAudio window(engine_);
  SimAudio twin;
  struct Side {
    const char* name;
    StreamAudio& audio;
    std::function<void(int)> let_play;  // some time passes while instance a plays (or holds)
    std::function<void()> play_out;  // it plays to its end
  };
  const Side sides[] = {
      // A loaded machine may start a sound late: the window waits until it has moved.
      {"window", window,
       [&](int a) {
         pause_a_little();
         wait_for([&] { return window.position(a) > 0; });
       },
       [] { ASSERT_TRUE(wait_for([] { return !Mix_PlayingMusic(); })); }},
      {"twin", twin, [&](int) { twin.advance(0.15); }, [&] { twin.advance(100); }},
  };
  for (const Side& s : sides) {
    StreamAudio& au = s.audio;
    const int snd = au.create(path("long.ogg"));
    ASSERT_GE(snd, 0) << s.name;
    EXPECT_NEAR(au.length(snd), kLong, 0.01) << s.name;
    const int a = au.play(snd);
    s.let_play(a);
    EXPECT_GT(au.position(a), 0) << s.name;

    au.pause(snd);
    const double held = au.position(a);
    s.let_play(a);
    EXPECT_EQ(au.position(a), held) << s.name;
    au.set_position(a, -3);
    EXPECT_EQ(au.position(a), 0) << s.name << ": never before the start";
    au.resume(snd);

    au.set_position(a, kLong - 0.3);
    s.play_out();
    EXPECT_NEAR(au.position(a), kLong, 0.01) << s.name << ": played out, it stays at its end";
    au.set_position(a, 0);
    s.let_play(a);
    EXPECT_GT(au.position(a), 0) << s.name << ": a seek starts it again";
    EXPECT_LT(au.position(a), 1) << s.name;

    const int b = au.play(snd);
    EXPECT_NE(a, b) << s.name;
    EXPECT_EQ(au.position(a), 0) << s.name << ": an old instance is no longer playing";
    au.stop_all();
    EXPECT_EQ(au.position(b), 0) << s.name << ": stopped";
    au.set_position(b, 2);
    EXPECT_EQ(au.position(b), 0) << s.name << ": a stopped sound does not seek";
    au.release(snd);
    EXPECT_EQ(au.play(snd), -1) << s.name;
    EXPECT_EQ(au.length(snd), 0) << s.name;
  }
}

TEST_F(RealSound, MusicIsStreamedFromTheFileNotDecodedWhole) {
  SdlStreamAudio stream(engine_);
  const fs::path copy = *dir_ / "streamed.ogg";
  fs::copy_file(path("long.ogg"), copy, fs::copy_options::overwrite_existing);
  const int snd = stream.create(copy.string());
  const int a = stream.play(snd);
  ASSERT_TRUE(wait_for([&] { return stream.position(a) > 0.1; }));
  // A stream reads its file as it plays: cut short under it, the sound stops
  // early, where a sound decoded whole would play its 5 seconds left.
  fs::resize_file(copy, 200);
  stream.set_position(a, 1.0);
  EXPECT_TRUE(wait_for([] { return !Mix_PlayingMusic(); }, 3));
  EXPECT_NEAR(stream.position(a), kLong, 0.01);  // reported as its end, so the player moves on
  stream.release(snd);
}

// The app on the simulated platform, but with its streaming audio on SDL_mixer.
class SoundPlatform : public SimPlatform {
 public:
  explicit SoundPlatform(StreamAudio& audio) : SimPlatform(OsType::linux, false, 1700000000), audio_(audio) {}
  StreamAudio& stream_audio() override { return audio_; }

 private:
  StreamAudio& audio_;
};

struct RealPlayer {
  RealPlayer(AudioEngine& engine, const std::string& recording, int repeat)
      : stream(engine), sim(stream), app(sim, folder.path()) {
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
  double position() { return stream.position(m().audio.a); }
  void tap(float x, float y) {
    sim.touch_down(x, y);
    frames(1);
    sim.touch_up();
    frames(1);
  }

  test::TempDir folder;
  SdlStreamAudio stream;
  SoundPlatform sim;
  App app;
};

// The seek bar's x for a position of a track of the given length.
float seek_x(double seconds, double length) { return static_cast<float>(97.5 + 525 * seconds / length); }

TEST_F(RealSound, PlayerReturnsToTheMainMenuAtTheEndWithoutRepeat) {
  RealPlayer p(engine_, path("long.ogg"), 0);
  ASSERT_NEAR(p.m().length, kLong, 0.01);
  p.tap(seek_x(4.7, kLong), 757);
  EXPECT_NEAR(p.position(), 4.7, 0.1);
  ASSERT_TRUE(p.run_until([&] { return p.m().state == Screen::main; })) << "the rule fires past 5 s";
  EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(RealSound, PlayerStartsTheTrackAgainWithRepeat) {
  RealPlayer p(engine_, path("long.ogg"), 1);
  p.tap(seek_x(5.0, kLong), 757);
  ASSERT_TRUE(p.run_until([&] { return p.position() < 1; })) << "back to the start";
  EXPECT_EQ(p.m().state, Screen::songShow);
  EXPECT_TRUE(Mix_PlayingMusic());
  ASSERT_TRUE(p.run_until([&] { return p.position() > 0.2; })) << "and playing on";
}

TEST_F(RealSound, PlayerStaysWhenAShortTrackPlaysOut) {
  RealPlayer p(engine_, path("short.ogg"), 0);
  ASSERT_NEAR(p.m().length, kShort, 0.01);
  p.tap(seek_x(kShort - 0.4, kShort), 757);
  ASSERT_TRUE(p.run_until([] { return !Mix_PlayingMusic(); }));
  p.frames(3);
  EXPECT_EQ(p.m().state, Screen::songShow);
  EXPECT_NEAR(p.m().rate, 1, 1e-6);  // the end is reported: the bar is full
}

TEST_F(RealSound, PauseHoldsThePlayerAndNextPlaysUnpaused) {
  RealPlayer p(engine_, path("long.ogg"), 0);
  const fs::path next = p.folder.path() / song_path(p.app.g, 13);
  fs::copy_file(path("short.ogg"), next);
  ASSERT_TRUE(p.run_until([&] { return p.position() > 0.2; }));
  p.tap(352, 1060);
  ASSERT_TRUE(Mix_PausedMusic());
  const double held = p.position();
  pause_a_little();
  p.frames(2);
  EXPECT_EQ(p.position(), held);
  p.tap(502, 1060);
  EXPECT_EQ(p.m().selected_song_i, 13);
  EXPECT_FALSE(Mix_PausedMusic());
  p.frames(5);
  EXPECT_NEAR(p.m().length, kShort, 0.01);
  ASSERT_TRUE(p.run_until([&] { return p.position() > 0.2; }));
}

}  // namespace
}  // namespace murattal
