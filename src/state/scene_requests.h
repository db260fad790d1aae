// The two restarts the logic may ask of the engine, taking effect at the end of
// the frame: screens and the download reach the engine only through these.
#pragma once

namespace murattal {

class SceneRequests {
 public:
  virtual void restart_main_scene() = 0;
  virtual void restart_application() = 0;

 protected:
  ~SceneRequests() = default;
};

}  // namespace murattal
