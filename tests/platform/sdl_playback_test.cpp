// Song playback on an SDL audio device of its own: its states on the dummy
// driver, and what it really writes, measured through SDL's disk driver: the
// pace and pitch at each speed, chained links, where a seek lands.
#include "platform/sdl/playback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/sdl/sdl_libs.h"
#include "platform/tones.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;
using test::Output;
using test::wait_for;

// Gives the audio thread 150 ms, long enough for a position that wrongly keeps moving to show it.
void let_play() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

// Supplies the recordings the tests play. They differ in rate, channels and length, so a result
// that depends on one format shows up.
class Playback : public test::WithRecordings<Playback> {
 public:
  // Stops at the first file that fails. The three links must be written before they are chained;
  // the middle one has another rate and channel count, and together they last 2 + 1 + 2 = 5
  // seconds.
  static bool make(const test::TempDir& d) {
    return test::make_tone(d / "tone20.ogg", {44100, 2, 20, test::sine(440, 0.5)}) &&
           test::make_tone(d / "short.ogg", {22050, 1, 1.5, test::sine(440, 0.5)}) &&
           test::make_tone(d / "marked.ogg", {22050, 1, 6, test::marked()}) &&
           test::make_tone(d / "link1.ogg", {22050, 1, 2, test::sine(441, 0.5)}) &&
           test::make_tone(d / "link2.ogg", {48000, 2, 1, test::sine(441, 0.5)}) &&
           test::make_tone(d / "link3.ogg", {22050, 1, 2, test::sine(441, 0.5)}) &&
           test::chain(d / "chained.ogg", {d / "link1.ogg", d / "link2.ogg", d / "link3.ogg"});
  }

 protected:
  SdlLibraries libs_;
};

TEST_F(Playback, TheDeviceOpensWithTheFirstFileAndClosesWithThePlayer) {
  {
    // Calls made before any file is open must do nothing, and must not open the device either.
    SdlPlayback p;
    p.play();
    p.seek(1);
    EXPECT_FALSE(p.playing());
    EXPECT_EQ(p.position(), 0);
    EXPECT_EQ(p.length(), 0);
    EXPECT_FALSE(p.device_open()) << "nothing opened yet: no device";
    EXPECT_EQ(p.open(path("short.ogg")), 0);
    EXPECT_TRUE(p.device_open());
  }
  // The block above has ended and destroyed the player, which must also shut down SDL's audio
  // subsystem.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "closed with the player";
  SdlPlayback silent(false);
  EXPECT_EQ(silent.open(path("short.ogg")), -1) << "a run without sound opens nothing";
  silent.play();
  EXPECT_FALSE(silent.playing());
  EXPECT_EQ(silent.length(), 0);
  EXPECT_FALSE(silent.device_open());
}

TEST_F(Playback, OpenPlayPauseSeekStop) {
  test::put(*dir_ / "text.ogg", "not a sound");
  SdlPlayback p;
  // One file is absent and the other is no recording; both fail alike, and neither uses up a track
  // number, so the next open returns 0.
  for (const char* name : {"missing.ogg", "text.ogg"}) {
    EXPECT_EQ(p.open(path(name)), -1) << name;
    EXPECT_EQ(p.length(), 0) << name;
    EXPECT_FALSE(p.device_open()) << name << ": nothing to play, so no device writing silence";
  }
  ASSERT_EQ(p.open(path("marked.ogg")), 0) << "tracks count the files opened";
  EXPECT_NEAR(p.length(), 6.0, 1e-9);
  EXPECT_FALSE(p.playing()) << "opened, not yet started";
  p.seek(2.0);  // a place chosen before it starts
  // At 22050 Hz one sample lasts about 0.000045 s, so this allows an error of roughly two samples.
  EXPECT_NEAR(p.position(), 2.0, 1e-4);
  p.play();
  EXPECT_TRUE(p.playing());
  ASSERT_TRUE(wait_for([&] { return p.position() > 2.05; })) << "it plays from there";

  p.pause();
  EXPECT_TRUE(p.paused());
  EXPECT_TRUE(p.playing()) << "a paused track is still under way";
  EXPECT_FALSE(p.device_open()) << "nothing plays: the device rests, and its thread with it";
  const double held = p.position();
  let_play();
  // Exact equality is meant: with the device closed, nothing may advance the position even by one
  // sample.
  EXPECT_EQ(p.position(), held) << "a paused track holds its place";
  p.seek(4.5);
  EXPECT_NEAR(p.position(), 4.5, 1e-4) << "a seek while paused moves it";
  p.seek(-3);
  EXPECT_EQ(p.position(), 0) << "never before the start";
  p.resume();
  EXPECT_FALSE(p.paused());
  EXPECT_TRUE(p.device_open());
  ASSERT_TRUE(wait_for([&] { return p.position() > 0.05; }));

  p.stop();
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(p.device_open());
  EXPECT_EQ(p.position(), 0);
  p.seek(2);
  p.pause();
  EXPECT_EQ(p.position(), 0) << "a stopped track does not seek";
  EXPECT_NEAR(p.length(), 6.0, 1e-9) << "its length stays known";
  // The number counts successful opens only: marked.ogg was 0, this is 1, the next is 2, and after
  // the missing file short.ogg gets 3.
  EXPECT_EQ(p.open(path("short.ogg")), 1);
  p.play();
  ASSERT_TRUE(wait_for([&] { return p.position() > 0.05; }));
  EXPECT_EQ(p.open(path("marked.ogg")), 2) << "a playing track gives way";
  EXPECT_FALSE(p.playing());
  EXPECT_EQ(p.position(), 0);
  EXPECT_EQ(p.open(path("missing.ogg")), -1);
  EXPECT_EQ(p.length(), 0) << "a file that fails leaves no track";
  EXPECT_FALSE(p.device_open()) << "nor a device";
  EXPECT_EQ(p.open(path("short.ogg")), 3);
}

TEST_F(Playback, TheEndIsTheRecordingsEndAndASeekPlaysOn) {
  // The player announces the end through SDL's event queue, so the queue has to be running, and
  // events left from earlier are dropped first.
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SdlPlayback p;
  ASSERT_EQ(p.open(path("short.ogg")), 0);
  p.set_speed(1.5);
  // Only 0.3 s of the 1.5 s recording remain, which take 0.2 s at speed 1.5.
  p.seek(1.2);
  p.play();
  ASSERT_TRUE(wait_for([&] { return p.ended(); }));
  EXPECT_FALSE(p.playing());
  EXPECT_EQ(p.position(), p.length());
  SDL_Event e;
  // SDL_PeepEvents reads only what is already queued.
  SDL_PumpEvents();
  EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, p.end_event(), p.end_event()), 1) << "the frame thread is told";
  // Called by hand, as no frame loop runs here to answer the event; the device is expected to be
  // closed after this call.
  p.track_ended();
  EXPECT_FALSE(p.device_open()) << "the device rests once the end is seen";
  // After the end, a seek alone starts the track again, without a call to play.
  p.seek(0.5);  // a repeat: it plays again
  EXPECT_FALSE(p.ended());
  EXPECT_TRUE(p.device_open());
  ASSERT_TRUE(wait_for([&] { return p.position() > 0.55; }));
  p.pause();
  // After a pause, play must not start over: the position stays beyond the 0.5 s the seek chose.
  p.play();  // play goes on from where it was
  EXPECT_GT(p.position(), 0.5);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A machine whose sound driver opens no device still plays each track, silently
// and in real time, so the position moves on and the track ends.
TEST_F(Playback, WithoutADeviceTracksPlaySilentlyInRealTime) {
  // Set before the player opens its device, since SDL picks its driver at that moment; the old
  // value returns at the end of the scope.
  const test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  SdlPlayback p;
  ASSERT_EQ(p.open(path("short.ogg")), 0) << "the dummy driver stands in";
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  p.play();
  EXPECT_TRUE(wait_for([&] { return p.position() >= 0.5; })) << "the position moves on";
  EXPECT_TRUE(wait_for([&] { return p.ended(); }));
}

// Through SDL's disk driver, which writes what the device would play to a file.
class DiskPlayback : public Playback {
 protected:
  // Plays the file from `from` at `speed` to its end; channel 0 of what was written.
  Output play_out(const char* name, double speed, double from = 0) {
    const fs::path raw = *dir_ / "disk.raw";
    // SDL reads these variables when it opens the device, so they must be in place before the
    // player's first open.
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const test::ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
    const test::ScopedEnv delay("SDL_DISKAUDIODELAY", "1");  // ms per buffer: faster than real time
    {
      SdlPlayback p;
      EXPECT_EQ(p.open(path(name)), 0);
      EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
      p.set_speed(speed);
      p.seek(from);
      p.play();
      EXPECT_TRUE(wait_for([&] { return p.ended(); }, 60));
    }
    // Read only after the player is gone, so the output file is closed and complete. The data is
    // taken as two channels at 44100 Hz, whatever the recording's own format.
    return test::channel_of(test::read_raw(raw), 2, 0, 44100);
  }
};

TEST_F(DiskPlayback, ATwentySecondToneTakesItsTimeOverTheSpeedAtItsPitch) {
  struct Case {
    double speed, seconds;
  };
  // The expected times are 20 / 1.5 = 13.33 s and 20 / 0.75 = 26.67 s.
  for (const Case c : {Case{1.5, 13.33}, Case{0.75, 26.67}}) {
    const Output o = play_out("tone20.ogg", c.speed);
    // The tone's peak is 0.5, so a threshold of 0.1 finds it and skips silence written before or
    // after it.
    const std::size_t start = test::first_above(o, 0.1), end = test::last_above(o, 0.1);
    EXPECT_NEAR(o.seconds(end - start), c.seconds, 0.01 * c.seconds) << c.speed << "x";
    // The pitch is measured one second in from either end, within 1% of 440 Hz. Merely running the
    // samples faster at speed 1.5 would raise it to 660 Hz.
    EXPECT_NEAR(test::pitch(o, start + o.rate, end - o.rate), 440, 4.4) << c.speed << "x";
  }
}

TEST_F(DiskPlayback, AChainedFileIsOneTrackAtTheRightPitchWithoutClicks) {
  // At 441 Hz the links hold 882, 441 and 882 whole cycles, so the wave carries on smoothly over
  // both seams and any jump there comes from playback.
  const Output o = play_out("chained.ogg", 1.0);
  const std::size_t start = test::first_above(o, 0.1), end = test::last_above(o, 0.1);
  EXPECT_NEAR(o.seconds(end - start), 5.0, 0.01);
  // The largest step between neighbouring samples inside the first link serves as the measure of
  // an unbroken tone.
  const float steady = test::largest_step(o, start + o.rate / 2, start + o.rate);
  // These are the middles of the three links; 0.3 s either way stays within even the one-second
  // link, from 2.2 to 2.8. Played at its neighbours' rate, that link would sound at about 203 Hz.
  for (const double at : {1.0, 2.5, 4.0})
    EXPECT_NEAR(test::pitch(o, start + static_cast<std::size_t>((at - 0.3) * o.rate),
                            start + static_cast<std::size_t>((at + 0.3) * o.rate)),
                441, 4.4)
        << at << " s";
  EXPECT_LE(test::largest_step(o, start, end), 1.2f * steady) << "no click, at a seam or anywhere";
}

TEST_F(DiskPlayback, ASeekLandsWithinTenMilliseconds) {
  // The bursts lie on whole seconds, so the wait for the next one shows where the seek landed: 0.5
  // s from 2.5, but just 0.02 s from 4.98.
  for (const double from : {2.5, 4.98}) {
    const Output o = play_out("marked.ogg", 1.0, from);
    const std::size_t start = test::first_above(o, 0.02);  // the quiet bed
    // The search begins where the quiet bed does, so silence written before playback does not
    // count towards the distance.
    const std::size_t burst = test::first_above(o, 0.3, start);
    EXPECT_NEAR(o.seconds(burst - start), std::ceil(from) - from, 0.01) << from;
  }
}

}  // namespace
}  // namespace murattal
