// Rasterised art kept between runs, so a start does not rasterise the SVG files
// again: one file of raw pixels per art file content and pixel size, under
// $XDG_CACHE_HOME/murattal (~/.cache/murattal). A damaged or foreign cache file
// is rasterised again and replaced; a cache that cannot be written is skipped.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
  // the file is unreadable. *rasterised: the SVG was rasterised, not read from the cache.
  SDL_Surface* load(const std::filesystem::path& svg, int width, int height, bool* rasterised = nullptr);
  // Rasterises the SVG file at width x height into the cache unless the cache
  // holds it already. False when it could not be stored (no cache folder, an
  // unreadable file, a cache that cannot be written). Safe from any thread: each
  // call works on its own surfaces and its own temporary file.
  bool store(const std::filesystem::path& svg, int width, int height);

  const std::filesystem::path& dir() const { return dir_; }

 private:
  // The cache file for this SVG content at this size; empty without a cache folder.
  std::filesystem::path file_for(const std::string& svg_bytes, int width, int height) const;
  static SDL_Surface* rasterise(const std::string& svg_bytes, int width, int height);
  SDL_Surface* read(const std::filesystem::path& file) const;
  bool write(const std::filesystem::path& file, SDL_Surface* surface) const;
  void prune() const;

  std::filesystem::path dir_;
};

// Fills an art cache on a worker thread, so that frames read art from the cache
// instead of rasterising it. The worker never touches a renderer or a texture.
class ArtCacheWorker {
 public:
  struct Job {
    std::filesystem::path svg;
    int width = 0, height = 0;
    bool operator==(const Job&) const = default;
  };

  explicit ArtCacheWorker(std::filesystem::path cache_dir);
  // Stops once the image in hand is stored.
  ~ArtCacheWorker();
  ArtCacheWorker(const ArtCacheWorker&) = delete;
  ArtCacheWorker& operator=(const ArtCacheWorker&) = delete;

  // Replaces the images still to store with these, stored in this order.
  void fill(std::vector<Job> jobs);
  // Called before loading an image from the cache on another thread: waits while
  // the worker is storing that image, and takes it off the list when the worker
  // has not come to it (the caller then rasterises it itself).
  void claim(const Job& job);
  // Waits until every image on the list is stored or given up.
  void wait_until_idle();

 private:
  void run();

  ArtCache cache_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::optional<Job> current_;
  bool stop_ = false;
  std::thread thread_;  // last: started once the rest is set up
};

}  // namespace murattal
