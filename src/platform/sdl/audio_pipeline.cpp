#include "platform/sdl/audio_pipeline.h"

#include <SoundTouch.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/services.h"

namespace murattal {

namespace {

// libSoundTouch is built with -ffast-math, whose start-up code, run as the
// library loads, makes the whole process flush tiny numbers to zero. This runs
// after it (the program's initialisers follow its libraries') and turns that off
// again, so numbers elsewhere keep their values (a setting's 5e-324 reads back).
#if defined(__SSE__)
[[maybe_unused]] const bool kFullFloatingPoint = [] {
  constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x40;
  _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
  return true;
}();
#endif

constexpr int kBlockFrames = 1024;  // decoded per step: a few ms of work, a few KB of memory
constexpr int kSequenceMs = 40, kSeekWindowMs = 15, kOverlapMs = 8;

// A link's channels as the resampler takes them: as they are when the device has
// as many or more, else each frame's mean in all of the device's (fewer channels
// cost less to resample; a mono link is spread to both sides after).
void mix_down(const PcmBlock& b, int out_channels, float* out) {
  const int in = b.format.channels;
  for (int f = 0; f < b.frames; ++f, out += out_channels) {
    if (in == out_channels) {
      for (int c = 0; c < in; ++c) out[c] = b.planes[c][f];
    } else {
      float sum = 0;
      for (int c = 0; c < in; ++c) sum += b.planes[c][f];
      std::fill_n(out, out_channels, sum / static_cast<float>(in));
    }
  }
}

// A sample in [-1, 1] as 16 bits, rounded to the nearest step.
std::int16_t to_16_bits(float v) {
  const float x = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  return static_cast<std::int16_t>(x + (x >= 0 ? 0.5f : -0.5f));
}

}  // namespace

AudioPipeline::AudioPipeline(PcmFormat device)
    : device_(device), stretch_(std::make_unique<soundtouch::SoundTouch>()) {
  stretch_->setSampleRate(static_cast<unsigned>(device_.rate));
  stretch_->setChannels(static_cast<unsigned>(device_.channels));
  // Tuned for speech: short sequences keep the stretched sound close in time to
  // the recording (and a seek's first frames exact); quick seeking saves CPU.
  stretch_->setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
  stretch_->setSetting(SETTING_SEEKWINDOW_MS, kSeekWindowMs);
  stretch_->setSetting(SETTING_OVERLAP_MS, kOverlapMs);
  stretch_->setSetting(SETTING_USE_QUICKSEEK, 1);
  // SoundTouch passes every sample through its rate stage even at rate 1, where
  // nothing can alias: its anti-alias filter would only cost time.
  stretch_->setSetting(SETTING_USE_AA_FILTER, 0);
}

AudioPipeline::~AudioPipeline() { close(); }

void AudioPipeline::close() {
  resampler_.reset();
  decoder_.reset();
  ended_ = false;
  position_ = 0;
}

bool AudioPipeline::open(const std::filesystem::path& file) {
  close();
  decoder_ = OggDecoder::open_file(file);
  if (!decoder_) return false;
  restart_at(0);
  return true;
}

void AudioPipeline::seek(double seconds) {
  if (decoder_) restart_at(seconds);
}

// Everything buffered is dropped and decoding starts again at the frame asked for.
void AudioPipeline::restart_at(double seconds) {
  decoder_->seek(std::isfinite(seconds) ? seconds : 0);
  resampler_.reset();
  link_ = {};
  converted_.clear();
  converted_at_ = 0;
  stretch_->clear();
  source_done_ = stretch_flushed_ = false;
  base_ = decoder_->tell();
  rendered_ = 0;
  position_ = base_;
  ended_ = false;
}

void AudioPipeline::set_speed(double factor) {
  const double s = std::isfinite(factor) ? std::clamp(factor, kSlowestSpeed, kFastestSpeed) : 1.0;
  if (s == speed_) return;
  const bool was_stretching = stretching();
  speed_ = s;
  stretch_->setTempo(s);
  if (!decoder_ || ended()) return;
  if (was_stretching && !stretching()) {
    // The stretcher holds frames past the one heard next: start again from there.
    restart_at(position());
  } else {
    base_ = position();
    rendered_ = 0;
  }
}

void AudioPipeline::set_volume(double gain) {
  volume_ = std::isfinite(gain) ? static_cast<float>(std::clamp(gain, 0.0, 1.0)) : 1.0f;
}

void AudioPipeline::to_device_channels(const std::vector<float>& frames) {
  if (mid_channels_ == device_.channels) {
    converted_.insert(converted_.end(), frames.begin(), frames.end());
    return;
  }
  for (const float v : frames) converted_.insert(converted_.end(), static_cast<std::size_t>(device_.channels), v);
}

void AudioPipeline::end_link() {
  if (!resampler_) return;
  resampled_.clear();
  resampler_->finish(resampled_);
  to_device_channels(resampled_);
  resampler_.reset();
}

void AudioPipeline::pump() {
  // Frames already taken are dropped from the front before more are added.
  if (converted_at_ > 0) {
    converted_.erase(converted_.begin(), converted_.begin() + static_cast<long>(converted_at_));
    converted_at_ = 0;
  }
  const PcmBlock b = decoder_->read(kBlockFrames);
  if (b.frames == 0 || b.format != link_) {
    // A link ends (or the track): what the resampler still holds comes out
    // first, so the seam neither loses nor garbles a frame.
    end_link();
    if (b.frames == 0) {
      source_done_ = true;
      return;
    }
    link_ = b.format;
    mid_channels_ = std::min(link_.channels, device_.channels);
    if (link_.rate != device_.rate) resampler_ = std::make_unique<Resampler>(link_.rate, device_.rate, mid_channels_);
  }
  interleaved_.resize(static_cast<std::size_t>(b.frames) * mid_channels_);
  mix_down(b, mid_channels_, interleaved_.data());
  if (resampler_) {
    resampled_.clear();
    resampler_->put(interleaved_.data(), b.frames, resampled_);
    to_device_channels(resampled_);
  } else {
    to_device_channels(interleaved_);
  }
}

int AudioPipeline::take_converted(float* out, int frames) {
  const std::size_t ch = device_.channels;
  const int n = std::min(frames, static_cast<int>((converted_.size() - converted_at_) / ch));
  std::copy_n(converted_.data() + converted_at_, n * ch, out);
  converted_at_ += n * ch;
  return n;
}

int AudioPipeline::produce(float* out, int frames) {
  int done = 0;
  if (!stretching()) {
    while (done < frames) {
      done += take_converted(out + done * device_.channels, frames - done);
      if (done < frames) {
        if (source_done_) break;
        pump();
      }
    }
    return done;
  }
  // The stretcher hands out what it has, then is fed until it has the rest.
  while (done < frames) {
    done += static_cast<int>(stretch_->receiveSamples(out + done * device_.channels,
                                                     static_cast<unsigned>(frames - done)));
    if (done == frames) break;
    const std::size_t waiting = (converted_.size() - converted_at_) / device_.channels;
    if (waiting > 0) {
      stretch_->putSamples(converted_.data() + converted_at_, static_cast<unsigned>(waiting));
      converted_at_ = converted_.size();
    } else if (!source_done_) {
      pump();
    } else if (!stretch_flushed_) {
      stretch_->flush();
      stretch_flushed_ = true;
    } else {
      break;
    }
  }
  return done;
}

int AudioPipeline::render(std::int16_t* out, int frames) {
  const std::size_t samples = static_cast<std::size_t>(frames) * device_.channels;
  int got = 0;
  if (decoder_ && !ended()) {
    mix_.resize(samples);
    got = produce(mix_.data(), frames);
    for (std::size_t k = 0; k < static_cast<std::size_t>(got) * device_.channels; ++k)
      out[k] = to_16_bits(mix_[k] * volume_);
    rendered_ += got;
    if (got < frames) {
      ended_ = true;
      position_ = length();
    } else {
      position_ = std::min(base_ + static_cast<double>(rendered_) * speed_ / device_.rate, length());
    }
  }
  std::fill(out + static_cast<std::size_t>(got) * device_.channels, out + samples, std::int16_t{0});
  return got;
}

}  // namespace murattal
