// Glyph images of one font chain at one pixel size, rendered on first use and
// packed into shared textures, so that text is drawn one character at a time.
#pragma once

#include <SDL.h>

#include <unordered_map>
#include <vector>

#include "platform/sdl/fonts.h"

namespace murattal {

struct Glyph {
  SDL_Texture* page = nullptr;  // null: nothing to draw (a space, or no font has it)
  SDL_Rect src{};               // the image within page
  int left = 0;                 // image's left edge from the pen position, pixels
  int top = 0;                  // image's top edge from the top of the line box
  int advance = 0;              // pen movement, pixels
};

class GlyphAtlas {
 public:
  GlyphAtlas(SDL_Renderer* renderer, const std::vector<FontFile>& chain, int pixel_size, int latin_face = -1);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  const Glyph& glyph(char32_t c);
  FontChain& fonts() { return fonts_; }
  int pixel_size() const { return fonts_.pixel_size(); }
  int line_height() const { return fonts_.line_height(); }

 private:
  Glyph make(char32_t c);
  bool place(int w, int h, SDL_Texture*& page, SDL_Point& at);

  SDL_Renderer* renderer_;
  FontChain fonts_;
  int page_size_ = 1024;
  std::vector<SDL_Texture*> pages_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace murattal
