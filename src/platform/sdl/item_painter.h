// Draws draw list items onto an SDL_Renderer: the canvas mapped to output pixels
// through the letterbox, art and rounded boxes from the texture cache, text laid
// out glyph by glyph from the glyph atlases.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/draw_list.h"
#include "platform/sdl/canvas_map.h"
#include "platform/sdl/damage.h"
#include "platform/sdl/texture_cache.h"

namespace murattal {

class ItemPainter {
 public:
  // Height in canvas units of the font a text is drawn with at scale 1.
  static constexpr float kBaseTextSize = 36;

  ItemPainter(SDL_Renderer* renderer, TextureCache& textures);
  ~ItemPainter();
  ItemPainter(const ItemPainter&) = delete;
  ItemPainter& operator=(const ItemPainter&) = delete;

  // Where the canvas sits in the output; its scale must be the texture cache's.
  void set_letterbox(const Letterbox& box) { box_ = box; }
  const Letterbox& letterbox() const { return box_; }
  // The output keeps its pixels between frames: the software renderer.
  bool keeps_output() const { return keeps_output_; }

  // Clears the output to black and clips drawing to the canvas.
  void begin_frame();
  // Clears this region of the output to black and clips drawing to it.
  void begin_region(const PixelRect& region);
  // Draws the items in order, only those that reach area when given. On the
  // software renderer, right after begin_frame or begin_region, a run of
  // whole-canvas art at the start that stayed the same from the last frame (the
  // theme and its overlay) is copied from one image of the same pixels.
  void draw(const DrawList& list, const PixelArea* area = nullptr);
  // How many leading items the last draw took from the backdrop.
  std::size_t backdrop_drawn() const { return backdrop_drawn_; }
  // The output pixels an item may touch.
  PixelArea bounds(const DrawItem& d);

  // Canvas-unit primitives, also used by the message dialog.
  void fill_rect(float x1, float y1, float x2, float y2, Color color, float alpha);
  void outline_rect(float x1, float y1, float x2, float y2, Color color, float alpha);
  void round_rect(float x1, float y1, float x2, float y2, Color color, float alpha, bool outline,
                  float radius);
  // Draws all of texture into the canvas rectangle (x, y, w, h).
  void copy(SDL_Texture* texture, float x, float y, float w, float h, float alpha);

  // Forgets the backdrop, for a new scale or a render device that lost its textures.
  void drop();

 private:
  void draw_item(const DrawItem& d);
  void draw_image(const DrawItem& d);
  void draw_text(const DrawItem& d);
  // Calls glyph(g, x, y, w, h) for each glyph of a text item, in canvas units.
  template <typename F>
  void layout_text(const DrawItem& d, F&& glyph);
  // Copies src of texture to the canvas area from (x, y) spanning (w, h); negative
  // spans mirror the image, as a negative scale does.
  void blit(SDL_Texture* texture, const SDL_Rect* src, float x, float y, float w, float h,
            Color color, float alpha);
  // The number of leading items that can be drawn as one backdrop: two or more
  // whole-canvas images, on the software renderer; 0 otherwise.
  std::size_t backdrop_length(const std::vector<DrawItem>& items) const;
  // Draws the leading items from the backdrop, made when needed; returns how many it drew.
  std::size_t draw_backdrop(const std::vector<DrawItem>& items);
  bool make_backdrop(const std::vector<DrawItem>& items, std::size_t n, int w, int h);
  void drop_backdrop();

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  Letterbox box_;
  bool keeps_output_ = false;
  bool cleared_ = false;             // nothing drawn since the output (or a region) was cleared
  std::size_t backdrop_drawn_ = 0;  // leading items of the last frame taken from the backdrop
  SDL_Texture* backdrop_ = nullptr;          // the output after begin_frame and backdrop_items_
  std::vector<DrawItem> backdrop_items_;     // what backdrop_ holds
  int backdrop_w_ = 0, backdrop_h_ = 0;      // output size it was made at
  std::vector<DrawItem> backdrop_seen_;      // the leading run of the last frame
};

}  // namespace murattal
