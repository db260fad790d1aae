// Reference-counted initialisation of the libraries the SDL back end uses.

#include "platform/sdl/sdl_libs.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

namespace murattal {

namespace {
// Frame thread only, like everything in the back end.
int g_users = 0;
bool g_ok = false;
}  // namespace

SdlLibraries::SdlLibraries() {
  if (g_users++ == 0) {
    g_ok = TTF_Init() == 0 && FcInit() == FcTrue;
    IMG_Init(IMG_INIT_PNG);
  }
  ok_ = g_ok;
}

SdlLibraries::~SdlLibraries() {
  if (--g_users > 0) return;
  IMG_Quit();
  TTF_Quit();
  FcFini();
  SDL_Quit();
  g_ok = false;
}

}  // namespace murattal
