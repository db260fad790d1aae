#include "platform/sdl/playback.h"

#include <cstdio>
#include <string>

namespace murattal {

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr Uint16 kDeviceFrames = 2048;  // per callback: 46 ms at 44.1 kHz, about 22 wakeups a second

// Opens SDL's audio on the driver it picks and a device of our format; 0, with
// the reason in `why`, when that fails, leaving nothing open.
SDL_AudioDeviceID open_on_current_driver(SDL_AudioSpec& have, SDL_AudioCallback cb, void* self, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = kDeviceFrames;
  want.callback = cb;
  want.userdata = self;
  // The device's own rate saves SDL a second resampling after ours.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return id;
}

}  // namespace

// Holds the device's lock, so the callback is not running while the pipeline changes.
class SdlPlayback::Lock {
 public:
  explicit Lock(SDL_AudioDeviceID id) : id_(id) { SDL_LockAudioDevice(id_); }
  ~Lock() { SDL_UnlockAudioDevice(id_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID id_;
};

SdlPlayback::SdlPlayback(bool open_device) : may_open_(open_device), end_event_(SDL_RegisterEvents(1)) {}

SdlPlayback::~SdlPlayback() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlPlayback::open_device() {
  if (device_ || tried_ || !may_open_) return device_ != 0;
  tried_ = true;
  SDL_AudioSpec have{};
  std::string why;
  device_ = open_on_current_driver(have, &SdlPlayback::callback, this, why);
  if (!device_) {
    // Without a sound device, SDL's dummy driver still pulls the audio path in
    // real time, silently, so the position, seek and end of track go on as with sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummy_why;
    device_ = open_on_current_driver(have, &SdlPlayback::callback, this, dummy_why);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!device_) {
      std::fprintf(stderr, "murattal: no sound: %s\n", why.c_str());
      return false;
    }
    std::fprintf(stderr, "murattal: no sound device (%s); recitations play silently\n", why.c_str());
  }
  pipeline_ = std::make_unique<AudioPipeline>(PcmFormat{have.freq, have.channels});
  pipeline_->set_speed(speed_);
  pipeline_->set_volume(volume_);
  return true;
}

void SdlPlayback::callback(void* self, Uint8* stream, int bytes) {
  auto& p = *static_cast<SdlPlayback*>(self);
  const int frame_bytes = static_cast<int>(sizeof(std::int16_t)) * p.pipeline_->device().channels;
  p.pipeline_->render(reinterpret_cast<std::int16_t*>(stream), bytes / frame_bytes);
  if (p.pipeline_->ended() && !p.end_told_) {
    p.end_told_ = true;
    SDL_Event e{};
    e.type = p.end_event_;
    SDL_PushEvent(&e);
  }
}

void SdlPlayback::run_device(bool on) {
  if (device_) SDL_PauseAudioDevice(device_, on ? 0 : 1);
}

int SdlPlayback::open(const std::string& path) {
  if (!open_device()) return -1;
  run_device(false);
  bool ok = false;
  {
    const Lock lock(device_);
    ok = pipeline_->open(path);
    end_told_ = false;
  }
  state_ = ok ? State::ready : State::none;
  return ok ? tracks_opened_++ : -1;
}

void SdlPlayback::play() {
  if (state_ == State::none) return;
  if (ended()) seek(0);
  state_ = State::playing;
  run_device(true);
}

void SdlPlayback::stop() {
  if (state_ == State::none) return;
  run_device(false);
  {
    const Lock lock(device_);
    pipeline_->seek(0);
    end_told_ = false;
  }
  state_ = State::stopped;
}

void SdlPlayback::pause() {
  if (!playing() || state_ != State::playing) return;
  run_device(false);
  state_ = State::paused;
}

void SdlPlayback::resume() {
  if (state_ != State::paused) return;
  state_ = State::playing;
  run_device(true);
}

void SdlPlayback::seek(double seconds) {
  if (state_ == State::none || state_ == State::stopped) return;
  {
    const Lock lock(device_);
    pipeline_->seek(seconds);
    end_told_ = false;
  }
  // A track that had ended and let its device rest plays on from the new place.
  if (state_ == State::playing) run_device(true);
}

double SdlPlayback::position() const {
  return state_ == State::none || state_ == State::stopped ? 0 : pipeline_->position();
}

double SdlPlayback::length() const { return state_ == State::none ? 0 : pipeline_->length(); }

bool SdlPlayback::playing() const {
  return (state_ == State::playing || state_ == State::paused) && !pipeline_->ended();
}

bool SdlPlayback::paused() const { return state_ == State::paused; }

bool SdlPlayback::ended() const { return state_ == State::playing && pipeline_->ended(); }

void SdlPlayback::set_speed(double factor) {
  speed_ = factor;
  if (!pipeline_) return;
  const Lock lock(device_);
  pipeline_->set_speed(factor);
}

void SdlPlayback::set_volume(double gain) {
  volume_ = gain;
  if (!pipeline_) return;
  const Lock lock(device_);
  pipeline_->set_volume(gain);
}

void SdlPlayback::track_ended() {
  if (ended()) run_device(false);
}

}  // namespace murattal
