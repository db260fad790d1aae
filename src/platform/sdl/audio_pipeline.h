// The window's audio path without the device: decode (libvorbisfile, link by
// link), convert each link to the device's channels and rate (resampler.h),
// stretch time with SoundTouch (bypassed at exactly 1x), apply the volume. The
// device's callback pulls from render(); tests and benchmarks may pull directly.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ogg_decoder.h"
#include "platform/sdl/resampler.h"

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
  // Ends the current link: what its resampler still holds comes out.
  void end_link();
  // Appends frames in the link's rate and the resampler's channels to converted_,
  // in the device's channels.
  void to_device_channels(const std::vector<float>& frames);
  // Up to `frames` frames of device-format floats into out; fewer only at the end.
  int produce(float* out, int frames);
  int take_converted(float* out, int frames);

  PcmFormat device_;
  std::unique_ptr<OggDecoder> decoder_;
  std::unique_ptr<Resampler> resampler_;  // for the current link; null while its rate is the device's
  PcmFormat link_{};
  int mid_channels_ = 0;  // the link's channels, or the device's when it has fewer
  std::unique_ptr<soundtouch::SoundTouch> stretch_;
  std::vector<float> converted_;  // device-format frames waiting, from converted_at_
  std::size_t converted_at_ = 0;
  std::vector<float> interleaved_, resampled_, mix_;  // one block on its way; the output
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
