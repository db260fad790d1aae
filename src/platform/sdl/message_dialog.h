// The non-blocking message dialog drawn over the app: a dimmed screen, a panel
// with the text and an OK control. Its texts are not shaped by the system, so it
// shapes them itself (HarfBuzz through SDL_ttf, right to left for Arabic).
#pragma once

#include <SDL.h>

#include <string>

#include "platform/input_state.h"
#include "platform/sdl/canvas_map.h"
#include "platform/sdl/renderer.h"

struct _TTF_Font;

namespace murattal {

class MessageDialog {
 public:
  // Shows the messages of its own queue, or of the queue given (the platform's).
  MessageDialog() = default;
  explicit MessageDialog(MessageQueue& queue) : queue_(&queue) {}
  ~MessageDialog();
  MessageDialog(const MessageDialog&) = delete;
  MessageDialog& operator=(const MessageDialog&) = delete;

  void push(std::string text);  // shown after the ones already waiting
  bool shown() const { return queue_->open(); }
  const std::string& text() const { return *queue_->on_screen(); }

  // The pointer, in canvas units, for the OK control's highlight.
  void hover(CanvasPoint at) { pointer_ = at; }
  // A release of the primary touch: on OK it closes the message shown, as the
  // user's OK of the headless mode does.
  void release(CanvasPoint at);

  // Draws the message shown, if any, on top of what renderer drew.
  void draw(Renderer& renderer);
  // The OK control as last drawn, in canvas units.
  SDL_FRect ok_box() const { return ok_; }

  // Forgets textures and fonts, after a device reset or a new device scale.
  void drop_textures();

 private:
  SDL_Texture* render_text(Renderer& renderer, const std::string& text, float size, int wrap, int& w, int& h);
  _TTF_Font* font_for(Renderer& renderer, bool arabic, int pixels);

  MessageQueue own_;
  MessageQueue* queue_ = &own_;
  CanvasPoint pointer_{-1, -1};
  SDL_FRect ok_{255, 720, 210, 80};
  float scale_ = 0;  // the device scale the cached textures were made at
  _TTF_Font* arabic_font_ = nullptr;
  _TTF_Font* latin_font_ = nullptr;
  int font_pixels_ = 0;
  std::string cached_text_;
  SDL_Texture* text_texture_ = nullptr;
  int text_w_ = 0, text_h_ = 0;
  SDL_Texture* ok_texture_ = nullptr;
  int ok_w_ = 0, ok_h_ = 0;
};

}  // namespace murattal
