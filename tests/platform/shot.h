// A rendered frame read back from its PNG, for the tests of what the real
// renderer draws: pixels, and the box of the bright ink.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace murattal {

struct Rgb {
  int r, g, b;
};

// A rendered frame read back from its PNG.
class Shot {
 public:
  explicit Shot(const std::filesystem::path& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded) surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
  }
  ~Shot() { SDL_FreeSurface(surface_); }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;

  bool ok() const { return surface_ && surface_->w == 720 && surface_->h == 1280; }
  Rgb at(int x, int y) const {
    Uint32 p = static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
  }
  // Bounding box of the pixels brighter than half on any channel: {x0, y0, x1, y1}, x1 and y1 inclusive.
  std::array<int, 4> ink() const {
    std::array<int, 4> box{720, 1280, -1, -1};
    for (int y = 0; y < 1280; ++y)
      for (int x = 0; x < 720; ++x) {
        Rgb c = at(x, y);
        if (std::max({c.r, c.g, c.b}) > 128) {
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x);
          box[3] = std::max(box[3], y);
        }
      }
    return box;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

}  // namespace murattal
