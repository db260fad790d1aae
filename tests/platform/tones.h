// Test recordings made at test time and the measures taken on what the audio
// path writes: a signal of time is written as a 16-bit WAV and oggenc encodes
// it, as the songs are shipped; `cat` chains such files. Then onsets, spans and
// pitch are read back from 16-bit interleaved output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "test_util.h"

namespace murattal::test {

// A suite over recordings made once, before its first test, in a folder removed
// after its last: Suite::make(folder) makes them and says whether it could.
template <class Suite>
class WithRecordings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    made_ = Suite::make(*dir_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(made_) << "oggenc (and espeak-ng for speech) make the test recordings"; }
  static std::filesystem::path path(const char* name) { return *dir_ / name; }

  static inline TempDir* dir_ = nullptr;
  static inline bool made_ = false;
};

struct Tone {
  int rate = 44100;
  int channels = 2;
  double seconds = 1;
  std::function<double(double)> signal;  // of time in seconds, within [-1, 1]
};

inline std::function<double(double)> sine(double hz, double amplitude) {
  return [=](double t) { return amplitude * std::sin(2 * std::numbers::pi * hz * t); };
}

// A quiet bed with loud bursts of `burst_hz` starting at each whole second from
// 1 s, 30 ms long: where a burst starts in the output tells which recording time
// was heard there, and the bed tells where the output starts.
inline std::function<double(double)> marked(double bed_hz = 200, double burst_hz = 2000) {
  return [=](double t) {
    const double since = t - std::floor(t);
    const bool burst = t >= 1 && since < 0.03;
    return burst ? 0.6 * std::sin(2 * std::numbers::pi * burst_hz * since)
                 : 0.05 * std::sin(2 * std::numbers::pi * bed_hz * t);
  };
}

// Writes the tone as OGG Vorbis at `ogg`; false when oggenc is missing or fails.
inline bool make_tone(const std::filesystem::path& ogg, const Tone& tone) {
  const std::filesystem::path wav = ogg.string() + ".wav";
  {
    std::ofstream o(wav, std::ios::binary);
    const auto frames = static_cast<std::uint32_t>(std::lround(tone.seconds * tone.rate));
    const auto channels = static_cast<std::uint16_t>(tone.channels);
    const std::uint32_t bytes = frames * channels * 2;
    auto w32 = [&](std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto w16 = [&](std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    o.write("RIFF", 4);
    w32(36 + bytes);
    o.write("WAVEfmt ", 8);
    w32(16);
    w16(1);
    w16(channels);
    w32(static_cast<std::uint32_t>(tone.rate));
    w32(static_cast<std::uint32_t>(tone.rate) * channels * 2);
    w16(static_cast<std::uint16_t>(channels * 2));
    w16(16);
    o.write("data", 4);
    w32(bytes);
    for (std::uint32_t f = 0; f < frames; ++f) {
      const double v = tone.signal(static_cast<double>(f) / tone.rate);
      const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
      for (int c = 0; c < channels; ++c) o.write(reinterpret_cast<const char*>(&s), 2);
    }
  }
  const std::string encode = "oggenc -Q -o '" + ogg.string() + "' '" + wav.string() + "' 2>/dev/null";
  const bool ok = std::system(encode.c_str()) == 0;
  std::filesystem::remove(wav);
  return ok && std::filesystem::exists(ogg);
}

// `cat` of the parts into `out`.
inline bool chain(const std::filesystem::path& out, const std::vector<std::filesystem::path>& parts) {
  std::ofstream o(out, std::ios::binary);
  for (const auto& p : parts) {
    std::ifstream in(p, std::ios::binary);
    o << in.rdbuf();
  }
  return static_cast<bool>(o);
}

// One channel of 16-bit interleaved output, as floats in [-1, 1].
struct Output {
  std::vector<float> v;
  int rate = 44100;
  double seconds(std::size_t frames) const { return static_cast<double>(frames) / rate; }
};

inline Output channel_of(const std::vector<std::int16_t>& interleaved, int channels, int channel, int rate) {
  Output out{{}, rate};
  for (std::size_t k = static_cast<std::size_t>(channel); k < interleaved.size(); k += channels)
    out.v.push_back(static_cast<float>(interleaved[k]) / 32767.0f);
  return out;
}

inline std::vector<std::int16_t> read_raw(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> s;
  std::int16_t x = 0;
  while (in.read(reinterpret_cast<char*>(&x), 2)) s.push_back(x);
  return s;
}

// First index at or after `from` whose magnitude exceeds `level`; size() when none.
inline std::size_t first_above(const Output& o, double level, std::size_t from = 0) {
  for (std::size_t k = from; k < o.v.size(); ++k)
    if (std::fabs(o.v[k]) > level) return k;
  return o.v.size();
}

inline std::size_t last_above(const Output& o, double level) {
  for (std::size_t k = o.v.size(); k > 0; --k)
    if (std::fabs(o.v[k - 1]) > level) return k - 1;
  return 0;
}

// Frequency over [from, to) from its rising zero crossings.
inline double pitch(const Output& o, std::size_t from, std::size_t to) {
  std::size_t first = 0, last = 0;
  int crossings = 0;
  for (std::size_t k = from + 1; k < to && k < o.v.size(); ++k) {
    if (o.v[k - 1] < 0 && o.v[k] >= 0) {
      if (crossings == 0) first = k;
      last = k;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) / o.seconds(last - first) : 0;
}

// Largest step between neighbouring samples in [from, to).
inline float largest_step(const Output& o, std::size_t from, std::size_t to) {
  float step = 0;
  for (std::size_t k = from + 1; k < to && k < o.v.size(); ++k) step = std::max(step, std::fabs(o.v[k] - o.v[k - 1]));
  return step;
}

}  // namespace murattal::test
