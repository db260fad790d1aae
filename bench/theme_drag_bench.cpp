// Frame times of a 120-frame drag of the settings screen's transparency bar,
// which writes "theme" in every held frame, against 120 frames of the same screen
// without the drag. Both run on a real folder through the window's file writer;
// the same pair runs again with synchronous writes (no writer), as before the
// writer. Rounds alternate the two sides; figures are medians over rounds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/disk/file_writer.h"
#include "platform/sim/sim_platform.h"

namespace fs = std::filesystem;
using namespace murattal;

namespace {

constexpr int kFrames = 120;
constexpr int kRounds = 15;

struct SettingsApp {
  SettingsApp(const fs::path& dir, FileWriter* writer) : sim(OsType::linux, false, 1700000000), app(sim, dir, writer) {
    for (int k = 0; k < 161; ++k) frame();
    app.main->state = Screen::setting;
    for (int k = 0; k < 120; ++k) frame();
  }
  void frame() {
    sim.begin_frame();
    app.run_frame();
    sim.end_frame();
  }
  SimPlatform sim;
  App app;
};

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The worst of kFrames frame times in ms; with `drag`, the finger sweeps the bar.
double worst_frame_ms(SettingsApp& s, bool drag) {
  double worst = 0;
  for (int k = 0; k < kFrames; ++k) {
    const float x = 100 + static_cast<float>(k * 530 / kFrames);
    if (drag) (k == 0 ? s.sim.touch_down(x, 1070) : s.sim.touch_move(x, 1070));
    const auto start = std::chrono::steady_clock::now();
    s.frame();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    worst = std::max(worst, took.count());
  }
  if (drag) {
    s.sim.touch_up();
    s.frame();
  }
  return worst;
}

struct Figures {
  double drag, still;
};

Figures measure(const fs::path& dir, FileWriter* writer) {
  SettingsApp s(dir, writer);
  std::vector<double> drag, still;
  for (int r = 0; r < kRounds; ++r) {
    // Alternate which side goes first; each starts with the disk settled.
    for (int side = 0; side < 2; ++side) {
      const bool dragging = (side == 0) == (r % 2 == 0);
      (dragging ? drag : still).push_back(worst_frame_ms(s, dragging));
      s.app.flush_files();
    }
  }
  return {median(drag), median(still)};
}

void print(const char* name, const Figures& f) {
  std::printf("bench %s ours=%.3f ref=%.3f ratio=%.2f\n", name, f.drag, f.still, f.drag / f.still);
  std::printf("  worst frame of a %d-frame drag %.3f ms, without the drag %.3f ms: %+.3f ms (median of %d rounds)\n",
              kFrames, f.drag, f.still, f.drag - f.still, kRounds);
}

}  // namespace

// argv[1]: the folder to make the data folder in (a temporary folder by default);
// it should sit on a real disk, since a memory-backed one makes every sync free.
int main(int argc, char** argv) {
  const fs::path parent = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  std::string pattern = (parent / "murattal-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  std::printf("data folder on %s; every write is synced to its disk\n", root.c_str());

  FileWriter writer;
  fs::create_directory(root / "behind");
  const Figures behind = measure(root / "behind", &writer);
  fs::create_directory(root / "sync");
  const Figures sync = measure(root / "sync", nullptr);
  print("theme_drag_worst_frame", behind);
  print("theme_drag_worst_frame_sync", sync);
  fs::remove_all(root);
  return 0;
}
