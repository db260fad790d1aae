// Renders a frame's draw list onto an SDL_Renderer: the canvas scaled to fit the
// output and letterboxed, art rasterised from SVG, text through glyph atlases.
// Used by the window and by the offscreen PNG path alike.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/art.h"
#include "platform/draw_list.h"
#include "platform/sdl/art_cache.h"
#include "platform/sdl/canvas_map.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/glyph_atlas.h"

namespace murattal {

class Renderer {
 public:
  // Height in canvas units of the font a text is drawn with at scale 1.
  static constexpr float kBaseTextSize = 36;

  // Art rasterised once is kept in art_cache between runs; empty: not kept.
  Renderer(SDL_Renderer* renderer, std::filesystem::path assets_dir, std::filesystem::path art_cache = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Fits the canvas into an output of this size; new device scales re-rasterise.
  void set_output_size(int width, int height);
  // From now on a worker thread rasterises into the art cache every art image it
  // lacks at the output's scale, the splash and main menu art first, and again
  // after the scale changes: frames then read art instead of rasterising it. A
  // frame that needs an image first waits for the worker if it is on that image,
  // else rasterises it itself. Nothing happens without an art cache folder.
  void fill_art_cache_in_background();
  // Waits until the worker has stored every image (for tests).
  void wait_for_art_cache();
  // How many art images this renderer rasterised on its own thread.
  long rasterised_here() const { return rasterised_here_; }
  const Letterbox& letterbox() const { return box_; }

  // Clears the output to black and clips drawing to the canvas.
  void begin_frame();
  // Draws the items in order. On the software renderer, right after begin_frame, a
  // run of whole-canvas art at the start that stayed the same from the last frame
  // (the theme and its overlay) is copied from one image of the same pixels.
  void draw(const DrawList& list);
  // How many leading items the last draw took from the backdrop.
  std::size_t backdrop_drawn() const { return backdrop_drawn_; }
  void draw_item(const DrawItem& item);

  // Canvas-unit primitives, also used by the message dialog.
  void fill_rect(float x1, float y1, float x2, float y2, Color color, float alpha);
  void outline_rect(float x1, float y1, float x2, float y2, Color color, float alpha);
  void round_rect(float x1, float y1, float x2, float y2, Color color, float alpha, bool outline,
                  float radius);
  // Draws all of texture into the canvas rectangle (x, y, w, h).
  void copy(SDL_Texture* texture, float x, float y, float w, float h, float alpha);

  // Draws the frame where it is kept from frame to frame (the output itself on the
  // software renderer, a texture copied to the output on others): only the region
  // where list differs from the list drawn last is drawn again, or everything when
  // full. overlay draws over a whole redraw (the dialog). Returns the output pixels
  // that changed, empty when none did.
  SDL_Rect draw_frame(const DrawList& list, bool full, const std::function<void()>& overlay = {});
  // The output keeps its pixels between frames, so draw_frame draws onto it directly.
  bool keeps_output() const { return keeps_output_; }
  // The list of the last draw_frame; empty after the textures were dropped.
  const DrawList& drawn() const { return drawn_; }

  // Forgets every texture, for a render device that lost them.
  void drop_textures();

  SDL_Renderer* sdl() const { return renderer_; }
  const FontChoice& fonts() const { return fonts_; }

 private:
  // The glyph atlas for this font at this text scale, made on first use.
  GlyphAtlas& atlas(FontId font, float scale);
  struct Image {
    SDL_Texture* texture = nullptr;  // null when the file is missing or unreadable
    bool opaque = false;             // every pixel has full alpha
    SDL_Surface* pixels = nullptr;   // ARGB8888, kept once the art is drawn faded
  };
  void draw_image(const DrawItem& d);
  void draw_text(const DrawItem& d);
  // Calls glyph(g, x, y, w, h) for each glyph of a text item, in canvas units.
  template <typename F>
  void layout_text(const DrawItem& d, F&& glyph);
  // The output pixels an item may touch; x1 > x2 when it draws nothing.
  struct Bounds {
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
  };
  Bounds bounds(const DrawItem& d);
  void drop_frame();
  // Draws list's items over a cleared output, within area (output pixels) when given.
  void draw_items(const DrawList& list, const Bounds* area);
  // The number of leading items that can be drawn as one backdrop: two or more
  // whole-canvas images, on the software renderer; 0 otherwise.
  std::size_t backdrop_length(const std::vector<DrawItem>& items) const;
  // Draws the leading items from the backdrop, made when needed; returns how many it drew.
  std::size_t draw_backdrop(const std::vector<DrawItem>& items);
  bool make_backdrop(const std::vector<DrawItem>& items, std::size_t n, int w, int h);
  void drop_backdrop();
  Image& image(std::string_view name, int frame, int width, int height);
  // The art file name_frame at this pixel size, from the art cache or rasterised.
  SDL_Surface* load_art(const std::string& key, int width, int height);
  // The pixel size of the art at the output's scale.
  std::pair<int, int> pixel_size(const ArtImage& art) const;
  // Every art image at the output's scale, in the order the worker stores them.
  std::vector<ArtCacheWorker::Job> art_jobs() const;
  // The image with this opacity baked into its alpha, made on first use; null when it cannot be.
  SDL_Texture* faded(std::string_view name, int frame, int width, int height, Uint8 alpha);
  void drop_faded();
  // Copies src of texture to the canvas area from (x, y) spanning (w, h); negative
  // spans mirror the image, as a negative scale does.
  void blit(SDL_Texture* texture, const SDL_Rect* src, float x, float y, float w, float h,
            Color color, float alpha);

  SDL_Renderer* renderer_;
  std::filesystem::path assets_dir_;
  ArtCache art_cache_;
  std::unique_ptr<ArtCacheWorker> art_worker_;
  long rasterised_here_ = 0;
  FontChoice fonts_;
  Letterbox box_;
  std::map<std::pair<int, int>, std::unique_ptr<GlyphAtlas>> atlases_;  // (font, pixel size)
  std::unordered_map<std::string, Image> images_;
  void drop_masks();
  // Rounded-rectangle masks by (width, height, radius x 8, outline width x 8) in
  // pixels and RGBA colour.
  using MaskKey = std::array<std::int64_t, 5>;
  std::map<MaskKey, SDL_Texture*> masks_;
  std::set<std::string> reported_;  // missing files already told about on stderr
  bool keeps_output_ = false;  // the software renderer
  std::map<std::pair<std::string, Uint8>, SDL_Texture*> faded_;  // by image key and opacity
  SDL_Texture* frame_ = nullptr;  // the last frame drawn by draw_frame, unless the output keeps it
  int frame_w_ = 0, frame_h_ = 0;  // output size of the last frame drawn
  bool frame_failed_ = false;     // the renderer has no render targets
  DrawList drawn_;
  bool cleared_ = false;             // nothing drawn since the output (or a region) was cleared
  std::size_t backdrop_drawn_ = 0;  // leading items of the last frame taken from the backdrop
  SDL_Texture* backdrop_ = nullptr;          // the output after begin_frame and backdrop_items_
  std::vector<DrawItem> backdrop_items_;     // what backdrop_ holds
  int backdrop_w_ = 0, backdrop_h_ = 0;      // output size it was made at
  std::vector<DrawItem> backdrop_seen_;      // the leading run of the last frame
};

}  // namespace murattal
