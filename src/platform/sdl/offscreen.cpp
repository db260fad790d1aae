// Offscreen rendering through the same Renderer as the window.

#include "platform/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <optional>

#include "platform/sdl/message_dialog.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_libs.h"

namespace murattal {

// Members are destroyed in reverse order after the destructor's body, so libs shuts the libraries
// down once everything made with them is gone.
struct OffscreenCanvas::Impl {
  SdlLibraries libs;  // first in, last out
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::optional<Renderer> renderer;

  ~Impl() {
    // Reset by hand, since as a member it would outlive the body and release its textures after
    // their SDL renderer was destroyed. The surface goes last, being what that renderer draws
    // into.
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
};

// Each step needs the one before. A failure returns early and leaves renderer empty, which is what
// ok() tests.
OffscreenCanvas::OffscreenCanvas(const std::filesystem::path& assets_dir) : impl_(std::make_unique<Impl>()) {
  if (!impl_->libs.ok()) return;
  impl_->surface =
      SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!impl_->surface) return;
  impl_->sdl = SDL_CreateSoftwareRenderer(impl_->surface);
  if (impl_->sdl) impl_->renderer.emplace(impl_->sdl, assets_dir);
}

OffscreenCanvas::~OffscreenCanvas() = default;

bool OffscreenCanvas::ok() const { return impl_->renderer.has_value(); }

void OffscreenCanvas::render(const DrawList& list, const std::vector<std::string>& dialog_messages) {
  if (!ok()) return;
  Renderer& renderer = *impl_->renderer;
  renderer.begin_frame();
  renderer.draw(list);
  if (!dialog_messages.empty()) {
    MessageDialog dialog;
    for (const std::string& m : dialog_messages) dialog.push(m);
    dialog.draw(renderer);
  }
  // SDL may queue drawing commands; presenting carries them out, so the surface holds the finished
  // frame when save_png() reads it.
  SDL_RenderPresent(impl_->sdl);
}

bool OffscreenCanvas::save_png(const std::string& png_path) const {
  if (!ok()) return false;
  const bool saved = IMG_SavePNG(impl_->surface, png_path.c_str()) == 0;
  if (!saved) std::fprintf(stderr, "murattal: cannot write %s: %s\n", png_path.c_str(), IMG_GetError());
  return saved;
}

bool render_png(const DrawList& list, const std::string& png_path, const std::filesystem::path& assets_dir,
                const std::vector<std::string>& dialog_messages) {
  // No check is needed in between: on a canvas that failed to set up, render() does nothing and
  // save_png() returns false.
  OffscreenCanvas canvas(assets_dir);
  canvas.render(list, dialog_messages);
  return canvas.save_png(png_path);
}

}  // namespace murattal
