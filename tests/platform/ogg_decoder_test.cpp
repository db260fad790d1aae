// The Ogg Vorbis decoder over libvorbisfile: one track across chained links, from
// a file or from bytes, read link by link in order, seeking across links.
#include "platform/ogg_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/tones.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

class Decoder : public test::WithRecordings<Decoder> {
 public:
  // Link a is two seconds of 22050 Hz mono and link b one second of 48000 Hz stereo. The chained
  // files are joined from these two, so the tones must be written first, and the first failure
  // skips the remaining steps.
  static bool make(const test::TempDir& d) {
    return test::make_tone(d / "a.ogg", {22050, 1, 2, test::sine(441, 0.5)}) &&
           test::make_tone(d / "b.ogg", {48000, 2, 1, test::sine(441, 0.5)}) &&
           test::chain(d / "ab.ogg", {d / "a.ogg", d / "b.ogg"}) && test::chain(d / "ba.ogg", {d / "b.ogg", d / "a.ogg"});
  }
};

constexpr PcmFormat kA{22050, 1}, kB{48000, 2};

TEST_F(Decoder, ChainedLinksReadInOrderAsOneTrack) {
  struct Case {
    const char* file;
    std::vector<PcmFormat> links;
    std::vector<int> frames;  // decoded per link
  };
  // The frame counts are rate times seconds: 22050 * 2 = 44100 for a and 48000 * 1 = 48000 for b.
  for (const Case& c : {Case{"a.ogg", {kA}, {44100}}, Case{"ab.ogg", {kA, kB}, {44100, 48000}},
                        Case{"ba.ogg", {kB, kA}, {48000, 44100}}}) {
    const auto d = OggDecoder::open_file(path(c.file));
    ASSERT_NE(d, nullptr) << c.file;
    const double length = static_cast<double>(c.links.size() == 1 ? 2 : 3);
    EXPECT_NEAR(d->length(), length, 1e-9) << c.file << ": the sum of its links";
    EXPECT_NEAR(ogg_vorbis_file_length(path(c.file)), length, 1e-9) << c.file;
    EXPECT_NEAR(ogg_vorbis_length(test::slurp(path(c.file))), length, 1e-9) << c.file << " from bytes";
    std::vector<PcmFormat> seen;
    std::vector<int> frames;
    for (PcmBlock b = d->read(4096); b.frames > 0; b = d->read(4096)) {
      // A change of format marks a new link. This works because neighbouring links here differ;
      // two alike would be counted as one.
      if (seen.empty() || !(seen.back() == b.format)) {
        seen.push_back(b.format);
        frames.push_back(0);
      }
      frames.back() += b.frames;
    }
    EXPECT_EQ(seen, c.links) << c.file << ": every link, from the first";
    EXPECT_EQ(frames, c.frames) << c.file;
    EXPECT_EQ(d->tell(), d->length()) << c.file;
  }
}

TEST_F(Decoder, SeeksAcrossLinksToTheFrame) {
  const auto d = OggDecoder::open_file(path("ab.ogg"));
  ASSERT_NE(d, nullptr);
  struct Case {
    double to, lands;
    PcmFormat link;
    int frames_left;  // in the link landed on, and all of the next
  };
  // In ab.ogg link b begins at 2 seconds. Seeking to 2.5 leaves half of it, 24000 frames. Seeking
  // to 0.25 falls on frame 5512.5 of a, rounded to 5513, which leaves 44100 - 5513 = 38587 there
  // plus all of b. A negative time goes to the start, and exactly 2.0 belongs to b.
  for (const Case c : {Case{2.5, 2.5, kB, 24000}, Case{0.25, 0.25, kA, 38587 + 48000}, Case{-1, 0, kA, 44100 + 48000},
                       Case{2.0, 2.0, kB, 48000}, Case{2.999, 2.999, kB, 48}}) {
    EXPECT_TRUE(d->seek(c.to)) << c.to;
    EXPECT_NEAR(d->tell(), c.lands, 1.0 / 22050) << c.to << ": to the nearest frame";
    PcmBlock b = d->read(256);
    EXPECT_EQ(b.format, c.link) << c.to;
    int left = 0;
    // Starts with the block already read for the format check, so its frames are counted too.
    for (; b.frames > 0; b = d->read(4096)) left += b.frames;
    EXPECT_EQ(left, c.frames_left) << c.to << ": decoding starts at that very frame";
  }
  d->seek(3);
  EXPECT_EQ(d->read(256).frames, 0) << "at the end nothing is left";
  EXPECT_EQ(d->tell(), 3);
}

TEST_F(Decoder, WhatIsNotOggVorbisOpensNothing) {
  test::put(*dir_ / "text.ogg", "OggS and then nothing like a page");
  // Three ways to fail: a file with the right first four bytes but no valid page, a path that does
  // not exist, and a directory.
  for (const fs::path& p : {path("text.ogg"), path("missing.ogg"), dir_->path()})
    EXPECT_EQ(OggDecoder::open_file(p), nullptr) << p;
  EXPECT_EQ(ogg_vorbis_length(""), 0);
  EXPECT_EQ(ogg_vorbis_length(test::slurp(path("a.ogg")).substr(0, 4000)), 0) << "headers without their end";
}

}  // namespace
}  // namespace murattal
