// The window's audio path pulled directly, without a device: lengths, the pace
// and pitch at each speed, chained links of differing rates and channels, seek
// accuracy and the position in the recording's own time, on tones made at test time.
#include "platform/sdl/audio_pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ogg_decoder.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/tones.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;
using test::Output;

constexpr PcmFormat kDevice{44100, 2};
constexpr int kCallback = 2048;  // frames per pull, as the device asks

class Pipeline : public test::WithRecordings<Pipeline> {
 public:
  static bool make(const test::TempDir& d) {
    return test::make_tone(d / "tone.ogg", {44100, 2, 4, test::sine(440, 0.5)}) &&
           test::make_tone(d / "marked.ogg", {22050, 1, 6, test::marked()}) &&
           test::make_tone(d / "link1.ogg", {22050, 1, 2, test::sine(441, 0.5)}) &&
           test::make_tone(d / "link2.ogg", {44100, 2, 2, test::sine(441, 0.5)}) &&
           test::make_tone(d / "link3.ogg", {48000, 1, 1, test::sine(441, 0.5)}) &&
           test::chain(d / "chained.ogg", {d / "link1.ogg", d / "link2.ogg", d / "link3.ogg"});
  }

 protected:
  // Pulls until the track ends (or `seconds` of output), as the device would;
  // channel 0 of what came out.
  static Output pull(AudioPipeline& p, double seconds = 1e9) {
    std::vector<std::int16_t> all, block(static_cast<std::size_t>(kCallback) * kDevice.channels);
    while (!p.ended() && static_cast<double>(all.size()) / kDevice.channels < seconds * kDevice.rate) {
      const int got = p.render(block.data(), kCallback);
      all.insert(all.end(), block.begin(), block.begin() + static_cast<long>(got) * kDevice.channels);
    }
    return test::channel_of(all, kDevice.channels, 0, kDevice.rate);
  }

  SdlLibraries libs_;
};

TEST_F(Pipeline, PlaysOutInLengthOverSpeedWithThePitchKept) {
  for (const double speed : {1.0, 1.5, 0.75, 0.5, 2.0}) {
    AudioPipeline p(kDevice);
    p.set_speed(speed);
    ASSERT_TRUE(p.open(path("tone.ogg")));
    EXPECT_NEAR(p.length(), 4.0, 1e-9);
    const Output o = pull(p);
    const double heard = o.seconds(test::last_above(o, 0.1) - test::first_above(o, 0.1));
    EXPECT_NEAR(heard, 4.0 / speed, 0.01 * 4.0 / speed) << speed << "x";
    EXPECT_NEAR(test::pitch(o, o.v.size() / 4, o.v.size() * 3 / 4), 440, 4.4) << speed << "x";
    EXPECT_TRUE(p.ended());
    EXPECT_EQ(p.position(), p.length()) << "the end is the recording's end";
  }
}

TEST_F(Pipeline, ChainedLinksAreOneTrackWithoutAClickAtTheSeams) {
  EXPECT_NEAR(ogg_vorbis_file_length(path("chained.ogg")), 5.0, 1e-9) << "the sum of its links";
  for (const double speed : {1.0, 1.5}) {
    AudioPipeline p(kDevice);
    p.set_speed(speed);
    ASSERT_TRUE(p.open(path("chained.ogg")));
    EXPECT_NEAR(p.length(), 5.0, 1e-9);
    const Output o = pull(p);
    const std::size_t start = test::first_above(o, 0.1), end = test::last_above(o, 0.1);
    EXPECT_NEAR(o.seconds(end - start) * speed, 5.0, 0.01) << speed << "x: every frame of every link played";
    // Each link at the right pitch: the mono 22.05 kHz one, the stereo 44.1 kHz one, the 48 kHz one.
    for (const double at : {1.0, 3.0, 4.5})
      EXPECT_NEAR(test::pitch(o, static_cast<std::size_t>((at - 0.3) / speed * o.rate),
                              static_cast<std::size_t>((at + 0.3) / speed * o.rate)),
                  441, 4.4)
          << speed << "x at " << at << " s";
    // Nothing louder than the tone, and no step at a seam beyond the tone's own.
    const float steady = test::largest_step(o, o.rate / 2, o.rate);
    for (std::size_t k = start; k < end; ++k) ASSERT_LE(std::fabs(o.v[k]), 0.6f) << speed << "x at frame " << k;
    for (const double seam : {2.0, 4.0}) {
      const auto at = static_cast<std::size_t>(seam / speed * o.rate);
      EXPECT_LE(test::largest_step(o, at - o.rate / 20, at + o.rate / 20), 1.5f * steady)
          << speed << "x at the seam at " << seam << " s";
    }
  }
}

// Where a burst of the marked recording starts in the output tells the
// recording time heard there: a seek must land within 10 ms. Stretched, the
// sound drifts around the recording's time by up to a sequence's share, so the
// bursts watched there lie just past the seek.
TEST_F(Pipeline, SeekLandsWhereAskedAndThePositionCountsTheRecordingsTime) {
  struct Case {
    double speed, seek_to;
  };
  for (const Case c : {Case{1.0, 2.5}, Case{1.0, 4.97}, Case{1.5, 2.996}, Case{0.75, 3.996}, Case{2.0, 0.996},
                       Case{0.5, 1.996}}) {
    AudioPipeline p(kDevice);
    p.set_speed(c.speed);
    ASSERT_TRUE(p.open(path("marked.ogg")));
    pull(p, 0.3);  // something already played
    p.seek(c.seek_to);
    EXPECT_NEAR(p.position(), c.seek_to, 1.0 / 22050) << c.speed << "x: to the nearest frame";
    const Output o = pull(p, 0.6 / c.speed);
    const std::size_t onset = test::first_above(o, 0.3);
    ASSERT_LT(onset, o.v.size()) << c.speed << "x from " << c.seek_to;
    EXPECT_NEAR(o.seconds(onset) * c.speed, std::ceil(c.seek_to) - c.seek_to, 0.01)
        << c.speed << "x from " << c.seek_to;
    // The position reads the recording's time of the next frame out, whatever the speed.
    EXPECT_NEAR(p.position(), c.seek_to + o.seconds(o.v.size()) * c.speed, 1e-3) << c.speed << "x";
  }
}

TEST_F(Pipeline, SpeedChangesKeepThePlaceInTheRecording) {
  AudioPipeline p(kDevice);
  ASSERT_TRUE(p.open(path("marked.ogg")));
  const Output first = pull(p, 0.5);
  double heard = first.seconds(first.v.size());
  p.set_speed(1.5);
  EXPECT_NEAR(p.position(), heard, 1e-3);
  const Output fast = pull(p, 0.2);
  heard += fast.seconds(fast.v.size()) * 1.5;
  EXPECT_NEAR(p.position(), heard, 1e-3);
  p.set_speed(0.75);  // from one stretch to another
  const Output slow = pull(p, 0.2);
  heard += slow.seconds(slow.v.size()) * 0.75;
  EXPECT_NEAR(p.position(), heard, 1e-3);
  p.set_speed(1.0);  // back to the bypass, from where the stretcher was heard
  EXPECT_NEAR(p.position(), heard, 1e-3);
  const Output o = pull(p, 1.5);
  EXPECT_NEAR(o.seconds(test::first_above(o, 0.3)), 2.0 - heard, 0.01) << "the burst at 2 s";
}

TEST_F(Pipeline, EndedTrackPlaysOnFromASeek) {
  AudioPipeline p(kDevice);
  ASSERT_TRUE(p.open(path("marked.ogg")));
  p.seek(5.9);
  pull(p);
  ASSERT_TRUE(p.ended());
  p.seek(0.95);
  EXPECT_FALSE(p.ended());
  const Output o = pull(p, 0.2);
  EXPECT_NEAR(o.seconds(test::first_above(o, 0.3)), 0.05, 0.01);
  p.seek(100);
  EXPECT_EQ(p.position(), p.length()) << "never past the end";
  pull(p, 0.1);
  EXPECT_TRUE(p.ended());
}

TEST_F(Pipeline, VolumeScalesTheOutput) {
  AudioPipeline p(kDevice);
  ASSERT_TRUE(p.open(path("tone.ogg")));
  const float full = test::largest_step(pull(p, 0.5), 0, 20000);
  p.set_volume(0.5);
  const float half = test::largest_step(pull(p, 0.5), 0, 20000);
  EXPECT_NEAR(half / full, 0.5, 0.02);
  p.set_volume(0);
  EXPECT_EQ(test::last_above(pull(p, 0.5), 0), 0u) << "silence";
}

TEST_F(Pipeline, WhatCannotBeDecodedHoldsNoTrackAndRendersSilence) {
  test::put(*dir_ / "text.ogg", "not a sound");
  test::put(*dir_ / "cut.ogg", test::slurp(path("tone.ogg")).substr(0, 3000));
  for (const char* name : {"missing.ogg", "text.ogg"}) {
    AudioPipeline p(kDevice);
    EXPECT_FALSE(p.open(path(name))) << name;
    EXPECT_FALSE(p.loaded()) << name;
    EXPECT_EQ(p.length(), 0) << name;
    std::vector<std::int16_t> out(200, 7);
    EXPECT_EQ(p.render(out.data(), 100), 0) << name;
    EXPECT_EQ(out, std::vector<std::int16_t>(200, 0)) << name;
  }
  // A file cut short: what there is plays, and the track ends where the data stops.
  AudioPipeline p(kDevice);
  if (p.open(path("cut.ogg"))) {
    pull(p, 10);
    EXPECT_TRUE(p.ended());
    EXPECT_EQ(p.position(), p.length());
  }
}

}  // namespace
}  // namespace murattal
