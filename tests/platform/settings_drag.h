// A whole app on the simulated platform at rest on the settings screen, as the
// window runs it (with or without a file writer), and one held frame of a drag of
// its transparency bar. Shared by the writer's tests and the kill test.
#pragma once

#include <filesystem>

#include "app/app.h"
#include "platform/sim/sim_platform.h"

namespace murattal::test {

struct DragApp {
  DragApp(const std::filesystem::path& dir, FileWriter* writer)
      : sim(OsType::linux, false, 1700000000), app(sim, dir, writer) {
    frames(161);
    app.main->state = Screen::setting;
    frames(120);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      sim.begin_frame();
      app.run_frame();
      sim.end_frame();
    }
  }
  // One held frame of a drag along the transparency bar, to and fro.
  void drag_frame(int k) {
    const float x = 100 + static_cast<float>((k * 7) % 530);
    if (k == 0)
      sim.touch_down(x, 1070);
    else
      sim.touch_move(x, 1070);
    frames(1);
  }
  SimPlatform sim;
  App app;
};

}  // namespace murattal::test
