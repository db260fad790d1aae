// A state no screen knows (a hand-made state, say) still gets the overlay, the
// header and a back control that leads home, so the user is never stuck.
#include "screens/controls.h"
#include "screens/screens.h"

namespace murattal {

void unknown_state_screen(Ui& ui) {
  draw_overlay(ui);
  draw_header(ui, std::string());
  back_menu(ui, kBackX, kBackY, true);
}

}  // namespace murattal
