#include "platform/sdl/playback.h"

#include <cstdio>
#include <string>

namespace murattal {

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr Uint16 kDeviceFrames = 2048;  // per callback: 46 ms at 44.1 kHz, about 22 wakeups a second

}  // namespace

// Holds the device's lock, so the callback is not running while the pipeline
// changes; with the device closed there is nothing to hold.
class SdlPlayback::Lock {
 public:
  explicit Lock(SDL_AudioDeviceID id) : id_(id) {
    if (id_) SDL_LockAudioDevice(id_);
  }
  ~Lock() {
    if (id_) SDL_UnlockAudioDevice(id_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID id_;
};

SdlPlayback::SdlPlayback(bool open_device) : may_open_(open_device), end_event_(SDL_RegisterEvents(1)) {}

SdlPlayback::~SdlPlayback() {
  rest_device();
  if (audio_up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Opens a device on the driver SDL picks: the first time at the device's own
// rate (which saves SDL a second resampling after ours), later in the format the
// audio path was made for. False, with the reason in `why`, when that fails.
bool SdlPlayback::open_on_current_driver(std::string& why) {
  if (!audio_up_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  audio_up_ = true;
  SDL_AudioSpec want{};
  want.freq = pipeline_ ? pipeline_->device().rate : kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(pipeline_ ? pipeline_->device().channels : kDeviceChannels);
  want.samples = kDeviceFrames;
  want.callback = &SdlPlayback::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, pipeline_ ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    why = SDL_GetError();
    return false;
  }
  if (!pipeline_) {
    pipeline_ = std::make_unique<AudioPipeline>(PcmFormat{have.freq, have.channels});
    pipeline_->set_speed(speed_);
    pipeline_->set_volume(volume_);
  }
  return true;
}

bool SdlPlayback::open_device() {
  if (device_ || !may_open_) return device_ != 0;
  std::string why;
  if (open_on_current_driver(why)) return true;
  if (!on_dummy_) {
    // Without a sound device, SDL's dummy driver still pulls the audio path in
    // real time, silently, so the position, seek and end of track go on as with sound.
    on_dummy_ = true;
    if (audio_up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_up_ = false;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummy_why;
    const bool ok = open_on_current_driver(dummy_why);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (ok) {
      std::fprintf(stderr, "murattal: no sound device (%s); recitations play silently\n", why.c_str());
      return true;
    }
  }
  std::fprintf(stderr, "murattal: no sound: %s\n", why.c_str());
  may_open_ = false;
  return false;
}

// The device runs only while a track plays: closed, its thread no longer wakes.
void SdlPlayback::run_device() {
  if (open_device()) SDL_PauseAudioDevice(device_, 0);
}

void SdlPlayback::rest_device() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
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

int SdlPlayback::open(const std::string& path) {
  if (device_) SDL_PauseAudioDevice(device_, 1);
  if (!open_device()) return -1;
  bool ok = false;
  {
    const Lock lock(device_);
    ok = pipeline_->open(path);
    end_told_ = false;
  }
  state_ = ok ? State::ready : State::none;
  if (!ok) rest_device();  // nothing will play: no device waking to write silence
  return ok ? tracks_opened_++ : -1;
}

void SdlPlayback::play() {
  if (state_ == State::none) return;
  if (ended()) seek(0);
  state_ = State::playing;
  run_device();
}

void SdlPlayback::stop() {
  if (state_ == State::none) return;
  rest_device();
  pipeline_->seek(0);
  end_told_ = false;
  state_ = State::stopped;
}

void SdlPlayback::pause() {
  if (!playing() || state_ != State::playing) return;
  rest_device();
  state_ = State::paused;
}

void SdlPlayback::resume() {
  if (state_ != State::paused) return;
  state_ = State::playing;
  run_device();
}

void SdlPlayback::seek(double seconds) {
  if (state_ == State::none || state_ == State::stopped) return;
  {
    const Lock lock(device_);
    pipeline_->seek(seconds);
    end_told_ = false;
  }
  // A track that had ended and let its device rest plays on from the new place.
  if (state_ == State::playing) run_device();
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
  if (ended()) rest_device();
}

}  // namespace murattal
