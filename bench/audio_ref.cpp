// The audio benchmarks' reference: a bare program that streams one file through
// SDL_mixer and does nothing else, until SIGTERM or for the seconds given.
//   audio_ref FILE [SECONDS]
#include <SDL.h>
#include <SDL_mixer.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: audio_ref FILE [SECONDS]\n");
    return 2;
  }
  // SIGTERM is taken by sigtimedwait below, never delivered: the program sleeps
  // without waking until it comes or the time is up.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, nullptr);
  if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    std::fprintf(stderr, "audio_ref: no sound: %s\n", SDL_GetError());
    return 1;
  }
  Mix_Music* music = Mix_LoadMUS(argv[1]);
  if (!music || Mix_PlayMusic(music, 0) != 0) {
    std::fprintf(stderr, "audio_ref: cannot play %s: %s\n", argv[1], Mix_GetError());
    return 1;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 24 * 3600.0;
  const timespec wait{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  sigtimedwait(&term, nullptr, &wait);
  Mix_HaltMusic();
  Mix_FreeMusic(music);
  Mix_CloseAudio();
  SDL_Quit();
  return 0;
}
