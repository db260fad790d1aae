/*
 * Checks one set of playback calls against the simulated platform, where the OsType passed in
 * selects the back end: Linux and iOS use the stream one, Android the native one. Each test builds
 * its own platform, handles and timers, starts a track with e_play, then compares what the calls
 * report with the simulated player's state. Playback time moves only when a test advances it.
 */
#include "playback/audio_adapter.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_platform.h"

namespace murattal {
namespace {

const std::string kTrack = std::string(MURATTAL_TEST_DIR) + "/fixtures/two_seconds.ogg";
// A build script exists on disk but holds no audio, so opening succeeds where decoding cannot.
const std::string kNotAudio = std::string(MURATTAL_TEST_DIR) + "/CMakeLists.txt";

TEST(AudioAdapter, StreamBackEndPlaysAndLeavesAndroidOnlyCallsInert) {
  SimPlatform sim(OsType::linux, false, 0);
  AudioHandles h;
  FrameTimers timers;
  e_play(sim, h, timers, kTrack);
  EXPECT_TRUE(sim.audio().playing());
  // Nothing here counts frames down, so the timer still holds the 5 that e_play set.
  EXPECT_EQ(timers.left[FrameTimers::kTrackLength], 5);
  EXPECT_GE(h.snd, 0);
  EXPECT_GE(h.a, 0);
  EXPECT_NEAR(track_length(sim), 2.0, 0.01);
  // Off Android these have no effect and no result.
  e_pause(sim);
  EXPECT_FALSE(sim.audio().paused());
  EXPECT_FALSE(e_is_playing(sim));
  EXPECT_EQ(e_get_positions(sim), 0);
  EXPECT_EQ(e_length(sim), 0);
  e_stop(sim);
  EXPECT_FALSE(sim.audio().playing());
}

TEST(AudioAdapter, StreamBackEndReplacesThePreviousStream) {
  SimPlatform sim(OsType::ios, false, 0);
  AudioHandles h;
  FrameTimers timers;
  e_play(sim, h, timers, kTrack);
  const int first = h.snd;
  // Moves off the start first; otherwise position 0 after the second e_play would prove nothing.
  sim.audio().advance(1.0);
  e_play(sim, h, timers, kTrack);
  EXPECT_NE(h.snd, first);
  EXPECT_EQ(h.a, h.snd);
  EXPECT_EQ(track_position(sim), 0) << "one track at a time: the new one from its start";
}

TEST(AudioAdapter, NativeBackEndRestartsWhateverItHeld) {
  SimPlatform sim(OsType::android, false, 0);
  AudioHandles h;
  FrameTimers timers;
  EXPECT_FALSE(e_is_playing(sim));  // no value counts as not playing
  EXPECT_EQ(e_length(sim), 0);
  e_play(sim, h, timers, kTrack);
  EXPECT_TRUE(e_is_playing(sim));
  sim.audio().advance(1.0);
  e_pause(sim);
  EXPECT_FALSE(e_is_playing(sim));
  e_play(sim, h, timers, kTrack);  // a paused track: the new file starts all the same
  EXPECT_TRUE(e_is_playing(sim));
  EXPECT_EQ(e_get_positions(sim), 0);
  // 1.5 lies inside the two-second fixture, so the seek reads back unchanged.
  e_set_positions(sim, 1.5);
  EXPECT_EQ(e_get_positions(sim), 1.5);
  EXPECT_NEAR(track_length(sim), 2.0, 0.01);
}

TEST(AudioAdapter, UndecodableFilePlaysNothingWithLengthZero) {
  for (const OsType os : {OsType::linux, OsType::android}) {
    SimPlatform sim(os, false, 0);
    AudioHandles h;
    FrameTimers timers;
    e_play(sim, h, timers, kNotAudio);
    EXPECT_FALSE(sim.audio().playing()) << os_name(os);
    EXPECT_EQ(track_length(sim), 0) << os_name(os);
    // Reuses the same platform, so a missing file is also tried straight after a failed decode.
    e_play(sim, h, timers, "/no/such/file.ogg");
    EXPECT_EQ(track_length(sim), 0) << os_name(os);
  }
}

}  // namespace
}  // namespace murattal
