// The interface overlay and the header band with its two lines, shared by the
// screens.
#include "app/app.h"
#include "screens/screens.h"

namespace murattal {

namespace {
constexpr float kHeaderX = 500;
constexpr float kAppTitleY = 50;
constexpr double kFadeStep = 0.02;
}  // namespace

void draw_overlay(App& app, const MainApp& m, float extra_alpha) {
  app.draw().image("background_spr", 0, 0, 0, 1, 1, static_cast<float>(m.app_alpha) + extra_alpha);
}

void draw_header(App& app, const MainApp& m, const std::string& title, float title_y,
                 float title_scale) {
  DrawList& d = app.draw();
  d.image("header_spr", 0, 0, 0);
  d.text(m.titles.appTitle, kHeaderX, kAppTitleY, HAlign::right, VAlign::middle);
  if (!title.empty())
    d.text(title, kHeaderX, title_y, HAlign::right, VAlign::middle, title_scale, title_scale);
}

void fade_in_music(MainApp& m) {
  if (m.alpha_music < 1) m.alpha_music += kFadeStep;
}

}  // namespace murattal
