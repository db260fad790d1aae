// SDL_mixer music playback behind the StreamAudio and NativePlayer interfaces.

#include "platform/sdl/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>

namespace murattal {

AudioEngine::AudioEngine(bool open) : state_(open ? State::unopened : State::none) {}

namespace {

// Opens SDL's audio and the mixer on the driver SDL picks; false, with the reason
// in `why`, when that fails, leaving nothing open.
bool open_mixer(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

bool AudioEngine::ok() {
  if (state_ != State::unopened) return state_ == State::open;
  state_ = State::none;
  std::string why;
  if (!open_mixer(why)) {
    // Without a sound device, SDL's dummy driver still plays each track silently in
    // real time, so the player's position, seek and end of track go on as with sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummy_why;
    if (!open_mixer(dummy_why)) {
      std::fprintf(stderr, "murattal: no sound: %s\n", why.c_str());
      return false;
    }
    std::fprintf(stderr, "murattal: no sound device (%s); recitations play silently\n", why.c_str());
  }
  state_ = State::open;
  return true;
}

AudioEngine::~AudioEngine() {
  if (state_ != State::open) return;
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlStreamAudio::~SdlStreamAudio() {
  stop_all();
  for (auto& [snd, mus] : streams_) Mix_FreeMusic(mus);
}

Mix_Music* SdlStreamAudio::music(int snd) const {
  auto it = streams_.find(snd);
  return it == streams_.end() ? nullptr : it->second;
}

int SdlStreamAudio::create(const std::string& path) {
  if (!engine_.ok()) return -1;
  Mix_Music* mus = Mix_LoadMUS(path.c_str());
  if (!mus) return -1;
  int snd = next_snd_++;
  streams_[snd] = mus;
  return snd;
}

void SdlStreamAudio::release(int snd) {
  Mix_Music* mus = music(snd);
  if (!mus) return;
  if (snd == playing_snd_) stop_all();
  Mix_FreeMusic(mus);
  streams_.erase(snd);
}

int SdlStreamAudio::play(int snd) {
  Mix_Music* mus = music(snd);
  if (!mus || Mix_PlayMusic(mus, 0) != 0) return -1;
  playing_snd_ = snd;
  instance_ = next_instance_++;
  halted_ = false;
  return instance_;
}

void SdlStreamAudio::stop_all() {
  if (!engine_.is_open()) return;
  Mix_HaltMusic();
  halted_ = true;
  playing_snd_ = -1;
}

void SdlStreamAudio::pause(int snd) {
  if (snd >= 0 && snd == playing_snd_) Mix_PauseMusic();
}

void SdlStreamAudio::resume(int snd) {
  if (snd >= 0 && snd == playing_snd_) Mix_ResumeMusic();
}

double SdlStreamAudio::position(int instance) {
  if (!current(instance) || halted_) return 0;
  Mix_Music* mus = music(playing_snd_);
  if (!mus) return 0;
  if (!Mix_PlayingMusic()) return length(playing_snd_);
  double p = Mix_GetMusicPosition(mus);
  return p > 0 ? p : 0;
}

void SdlStreamAudio::set_position(int instance, double seconds) {
  if (!current(instance) || halted_) return;
  Mix_Music* mus = music(playing_snd_);
  if (!mus) return;
  if (!Mix_PlayingMusic() && Mix_PlayMusic(mus, 0) != 0) return;
  Mix_SetMusicPosition(seconds < 0 ? 0 : seconds);
}

double SdlStreamAudio::length(int snd) {
  Mix_Music* mus = music(snd);
  if (!mus) return 0;
  double d = Mix_MusicDuration(mus);
  return d > 0 ? d : 0;
}

SdlNativePlayer::~SdlNativePlayer() { unload(); }

void SdlNativePlayer::unload() {
  if (!music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
  stopped_ = true;
}

void SdlNativePlayer::play(const std::string& path) {
  if (!engine_.ok()) return;
  // Whatever was loaded (playing, paused or stopped) gives way to the new file.
  unload();
  music_ = Mix_LoadMUS(path.c_str());
  if (music_ && Mix_PlayMusic(music_, 0) == 0) stopped_ = false;
}

void SdlNativePlayer::stop() {
  if (!music_) return;
  Mix_HaltMusic();
  stopped_ = true;
}

void SdlNativePlayer::pause() {
  if (music_ && !stopped_) Mix_PauseMusic();
}

void SdlNativePlayer::resume() {
  if (music_ && !stopped_) Mix_ResumeMusic();
}

void SdlNativePlayer::seek(double seconds) {
  if (!music_ || stopped_) return;
  if (!Mix_PlayingMusic() && Mix_PlayMusic(music_, 0) != 0) return;
  Mix_SetMusicPosition(seconds < 0 ? 0 : seconds);
}

std::optional<double> SdlNativePlayer::is_playing() {
  if (!music_) return std::nullopt;
  return (!stopped_ && Mix_PlayingMusic() && !Mix_PausedMusic()) ? 1.0 : 0.0;
}

std::optional<double> SdlNativePlayer::length() {
  if (!music_) return std::nullopt;
  double d = Mix_MusicDuration(music_);
  return d > 0 ? d : 0;
}

std::optional<double> SdlNativePlayer::position() {
  if (!music_) return std::nullopt;
  if (stopped_) return 0.0;
  // A track that ended stays at its end, as a media player in its completed state does.
  if (!Mix_PlayingMusic()) return length();
  double p = Mix_GetMusicPosition(music_);
  return p > 0 ? p : 0;
}

}  // namespace murattal
