// Draws each frame where it is kept from frame to frame: the output itself on
// the software renderer, a texture copied to the output on others. Only the
// region where the draw list changed is drawn again.
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/draw_list.h"
#include "platform/sdl/item_painter.h"

namespace murattal {

class FramePresenter {
 public:
  FramePresenter(SDL_Renderer* renderer, ItemPainter& painter) : renderer_(renderer), painter_(painter) {}
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // Draws the region where list differs from the list drawn last, or everything
  // when full. overlay draws over a whole redraw (the dialog). Returns the output
  // pixels that changed, empty when none did.
  SDL_Rect draw_frame(const DrawList& list, bool full, const std::function<void()>& overlay = {});
  // The list of the last draw_frame; empty after drop.
  const DrawList& drawn() const { return drawn_; }
  // Forgets the kept frame and its list, for a new scale or a render device that
  // lost its textures: the next frame is drawn whole.
  void drop();

 private:
  void drop_frame();

  SDL_Renderer* renderer_;
  ItemPainter& painter_;
  SDL_Texture* frame_ = nullptr;  // the last frame drawn, unless the output keeps it
  int frame_w_ = 0, frame_h_ = 0;  // output size of the last frame drawn
  bool frame_failed_ = false;     // the renderer has no render targets
  DrawList drawn_;
};

}  // namespace murattal
