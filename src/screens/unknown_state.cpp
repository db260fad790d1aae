// The empty state, which a back control leading to `previous_state` reaches
// before any list was chosen: the overlay, the header and a back control that
// leads home, so the user is never stuck.
#include "screens/controls.h"
#include "screens/screen_table.h"
#include "screens/screens.h"

namespace murattal {

void unknown_state_screen(Ui& ui) {
  draw_overlay(ui);
  draw_header(ui);
  if (back_pressed(ui, kBackX, kBackY)) go_back(ui);
}

}  // namespace murattal
