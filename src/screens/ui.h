// What a screen's frame draw works with: the state it reads and writes, the draw
// list, this frame's input and the platform's services. Screens never see the
// engine; the two restarts reach it through SceneRequests.
#pragma once

#include "app/main_app.h"
#include "platform/draw_list.h"
#include "platform/services.h"
#include "state/globals.h"
#include "store/data_folder.h"

namespace murattal {

// Restarts a screen may ask for; they take effect at the end of the frame.
class SceneRequests {
 public:
  virtual void restart_main_scene() = 0;
  virtual void restart_application() = 0;

 protected:
  ~SceneRequests() = default;
};

struct Ui {
  Globals& g;
  MainApp& m;
  DrawList& draw;
  Platform& platform;
  const TouchFrame& touch;
  Keyboard& keyboard;
  const DataFolder& workdir;  // the data folder with its writer and notices
  SceneRequests& scenes;
};

}  // namespace murattal
