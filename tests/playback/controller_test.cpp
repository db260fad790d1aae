// The playback controller on the simulated platform: where a sura starts again,
// the end of the track with repeat, continuous play and the sleep timer's end of
// sura, the sleep timer's countdown and fade, the speed, the keys' seeks, and a
// paused player that changes nothing from frame to frame.
#include "playback/controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "catalogue/catalogue.h"
#include "platform/sim/sim_platform.h"
#include "store/resume_positions.h"
#include "store/settings.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / kFrameRate;
constexpr int kMinute = 60 * kFrameRate;  // frames

// The controller with what the engine gives it: the state, the simulated
// platform and a data folder holding the songs put there.
struct Rig {
  explicit Rig(OsType os = OsType::linux) : sim(os, false, 1700000000), g(test::with_catalogue()) {
    resume_load(g, folder);
  }
  PlaybackScope scope() { return {g, m, sim, folder}; }
  void put_song(int song) {
    const fs::path file = dir.path() / song_path(g, song);
    fs::create_directories(file.parent_path());
    fs::copy_file(test::fixture("two_seconds.ogg"), file, fs::copy_options::overwrite_existing);
  }
  // The track now open lasts `seconds` (the fixture's own is 2 s).
  void lasts(double seconds) { sim.audio().set_track_length(seconds); }
  void open(int song, double seconds) {
    put_song(song);
    playback_open(scope(), song);
    lasts(seconds);
  }
  // One frame as the engine runs it: the controller's step, frame timer 0, then
  // the audio one frame on. Gives the step's result.
  PlaybackResult frame() {
    sim.begin_frame();
    const PlaybackResult r = playback_frame(scope());
    int& left = m.timers.left[FrameTimers::kTrackLength];
    if (left > 0 && --left == 0) {
      left = -1;
      playback_read_length(scope());
    }
    sim.end_frame();
    return r;
  }
  // Runs n frames; the first result other than none, if any.
  PlaybackResult frames(int n) {
    PlaybackResult first = PlaybackResult::none;
    for (int k = 0; k < n; ++k) {
      const PlaybackResult r = frame();
      if (first == PlaybackResult::none) first = r;
    }
    return first;
  }
  // Plays on until the position reaches `seconds`.
  void play_to(double seconds) { sim.audio().set_track_position(seconds); }
  double position() { return sim.audio().track_position(); }
  // The application started again on the same folder: only the files remain.
  void restart() {
    g = test::with_catalogue();
    resume_load(g, folder);
    m = MainApp{};
    sim.audio().stop();
  }

  test::TempDir dir;
  DataFolder folder{dir.path()};
  SimPlatform sim;
  Globals g;
  MainApp m;
};

TEST(PlaybackResume, StartRule) {
  const struct {
    double position, length, start;
  } cases[] = {
      {30, 600, 25},     {29.9, 600, 0},  // at least 30 s in
      {570, 600, 565},   {570.5, 600, 0},  // at least 30 s before the end
      {45, 60, 0},                         // a short sura never resumes
      {100, 0, 0},                         // no length kept: from the start
  };
  for (const auto& c : cases)
    EXPECT_EQ(resume_start({c.position, c.length}), c.start) << c.position << " of " << c.length;
}

TEST(PlaybackResume, ASuraLeftInTheMiddleStartsFiveSecondsBefore) {
  const struct {
    const char* what;
    std::function<void(Rig&)> leave;
    std::function<void(Rig&)> come_back;
  } cases[] = {
      {"back, then a row tap", [](Rig& r) { playback_stop(r.scope()); },
       [](Rig& r) { playback_open(r.scope(), 10); }},
      {"next, then previous", [](Rig& r) { playback_change_track(r.scope(), true); },
       [](Rig& r) { playback_change_track(r.scope(), false); }},
      {"previous, then next", [](Rig& r) { playback_change_track(r.scope(), false); },
       [](Rig& r) { playback_change_track(r.scope(), true); }},
      {"paused, the app killed, a row tap",
       [](Rig& r) {
         playback_toggle_pause(r.scope());
         r.restart();
       },
       [](Rig& r) { playback_open(r.scope(), 10); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.put_song(9);
    r.put_song(11);
    r.open(10, 600);
    r.frames(5);
    r.play_to(200);
    c.leave(r);
    EXPECT_EQ(resume_place(r.g, song_path(r.g, 10)), (ResumePlace{200, 600}));
    c.come_back(r);
    EXPECT_EQ(r.m.selected_song_i, 10);
    EXPECT_EQ(r.position(), 195);
    EXPECT_EQ(r.m.pause, 0);
    EXPECT_TRUE(r.sim.audio().playing());
  }
}

TEST(PlaybackResume, KeptEveryTenSecondsWhilePlayingSoAKillLosesAtMostThat) {
  Rig r;
  r.open(3, 600);
  r.frames(100 * kFrameRate);
  const auto kept = resume_place(r.g, song_path(r.g, 3));
  ASSERT_TRUE(kept.has_value());
  EXPECT_GE(kept->position, r.position() - 10);
  EXPECT_EQ(kept->length, 600);
  r.restart();  // killed: nothing was kept on the way out
  playback_open(r.scope(), 3);
  EXPECT_NEAR(r.position(), kept->position - 5, 1e-9);
}

TEST(PlaybackResume, HeardToItsEndOrLeftNearAnEdgeStartsFromTheStart) {
  const struct {
    const char* what;
    double left_at;
    int repeat;
    PlaybackResult result;
  } cases[] = {
      {"played to the end", 599.5, 0, PlaybackResult::finished},
      {"repeated from the end", 599.5, 1, PlaybackResult::none},
      {"left 20 s in", 20, 0, PlaybackResult::none},
      {"left 20 s before the end", 580, 0, PlaybackResult::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.m.audio_repeat = c.repeat;
    r.open(4, 600);
    r.frames(5);
    r.play_to(c.left_at);
    EXPECT_EQ(r.frame(), c.result);
    if (c.result == PlaybackResult::finished) {
      EXPECT_FALSE(r.sim.audio().playing());
      EXPECT_FALSE(r.m.playback.track_open);
    }
    if (c.repeat != 0) {
      EXPECT_LT(r.position(), 0.1);
    }
    playback_stop(r.scope());
    playback_open(r.scope(), 4);
    EXPECT_EQ(r.position(), 0);
  }
}

TEST(PlaybackTrackChange, OntoAMissingFileStopsAndSaysSo) {
  Rig r;
  r.open(20, 600);
  EXPECT_EQ(playback_change_track(r.scope(), true), PlaybackResult::missing);
  EXPECT_EQ(r.m.selected_song_i, 21);
  EXPECT_FALSE(r.sim.audio().playing());
  EXPECT_FALSE(r.m.playback.track_open);
  EXPECT_EQ(r.frames(10), PlaybackResult::none);  // nothing open, nothing to do
}

TEST(PlaybackContinuous, PlaysOnThroughTheRangeSkippingMissingFiles) {
  const Globals g = test::with_catalogue();
  const int last_of_0 = g.songer_i_end[0] - 1, first_of_1 = g.songer_i_start[1];
  const struct {
    const char* what;
    int artist_selected;
    std::vector<int> present;
    int start;
    std::vector<int> heard;  // after the start, in order, before the player stops
  } cases[] = {
      {"the next songs in turn", -1, {3, 4, 5}, 3, {4, 5}},
      {"a missing song skipped", -1, {3, 5}, 3, {5}},
      {"all groups: on into the next group", -1, {last_of_0, first_of_1}, last_of_0, {first_of_1}},
      {"one group: stops at its last song", 0, {last_of_0, first_of_1}, last_of_0, {}},
      {"the catalogue's last song stops", -1, {0, g.max_song}, g.max_song, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.g.artist_selected = c.artist_selected;
    r.m.playback.continuous = 1;
    for (const int song : c.present) r.put_song(song);
    r.open(c.start, 60);
    for (const int song : c.heard) {
      r.frames(5);
      r.play_to(59.5);
      EXPECT_EQ(r.frame(), PlaybackResult::none);
      EXPECT_EQ(r.m.selected_song_i, song);
      EXPECT_TRUE(r.sim.audio().playing());
      EXPECT_LT(r.position(), 0.1);
      EXPECT_EQ(r.m.length, -1);  // read again 5 frames later, as after a track change
      r.lasts(60);
    }
    r.frames(5);
    r.play_to(59.5);
    EXPECT_EQ(r.frame(), PlaybackResult::finished);
    EXPECT_FALSE(r.sim.audio().playing());
  }
}

TEST(PlaybackContinuous, RepeatStillRepeatsAndTheSettingIsSaved) {
  Rig r;
  r.put_song(6);
  playback_toggle_continuous(r.scope());
  EXPECT_EQ(r.m.playback.continuous, 1);
  EXPECT_EQ(read_continuous(r.dir.path()), 1);
  playback_toggle_repeat(r.scope());
  r.open(5, 60);
  r.frames(5);
  r.play_to(59.5);
  EXPECT_EQ(r.frame(), PlaybackResult::none);
  EXPECT_EQ(r.m.selected_song_i, 5);
  EXPECT_LT(r.position(), 0.1);
  playback_toggle_continuous(r.scope());
  EXPECT_EQ(read_continuous(r.dir.path()), 0);
}

TEST(PlaybackSleep, CyclesOffMinutesEndOfSuraOff) {
  Rig r;
  const struct {
    SleepMode mode;
    std::optional<double> seconds;
  } steps[] = {{SleepMode::minutes, 900},   {SleepMode::minutes, 1800}, {SleepMode::minutes, 2700},
               {SleepMode::minutes, 3600},  {SleepMode::end_of_track, std::nullopt},
               {SleepMode::off, std::nullopt}, {SleepMode::minutes, 900}};
  EXPECT_EQ(sleep_mode(r.m.playback), SleepMode::off);
  for (const auto& s : steps) {
    playback_cycle_sleep(r.scope());
    EXPECT_EQ(sleep_mode(r.m.playback), s.mode);
    EXPECT_EQ(sleep_seconds_left(r.m.playback), s.seconds);
  }
}

TEST(PlaybackSleep, CountsWhilePlayingFadesOverItsLastTenSecondsThenPauses) {
  Rig r;
  r.open(7, 3600);
  playback_cycle_sleep(r.scope());  // 15 minutes
  r.frames(kMinute);
  EXPECT_EQ(sleep_seconds_left(r.m.playback), 14 * 60);
  playback_toggle_pause(r.scope());
  r.frames(kMinute);  // paused time does not count
  EXPECT_EQ(sleep_seconds_left(r.m.playback), 14 * 60);
  playback_toggle_pause(r.scope());
  r.frames(14 * kMinute - 10 * kFrameRate);
  EXPECT_EQ(r.m.playback.volume, 1);
  r.frames(5 * kFrameRate);
  EXPECT_EQ(r.m.playback.volume, 0.5);
  EXPECT_EQ(r.sim.audio().volume(), 0.5);  // what the listener hears
  EXPECT_EQ(r.m.pause, 0);
  r.frames(5 * kFrameRate - 1);
  EXPECT_GT(r.m.playback.volume, 0);
  const double heard = r.position();
  r.frames(1);
  EXPECT_EQ(r.m.pause, 1);
  EXPECT_TRUE(r.sim.audio().paused());
  EXPECT_EQ(sleep_mode(r.m.playback), SleepMode::off);
  EXPECT_EQ(r.m.playback.volume, 1);  // back for the next play
  EXPECT_EQ(r.sim.audio().volume(), 1);
  EXPECT_EQ(resume_place(r.g, song_path(r.g, 7))->position, heard);
  // 15 minutes heard; the last frame pauses before the sound moves on.
  EXPECT_NEAR(heard, 15 * 60 - kFrame, 1e-6);
}

// Only a recitation heard counts: a file that does not decode plays nothing.
TEST(PlaybackSleep, ATrackThatDoesNotPlayDoesNotCount) {
  Rig r;
  const fs::path file = r.dir.path() / song_path(r.g, 6);
  fs::create_directories(file.parent_path());
  test::put(file, "not a recording");
  playback_open(r.scope(), 6);
  playback_cycle_sleep(r.scope());
  r.frames(kMinute);
  EXPECT_EQ(sleep_seconds_left(r.m.playback), 15 * 60);
}

TEST(PlaybackSleep, EndOfSuraStopsWhateverRepeatAndContinuousSay) {
  Rig r;
  r.put_song(2);
  r.m.audio_repeat = 1;
  r.m.playback.continuous = 1;
  r.open(1, 60);
  for (int k = 0; k < 5; ++k) playback_cycle_sleep(r.scope());
  ASSERT_EQ(sleep_mode(r.m.playback), SleepMode::end_of_track);
  r.frames(5);
  r.play_to(59.5);
  EXPECT_EQ(r.frame(), PlaybackResult::finished);
  EXPECT_FALSE(r.sim.audio().playing());
  EXPECT_EQ(r.m.selected_song_i, 1);
  EXPECT_EQ(sleep_mode(r.m.playback), SleepMode::off);
}

TEST(PlaybackSpeed, StepsWithinItsRangeAndIsReadBackAtTheNextStart) {
  Rig r;
  EXPECT_EQ(r.m.playback.speed, 1);
  playback_step_speed(r.scope(), -1);
  EXPECT_EQ(r.m.playback.speed, 0.95);
  for (int k = 0; k < 20; ++k) playback_step_speed(r.scope(), -1);
  EXPECT_EQ(r.m.playback.speed, 0.5);
  for (const double preset : kSpeedPresets) {
    playback_set_speed(r.scope(), preset);
    EXPECT_EQ(r.m.playback.speed, preset);
  }
  playback_step_speed(r.scope(), 1);
  EXPECT_EQ(r.m.playback.speed, 2);
  EXPECT_EQ(r.sim.audio().speed(), 2);
  playback_set_speed(r.scope(), 1.25);
  playback_step_speed(r.scope(), 1);
  EXPECT_EQ(r.sim.audio().speed(), 1.3);
  r.m = MainApp{};
  r.sim.audio().set_speed(1);
  playback_create(r.scope());
  EXPECT_EQ(r.m.playback.speed, 1.3);
  EXPECT_EQ(r.sim.audio().speed(), 1.3);  // every track from the start on plays at it
}

// The speed setting and the sleep timer's fade reach the player itself.
TEST(PlaybackSpeed, ThePlayerTakesTheSpeedAndTheFadingVolume) {
  Rig r;
  write_speed(r.folder, 1.5);
  playback_create(r.scope());
  EXPECT_EQ(r.sim.audio().speed(), 1.5) << "the saved speed, from the start";
  r.open(7, 3600);
  r.frames(5);
  const double from = r.position();
  r.frames(kFrameRate);
  EXPECT_NEAR(r.position() - from, 1.5, 1e-9) << "a second plays a second and a half of the recording";
  playback_step_speed(r.scope(), -10);
  EXPECT_EQ(r.sim.audio().speed(), 1);

  playback_cycle_sleep(r.scope());  // 15 minutes
  r.frames(15 * kMinute - 5 * kFrameRate);
  EXPECT_EQ(r.sim.audio().volume(), 0.5) << "half way through the fade";
  r.frames(5 * kFrameRate);
  EXPECT_TRUE(r.sim.audio().paused());
  EXPECT_EQ(r.sim.audio().volume(), 1) << "back for the next play";
}

TEST(PlaybackSeek, KeysSeekFiveSecondsWithinTheTrack) {
  const struct {
    double at, by, length, lands;
  } cases[] = {
      {100, 5, 600, 105}, {100, -5, 600, 95}, {3, -5, 600, 0}, {598, 5, 600, 600},
      {1, 5, -1, 6},      // the length not read yet: only the start bounds it
  };
  for (const auto& c : cases) {
    Rig r;
    r.open(3, 600);
    r.frames(5);
    r.m.length = c.length;
    r.play_to(c.at);
    playback_seek_by(r.scope(), c.by);
    EXPECT_EQ(r.position(), c.lands) << c.at << " by " << c.by;
  }
}

// A window asleep while a song plays wakes in time for what the step does by
// itself: the end-of-track window, the sleep timer's fade; paused, nothing is due.
TEST(PlaybackWake, FramesUntilTheEndWindowOrTheFade) {
  const struct {
    const char* what;
    double at;
    int sleep_steps;
    double speed;
    bool paused;
    long frames;
  } cases[] = {
      {"the end window, a minute ahead", 3539, 0, 1, false, kMinute},
      {"at speed 2 the recording gets there in half the time", 3539, 0, 2, false, kMinute / 2},
      {"a 15-minute sleep timer's fade comes first", 100, 1, 1, false, (15 * 60 - 10) * kFrameRate},
      {"inside the end window: at once", 3599.5, 0, 1, false, 1},
      {"paused", 100, 1, 1, true, std::numeric_limits<long>::max()},
  };
  for (const auto& c : cases) {
    Rig r;
    r.open(7, 3600);
    r.frames(5);  // the length is read
    playback_set_speed(r.scope(), c.speed);
    for (int k = 0; k < c.sleep_steps; ++k) playback_cycle_sleep(r.scope());
    r.play_to(c.at);
    if (c.paused) playback_toggle_pause(r.scope());
    EXPECT_EQ(playback_frames_until_change(r.scope()), c.frames) << c.what;
  }
  Rig idle;
  EXPECT_EQ(playback_frames_until_change(idle.scope()), std::numeric_limits<long>::max()) << "nothing open";
}

// A paused player must let an idle window sleep: its frames change nothing.
TEST(PlaybackPaused, FramesChangeNothing) {
  Rig r;
  r.open(8, 3600);
  playback_cycle_sleep(r.scope());
  r.frames(10 * kFrameRate);
  playback_toggle_pause(r.scope());
  const std::string kept = test::slurp(r.dir / "resume.file");
  const PlaybackState before = r.m.playback;
  const double at = r.position();
  r.frames(20 * kFrameRate);
  EXPECT_EQ(r.m.playback.sleep_frames, before.sleep_frames);
  EXPECT_EQ(r.m.playback.resume_save_frames, before.resume_save_frames);
  EXPECT_EQ(r.m.playback.volume, before.volume);
  EXPECT_EQ(r.position(), at);
  EXPECT_EQ(test::slurp(r.dir / "resume.file"), kept);
}

}  // namespace
}  // namespace murattal
