// The unit tests never open a real window or sound device: SDL uses its dummy
// drivers unless the environment names others.
#include <cstdlib>

namespace {
const bool kDummyDrivers = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();
}  // namespace
