// The renderer's textures, made on first use and kept while the output's scale
// holds: art rasterised from SVG (through the art cache and its worker), faded
// copies of art, rounded-rectangle masks and glyph atlases.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/art.h"
#include "platform/draw_list.h"
#include "platform/sdl/art_cache.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/glyph_atlas.h"

namespace murattal {

class TextureCache {
 public:
  struct Image {
    SDL_Texture* texture = nullptr;  // null when the file is missing or unreadable
    bool opaque = false;             // every pixel has full alpha
    SDL_Surface* pixels = nullptr;   // ARGB8888, kept once the art is drawn faded
  };

  // Art rasterised once is kept in art_cache between runs; empty: not kept.
  TextureCache(SDL_Renderer* renderer, std::filesystem::path assets_dir, std::filesystem::path art_cache);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Output pixels per canvas unit, 1 at first. A new scale drops every texture,
  // and the worker stores the art at it; true when the scale changed.
  bool set_scale(float scale);
  // From now on a worker thread rasterises into the art cache every art image it
  // lacks at the scale, the splash and main menu art first, and again after the
  // scale changes: frames then read art instead of rasterising it. A frame that
  // needs an image first waits for the worker if it is on that image, else
  // rasterises it itself. Nothing happens without an art cache folder.
  void fill_art_cache_in_background();
  // Waits until the worker has stored every image (for tests).
  void wait_for_art_cache();
  // How many art images were rasterised on the frame thread.
  long rasterised_here() const { return rasterised_here_; }

  // The art of this name; null, told once on stderr, when there is none.
  const ArtImage* art(std::string_view name);
  // The pixel size of the art at the scale.
  std::pair<int, int> pixel_size(const ArtImage& art) const;
  // A frame of the art at its pixel size; its texture is null, told once on
  // stderr, when it cannot be drawn.
  Image& image(const ArtImage& art, int frame);
  // The frame with this opacity baked into its alpha; null when it cannot be.
  SDL_Texture* faded(const ArtImage& art, int frame, Uint8 alpha);
  // A rounded rectangle w x h pixels with corner radius r, or its outline t
  // pixels wide, in this colour and opacity; null when it cannot be made.
  SDL_Texture* rounded_rect(int w, int h, float r, float t, bool outline, Color color, Uint8 alpha);
  // The glyph atlas for this font at this pixel size.
  GlyphAtlas& atlas(FontId font, int pixels);
  const FontChoice& fonts() const { return fonts_; }

  // Forgets every texture, for a render device that lost them.
  void drop();

 private:
  // The art file key at this pixel size, from the art cache or rasterised.
  SDL_Surface* load_art(const std::string& key, int width, int height);
  // Every art image at the scale, in the order the worker stores them.
  std::vector<ArtCacheWorker::Job> art_jobs() const;
  void drop_masks();
  void drop_faded();

  SDL_Renderer* renderer_;
  std::filesystem::path assets_dir_;
  float scale_ = 1;
  ArtCache art_cache_;
  std::unique_ptr<ArtCacheWorker> art_worker_;
  long rasterised_here_ = 0;
  FontChoice fonts_;
  std::set<std::string> reported_;  // missing art already told about on stderr
  std::unordered_map<std::string, Image> images_;
  std::map<std::pair<std::string, Uint8>, SDL_Texture*> faded_;  // by image key and opacity
  // Rounded-rectangle masks by (width, height, radius x 8, outline width x 8) in
  // pixels and RGBA colour.
  using MaskKey = std::array<std::int64_t, 5>;
  std::map<MaskKey, SDL_Texture*> masks_;
  std::map<std::pair<int, int>, std::unique_ptr<GlyphAtlas>> atlases_;  // (font, pixel size)
};

}  // namespace murattal
