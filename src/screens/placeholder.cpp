// A screen state drawn by its frame only, so the user can always go back: the
// overlay, the header with the state's title, and the back control. An unknown
// state gets the same frame with a way home.
#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"

namespace murattal {

namespace {
constexpr float kBackX = 67, kBackY = 110;
}  // namespace

void placeholder_screen(Ui& ui) {
  const ScreenEntry* s = find_screen(ui.m.state);
  draw_overlay(ui);
  draw_header(ui, s && s->title ? ui.m.titles.*(s->title) : std::string());
  back_menu(ui, kBackX, kBackY, s == nullptr || s->back_to_main);
}

}  // namespace murattal
