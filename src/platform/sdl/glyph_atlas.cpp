// Shelf-packed glyph textures. Glyphs are rasterised white; colour and opacity
// come from the texture's colour and alpha modulation at draw time.

#include "platform/sdl/glyph_atlas.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace murattal {

namespace {
constexpr int kPadding = 1;  // transparent gap so linear filtering never bleeds between glyphs
}

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, const std::vector<FontFile>& chain, int pixel_size,
                       int latin_face)
    : renderer_(renderer), fonts_(chain, pixel_size, latin_face) {
  // Pages of about eight lines of glyphs: small sizes need no megabytes of texture.
  page_size_ = 256;
  while (page_size_ < 8 * fonts_.line_height() && page_size_ < 4096) page_size_ *= 2;
}

GlyphAtlas::~GlyphAtlas() {
  for (SDL_Texture* t : pages_) SDL_DestroyTexture(t);
}

const Glyph& GlyphAtlas::glyph(char32_t c) {
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  return glyphs_.emplace(c, make(c)).first->second;
}

Glyph GlyphAtlas::make(char32_t c) {
  Glyph g;
  int face = fonts_.face_for(c);
  if (face < 0) return g;
  TTF_Font* font = fonts_.face(face);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
  g.advance = advance;
  if (maxx <= minx || maxy <= miny) return g;  // no ink
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
  if (!rendered) return g;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!argb) return g;
  // SDL_ttf puts the pen at min(0, minx) from the image's left edge and the
  // font's ascent below its top edge; fallback fonts share the first font's baseline.
  g.left = std::min(0, minx);
  g.top = fonts_.line_ascent() - fonts_.face_ascent(face);
  SDL_Point at{};
  SDL_Texture* page = nullptr;
  if (place(argb->w, argb->h, page, at)) {
    g.src = SDL_Rect{at.x, at.y, argb->w, argb->h};
    if (SDL_UpdateTexture(page, &g.src, argb->pixels, argb->pitch) == 0) g.page = page;
  }
  SDL_FreeSurface(argb);
  return g;
}

bool GlyphAtlas::place(int w, int h, SDL_Texture*& page, SDL_Point& at) {
  if (w + kPadding > page_size_ || h + kPadding > page_size_) return false;
  if (shelf_x_ + w + kPadding > page_size_) {
    shelf_x_ = 0;
    shelf_y_ += shelf_h_;
    shelf_h_ = 0;
  }
  if (pages_.empty() || shelf_y_ + h + kPadding > page_size_) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       page_size_, page_size_);
    if (!t) return false;
    std::vector<Uint32> clear(static_cast<std::size_t>(page_size_) * page_size_, 0);
    SDL_UpdateTexture(t, nullptr, clear.data(), page_size_ * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    pages_.push_back(t);
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
  }
  page = pages_.back();
  at = SDL_Point{shelf_x_, shelf_y_};
  shelf_x_ += w + kPadding;
  shelf_h_ = std::max(shelf_h_, h + kPadding);
  return true;
}

}  // namespace murattal
