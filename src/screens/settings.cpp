// The settings screen, state "setting": the theme grid and the transparency bar,
// each saved to "theme" the moment it changes.
#include <cmath>
#include <string>

#include "input/touch.h"
#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"
#include "store/settings.h"

namespace murattal {

namespace {
constexpr float kPreviewScale = 0.25f, kPreviewW = 180, kPreviewH = 320;
constexpr float kGridX = 75, kGridY = 250;
constexpr float kColumnStep = 200, kRowStep = 350, kLastColumn = 350;
constexpr float kCheckDx = 90, kCheckDy = 190, kCheckScale = 0.8f;
constexpr float kPulseScale = 60;  // a touched preview breathes by angle / 60

// The bar as drawn and touched, and the wider bar its value is measured on:
// 550 wide and centred on the canvas, so it starts at 85, five units left of the drawn one.
constexpr Box kBar{90, 1055, 640, 1085};
constexpr float kTrackTop = 1070, kTrackBottom = 1082, kKnobY = 1075;
constexpr float kBarWidth = 550;
constexpr float kMeasureLeft = (kCanvasWidth - kBarWidth) / 2;
constexpr float kLabelY = 980, kLevelY = 1030;

void theme_preview(Ui& ui, int theme, float x, float y) {
  MainApp& m = ui.m;
  const bool is_over = over(ui, {x, y, x + kPreviewW, y + kPreviewH});
  const float scale = is_over ? kPreviewScale + static_cast<float>(m.angle) / kPulseScale : kPreviewScale;
  const float alpha = is_over ? 0.8f : 1.0f;
  ui.draw.image("theme_bcr", theme, x, y, scale, scale, alpha);
  ui.draw.image("header_spr", 0, x, y, scale, scale, alpha);
  if (is_over) ui.draw.changes_within(1);  // it breathes with the pulse
  if (is_over && left_mouse_realased(ui.touch)) {
    m.themevar = theme;
    write_themevar(ui.workdir, theme);
  }
  if (theme == m.themevar) ui.draw.image("check_spr", 0, x + kCheckDx, y + kCheckDy, kCheckScale, kCheckScale);
}

void theme_grid(Ui& ui) {
  float column = 0, row = 0;
  for (int i = 0; i < ui.m.max_themes; ++i) {
    theme_preview(ui, i, kGridX + column, kGridY + row);
    if (column > kLastColumn) {
      row += kRowStep;
      column = 0;
    } else {
      column += kColumnStep;
    }
  }
}

// Follows the finger in every held frame inside the bar; the value is not clamped.
void transparency_bar(Ui& ui) {
  MainApp& m = ui.m;
  const auto alpha = static_cast<float>(m.app_alpha);
  ui.draw.roundrect(kBar.x1, kTrackTop, kBar.x2, kTrackBottom, m.col_audio2);
  ui.draw.roundrect(kBar.x1, kTrackTop, kBar.x1 + kBarWidth * alpha, kTrackBottom, m.col_audio);
  ui.draw.image("slider_knob_spr", 0, kBar.x1 + kBarWidth * alpha, kKnobY);
  if (left_mouse(ui.touch) && over(ui, kBar)) {
    // In double: a tap at x 140 is exactly 0.1, shown as 10 (in float it was 0.10000000149, shown as 11).
    m.app_alpha = (static_cast<double>(ui.touch.x) - kMeasureLeft) / kBarWidth;
    write_app_alpha(ui.workdir, m.app_alpha);
  }
  ui.draw.text(m.titles.alpha_title, kCanvasWidth / 2, kLabelY, HAlign::center, VAlign::middle);
  const auto level = static_cast<long>(std::ceil(m.app_alpha * 100));
  ui.draw.text(std::to_string(level), kCanvasWidth / 2, kLevelY, HAlign::center, VAlign::middle, 1, 1,
               kWhite, 1, FontId::number);
}
}  // namespace

void setting_screen(Ui& ui) {
  fade_in_music(ui);
  draw_overlay(ui);
  draw_header(ui);
  if (back_pressed(ui, kBackX, kBackY)) go_back(ui);
  theme_grid(ui);
  transparency_bar(ui);
}

}  // namespace murattal
