// The desktop's media controls over the twin: its requests act as the player's
// own controls, and what it is told names the sura on the player in logical order.
#include <gtest/gtest.h>

#include "app/harness.h"
#include "recitation.h"

namespace murattal::testing {
namespace {

TEST(MediaBridge, TheDesktopDrivesThePlayerAsItsOwnControlsDo) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "part1");
  ASSERT_TRUE(test::make_recitation(dir / "part1" / "001.ogg", "الفاتحة", 120));
  std::filesystem::copy_file(dir / "part1" / "001.ogg", dir / "part1" / "093.ogg");
  HeadlessOptions options;
  options.workdir = dir.path();
  // play-pause is the pause control; a seek is a jump the desktop is told of and
  // one meant for another song is ignored; stop is the back control; raise and
  // quit reach the window.
  const ScriptRun run = run_script(
      "frames 161\n"
      "expect platform.media.status \"Stopped\"\n"
      "expect platform.media.song -1\n"
      "tap 300 400\n"
      "frames 60\n"
      "tap 360 396\n"
      "frames 6\n"
      "expect platform.media.status \"Playing\"\n"
      "expect platform.media.song 0\n"
      "expect platform.media.title \"الفاتحة\"\n"
      "expect platform.media.artist \"مجموعة السور الاولى\"\n"
      "expect platform.media.length 120\n"
      "media play-pause\n"
      "frames 1\n"
      "expect main.pause 1\n"
      "expect platform.media.status \"Paused\"\n"
      "media pause\n"
      "frames 1\n"
      "expect main.pause 1\n"
      "media play\n"
      "frames 1\n"
      "expect main.pause 0\n"
      "media set-position 0 40\n"
      "frames 1\n"
      "expect platform.media.seeked [40]\n"
      "media set-position 5 10\n"
      "frames 1\n"
      "expect platform.media.seeked [40]\n"
      "media loop 1\n"
      "frames 1\n"
      "expect main.audio_repeat 1\n"
      "expect platform.media.loop \"Track\"\n"
      "media rate 1.5\n"
      "frames 1\n"
      "expect main.speed 1.5\n"
      "expect platform.media.rate 1.5\n"
      "media next\n"
      "frames 1\n"
      "expect main.selected_song_i 1\n"
      "expect platform.media.title \"الضحى\"\n"
      "media raise\n"
      "media quit\n"
      "frames 1\n"
      "expect platform.window_raised 1\n"
      "expect platform.window_closed true\n"
      "media stop\n"
      "frames 1\n"
      "expect main.state \"all_song\"\n"
      "expect platform.media.status \"Stopped\"\n"
      "expect audio.playing false\n",
      options);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace
}  // namespace murattal::testing
