// The about screen, state "about": the application's name, the credit and
// contact lines, and a button that opens the maker's page in the browser.
#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"

namespace murattal {

namespace {
constexpr float kCentreX = kCanvasWidth / 2;
constexpr float kNameY = 400, kCreditY = 460, kContactY = 520;
constexpr Box kLink{150, 600, 576, 720};
}  // namespace

void about_screen(Ui& ui) {
  MainApp& m = ui.m;
  fade_in_music(ui);
  draw_overlay(ui);
  draw_header(ui);
  if (back_pressed(ui, kBackX, kBackY)) go_back(ui);
  // Shaped texts are in visual order, so the name drawn before "application"
  // reads, right to left, "application <name>".
  ui.draw.text(m.titles.appTitle + m.titles.about_app, kCentreX, kNameY, HAlign::center, VAlign::middle);
  ui.draw.text(m.titles.about_text, kCentreX, kCreditY, HAlign::center, VAlign::middle);
  ui.draw.text(m.titles.about_about, kCentreX, kContactY, HAlign::center, VAlign::middle);
  ui.draw.image("link_spr", 0, kLink.x1, kLink.y1, 1, 1, over(ui, kLink) ? 0.8f : 1.0f);
  if (tapped(ui, kLink)) ui.platform.open_url(m.url_fb_page);
}

}  // namespace murattal
