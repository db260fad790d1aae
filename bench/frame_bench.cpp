// Frame costs on the main menu: the logic with its draw list, the SDL software
// render of that list, and the work from process start to the first main-menu
// frame, each printed against a reference measured in the same run.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/offscreen.h"
#include "platform/sim/sim_platform.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace murattal;

namespace {

fs::path temp_folder() {
  std::string pattern = (fs::temp_directory_path() / "murattal-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// Seconds for one run of the app binary with this headless script.
double run_script(const std::string& binary, const fs::path& script) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(binary.c_str(), binary.c_str(), "--headless", "--script", script.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "run of %s failed\n", script.c_str());
  return d.count();
}

void print(const char* what, double seconds, const char* reference, double ref_seconds) {
  std::printf("%-34s %10.2f us   %-28s %10.3f us   ratio %8.1f\n", what, seconds * 1e6, reference,
              ref_seconds * 1e6, seconds / ref_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = temp_folder();
  SimPlatform sim(OsType::linux, false, 1700000000);
  App app(sim, dir);
  auto frame = [&] {
    sim.begin_frame();
    app.run_frame();
    sim.end_frame();
  };
  for (int k = 0; k < 200; ++k) frame();  // past the splash, on the main menu

  // The same loop without the app's frame: the platform's own per-frame step.
  const double empty = bench::seconds_per_call([&] {
    sim.begin_frame();
    sim.end_frame();
  }, 20000);
  const double logic = bench::seconds_per_call(frame, 2000);
  print("main-menu frame, logic + draw list", logic, "empty frame of the loop", empty);
  std::printf("  draw list: %zu items\n", app.draw_list().items().size());

  // The software render of the same list, against rendering an empty list (the
  // clear and present of the same canvas), fonts and art already loaded.
  OffscreenCanvas canvas(find_assets_dir());
  const DrawList menu = app.draw_list();
  const DrawList nothing;
  canvas.render(menu);  // rasterise the art and glyphs once
  const double render_empty = bench::seconds_per_call([&] { canvas.render(nothing); }, 100);
  const double render_menu = bench::seconds_per_call([&] { canvas.render(menu); }, 100);
  print("main-menu software render", render_menu, "empty list render", render_empty);

  // From process start to the first main-menu frame (161 splash frames, then the
  // main scene's creation and first frame), against a process that runs no frame.
  const std::string binary = argc > 1 ? argv[1] : "build/release/murattal";
  if (fs::exists(binary)) {
    const fs::path none = dir / "none.script", first = dir / "first.script";
    std::ofstream(none) << "# nothing\n";
    std::ofstream(first) << "frames 162\nexpect main.state \"main\"\n";
    const double idle = bench::seconds_per_call([&] { run_script(binary, none); }, 3, 5);
    const double start = bench::seconds_per_call([&] { run_script(binary, first); }, 3, 5);
    print("process start to first menu frame", start, "process start and exit", idle);
  } else {
    std::printf("(pass the murattal binary to time the start-up; %s not found)\n", binary.c_str());
  }
  fs::remove_all(dir);
  return 0;
}
