// The kept frame and its region redraws: the damage between the last list and
// the new one decides what is cleared and drawn again.

#include "platform/sdl/frame_presenter.h"

#include "platform/sdl/damage.h"

namespace murattal {

FramePresenter::~FramePresenter() { drop_frame(); }

void FramePresenter::drop_frame() {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  frame_w_ = frame_h_ = 0;  // the next frame is drawn whole
}

void FramePresenter::drop() {
  drop_frame();
  drawn_.clear();
}

SDL_Rect FramePresenter::draw_frame(const DrawList& list, bool full, const std::function<void()>& overlay) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect whole{0, 0, w, h};
  if (w != frame_w_ || h != frame_h_) {
    drop_frame();
    frame_w_ = w;
    frame_h_ = h;
    full = true;
  }
  const bool keeps_output = painter_.keeps_output();
  if (!keeps_output && !frame_ && !frame_failed_) {
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    frame_failed_ = !frame_;
    // Copied pixel for pixel: no filtering, which the software GL drivers do slowly.
    if (frame_) SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    full = true;
  }
  if (!keeps_output && !frame_) full = true;  // no render targets: every frame is drawn whole
  if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  SDL_Rect changed{0, 0, 0, 0};
  const Damage damage = full ? Damage{true, {}}
                             : find_damage(drawn_, list, painter_.letterbox(),
                                           [this](const DrawItem& d) { return painter_.bounds(d); });
  if (damage.whole) {
    painter_.begin_frame();
    painter_.draw(list);
    if (overlay) overlay();
    changed = whole;
  } else if (!damage.region.empty()) {
    const PixelRect& r = damage.region;
    changed = {r.x, r.y, r.w, r.h};
    painter_.begin_region(r);
    const PixelArea area{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                         static_cast<float>(r.y + r.h)};
    painter_.draw(list, &area);
  }
  drawn_ = list;
  if (frame_) SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (!frame_) return changed;
  SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  return whole;  // the output lost its pixels: the whole kept frame goes back
}

}  // namespace murattal
