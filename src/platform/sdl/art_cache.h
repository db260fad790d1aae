// Rasterised art kept between runs, so a start does not rasterise the SVG files
// again: one file of raw pixels per art file content and pixel size, under
// $XDG_CACHE_HOME/murattal (~/.cache/murattal). A damaged or foreign cache file
// is rasterised again and replaced; a cache that cannot be written is skipped.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

namespace murattal {

class ArtCache {
 public:
  // Files kept; past this the oldest go.
  static constexpr int kMaxFiles = 64;

  explicit ArtCache(std::filesystem::path dir = {}) : dir_(std::move(dir)) {}
  // $XDG_CACHE_HOME/murattal, else $HOME/.cache/murattal; empty when neither is set.
  static std::filesystem::path default_dir();

  // The SVG file rasterised at width x height as an ARGB8888 surface of exactly
  // that size (the caller frees it), from the cache when it holds it; null when
  // the file is unreadable.
  SDL_Surface* load(const std::filesystem::path& svg, int width, int height);

  const std::filesystem::path& dir() const { return dir_; }

 private:
  SDL_Surface* read(const std::filesystem::path& file) const;
  void write(const std::filesystem::path& file, SDL_Surface* surface) const;
  void prune() const;

  std::filesystem::path dir_;
};

}  // namespace murattal
