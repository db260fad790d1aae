// Draw list rendering: images, character-by-character text and rectangles, all
// mapped from canvas units to output pixels through the letterbox.

#include "platform/sdl/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/art.h"
#include "text/utf8.h"

namespace murattal {

namespace {

// True when every pixel of the surface has full alpha.
bool fully_opaque(SDL_Surface* surface) {
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  bool opaque = surface->format->BytesPerPixel == 4;
  for (int y = 0; opaque && y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
      if (a != 255) {
        opaque = false;
        break;
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return opaque;
}

constexpr float kOutlineWidth = 2;     // canvas units
constexpr float kCornerRadius = 20;    // canvas units, smaller for thin boxes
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

// The outline of a rounded rectangle, clockwise from the top-left corner, with
// the same number of points for every radius so that rings can pair them up.
std::vector<SDL_FPoint> contour(float x, float y, float w, float h, float r, int segments) {
  r = std::clamp(r, 0.0f, std::min(w, h) / 2);
  const std::array<SDL_FPoint, 4> centres{{{x + r, y + r}, {x + w - r, y + r},
                                           {x + w - r, y + h - r}, {x + r, y + h - r}}};
  std::vector<SDL_FPoint> pts;
  pts.reserve(4 * (segments + 1));
  for (int corner = 0; corner < 4; ++corner) {
    float start = static_cast<float>(M_PI) * (1.0f + 0.5f * static_cast<float>(corner));
    for (int i = 0; i <= segments; ++i) {
      float a = start + static_cast<float>(M_PI) * 0.5f * static_cast<float>(i) / static_cast<float>(segments);
      pts.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  }
  return pts;
}

SDL_Vertex vertex(SDL_FPoint p, SDL_Color c) { return SDL_Vertex{p, c, SDL_FPoint{0, 0}}; }

// Triangles joining two contours point by point, coloured from a to b.
void ring(std::vector<SDL_Vertex>& v, std::vector<int>& idx, const std::vector<SDL_FPoint>& a,
          SDL_Color ca, const std::vector<SDL_FPoint>& b, SDL_Color cb) {
  int base = static_cast<int>(v.size());
  int n = static_cast<int>(a.size());
  for (int i = 0; i < n; ++i) {
    v.push_back(vertex(a[i], ca));
    v.push_back(vertex(b[i], cb));
  }
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    int a0 = base + 2 * i, b0 = a0 + 1, a1 = base + 2 * j, b1 = a1 + 1;
    idx.insert(idx.end(), {a0, b0, b1, a0, b1, a1});
  }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, std::filesystem::path assets_dir)
    : renderer_(renderer), assets_dir_(std::move(assets_dir)), fonts_(choose_fonts()) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  box_ = fit_canvas(w, h);
}

Renderer::~Renderer() { drop_textures(); }

void Renderer::drop_textures() {
  atlases_.clear();
  for (auto& [key, img] : images_)
    if (img.texture) SDL_DestroyTexture(img.texture);
  images_.clear();
}

void Renderer::set_output_size(int width, int height) {
  Letterbox next = fit_canvas(width, height);
  if (std::abs(next.scale - box_.scale) > 1e-4f) drop_textures();
  box_ = next;
}

void Renderer::begin_frame() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect clip{static_cast<int>(std::lround(box_.offset_x)), static_cast<int>(std::lround(box_.offset_y)),
                static_cast<int>(std::lround(kCanvasWidth * box_.scale)),
                static_cast<int>(std::lround(kCanvasHeight * box_.scale))};
  SDL_RenderSetClipRect(renderer_, &clip);
}

void Renderer::draw(const DrawList& list) {
  for (const DrawItem& item : list.items()) draw_item(item);
}

void Renderer::draw_item(const DrawItem& d) {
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

void Renderer::blit(SDL_Texture* texture, const SDL_Rect* src, float x, float y, float w, float h,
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
  if (src && std::abs(dst.w - static_cast<float>(src->w)) < 0.01f &&
      std::abs(dst.h - static_cast<float>(src->h)) < 0.01f) {
    dst.x = std::round(dst.x);
    dst.y = std::round(dst.y);
  }
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, to_byte(alpha));
  if (flip == SDL_FLIP_NONE)  // the plain copy takes the renderers' fast paths
    SDL_RenderCopyF(renderer_, texture, src, &dst);
  else
    SDL_RenderCopyExF(renderer_, texture, src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void Renderer::copy(SDL_Texture* texture, float x, float y, float w, float h, float alpha) {
  blit(texture, nullptr, x, y, w, h, kWhite, alpha);
}

Renderer::Image& Renderer::image(std::string_view name, int frame, int width, int height) {
  std::string key = std::string(name) + "_" + std::to_string(frame);
  auto it = images_.find(key);
  if (it != images_.end()) return it->second;
  Image& img = images_[key];
  std::filesystem::path file = assets_dir_ / "images" / (key + ".svg");
  SDL_RWops* rw = assets_dir_.empty() ? nullptr : SDL_RWFromFile(file.c_str(), "rb");
  SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (surface) {
    // Opaque art loses its alpha channel: blending a whole-image opacity over it
    // is then much cheaper for the software renderer.
    if (fully_opaque(surface)) {
      if (SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0)) {
        SDL_FreeSurface(surface);
        surface = rgb;
        img.opaque = true;
      }
    }
    img.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
  }
  if (img.texture) {
    SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
  } else if (reported_.insert(key).second) {
    std::fprintf(stderr, "murattal: cannot draw image %s\n", file.c_str());
  }
  return img;
}

void Renderer::draw_image(const DrawItem& d) {
  const ArtImage* art = find_art(d.name);
  if (!art) {
    if (reported_.insert(d.name).second)
      std::fprintf(stderr, "murattal: no art named %s\n", d.name.c_str());
    return;
  }
  if (d.alpha <= 0 || art->frames <= 0) return;
  int frame = ((d.frame % art->frames) + art->frames) % art->frames;
  int pw = std::max(1, static_cast<int>(std::lround(static_cast<float>(art->width) * box_.scale)));
  int ph = std::max(1, static_cast<int>(std::lround(static_cast<float>(art->height) * box_.scale)));
  Image& img = image(art->name, frame, pw, ph);
  if (!img.texture) return;
  // Opaque art drawn opaque is a plain copy; with an opacity it blends.
  if (img.opaque) SDL_SetTextureBlendMode(img.texture, d.alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // Scaling is about the origin: the origin stays at (x, y).
  blit(img.texture, nullptr, d.x - static_cast<float>(art->origin_x) * d.xscale,
       d.y - static_cast<float>(art->origin_y) * d.yscale, static_cast<float>(art->width) * d.xscale,
       static_cast<float>(art->height) * d.yscale, d.color, d.alpha);
}

GlyphAtlas& Renderer::atlas(FontId font, float scale) {
  int pixels = std::max(4, static_cast<int>(std::lround(kBaseTextSize * box_.scale * text_bucket(scale))));
  auto key = std::make_pair(static_cast<int>(font), pixels);
  auto it = atlases_.find(key);
  if (it == atlases_.end()) {
    const bool number = font == FontId::number;
    auto chain = number ? fonts_.number_chain() : fonts_.text_chain();
    it = atlases_.emplace(key, std::make_unique<GlyphAtlas>(renderer_, chain, pixels, number ? -1 : 1)).first;
  }
  return *it->second;
}

void Renderer::draw_text(const DrawItem& d) {
  if (d.text.empty() || d.alpha <= 0 || d.xscale == 0 || d.yscale == 0) return;
  GlyphAtlas& atl = atlas(d.font, std::max(std::abs(d.xscale), std::abs(d.yscale)));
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
        blit(g.page, &g.src, left + static_cast<float>(pen + g.left) * unit * d.xscale,
             line_top + static_cast<float>(g.top) * unit * d.yscale,
             static_cast<float>(g.src.w) * unit * d.xscale, static_cast<float>(g.src.h) * unit * d.yscale,
             d.color, d.alpha);
      }
      pen += g.advance;
    }
  }
}

void Renderer::fill_rect(float x1, float y1, float x2, float y2, Color color, float alpha) {
  if (alpha <= 0) return;
  SDL_FRect r{box_.offset_x + std::min(x1, x2) * box_.scale, box_.offset_y + std::min(y1, y2) * box_.scale,
              std::abs(x2 - x1) * box_.scale, std::abs(y2 - y1) * box_.scale};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, to_byte(alpha));
  SDL_RenderFillRectF(renderer_, &r);
}

void Renderer::outline_rect(float x1, float y1, float x2, float y2, Color color, float alpha) {
  const float l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  const float w = std::min(std::max(kOutlineWidth, 1 / box_.scale), std::min(r - l, b - t) / 2);
  fill_rect(l, t, r, t + w, color, alpha);
  fill_rect(l, b - w, r, b, color, alpha);
  fill_rect(l, t + w, l + w, b - w, color, alpha);
  fill_rect(r - w, t + w, r, b - w, color, alpha);
}

void Renderer::geometry(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void Renderer::round_rect(float x1, float y1, float x2, float y2, Color color, float alpha, bool outline,
                          float radius) {
  if (alpha <= 0) return;
  // In output pixels from here on; edges get a one-pixel fade so curves look smooth.
  const float x = box_.offset_x + std::min(x1, x2) * box_.scale;
  const float y = box_.offset_y + std::min(y1, y2) * box_.scale;
  const float w = std::abs(x2 - x1) * box_.scale;
  const float h = std::abs(y2 - y1) * box_.scale;
  if (w < 0.5f || h < 0.5f) return;
  const float r = std::min(radius * box_.scale, std::min(w, h) / 2);
  const int segments = r < 1 ? 1 : std::clamp(static_cast<int>(std::ceil(r / 2)), 3, 16);
  const SDL_Color solid{color.r, color.g, color.b, to_byte(alpha)};
  const SDL_Color clear{color.r, color.g, color.b, 0};
  auto inset = [&](float d) { return contour(x + d, y + d, w - 2 * d, h - 2 * d, r - d, segments); };

  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  const float t = std::max(1.0f, kOutlineWidth * box_.scale);
  if (outline && 2 * t < std::min(w, h)) {
    auto outer = inset(0.5f), inner = inset(t - 0.5f);
    ring(v, idx, inset(-0.5f), clear, outer, solid);
    ring(v, idx, outer, solid, inner, solid);
    ring(v, idx, inner, solid, inset(t + 0.5f), clear);
  } else {
    auto body = inset(std::min(0.5f, std::min(w, h) / 4));
    v.push_back(vertex({x + w / 2, y + h / 2}, solid));
    int n = static_cast<int>(body.size());
    for (int i = 0; i < n; ++i) {
      v.push_back(vertex(body[i], solid));
      idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % n});
    }
    ring(v, idx, inset(-0.5f), clear, body, solid);
  }
  geometry(v, idx);
}

}  // namespace murattal
