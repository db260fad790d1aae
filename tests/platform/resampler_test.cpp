// The audio path's resampler: every frame owed comes out, in time, whatever the
// blocks it is fed in, and a tone keeps its pitch and level, at the rates
// recordings come in and onto the rates devices ask for.
#include "platform/sdl/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace murattal {
namespace {

struct Rates {
  int in, out;
};
constexpr Rates kRates[] = {{22050, 44100}, {48000, 44100}, {32000, 44100}, {11025, 48000},
                            {96000, 44100}, {44056, 44100}, {16000, 48000}};

// All of `in` (one channel) through the resampler, in blocks of seeded random sizes.
std::vector<float> convert(Rates r, const std::vector<float>& in, unsigned seed) {
  Resampler rs(r.in, r.out, 1);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> block(1, 3000);
  std::vector<float> out;
  for (std::size_t at = 0; at < in.size();) {
    const int n = std::min(block(random), static_cast<int>(in.size() - at));
    rs.put(in.data() + at, n, out);
    at += static_cast<std::size_t>(n);
  }
  rs.finish(out);
  return out;
}

TEST(Resampler, EveryFrameOwedComesOutTheSameWhateverTheBlocks) {
  for (const Rates r : kRates) {
    std::vector<float> in(static_cast<std::size_t>(r.in) / 2 + 7);
    for (std::size_t k = 0; k < in.size(); ++k) in[k] = std::sin(0.05f * static_cast<float>(k));
    const std::vector<float> a = convert(r, in, 1), b = convert(r, in, 2);
    const auto owed = static_cast<std::size_t>((static_cast<long long>(in.size()) * r.out + r.in - 1) / r.in);
    EXPECT_EQ(a.size(), owed) << r.in << " to " << r.out;
    EXPECT_EQ(a, b) << r.in << " to " << r.out << ": the blocks change nothing";
  }
}

TEST(Resampler, AClickComesOutAtItsTime) {
  for (const Rates r : kRates) {
    std::vector<float> in(static_cast<std::size_t>(r.in) / 10, 0.0f);
    const std::size_t click = in.size() / 3;
    in[click] = 1;
    const std::vector<float> out = convert(r, in, 3);
    const auto peak = static_cast<std::size_t>(std::max_element(out.begin(), out.end()) - out.begin());
    const double expected = static_cast<double>(click) * r.out / r.in;
    EXPECT_NEAR(static_cast<double>(peak), expected, 1.0) << r.in << " to " << r.out;
  }
}

TEST(Resampler, AToneKeepsItsPitchAndLevel) {
  for (const Rates r : kRates) {
    const double hz = 441;
    std::vector<float> in(static_cast<std::size_t>(r.in));
    for (std::size_t k = 0; k < in.size(); ++k)
      in[k] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(k) / r.in));
    const std::vector<float> out = convert(r, in, 4);
    // Away from the ends, the output is the tone sampled at the new rate.
    double worst = 0;
    for (std::size_t j = out.size() / 10; j < out.size() * 9 / 10; ++j) {
      const double want = 0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(j) / r.out);
      worst = std::max(worst, std::fabs(out[j] - want));
    }
    EXPECT_LT(worst, 0.005) << r.in << " to " << r.out;
  }
}

}  // namespace
}  // namespace murattal
