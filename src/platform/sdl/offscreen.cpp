// Offscreen rendering to PNG through the same Renderer as the window.

#include "platform/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "platform/sdl/message_dialog.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_libs.h"

namespace murattal {

bool render_png(const DrawList& list, const std::string& png_path, const std::filesystem::path& assets_dir,
                const std::vector<std::string>& dialog_messages) {
  SdlLibraries libs;
  if (!libs.ok()) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  bool ok = false;
  if (sdl) {
    {
      Renderer renderer(sdl, assets_dir);
      MessageDialog dialog;
      for (const std::string& m : dialog_messages) dialog.push(m);
      renderer.begin_frame();
      renderer.draw(list);
      dialog.draw(renderer);
      SDL_RenderPresent(sdl);
    }
    SDL_DestroyRenderer(sdl);
    ok = IMG_SavePNG(surface, png_path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "murattal: cannot write %s: %s\n", png_path.c_str(), IMG_GetError());
  }
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace murattal
