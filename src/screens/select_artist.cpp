// The group selection screen, state "select_artist": an entry for all groups,
// then one per group; a tap selects and saves at once without leaving.
#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"
#include "store/settings.h"

namespace murattal {

namespace {
constexpr int kHeaderWithStatus = 1;

// Entry k (0: all groups) with the group value it selects; an entry scrolled
// far up ignores taps.
void group_entry(Ui& ui, int k, int value, const std::string& label) {
  if (group_row_tapped(ui, k, true)) {
    ui.g.artist_selected = value;
    ui.m.current_artist = value;
    write_artist_selected(ui.workdir, value);
  }
  draw_group_row(ui, k, label, ui.g.artist_selected == value);
}
}  // namespace

// One entry per group beyond the first two rests within the list's reach.
std::optional<double> group_list_limit(const Globals& g, const MainApp&) { return (g.max_artist - 2) * kRowPitch; }

void select_artist_screen(Ui& ui) {
  fade_in_music(ui);
  draw_overlay(ui);
  clock_and_network(ui);
  group_entry(ui, 0, -1, ui.m.titles.all_title);
  for (int g = 0; g < ui.g.max_artist; ++g) group_entry(ui, g + 1, g, ui.g.artist_selected_name[g]);
  // The header's second look leaves the corner clear where the clock and the
  // network indicator, drawn before it, stand.
  ui.draw.image("header_spr", kHeaderWithStatus, 0, 0);
  if (back_pressed(ui, kBackX, kBackY)) go_back(ui);
  draw_header_lines(ui);
}

}  // namespace murattal
