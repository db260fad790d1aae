// The shipped art against the table the renderer reads: every frame of every
// entry has its SVG, drawn at the table's size (a different size would stretch
// it), and rasterises to something visible; no file lies outside the table.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/art.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

const fs::path kImages = test::assets_dir() / "images";

// The number of pixels with any coverage when the file is rasterised at w x h,
// or -1 when it does not load at that size.
int covered_pixels(const fs::path& file, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return -1;
  SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!loaded) return -1;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!s) return -1;
  int covered = -1;
  if (s->w == w && s->h == h) {
    covered = 0;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < w; ++x) covered += (row[x] >> 24) != 0;
    }
  }
  SDL_FreeSurface(s);
  return covered;
}

TEST(ArtFiles, EveryFrameExistsAtItsSizeAndDrawsSomething) {
  const std::regex size_attr(R"re(<svg[^>]*viewBox="0 0 (\d+) (\d+)"[^>]*width="(\d+)" height="(\d+)")re");
  std::set<std::string> names;
  for (const ArtImage& art : kArt) {
    EXPECT_TRUE(names.insert(std::string(art.name)).second) << art.name << " is listed twice";
    EXPECT_GE(art.frames, 1) << art.name;
    EXPECT_TRUE(art.origin_x >= 0 && art.origin_x <= art.width && art.origin_y >= 0 && art.origin_y <= art.height)
        << art.name << ": origin outside the image";
    for (int f = 0; f < art.frames; ++f) {
      const std::string stem = std::string(art.name) + "_" + std::to_string(f);
      const fs::path file = kImages / (stem + ".svg");
      std::smatch m;
      const std::string text = test::slurp(file);
      if (!fs::is_regular_file(file) || !std::regex_search(text, m, size_attr)) {
        ADD_FAILURE() << file << " is missing or has no viewBox, width and height";
        continue;
      }
      const std::string want_w = std::to_string(art.width), want_h = std::to_string(art.height);
      EXPECT_TRUE(m[1] == want_w && m[2] == want_h && m[3] == want_w && m[4] == want_h)
          << stem << " is " << m[3] << " x " << m[4] << ", the table says " << want_w << " x " << want_h;
      EXPECT_GT(covered_pixels(file, art.width, art.height), art.width * art.height / 100) << stem << " draws nothing";
    }
  }
}

TEST(ArtFiles, NoImageFileLiesOutsideTheTable) {
  std::set<std::string> expected;
  for (const ArtImage& art : kArt)
    for (int f = 0; f < art.frames; ++f) expected.insert(std::string(art.name) + "_" + std::to_string(f) + ".svg");
  for (const auto& entry : fs::directory_iterator(kImages))
    EXPECT_TRUE(expected.count(entry.path().filename().string()))
        << entry.path().filename() << " is no frame of any art entry (misnamed, or a frame past the count)";
}

}  // namespace
}  // namespace murattal
