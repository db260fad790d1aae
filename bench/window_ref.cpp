// The window benchmark's references: an empty SDL window of the app's first size.
// "window_ref [FRAMES [software|wait]]": by default it clears and presents every
// frame with vsync, closing after FRAMES frames (0 or none: when the window is
// closed); with software it draws through SDL's software renderer into the
// window's pixels, without vsync; with wait it draws only when the window needs
// it and otherwise sleeps in SDL_WaitEvent, as a native toolkit's idle window does.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/canvas_map.h"

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  const bool software = argc > 2 && std::strcmp(argv[2], "software") == 0;
  const bool wait = argc > 2 && std::strcmp(argv[2], "wait") == 0;
  if (software || wait) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect usable{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const murattal::WindowSize size = murattal::initial_window_size(usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow("window_ref", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                        size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, software || wait ? 0 : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (!renderer) return 1;
  const auto draw = [renderer] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  };
  bool quit = false;
  if (wait) {
    draw();
    for (SDL_Event e; !quit && SDL_WaitEvent(&e);) {
      if (e.type == SDL_QUIT) quit = true;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) draw();
    }
  }
  for (long frame = 0; !quit && (frames <= 0 || frame < frames); ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    draw();
    if (software) SDL_Delay(16);  // no vsync to wait for
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
