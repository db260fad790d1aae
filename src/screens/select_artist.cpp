// The group selection screen, state "select_artist": an entry for all groups,
// then one per group; a tap selects and saves at once without leaving.
#include "screens/controls.h"
#include "screens/screens.h"
#include "store/settings.h"

namespace murattal {

namespace {
constexpr double kFirstTop = 186, kPitch = 110;
constexpr float kEntryHeight = 105;
constexpr float kIconX = 600, kLabelX = 550, kLabelDy = 54;
constexpr double kLowestTapOffset = -30;  // an entry scrolled further up ignores taps
constexpr float kBackX = 67, kBackY = 110;

// Entry k (0: all groups) with the group value it selects.
void group_entry(Ui& ui, int k, int value, const std::string& label) {
  MainApp& m = ui.m;
  const double offset = m.slide._y_slide + kPitch * k;
  const auto top = static_cast<float>(kFirstTop + offset);
  if (list_tapped(ui, {0, top, kCanvasWidth, top + kEntryHeight}) && offset > kLowestTapOffset) {
    ui.g.artist_selected = value;
    m.current_artist = value;
    write_artist_selected(ui.workdir, value);
  }
  const int look = ui.g.artist_selected == value ? 1 : 0;
  ui.draw.image("artist_bg_spr", look, 0, top);
  ui.draw.image("artist_icon_spr", look, kIconX, top);
  ui.draw.text(label, kLabelX, top + kLabelDy, HAlign::right, VAlign::middle, 1, 1, m.select_songer_color);
}
}  // namespace

// One entry per group beyond the first two rests within the list's reach.
std::optional<double> group_list_limit(const Globals& g, const MainApp&) { return (g.max_artist - 2) * kRowPitch; }

void select_artist_screen(Ui& ui) {
  fade_in_music(ui.m);
  draw_overlay(ui);
  clock_and_network(ui);
  group_entry(ui, 0, -1, ui.m.titles.all_title);
  for (int g = 0; g < ui.g.max_artist; ++g) group_entry(ui, g + 1, g, ui.g.artist_selected_name[g]);
  ui.draw.image("header_spr", 0, 0, 0);
  back_menu(ui, kBackX, kBackY, false);
  draw_header_lines(ui, ui.m.titles.select_songer_title);
}

}  // namespace murattal
