// Frame logic on the simulated platform: for each scenario, the app's frame
// update with its draw list, as a share of the 16.7 ms budget of one frame at
// 60 frames a second. One row per scenario, each on a fresh app and data folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app.h"
#include "catalogue/catalogue.h"
#include "platform/sim/sim_platform.h"
#include "sim_app.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace murattal;

namespace {

constexpr double kFrameBudgetUs = 1e6 / 60;

using bench::frames;
using bench::run_frame;
using bench::tap;

// A frame to time: set_up brings a fresh app to it, and every timed frame
// after that is the scenario's frame (a screen at rest, an animation running).
struct Scenario {
  const char* name;   // printed as "bench frame_logic_<name>"
  const char* label;  // what the frame shows
  void (*set_up)(SimPlatform& sim, App& app);
};

constexpr Scenario kScenarios[] = {
    {"main", "main menu after the splash", [](SimPlatform& sim, App& app) { frames(sim, app, 200); }},
    {"all_songs", "all songs, all groups, seven rows in the band", bench::open_all_songs},
    {"all_songs_search", "all songs, all groups, search open with a typed text, seven rows in the band",
     [](SimPlatform& sim, App& app) {
       bench::open_all_songs(sim, app);
       bench::open_search(sim, app);
     }},
};

// The per-row file test stays a file-system call in every frame, so a file
// copied in by hand shows at once: its cost against the whole busiest frame.
void file_tests(const App& app, double frame_us) {
  const double us = 1e6 * bench::seconds_per_call(
                              [&] {
                                for (int song = 0; song < 7; ++song) {
                                  std::error_code ec;
                                  (void)fs::is_regular_file(app.workdir() / song_path(app.g, song), ec);
                                }
                              },
                              2000, 9);
  std::printf("bench row_file_tests ours=%.2f ref=%.2f ratio=%.3g  (us for the seven rows' file tests "
              "against the busiest frame they belong to)\n",
              us, frame_us, us / frame_us);
}

fs::path temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "murattal-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

void run(const Scenario& s, bool time_file_tests) {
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
    if (time_file_tests) file_tests(app, us);
  }
  fs::remove_all(dir);
}

}  // namespace

int main() {
  for (const Scenario& s : kScenarios) run(s, std::string_view(s.name) == "all_songs_search");
  return 0;
}
