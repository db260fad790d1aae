// What a screen's frame draw works with: the state it reads and writes, the draw
// list, this frame's input and the platform's services. Screens never see the
// engine; the two restarts reach it through SceneRequests. Made afresh for each
// frame draw.
#pragma once

#include <span>

#include "platform/draw_list.h"
#include "platform/services.h"
#include "playback/controller.h"
#include "state/globals.h"
#include "state/main_app.h"
#include "state/scene_requests.h"
#include "state/screen_states.h"
#include "store/data_folder.h"

namespace murattal {

struct Ui {
  Globals& g;
  MainApp& m;
  DrawList& draw;
  Platform& platform;
  const TouchFrame& touch;
  Keyboard& keyboard;
  const DataFolder& workdir;  // the data folder with its writer and notices
  SceneRequests& scenes;
  Screen shown;  // the screen this frame draws, whatever its controls change
  bool escape;   // this frame's Escape, until a control takes it
  std::span<const MediaRequest> media;  // the desktop's requests of this frame, for the player
};

// What the playback controller works with, from a screen.
inline PlaybackScope playback(Ui& ui) { return PlaybackScope{ui.g, ui.m, ui.platform, ui.workdir}; }

}  // namespace murattal
