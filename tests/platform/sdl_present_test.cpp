// The window draws a frame only when it changed, and then redraws only the
// changed region: both checked against the dummy video driver and the software
// renderer, with a present counter and pixel comparisons against whole redraws.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/art.h"
#include "platform/recording_ad_sdk.h"
#include "platform/sdl/canvas_map.h"
#include "platform/sdl/art_cache.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl_window_fixture.h"
#include "test_util.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

class PresentTest : public test::SdlWindowTest {
 protected:
  static void window_event(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    SDL_PushEvent(&e);
  }
};

TEST_F(PresentTest, OnlyChangedFramesOrRepaintsArePresented) {
  DrawList menu;
  menu.rect(0, 0, 720, 1280, Color{10, 20, 40});
  menu.text("abc", 100, 100, HAlign::left, VAlign::top);
  DrawList pulse = menu;
  pulse.roundrect(50, 360, 650, 510, kWhite, 1, true);

  struct Step {
    const char* what;
    const DrawList& list;
    Uint8 window_event;  // 0: none
    bool message;
    long presents_after;
  };
  const std::vector<Step> steps{
      {"first frame", menu, 0, false, 1},
      {"same list", menu, 0, false, 1},
      {"same list again", menu, 0, false, 1},
      {"changed list", pulse, 0, false, 2},
      {"unchanged after the change", pulse, 0, false, 2},
      {"exposed", pulse, SDL_WINDOWEVENT_EXPOSED, false, 3},
      {"moved to another display", pulse, SDL_WINDOWEVENT_DISPLAY_CHANGED, false, 4},
      {"resized", pulse, SDL_WINDOWEVENT_SIZE_CHANGED, false, 5},
      {"focus only", pulse, SDL_WINDOWEVENT_FOCUS_GAINED, false, 5},
      {"message shown", pulse, 0, true, 6},
      {"message unchanged", pulse, 0, false, 6},
      {"list changes under the message", menu, 0, false, 7},
  };
  for (const Step& s : steps) {
    if (s.window_event) window_event(s.window_event);
    if (s.message) p_->show_message("App is restarting ...");
    ASSERT_TRUE(p_->begin_frame());
    p_->present(s.list);
    EXPECT_EQ(p_->presents(), s.presents_after) << s.what;
  }
}

// The window's own pixels, as last sent to the screen.
std::vector<Uint32> window_pixels(SDL_Window* window) {
  std::vector<Uint32> px;
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->format->BytesPerPixel != 4) return px;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) px.push_back(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x]);
  return px;
}

TEST_F(PresentTest, AChangedRegionDrawnIntoTheWindowMatchesAWholeRedraw) {
  SDL_RendererInfo info{};
  ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(p_->window()), &info), 0);
  EXPECT_STREQ(info.name, "software") << "draws into the window's pixels, which it keeps";
  // No opaque background: what was there before must be cleared, not blended over.
  DrawList menu;
  menu.rect(0, 0, 720, 300, Color{10, 20, 40});
  menu.text("abc", 100, 100, HAlign::left, VAlign::top);
  DrawList pulse = menu;
  pulse.roundrect(50, 360, 650, 510, kWhite, 0.5f, true);
  DrawList moved = menu;
  moved.roundrect(60, 380, 640, 500, kWhite, 0.7f, false);

  struct Step {
    const DrawList& list;
    int resize_to;  // window height, 0: unchanged
  };
  for (const Step& step : {Step{menu, 0}, Step{pulse, 0}, Step{moved, 0}, Step{pulse, 480}, Step{menu, 0}}) {
    if (step.resize_to) SDL_SetWindowSize(p_->window(), step.resize_to * 9 / 16, step.resize_to);
    ASSERT_TRUE(p_->begin_frame());
    p_->present(step.list);
    const std::vector<Uint32> drawn = window_pixels(p_->window());
    window_event(SDL_WINDOWEVENT_EXPOSED);  // a whole redraw of the same list
    ASSERT_TRUE(p_->begin_frame());
    p_->present(step.list);
    const std::vector<Uint32> whole = window_pixels(p_->window());
    ASSERT_EQ(drawn.size(), whole.size());
    int differ = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differ += drawn[i] != whole[i];
    EXPECT_EQ(differ, 0) << step.list.items().size() << " items, window height " << step.resize_to;
  }
}

// The software renderer on a surface, the frame read back from it.
class Canvas {
 public:
  explicit Canvas(const fs::path& assets, Uint32 format = SDL_PIXELFORMAT_ARGB8888, int w = 360, int h = 640,
                  const fs::path& art_cache = {})
      : w_(w), h_(h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    renderer_ = std::make_unique<Renderer>(sdl_, assets, art_cache);
    renderer_->set_output_size(w, h);
  }
  ~Canvas() {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  std::vector<Uint32> draw(const DrawList& list, bool full) {
    renderer_->draw_frame(list, full);
    SDL_RenderFlush(sdl_);
    std::vector<Uint32> px(static_cast<std::size_t>(w_) * h_);
    const SDL_Rect area{0, 0, w_, h_};
    SDL_RenderReadPixels(sdl_, &area, SDL_PIXELFORMAT_ARGB8888, px.data(), w_ * 4);
    for (Uint32& p : px) p &= 0xFFFFFF;  // the colour: outputs without alpha read it back as they like
    return px;
  }
  Renderer& renderer() { return *renderer_; }
  // A new output size, within the surface drawn on.
  void resize(int w, int h) {
    w_ = w;
    h_ = h;
    renderer_->set_output_size(w, h);
  }

 private:
  int w_, h_;
  SdlLibraries libs_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

// An art folder in dir whose back_spr frame 0 is a 100 x 100 image of shape.
void put_back_art(const fs::path& dir, const std::string& shape) {
  fs::create_directories(dir / "images");
  std::ofstream(dir / "images" / "back_spr_0.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)" << shape
      << "</svg>";
}

TEST(RegionRedrawTest, ChangedRegionsMatchAWholeRedraw) {
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  put_back_art(dir, R"(<circle cx="50" cy="50" r="45" fill="#ffcc00"/>)");

  auto base = [] {
    DrawList d;
    d.rect(0, 0, 720, 1280, Color{10, 20, 40});
    d.roundrect(50, 900, 650, 1000, kBlack, 0.5f);
    return d;
  };
  std::vector<DrawList> frames;
  DrawList d = base();
  d.image("back_spr", 0, 200, 300);
  d.text("abc", 100, 100, HAlign::left, VAlign::top);
  frames.push_back(d);
  d = base();  // the image moves and grows
  d.image("back_spr", 0, 230, 320, 1.3f, 1.3f);
  d.text("abc", 100, 100, HAlign::left, VAlign::top);
  frames.push_back(d);
  d = base();  // the text changes, the image goes back
  d.image("back_spr", 0, 200, 300);
  d.text("abd xyz", 100, 100, HAlign::left, VAlign::top, 1.5f, 1.5f, kRed);
  frames.push_back(d);
  d = DrawList{};  // the bottom box disappears, the list gets shorter
  d.rect(0, 0, 720, 1280, Color{10, 20, 40});
  d.image("back_spr", 0, 200, 300);
  frames.push_back(d);
  d.roundrect(300, 600, 400, 700, kWhite, 1, true);  // an item is added on top
  d.image("back_spr", 0, 350, 650, -1, 1, 0.5f);
  frames.push_back(d);
  frames.push_back(d);  // nothing changed

  Canvas incremental(dir), whole(dir);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const std::vector<Uint32> got = incremental.draw(frames[k], false);
    const std::vector<Uint32> want = whole.draw(frames[k], true);
    int differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
    EXPECT_EQ(differ, 0) << "frame " << k;
  }
}

TEST(RegionRedrawTest, ArtFadingFrameByFrameTakesEachOpacity) {
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  put_back_art(dir, R"(<rect width="100" height="100" fill="#ffffff"/>)");
  Canvas canvas(dir);
  // More opacities than faded copies are kept, then back through the first ones.
  for (int step : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 3, 1, 16}) {
    const float alpha = static_cast<float>(step) / 16;
    DrawList d;
    d.rect(0, 0, 720, 1280, kBlack);
    d.image("back_spr", 0, 360, 640, 1, 1, alpha);
    const std::vector<Uint32> px = canvas.draw(d, false);
    const int grey = static_cast<int>(px[320 * 360 + 180] & 0xFF);
    EXPECT_NEAR(grey, 255 * alpha, 2) << "opacity " << alpha;
    EXPECT_EQ(px[320 * 360 + 100] & 0xFFFFFF, 0u) << "outside the art, opacity " << alpha;
  }
}

int count_differences(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  if (a.size() != b.size()) return -1;
  int differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  return differ;
}

// The theme and its overlay, drawn once as a backdrop from the second frame on,
// give the pixels of drawing them item by item: in either output format, in
// letterboxed outputs, in region redraws, and never a stale backdrop.
TEST(BackdropTest, TheBackdropGivesThePixelsOfItsItemsDrawnOneByOne) {
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  fs::create_directories(dir / "images");
  // A theme with soft, partly transparent art over a gradient, and an opaque overlay.
  std::ofstream(dir / "images" / "theme_bcr_0.svg")
      << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="720" height="1280" viewBox="0 0 720 1280">)svg"
      << R"svg(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#3060c0"/>)svg"
      << R"svg(<stop offset="1" stop-color="#c06030" stop-opacity="0.6"/></linearGradient></defs>)svg"
      << R"svg(<rect width="720" height="1280" fill="url(#g)"/><circle cx="360" cy="500" r="200" fill="#ffffff" )svg"
      << R"svg(fill-opacity="0.5"/></svg>)svg";
  std::ofstream(dir / "images" / "background_spr_0.svg")
      << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="720" height="1280" viewBox="0 0 720 1280">)svg"
      << R"svg(<defs><linearGradient id="o" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#102040"/>)svg"
      << R"svg(<stop offset="1" stop-color="#000000"/></linearGradient></defs><rect width="720" height="1280" fill="url(#o)"/></svg>)svg";
  std::ofstream(dir / "images" / "back_spr_0.svg")
      << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)svg"
      << R"svg(<circle cx="50" cy="50" r="45" fill="#ffcc00" fill-opacity="0.8"/></svg>)svg";
  auto frame = [](float overlay_alpha, float icon_x) {
    DrawList d;
    d.image("theme_bcr", 0, 0, 0);
    d.image("background_spr", 0, 0, 0, 1, 1, overlay_alpha);
    d.image("back_spr", 0, icon_x, 300);
    d.text("abc", 100, 100, HAlign::left, VAlign::top);
    d.roundrect(50, 900, 650, 1000, kWhite, 0.3f);
    return d;
  };
  struct Output {
    Uint32 format;
    int w, h;
  };
  for (const Output& out : {Output{SDL_PIXELFORMAT_ARGB8888, 360, 640}, Output{SDL_PIXELFORMAT_RGB888, 360, 640},
                            Output{SDL_PIXELFORMAT_RGB888, 401, 640}, Output{SDL_PIXELFORMAT_ARGB8888, 360, 700}}) {
    const std::string what = std::string(SDL_GetPixelFormatName(out.format)) + " " + std::to_string(out.w) + "x" +
                             std::to_string(out.h);
    // Each frame: the list, a whole redraw or not, and whether the backdrop draws its first two items.
    struct Step {
      DrawList list;
      bool full;
      std::size_t backdrop;
    };
    const std::vector<Step> steps{
        {frame(0.5f, 200), true, 0},   // first seen: item by item
        {frame(0.5f, 200), true, 2},   // seen twice: the backdrop is made
        {frame(0.5f, 240), false, 2},  // the icon moves: a region redrawn over the backdrop
        {frame(0.6f, 240), true, 0},   // the overlay's opacity changes: not the old backdrop
        {frame(0.6f, 240), true, 2},
    };
    Canvas backdrop(dir, out.format, out.w, out.h);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const std::vector<Uint32> got = backdrop.draw(steps[k].list, steps[k].full);
      EXPECT_EQ(backdrop.renderer().backdrop_drawn(), steps[k].backdrop) << what << ", frame " << k;
      Canvas one_by_one(dir, out.format, out.w, out.h);
      const std::vector<Uint32> want = one_by_one.draw(steps[k].list, true);
      ASSERT_EQ(one_by_one.renderer().backdrop_drawn(), 0u);
      EXPECT_EQ(count_differences(got, want), 0) << what << ", frame " << k;
      EXPECT_NE(want[static_cast<std::size_t>(out.h / 2) * out.w + out.w / 2], 0u) << "the art was drawn";
    }
  }
}

TEST(ArtCacheTest, RasterisesOnceAndSurvivesDamagedCacheFiles) {
  SdlLibraries libs;
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  const fs::path svg = dir / "art.svg";
  std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">)"
                     << R"(<rect x="0" y="0" width="20" height="30" fill="#ff0000"/></svg>)";
  ArtCache cache(dir / "cache");
  auto pixels = [](SDL_Surface* s) {
    std::vector<Uint32> v;
    for (int y = 0; s && y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) v.push_back(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x]);
    SDL_FreeSurface(s);
    return v;
  };
  const std::vector<Uint32> first = pixels(cache.load(svg, 40, 30));
  ASSERT_EQ(first.size(), 40u * 30u);
  EXPECT_EQ(first[0], 0xFFFF0000u);
  EXPECT_EQ(first[39] >> 24, 0u);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "cache")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(pixels(cache.load(svg, 40, 30)), first) << "read back from the cache";

  const std::vector<std::string> damage{"", "MURART1\n", std::string(5000, '\x7f'),
                                        "MURART1\n\x28\0\0\0\x1e\0\0\0short"};
  for (const std::string& bad : damage) {
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << bad;
    EXPECT_EQ(pixels(cache.load(svg, 40, 30)), first) << "damaged cache file of " << bad.size() << " bytes";
    EXPECT_EQ(fs::file_size(files[0]), 16u + 40u * 30u * 4u) << "rewritten";
  }
  std::ofstream(svg, std::ios::app) << "<!-- edited -->";
  EXPECT_EQ(pixels(cache.load(svg, 40, 30)), first);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "cache"), fs::directory_iterator{}), 2) << "new content, new key";
  // A size off the art's shape, which the rasteriser keeps: still exactly the size asked.
  for (const auto& [w, h] : {std::pair{41, 30}, std::pair{40, 29}, std::pair{43, 31}}) {
    SDL_Surface* odd = cache.load(svg, w, h);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->w, w);
    EXPECT_EQ(odd->h, h);
    EXPECT_EQ(static_cast<const Uint32*>(odd->pixels)[0], 0xFFFF0000u) << w << "x" << h;
    SDL_FreeSurface(odd);
    SDL_Surface* again = cache.load(svg, w, h);  // read back from the cache
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->w * 1000 + again->h, w * 1000 + h);
    SDL_FreeSurface(again);
  }
  EXPECT_EQ(cache.load(dir / "missing.svg", 40, 30), nullptr);
  EXPECT_EQ(cache.load(dir, 40, 30), nullptr) << "a folder is no art file";
  ArtCache nowhere;
  EXPECT_EQ(pixels(nowhere.load(svg, 40, 30)), first) << "no cache folder: rasterised each time";
}

// Every art image and frame of the app, laid out over the canvas.
DrawList every_art_image() {
  DrawList d;
  float y = 0;
  for (const ArtImage& art : kArt)
    for (int frame = 0; frame < art.frames; ++frame) {
      d.image(std::string(art.name), frame, static_cast<float>(art.origin_x), y + static_cast<float>(art.origin_y),
              1, 1, 0.9f);
      y = std::fmod(y + 37.0f, 1000.0f);
    }
  return d;
}

// With an empty art cache the worker stores every image at the output's scale,
// and again after a resize; frames drawn then rasterise nothing and show the
// pixels of art rasterised in the frame.
TEST(ArtCacheWorkerTest, FillsAnEmptyCacheSoThatFramesRasteriseNothing) {
  const fs::path assets = test::assets_dir();
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  const fs::path cache = dir / "cache";
  const DrawList all = every_art_image();
  Canvas canvas(assets, SDL_PIXELFORMAT_ARGB8888, 540, 960, cache);
  canvas.renderer().fill_art_cache_in_background();
  for (const auto& [w, h] : {std::pair{360, 640}, std::pair{540, 960}, std::pair{300, 640}}) {
    const std::string what = std::to_string(w) + "x" + std::to_string(h);
    canvas.resize(w, h);
    canvas.renderer().wait_for_art_cache();
    const long before = canvas.renderer().rasterised_here();
    const std::vector<Uint32> got = canvas.draw(all, true);
    EXPECT_EQ(canvas.renderer().rasterised_here(), before) << what << ": every image came from the cache";
    Canvas reference(assets, SDL_PIXELFORMAT_ARGB8888, w, h);  // no cache: rasterised in the frame
    EXPECT_EQ(count_differences(got, reference.draw(all, true)), 0) << what;
    EXPECT_GT(reference.renderer().rasterised_here(), 50) << what;
    // The files themselves, at each image's pixel size.
    ArtCache files(cache);
    const float scale = fit_canvas(w, h).scale;
    for (const ArtImage& art : kArt)
      for (int frame = 0; frame < art.frames; ++frame) {
        const int pw = std::max(1, static_cast<int>(std::lround(static_cast<float>(art.width) * scale)));
        const int ph = std::max(1, static_cast<int>(std::lround(static_cast<float>(art.height) * scale)));
        bool rasterised = true;
        SDL_Surface* s = files.load(assets / "images" / (std::string(art.name) + "_" + std::to_string(frame) + ".svg"),
                                    pw, ph, &rasterised);
        ASSERT_NE(s, nullptr) << art.name;
        EXPECT_FALSE(rasterised) << what << ": " << art.name << " " << frame << " is in the cache";
        EXPECT_EQ(s->w * 100000 + s->h, pw * 100000 + ph) << art.name;
        SDL_FreeSurface(s);
      }
  }
}

// Frames drawn while the worker is still at work take each image once, either
// waiting for the worker or rasterising it themselves; a cache that cannot be
// written leaves the frames to rasterise; a renderer closed at once stops its worker.
TEST(ArtCacheWorkerTest, FramesDrawnMeanwhileOrWithoutAUsableCacheShowEveryImage) {
  const fs::path assets = test::assets_dir();
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  std::ofstream(dir / "not_a_folder") << "x";
  const DrawList all = every_art_image();
  Canvas reference(assets);
  const std::vector<Uint32> want = reference.draw(all, true);
  const long rasterisations = reference.renderer().rasterised_here();
  int images = 0;
  for (const ArtImage& art : kArt) images += art.frames;

  struct Case {
    const char* what;
    fs::path cache;
    bool unusable;
  };
  for (const Case& k : {Case{"while the worker fills the cache", dir / "cache", false},
                        Case{"with a cache that cannot be written", dir / "not_a_folder" / "cache", true}}) {
    Canvas canvas(assets, SDL_PIXELFORMAT_ARGB8888, 360, 640, k.cache);
    canvas.renderer().fill_art_cache_in_background();
    EXPECT_EQ(count_differences(canvas.draw(all, true), want), 0) << k.what;
    canvas.renderer().wait_for_art_cache();
    if (k.unusable) {
      EXPECT_EQ(canvas.renderer().rasterised_here(), rasterisations) << k.what;
    } else {
      EXPECT_LE(canvas.renderer().rasterised_here(), images) << k.what << ": no image rasterised twice";
    }
  }
  {
    Canvas closed_at_once(assets, SDL_PIXELFORMAT_ARGB8888, 360, 640, dir / "other_cache");
    closed_at_once.renderer().fill_art_cache_in_background();
  }
}

}  // namespace
}  // namespace murattal
