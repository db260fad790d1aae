// Frame logic on the simulated platform: for each scenario, the app's frame
// update with its draw list, as a share of the 16.7 ms budget of one frame at
// 60 frames a second. One row per scenario, each on a fresh app and data folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/sim/sim_platform.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace murattal;

namespace {

constexpr double kFrameBudgetUs = 1e6 / 60;

// One frame of the app, as the window's loop runs it.
void run_frame(SimPlatform& sim, App& app) {
  sim.begin_frame();
  app.run_frame();
  sim.end_frame();
}

// A frame to time: set_up brings a fresh app to it, and every timed frame
// after that is the scenario's frame (a screen at rest, an animation running).
struct Scenario {
  const char* name;   // printed as "bench frame_logic_<name>"
  const char* label;  // what the frame shows
  void (*set_up)(SimPlatform& sim, App& app);
};

constexpr Scenario kScenarios[] = {
    {"main", "main menu after the splash",
     [](SimPlatform& sim, App& app) {
       for (int k = 0; k < 200; ++k) run_frame(sim, app);
     }},
};

fs::path temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "murattal-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

void run(const Scenario& s) {
  const fs::path dir = temp_folder();
  {
    SimPlatform sim(OsType::linux, false, 1700000000);
    App app(sim, dir);
    s.set_up(sim, app);
    const double us = 1e6 * bench::seconds_per_call([&] { run_frame(sim, app); }, 2000, 9);
    std::printf("bench frame_logic_%s ours=%.2f ref=%.0f ratio=%.3g  (us per frame against the "
                "frame budget; %s, %zu draw items)\n",
                s.name, us, kFrameBudgetUs, us / kFrameBudgetUs, s.label,
                app.draw_list().items().size());
  }
  fs::remove_all(dir);
}

}  // namespace

int main() {
  for (const Scenario& s : kScenarios) run(s);
  return 0;
}
