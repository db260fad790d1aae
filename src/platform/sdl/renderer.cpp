// Draw list rendering: images, character-by-character text and rectangles, all
// mapped from canvas units to output pixels through the letterbox.

#include "platform/sdl/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "text/utf8.h"

namespace murattal {

namespace {

// An image frame's key ("back_spr_0") and its SVG file: one spelling for the
// renderer and the art cache worker, which match jobs by their file.
std::string art_key(std::string_view name, int frame) { return std::string(name) + "_" + std::to_string(frame); }
std::filesystem::path art_svg(const std::filesystem::path& assets, const std::string& key) {
  return assets / "images" / (key + ".svg");
}

// True when every pixel of the ARGB8888 surface has full alpha.
bool fully_opaque(SDL_Surface* surface) {
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

constexpr float kOutlineWidth = 2;     // canvas units
constexpr std::size_t kMaxMasks = 64;  // rounded-rectangle masks kept at once
constexpr std::size_t kMaxFaded = 8;   // faded copies of art kept at once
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

// Signed distance from a point to a rounded rectangle at (0, 0) of size w x h:
// negative inside, in pixels.
float rounded_box_distance(float px, float py, float w, float h, float r) {
  const float qx = std::abs(px - w / 2) - (w / 2 - r);
  const float qy = std::abs(py - h / 2) - (h / 2 - r);
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A rounded rectangle, or its outline t pixels wide, in one colour whose alpha is
// each pixel's coverage times the opacity: smooth edges, drawn as a plain copy
// (colour and opacity are baked in: modulated copies are slow in software).
SDL_Surface* rounded_rect_mask(int w, int h, float r, float t, bool outline, Color color, Uint8 alpha) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float inner_r = std::max(r - t, 0.0f);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float cover = std::clamp(0.5f - rounded_box_distance(px, py, fw, fh, r), 0.0f, 1.0f);
      if (outline)
        cover -= std::clamp(0.5f - rounded_box_distance(px - t, py - t, fw - 2 * t, fh - 2 * t, inner_r), 0.0f, 1.0f);
      const auto a = static_cast<Uint32>(std::lround(std::clamp(cover, 0.0f, 1.0f) * static_cast<float>(alpha)));
      row[x] = (a << 24) | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    }
  }
  return s;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, std::filesystem::path assets_dir, std::filesystem::path art_cache)
    : renderer_(renderer), assets_dir_(std::move(assets_dir)), art_cache_(std::move(art_cache)),
      fonts_(choose_fonts()) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  box_ = fit_canvas(w, h);
  SDL_RendererInfo info{};
  keeps_output_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string_view(info.name) == "software";
}

Renderer::~Renderer() {
  art_worker_.reset();  // joined before the textures go, with the SDL libraries still up
  drop_textures();
}

std::pair<int, int> Renderer::pixel_size(const ArtImage& art) const {
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(art.width) * box_.scale))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(art.height) * box_.scale)))};
}

constexpr int art_files() {
  int n = 0;
  for (const ArtImage& art : kArt) n += art.frames;
  return n;
}
static_assert(art_files() <= ArtCache::kMaxFiles, "the art cache holds all the art at one size");

std::vector<ArtCacheWorker::Job> Renderer::art_jobs() const {
  // The splash's art, then the main menu's, then the rest as listed.
  static constexpr std::array<std::string_view, 13> kFirst{
      "theme_bcr",     "background_spr", "splash_icon", "header_spr", "main_icon_spr", "data_clean_spr",
      "about_icon",    "setting_icon",   "back_spr",    "network_spr", "buttonSPR",    "star_spr",
      "download_mini_spr"};
  std::vector<const ArtImage*> order;
  for (std::string_view name : kFirst)
    if (const ArtImage* art = find_art(name)) order.push_back(art);
  for (const ArtImage& art : kArt)
    if (std::find(order.begin(), order.end(), &art) == order.end()) order.push_back(&art);
  std::vector<ArtCacheWorker::Job> jobs;
  for (const ArtImage* art : order) {
    const auto [w, h] = pixel_size(*art);
    for (int frame = 0; frame < art->frames; ++frame)
      jobs.push_back({art_svg(assets_dir_, art_key(art->name, frame)), w, h});
  }
  // The first theme before the other themes: the splash shows it.
  std::stable_partition(jobs.begin(), jobs.end(), [](const ArtCacheWorker::Job& j) {
    const std::string stem = j.svg.stem().string();
    return stem.rfind("theme_bcr_", 0) != 0 || stem == "theme_bcr_0";
  });
  return jobs;
}

void Renderer::fill_art_cache_in_background() {
  if (assets_dir_.empty() || art_cache_.dir().empty()) return;
  if (!art_worker_) art_worker_ = std::make_unique<ArtCacheWorker>(art_cache_.dir());
  art_worker_->fill(art_jobs());
}

void Renderer::wait_for_art_cache() {
  if (art_worker_) art_worker_->wait_until_idle();
}

SDL_Surface* Renderer::load_art(const std::string& key, int width, int height) {
  const std::filesystem::path file = art_svg(assets_dir_, key);
  if (art_worker_) art_worker_->claim({file, width, height});
  bool rasterised = false;
  SDL_Surface* surface = art_cache_.load(file, width, height, &rasterised);
  if (rasterised) ++rasterised_here_;
  return surface;
}

void Renderer::drop_masks() {
  for (auto& [key, texture] : masks_)
    if (texture) SDL_DestroyTexture(texture);
  masks_.clear();
}

void Renderer::drop_faded() {
  for (auto& [key, texture] : faded_)
    if (texture) SDL_DestroyTexture(texture);
  faded_.clear();
}

void Renderer::drop_textures() {
  drop_frame();
  drop_backdrop();
  backdrop_seen_.clear();
  drawn_.clear();
  atlases_.clear();
  drop_masks();
  drop_faded();
  for (auto& [key, img] : images_) {
    if (img.texture) SDL_DestroyTexture(img.texture);
    if (img.pixels) SDL_FreeSurface(img.pixels);
  }
  images_.clear();
}

void Renderer::set_output_size(int width, int height) {
  Letterbox next = fit_canvas(width, height);
  const bool rescaled = std::abs(next.scale - box_.scale) > 1e-4f;
  if (rescaled) drop_textures();
  box_ = next;
  if (rescaled && art_worker_) art_worker_->fill(art_jobs());
}

void Renderer::begin_frame() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect clip{static_cast<int>(std::lround(box_.offset_x)), static_cast<int>(std::lround(box_.offset_y)),
                static_cast<int>(std::lround(kCanvasWidth * box_.scale)),
                static_cast<int>(std::lround(kCanvasHeight * box_.scale))};
  SDL_RenderSetClipRect(renderer_, &clip);
  cleared_ = true;
}

void Renderer::draw(const DrawList& list) { draw_items(list, nullptr); }

void Renderer::draw_items(const DrawList& list, const Bounds* area) {
  const auto& items = list.items();
  const std::size_t first = cleared_ ? draw_backdrop(items) : 0;
  cleared_ = false;
  backdrop_drawn_ = first;
  for (std::size_t i = first; i < items.size(); ++i) {
    if (area) {
      const Bounds b = bounds(items[i]);
      if (!(b.x1 < area->x2 && b.x2 > area->x1 && b.y1 < area->y2 && b.y2 > area->y1)) continue;
    }
    draw_item(items[i]);
  }
}

std::size_t Renderer::backdrop_length(const std::vector<DrawItem>& items) const {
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

std::size_t Renderer::draw_backdrop(const std::vector<DrawItem>& items) {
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

bool Renderer::make_backdrop(const std::vector<DrawItem>& items, std::size_t n, int w, int h) {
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

void Renderer::drop_backdrop() {
  if (backdrop_) SDL_DestroyTexture(backdrop_);
  backdrop_ = nullptr;
  backdrop_items_.clear();
  backdrop_w_ = backdrop_h_ = 0;
}

void Renderer::draw_item(const DrawItem& d) {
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

void Renderer::copy(SDL_Texture* texture, float x, float y, float w, float h, float alpha) {
  blit(texture, nullptr, x, y, w, h, kWhite, alpha);
}

Renderer::Image& Renderer::image(std::string_view name, int frame, int width, int height) {
  const std::string key = art_key(name, frame);
  auto it = images_.find(key);
  if (it != images_.end()) return it->second;
  Image& img = images_[key];
  SDL_Surface* surface = assets_dir_.empty() ? nullptr : load_art(key, width, height);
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
    std::fprintf(stderr, "murattal: cannot draw image %s\n", art_svg(assets_dir_, key).c_str());
  }
  return img;
}

SDL_Texture* Renderer::faded(std::string_view name, int frame, int width, int height, Uint8 alpha) {
  const std::string key = art_key(name, frame);
  auto it = faded_.find({key, alpha});
  if (it != faded_.end()) return it->second;
  if (faded_.size() >= kMaxFaded) drop_faded();  // a bound for fading art
  Image& img = images_[key];
  if (!img.pixels) img.pixels = load_art(key, width, height);
  SDL_Texture* texture = nullptr;
  if (img.pixels) {
    if (SDL_Surface* copy = SDL_ConvertSurfaceFormat(img.pixels, SDL_PIXELFORMAT_ARGB8888, 0)) {
      for (int y = 0; y < copy->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) {
          const Uint32 a = ((row[x] >> 24) * alpha + 127) / 255;
          row[x] = (a << 24) | (row[x] & 0xFFFFFF);
        }
      }
      texture = SDL_CreateTextureFromSurface(renderer_, copy);
      SDL_FreeSurface(copy);
    }
  }
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  faded_.emplace(std::make_pair(key, alpha), texture);
  return texture;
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
  const auto [pw, ph] = pixel_size(*art);
  Image& img = image(art->name, frame, pw, ph);
  if (!img.texture) return;
  // Opaque art drawn opaque is a plain copy; with an opacity it blends.
  if (img.opaque) SDL_SetTextureBlendMode(img.texture, d.alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_Texture* texture = img.texture;
  float alpha = d.alpha;
  // In software an opacity over art blends several times slower than art whose
  // alpha already holds it, so untinted faded art is drawn from a faded copy.
  if (keeps_output_ && alpha < 1 && d.color == kWhite) {
    if (SDL_Texture* copy = faded(art->name, frame, pw, ph, to_byte(alpha))) {
      texture = copy;
      alpha = 1;
    }
  }
  // Scaling is about the origin: the origin stays at (x, y).
  blit(texture, nullptr, d.x - static_cast<float>(art->origin_x) * d.xscale,
       d.y - static_cast<float>(art->origin_y) * d.yscale, static_cast<float>(art->width) * d.xscale,
       static_cast<float>(art->height) * d.yscale, d.color, alpha);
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

template <typename F>
void Renderer::layout_text(const DrawItem& d, F&& glyph) {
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
        glyph(g, left + static_cast<float>(pen + g.left) * unit * d.xscale,
              line_top + static_cast<float>(g.top) * unit * d.yscale,
              static_cast<float>(g.src.w) * unit * d.xscale, static_cast<float>(g.src.h) * unit * d.yscale);
      }
      pen += g.advance;
    }
  }
}

void Renderer::draw_text(const DrawItem& d) {
  layout_text(d, [&](const Glyph& g, float x, float y, float w, float h) {
    blit(g.page, &g.src, x, y, w, h, d.color, d.alpha);
  });
}

void Renderer::fill_rect(float x1, float y1, float x2, float y2, Color color, float alpha) {
  if (alpha <= 0) return;
  SDL_FRect r{box_.offset_x + std::min(x1, x2) * box_.scale, box_.offset_y + std::min(y1, y2) * box_.scale,
              std::abs(x2 - x1) * box_.scale, std::abs(y2 - y1) * box_.scale};
  const Uint8 a = to_byte(alpha);
  SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, a);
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

void Renderer::round_rect(float x1, float y1, float x2, float y2, Color color, float alpha, bool outline,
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
  const Uint8 a = to_byte(alpha);
  const MaskKey key{w, h, static_cast<int>(std::lround(r * 8)), outline ? static_cast<int>(std::lround(t * 8)) : 0,
                    (std::int64_t{color.r} << 24) | (color.g << 16) | (color.b << 8) | a};
  auto it = masks_.find(key);
  if (it == masks_.end()) {
    if (masks_.size() >= kMaxMasks) drop_masks();  // a bound for animated boxes
    SDL_Texture* texture = nullptr;
    if (SDL_Surface* mask = rounded_rect_mask(w, h, r, t, outline, color, a)) {
      texture = SDL_CreateTextureFromSurface(renderer_, mask);
      SDL_FreeSurface(mask);
    }
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    it = masks_.emplace(key, texture).first;
  }
  if (!it->second) return;
  const SDL_FRect dst{x, y, static_cast<float>(w), static_cast<float>(h)};
  SDL_RenderCopyF(renderer_, it->second, nullptr, &dst);
}

Renderer::Bounds Renderer::bounds(const DrawItem& d) {
  Bounds b;
  auto add = [&](float x1, float y1, float x2, float y2) {  // canvas units, any corner order
    b.x1 = std::min({b.x1, x1, x2});
    b.y1 = std::min({b.y1, y1, y2});
    b.x2 = std::max({b.x2, x1, x2});
    b.y2 = std::max({b.y2, y1, y2});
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

void Renderer::drop_frame() {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  frame_w_ = frame_h_ = 0;  // the next frame is drawn whole
}

SDL_Rect Renderer::draw_frame(const DrawList& list, bool full, const std::function<void()>& overlay) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect whole{0, 0, w, h};
  if (w != frame_w_ || h != frame_h_) {
    drop_frame();
    frame_w_ = w;
    frame_h_ = h;
    full = true;
  }
  if (!keeps_output_ && !frame_ && !frame_failed_) {
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    frame_failed_ = !frame_;
    // Copied pixel for pixel: no filtering, which the software GL drivers do slowly.
    if (frame_) SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    full = true;
  }
  if (!keeps_output_ && !frame_) full = true;  // no render targets: every frame is drawn whole
  if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  SDL_Rect changed{0, 0, 0, 0};
  Bounds dirty;
  if (!full) {
    // The items that differ, between a common start and a common end of the two lists.
    const auto& old_items = drawn_.items();
    const auto& new_items = list.items();
    std::size_t head = 0;
    while (head < old_items.size() && head < new_items.size() && old_items[head] == new_items[head]) ++head;
    std::size_t tail = 0;
    while (tail < old_items.size() - head && tail < new_items.size() - head &&
           old_items[old_items.size() - 1 - tail] == new_items[new_items.size() - 1 - tail])
      ++tail;
    auto widen = [&](const DrawItem& d) {
      const Bounds b = bounds(d);
      dirty = {std::min(dirty.x1, b.x1), std::min(dirty.y1, b.y1), std::max(dirty.x2, b.x2),
               std::max(dirty.y2, b.y2)};
    };
    for (std::size_t i = head; i < old_items.size() - tail; ++i) widen(old_items[i]);
    for (std::size_t i = head; i < new_items.size() - tail; ++i) widen(new_items[i]);
    // Past half the canvas a whole redraw costs no more.
    const float canvas_area = kCanvasWidth * kCanvasHeight * box_.scale * box_.scale;
    if (dirty.x1 < dirty.x2 && (dirty.x2 - dirty.x1) * (dirty.y2 - dirty.y1) > canvas_area / 2) full = true;
  }
  if (full) {
    begin_frame();
    draw(list);
    if (overlay) overlay();
    changed = whole;
  } else if (dirty.x1 < dirty.x2 && dirty.y1 < dirty.y2) {
    const float cx1 = std::round(box_.offset_x), cy1 = std::round(box_.offset_y);
    const float cx2 = cx1 + std::round(kCanvasWidth * box_.scale), cy2 = cy1 + std::round(kCanvasHeight * box_.scale);
    const int x1 = static_cast<int>(std::floor(std::max(dirty.x1, cx1)));
    const int y1 = static_cast<int>(std::floor(std::max(dirty.y1, cy1)));
    const int x2 = static_cast<int>(std::ceil(std::min(dirty.x2, cx2)));
    const int y2 = static_cast<int>(std::ceil(std::min(dirty.y2, cy2)));
    if (x1 < x2 && y1 < y2) {
      const SDL_Rect clip{x1, y1, x2 - x1, y2 - y1};
      changed = clip;
      SDL_RenderSetClipRect(renderer_, &clip);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderFillRect(renderer_, &clip);
      cleared_ = true;
      const Bounds area{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                        static_cast<float>(y2)};
      draw_items(list, &area);
    }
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
