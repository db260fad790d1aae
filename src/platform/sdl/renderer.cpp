// The renderer's parts wired together: one letterbox and one scale for all of
// them, and one drop of every texture.

#include "platform/sdl/renderer.h"

namespace murattal {

Renderer::Renderer(SDL_Renderer* renderer, std::filesystem::path assets_dir, std::filesystem::path art_cache)
    : renderer_(renderer), textures_(renderer, std::move(assets_dir), std::move(art_cache)),
      painter_(renderer, textures_), presenter_(renderer, painter_) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  set_output_size(w, h);
}

void Renderer::set_output_size(int width, int height) {
  const Letterbox next = fit_canvas(width, height);
  if (textures_.set_scale(next.scale)) {
    presenter_.drop();
    painter_.drop();
  }
  painter_.set_letterbox(next);
}

void Renderer::drop_textures() {
  presenter_.drop();
  painter_.drop();
  textures_.drop();
}

}  // namespace murattal
