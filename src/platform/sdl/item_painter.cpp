// Item drawing: images, character-by-character text and rectangles, all mapped
// from canvas units to output pixels through the letterbox.

#include "platform/sdl/item_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/art.h"
#include "text/utf8.h"

namespace murattal {

namespace {

constexpr float kOutlineWidth = 2;   // canvas units
constexpr float kCornerRadius = 20;  // canvas units, smaller for thin boxes
// Text scales get their own rasterised sizes so scaled text stays sharp.
constexpr std::array<float, 7> kTextBuckets{0.5f, 0.75f, 1, 1.5f, 2, 3, 4};

Uint8 to_byte(float alpha) {
  return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

float text_bucket(float scale) {
  for (float b : kTextBuckets)
    if (scale <= b * 1.05f) return b;
  return kTextBuckets.back();
}

}  // namespace

ItemPainter::ItemPainter(SDL_Renderer* renderer, TextureCache& textures) : renderer_(renderer), textures_(textures) {
  SDL_RendererInfo info{};
  keeps_output_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string_view(info.name) == "software";
}

ItemPainter::~ItemPainter() { drop_backdrop(); }

void ItemPainter::begin_frame() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect clip{static_cast<int>(std::lround(box_.offset_x)), static_cast<int>(std::lround(box_.offset_y)),
                static_cast<int>(std::lround(kCanvasWidth * box_.scale)),
                static_cast<int>(std::lround(kCanvasHeight * box_.scale))};
  SDL_RenderSetClipRect(renderer_, &clip);
  cleared_ = true;
}

void ItemPainter::begin_region(const PixelRect& region) {
  const SDL_Rect clip{region.x, region.y, region.w, region.h};
  SDL_RenderSetClipRect(renderer_, &clip);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer_, &clip);
  cleared_ = true;
}

void ItemPainter::draw(const DrawList& list, const PixelArea* area) {
  const auto& items = list.items();
  const std::size_t first = cleared_ ? draw_backdrop(items) : 0;
  cleared_ = false;
  backdrop_drawn_ = first;
  for (std::size_t i = first; i < items.size(); ++i) {
    if (area && !bounds(items[i]).overlaps(*area)) continue;
    draw_item(items[i]);
  }
}

std::size_t ItemPainter::backdrop_length(const std::vector<DrawItem>& items) const {
  if (!keeps_output_) return 0;
  std::size_t n = 0;
  for (const DrawItem& d : items) {
    const ArtImage* art = d.op == DrawItem::Op::image ? find_art(d.name) : nullptr;
    if (!art || art->width != kCanvasWidth || art->height != kCanvasHeight || art->origin_x != 0 ||
        art->origin_y != 0 || d.x != 0 || d.y != 0 || d.xscale != 1 || d.yscale != 1)
      break;
    ++n;
  }
  return n >= 2 ? n : 0;
}

std::size_t ItemPainter::draw_backdrop(const std::vector<DrawItem>& items) {
  const std::size_t n = backdrop_length(items);
  const auto lead = items.begin(), end = items.begin() + static_cast<std::ptrdiff_t>(n);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const bool same = n > 0 && backdrop_w_ == w && backdrop_h_ == h && std::equal(lead, end, backdrop_items_.begin(), backdrop_items_.end());
  if (!same) {
    // Made on the second frame in a row that starts with these images: a backdrop
    // whose opacity changes every frame (a drag) is drawn item by item instead.
    const bool seen = n > 0 && std::equal(lead, end, backdrop_seen_.begin(), backdrop_seen_.end());
    backdrop_seen_.assign(lead, end);
    if (!seen || !make_backdrop(items, n, w, h)) return 0;
  }
  SDL_RenderCopy(renderer_, backdrop_, nullptr, nullptr);  // clipped like the items it stands for
  return n;
}

bool ItemPainter::make_backdrop(const std::vector<DrawItem>& items, std::size_t n, int w, int h) {
  drop_backdrop();
  // In the output's own pixel format, so the copy is a plain copy of rows and the
  // blending inside it is the blending the items get on the output.
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_))
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) format = surface->format->format;
  backdrop_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!backdrop_) return false;
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  if (SDL_SetRenderTarget(renderer_, backdrop_) != 0) {
    drop_backdrop();
    return false;
  }
  begin_frame();  // the same clear and clip as the frame it stands in for
  for (std::size_t i = 0; i < n; ++i) draw_item(items[i]);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
  backdrop_items_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
  backdrop_w_ = w;
  backdrop_h_ = h;
  return true;
}

void ItemPainter::drop_backdrop() {
  if (backdrop_) SDL_DestroyTexture(backdrop_);
  backdrop_ = nullptr;
  backdrop_items_.clear();
  backdrop_w_ = backdrop_h_ = 0;
}

void ItemPainter::drop() {
  drop_backdrop();
  backdrop_seen_.clear();
}

void ItemPainter::draw_item(const DrawItem& d) {
  cleared_ = false;
  switch (d.op) {
    case DrawItem::Op::image: draw_image(d); break;
    case DrawItem::Op::text: draw_text(d); break;
    case DrawItem::Op::rect:
      if (d.outline) {
        outline_rect(d.x, d.y, d.x2, d.y2, d.color, d.alpha);
      } else {
        fill_rect(d.x, d.y, d.x2, d.y2, d.color, d.alpha);
      }
      break;
    case DrawItem::Op::roundrect:
      round_rect(d.x, d.y, d.x2, d.y2, d.color, d.alpha, d.outline, kCornerRadius);
      break;
  }
}

void ItemPainter::blit(SDL_Texture* texture, const SDL_Rect* src, float x, float y, float w, float h,
                       Color color, float alpha) {
  int flip = SDL_FLIP_NONE;
  if (w < 0) {
    x += w;
    w = -w;
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (h < 0) {
    y += h;
    h = -h;
    flip |= SDL_FLIP_VERTICAL;
  }
  SDL_FRect dst{box_.offset_x + x * box_.scale, box_.offset_y + y * box_.scale, w * box_.scale,
                h * box_.scale};
  if (dst.w < 0.01f || dst.h < 0.01f) return;
  // An image drawn at its own size lands on whole pixels, so it is copied without blur.
  // Whole textures are art rasterised for this scale: within a pixel of their size
  // they are drawn at it, not resampled (which the software renderer does slowly).
  int tw = 0, th = 0;
  if (!src) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  const float own_w = src ? static_cast<float>(src->w) : static_cast<float>(tw);
  const float own_h = src ? static_cast<float>(src->h) : static_cast<float>(th);
  const float slack = src ? 0.01f : 1;
  if (std::abs(dst.w - own_w) < slack && std::abs(dst.h - own_h) < slack) {
    dst = {std::round(dst.x + (dst.w - own_w) / 2), std::round(dst.y + (dst.h - own_h) / 2), own_w, own_h};
  }
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, to_byte(alpha));
  if (flip == SDL_FLIP_NONE)  // the plain copy takes the renderers' fast paths
    SDL_RenderCopyF(renderer_, texture, src, &dst);
  else
    SDL_RenderCopyExF(renderer_, texture, src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void ItemPainter::copy(SDL_Texture* texture, float x, float y, float w, float h, float alpha) {
  blit(texture, nullptr, x, y, w, h, kWhite, alpha);
}

void ItemPainter::draw_image(const DrawItem& d) {
  const ArtImage* art = textures_.art(d.name);
  if (!art || d.alpha <= 0 || art->frames <= 0) return;
  int frame = ((d.frame % art->frames) + art->frames) % art->frames;
  TextureCache::Image& img = textures_.image(*art, frame);
  if (!img.texture) return;
  // Opaque art drawn opaque is a plain copy; with an opacity it blends.
  if (img.opaque) SDL_SetTextureBlendMode(img.texture, d.alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_Texture* texture = img.texture;
  float alpha = d.alpha;
  // In software an opacity over art blends several times slower than art whose
  // alpha already holds it, so untinted faded art is drawn from a faded copy.
  if (keeps_output_ && alpha < 1 && d.color == kWhite) {
    if (SDL_Texture* copy = textures_.faded(*art, frame, to_byte(alpha))) {
      texture = copy;
      alpha = 1;
    }
  }
  // Scaling is about the origin: the origin stays at (x, y).
  blit(texture, nullptr, d.x - static_cast<float>(art->origin_x) * d.xscale,
       d.y - static_cast<float>(art->origin_y) * d.yscale, static_cast<float>(art->width) * d.xscale,
       static_cast<float>(art->height) * d.yscale, d.color, alpha);
}

template <typename F>
void ItemPainter::layout_text(const DrawItem& d, F&& glyph) {
  if (d.text.empty() || d.alpha <= 0 || d.xscale == 0 || d.yscale == 0) return;
  const float text_scale = std::max(std::abs(d.xscale), std::abs(d.yscale));
  const int pixels = std::max(4, static_cast<int>(std::lround(kBaseTextSize * box_.scale * text_bucket(text_scale))));
  GlyphAtlas& atl = textures_.atlas(d.font, pixels);
  if (!atl.fonts().ok()) return;
  const float unit = kBaseTextSize / static_cast<float>(atl.pixel_size());  // canvas units per atlas pixel

  // Line feeds break lines; carriage returns and other control characters draw nothing.
  std::vector<std::u32string> lines(1);
  for (char32_t c : utf8_decode(d.text)) {
    if (c == U'\n') {
      lines.emplace_back();
    } else if (c >= 0x20 && c != 0x7F) {
      lines.back().push_back(c);
    }
  }
  const float line_h = static_cast<float>(atl.line_height()) * unit;
  const float total_h = line_h * static_cast<float>(lines.size());
  float top = d.y;
  if (d.valign == VAlign::middle) top -= total_h / 2 * d.yscale;
  if (d.valign == VAlign::bottom) top -= total_h * d.yscale;

  for (std::size_t n = 0; n < lines.size(); ++n) {
    int width_px = 0;
    for (char32_t c : lines[n]) width_px += atl.glyph(c).advance;
    const float width = static_cast<float>(width_px) * unit;
    float left = d.x;
    if (d.halign == HAlign::center) left -= width / 2 * d.xscale;
    if (d.halign == HAlign::right) left -= width * d.xscale;
    const float line_top = top + static_cast<float>(n) * line_h * d.yscale;
    int pen = 0;
    for (char32_t c : lines[n]) {
      const Glyph& g = atl.glyph(c);
      if (g.page) {
        glyph(g, left + static_cast<float>(pen + g.left) * unit * d.xscale,
              line_top + static_cast<float>(g.top) * unit * d.yscale,
              static_cast<float>(g.src.w) * unit * d.xscale, static_cast<float>(g.src.h) * unit * d.yscale);
      }
      pen += g.advance;
    }
  }
}

void ItemPainter::draw_text(const DrawItem& d) {
  layout_text(d, [&](const Glyph& g, float x, float y, float w, float h) {
    blit(g.page, &g.src, x, y, w, h, d.color, d.alpha);
  });
}

void ItemPainter::fill_rect(float x1, float y1, float x2, float y2, Color color, float alpha) {
  if (alpha <= 0) return;
  SDL_FRect r{box_.offset_x + std::min(x1, x2) * box_.scale, box_.offset_y + std::min(y1, y2) * box_.scale,
              std::abs(x2 - x1) * box_.scale, std::abs(y2 - y1) * box_.scale};
  const Uint8 a = to_byte(alpha);
  SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, a);
  SDL_RenderFillRectF(renderer_, &r);
}

void ItemPainter::outline_rect(float x1, float y1, float x2, float y2, Color color, float alpha) {
  const float l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  const float w = std::min(std::max(kOutlineWidth, 1 / box_.scale), std::min(r - l, b - t) / 2);
  fill_rect(l, t, r, t + w, color, alpha);
  fill_rect(l, b - w, r, b, color, alpha);
  fill_rect(l, t + w, l + w, b - w, color, alpha);
  fill_rect(r - w, t + w, r, b - w, color, alpha);
}

void ItemPainter::round_rect(float x1, float y1, float x2, float y2, Color color, float alpha, bool outline,
                             float radius) {
  if (alpha <= 0) return;
  // In whole output pixels from here on, so one mask serves every box of a size.
  const float x = std::round(box_.offset_x + std::min(x1, x2) * box_.scale);
  const float y = std::round(box_.offset_y + std::min(y1, y2) * box_.scale);
  const int w = static_cast<int>(std::lround(std::abs(x2 - x1) * box_.scale));
  const int h = static_cast<int>(std::lround(std::abs(y2 - y1) * box_.scale));
  if (w < 1 || h < 1) return;
  const float r = std::min(radius * box_.scale, static_cast<float>(std::min(w, h)) / 2);
  const float t = std::max(1.0f, kOutlineWidth * box_.scale);
  outline = outline && 2 * t < static_cast<float>(std::min(w, h));
  SDL_Texture* mask = textures_.rounded_rect(w, h, r, t, outline, color, to_byte(alpha));
  if (!mask) return;
  const SDL_FRect dst{x, y, static_cast<float>(w), static_cast<float>(h)};
  SDL_RenderCopyF(renderer_, mask, nullptr, &dst);
}

PixelArea ItemPainter::bounds(const DrawItem& d) {
  PixelArea b;
  auto add = [&](float x1, float y1, float x2, float y2) {  // canvas units, any corner order
    b.add({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  };
  switch (d.op) {
    case DrawItem::Op::image:
      if (const ArtImage* art = find_art(d.name)) {
        const float x = d.x - static_cast<float>(art->origin_x) * d.xscale;
        const float y = d.y - static_cast<float>(art->origin_y) * d.yscale;
        add(x, y, x + static_cast<float>(art->width) * d.xscale, y + static_cast<float>(art->height) * d.yscale);
      }
      break;
    case DrawItem::Op::text:
      layout_text(d, [&](const Glyph&, float x, float y, float w, float h) { add(x, y, x + w, y + h); });
      break;
    case DrawItem::Op::rect:
    case DrawItem::Op::roundrect: add(d.x, d.y, d.x2, d.y2); break;
  }
  if (b.x1 > b.x2) return b;  // draws nothing
  // In output pixels, widened for linear filtering and rounding to whole pixels.
  constexpr float kMargin = 2;
  return {box_.offset_x + b.x1 * box_.scale - kMargin, box_.offset_y + b.y1 * box_.scale - kMargin,
          box_.offset_x + b.x2 * box_.scale + kMargin, box_.offset_y + b.y2 * box_.scale + kMargin};
}

}  // namespace murattal
