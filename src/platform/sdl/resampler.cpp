#include "platform/sdl/resampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace murattal {

namespace {

// 32 taps a point when raising the rate: images of speech above the input's
// band fall well below it at a fraction of the cost of a studio converter.
constexpr int kHalfTaps = 16;
constexpr double kCutoff = 0.9;  // of the lower rate's band edge
// Rates whose ratio needs more points than this share the nearest of these.
constexpr int kMostPhases = 512;

double sinc(double x) { return x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// One output sample: the taps over the frames they reach, one channel of them.
// One channel's frames lie side by side: eight at a time in two vectors.
float dot(const float* x, const float* taps, int width) {
  using Vec = float __attribute__((vector_size(16)));
  Vec a{}, b{};
  int t = 0;
  for (; t + 8 <= width; t += 8) {
    Vec x0, x1, t0, t1;
    std::memcpy(&x0, x + t, sizeof x0);
    std::memcpy(&x1, x + t + 4, sizeof x1);
    std::memcpy(&t0, taps + t, sizeof t0);
    std::memcpy(&t1, taps + t + 4, sizeof t1);
    a += x0 * t0;
    b += x1 * t1;
  }
  const Vec sum = a + b;
  float r = (sum[0] + sum[1]) + (sum[2] + sum[3]);
  for (; t < width; ++t) r += x[t] * taps[t];
  return r;
}

// Interleaved channels: four running sums let the additions overlap instead of
// waiting on each other.
float dot(const float* x, int stride, const float* taps, int width) {
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int t = 0;
  for (; t + 4 <= width; t += 4) {
    s0 += x[t * stride] * taps[t];
    s1 += x[(t + 1) * stride] * taps[t + 1];
    s2 += x[(t + 2) * stride] * taps[t + 2];
    s3 += x[(t + 3) * stride] * taps[t + 3];
  }
  for (; t < width; ++t) s0 += x[t * stride] * taps[t];
  return (s0 + s1) + (s2 + s3);
}

double blackman(double u) {  // u within [-1, 1]
  return std::fabs(u) >= 1 ? 0 : 0.42 + 0.5 * std::cos(std::numbers::pi * u) + 0.08 * std::cos(2 * std::numbers::pi * u);
}

}  // namespace

Resampler::Resampler(int in_rate, int out_rate, int channels)
    : in_rate_(in_rate), out_rate_(out_rate), channels_(channels) {
  // Lowering the rate, the band must narrow to the output's: the filter widens with it.
  const double scale = std::min(1.0, static_cast<double>(out_rate) / in_rate);
  const double cutoff = kCutoff * scale;
  half_ = static_cast<int>(std::ceil(kHalfTaps / scale));
  const int exact_phases = out_rate / std::gcd(in_rate, out_rate);
  phases_ = std::min(exact_phases, kMostPhases);
  exact_ = phases_ == exact_phases;
  whole_ = in_rate / out_rate;
  rest_ = in_rate % out_rate;
  const int width = 2 * half_;
  taps_.resize(static_cast<std::size_t>(phases_) * width);
  for (int p = 0; p < phases_; ++p) {
    float* row = taps_.data() + static_cast<std::size_t>(p) * width;
    const double past = static_cast<double>(p) / phases_;  // of an input frame past the one before the point
    double sum = 0;
    for (int t = 0; t < width; ++t) {
      const double d = (t - half_ + 1) - past;
      const double h = cutoff * sinc(cutoff * d) * blackman(d / half_);
      row[t] = static_cast<float>(h);
      sum += h;
    }
    // Each row passes a constant unchanged, so no phase adds a ripple of its own.
    for (int t = 0; t < width; ++t) row[t] = static_cast<float>(row[t] / sum);
  }
  // Silence before the first frame, so the first output frame is the first input one's time.
  first_ = -(half_ - 1);
  history_.assign(static_cast<std::size_t>(half_ - 1) * channels_, 0.0f);
}

void Resampler::produce(std::vector<float>& out, long long until_output) {
  const int width = 2 * half_;
  const long long have = first_ + static_cast<long long>(history_.size()) / channels_;
  while (made_ < until_output && at_ + half_ < have) {
    // With a point for every place an output frame can fall, the place is the
    // step itself in whole points; else the nearest point before it.
    const auto phase = static_cast<std::size_t>(exact_ ? step_ / (out_rate_ / phases_) : step_ * phases_ / out_rate_);
    const float* row = taps_.data() + phase * width;
    const float* x = history_.data() + static_cast<std::size_t>(at_ - half_ + 1 - first_) * channels_;
    if (channels_ == 1) {
      out.push_back(dot(x, row, width));
    } else {
      for (int c = 0; c < channels_; ++c) out.push_back(dot(x + c, channels_, row, width));
    }
    ++made_;
    at_ += whole_;
    step_ += rest_;
    if (step_ >= out_rate_) {
      step_ -= out_rate_;
      ++at_;
    }
  }
  // Frames no later output reaches are let go.
  const long long drop = std::min(at_ - half_ + 1, have) - first_;
  if (drop > 0) {
    history_.erase(history_.begin(), history_.begin() + static_cast<long>(drop * channels_));
    first_ += drop;
  }
}

void Resampler::put(const float* in, int frames, std::vector<float>& out) {
  history_.insert(history_.end(), in, in + static_cast<std::size_t>(frames) * channels_);
  received_ += frames;
  produce(out, LLONG_MAX);
}

void Resampler::finish(std::vector<float>& out) {
  const long long total = (received_ * out_rate_ + in_rate_ - 1) / in_rate_;
  // Silence after the last frame lets the filter reach past it.
  history_.insert(history_.end(), static_cast<std::size_t>(half_ + 1) * channels_, 0.0f);
  produce(out, total);
}

}  // namespace murattal
