// Message dialog layout, shaped text rendering and the OK control.

#include "platform/sdl/message_dialog.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "text/utf8.h"

namespace murattal {

namespace {

constexpr float kTextSize = 36;  // canvas units
constexpr float kPanelLeft = 60, kPanelRight = 660;
constexpr float kWrapWidth = 520;
constexpr float kOkWidth = 210, kOkHeight = 80;
const char* const kOkLabel = "حسنا";  // "OK"
constexpr Color kPanel{28, 44, 62};
constexpr Color kPanelEdge{201, 220, 244};
constexpr Color kOkFill{73, 94, 117};
constexpr Color kOkHover{110, 140, 172};

bool has_arabic(const std::string& text) {
  for (char32_t c : utf8_decode(text))
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF))
      return true;
  return false;
}

bool inside(const SDL_FRect& r, CanvasPoint p) {
  return p.x > r.x && p.x < r.x + r.w && p.y > r.y && p.y < r.y + r.h;
}

}  // namespace

MessageDialog::~MessageDialog() { drop_textures(); }

void MessageDialog::push(std::string text) { queue_->show(text); }

void MessageDialog::release(CanvasPoint at) {
  if (!shown() || !inside(ok_, at)) return;
  queue_->dismiss();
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
  font_pixels_ = 0;
}

TTF_Font* MessageDialog::font_for(Renderer& renderer, bool arabic, int pixels) {
  if (pixels != font_pixels_) {
    if (arabic_font_) TTF_CloseFont(arabic_font_);
    if (latin_font_) TTF_CloseFont(latin_font_);
    arabic_font_ = latin_font_ = nullptr;
    font_pixels_ = pixels;
  }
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

SDL_Texture* MessageDialog::render_text(Renderer& renderer, const std::string& text, float size, int wrap,
                                        int& w, int& h) {
  const float scale = renderer.letterbox().scale;
  TTF_Font* font = font_for(renderer, has_arabic(text), std::max(6, static_cast<int>(std::lround(size * scale))));
  if (!font) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer.sdl(), s);
  w = s->w;
  h = s->h;
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

void MessageDialog::draw(Renderer& renderer) {
  if (!shown()) return;
  const float scale = renderer.letterbox().scale;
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

  const float text_w = static_cast<float>(text_w_) / scale, text_h = static_cast<float>(text_h_) / scale;
  const float panel_h = 50 + text_h + 40 + kOkHeight + 40;
  const float panel_top = (kCanvasHeight - panel_h) / 2;
  ok_ = SDL_FRect{(kCanvasWidth - kOkWidth) / 2, panel_top + panel_h - 40 - kOkHeight, kOkWidth, kOkHeight};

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
