// The player's listening row below the transport controls: the speed with its
// presets, the sleep timer with its time left, continuous play; and their keys.
#pragma once

#include "screens/ui.h"

namespace murattal {

// The row's three controls and their keys, acting through the playback controller.
void listening_row(Ui& ui);
// The speed presets, over the song's name while they are open: drawn last.
void speed_presets(Ui& ui);

}  // namespace murattal
