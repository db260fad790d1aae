// Song playback over SDL_mixer's music stream: the desktop and iOS streaming
// audio, and the Android native player, both on one engine. Music is streamed
// from the file as it plays; nothing is decoded whole. Only one of the two
// front ends plays at a time (the OS type picks it), as they share the stream.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/services.h"

struct _Mix_Music;

namespace murattal {

// The sound device, opened when the first sound is loaded: a window that plays
// nothing runs no mixing thread. When it cannot be opened, every operation on the
// front ends quietly does nothing and answers 0, -1 or no value.
class AudioEngine {
 public:
  explicit AudioEngine(bool open = true);  // false: never opens, for a silent run
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;
  // Opens the device on the first call; false when there is none (tried once).
  bool ok();
  // The device is open; asking opens nothing.
  bool is_open() const { return state_ == State::open; }

 private:
  enum class State { unopened, open, none };
  State state_;
};

class SdlStreamAudio : public StreamAudio {
 public:
  explicit SdlStreamAudio(AudioEngine& engine) : engine_(engine) {}
  ~SdlStreamAudio() override;
  SdlStreamAudio(const SdlStreamAudio&) = delete;
  SdlStreamAudio& operator=(const SdlStreamAudio&) = delete;

  int create(const std::string& path) override;
  void release(int snd) override;
  int play(int snd) override;
  void stop_all() override;
  void pause(int snd) override;
  void resume(int snd) override;
  // A track that played to its end reports its length, so the end is seen.
  double position(int instance) override;
  // On a track that played to its end this starts it again at that position.
  void set_position(int instance, double seconds) override;
  double length(int snd) override;

 private:
  _Mix_Music* music(int snd) const;
  bool current(int instance) const { return instance >= 0 && instance == instance_; }

  AudioEngine& engine_;
  std::map<int, _Mix_Music*> streams_;
  int next_snd_ = 0;
  int next_instance_ = 0;
  int playing_snd_ = -1;  // the stream on the music channel, -1 for none
  int instance_ = -1;     // its playing instance
  bool halted_ = true;    // stopped by a call rather than by reaching the end
};

class SdlNativePlayer : public NativePlayer {
 public:
  explicit SdlNativePlayer(AudioEngine& engine) : engine_(engine) {}
  ~SdlNativePlayer() override;
  SdlNativePlayer(const SdlNativePlayer&) = delete;
  SdlNativePlayer& operator=(const SdlNativePlayer&) = delete;

  void play(const std::string& path) override;
  void stop() override;
  void pause() override;
  void resume() override;
  void seek(double seconds) override;
  // No value while nothing is loaded (nothing played yet, or the file failed).
  std::optional<double> is_playing() override;
  std::optional<double> length() override;
  std::optional<double> position() override;

 private:
  void unload();

  AudioEngine& engine_;
  _Mix_Music* music_ = nullptr;
  bool stopped_ = true;
};

}  // namespace murattal
