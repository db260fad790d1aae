// The app on the simulated platform, for the benchmarks that time its frames or
// render them: frames as the window's loop runs them, a tap, and the busiest
// list frame (all songs of all groups, seven present rows in the band).
#pragma once

#include <cstdio>
#include <filesystem>

#include "app/app.h"
#include "catalogue/catalogue.h"
#include "platform/sim/sim_platform.h"

namespace murattal::bench {

inline void run_frame(SimPlatform& sim, App& app) {
  sim.begin_frame();
  app.run_frame();
  sim.end_frame();
}

inline void frames(SimPlatform& sim, App& app, int n) {
  for (int k = 0; k < n; ++k) run_frame(sim, app);
}

inline void tap(SimPlatform& sim, App& app, float x, float y) {
  sim.touch_down(x, y);
  run_frame(sim, app);
  sim.touch_up();
  run_frame(sim, app);
}

// Song files for the first seven rows of the all-groups list, so every row in
// the band is drawn white and asks for its file.
inline void put_first_songs(const App& app) {
  for (int song = 0; song < 7; ++song) {
    const std::filesystem::path file = app.workdir() / song_path(app.g, song);
    std::filesystem::create_directories(file.parent_path());
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) std::fclose(f);
  }
}

// From a fresh app: past the splash, and the all-songs list of all groups at rest.
inline void open_all_songs(SimPlatform& sim, App& app) {
  frames(sim, app, 200);
  put_first_songs(app);
  tap(sim, app, 300, 400);
  frames(sim, app, 60);
}

// Then the search open with a typed text: the busiest list frame.
inline void open_search(SimPlatform& sim, App& app) {
  tap(sim, app, 310, 240);
  sim.type("ال");
  frames(sim, app, 60);
}

}  // namespace murattal::bench
