// Preloaded into a program by window_bench: the program ends as soon as its first
// frame is on screen, so that its run time is the time to the first frame.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  if (auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"))) real(renderer);
  _exit(0);
}
