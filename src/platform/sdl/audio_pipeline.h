// The window's audio path without the device: decode (libvorbisfile, link by
// link), convert each link to the device's channels and rate (libsamplerate),
// stretch time with SoundTouch (bypassed at exactly 1x), apply the volume. The
// device's callback pulls from render(); tests and benchmarks may pull directly.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ogg_decoder.h"

struct SRC_STATE_tag;

namespace soundtouch {
class SoundTouch;
}

namespace murattal {

// Not thread-safe: the owner serialises calls (the device's lock); position()
// and ended() alone may be asked from any thread.
class AudioPipeline {
 public:
  explicit AudioPipeline(PcmFormat device);
  ~AudioPipeline();
  AudioPipeline(const AudioPipeline&) = delete;
  AudioPipeline& operator=(const AudioPipeline&) = delete;

  // Replaces the track by the file's, at its start; false, holding none, when it
  // cannot be decoded.
  bool open(const std::filesystem::path& file);
  void close();
  bool loaded() const { return decoder_ != nullptr; }

  // Writes `frames` frames in the device's format (interleaved 16-bit), silence
  // past the track's end. Returns how many frames carried the track.
  int render(std::int16_t* out, int frames);

  // To `seconds` of the recording, within [0, length]; an ended track plays on from there.
  void seek(double seconds);
  // Factor of the recording's pace, within [0.5, 2]; the pitch is kept.
  void set_speed(double factor);
  void set_volume(double gain);  // 0 to 1

  // Seconds of the recording's own time at the next frame rendered; the length once ended.
  double position() const { return position_.load(std::memory_order_relaxed); }
  double length() const { return decoder_ ? decoder_->length() : 0; }
  // The track's last frame was rendered.
  bool ended() const { return ended_.load(std::memory_order_relaxed); }
  double speed() const { return speed_; }
  const PcmFormat& device() const { return device_; }

 private:
  bool stretching() const { return speed_ != 1.0; }
  void restart_at(double seconds);
  // Decodes one block into converted_, or flushes everything once the source ends.
  void pump();
  // Resamples interleaved_ (frames of the link's rate) onto converted_; with
  // `last` the resampler's tail comes out too.
  void resample(int frames, bool last);
  // Up to `frames` frames of device-format floats into out; fewer only at the end.
  int produce(float* out, int frames);
  int take_converted(float* out, int frames);

  PcmFormat device_;
  std::unique_ptr<OggDecoder> decoder_;
  SRC_STATE_tag* resampler_ = nullptr;  // for the current link; null while its rate is the device's
  PcmFormat link_{};
  std::unique_ptr<soundtouch::SoundTouch> stretch_;
  std::vector<float> converted_;  // device-format frames waiting, from converted_at_
  std::size_t converted_at_ = 0;
  std::vector<float> interleaved_, mix_;  // the link's frames in the device's channels; output
  bool source_done_ = false;  // the decoder is exhausted and the resampler flushed
  bool stretch_flushed_ = false;
  double speed_ = 1.0;
  float volume_ = 1.0f;
  // Position bookkeeping: `base_` seconds plus output frames rendered since then,
  // each worth speed / rate seconds of the recording.
  double base_ = 0;
  long long rendered_ = 0;
  std::atomic<double> position_{0};
  std::atomic<bool> ended_{false};
};

}  // namespace murattal
