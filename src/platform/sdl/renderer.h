// Renders a frame's draw list onto an SDL_Renderer: the canvas scaled to fit the
// output and letterboxed. Used by the window and by the offscreen PNG path alike,
// it holds the three parts: the texture and art cache, the drawing of items, and
// the frame presenter that redraws only what changed.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <functional>

#include "platform/draw_list.h"
#include "platform/sdl/canvas_map.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/frame_presenter.h"
#include "platform/sdl/item_painter.h"
#include "platform/sdl/texture_cache.h"

namespace murattal {

class Renderer {
 public:
  // Art rasterised once is kept in art_cache between runs; empty: not kept.
  Renderer(SDL_Renderer* renderer, std::filesystem::path assets_dir, std::filesystem::path art_cache = {});

  // Fits the canvas into an output of this size; new device scales re-rasterise.
  void set_output_size(int width, int height);
  // Fills the art cache on a worker thread at the output's scale (see TextureCache).
  void fill_art_cache_in_background() { textures_.fill_art_cache_in_background(); }
  // Waits until the worker has stored every image (for tests).
  void wait_for_art_cache() { textures_.wait_for_art_cache(); }
  // How many art images this renderer rasterised on its own thread.
  long rasterised_here() const { return textures_.rasterised_here(); }
  const Letterbox& letterbox() const { return painter_.letterbox(); }

  // Clears the output to black and clips drawing to the canvas.
  void begin_frame() { painter_.begin_frame(); }
  // Draws the items in order, the unchanged theme and overlay from one backdrop.
  void draw(const DrawList& list) { painter_.draw(list); }
  // How many leading items the last draw took from the backdrop.
  std::size_t backdrop_drawn() const { return painter_.backdrop_drawn(); }

  // Canvas-unit primitives for the message dialog.
  void fill_rect(float x1, float y1, float x2, float y2, Color color, float alpha) {
    painter_.fill_rect(x1, y1, x2, y2, color, alpha);
  }
  void round_rect(float x1, float y1, float x2, float y2, Color color, float alpha, bool outline, float radius) {
    painter_.round_rect(x1, y1, x2, y2, color, alpha, outline, radius);
  }
  // Draws all of texture into the canvas rectangle (x, y, w, h).
  void copy(SDL_Texture* texture, float x, float y, float w, float h, float alpha) {
    painter_.copy(texture, x, y, w, h, alpha);
  }

  // Draws the frame where it is kept, only the region that changed unless full
  // (see FramePresenter); returns the output pixels that changed.
  SDL_Rect draw_frame(const DrawList& list, bool full, const std::function<void()>& overlay = {}) {
    return presenter_.draw_frame(list, full, overlay);
  }
  // The output keeps its pixels between frames, so draw_frame draws onto it directly.
  bool keeps_output() const { return painter_.keeps_output(); }
  // The list of the last draw_frame; empty after the textures were dropped.
  const DrawList& drawn() const { return presenter_.drawn(); }

  // Forgets every texture, for a render device that lost them.
  void drop_textures();

  SDL_Renderer* sdl() const { return renderer_; }
  const FontChoice& fonts() const { return textures_.fonts(); }

 private:
  SDL_Renderer* renderer_;
  TextureCache textures_;
  ItemPainter painter_;
  FramePresenter presenter_;
};

}  // namespace murattal
