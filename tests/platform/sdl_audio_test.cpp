// SDL_mixer playback behind StreamAudio and NativePlayer, on the dummy sound
// driver, with WAV files the test writes itself.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_libs.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV of a quiet tone lasting seconds. SDL_mixer reports WAV
// positions in whole seconds (OGG ones exactly), so the tests seek to whole seconds.
void write_wav(const fs::path& path, double seconds) {
  // Held as 32 bits because the rate and the byte rate, 22050 * 2 = 44100, are written below as
  // four-byte fields.
  const std::uint32_t rate = 22050;
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::ofstream out(path, std::ios::binary);
  // Copies the value's bytes in the machine's own order, which is WAV's order on a little-endian
  // host.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the data.
  // Three seconds are 66150 samples, so 132300 bytes of data and 132336 here.
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  // A square wave with a period of 50 samples, 22050 / 50 = 441 Hz. The cast keeps the two's
  // complement bits of -800, which a 16-bit reader takes back as negative.
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i % 50) < 25 ? 800 : -800));
}

// The sound files, with the device not yet opened.
class AudioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "murattal_audio_XXXXXX").string();
    // mkdtemp overwrites the X's in place, so tmpl holds the real folder name only after this
    // call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    write_wav(dir_ / "long.wav", 3.0);
    write_wav(dir_ / "short.wav", 0.1);
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test opens it.
    std::ofstream(dir_ / "text.ogg") << "not a sound";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Mix_QuerySpec returns how many times the device has been opened, 0 when it is closed.
  static bool device_open() { return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0; }

  // A base class member, so it is built before AudioTest's engine_ and destroyed after it.
  SdlLibraries libs_;
  fs::path dir_;
};

TEST_F(AudioFiles, TheDeviceOpensWithTheFirstSoundLoadedAndThenPlays) {
  {
    // The inner scopes matter: the first engine has to be destroyed for the device to close, and
    // the second half then starts from a closed device.
    AudioEngine engine;
    SdlStreamAudio audio(engine);
    audio.stop_all();
    EXPECT_EQ(audio.play(0), -1);
    EXPECT_FALSE(engine.is_open());
    EXPECT_FALSE(device_open()) << "nothing loaded yet: no device";
    const int snd = audio.create(path("long.wav"));
    ASSERT_GE(snd, 0);
    EXPECT_TRUE(device_open());
    ASSERT_GE(audio.play(snd), 0);
    EXPECT_TRUE(Mix_PlayingMusic());
  }
  EXPECT_FALSE(device_open()) << "closed with the engine";
  {
    AudioEngine engine;
    SdlNativePlayer player(engine);
    // Stopping a player that has loaded nothing must not open the device; the first play does.
    player.stop();
    EXPECT_FALSE(device_open());
    player.play(path("long.wav"));
    EXPECT_TRUE(device_open());
    EXPECT_EQ(player.is_playing(), 1.0);
  }
}

class AudioTest : public AudioFiles {
 protected:
  void SetUp() override {
    AudioFiles::SetUp();
    ASSERT_TRUE(engine_.ok()) << "the dummy sound driver should open";
  }

  // Waits, boundedly, until the music channel falls silent.
  static bool wait_until_silent() {
    // At most 500 waits of 10 ms, about 5 s. Paused music still counts as playing for SDL_mixer,
    // so a paused track would use up the whole wait and give false.
    for (int i = 0; i < 500 && Mix_PlayingMusic(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Mix_PlayingMusic();
  }

  AudioEngine engine_;
};

TEST_F(AudioTest, StreamsOpenOnlyReadableSoundFiles) {
  SdlStreamAudio audio(engine_);
  EXPECT_EQ(audio.create(path("missing.ogg")), -1);
  // This file exists, so the refusal comes from its content and not from a missing path.
  EXPECT_EQ(audio.create(path("text.ogg")), -1);
  int snd = audio.create(path("long.wav"));
  ASSERT_GE(snd, 0);
  EXPECT_NEAR(audio.length(snd), 3.0, 0.05);
  // An id that create did not hand out: its length reads 0 and playing it gives -1.
  EXPECT_EQ(audio.length(snd + 100), 0);
  EXPECT_EQ(audio.play(snd + 100), -1);
}

TEST_F(AudioTest, PlayingInstancePausesSeeksAndStops) {
  SdlStreamAudio audio(engine_);
  int snd = audio.create(path("long.wav"));
  int a = audio.play(snd);
  ASSERT_GE(a, 0);
  EXPECT_TRUE(Mix_PlayingMusic());
  audio.pause(snd);
  EXPECT_TRUE(Mix_PausedMusic());
  audio.set_position(a, 2.0);
  EXPECT_NEAR(audio.position(a), 2.0, 0.05);  // paused: the position holds
  audio.resume(snd);
  EXPECT_FALSE(Mix_PausedMusic());

  int b = audio.play(snd);  // a new instance: the old one is no longer playing
  EXPECT_NE(a, b);
  // The music is playing here, but for b: position goes by the instance, so the replaced one reads
  // 0.
  EXPECT_EQ(audio.position(a), 0);
  audio.stop_all();
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(audio.position(b), 0);
}

TEST_F(AudioTest, ReleasingAPlayingStreamHaltsIt) {
  SdlStreamAudio audio(engine_);
  int snd = audio.create(path("long.wav"));
  ASSERT_GE(audio.play(snd), 0);
  audio.release(snd);
  EXPECT_FALSE(Mix_PlayingMusic());
  // After release the id is refused like an unknown one.
  EXPECT_EQ(audio.play(snd), -1);
  EXPECT_EQ(audio.length(snd), 0);
}

TEST_F(AudioTest, FinishedTrackReportsItsEndAndCanStartAgain) {
  SdlStreamAudio audio(engine_);
  int snd = audio.create(path("short.wav"));
  int a = audio.play(snd);
  ASSERT_GE(a, 0);
  ASSERT_TRUE(wait_until_silent());
  // An instance that played out reads the full length, while a stopped or replaced one reads 0;
  // that is how a caller can tell the end from a stop.
  EXPECT_NEAR(audio.position(a), audio.length(snd), 1e-6);
  audio.set_position(a, 0);  // repeat: plays again from the start
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_LT(audio.position(a), 0.1);
}

TEST_F(AudioTest, NativePlayerHasNoValueUntilSomethingIsLoaded) {
  SdlNativePlayer player(engine_);
  // No value means nothing is loaded; 0.0, further down, means a loaded sound that is paused or
  // stopped.
  EXPECT_EQ(player.is_playing(), std::nullopt);
  EXPECT_EQ(player.length(), std::nullopt);
  EXPECT_EQ(player.position(), std::nullopt);
  player.play(path("missing.ogg"));
  EXPECT_EQ(player.is_playing(), std::nullopt);

  player.play(path("long.wav"));
  EXPECT_EQ(player.is_playing(), 1.0);
  EXPECT_NEAR(player.length().value_or(-1), 3.0, 0.05);
  player.pause();
  EXPECT_EQ(player.is_playing(), 0.0);
  player.seek(1.0);
  EXPECT_NEAR(player.position().value_or(-1), 1.0, 0.05);
  player.resume();
  EXPECT_EQ(player.is_playing(), 1.0);
  player.stop();
  // Stopping keeps the sound loaded, so the answers are 0.0 and not empty.
  EXPECT_EQ(player.is_playing(), 0.0);
  EXPECT_EQ(player.position(), 0.0);
  // A new file starts whatever the player held before.
  player.pause();
  player.play(path("short.wav"));
  EXPECT_EQ(player.is_playing(), 1.0);
  EXPECT_NEAR(player.length().value_or(-1), 0.1, 0.02);
}

// A machine whose sound driver opens no device still plays each track, silently
// and in real time, so the player's position moves on and the track ends.
TEST_F(AudioFiles, WithoutADeviceTracksPlaySilentlyInRealTime) {
  const test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  // A hint set earlier in the process would hide the variable. Resetting it makes SDL read the
  // environment again, so this has to come before the engine opens the device.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  AudioEngine engine;
  SdlStreamAudio audio(engine);
  const int snd = audio.create(path("long.wav"));
  ASSERT_GE(snd, 0) << "the dummy driver stands in";
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  const int a = audio.play(snd);
  ASSERT_GE(a, 0);
  // WAV positions come in whole seconds, so 1.0 is the first step that shows movement, and it
  // leaves about two of the three seconds for the check that the music still plays.
  EXPECT_TRUE(test::wait_for([&] { return audio.position(a) >= 1.0; })) << "the position moves on";
  EXPECT_TRUE(Mix_PlayingMusic());
}

TEST(AudioOffTest, WithoutASoundDeviceEverythingAnswersNothing) {
  SdlLibraries libs;
  // Built with false, the engine gives no sound: create and play return -1, and the player stays
  // without a value.
  AudioEngine engine(false);
  SdlStreamAudio audio(engine);
  SdlNativePlayer player(engine);
  EXPECT_EQ(audio.create("/dev/null"), -1);
  EXPECT_EQ(audio.play(0), -1);
  EXPECT_EQ(audio.position(0), 0);
  audio.stop_all();
  player.play("/dev/null");
  EXPECT_EQ(player.is_playing(), std::nullopt);
}

}  // namespace
}  // namespace murattal
