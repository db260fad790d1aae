// Process-wide start and stop of SDL_ttf, SDL_image, fontconfig and SDL itself,
// counted so that a window and offscreen renders can live side by side and the
// last one out frees everything (LeakSanitizer sees no library caches left).
#pragma once

namespace murattal {

class SdlLibraries {
 public:
  SdlLibraries();
  ~SdlLibraries();
  SdlLibraries(const SdlLibraries&) = delete;
  SdlLibraries& operator=(const SdlLibraries&) = delete;

  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace murattal
