// Message dialog layout, shaped text rendering and the OK control.

#include "platform/sdl/message_dialog.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "text/utf8.h"

namespace murattal {

namespace {

// The text wraps at 520 units inside a panel 600 wide, which leaves 40 on each side. All sizes
// here are multiplied by the letterbox scale before text is rendered: at scale 1.5 the wrap width
// is 780 output pixels and the font size 54.
constexpr float kTextSize = 36;  // canvas units
constexpr float kPanelLeft = 60, kPanelRight = 660;
constexpr float kWrapWidth = 520;
constexpr float kOkWidth = 210, kOkHeight = 80;
const char* const kOkLabel = "حسنا";  // "OK"
constexpr Color kPanel{28, 44, 62};
constexpr Color kPanelEdge{201, 220, 244};
constexpr Color kOkFill{73, 94, 117};
constexpr Color kOkHover{110, 140, 172};

// One character from the Arabic blocks or their presentation forms decides for the whole line, so
// a mixed line also counts as Arabic.
bool has_arabic(const std::string& text) {
  for (char32_t c : utf8_decode(text))
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF))
      return true;
  return false;
}

// A file's name wider than the panel breaks after one of its slashes, never
// inside a folder's name; a part that still does not fit is left to SDL_ttf.
std::vector<std::string> break_after_slashes(TTF_Font* font, std::string rest, int wrap) {
  std::vector<std::string> parts;
  // A failed measurement counts as 0, which reads as fitting and so ends the loop below.
  const auto width = [font](const std::string& t) {
    int w = 0;
    return TTF_SizeUTF8(font, t.c_str(), &w, nullptr) == 0 ? w : 0;
  };
  // A wrap of 0 means no limit and keeps the text in one part.
  while (wrap > 0 && width(rest) > wrap) {
    std::size_t cut = 0;
    // Keeps the last slash whose prefix still fits. With room for five equally wide characters,
    // "a/bb/ccc" is cut at 5, after "a/bb/", and "ccc" remains. A slash at the very end is passed
    // over, as cutting there would leave an empty part.
    for (std::size_t at = rest.find('/'); at != std::string::npos && at + 1 < rest.size() &&
                                           width(rest.substr(0, at + 1)) <= wrap;
         at = rest.find('/', at + 1))
      cut = at + 1;
    // Without a cut the rest would never get shorter and the loop would not end.
    if (cut == 0) break;
    parts.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
  parts.push_back(std::move(rest));
  return parts;
}

// The edges themselves are outside, and so is the pointer's starting place at (-1, -1).
bool inside(const SDL_FRect& r, CanvasPoint p) {
  return p.x > r.x && p.x < r.x + r.w && p.y > r.y && p.y < r.y + r.h;
}

}  // namespace

MessageDialog::~MessageDialog() { drop_textures(); }

void MessageDialog::push(std::string text) { queue_->show(text); }

// Tested against the box the last draw stored, so a release counts only where OK was really on
// screen.
void MessageDialog::release(CanvasPoint at) {
  if (!shown() || !inside(ok_, at)) return;
  queue_->dismiss();
  // The next message needs its own texture; the OK label is the same for all messages and stays.
  if (text_texture_) SDL_DestroyTexture(text_texture_);
  text_texture_ = nullptr;
  cached_text_.clear();
}

void MessageDialog::drop_textures() {
  if (text_texture_) SDL_DestroyTexture(text_texture_);
  if (ok_texture_) SDL_DestroyTexture(ok_texture_);
  text_texture_ = ok_texture_ = nullptr;
  cached_text_.clear();
  if (arabic_font_) TTF_CloseFont(arabic_font_);
  if (latin_font_) TTF_CloseFont(latin_font_);
  arabic_font_ = latin_font_ = nullptr;
  // No request asks for fewer than 6 pixels, so 0 makes the next font_for start afresh.
  font_pixels_ = 0;
}

// Both fonts are kept at one shared size and opened on first use. The dialog owns the result; it
// is null when there is no font file or it does not open, and render_text then skips the line.
TTF_Font* MessageDialog::font_for(Renderer& renderer, bool arabic, int pixels) {
  if (pixels != font_pixels_) {
    if (arabic_font_) TTF_CloseFont(arabic_font_);
    if (latin_font_) TTF_CloseFont(latin_font_);
    arabic_font_ = latin_font_ = nullptr;
    font_pixels_ = pixels;
  }
  // A reference to the member, so that the font opened below stays cached.
  TTF_Font*& font = arabic ? arabic_font_ : latin_font_;
  if (!font) {
    const FontFile& file = arabic ? renderer.fonts().arabic : renderer.fonts().latin;
    if (file.path.empty()) return nullptr;
    font = TTF_OpenFontIndex(file.path.c_str(), pixels, file.index);
    if (!font) return nullptr;
    // HarfBuzz joins the letters and lays them out from right to left; each
    // wrapped line is shaped on its own.
    TTF_SetFontDirection(font, arabic ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, arabic ? "Arab" : "Latn");
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
  }
  return font;
}

// Each line in the font its letters need: the Arabic one for a line with Arabic
// in it, the Latin one for the others (a file's name), so that no letter comes
// out as a box; the lines, each wrapped and centred, are stacked.
SDL_Texture* MessageDialog::render_text(Renderer& renderer, const std::string& text, float size, int wrap,
                                        int& w, int& h) {
  // Rendered at output size rather than scaled up afterwards, which would blur the letters: 36
  // units at scale 1.25 make a 45 pixel font.
  const int pixels = std::max(6, static_cast<int>(std::lround(size * renderer.letterbox().scale)));
  std::vector<SDL_Surface*> lines;
  int width = 0, height = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Without a further newline the end is the text's size, and stepping past it ends the loop. An
    // empty line gets no font and so adds no height.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const bool arabic = has_arabic(line);
    TTF_Font* font = line.empty() ? nullptr : font_for(renderer, arabic, pixels);
    if (!font) continue;
    for (const std::string& part : arabic ? std::vector<std::string>{line} : break_after_slashes(font, line, wrap)) {
      SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, part.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
      if (!s) continue;
      lines.push_back(s);
      width = std::max(width, s->w);
      height += s->h;
    }
  }
  SDL_Surface* all = lines.empty() ? nullptr : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  int y = 0;
  for (SDL_Surface* s : lines) {
    if (all) {
      SDL_Rect to{(width - s->w) / 2, y, s->w, s->h};
      // Copies colour and alpha as they are. Blending onto the empty, transparent surface would
      // darken the soft edges of the letters.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(s, nullptr, all, &to);
    }
    y += s->h;
    // Each line is freed here even when the joined surface could not be made.
    SDL_FreeSurface(s);
  }
  if (!all) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer.sdl(), all);
  w = all->w;
  h = all->h;
  SDL_FreeSurface(all);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

void MessageDialog::draw(Renderer& renderer) {
  if (!shown()) return;
  const float scale = renderer.letterbox().scale;
  // Textures and fonts are sized for one scale. The stored scale starts at 0, so the first draw
  // passes here too.
  if (std::abs(scale - scale_) > 1e-4f) {
    drop_textures();
    scale_ = scale;
  }
  if (!text_texture_ || cached_text_ != text()) {
    if (text_texture_) SDL_DestroyTexture(text_texture_);
    text_texture_ = render_text(renderer, text(), kTextSize, static_cast<int>(kWrapWidth * scale), text_w_, text_h_);
    cached_text_ = text();
  }
  if (!ok_texture_) ok_texture_ = render_text(renderer, kOkLabel, kTextSize, 0, ok_w_, ok_h_);

  // The textures are measured in output pixels, while the layout below is in canvas units.
  const float text_w = static_cast<float>(text_w_) / scale, text_h = static_cast<float>(text_h_) / scale;
  // From the top: 50 of margin, the text, a gap of 40, the OK control and 40 below it. A text 100
  // high gives 50 + 100 + 40 + 80 + 40 = 310.
  const float panel_h = 50 + text_h + 40 + kOkHeight + 40;
  const float panel_top = (kCanvasHeight - panel_h) / 2;
  // Stored before drawing because both the highlight below and the next release test against it.
  ok_ = SDL_FRect{(kCanvasWidth - kOkWidth) / 2, panel_top + panel_h - 40 - kOkHeight, kOkWidth, kOkHeight};

  // Later calls cover earlier ones, so the order is dimming, panel, edge, text, control, label.
  renderer.fill_rect(0, 0, kCanvasWidth, kCanvasHeight, kBlack, 0.55f);
  renderer.round_rect(kPanelLeft, panel_top, kPanelRight, panel_top + panel_h, kPanel, 0.97f, false, 24);
  renderer.round_rect(kPanelLeft, panel_top, kPanelRight, panel_top + panel_h, kPanelEdge, 0.8f, true, 24);
  if (text_texture_) renderer.copy(text_texture_, (kCanvasWidth - text_w) / 2, panel_top + 50, text_w, text_h, 1);
  renderer.round_rect(ok_.x, ok_.y, ok_.x + ok_.w, ok_.y + ok_.h, inside(ok_, pointer_) ? kOkHover : kOkFill, 1,
                      false, 20);
  if (ok_texture_) {
    const float w = static_cast<float>(ok_w_) / scale, h = static_cast<float>(ok_h_) / scale;
    renderer.copy(ok_texture_, ok_.x + (ok_.w - w) / 2, ok_.y + (ok_.h - h) / 2, w, h, 1);
  }
}

}  // namespace murattal
