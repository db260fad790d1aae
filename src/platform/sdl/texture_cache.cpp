// Texture making and keeping: art through the art cache, its faded copies,
// rounded-rectangle coverage masks and glyph atlases, each bounded or per scale.

#include "platform/sdl/texture_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace murattal {

namespace {

constexpr std::size_t kMaxMasks = 64;  // rounded-rectangle masks kept at once
constexpr std::size_t kMaxFaded = 8;   // faded copies of art kept at once

// An image frame's key ("back_spr_0") and its SVG file: one spelling for the
// frames and the art cache worker, which match jobs by their file.
std::string art_key(std::string_view name, int frame) { return std::string(name) + "_" + std::to_string(frame); }
std::filesystem::path art_svg(const std::filesystem::path& assets, const std::string& key) {
  return assets / "images" / (key + ".svg");
}

constexpr int art_files() {
  int n = 0;
  for (const ArtImage& art : kArt) n += art.frames;
  return n;
}
static_assert(art_files() <= ArtCache::kMaxFiles, "the art cache holds all the art at one size");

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

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path assets_dir, std::filesystem::path art_cache)
    : renderer_(renderer), assets_dir_(std::move(assets_dir)), art_cache_(std::move(art_cache)),
      fonts_(choose_fonts()) {}

TextureCache::~TextureCache() {
  art_worker_.reset();  // joined before the textures go, with the SDL libraries still up
  drop();
}

bool TextureCache::set_scale(float scale) {
  const bool rescaled = std::abs(scale - scale_) > 1e-4f;
  if (!rescaled) return false;
  drop();
  scale_ = scale;
  if (art_worker_) art_worker_->fill(art_jobs());
  return true;
}

std::pair<int, int> TextureCache::pixel_size(const ArtImage& art) const {
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(art.width) * scale_))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(art.height) * scale_)))};
}

std::vector<ArtCacheWorker::Job> TextureCache::art_jobs() const {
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

void TextureCache::fill_art_cache_in_background() {
  if (assets_dir_.empty() || art_cache_.dir().empty()) return;
  if (!art_worker_) art_worker_ = std::make_unique<ArtCacheWorker>(art_cache_.dir());
  art_worker_->fill(art_jobs());
}

void TextureCache::wait_for_art_cache() {
  if (art_worker_) art_worker_->wait_until_idle();
}

SDL_Surface* TextureCache::load_art(const std::string& key, int width, int height) {
  const std::filesystem::path file = art_svg(assets_dir_, key);
  if (art_worker_) art_worker_->claim({file, width, height});
  bool rasterised = false;
  SDL_Surface* surface = art_cache_.load(file, width, height, &rasterised);
  if (rasterised) ++rasterised_here_;
  return surface;
}

const ArtImage* TextureCache::art(std::string_view name) {
  const ArtImage* art = find_art(name);
  if (!art && reported_.emplace(name).second)
    std::fprintf(stderr, "murattal: no art named %s\n", std::string(name).c_str());
  return art;
}

TextureCache::Image& TextureCache::image(const ArtImage& art, int frame) {
  const std::string key = art_key(art.name, frame);
  auto it = images_.find(key);
  if (it != images_.end()) return it->second;
  Image& img = images_[key];
  const auto [width, height] = pixel_size(art);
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

SDL_Texture* TextureCache::faded(const ArtImage& art, int frame, Uint8 alpha) {
  const std::string key = art_key(art.name, frame);
  auto it = faded_.find({key, alpha});
  if (it != faded_.end()) return it->second;
  if (faded_.size() >= kMaxFaded) drop_faded();  // a bound for fading art
  Image& img = images_[key];
  if (!img.pixels) {
    const auto [width, height] = pixel_size(art);
    img.pixels = load_art(key, width, height);
  }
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

SDL_Texture* TextureCache::rounded_rect(int w, int h, float r, float t, bool outline, Color color, Uint8 alpha) {
  const MaskKey key{w, h, static_cast<int>(std::lround(r * 8)), outline ? static_cast<int>(std::lround(t * 8)) : 0,
                    (std::int64_t{color.r} << 24) | (color.g << 16) | (color.b << 8) | alpha};
  auto it = masks_.find(key);
  if (it != masks_.end()) return it->second;
  if (masks_.size() >= kMaxMasks) drop_masks();  // a bound for animated boxes
  SDL_Texture* texture = nullptr;
  if (SDL_Surface* mask = rounded_rect_mask(w, h, r, t, outline, color, alpha)) {
    texture = SDL_CreateTextureFromSurface(renderer_, mask);
    SDL_FreeSurface(mask);
  }
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  masks_.emplace(key, texture);
  return texture;
}

GlyphAtlas& TextureCache::atlas(FontId font, int pixels) {
  auto key = std::make_pair(static_cast<int>(font), pixels);
  auto it = atlases_.find(key);
  if (it == atlases_.end()) {
    const bool number = font == FontId::number;
    auto chain = number ? fonts_.number_chain() : fonts_.text_chain();
    it = atlases_.emplace(key, std::make_unique<GlyphAtlas>(renderer_, chain, pixels, number ? -1 : 1)).first;
  }
  return *it->second;
}

void TextureCache::drop_masks() {
  for (auto& [key, texture] : masks_)
    if (texture) SDL_DestroyTexture(texture);
  masks_.clear();
}

void TextureCache::drop_faded() {
  for (auto& [key, texture] : faded_)
    if (texture) SDL_DestroyTexture(texture);
  faded_.clear();
}

void TextureCache::drop() {
  atlases_.clear();
  drop_masks();
  drop_faded();
  for (auto& [key, img] : images_) {
    if (img.texture) SDL_DestroyTexture(img.texture);
    if (img.pixels) SDL_FreeSurface(img.pixels);
  }
  images_.clear();
}

}  // namespace murattal
